#include "ReportPdf.h"

#include "base/AppError.h"
#include "base/ProductIdentity.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace ReportPdf {

namespace {

constexpr int Resolution = 300; // device units per inch
const QColor kPast(176, 0, 0);   // as the register map window marks a register past its slave's bytes
const QColor kHeaderFill(232, 232, 232);
const QColor kGrid(153, 153, 153);
const QColor kProblemFill(255, 240, 240);

QFont makeFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    // No ligatures in Latin text: "fi" stays two letters for a search or a copy out of the PDF. Scripts
    // that need shaping (Arabic) are still shaped.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Latin text is drawn unshaped (see makeFont); a text with letters of other scripts, Arabic above all,
// keeps its shaping. Direction controls (the isolates around a user's text) are no letters.
QFont fontFor(const QFont &font, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0300 && c.category() != QChar::Other_Format) {
            QFont shaped(font);
            shaped.setStyleStrategy(QFont::PreferDefault);
            return shaped;
        }
    }
    return font;
}

QTextOption textOption(const QString &text, Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (text.isRightToLeft()) {
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignRight);
    }
    return option;
}

// The paragraphs of a text: a line break of any platform ends one.
QStringList paragraphsOf(const QString &text)
{
    QStringList paragraphs;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator)
            continue;
        paragraphs.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    paragraphs.append(text.mid(start));
    return paragraphs;
}

// The paragraphs of a text in pieces that are laid out one by one. A long paragraph is cut into pieces of at
// most MaxPiece characters, after a blank where there is one: looking for the end of a word, the line
// breaker reads on to the end of what it lays out, for every line, which makes a megabyte without a blank
// take minutes. A cut ends a line early, once in every hundred lines or so.
QStringList piecesOf(const QString &text)
{
    constexpr qsizetype MaxPiece = 4096;
    QStringList pieces;
    for (const QString &paragraph : paragraphsOf(text)) {
        if (paragraph.size() <= MaxPiece) {
            pieces.append(paragraph);
            continue;
        }
        qsizetype start = 0;
        while (paragraph.size() - start > MaxPiece) {
            qsizetype cut = start + MaxPiece;
            for (qsizetype i = cut; i > start + MaxPiece / 2; --i) {
                if (paragraph.at(i - 1).isSpace()) {
                    cut = i;
                    break;
                }
            }
            if (paragraph.at(cut - 1).isHighSurrogate())
                --cut;
            pieces.append(paragraph.mid(start, cut - start));
            start = cut;
        }
        pieces.append(paragraph.mid(start));
    }
    return pieces;
}

// A text laid out in a width, as lines from top to bottom that can be drawn a range at a time: what
// does not fit on a page goes on on the next. A short text of one line is kept as it is (nearly every
// cell of a register map), anything else is wrapped paragraph by paragraph.
class TextBox
{
public:
    TextBox(const QString &text, const QFont &plainFont, double width, Qt::Alignment alignment, QPaintDevice *device)
        : m_font(fontFor(plainFont, text))
    {
        const QFontMetricsF fm(m_font, device);
        // Only a short text is measured whole: the advance of a long one overflows the metrics' numbers.
        constexpr qsizetype ShortText = 256;
        if (text.size() <= ShortText && paragraphsOf(text).size() == 1 && !text.isRightToLeft()) {
            const double advance = fm.horizontalAdvance(text);
            if (advance <= width) {
                m_single = text;
                m_singleX = alignment & Qt::AlignRight ? width - advance : 0;
                m_ascent = fm.ascent();
                m_lines.append({0, fm.height(), -1, 0});
                return;
            }
        }
        double y = 0;
        for (const QString &paragraph : piecesOf(text)) {
            if (paragraph.isEmpty()) {
                m_lines.append({y, fm.height(), -1, 0});
                y += fm.height();
                continue;
            }
            auto layout = std::make_unique<QTextLayout>(paragraph, m_font, device);
            layout->setTextOption(textOption(paragraph, alignment));
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                m_lines.append({y, line.height(), int(m_layouts.size()), line.lineNumber()});
                y += line.height();
            }
            layout->endLayout();
            m_layouts.push_back(std::move(layout));
        }
    }

    int lineCount() const { return int(m_lines.size()); }
    double top(int line) const { return m_lines.at(line).top; }
    double bottom(int line) const { return m_lines.at(line).top + m_lines.at(line).height; }
    double height() const { return m_lines.isEmpty() ? 0 : bottom(lineCount() - 1); }

    // Lines first to last (excluded), the first one's top at origin.
    void draw(QPainter *painter, const QPointF &origin, int first, int last) const
    {
        if (!painter || first >= last)
            return;
        painter->setFont(m_font);
        if (!m_single.isNull()) {
            painter->drawText(QPointF(origin.x() + m_singleX, origin.y() + m_ascent), m_single);
            return;
        }
        const QPointF shift = origin - QPointF(0, top(first));
        for (int i = first; i < last; ++i) {
            const Line &line = m_lines.at(i);
            if (line.layout >= 0)
                m_layouts.at(std::size_t(line.layout))->lineAt(line.number).draw(painter, shift);
        }
    }

private:
    struct Line
    {
        double top = 0;
        double height = 0;
        int layout = -1; // none: an empty paragraph
        int number = 0;
    };

    QFont m_font;
    QString m_single;
    double m_singleX = 0;
    double m_ascent = 0;
    QVector<Line> m_lines;
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
};

struct Cancelled
{
};

// Lays the report out page by page. Run twice: once without a painter to count the pages, then
// painting, so that every foot can say "n / N".
class Layout
{
public:
    Layout(QPdfWriter &writer, const ReportContent &report, ReportProgress *progress)
        : m_writer(writer)
        , m_report(report)
        , m_progress(progress)
        , m_body(makeFont(8.5, false))
        , m_bold(makeFont(8.5, true))
        , m_title(makeFont(15, true))
        , m_heading(makeFont(12, true))
        , m_subheading(makeFont(10, true))
        , m_foot(makeFont(7.5, false))
    {
        const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
        m_width = paint.width();
        m_footHeight = QFontMetricsF(m_foot, &writer).height() * 2;
        m_bottom = paint.height() - m_footHeight;
        m_padding = Resolution * 0.03;
        m_gap = Resolution * 0.08;
    }

    // The steps of one run: a block or a row each.
    static qint64 steps(const ReportContent &report)
    {
        qint64 steps = 1 + report.problems.size();
        for (const ReportSection &section : report.sections)
            for (const ReportBlock &block : section.blocks)
                steps += 1 + block.table.rows.size();
        return steps;
    }

    int run(QPainter *painter, int totalPages)
    {
        m_painter = painter;
        m_total = totalPages;
        m_page = 0;
        startPage();
        paragraph(m_report.title, m_title);
        step();
        m_y += m_gap;
        if (!m_report.problems.isEmpty())
            problems();
        for (int i = 0; i < m_report.sections.size(); ++i) {
            if (i > 0)
                newPage();
            section(m_report.sections.at(i));
        }
        return m_page;
    }

private:
    // One text of a row: its box and where it stands.
    struct Placed
    {
        const TextBox *box = nullptr;
        double x = 0;
    };

    QFontMetricsF metrics(const QFont &font) const { return QFontMetricsF(font, &m_writer); }

    void step()
    {
        if (!m_progress)
            return;
        if (m_progress->cancelled.load(std::memory_order_relaxed))
            throw Cancelled();
        m_progress->done.fetch_add(1, std::memory_order_relaxed);
    }

    void startPage()
    {
        ++m_page;
        m_y = 0;
        if (!m_painter)
            return;
        // The foot: the configuration's name on the left, the page number on the right.
        const QFontMetricsF fm = metrics(m_foot);
        const double base = m_bottom + m_footHeight - fm.descent();
        const QString number = QStringLiteral("%1 / %2").arg(QString::number(m_page), QString::number(m_total));
        const double numberWidth = fm.horizontalAdvance(number);
        m_painter->setPen(Qt::black);
        m_painter->setFont(m_foot);
        m_painter->drawText(QPointF(0, base), fm.elidedText(m_report.name, Qt::ElideRight, m_width - numberWidth - m_gap));
        m_painter->drawText(QPointF(m_width - numberWidth, base), number);
        m_painter->drawLine(QPointF(0, m_bottom + m_footHeight * 0.25), QPointF(m_width, m_bottom + m_footHeight * 0.25));
    }

    void newPage()
    {
        if (m_painter)
            m_writer.newPage();
        startPage();
    }

    void ensure(double height)
    {
        if (m_y > 0 && m_y + height > m_bottom)
            newPage();
    }

    // Places texts side by side from the current height on, padding above and below them. A row that
    // fits on a new page but not on this one moves on whole; a taller one starts here and goes on, line by
    // line, on as many pages as it needs. Each piece gets decorate(its rectangle) first (fills, borders);
    // after a page break continued() draws what a page begins with (a table's header) and freshTop is
    // where the row then starts.
    void flow(const QVector<Placed> &texts, double padding, const std::function<void(const QRectF &)> &decorate,
              const std::function<void()> &continued = {}, double freshTop = 0)
    {
        double whole = 0;
        for (const Placed &text : texts)
            whole = std::max(whole, text.box->height());
        whole += 2 * padding;
        const auto breakPage = [&] {
            newPage();
            if (continued)
                continued();
        };
        if (m_y > freshTop && m_y + whole > m_bottom && freshTop + whole <= m_bottom)
            breakPage();
        QVector<int> next(texts.size(), 0);
        for (;;) {
            const double room = m_bottom - m_y - 2 * padding;
            QVector<int> end(texts.size());
            bool placed = false;
            for (int i = 0; i < texts.size(); ++i) {
                const TextBox &box = *texts.at(i).box;
                int e = next.at(i);
                while (e < box.lineCount() && box.bottom(e) - box.top(next.at(i)) <= room)
                    ++e;
                end[i] = e;
                placed = placed || e > next.at(i);
            }
            if (!placed) {
                if (m_y > freshTop) {
                    breakPage();
                    continue;
                }
                // A line taller than a page (no font here makes one): it is drawn as far as it goes.
                for (int i = 0; i < texts.size(); ++i)
                    end[i] = std::min(next.at(i) + 1, texts.at(i).box->lineCount());
            }
            double height = 0;
            bool finished = true;
            for (int i = 0; i < texts.size(); ++i) {
                const TextBox &box = *texts.at(i).box;
                if (end.at(i) > next.at(i))
                    height = std::max(height, box.bottom(end.at(i) - 1) - box.top(next.at(i)));
                finished = finished && end.at(i) == box.lineCount();
            }
            if (m_painter) {
                decorate(QRectF(0, m_y, m_width, height + 2 * padding));
                for (int i = 0; i < texts.size(); ++i)
                    texts.at(i).box->draw(m_painter, QPointF(texts.at(i).x, m_y + padding), next.at(i), end.at(i));
            }
            m_y += height + 2 * padding;
            next = end;
            if (finished)
                return;
            breakPage();
        }
    }

    void paragraph(const QString &text, const QFont &font, const QColor &color = Qt::black)
    {
        const TextBox box(text, font, m_width, Qt::AlignLeft, &m_writer);
        flow({{&box, 0}}, 0, [&](const QRectF &) { m_painter->setPen(color); });
        m_y += m_gap / 2;
    }

    void problems()
    {
        paragraph(m_report.problemsHeading, m_subheading, kPast);
        const double inset = m_padding * 4;
        for (const QString &problem : m_report.problems) {
            const TextBox box(problem, m_body, m_width - 2 * inset, Qt::AlignLeft, &m_writer);
            flow({{&box, inset}}, m_padding, [&](const QRectF &piece) {
                m_painter->fillRect(piece, kProblemFill);
                m_painter->fillRect(QRectF(piece.left(), piece.top(), inset / 2, piece.height()), kPast);
                m_painter->setPen(Qt::black);
            });
            step();
        }
        m_y += m_gap;
    }

    void section(const ReportSection &section)
    {
        paragraph(section.heading, m_heading);
        for (int i = 0; i < section.blocks.size(); ++i) {
            const ReportBlock &block = section.blocks.at(i);
            switch (block.kind) {
            case ReportBlock::Subheading:
                // Kept with what follows it: a heading alone at the foot of a page moves on.
                ensure(metrics(m_subheading).height() + 4 * metrics(m_body).height());
                m_y += m_gap / 2;
                paragraph(block.text, m_subheading);
                break;
            case ReportBlock::Paragraph:
                paragraph(block.text, m_body);
                break;
            case ReportBlock::Table:
                table(block.table);
                break;
            }
            step();
        }
    }

    QVector<double> columnWidths(const ReportTable &table) const
    {
        int weights = 0;
        for (const ReportColumn &column : table.columns)
            weights += column.weight;
        QVector<double> widths;
        for (const ReportColumn &column : table.columns)
            widths.append(m_width * column.weight / weights);
        return widths;
    }

    // The cells of one row, each laid out in its column (a deque: a box never moves once made).
    std::deque<TextBox> rowBoxes(const QStringList &cells, const QFont &font, const ReportTable &table,
                                  const QVector<double> &widths) const
    {
        std::deque<TextBox> boxes;
        for (int c = 0; c < widths.size(); ++c)
            boxes.emplace_back(cells.value(c), font, widths.at(c) - 2 * m_padding,
                               table.columns.at(c).numeric ? Qt::AlignRight : Qt::AlignLeft, &m_writer);
        return boxes;
    }

    void cellBorders(const QVector<double> &widths, const QRectF &piece)
    {
        m_painter->setPen(kGrid);
        double x = 0;
        for (const double width : widths) {
            m_painter->drawRect(QRectF(x, piece.top(), width, piece.height()));
            x += width;
        }
    }

    void table(const ReportTable &table)
    {
        const QVector<double> widths = columnWidths(table);
        QStringList titles;
        for (const ReportColumn &column : table.columns)
            titles.append(column.title);
        // The column titles are the program's own and short; their row is held to a quarter of a page.
        const std::deque<TextBox> titleBoxes = rowBoxes(titles, m_bold, table, widths);
        double titleHeight = 0;
        for (const TextBox &box : titleBoxes)
            titleHeight = std::max(titleHeight, box.height());
        const double headerHeight = std::min(titleHeight + 2 * m_padding, m_bottom / 4);

        const auto header = [&] {
            if (m_painter) {
                const QRectF row(0, m_y, m_width, headerHeight);
                m_painter->fillRect(row, kHeaderFill);
                cellBorders(widths, row);
                m_painter->setPen(Qt::black);
                double x = 0;
                for (int c = 0; c < widths.size(); ++c) {
                    const TextBox &box = titleBoxes.at(std::size_t(c));
                    int last = 0;
                    while (last < box.lineCount() && box.bottom(last) <= headerHeight - 2 * m_padding)
                        ++last;
                    box.draw(m_painter, QPointF(x + m_padding, m_y + m_padding), 0, std::max(last, 1));
                    x += widths.at(c);
                }
            }
            m_y += headerHeight;
        };
        ensure(headerHeight + (table.rows.isEmpty() ? 0 : metrics(m_body).height() + 2 * m_padding));
        header();
        for (int r = 0; r < table.rows.size(); ++r) {
            const bool total = table.lastRowIsTotal && r == table.rows.size() - 1;
            const std::deque<TextBox> boxes = rowBoxes(table.rows.at(r), total ? m_bold : m_body, table, widths);
            QVector<Placed> placed;
            double x = 0;
            for (int c = 0; c < widths.size(); ++c) {
                placed.append({&boxes.at(std::size_t(c)), x + m_padding});
                x += widths.at(c);
            }
            const QColor color = table.marked.value(r) ? kPast : Qt::black;
            flow(placed, m_padding, [&](const QRectF &piece) {
                cellBorders(widths, piece);
                m_painter->setPen(color);
            }, header, headerHeight);
            step();
        }
        m_y += m_gap;
    }

    QPdfWriter &m_writer;
    const ReportContent &m_report;
    ReportProgress *m_progress = nullptr;
    QPainter *m_painter = nullptr;
    QFont m_body;
    QFont m_bold;
    QFont m_title;
    QFont m_heading;
    QFont m_subheading;
    QFont m_foot;
    double m_width = 0;
    double m_bottom = 0;
    double m_footHeight = 0;
    double m_padding = 0;
    double m_gap = 0;
    double m_y = 0;
    int m_page = 0;
    int m_total = 0;
};

} // namespace

Result render(const ReportContent &report, ReportProgress *progress)
{
    // Fonts and their measures come from the platform of a QGuiApplication.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw AppError(QStringLiteral("The PDF report needs the program's graphics library started"));
    Result result;
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12, 14, 12, 10), QPageLayout::Millimeter));
        writer.setTitle(report.title);
        writer.setCreator(Product::SoftwareCode);
        Layout layout(writer, report, progress);
        if (progress)
            progress->total = 2 * Layout::steps(report);
        try {
            const int pages = layout.run(nullptr, 0);
            QPainter painter(&writer);
            result.pages = layout.run(&painter, pages);
            painter.end();
        } catch (const Cancelled &) {
            return Result{QByteArray(), 0, true};
        }
    }
    buffer.close();
    return result;
}

} // namespace ReportPdf
