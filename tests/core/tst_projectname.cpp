/*
 * Checks which configuration names are accepted, and the paths WorkspacePaths derives from a
 * program folder, an activated name or a configuration folder given directly. Expected paths are
 * built with QDir::separator or Portable::native, so the same expectations hold on every platform.
 */
#include "Portable.h"
#include "base/ProjectName.h"
#include "base/WorkspacePaths.h"

#include <QDir>
#include <QtTest>

class TestProjectName : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validity_data();
    void validity();
    void paths();
    void configurationFolder_data();
    void configurationFolder();
};

void TestProjectName::validity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Test" << true;
    // Blanks, points and non-ASCII letters are allowed inside a name, and a blank in front of it.
    // The rows below refuse separators, < > : " | ? *, a tab, names of only points, and a trailing
    // point or blank.
    QTest::newRow("leading blank") << " Test" << true;
    QTest::newRow("inner point and blank") << "Plant 1.2" << true;
    QTest::newRow("accented") << QString::fromUtf8("Übergabe") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("point") << "." << false;
    QTest::newRow("two points") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("climbing out") << "../x" << false;
    QTest::newRow("less than") << "a<b" << false;
    QTest::newRow("greater than") << "a>b" << false;
    QTest::newRow("colon") << "C:x" << false;
    QTest::newRow("quote") << "a\"b" << false;
    QTest::newRow("bar") << "a|b" << false;
    QTest::newRow("question mark") << "a?" << false;
    QTest::newRow("star") << "a*" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("trailing point") << "abc." << false;
    QTest::newRow("trailing blank") << "abc " << false;
    // Device names are refused in lower case as in upper case and with an extension; COM10 is
    // accepted while COM3 is not.
    QTest::newRow("device name") << "con" << false;
    QTest::newRow("device name with extension") << "NUL.txt" << false;
    QTest::newRow("serial device") << "COM3" << false;
    QTest::newRow("longer than a device") << "COM10" << true;
}

void TestProjectName::validity()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidProjectName(name), valid);
}

void TestProjectName::paths()
{
    WorkspacePaths p;
    // The trailing slash of the program folder does not double the separator in ProjectsFolder.
    p.setProgramFolder(QStringLiteral("/opt/sw/"));
    const QString sep = QDir::separator();
    // Texts the program shows carry the platform's separator.
    QCOMPARE(p.ProjectsFolder, Portable::native(QStringLiteral("/opt/sw/PROJECTS")));
    p.activateProject(QStringLiteral("Test"));
    QCOMPARE(p.ProjectFolder, p.ProjectsFolder + sep + "Test");
    QCOMPARE(p.DefRegPath, p.ProjectFolder + sep + "DefReg.xml");
    QVERIFY(p.hasActiveProject());
    // An empty name clears the active configuration. The document paths then hang off an empty
    // folder, so ParGenPath is just the separator and the file name.
    p.activateProject(QString());
    QVERIFY(!p.hasActiveProject());
    QCOMPARE(p.ParGenPath, sep + "ParGen.xml");
    // A remembered configuration whose folder is gone keeps its name but is not active.
    p.keepMissingProject(QStringLiteral("Gone"));
    QCOMPARE(p.ProjectName, QStringLiteral("Gone"));
    QVERIFY(!p.hasActiveProject());
}

// A configuration named by its folder (the CLI's operand, the tests' fixtures): one folder whatever the form given.
void TestProjectName::configurationFolder_data()
{
    // The absolute rows are built from the current folder so that they and the relative rows all
    // name the same folder.
    const QString base = QDir::current().absolutePath();
    QTest::addColumn<QString>("given");
    QTest::newRow("absolute") << base + QStringLiteral("/Line A");
    QTest::newRow("trailing separator") << base + QStringLiteral("/Line A/");
    QTest::newRow("climbing back") << base + QStringLiteral("/x/../Line A");
    QTest::newRow("relative") << QStringLiteral("Line A");
    QTest::newRow("relative with point") << QStringLiteral("./Line A/");
}

void TestProjectName::configurationFolder()
{
    QFETCH(QString, given);
    // The folder is resolved against the current folder, with "." and ".." steps and a trailing
    // separator removed; the name is its last part.
    const WorkspacePaths p(given);
    const QString sep = QDir::separator();
    QCOMPARE(p.ProjectFolder, Portable::native(QDir::current().absolutePath() + QStringLiteral("/Line A")));
    QCOMPARE(p.ProjectName, QStringLiteral("Line A"));
    QVERIFY(p.hasActiveProject());
    // The document and bin paths follow from the resolved folder, whatever form was given.
    QCOMPARE(p.DnetNetPath, p.ProjectFolder + sep + "DNET_Net.xml");
    QCOMPARE(p.binFolder(), p.ProjectFolder + sep + "bin");
}

QTEST_GUILESS_MAIN(TestProjectName)
#include "tst_projectname.moc"
