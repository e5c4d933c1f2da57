#include "EdsSyntax.h"

#include "EdsTexts.h"

#include <QHash>

namespace Eds {

namespace {

// Digits and then an underscore; checked by hand, since every entry of a file of millions asks.
bool isVendorKeyword(QStringView keyword)
{
    qsizetype i = 0;
    while (i < keyword.size() && keyword.at(i) >= QLatin1Char('0') && keyword.at(i) <= QLatin1Char('9'))
        ++i;
    return i > 0 && i < keyword.size() && keyword.at(i) == QLatin1Char('_');
}

// The text with A to Z as a to z and every other character as it is: the same length, so that a keyword
// found in the text is its folded form at the same place. Keywords are ASCII; comparing them through
// this copy needs no string of its own per entry.
QString asciiFolded(const QString &text)
{
    QString folded = text;
    QChar *c = folded.data();
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (c[i] >= QLatin1Char('A') && c[i] <= QLatin1Char('Z'))
            c[i] = QChar(c[i].unicode() + ('a' - 'A'));
    }
    return folded;
}

// Reads the whole syntax; entries are kept only for the sections asked for (all when none are named),
// so that a file of millions of entries in sections nobody reads costs no memory for them.
class Parser
{
public:
    Parser(QString text, const TextCatalog &catalog, const QStringList &keep)
        : m_text(std::move(text))
        , m_folded(asciiFolded(m_text))
        , m_catalog(catalog)
    {
        for (const QString &name : keep)
            m_keep.append(name.toLower());
    }

    Parsed run()
    {
        while (m_result.error == std::nullopt) {
            skipBlanks();
            if (atEnd())
                break;
            if (peek() == QLatin1Char('['))
                readSection();
            else
                readEntry();
        }
        return std::move(m_result);
    }

private:
    // A section as read: where its entries go (-1: not kept) and its keywords so far, by their folded
    // text, with the line of the first entry of each.
    struct SectionState
    {
        int kept = -1;
        QHash<QStringView, int> keywordLines;
    };

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return m_text.at(m_pos); }

    void fail(int line, const QString &what)
    {
        if (!m_result.error)
            m_result.error = Problem{line, what};
    }

    void skipComment()
    {
        while (!atEnd() && peek() != QLatin1Char('\n'))
            ++m_pos;
    }

    // Blanks, line ends and comments between statements and between the parts of a value.
    void skipBlanks()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
            } else if (c == QLatin1Char('$')) {
                skipComment();
            } else if (c.isSpace()) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    void readSection()
    {
        const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos);
        const qsizetype lineEnd = m_text.indexOf(QLatin1Char('\n'), m_pos);
        if (close < 0 || (lineEnd >= 0 && lineEnd < close)) {
            fail(m_line, Texts::sectionNotClosed(m_catalog));
            return;
        }
        const QStringView name = QStringView(m_text).mid(m_pos + 1, close - m_pos - 1).trimmed();
        const QStringView key = QStringView(m_folded).mid(name.data() - m_text.constData(), name.size());
        m_pos = close + 1;
        auto found = m_sectionIndex.constFind(key);
        if (found != m_sectionIndex.constEnd()) {
            // A section written twice goes on where the first one stopped.
            m_current = found.value();
            return;
        }
        m_current = int(m_sections.size());
        m_sectionIndex.insert(key, m_current);
        SectionState state;
        if (m_keep.isEmpty() || m_keep.contains(key.toString().toLower())) {
            state.kept = int(m_result.sections.size());
            m_result.sections.append(Section{name.toString(), m_line, {}});
        }
        m_sections.append(state);
    }

    void readEntry()
    {
        const int startLine = m_line;
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char('=') || c == QLatin1Char('\n') || c == QLatin1Char(';') || c == QLatin1Char('"') ||
                c == QLatin1Char('$') || c == QLatin1Char('[') || c == QLatin1Char(','))
                break;
            ++m_pos;
        }
        const QStringView keyword = QStringView(m_text).mid(start, m_pos - start).trimmed();
        if (atEnd() || peek() != QLatin1Char('=') || keyword.isEmpty() || m_current < 0) {
            fail(startLine, Texts::notAnEntry(m_catalog, m_text.mid(start, m_pos - start + 1)));
            return;
        }
        ++m_pos; // '='
        SectionState &section = m_sections[m_current];
        QStringList fields;
        if (!readFields(keyword, startLine, section.kept >= 0 ? &fields : nullptr))
            return;
        if (isVendorKeyword(keyword))
            return;
        const QStringView key = QStringView(m_folded).mid(keyword.data() - m_text.constData(), keyword.size());
        if (const auto first = section.keywordLines.constFind(key); first != section.keywordLines.constEnd()) {
            // Past the kept ones a warning is only counted: its text would never be shown.
            if (m_result.warnings.size() < MaxWarnings)
                m_result.warnings.append(Problem{startLine, Texts::repeated(m_catalog, keyword, first.value())});
            ++m_result.warningCount;
            return;
        }
        section.keywordLines.insert(key, startLine);
        if (section.kept >= 0)
            m_result.sections[section.kept].entries.append(Entry{keyword.toString(), fields, startLine});
    }

    // The fields up to the closing ';', over as many lines as they take; only read over when fields is null.
    bool readFields(QStringView keyword, int startLine, QStringList *fields)
    {
        QString field;
        QString pendingBlanks; // kept only between two pieces of one unquoted value
        bool bare = false;     // the field's last piece was unquoted text
        while (true) {
            if (atEnd()) {
                fail(startLine, Texts::entryNotClosed(m_catalog, keyword));
                return false;
            }
            const QChar c = peek();
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
                pendingBlanks.clear();
                bare = false;
            } else if (c == QLatin1Char('$')) {
                skipComment();
            } else if (c == QLatin1Char('"')) {
                if (!readString(fields ? &field : nullptr))
                    return false;
                pendingBlanks.clear();
                bare = false;
            } else if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
                if (fields)
                    fields->append(field);
                field.clear();
                pendingBlanks.clear();
                bare = false;
                ++m_pos;
                if (c == QLatin1Char(';'))
                    return true;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('[')) {
                // No value holds these outside quotes: the ';' before the next entry or section is missing.
                fail(startLine, Texts::entryNotClosed(m_catalog, keyword));
                return false;
            } else if (c.isSpace()) {
                if (bare && fields)
                    pendingBlanks.append(c);
                ++m_pos;
            } else {
                if (fields) {
                    if (bare)
                        field.append(pendingBlanks);
                    field.append(c);
                }
                pendingBlanks.clear();
                bare = true;
                ++m_pos;
            }
        }
    }

    // A quoted string on one line; '$' inside it is text. A backslash keeps a quote or a backslash. Only
    // read over when field is null.
    bool readString(QString *field)
    {
        ++m_pos; // opening quote
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char('\n'))
                break;
            ++m_pos;
            if (c == QLatin1Char('"'))
                return true;
            if (c == QLatin1Char('\\') && !atEnd() && (peek() == QLatin1Char('"') || peek() == QLatin1Char('\\'))) {
                if (field)
                    field->append(peek());
                ++m_pos;
                continue;
            }
            if (field)
                field->append(c);
        }
        fail(m_line, Texts::stringNotClosed(m_catalog));
        return false;
    }

    const QString m_text;
    const QString m_folded; // m_text with ASCII letters in lower case: the keys below point into it
    const TextCatalog &m_catalog;
    QStringList m_keep;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_current = -1;
    QHash<QStringView, int> m_sectionIndex;
    QVector<SectionState> m_sections;
    Parsed m_result;
};

} // namespace

QString unixLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

const Entry *Section::entry(const QString &keyword) const
{
    for (const Entry &e : entries) {
        if (e.keyword.size() == keyword.size() && e.keyword.compare(keyword, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

const Section *Parsed::section(const QString &name) const
{
    for (const Section &s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

Parsed parse(const QString &text, const TextCatalog &catalog, const QStringList &keep)
{
    return Parser(unixLineEnds(text), catalog, keep).run();
}

} // namespace Eds
