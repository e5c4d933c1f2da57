// SW40917-cli as its own process: what reaches its standard output is what the command wrote, byte for byte
// (no line-end translation of the C runtime), and a standard output that cannot take the text fails the run.
// The program is looked up beside the test's own folder, so a Windows build of the tests runs the Windows
// program too.
#include "CliProgram.h"
#include "EdsSamples.h"
#include "TestFiles.h"
#include "base/ConfigurationLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray Comment = "<!--SW_VERSION = 2.004-->";

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program; standardOutput names a file to write into instead of the pipe.
Run run(const QStringList &arguments, const QString &standardOutput = QString())
{
    QProcess process;
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    process.start(cliProgram(), arguments);
    Run r;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// A configuration whose CSV holds every kind of field: quoted separators, a doubled quote, a line break.
struct Project
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Plant"));
    Project()
    {
        QDir().mkpath(folder);
        TestFiles::writeFile(folder + QStringLiteral("/DNET_Net.xml"),
                             "<DNET_Net><row ID=\"5\" NB_IN=\"2\" NB_OUT=\"3\" Mnemonic=\"pump, left; &quot;A&quot;\"/>"
                             "<row ID=\"7\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"two&#10;lines\"/></DNET_Net>" +
                                 Comment);
        TestFiles::writeFile(folder + QStringLiteral("/DefReg.xml"),
                             "<InfoMod><Modbus_Read><row Index=\"16\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                             "<row Index=\"3\" NrDNNode=\"2\" PosComp=\"1\"/></Modbus_Read>"
                             "<Modbus_Write><row Index=\"4\" NrDNNode=\"1\" PosComp=\"2\"/></Modbus_Write></InfoMod>" +
                                 Comment);
        TestFiles::writeFile(dir.filePath(QStringLiteral("pump.eds")), EdsSamples::pollDevice());
        TestFiles::writeFile(dir.filePath(QStringLiteral("map.csv")),
                             "Address (0-based),Page,Slave,High byte,Low byte\r\n7,read,1,1,2\r\n");
    }
    // The command line of a table's row: PROJECT, EDS, CSV and LANG stand for the files of this project.
    QStringList arguments(QStringList arguments) const
    {
        arguments.replaceInStrings(QStringLiteral("PROJECT"), folder);
        arguments.replaceInStrings(QStringLiteral("EDS"), dir.filePath(QStringLiteral("pump.eds")));
        arguments.replaceInStrings(QStringLiteral("CSV"), dir.filePath(QStringLiteral("map.csv")));
        arguments.replaceInStrings(QStringLiteral("LANG"), QStringLiteral(SW_SOURCE_DIR "/lang/Deutsch.lng"));
        return arguments;
    }
};

// Every command that writes to standard output, as each is run for a person or a script.
void addOutputCommandRows()
{
    QTest::addColumn<QStringList>("arguments"); // see Project::arguments
    QTest::addColumn<int>("code"); // diff's 1 means "they differ": a failed output is trouble, 2
    QTest::newRow("help") << QStringList{"--help"} << 1;
    QTest::newRow("compile") << QStringList{"compile", "PROJECT"} << 1;
    QTest::newRow("dump") << QStringList{"dump", "PROJECT/bin/bank2.bin"} << 1;
    QTest::newRow("lang-template") << QStringList{"lang-template"} << 1;
    QTest::newRow("lang-check") << QStringList{"lang-check", "LANG"} << 1;
    QTest::newRow("map") << QStringList{"map", "PROJECT"} << 1;
    QTest::newRow("map --csv") << QStringList{"map", "--csv", "PROJECT"} << 1;
    QTest::newRow("map-import") << QStringList{"map-import", "PROJECT", "CSV"} << 1;
    QTest::newRow("automap") << QStringList{"automap", "PROJECT"} << 1;
    QTest::newRow("eds") << QStringList{"eds", "EDS"} << 1;
    QTest::newRow("report") << QStringList{"report", "PROJECT"} << 1;
    QTest::newRow("report -o") << QStringList{"report", "PROJECT", "-o", "PROJECT/report.html"} << 1;
    QTest::newRow("diff") << QStringList{"diff", "PROJECT/bin/bank2.bin", "PROJECT"} << 2;
}

} // namespace

class TestCliProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void csvIsByteExact();
    void fullStandardOutputFails_data();
    void fullStandardOutputFails();
    void closedStandardOutputFails_data();
    void closedStandardOutputFails();
    void compileWaitsForTheLock_data();
    void compileWaitsForTheLock();
    void pdfReportWithoutAScreen_data();
    void pdfReportWithoutAScreen();
    void handedOverCommandsKeepTheirStreamsAndCodes_data();
    void handedOverCommandsKeepTheirStreamsAndCodes();
    void handOverFailsWithoutTheWholeTool_data();
    void handOverFailsWithoutTheWholeTool();
    void handOverFindsTheProgramsOwnFolder_data();
    void handOverFindsTheProgramsOwnFolder();
};

void TestCliProcess::initTestCase()
{
    QVERIFY2(!cliProgram().isEmpty(), "SW40917-cli is not built beside the tests");
}

void TestCliProcess::csvIsByteExact()
{
    Project p;
    const Run r = run({QStringLiteral("map"), p.folder, QStringLiteral("--csv")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, QByteArray("Address (0-based),Page,Slave,ID,Mnemonic,High byte,Low byte\r\n"
                               "16,read,1,5,\"pump, left; \"\"A\"\"\",1,2\r\n"
                               "3,read,2,7,\"two\nlines\",,1\r\n"
                               "4,write,1,5,\"pump, left; \"\"A\"\"\",,2\r\n"));
}

void TestCliProcess::fullStandardOutputFails_data()
{
    addOutputCommandRows();
}

// Said once, with the reason, whatever the command.
void TestCliProcess::fullStandardOutputFails()
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("no /dev/full on this system");
    QFETCH(QStringList, arguments);
    Project p;
    QCOMPARE(run({QStringLiteral("compile"), p.folder}).code, 0);
    const Run r = run(p.arguments(arguments), QStringLiteral("/dev/full"));
    QTEST(r.code, "code");
    QVERIFY2(r.err.contains("Cannot write standard output: " + Portable::diskFullReason().toUtf8() + "\n"),
             r.err.constData());
    QCOMPARE(r.err.count("Cannot write standard output"), 1);
}

void TestCliProcess::closedStandardOutputFails_data()
{
    addOutputCommandRows();
}

// A reader that has gone (map | head -1) is a failed write like a full disk: one message and exit 1, not
// the end by SIGPIPE that a shell shows as 141 with no word.
void TestCliProcess::closedStandardOutputFails()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no SIGPIPE: a write into a closed pipe fails there as any other");
#else
    QFETCH(QStringList, arguments);
    Project p;
    QCOMPARE(run({QStringLiteral("compile"), p.folder}).code, 0);
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    ::close(ends[0]); // the reader is gone before the first line
    const int writeEnd = ends[1];
    QProcess process;
    process.setChildProcessModifier([writeEnd] {
        ::dup2(writeEnd, STDOUT_FILENO);
        ::signal(SIGPIPE, SIG_DFL); // as a shell starts the programs of a pipeline
    });
    process.start(cliProgram(), p.arguments(arguments));
    const bool finished = process.waitForFinished(60000);
    ::close(writeEnd);
    QVERIFY(finished);
    QVERIFY2(process.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("ended by signal %1").arg(process.exitCode())));
    QTEST(process.exitCode(), "code");
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.contains("Cannot write standard output: Broken pipe\n"), err.constData());
    QCOMPARE(err.count("Cannot write standard output"), 1);
#endif
}

// compile holds the configuration's lock like every writer: while another process holds it, the compile
// waits; it goes ahead when the holder lets go within the wait, else it stops after the wait, naming the
// holder, and writes nothing.
void TestCliProcess::compileWaitsForTheLock_data()
{
    QTest::addColumn<int>("releaseAfterMs"); // -1: held until the compile has ended
    QTest::newRow("released within the wait") << 1500;
    QTest::newRow("held throughout") << -1;
}

void TestCliProcess::compileWaitsForTheLock()
{
    QFETCH(int, releaseAfterMs);
    Project p;
    auto holder = std::make_unique<ConfigurationLock>(p.folder, ConfigurationLock::MapChange, 0);
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(cliProgram(), {QStringLiteral("compile"), p.folder});
    QVERIFY(process.waitForStarted());
    // Still waiting well after a compile of this size would have ended.
    QVERIFY(!process.waitForFinished(releaseAfterMs > 0 ? releaseAfterMs : 1500));
    QVERIFY(!QFile::exists(p.folder + QStringLiteral("/bin/bank.bin")));
    if (releaseAfterMs > 0)
        holder.reset();
    QVERIFY(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    if (releaseAfterMs > 0) {
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(err, QByteArray());
        QVERIFY(QFile::exists(p.folder + QStringLiteral("/bin/bank.bin")));
        QVERIFY(QFile::exists(p.folder + QStringLiteral("/bin/bank2.bin")));
        return;
    }
    QVERIFY2(clock.elapsed() >= ConfigurationLock::DefaultWaitMs - 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(process.exitCode(), 1);
    const QString expected = QDir::toNativeSeparators(QDir::cleanPath(p.folder)) +
                             QStringLiteral(": another compile of this configuration is running (process %1, %2); "
                                            "nothing was written")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    QCOMPARE(QString::fromUtf8(err).trimmed(), expected);
    QCOMPARE(QDir(p.folder + QStringLiteral("/bin")).entryList(QDir::Files | QDir::Hidden),
             QStringList{ConfigurationLock::fileName()});
}

// The PDF report draws text, which needs a graphics platform: the program takes one that needs no screen,
// whatever the environment names, so it runs in a console without a display (a build server, a remote
// shell). Qt's -platform option names none either; the PDF is drawn all the same, never an abort.
void TestCliProcess::pdfReportWithoutAScreen_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: not set
    QTest::addColumn<QStringList>("extra");  // further arguments
    QTest::addColumn<int>("code");
    const QStringList pdf{QStringLiteral("--pdf")};
    QTest::newRow("not set") << "" << pdf << 0;
    QTest::newRow("not set, PDF by the name's ending") << "" << QStringList() << 0;
    QTest::newRow("xcb without a display") << "xcb" << pdf << 0;
    QTest::newRow("wayland without a display") << "wayland" << pdf << 0;
    QTest::newRow("misspelt") << "ofscreen" << pdf << 0;
    QTest::newRow("a list") << "xcb;wayland" << pdf << 0;
    QTest::newRow("-platform of none") << "" << (pdf + QStringList{"-platform", "nosuch"}) << 0;
}

void TestCliProcess::pdfReportWithoutAScreen()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    Project p;
    const QString pdf = p.dir.filePath(QStringLiteral("report.pdf"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    if (platform.isEmpty())
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(cliProgram(), QStringList{QStringLiteral("report"), p.folder, QStringLiteral("-o"), pdf} + extra);
    QVERIFY(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == code, err.constData());
    if (code != 0) {
        QVERIFY2(err.contains("Cannot draw the PDF report: the graphics platform for its fonts did not start."),
                 err.constData());
        QVERIFY(!err.contains("Reinstalling"));
        QVERIFY(!QFileInfo::exists(pdf));
        return;
    }
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");
}

// The commands that need Qt GUI or Qt Network (the program may hand them to a second one) answer through the
// program with their own output, on the stream it belongs on, and their own exit code.
void TestCliProcess::handedOverCommandsKeepTheirStreamsAndCodes_data()
{
    QTest::addColumn<QStringList>("arguments"); // PROJECT stands for the configuration folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out"); // the start of standard output
    QTest::addColumn<QByteArray>("err"); // the start of standard error
    QTest::newRow("report --help") << QStringList{"report", "--help"} << 0
                                   << QByteArray("Usage: SW40917-cli report PROJECT_FOLDER") << QByteArray();
    QTest::newRow("monitor without a folder")
        << QStringList{"monitor"} << 2 << QByteArray() << QByteArray("Usage: SW40917-cli monitor PROJECT_FOLDER");
    QTest::newRow("monitor of no folder") << QStringList{"monitor", "PROJECT/none", "--once"} << 1 << QByteArray()
                                          << QByteArray("Not a configuration folder: ");
    QTest::newRow("report") << QStringList{"report", "PROJECT"} << 0 << QByteArray("<!DOCTYPE html>") << QByteArray();
}

void TestCliProcess::handedOverCommandsKeepTheirStreamsAndCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    Project p;
    arguments.replaceInStrings(QStringLiteral("PROJECT"), p.folder);
    const Run r = run(arguments);
    QCOMPARE(r.code, code);
    QVERIFY2(r.out.startsWith(out) && (!out.isEmpty() || r.out.isEmpty()), r.out.left(200).constData());
    QVERIFY2(r.err.startsWith(err) && (!err.isEmpty() || r.err.isEmpty()), r.err.constData());
}

// Outside Windows SW40917-cli hands report and monitor to SW40917-cli-full beside it. Where that program is
// missing or cannot be run, the command says so and fails; it never ends as if it had been done.
void TestCliProcess::handOverFailsWithoutTheWholeTool_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("beside"); // SW40917-cli-full's bytes beside the program, "" for none
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("report, missing") << "report" << QByteArray() << 0 << "No such file or directory";
    QTest::newRow("monitor, missing") << "monitor" << QByteArray() << 0 << "No such file or directory";
    QTest::newRow("report, not executable") << "report" << QByteArray("\x7f" "ELF") << 0644 << "Permission denied";
    QTest::newRow("monitor, no program") << "monitor" << QByteArray("not a program\n") << 0755 << "Exec format error";
}

void TestCliProcess::handOverFailsWithoutTheWholeTool()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows SW40917-cli is the whole tool");
#else
    QFETCH(QString, command);
    QFETCH(QByteArray, beside);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    Project p;
    const QString folder = p.dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/SW40917-cli");
    QVERIFY(QFile::copy(cliProgram(), program));
    const QString whole = folder + QStringLiteral("/SW40917-cli-full");
    if (!beside.isEmpty()) {
        TestFiles::writeFile(whole, beside);
        QVERIFY(::chmod(QFile::encodeName(whole).constData(), mode_t(mode)) == 0);
    }
    QProcess process;
    process.start(program, {command, p.folder, QStringLiteral("--once")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
             QStringLiteral("Cannot start %1: %2\n").arg(whole, reason));
#endif
}

// The program beside which SW40917-cli-full is looked for is the one the system started, whatever name
// the starter gave it (argv[0] is the starter's free choice), also where /proc is not mounted.
void TestCliProcess::handOverFindsTheProgramsOwnFolder_data()
{
    QTest::addColumn<bool>("hideProc");
    QTest::newRow("with /proc") << false;
    QTest::newRow("without /proc") << true;
}

void TestCliProcess::handOverFindsTheProgramsOwnFolder()
{
#ifndef Q_OS_LINUX
    QSKIP("the lean program and /proc are Linux's");
#else
    QFETCH(bool, hideProc);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's runtime reads /proc before the program's first line.
    if (hideProc)
        QSKIP("a program built with AddressSanitizer cannot start without /proc");
#endif
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (unshare.isEmpty() || bash.isEmpty())
        QSKIP("needs unshare and bash");
    // A name of the starter's choosing: a copy of the program, beside which lies another SW40917-cli-full.
    Project p;
    const QString decoy = p.dir.filePath(QStringLiteral("decoy"));
    QVERIFY(QDir().mkpath(decoy));
    QVERIFY(QFile::copy(cliProgram(), decoy + QStringLiteral("/SW40917-cli")));
    const QString other = decoy + QStringLiteral("/SW40917-cli-full");
    TestFiles::writeFile(other, "#!/bin/sh\necho \"the other program ran\" >&2\nexit 7\n");
    QVERIFY(::chmod(QFile::encodeName(other).constData(), 0755) == 0);
    // Its own mount namespace, where /proc can be covered without touching the machine's.
    const QString script = QStringLiteral(
        "if [ \"$1\" = hide ]; then mount -t tmpfs none /proc || exit 99; fi\n"
        "exec -a \"$2\" \"$3\" report \"$4\"\n");
    QProcess process;
    process.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"), bash,
                            QStringLiteral("-c"), script, QStringLiteral("bash"),
                            hideProc ? QStringLiteral("hide") : QStringLiteral("keep"),
                            decoy + QStringLiteral("/SW40917-cli"), cliProgram(), p.folder});
    QVERIFY(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    if (err.startsWith("unshare:") || process.exitCode() == 99)
        QSKIP(qPrintable(QStringLiteral("this system gives the test no mount namespace: ") + QString::fromLocal8Bit(err)));
    QVERIFY2(!err.contains("the other program ran"), err.constData());
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().startsWith("<!DOCTYPE html>"));
#endif
}

QTEST_GUILESS_MAIN(TestCliProcess)
#include "tst_cli_process.moc"
