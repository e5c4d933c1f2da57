// The main window's "Report..." button: only with an active configuration; it asks for the file, writes
// the report there (HTML or PDF by the file's type) and offers to open it in the desktop's viewer.
#include "AppWindows.h"
#include "ConfigurationReportWriter.h"
#include "Portable.h"
#include "ReportSupport.h"
#include "TFFabricoreFirmWare.h"
#include "TestWorkspace.h"
#include "image/CompileDriver.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

// Replaces the platform's URL opener: instead of starting a viewer, it records each URL it is
// given, so a test can check whether the report was offered for opening and under which URL.
class FakeUrlOpener : public UrlOpener
{
public:
    // The URLs passed to open, in call order; empty when the question was answered no or nothing
    // was written.
    QStringList opened;
    void open(const QString &url) override { opened.append(url); }
};

// Makes the configuration and lets the main window find it active at its start, as after a restart.
QString rememberProject(TestWorkspace &ws, const QString &name)
{
    // The settings file written below names the project, so an AppWindows built after this call
    // starts with it as the active configuration; this is why onlyWithAConfiguration builds a
    // second AppWindows.
    const QString folder = ws.makeProject(name);
    AppSettings settings;
    settings.projectname = name;
    settings.write(ws.context.settingsPath());
    return folder;
}

} // namespace

class TestReportButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyWithAConfiguration();
    void writesTheChosenFile_data();
    void writesTheChosenFile();
    void nothingWithoutAFile();
    void unwritableFileIsReported();
    void aStoppedCompileIsPutRightFirst();
    void stoppedReportWritesNothing();
};

// Without a remembered project the button exists but is disabled; only a window set built after
// rememberProject enables it.
void TestReportButton::onlyWithAConfiguration()
{
    TestWorkspace ws;
    AppWindows windows(ws.context);
    auto *button = windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Report"));
    QVERIFY(button);
    QVERIFY(!button->isEnabled());
    // The label ends in the single ellipsis character, not three periods, so a form edited to use
    // dots fails here.
    QCOMPARE(button->text(), QStringLiteral("Report…"));
    QCOMPARE(button->geometry(), QRect(80, 352, 170, 36));

    rememberProject(ws, QStringLiteral("Plant"));
    AppWindows reopened(ws.context);
    QVERIFY(reopened.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Report"))->isEnabled());
}

void TestReportButton::writesTheChosenFile_data()
{
    // An empty fileName makes chooseFile return the offered path unchanged, so the report goes to
    // the suggested file in the configuration folder.
    QTest::addColumn<QString>("fileName"); // empty: the suggested one
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("suggested HTML, opened") << "" << true << QByteArray("<!DOCTYPE html>");
    QTest::newRow("HTML, not opened") << "plant.htm" << false << QByteArray("<!DOCTYPE html>");
    // The upper-case extension checks that the format follows the file type regardless of case:
    // Plant.PDF still gets bytes starting with %PDF-.
    QTest::newRow("PDF") << "Plant.PDF" << true << QByteArray("%PDF-");
}

void TestReportButton::writesTheChosenFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, open);
    QFETCH(QByteArray, starts);
    TestWorkspace ws;
    FakeUrlOpener opener;
    // opener is declared before windows, so as a local it outlives them and the pointer stays
    // valid until the windows are gone.
    ws.context.platform.urlOpener = &opener;
    const QString folder = rememberProject(ws, QStringLiteral("Plant"));
    // One slave and one read frame; the first three cells of the HTML map table's second row are
    // compared against them below.
    ReportSupport::writeDocuments(folder, {{QStringLiteral("4"), 2, 2, QStringLiteral("Pump")}},
                                  {{1, QStringLiteral("3"), 1, 1, 2}});
    AppWindows windows(ws.context);
    auto *writer = windows.mainWindow()->findChild<ConfigurationReportWriter *>();
    QVERIFY(writer);
    QString suggested;
    const QString chosen = fileName.isEmpty() ? QString() : joinPath(ws.dir.path(), fileName);
    // chooseFile stands in for the file dialog: it keeps the offered path and returns the row's
    // own path, or the offer itself when the row has none.
    writer->chooseFile = [&](const QString &offered) {
        suggested = offered;
        return chosen.isEmpty() ? offered : chosen;
    };
    // The message fake answers the next question with open; true must lead to exactly one URL
    // being opened, false to none.
    ws.messages.setNextAnswer(open);
    QTest::mouseClick(windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Report")), Qt::LeftButton);

    // The offer is the configuration folder plus the project name and "-report.html", here
    // Plant-report.html, whatever file is finally chosen.
    QCOMPARE(suggested, joinPath(folder, QStringLiteral("Plant-report.html")));
    const QString written = chosen.isEmpty() ? suggested : chosen;
    const QByteArray bytes = TestWorkspace::readFile(written);
    QVERIFY2(bytes.startsWith(starts), bytes.left(20).constData());
    // Only HTML rows are parsed further; for the PDF the header check is the whole content check.
    if (starts.startsWith("<!")) {
        const ReportSupport::Html html = ReportSupport::readHtml(QString::fromUtf8(bytes));
        QCOMPARE(html.table(QStringLiteral("map"), 0).value(1).mid(0, 3), (QStringList{"3", "400004", "300004"}));
    }
    // Exactly one message, the open question, with no separate confirmation or error.
    QCOMPARE(ws.messages.count(), 1);
    QCOMPARE(ws.messages.last(),
             QStringLiteral("The report has been written to %1. Open it now?").arg(QDir::toNativeSeparators(written)));
    QCOMPARE(opener.opened, open ? QStringList(QUrl::fromLocalFile(QDir::fromNativeSeparators(written)).toString())
                                 : QStringList());
}

// An empty string from chooseFile stands for a cancelled dialog: no message, and no file matching
// *report* in the configuration folder.
void TestReportButton::nothingWithoutAFile()
{
    TestWorkspace ws;
    const QString folder = rememberProject(ws, QStringLiteral("Plant"));
    AppWindows windows(ws.context);
    windows.mainWindow()->findChild<ConfigurationReportWriter *>()->chooseFile = [](const QString &) { return QString(); };
    QTest::mouseClick(windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Report")), Qt::LeftButton);
    QCOMPARE(ws.messages.count(), 0);
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*report*")}), QStringList());
}

// A file that cannot be written, or documents that cannot be read, end in an error box; no file is left.
void TestReportButton::unwritableFileIsReported()
{
    TestWorkspace ws;
    const QString folder = rememberProject(ws, QStringLiteral("Plant"));
    AppWindows windows(ws.context);
    // The folder "missing" is never created, so the file cannot be opened; the error must name
    // report.html, and nothing may exist at the path afterwards.
    const QString target = joinPath(ws.dir.path(), QStringLiteral("missing/report.html"));
    windows.mainWindow()->findChild<ConfigurationReportWriter *>()->chooseFile = [&](const QString &) { return target; };
    auto *button = windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Report"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(ws.messages.lastKind(), QStringLiteral("error"));
    QVERIFY2(ws.messages.last().contains(QLatin1String("report.html")), qPrintable(ws.messages.last()));
    QVERIFY(!QFileInfo::exists(target));

    // Chosen by mistake, a document of the configuration stays as it is.
    ws.messages.clear();
    const QString document = joinPath(folder, QStringLiteral("DefReg.xml"));
    TestWorkspace::writeFile(document, "<InfoMod/>");
    windows.mainWindow()->findChild<ConfigurationReportWriter *>()->chooseFile = [&](const QString &) { return document; };
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(ws.messages.lastKind(), QStringLiteral("error"));
    QCOMPARE(ws.messages.last(),
             QStringLiteral("%1 is a file of the configuration: the report is not written over it.").arg(document));
    // The configuration document keeps its exact bytes after the refused write.
    QCOMPARE(TestWorkspace::readFile(document), QByteArray("<InfoMod/>"));

    ws.messages.clear();
    // A truncated DefReg.xml makes the configuration unreadable; the error names that document,
    // and the target outside the folder is not created.
    TestWorkspace::writeFile(joinPath(folder, QStringLiteral("DefReg.xml")), "<InfoMod><Modbus_Read><row");
    TestWorkspace::writeFile(joinPath(folder, QStringLiteral("DNET_Net.xml")),
                             "<DNET_Net><row ID=\"1\" NB_IN=\"2\" NB_OUT=\"2\"/></DNET_Net>");
    const QString elsewhere = joinPath(ws.dir.path(), QStringLiteral("report.html"));
    windows.mainWindow()->findChild<ConfigurationReportWriter *>()->chooseFile = [&](const QString &) { return elsewhere; };
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(ws.messages.lastKind(), QStringLiteral("error"));
    QVERIFY2(ws.messages.last().contains(QLatin1String("DefReg.xml")), qPrintable(ws.messages.last()));
    QVERIFY(!QFileInfo::exists(elsewhere));
}

// A compile stopped between its two renames left its new bank.bin beside the old bank2.bin, with its new
// bank2.bin and the copy of the old bank.bin beside them: the report completes that pair before it reads the
// images, and says so once before it asks about opening the report.
void TestReportButton::aStoppedCompileIsPutRightFirst()
{
    TestWorkspace ws;
    const QString folder = rememberProject(ws, QStringLiteral("Plant"));
    ReportSupport::writeDocuments(folder, {{QStringLiteral("4"), 2, 2, QStringLiteral("Pump")}},
                                  {{1, QStringLiteral("3"), 1, 1, 2}});
    AppWindows windows(ws.context);
    // Compiles the first configuration (frame "3") for real, so bank.bin holds a valid old image
    // whose bytes are kept.
    CompileDeviceImages(ws.context.paths);
    const QString bin = joinPath(folder, QStringLiteral("bin"));
    const QByteArray oldBank = TestWorkspace::readFile(joinPath(bin, QStringLiteral("bank.bin")));
    // The frame changes to "7", so the freshly built images differ from the compiled ones and the
    // checks can tell them apart.
    ReportSupport::writeDocuments(folder, {{QStringLiteral("4"), 2, 2, QStringLiteral("Pump")}},
                                  {{1, QStringLiteral("7"), 1, 1, 2}});
    const DeviceImages fresh = BuildDeviceImages(ws.context.paths);
    // The ID of a process that is not running goes into the leftover names below, so their owner
    // counts as gone; -1 is rejected because no such ID was found.
    const QString stopped = QString::number(Portable::deadProcess());
    QVERIFY(stopped != QLatin1String("-1"));
    // The state of the interrupted compile: the new bank.bin is already in place, the new
    // bank2.bin is still under its temporary name, and the old bank.bin is kept as the .old copy.
    TestWorkspace::writeFile(joinPath(bin, QStringLiteral("bank.bin")), fresh.bank);
    TestWorkspace::writeFile(joinPath(bin, QStringLiteral(".bank2.bin.sw40917-%1.tmp").arg(stopped)), fresh.bank2);
    TestWorkspace::writeFile(joinPath(bin, QStringLiteral(".bank.bin.sw40917-%1.old").arg(stopped)), oldBank);

    const QString target = joinPath(ws.dir.path(), QStringLiteral("report.html"));
    windows.mainWindow()->findChild<ConfigurationReportWriter *>()->chooseFile = [&](const QString &) { return target; };
    ws.messages.setNextAnswer(false);
    QTest::mouseClick(windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Report")), Qt::LeftButton);
    // Two messages: first the warning about completing the stopped compile, then the open
    // question, answered no.
    QCOMPARE(ws.messages.count(), 2);
    QCOMPARE(ws.messages.shown().at(0).kind, QStringLiteral("warning"));
    // Text 1870 is filled with the native path of the bin folder and the stopped process's ID.
    QCOMPARE(ws.messages.shown().at(0).text, ws.context.text(1870).arg(QDir::toNativeSeparators(bin), stopped));
    QCOMPARE(TestWorkspace::readFile(joinPath(bin, QStringLiteral("bank2.bin"))), fresh.bank2);
    // Hidden files are listed too, so both dotted leftovers must be gone; only the two images and
    // the lock file remain.
    QCOMPARE(QDir(bin).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("bank.bin"), QStringLiteral("bank2.bin"), QStringLiteral("sw40917.lock")}));
}

// A long report is made while the window goes on answering: its progress window shows, and Cancel stops
// it; nothing is written and nothing is asked.
void TestReportButton::stoppedReportWritesNothing()
{
    TestWorkspace ws;
    const QString folder = rememberProject(ws, QStringLiteral("Plant"));
    // Descriptions long enough that the PDF takes far longer than the test needs to stop it.
    QVector<ReportSupport::Slave> slaves;
    // Thirty slaves, each with a 100000-character description, give about 3 MB of text for the
    // PDF.
    for (int i = 1; i <= 30; ++i)
        slaves.append({QString::number(i), 2, 2, QString(100000, QLatin1Char('x'))});
    ReportSupport::writeDocuments(folder, slaves, {});
    AppWindows windows(ws.context);
    const QString target = joinPath(ws.dir.path(), QStringLiteral("plant.pdf"));
    windows.mainWindow()->findChild<ConfigurationReportWriter *>()->chooseFile = [&](const QString &) { return target; };

    // Stopped once the progress window shows that some of the work is done: the window answers while
    // the rest is still being made.
    QString cancelText;
    int done = -1;
    int maximum = -1;
    QTimer stopper;
    // Every 20 ms the progress window is looked up; the timer can only fire during the click
    // because the window keeps answering while the report is made.
    stopper.setInterval(20);
    connect(&stopper, &QTimer::timeout, this, [&] {
        auto *progress = windows.mainWindow()->findChild<QProgressDialog *>(QStringLiteral("ReportProgress"));
        // Waits until some progress is shown, so Cancel is pressed partway; done < maximum below
        // confirms the report was not already finished.
        if (!progress || !progress->isVisible() || progress->value() <= 0)
            return;
        stopper.stop();
        done = progress->value();
        maximum = progress->maximum();
        // The dialog's first push button is taken as its Cancel button; its text is checked after
        // the click returns.
        auto *cancel = progress->findChild<QPushButton *>();
        cancelText = cancel->text();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    stopper.start();
    QTest::mouseClick(windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Report")), Qt::LeftButton);
    QCOMPARE(cancelText, QStringLiteral("Cancel"));
    QVERIFY2(done > 0 && done < maximum, qPrintable(QStringLiteral("%1 of %2").arg(done).arg(maximum)));
    QVERIFY(!QFileInfo::exists(target));
    // No partial or temporary file with "plant" in its name is left, hidden ones included.
    QCOMPARE(QDir(ws.dir.path()).entryList({QStringLiteral("*plant*")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(ws.messages.count(), 0);
}

// QTEST_MAIN creates the application object and runs the private slots in their declared order.
QTEST_MAIN(TestReportButton)
#include "tst_reportbutton.moc"
