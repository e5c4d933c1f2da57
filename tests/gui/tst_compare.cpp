// The main window's "Compare…": the active configuration (new) against another configuration, a bank2.bin
// or its own compiled images (old), shown as a tree grouped by section, copied or saved, read-only.
#include "AppWindows.h"
#include "ReportSupport.h"
#include "TFCompare.h"
#include "TFFabricoreFirmWare.h"
#include "TestFiles.h"
#include "TestWorkspace.h"
#include "app/AppSettings.h"
#include "image/CompileDriver.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Every file of a folder with its content's hash: what "nothing changed" is checked against.
QMap<QString, QByteArray> contents(const QString &folder)
{
    // Keys are full paths and values SHA-256 digests, so comparing two maps catches a file added,
    // removed or changed; hidden files count, and a file that cannot be opened is left out.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// The tree as lines: a section, then its rows' cells joined by " | ".
QStringList treeLines(const QTreeWidget *tree)
{
    // Only two levels and four columns are read: a group line, then each child's cells, with an
    // empty cell leaving "|  |", as in "Slave 9 | added |  | …".
    QStringList lines;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tree->topLevelItem(g);
        lines.append(group->text(0));
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *item = group->child(i);
            lines.append(
                QStringLiteral("  ") +
                QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QStringLiteral(" | ")));
        }
    }
    return lines;
}

struct Setup
{
    TestWorkspace ws;
    QString folder;
    std::unique_ptr<AppWindows> windows;

    // Plant is made the active configuration through the settings file before AppWindows starts;
    // its documents hold slave "5" named "pump" and one register at "100".
    Setup()
    {
        folder = ws.makeProject(QStringLiteral("Plant"));
        ReportSupport::writeDocuments(folder, {{QStringLiteral("5"), 4, 2, QStringLiteral("pump")}},
                                      {{1, QStringLiteral("100"), 1, 1, 2}});
        AppSettings settings;
        settings.projectname = QStringLiteral("Plant");
        settings.write(ws.context.settingsPath());
        windows = std::make_unique<AppWindows>(ws.context);
    }
    TFCompare *open()
    {
        auto *button = windows->mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Compare"));
        TFCompare *window = windows->compare();
        // Shown as the button shows it, without waiting in its event loop.
        QTimer::singleShot(0, window, [window] { window->hide(); });
        QTest::mouseClick(button, Qt::LeftButton);
        window->show();
        return window;
    }
    // Another configuration beside the active one, which stays active.
    QString otherFolder(const QString &name) const
    {
        // Made under ProjectsFolder beside Plant, with a bin subfolder; the settings are not
        // touched, so Plant stays active.
        const QString other = joinPath(ws.context.paths.ProjectsFolder, name);
        QDir().mkpath(other + QStringLiteral("/bin"));
        return other;
    }
    template <typename T> T *child(QWidget *window, const char *name)
    {
        // T must match the control's class, or findChild finds nothing.
        return window->findChild<T *>(QLatin1String(name));
    }
};

} // namespace

class TestCompare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyWithAConfiguration();
    void ownImages_data();
    void ownImages();
    void otherConfiguration();
    void refusedInputIsShownAsAnError();
    void copyAndSave();
};

void TestCompare::onlyWithAConfiguration()
{
    // With no configuration in the settings the button starts disabled; a Setup, which remembers
    // Plant, enables it.
    TestWorkspace ws;
    AppWindows windows(ws.context);
    auto *button = windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Compare"));
    QVERIFY(button);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Compare…"));

    Setup s;
    QVERIFY(s.windows->mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Compare"))->isEnabled());
}

void TestCompare::ownImages_data()
{
    QTest::addColumn<QString>("change"); // made to the documents after the compile
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("summary");
    // An empty change leaves the documents as compiled; the summary counts settings, slaves and
    // registers in that order.
    QTest::newRow("as compiled") << "" << QStringList() << "No difference.";
    QTest::newRow("a register changed")
        << "register"
        << QStringList{"Register map",
                       "  Read page, index 100 (400101, 300101) | Low byte | 2 | 3 (past the slave's bytes)"}
        << "0 settings, 0 slaves and 1 register differ";
    QTest::newRow("a slave added") << "slave"
                                   << QStringList{"DeviceNet slave list",
                                                  "  Slave 9 | added |  | Row: 2, N Byte IN: 1, N Byte OUT: 1"}
                                   << "0 settings, 1 slave and 0 registers differ";
}

// "Do my compiled images still match my documents?", answered without changing a byte of the configuration.
void TestCompare::ownImages()
{
    QFETCH(QString, change);
    QFETCH(QStringList, tree);
    QFETCH(QString, summary);
    Setup s;
    // The images are compiled from the first documents, so any change written after them is what
    // the comparison must find.
    CompileDeviceImages(s.ws.context.paths);
    // Only the register's last value goes from 2 to 3; the expected row shows Low byte with the
    // compiled 2 as old and the document's 3 as new.
    if (change == QLatin1String("register"))
        ReportSupport::writeDocuments(s.folder, {{QStringLiteral("5"), 4, 2, QStringLiteral("pump")}},
                                      {{1, QStringLiteral("100"), 1, 1, 3}});
    // Slave 9 is added with no mnemonic, so its row reads "added" with an empty old column.
    if (change == QLatin1String("slave"))
        ReportSupport::writeDocuments(
            s.folder, {{QStringLiteral("5"), 4, 2, QStringLiteral("pump")}, {QStringLiteral("9"), 1, 1, {}}},
            {{1, QStringLiteral("100"), 1, 1, 2}});
    // Taken after the documents change, so the final check covers only what the comparison itself
    // might write.
    const QMap<QString, QByteArray> before = contents(s.folder);

    TFCompare *window = s.open();
    QTest::mouseClick(s.child<QPushButton>(window, "Btn_Own_Images"), Qt::LeftButton);
    // Any message shown fails the test, with its text as the reason.
    QVERIFY2(s.ws.messages.shown().isEmpty(), qPrintable(s.ws.messages.last()));
    QCOMPARE(treeLines(s.child<QTreeWidget>(window, "TV_Differences")), tree);
    QCOMPARE(s.child<QLabel>(window, "L_Summary")->text(), summary);
    QVERIFY(s.child<QLabel>(window, "L_Notes")->text().contains(QLatin1String("bank2.bin holds no mnemonics")));
    QCOMPARE(contents(s.folder), before);
}

void TestCompare::otherConfiguration()
{
    Setup s;
    const QString other = s.otherFolder(QStringLiteral("Other"));
    // Other differs in slave 5's mnemonic, has no register 100 and has a write-page register 7,
    // giving one changed slave, one added and one removed register; the "<b>old</b>" mnemonic
    // appears in the tree as plain text.
    ReportSupport::writeDocuments(other, {{QStringLiteral("5"), 4, 2, QStringLiteral("<b>old</b>")}},
                                  {{2, QStringLiteral("7"), 1, 0, 1}});
    const QMap<QString, QByteArray> before = contents(s.ws.context.paths.ProjectsFolder);
    TFCompare *window = s.open();
    QString offered;
    // Replaces the folder chooser: it records the folder offered as the start and answers with
    // Other, so no dialog opens.
    window->chooseConfiguration = [&](const QString &start) {
        offered = start;
        return other;
    };
    QTest::mouseClick(s.child<QPushButton>(window, "Btn_Other_Configuration"), Qt::LeftButton);
    QCOMPARE(offered, s.ws.context.paths.ProjectsFolder);
    QCOMPARE(
        treeLines(s.child<QTreeWidget>(window, "TV_Differences")),
        (QStringList{"DeviceNet slave list", "  Slave 5 | Mnemonic | <b>old</b> | pump", "Register map",
                     "  Read page, index 100 (400101, 300101) | added |  | Slave: 5, High byte: 1, Low byte: 2",
                     "  Write page, index 7 (400008, 300008) | removed | Slave: 5, High byte: None, Low byte: 1 | "}));
    QCOMPARE(s.child<QLabel>(window, "L_Summary")->text(),
             QStringLiteral("0 settings, 1 slave and 2 registers differ"));
    // The old side is named first, with native separators.
    QVERIFY(s.child<QLabel>(window, "L_Compared")
                ->text()
                .startsWith(QDir::toNativeSeparators(other) + " (old) compared with"));
    // Hashes the whole projects folder, so neither Plant nor Other may change.
    QCOMPARE(contents(s.ws.context.paths.ProjectsFolder), before);
}

void TestCompare::refusedInputIsShownAsAnError()
{
    Setup s;
    CompileDeviceImages(s.ws.context.paths);
    TFCompare *window = s.open();
    // A good comparison first fills the tree and enables Copy, so the checks after the refused
    // file show that the error clears them.
    QTest::mouseClick(s.child<QPushButton>(window, "Btn_Own_Images"), Qt::LeftButton);
    QVERIFY(s.child<QPushButton>(window, "Btn_Copy")->isEnabled());
    // Hands back a bank.bin where a bank2.bin is asked for.
    window->chooseImage = [&](const QString &) {
        return joinPath(s.ws.context.paths.binFolder(), QStringLiteral("bank.bin"));
    };
    QTest::mouseClick(s.child<QPushButton>(window, "Btn_Image_File"), Qt::LeftButton);
    QCOMPARE(s.ws.messages.lastKind(), QStringLiteral("error"));
    QVERIFY2(s.ws.messages.last().contains(QLatin1String("is a bank.bin; a bank2.bin belongs here")),
             qPrintable(s.ws.messages.last()));
    // Nothing of the earlier comparison stays beside the error.
    QCOMPARE(s.child<QTreeWidget>(window, "TV_Differences")->topLevelItemCount(), 0);
    QVERIFY(!s.child<QPushButton>(window, "Btn_Copy")->isEnabled());
    QVERIFY(!s.child<QPushButton>(window, "Btn_Save")->isEnabled());
}

void TestCompare::copyAndSave()
{
    Setup s;
    const QString other = s.otherFolder(QStringLiteral("Other"));
    // Other's mnemonic is markup, to check that it stays text both in the copy and in the saved
    // HTML; with no registers in Other, one register differs.
    ReportSupport::writeDocuments(other, {{QStringLiteral("5"), 4, 2, QStringLiteral("<script>x</script>")}}, {});
    TFCompare *window = s.open();
    // Compared directly, without the chooser.
    window->compareWith(other);
    QTest::mouseClick(s.child<QPushButton>(window, "Btn_Copy"), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied.contains(QLatin1String("  Slave 5: Mnemonic: <script>x</script> -> pump\n")), qPrintable(copied));
    QVERIFY(copied.endsWith(QLatin1String("0 settings, 1 slave and 1 register differ\n")));

    const QString saved = QDir(s.ws.dir.path()).filePath(QStringLiteral("comparison.html"));
    window->chooseSaveFile = [&](const QString &) { return saved; };
    s.ws.messages.setNextAnswer(false);
    QTest::mouseClick(s.child<QPushButton>(window, "Btn_Save"), Qt::LeftButton);
    // No parse error, no script element and the raw text in row 1 of the "slaves" table together
    // show that the mnemonic was written escaped.
    const ReportSupport::Html html = ReportSupport::readHtml(QString::fromUtf8(TestFiles::readFile(saved)));
    QVERIFY2(html.error.isEmpty(), qPrintable(html.error));
    QVERIFY(!html.elements.contains(QLatin1String("script")));
    QCOMPARE(html.table(QStringLiteral("slaves"), 0).value(1),
             (QStringList{"Slave 5", "Mnemonic", "<script>x</script>", "pump"}));
    QVERIFY(html.texts.value(QStringLiteral("summary"))
                .contains(QLatin1String("0 settings, 1 slave and 1 register differ")));

    // Never over a document of the configuration.
    window->chooseSaveFile = [&](const QString &) { return s.ws.context.paths.DnetNetPath; };
    // Read before the click, so equal bytes afterwards show the save was refused without writing.
    const QByteArray list = TestFiles::readFile(s.ws.context.paths.DnetNetPath);
    QTest::mouseClick(s.child<QPushButton>(window, "Btn_Save"), Qt::LeftButton);
    QCOMPARE(s.ws.messages.lastKind(), QStringLiteral("error"));
    QCOMPARE(TestFiles::readFile(s.ws.context.paths.DnetNetPath), list);
}

QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
