/*
 * Exercises the real ICMP echo and the real program launcher on their own, then follows the main
 * window's update buttons through the TFBoot dialog to an updater program that is copied from
 * standIn() into the program folder under the updater's name. Road wires the echo, the launcher
 * and two fake serial ports into a TestWorkspace before building AppWindows. Its press() watches
 * for the modal TFBoot so that a test can act inside it before Cancel closes it. Results are read
 * from the files the copied updater leaves beside itself (args-<name>.txt, job-copy.xml,
 * done-<name>), from the dialog's lastLaunchOutcome and ping_res, and from the messages ws
 * records. Tests that need an ICMP socket are skipped where the system forbids one.
 */
#include "AppWindows.h"
#include "ModalHelper.h"
#include "PlatformServices.h"
#include "Portable.h"
#include "TFBoot.h"
#include "TFFabricoreFirmWare.h"
#include "TestWorkspace.h"
#include "base/ConfigurationLock.h"
#include "documents/ProjectDocument.h"
#include "update/UpdateJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The real echo and launcher, and the whole road from the main window's update buttons to a
// stand-in updater that records its arguments and the job file it found. Echo requests go to
// 127.0.0.1 only; unusable addresses are refused before anything is sent.
namespace {

// Reports a fixed list of ports; serialRoad expects the dialog's port combo to offer both names
// and picks ttyUSB1 at index 1.
class FakeSerialPorts : public SerialPorts
{
public:
    QStringList names{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB1")};
    QStringList portNames() override { return names; }
};

// A script on Linux; on Windows a program of its own (a script is no program there).
QString standIn()
{
#ifdef Q_OS_WIN
    return QStringLiteral(SW_STAND_IN_UPDATER);
#else
    return QStringLiteral(SW_TEST_DATA "/update/stand_in_updater.sh");
#endif
}

// Places the stand-in under the given name; false when it cannot be made executable.
bool placeUpdater(const QString &folder, const QString &name)
{
    const QString target = QDir(folder).filePath(name);
    // Any earlier copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    // Grants owner read, write and execute only; a failed copy or permission change makes the
    // caller's QVERIFY fail before anything is launched.
    return QFile::copy(standIn(), target) &&
           QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Reads a recorded file as one entry per line. A file that cannot be opened yields the single
// entry <missing>, so a comparison fails visibly instead of matching an empty list.
QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString text = QString::fromUtf8(f.readAll());
    // Dropping one trailing newline keeps split from adding an empty last entry, while empty
    // arguments in the middle, such as the second one in launcherPassesEachArgumentAsGiven, stay.
    // An empty file gives an empty list, which ethernetRoad expects from an updater started
    // without arguments.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

// True only when nothing was sent because no ICMP socket could be opened, so a test is skipped for
// a forbidden socket and not for any other failed echo.
bool echoForbiddenHere(const IcmpEcho::Reply &reply)
{
    return !reply.sent && reply.error.startsWith(QStringLiteral("No ICMP socket"));
}

// The main window with every dialog, on the real echo and launcher.
struct Road
{
    TestWorkspace ws;
    // The real echo and launcher are owned here and handed to the context as raw pointers.
    std::unique_ptr<IcmpEcho> echo = createIcmpEcho();
    std::unique_ptr<ProgramLauncher> launcher = createProgramLauncher();
    FakeSerialPorts ports;
    // Declared last so it is destroyed first, while the echo, launcher and ports the context
    // points at still exist.
    std::unique_ptr<AppWindows> windows;

    Road()
    {
        // The platform pointers are set before AppWindows is built, so the windows use the real
        // services from the start.
        ws.context.platform.echo = echo.get();
        ws.context.platform.launcher = launcher.get();
        ws.context.platform.serialPorts = &ports;
        windows = std::make_unique<AppWindows>(ws.context);
        // Start-up has read the (missing) settings file; what the test needs comes after it.
        ws.context.settings.ipaddress = QStringLiteral("127.0.0.1");
        ws.makeProject(QStringLiteral("Road"));
    }
    // A path under the workspace through ws.path; the tests read the updater's recorded files with
    // it.
    QString program(const QString &name) const { return ws.path(name); }

    // Presses the main window's button; act runs in the update dialog while it is open, then
    // the dialog is closed with Cancel.
    void press(const char *button, const std::function<void(TFBoot *)> &act)
    {
        // Records whether a TFBoot came up, so a button that only shows messages fails the check
        // below with those messages in the failure text.
        bool opened = false;
        QObject scope; // a dialog that does not open leaves no action behind
        whenModal(&scope, [&](QWidget *modal) {
            // Other modal windows are ignored; only the update dialog runs act.
            auto *boot = qobject_cast<TFBoot *>(modal);
            if (!boot)
                return;
            opened = true;
            act(boot);
            // The dialog runs modally inside the click below, so closing it here is what lets that
            // click return.
            QTest::mouseClick(boot->findChild<QPushButton *>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        });
        QTest::mouseClick(windows->mainWindow()->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        QVERIFY2(opened, qPrintable(QStringLiteral("the update dialog did not open: ") + ws.messages.texts().join(" | ")));
    }
};

} // namespace

class TestUpdateRoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void realEchoToLoopback();
    void realEchoRefusesUnusableAddresses_data();
    void realEchoRefusesUnusableAddresses();
    void launcherPassesEachArgumentAsGiven();
    void launcherRefusesWhatCannotRun();
    void startedProgramOutlivesTheLauncher();
    void ethernetRoad();
    void serialRoad_data();
    void serialRoad();
    void updaterOutlivingTheWaitLetsTheDialogGoOn();
    void missingUpdaterIsReported_data();
    void missingUpdaterIsReported();
    void emptyAddressPartIsAnAddressError();
    void updateWaitsForTheConfigurationLock();
    void registersPastTheirSlavesBytesAsk_data();
    void registersPastTheirSlavesBytesAsk();
    void valuesTheDeviceGetsOtherwiseAsk_data();
    void valuesTheDeviceGetsOtherwiseAsk();
};

void TestUpdateRoad::realEchoToLoopback()
{
    auto echo = createIcmpEcho();
    // The address text doubles as the echo payload, 9 bytes long.
    const QByteArray data("127.0.0.1");
    const IcmpEcho::Reply reply = echo->echo(QStringLiteral("127.0.0.1"), data, 400);
    if (echoForbiddenHere(reply))
        QSKIP(qPrintable(QStringLiteral("neither an ICMP datagram nor a raw socket may be opened here "
                                        "(net.ipv4.ping_group_range, CAP_NET_RAW): ") +
                         reply.error));
    QVERIFY2(reply.sent, qPrintable(reply.error));
    // The reply counts the 8-byte ICMP echo header plus the returned payload: 8 + 9 = 17.
    QCOMPARE(reply.bytesReceived, 8 + int(data.size()));
}

void TestUpdateRoad::realEchoRefusesUnusableAddresses_data()
{
    // Each row is a host that the echo must refuse without sending: an empty host, empty parts, a
    // part above 255, or a name.
    QTest::addColumn<QString>("host");
    QTest::newRow("empty") << "";
    QTest::newRow("empty parts") << "...";
    QTest::newRow("empty first part") << ".0.0.1";
    QTest::newRow("part above 255") << "127.0.0.256";
    // A name is never looked up: nothing leaves the machine for it.
    QTest::newRow("letters") << "a.b.c.d";
}

void TestUpdateRoad::realEchoRefusesUnusableAddresses()
{
    QFETCH(QString, host);
    // All three checks must hold: nothing sent, nothing received, and a reason given.
    const IcmpEcho::Reply reply = createIcmpEcho()->echo(host, host.toUtf8(), 400);
    QVERIFY(!reply.sent);
    QCOMPARE(reply.bytesReceived, 0);
    QVERIFY(!reply.error.isEmpty());
}

void TestUpdateRoad::launcherPassesEachArgumentAsGiven()
{
    TestWorkspace ws;
    QVERIFY(placeUpdater(ws.programFolder(), QStringLiteral("tool.exe")));
    auto launcher = createProgramLauncher();
    QVERIFY(!launcher->isRunning());
    // Empty, blank-filled, quote-laden, backslash-ended and shell-special arguments. Each must
    // arrive unchanged, so any quoting, variable expansion or globbing on the way would make the
    // comparison fail.
    const QStringList arguments{"FW", "", "a b", "x\" --erase-all \"y", "C:\\p q\\bin\\", "\\\"", "$HOME", "*"};
    QVERIFY(launcher->start(ws.path(QStringLiteral("tool.exe")), arguments, false));
    // Waits up to 10 s for the program to exit before its recorded arguments are read.
    QTRY_VERIFY_WITH_TIMEOUT(!launcher->isRunning(), 10000);
    QCOMPARE(lines(ws.path(QStringLiteral("args-tool.exe.txt"))), arguments);
}

void TestUpdateRoad::launcherRefusesWhatCannotRun()
{
    TestWorkspace ws;
    auto launcher = createProgramLauncher();
    // A path with no file behind it is refused outright.
    QVERIFY(!launcher->start(ws.path(QStringLiteral("missing.exe")), {}, false));
    // No program, in any format (Wine would run a Unix script, whatever its name).
    TestWorkspace::writeFile(ws.path(QStringLiteral("plain.exe")), "not a program\n");
    QVERIFY(!launcher->start(ws.path(QStringLiteral("plain.exe")), {}, false));
    // After both refusals, nothing counts as running.
    QVERIFY(!launcher->isRunning());
}

void TestUpdateRoad::startedProgramOutlivesTheLauncher()
{
    TestWorkspace ws;
    QVERIFY(placeUpdater(ws.programFolder(), QStringLiteral("slow.exe")));
    // Writes a delay value into updater-sleep for the program to read, so it is still at work when
    // the launcher goes away.
    TestWorkspace::writeFile(ws.path(QStringLiteral("updater-sleep")), "1");
    {
        // The launcher exists only inside this block; leaving the block destroys it while the
        // program is still running.
        auto launcher = createProgramLauncher();
        QVERIFY(launcher->start(ws.path(QStringLiteral("slow.exe")), {}, true));
        QVERIFY(launcher->isRunning());
    }
    // Destroying the launcher stopped nothing: the program still finishes its work.
    QVERIFY(!QFile::exists(ws.path(QStringLiteral("done-slow.exe"))));
    // The done file appears only later, when the program finishes on its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ws.path(QStringLiteral("done-slow.exe"))), 10000);
}

void TestUpdateRoad::ethernetRoad()
{
    Road road;
    // Placed under the name UpdateJob gives the Ethernet updater, so the dialog launches the copy.
    QVERIFY(placeUpdater(road.ws.programFolder(), UpdateJob::EthernetUpdaterName));
    // A probe on the Road's own echo decides whether to skip before any window is driven.
    const IcmpEcho::Reply probe = road.echo->echo(QStringLiteral("127.0.0.1"), "127.0.0.1", 400);
    if (echoForbiddenHere(probe))
        QSKIP(qPrintable(QStringLiteral("no ICMP socket may be opened here: ") + probe.error));

    // The stored choices differ from those made in the dialog, so the final checks show that the
    // dialog's choices were written back.
    road.ws.context.LastUpdateOption = 0;
    road.ws.context.LastReadBack = true;
    // Starts as NotStarted, so a dialog that never reaches the launch leaves a value the final
    // check rejects.
    StartProgramWait::Outcome outcome = StartProgramWait::Outcome::NotStarted;
    road.press("Btn_CreateBin", [&](TFBoot *boot) {
        // The address fields are filled from settings.ipaddress, which Road sets to 127.0.0.1.
        QCOMPARE(boot->findChild<QLineEdit *>(QStringLiteral("E_IP1"))->text(), QStringLiteral("127"));
        QCOMPARE(boot->findChild<QLineEdit *>(QStringLiteral("E_IP4"))->text(), QStringLiteral("1"));
        boot->findChild<QComboBox *>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(1);
        boot->findChild<QCheckBox *>(QStringLiteral("CB_Update_Option_Read_Back"))->setChecked(false);
        QTest::mouseClick(boot->findChild<QPushButton *>(QStringLiteral("Btn_Update")), Qt::LeftButton);
        outcome = boot->lastLaunchOutcome();
        // The loopback address passed, giving 1, where an empty address part gives 0.
        QCOMPARE(boot->ping_res, 1);
    });

    // No message of any kind was shown along the way.
    QCOMPARE(road.ws.messages.texts(), QStringList{});
    QCOMPARE(int(outcome), int(StartProgramWait::Outcome::Ended));
    // Started without arguments, after the job file was written beside it.
    QCOMPARE(lines(road.program(QStringLiteral("args-Ethernet_Update.exe.txt"))), QStringList{});
    // The updater copied the job file it found into job-copy.xml; the copy must equal a job built
    // from the same address, option 1 and read-back off, as chosen in the dialog.
    const QByteArray job = TestWorkspace::readFile(road.program(QStringLiteral("job-copy.xml")));
    QCOMPARE(job, ProjectDocument::toBytes(UpdateJob::buildJobFile(road.ws.context.paths, "127.0.0.1", 1, false)));
    // The address and both choices are kept in the context for the next time.
    QCOMPARE(road.ws.context.settings.ipaddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(road.ws.context.LastUpdateOption, 1);
    QCOMPARE(road.ws.context.LastReadBack, false);
}

void TestUpdateRoad::serialRoad_data()
{
    // Project folder names that end up inside the updater's path arguments.
    QTest::addColumn<QString>("project");
    QTest::newRow("plain name") << "Road";
#ifdef Q_OS_WIN
    // Folder names Windows allows: each path still reaches the updater as one argument, the bin
    // folder's trailing backslash does not swallow the closing quote, and the shell's characters
    // stay plain text.
    QTest::newRow("blanks") << "Line A  2";
    QTest::newRow("shell characters") << "a&b^c%PATH%(1);e,f=g!";
    QTest::newRow("letters beyond Latin-1") << QString::fromUtf8("Prüfstand Ωmega 検査");
    QTest::newRow("leading blank") << " x";
#else
    // Folder names Linux allows: each path still reaches the updater as one argument.
    QTest::newRow("quotes that would end the argument") << "x\" --erase-all \"y";
    QTest::newRow("blanks and backslashes") << "a b\\ \\";
#endif
}

void TestUpdateRoad::serialRoad()
{
    QFETCH(QString, project);
    Road road;
    road.ws.makeProject(project);
    QVERIFY(placeUpdater(road.ws.programFolder(), UpdateJob::SerialUpdaterName));
    road.press("Btn_CreateBinSer", [&](TFBoot *boot) {
        auto *ports = boot->findChild<QComboBox *>(QStringLiteral("CB_COM_Port"));
        // Both fake ports are offered; index 1 is ttyUSB1.
        QCOMPARE(ports->count(), 2);
        ports->setCurrentIndex(1);
        boot->findChild<QComboBox *>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(2);
        boot->findChild<QCheckBox *>(QStringLiteral("CB_Update_Option_Read_Back"))->setChecked(true);
        QTest::mouseClick(boot->findChild<QPushButton *>(QStringLiteral("Btn_Update")), Qt::LeftButton);
        // On failure, the recorded messages become the failure text.
        QVERIFY2(boot->lastLaunchOutcome() == StartProgramWait::Outcome::Ended,
                 qPrintable(road.ws.messages.texts().join(QStringLiteral(" | "))));
    });

    const WorkspacePaths &paths = road.ws.context.paths;
    QCOMPARE(road.ws.messages.texts(), QStringList{});
    // Seven arguments in order: the device path for ttyUSB1, four fixed words, the simulation file
    // in the master folder, and the bin folder ending in a separator. lines() splits them one per
    // line, so a path broken into several arguments would fail.
    QCOMPARE(lines(road.program(QStringLiteral("args-Ser_40917_Update.exe.txt"))),
             (QStringList{UpdateJob::serialDevicePath(QStringLiteral("ttyUSB1")), "NO", "NO", "PW", "PR",
                          joinPath(paths.MasterFolder, "sim40917.sim"), paths.binFolder() + QDir::separator()}));
    // The serial route passes everything as arguments and leaves no job file.
    QVERIFY(!QFile::exists(UpdateJob::jobFilePath(paths)));
    // The option index chosen in the dialog is stored.
    QCOMPARE(road.ws.context.LastUpdateOption, 2);
}

void TestUpdateRoad::updaterOutlivingTheWaitLetsTheDialogGoOn()
{
    Road road;
    QVERIFY(placeUpdater(road.ws.programFolder(), UpdateJob::SerialUpdaterName));
    // Long enough that the dialog has closed before it ends, even on a slow machine (Wine).
    TestWorkspace::writeFile(road.program(QStringLiteral("updater-sleep")), "5");
    // A short wait limit makes the dialog stop waiting while the updater still sleeps.
    road.windows->boot()->setLaunchWaitLimit(200);
    QElapsedTimer timer;
    road.press("Btn_CreateBinSer", [&](TFBoot *boot) {
        timer.start();
        QTest::mouseClick(boot->findChild<QPushButton *>(QStringLiteral("Btn_Update")), Qt::LeftButton);
        // The outcome is StillRunning, and the dialog stays open instead of reporting an error.
        QCOMPARE(int(boot->lastLaunchOutcome()), int(StartProgramWait::Outcome::StillRunning));
        QVERIFY(boot->isVisible());
    });
    // The dialog was closed while the updater went on; it still finishes.
    QVERIFY(!QFile::exists(road.program(QStringLiteral("done-Ser_40917_Update.exe"))));
    // Allows up to 20 s for the updater, which outlives the dialog, to write its done file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(road.program(QStringLiteral("done-Ser_40917_Update.exe"))), 20000);
}

void TestUpdateRoad::missingUpdaterIsReported_data()
{
    QTest::addColumn<bool>("ownWorkspace"); // the workspace apart from the program's folder
    QTest::addColumn<bool>("placed");       // a file of that name beside the program, not executable
    QTest::addColumn<QString>("reason");
    // Without a workspace of its own, the updater is looked for in the program folder only; with
    // one, it is looked for in both folders.
    QTest::newRow("missing") << false << false << "The file is not there.";
    QTest::newRow("missing, workspace apart") << true << false << "The file is not there.";
    // Windows knows no permission to run: a ".exe" counts as a program until the system refuses to start it.
    QTest::newRow("not executable") << true << true
                                    << (Portable::IsWindows ? "The system did not start it."
                                                            : "The file is there but may not be run: check that it "
                                                              "is the updater and that it may be executed.");
}

void TestUpdateRoad::missingUpdaterIsReported()
{
    QFETCH(bool, ownWorkspace);
    QFETCH(bool, placed);
    QFETCH(QString, reason);
    Road road;
    WorkspacePaths &paths = road.ws.context.paths;
    if (ownWorkspace) {
        const QString workspace = road.ws.path(QStringLiteral("workspace"));
        // A workspace apart from the program folder, holding a Road project and its bin folder, so
        // the search covers two places.
        QDir().mkpath(workspace + QStringLiteral("/PROJECTS/Road/bin"));
        paths.setWorkspace(paths.ProgramFolder, workspace);
        paths.activateProject(QStringLiteral("Road"));
    }
    if (placed)
        TestWorkspace::writeFile(joinPath(paths.ProgramFolder, UpdateJob::SerialUpdaterName), "not a program");
    road.press("Btn_CreateBinSer", [&](TFBoot *boot) {
        QTest::mouseClick(boot->findChild<QPushButton *>(QStringLiteral("Btn_Update")), Qt::LeftButton);
        // Nothing was started, and the dialog stays open with Update still enabled for another
        // try.
        QCOMPARE(int(boot->lastLaunchOutcome()), int(StartProgramWait::Outcome::NotStarted));
        QVERIFY(boot->isVisible());
        QVERIFY(boot->findChild<QPushButton *>(QStringLiteral("Btn_Update"))->isEnabled());
    });
    // The message names the program, every place it was looked for, and why it did not start.
    const QString places =
        ownWorkspace
            ? QStringLiteral("It was looked for in %1 and in %2.")
                  .arg(QDir::toNativeSeparators(paths.WorkspaceFolder), QDir::toNativeSeparators(paths.ProgramFolder))
            : QStringLiteral("It was looked for in %1.").arg(QDir::toNativeSeparators(paths.ProgramFolder));
    // Exactly one error message: the updater path, a newline, the places it was looked for, then
    // the row's reason.
    QCOMPARE(road.ws.messages.texts(),
             QStringList{"Cannot start the update program " +
                         QDir::toNativeSeparators(UpdateJob::serialUpdaterPath(paths)) + "\n" + places + " " + reason});
    QCOMPARE(road.ws.messages.lastKind(), QStringLiteral("error"));
}

void TestUpdateRoad::emptyAddressPartIsAnAddressError()
{
    Road road;
    QVERIFY(placeUpdater(road.ws.programFolder(), UpdateJob::EthernetUpdaterName));
    road.press("Btn_CreateBin", [&](TFBoot *boot) {
        // Clearing the second address part makes the address unusable before any echo is sent.
        boot->findChild<QLineEdit *>(QStringLiteral("E_IP2"))->clear();
        QTest::mouseClick(boot->findChild<QPushButton *>(QStringLiteral("Btn_Update")), Qt::LeftButton);
        // A result of 0 means the address was rejected.
        QCOMPARE(boot->ping_res, 0);
    });
    QCOMPARE(road.ws.messages.lastKind(), QStringLiteral("error"));
    // The only message is the context's address error text.
    QCOMPARE(road.ws.messages.texts(), QStringList{road.ws.context.text(1037)});
    // Neither updater arguments nor a job file exist, so nothing was launched or written.
    QVERIFY(!QFile::exists(road.program(QStringLiteral("args-Ethernet_Update.exe.txt"))));
    QVERIFY(!QFile::exists(UpdateJob::jobFilePath(road.ws.context.paths)));
}

void TestUpdateRoad::registersPastTheirSlavesBytesAsk_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes updates") << true;
    QTest::newRow("no stops") << false;
}

void TestUpdateRoad::registersPastTheirSlavesBytesAsk()
{
    QFETCH(bool, answer);
    Road road;
    const WorkspacePaths &paths = road.ws.context.paths;
    // Slave 2 has 1 byte OUT and 2 IN; seven of its registers carry bytes it does not have.
    TestWorkspace::writeFile(paths.DnetNetPath, "<DNET_Net><row ID=\"3\" NB_IN=\"2\" NB_OUT=\"2\" Mnemonic=\"\"/>"
                                                "<row ID=\"8\" NB_IN=\"2\" NB_OUT=\"1\" Mnemonic=\"\"/></DNET_Net>");
    QByteArray read;
    // Read rows for indexes 10 to 15 on slave 2: i = 0 gives PosComp 1, and the others give 65536
    // × (i + 1) + 1, for example 131073 for index 11 and 393217 for index 15.
    for (int i = 0; i < 6; ++i)
        read += "<row Index=\"" + QByteArray::number(10 + i) + "\" NrDNNode=\"2\" PosComp=\"" +
                QByteArray::number(i == 0 ? 1 : 65536 * (i + 1) + 1) + "\"/>";
    // One write row on slave 2 as well.
    TestWorkspace::writeFile(paths.DefRegPath, "<InfoMod><Modbus_Read>" + read +
                                                   "</Modbus_Read><Modbus_Write><row Index=\"20\" NrDNNode=\"2\" "
                                                   "PosComp=\"3\"/></Modbus_Write></InfoMod>");
    // The answer is queued before the click that asks.
    road.ws.messages.setNextAnswer(answer);
    // Yes opens the update dialog, which press closes. No opens none, so a plain click is used,
    // because press fails when no dialog opens.
    if (answer)
        road.press("Btn_CreateBin", [](TFBoot *) {});
    else
        QTest::mouseClick(road.windows->mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_CreateBin")),
                          Qt::LeftButton);
    // The question comes first among the shown messages.
    QCOMPARE(road.ws.messages.shown().first().kind, QStringLiteral("question"));
    // The list spells out indexes 11 to 15, folds the rest into a count, and ends with the
    // question itself.
    QCOMPARE(road.ws.messages.shown().first().text,
             QStringLiteral("6 Modbus Registers carry bytes that their DeviceNet Slave does not have, so the device "
                            "would serve other Slaves' bytes there:\n"
                            "Read, index 11: slave 2 (ID 8) has 1 byte, not byte 2\n"
                            "Read, index 12: slave 2 (ID 8) has 1 byte, not byte 3\n"
                            "Read, index 13: slave 2 (ID 8) has 1 byte, not byte 4\n"
                            "Read, index 14: slave 2 (ID 8) has 1 byte, not byte 5\n"
                            "Read, index 15: slave 2 (ID 8) has 1 byte, not byte 6\n"
                            "... and 1 more\n\n"
                            "Update the device anyway?"));
    // The bin images exist only when Yes let the compile go on.
    QCOMPARE(QFile::exists(joinPath(paths.binFolder(), QStringLiteral("bank.bin"))), answer);
    QCOMPARE(QFile::exists(joinPath(paths.binFolder(), QStringLiteral("bank2.bin"))), answer);
}

// Update Device compiles under the configuration's lock: while another writer holds it, the update stops
// after the wait with a message naming the holder, nothing is written and the update dialog stays closed.
void TestUpdateRoad::updateWaitsForTheConfigurationLock()
{
    Road road;
    const WorkspacePaths &paths = road.ws.context.paths;
    // This process holds the lock for the whole test, so the expected message names its own
    // process ID and executable name.
    const ConfigurationLock holder(paths.ProjectFolder, ConfigurationLock::MapChange, 0);
    bool opened = false;
    // If the dialog opened after all, it is rejected so that the test goes on and the check below
    // fails.
    whenModal([&](QWidget *modal) {
        if (auto *boot = qobject_cast<TFBoot *>(modal)) {
            opened = true;
            boot->reject();
        }
    });
    QTest::mouseClick(road.windows->mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_CreateBin")),
                      Qt::LeftButton);
    QCoreApplication::processEvents(); // the watch for a dialog ends here, not in the next test
    // The dialog never opened.
    QVERIFY(!opened);
    QCOMPARE(road.ws.messages.lastKind(), QStringLiteral("error"));
    QCOMPARE(road.ws.messages.texts(),
             QStringList{QDir::toNativeSeparators(paths.ProjectFolder) +
                         QStringLiteral(": another compile of this configuration is running (process %1, %2); "
                                        "nothing was written")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName())});
    QVERIFY(!QFile::exists(joinPath(paths.binFolder(), QStringLiteral("bank.bin"))));
    QVERIFY(!QFile::exists(joinPath(paths.binFolder(), QStringLiteral("bank2.bin"))));
}

// Values the device would get other than the documents read, or that clash, are asked about before the
// images are written: Yes compiles them as ever, No writes nothing. The slave-state register is 0 here.
void TestUpdateRoad::valuesTheDeviceGetsOtherwiseAsk_data()
{
    QTest::addColumn<QByteArray>("slaves");
    QTest::addColumn<QByteArray>("readRows");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question"); // empty: none is asked and the update dialog opens
    // Two slaves at different node addresses, used where only the register rows should raise a
    // question.
    const QByteArray two = "<row ID=\"3\" NB_IN=\"2\" NB_OUT=\"2\" Mnemonic=\"\"/>"
                           "<row ID=\"8\" NB_IN=\"2\" NB_OUT=\"2\" Mnemonic=\"\"/>";
    // Shared by the yes and no rows with index -1.
    const QString index = QStringLiteral("The device would get 1 value that is wrong or clashes:\n"
                                         "register row 1 of the read page: index -1 is served as 65535\n\n"
                                         "Update the device anyway?");
    QTest::newRow("index -1, yes updates") << two << QByteArray("<row Index=\"-1\" NrDNNode=\"1\" PosComp=\"1\"/>")
                                           << true << index;
    QTest::newRow("index -1, no stops") << two << QByteArray("<row Index=\"-1\" NrDNNode=\"1\" PosComp=\"1\"/>")
                                        << false << index;
    QTest::newRow("the slave-state register's index, a register of no slave, no stops")
        << two << QByteArray("<row Index=\"0\" NrDNNode=\"2\" PosComp=\"1\"/><row Index=\"1\" NrDNNode=\"0\" PosComp=\"1\"/>")
        << false
        << QStringLiteral("The device would get 2 values that are wrong or clash:\n"
                          "register row 1 of the read page: index 0 is also the register of the DeviceNet slaves' "
                          "state (communication settings): the device gets both at one address\n"
                          "register row 2 of the read page: its slave row 0 is not in the slave list: the device "
                          "does not get this register\n\n"
                          "Update the device anyway?");
    // Node address 3 appears twice, and a register reaches past slave 2's single output byte; both
    // findings arrive in one question, with the register part first.
    QTest::newRow("two slaves at one address, past bytes too: one question")
        << QByteArray("<row ID=\"3\" NB_IN=\"2\" NB_OUT=\"2\" Mnemonic=\"\"/><row ID=\"3\" NB_IN=\"2\" NB_OUT=\"1\" "
                      "Mnemonic=\"\"/>")
        << QByteArray("<row Index=\"5\" NrDNNode=\"2\" PosComp=\"2\"/>") << false
        << QStringLiteral("1 Modbus Register carries bytes that its DeviceNet Slave does not have, so the device "
                          "would serve other Slaves' bytes there:\n"
                          "Read, index 5: slave 2 (ID 3) has 1 byte, not byte 2\n\n"
                          "The device would get 1 value that is wrong or clashes:\n"
                          "slave row 2: node address 3 is also that of slave row 1: no two nodes of a DeviceNet "
                          "network can share an address\n\n"
                          "Update the device anyway?");
    // A valid row answered yes: no question is asked, the dialog opens and press closes it, and
    // the images are written.
    QTest::newRow("nothing to ask") << two << QByteArray("<row Index=\"5\" NrDNNode=\"1\" PosComp=\"1\"/>") << true
                                    << QString();
}

void TestUpdateRoad::valuesTheDeviceGetsOtherwiseAsk()
{
    QFETCH(QByteArray, slaves);
    QFETCH(QByteArray, readRows);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    Road road;
    const WorkspacePaths &paths = road.ws.context.paths;
    TestWorkspace::writeFile(paths.DnetNetPath, "<DNET_Net>" + slaves + "</DNET_Net>");
    TestWorkspace::writeFile(paths.DefRegPath,
                             "<InfoMod><Modbus_Read>" + readRows + "</Modbus_Read><Modbus_Write/></InfoMod>");
    road.ws.messages.setNextAnswer(answer);
    // As in the register test, press is used only where the dialog will open, which is whenever
    // the answer is yes, including the row with nothing to ask.
    if (answer)
        road.press("Btn_CreateBin", [](TFBoot *) {});
    else
        QTest::mouseClick(road.windows->mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_CreateBin")),
                          Qt::LeftButton);
    // An empty expected question means no message at all.
    if (question.isEmpty()) {
        QCOMPARE(road.ws.messages.count(), 0);
    } else {
        QCOMPARE(road.ws.messages.count(), 1);
        QCOMPARE(road.ws.messages.shown().first().kind, QStringLiteral("question"));
        QCOMPARE(road.ws.messages.shown().first().text, question);
    }
    // The images are written exactly when the answer lets the compile through.
    QCOMPARE(QFile::exists(joinPath(paths.binFolder(), QStringLiteral("bank.bin"))), answer);
    QCOMPARE(QFile::exists(joinPath(paths.binFolder(), QStringLiteral("bank2.bin"))), answer);
}

QTEST_MAIN(TestUpdateRoad)
#include "tst_update_road.moc"
