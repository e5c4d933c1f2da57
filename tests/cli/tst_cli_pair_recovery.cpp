// A compile stopped at any moment of writing the image pair (killed, the machine switched off) never leaves a
// pair that a later command reads as good: the next command that reads or writes the images finds what the
// stopped compile left, completes its new pair or puts the old one back, says so once, and goes on.
//
// The stopped compile is this test's own executable started a second time as a writer: it runs the real
// compile and ends itself abruptly at a chosen step of the pair write (a kill arriving during a rename takes
// effect after it). What comes after is the real SW40917-cli, as a user runs it.
#include "CliProgram.h"
#include "TestFiles.h"
#include "base/AppError.h"
#include "base/SafeFile.h"
#include "base/WorkspacePaths.h"
#include "image/CompileDriver.h"
#include "text/TextCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

const QByteArray Comment = "<!--SW_VERSION = 2.004-->";
const char *const WriterOption = "--stopped-writer";

QByteArray slaveList()
{
    return "<DNET_Net><row ID=\"5\" NB_IN=\"2\" NB_OUT=\"3\" Mnemonic=\"pump\"/></DNET_Net>" + Comment;
}

QByteArray registerMap(int index)
{
    return "<InfoMod><Modbus_Read><row Index=\"" + QByteArray::number(index) +
           "\" NrDNNode=\"1\" PosComp=\"65538\"/></Modbus_Read><Modbus_Write/></InfoMod>" + Comment;
}

// Ends this process as a kill does: no clean-up, no destructors, the lock let go by the system.
[[noreturn]] void stopNow()
{
#ifdef Q_OS_WIN
    ::TerminateProcess(::GetCurrentProcess(), 9);
#else
    std::raise(SIGKILL);
#endif
    std::abort();
}

// The real steps of the pair write, until the chosen call of a step: that one fails (a rename the system
// refuses), or the process ends before or after it.
class StoppingSteps : public SafeFile::Steps
{
public:
    QString step;       // "sync" or "replace"
    int stopCall = 0;   // the call of that step at which the writer ends (1 for the first)
    bool after = false; // after the call rather than before it
    int failRename = 0; // the rename that fails instead of being done, 0 for none

    QString sync(QFileDevice &file) override
    {
        return stopAround(QStringLiteral("sync"), [&] { return Steps::sync(file); });
    }
    QString replace(const QString &from, const QString &to) override
    {
        return stopAround(QStringLiteral("replace"), [&] {
            return m_calls.value(QStringLiteral("replace")) + 1 == failRename ? QStringLiteral("refused")
                                                                               : Steps::replace(from, to);
        });
    }

private:
    template<typename Call>
    QString stopAround(const QString &name, Call call)
    {
        const int n = m_calls.value(name) + 1;
        const bool here = name == step && n == stopCall;
        if (here && !after)
            stopNow();
        const QString result = call();
        m_calls[name] = n;
        if (here)
            stopNow();
        return result;
    }
    QHash<QString, int> m_calls;
};

// The writer's side: PROJECT STEP CALL before|after FAIL_RENAME.
int runStoppedWriter(const QStringList &args)
{
    WorkspacePaths paths;
    paths.ProjectFolder = QDir::toNativeSeparators(args.value(0));
    paths.Set_Files();
    StoppingSteps steps;
    steps.step = args.value(1);
    steps.stopCall = args.value(2).toInt();
    steps.after = args.value(3) == QLatin1String("after");
    steps.failRename = args.value(4).toInt();
    try {
        CompileDeviceImages(paths, {}, ConfigurationLock::DefaultWaitMs, steps);
    } catch (const AppError &) {
    }
    return 0; // not stopped: the test sees a normal end and fails
}

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(cliProgram(), arguments);
    Run r;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

} // namespace

class TestCliPairRecovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void aStoppedCompileIsPutRight_data();
    void aStoppedCompileIsPutRight();
};

void TestCliPairRecovery::initTestCase()
{
    QVERIFY2(!cliProgram().isEmpty(), "SW40917-cli is not built beside the tests");
}

void TestCliPairRecovery::aStoppedCompileIsPutRight_data()
{
    QTest::addColumn<QString>("step");     // where the writer stops: "sync" or "replace"
    QTest::addColumn<int>("call");         // at that step's call (1 for the first)
    QTest::addColumn<bool>("after");       // after the call rather than before it
    QTest::addColumn<int>("failRename");   // a rename refused before that, 0 for none
    QTest::addColumn<bool>("oldPair");     // a pair was there before the stopped compile
    QTest::addColumn<QString>("command");  // the command run next: "dump", "report" or "compile"
    QTest::addColumn<QString>("expected"); // the pair then: "old", "new" or "none"
    QTest::addColumn<int>("said");         // the catalog text said once, 0 for nothing

    // The new files are written (synced) one after the other, then the old bank.bin is copied: the old pair
    // stands, and what the stopped writer left goes without a word.
    QTest::newRow("while writing bank2.bin") << "sync" << 2 << false << 0 << true << "dump" << "old" << 0;
    QTest::newRow("while copying the old bank.bin") << "sync" << 3 << false << 0 << true << "dump" << "old" << 0;
    QTest::newRow("before the first rename") << "replace" << 1 << false << 0 << true << "dump" << "old" << 0;
    // Between the renames: the new bank.bin beside the old bank2.bin, completed from the new bank2.bin.
    QTest::newRow("during the first rename, dump") << "replace" << 1 << true << 0 << true << "dump" << "new" << 1870;
    QTest::newRow("during the first rename, report")
        << "replace" << 1 << true << 0 << true << "report" << "new" << 1870;
    QTest::newRow("during the first rename, compile")
        << "replace" << 1 << true << 0 << true << "compile" << "new" << 1870;
    QTest::newRow("during the first rename, no old pair")
        << "replace" << 1 << true << 0 << false << "dump" << "new" << 1870;
    QTest::newRow("during the second rename") << "replace" << 2 << true << 0 << true << "dump" << "new" << 0;
    // The second rename refused, the writer stopped while putting the old bank.bin back (or removing the new
    // one, where there was none): that is finished.
    QTest::newRow("while putting the old bank.bin back")
        << "replace" << 3 << true << 2 << true << "dump" << "old" << 1871;
    QTest::newRow("while removing the new bank.bin")
        << "replace" << 3 << true << 2 << false << "report" << "none" << 1871;
}

void TestCliPairRecovery::aStoppedCompileIsPutRight()
{
    QFETCH(QString, step);
    QFETCH(int, call);
    QFETCH(bool, after);
    QFETCH(int, failRename);
    QFETCH(bool, oldPair);
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QFETCH(int, said);

    QTemporaryDir dir;
    const QString folder = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Plant")));
    const QString bin = QDir::toNativeSeparators(folder + QStringLiteral("/bin"));
    const QString bankPath = bin + QDir::separator() + QStringLiteral("bank.bin");
    const QString bank2Path = bin + QDir::separator() + QStringLiteral("bank2.bin");
    QVERIFY(QDir().mkpath(folder));
    TestFiles::writeFile(folder + QStringLiteral("/DNET_Net.xml"), slaveList());
    WorkspacePaths paths;
    paths.ProjectFolder = folder;
    paths.Set_Files();

    TestFiles::writeFile(paths.DefRegPath, registerMap(16));
    const DeviceImages old = BuildDeviceImages(paths);
    if (oldPair)
        QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    TestFiles::writeFile(paths.DefRegPath, registerMap(17));
    const DeviceImages fresh = BuildDeviceImages(paths);
    QVERIFY(old.bank != fresh.bank && old.bank2 != fresh.bank2);

    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(WriterOption), folder, step, QString::number(call),
                  after ? QStringLiteral("after") : QStringLiteral("before"), QString::number(failRename)});
    QVERIFY(writer.waitForStarted());
    const QString stopped = QString::number(writer.processId());
    QVERIFY(writer.waitForFinished(120000));
    QVERIFY2(writer.exitStatus() == QProcess::CrashExit || writer.exitCode() == 9, "the writer was not stopped");

    // What the stopped writer left: a mixed pair exactly where the row says it is put right.
    const auto pairIs = [&](const DeviceImages *images) {
        if (!images)
            return !QFileInfo::exists(bankPath) && !QFileInfo::exists(bank2Path);
        return TestFiles::readFile(bankPath) == images->bank && TestFiles::readFile(bank2Path) == images->bank2;
    };
    const bool consistent = pairIs(oldPair ? &old : nullptr) || pairIs(&fresh);
    QCOMPARE(!consistent, said != 0);

    const QStringList arguments =
        command == QLatin1String("dump")      ? QStringList{command, bank2Path}
        : command == QLatin1String("report") ? QStringList{command, folder, QStringLiteral("-o"),
                                                            dir.filePath(QStringLiteral("report.html"))}
                                              : QStringList{command, folder};
    const Run first = runCli(arguments);
    QVERIFY2(first.code == 0, first.err.constData());

    // Said once, naming the folder and the stopped compile.
    // Standard error as the program wrote it, its line ends as on Linux (Windows writes CR LF).
    const QString err = QString::fromUtf8(first.err).remove(QLatin1Char('\r'));
    if (said == 0) {
        QVERIFY2(!err.contains(QStringLiteral("a compile (process")), first.err.constData());
    } else {
        QCOMPARE(err.section(QLatin1Char('\n'), 0, 0), TextCatalog::english().text(said).arg(bin, stopped));
    }
    const Run second = runCli(arguments);
    QVERIFY2(!QString::fromUtf8(second.err).contains(QStringLiteral("a compile (process")), second.err.constData());

    // One compile's pair, and nothing of the stopped writer left.
    const DeviceImages *want = expected == QLatin1String("none") ? nullptr
                               : expected == QLatin1String("old") ? &old
                                                                  : &fresh;
    QVERIFY2(pairIs(want), "the pair is not the expected compile's");
    QStringList left = QDir(bin).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral("bank.bin"));
    left.removeAll(QStringLiteral("bank2.bin"));
    left.removeAll(QStringLiteral("sw40917.lock"));
    QCOMPARE(left, QStringList());
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], WriterOption) == 0) {
        QCoreApplication app(argc, argv);
        return runStoppedWriter(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TestCliPairRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cli_pair_recovery.moc"
