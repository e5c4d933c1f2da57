/*
 * Compares the active configuration (the project folder) with another configuration folder, an
 * image file or its own images through ConfigurationComparison. The result is kept in m_result and
 * shown as a tree grouped by section, with notes and a summary. It can be copied as text or saved
 * as HTML or PDF. Every showing and every new comparison starts by clearing the last result, and a
 * change of language renders the current result again.
 */
#include "TFCompare.h"

#include "ConfigurationReportWriter.h"
#include "ReportPdf.h"
#include "base/SafeFile.h"
#include "report/ConfigurationReport.h"
#include "report/ReportHtml.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Height also places the bottom buttons at y 520, 40 above the lower edge.
constexpr int Width = 900;
constexpr int Height = 560;

// Catalogue numbers of the dialog's texts, looked up through text().
enum Text {
    Title = 1932,
    Description = 1933,
    OtherConfiguration = 1934,
    ImageFile = 1935,
    OwnImages = 1936,
    Copy = 1937,
    Save = 1938,
    ChooseWhat = 1939,
    ChooseConfiguration = 1948,
    ChooseImage = 1949,
    Compared = 1966,
    ItemColumn = 1967,
    FieldColumn = 1968,
    OldColumn = 1969,
    NewColumn = 1970,
    Differences = 1971,
    ImageFilter = 1972,
    SaveTitle = 1973,
    Written = 1974,
    CopyHint = 1975,
    Close = 1404,
    HtmlFilter = 1795,
    PdfFilter = 1796,
};

// The busy cursor while the largest configurations are read and compared.
struct BusyCursor
{
    // The wait cursor is pushed on construction and restored in the destructor, so it is restored
    // even when a comparison throws. Copying is deleted so that each push has exactly one restore.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

QLabel *plainLabel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // Paths and mnemonics are the user's text: never taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TFCompare::TFCompare(AppContext &context, QWidget *parent)
    : DialogBase(context, parent)
{
    setObjectName(QStringLiteral("TFCompare"));
    // Only a title and a close button are requested for the window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedClientSize(Width, Height);
    makeTitleBand(Width);

    Btn_Other_Configuration = makeButton(this, QStringLiteral("Btn_Other_Configuration"), QRect(16, 80, 200, 28));
    Btn_Image_File = makeButton(this, QStringLiteral("Btn_Image_File"), QRect(224, 80, 160, 28));
    // The width 900 - 408 = 492 takes the button from x 392 to 884, which keeps the 16-pixel right
    // margin.
    Btn_Own_Images = makeButton(this, QStringLiteral("Btn_Own_Images"), QRect(392, 80, Width - 408, 28));
    L_Compared = plainLabel(this, QStringLiteral("L_Compared"), QRect(16, 116, Width - 32, 34));
    L_Notes = plainLabel(this, QStringLiteral("L_Notes"), QRect(16, 152, Width - 32, 46));

    TV_Differences = new QTreeWidget(this);
    TV_Differences->setObjectName(QStringLiteral("TV_Differences"));
    TV_Differences->setGeometry(16, 202, Width - 32, 284);
    TV_Differences->setColumnCount(4);
    TV_Differences->setRootIsDecorated(true);
    TV_Differences->setUniformRowHeights(true);
    // Several rows can be selected at once, and no cell is editable.
    TV_Differences->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TV_Differences->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_Differences->setWordWrap(false);
    TV_Differences->setTextElideMode(Qt::ElideRight);
    TV_Differences->header()->setStretchLastSection(true);
    TV_Differences->setColumnWidth(0, 300);
    TV_Differences->setColumnWidth(1, 120);
    TV_Differences->setColumnWidth(2, 200);

    L_Summary = plainLabel(this, QStringLiteral("L_Summary"), QRect(16, 492, Width - 32, 20));
    QFont bold = L_Summary->font();
    bold.setBold(true);
    L_Summary->setFont(bold);

    Btn_Copy = makeButton(this, QStringLiteral("Btn_Copy"), QRect(16, Height - 40, 110, 28));
    Btn_Save = makeButton(this, QStringLiteral("Btn_Save"), QRect(134, Height - 40, 110, 28));
    Btn_Close = makeButton(this, QStringLiteral("Btn_Close"), QRect(Width - 126, Height - 40, 110, 28));

    onClick(Btn_Other_Configuration, [this] {
        // When chooseConfiguration is set, it supplies the folder in place of the folder dialog;
        // an empty answer means no comparison.
        const QString start = m_ctx.paths.ProjectsFolder;
        QString chosen;
        if (chooseConfiguration)
            chosen = chooseConfiguration(start);
        else
            chosen = QFileDialog::getExistingDirectory(this, text(ChooseConfiguration), start);
        if (!chosen.isEmpty())
            compareWith(chosen);
    });
    onClick(Btn_Image_File, [this] {
        const QString start = m_ctx.paths.ProjectsFolder;
        QString chosen;
        if (chooseImage)
            chosen = chooseImage(start);
        else
            chosen = QFileDialog::getOpenFileName(this, text(ChooseImage), start, text(ImageFilter));
        if (!chosen.isEmpty())
            compareWith(chosen);
    });
    onClick(Btn_Own_Images, [this] { compareWithOwnImages(); });
    onClick(Btn_Copy, [this] {
        // A click without a result does nothing; clearResult also disables the button then.
        if (m_result)
            QGuiApplication::clipboard()->setText(m_result->text(m_ctx.catalog));
    });
    onClick(Btn_Save, [this] { saveResult(); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(Btn_Other_Configuration, Btn_Image_File);
    setTabOrder(Btn_Image_File, Btn_Own_Images);
    setTabOrder(Btn_Own_Images, TV_Differences);
    setTabOrder(TV_Differences, Btn_Copy);
    setTabOrder(Btn_Copy, Btn_Save);
    setTabOrder(Btn_Save, Btn_Close);

    // Set_Lang runs with no result yet, so it puts the "choose what to compare" prompt in place
    // before clearResult.
    Set_Lang();
    clearResult();
}

void TFCompare::Set_Lang()
{
    setWindowTitle(text(Title));
    titleDescription()->setText(text(Description));
    Btn_Other_Configuration->setText(text(OtherConfiguration));
    Btn_Image_File->setText(text(ImageFile));
    Btn_Own_Images->setText(text(OwnImages));
    Btn_Copy->setText(text(Copy));
    Btn_Copy->setToolTip(text(CopyHint));
    Btn_Save->setText(text(Save));
    Btn_Save->setToolTip(text(CopyHint));
    Btn_Close->setText(text(Close));
    TV_Differences->setHeaderLabels({text(ItemColumn), text(FieldColumn), text(OldColumn), text(NewColumn)});
    TV_Differences->setAccessibleName(text(Differences));
    // The section headings, notes and summary are words of the language too.
    if (m_result)
        showResult();
    else
        L_Compared->setText(text(ChooseWhat));
}

void TFCompare::showEvent(QShowEvent *event)
{
    // The active configuration may have changed since the last opening: nothing of that one is shown.
    clearResult();
    DialogBase::showEvent(event);
}

void TFCompare::clearResult()
{
    m_result.reset();
    TV_Differences->clear();
    L_Compared->setText(text(ChooseWhat));
    L_Notes->clear();
    L_Summary->clear();
    Btn_Copy->setEnabled(false);
    Btn_Save->setEnabled(false);
}

void TFCompare::compareWith(const QString &older)
{
    // The old result is cleared first; m_result is assigned only once compare returns, so a
    // compare that throws leaves the dialog empty.
    clearResult();
    const BusyCursor busy;
    m_result =
        ConfigurationComparison::compare(QDir::toNativeSeparators(older), m_ctx.paths.ProjectFolder, m_ctx.catalog);
    showResult();
}

void TFCompare::compareWithOwnImages()
{
    clearResult();
    const BusyCursor busy;
    m_result = ConfigurationComparison::compareWithOwnImages(m_ctx.paths, m_ctx.catalog);
    showResult();
}

void TFCompare::showResult()
{
    // m_result must be set here: every caller assigns it just before, or checks it first.
    const ConfigurationComparison::Result &result = *m_result;
    L_Compared->setText(text(Compared).arg(result.oldName, result.newName));
    L_Notes->setText(result.notes.join(QLatin1Char('\n')));
    L_Summary->setText(result.summary(m_ctx.catalog));
    // Painting is held off while a large tree is rebuilt.
    TV_Differences->setUpdatesEnabled(false);
    TV_Differences->clear();
    QTreeWidgetItem *group = nullptr;
    int section = -1;
    QList<QTreeWidgetItem *> groups;
    for (const ConfigurationComparison::Difference &d : result.differences) {
        // A new group starts each time the section changes from one difference to the next.
        // Sections in the order A, A, B, A therefore give three groups, two of them headed A.
        if (int(d.section) != section) {
            section = d.section;
            // Groups are made without a parent and collected, then added to the tree together
            // after the loop.
            group = new QTreeWidgetItem(
                QStringList{ConfigurationComparison::Result::sectionName(d.section, m_ctx.catalog)});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            group->setFirstColumnSpanned(false);
            groups.append(group);
        }
        // Each row is a child of the current group, with the key, field, old value and new value
        // in the four columns.
        auto *item = new QTreeWidgetItem(group, QStringList{d.key, d.field, d.oldValue, d.newValue});
        // The whole line for a reader that speaks one cell at a time, and for a value cut off by the column.
        item->setToolTip(0, result.line(d, m_ctx.catalog));
    }
    TV_Differences->addTopLevelItems(groups);
    TV_Differences->expandAll();
    TV_Differences->setUpdatesEnabled(true);
    Btn_Copy->setEnabled(true);
    Btn_Save->setEnabled(true);
}

void TFCompare::saveResult()
{
    if (!m_result)
        return;
    // The suggested file is ProjectFolder/ProjectName-comparison.html.
    const QString suggested =
        joinPath(m_ctx.paths.ProjectFolder, m_ctx.paths.ProjectName + QStringLiteral("-comparison.html"));
    QString chosen;
    if (chooseSaveFile) {
        chosen = chooseSaveFile(suggested);
    } else {
        const QString html = text(HtmlFilter);
        const QString pdf = text(PdfFilter);
        QFileDialog fileDialog(this, text(SaveTitle), suggested, html + QStringLiteral(";;") + pdf);
        fileDialog.setAcceptMode(QFileDialog::AcceptSave);
        fileDialog.setFileMode(QFileDialog::AnyFile);
        // Choosing the PDF filter switches the default suffix, so a name typed without a suffix
        // gets .pdf; any other filter gives .html.
        connect(&fileDialog, &QFileDialog::filterSelected, &fileDialog, [&](const QString &filter) {
            fileDialog.setDefaultSuffix(filter == pdf ? QStringLiteral("pdf") : QStringLiteral("html"));
        });
        fileDialog.setDefaultSuffix(QStringLiteral("html"));
        if (fileDialog.exec() == QDialog::Accepted)
            chosen = fileDialog.selectedFiles().value(0);
    }
    if (chosen.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(chosen);
    // Read-only towards both configurations: never over one of their documents or images.
    if (ConfigurationReport::overwritesConfiguration(m_ctx.paths, path)) {
        messages().error(text(1808).arg(path));
        return;
    }
    {
        const BusyCursor busy;
        const ReportContent report = ConfigurationComparison::toReport(*m_result, m_ctx.catalog);
        // The format follows the path as isPdf judges it, not the filter chosen; HTML is written
        // as UTF-8.
        SafeFile::write(path, ConfigurationReportWriter::isPdf(path) ? ReportPdf::render(report).bytes
                                                                     : ReportHtml::render(report).toUtf8());
    }
    // The file is opened only when the user says yes and a URL opener exists; the path goes back
    // to forward slashes to build the file URL.
    if (messages().question(text(Written).arg(path)) && m_ctx.platform.urlOpener)
        m_ctx.platform.urlOpener->open(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)).toString());
}
