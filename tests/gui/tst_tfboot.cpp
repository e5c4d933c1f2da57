/*
 * Tests the update dialog TFBoot in serial mode (Form_Type 0) and Ethernet mode (Form_Type 1). The
 * echo, program-start and serial-port services are replaced by fakes, which are placed in the
 * workspace context before the dialog is built. On the Ethernet path, Update locks the inputs and
 * sends echo requests to the typed address. Only after answers does it write the job file, store
 * the address and choices in the context and launch the updater. The serial path launches the
 * serial updater with its arguments and no echo. On a failed echo, on Cancel or on closing during
 * the echo, settings, choices and the job file stay untouched, and the fakes' records let each
 * test check this.
 */
#include "TFBoot.h"
#include "TestWorkspace.h"
#include "documents/ProjectDocument.h"
#include "update/UpdateJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Answers by script: 'y' answered, 'n' silent, 'x' not resolvable; silent beyond the script.
class FakeEcho : public IcmpEcho
{
public:
    // One letter per request, in order: y is answered, n is silent, x cannot be resolved.
    QByteArray script;
    // Every host asked, in order, including requests past the end of the script.
    QStringList hosts;
    std::function<void()> onFirstRequest;

    Reply echo(const QString &host, const QByteArray &data, int) override
    {
        hosts.append(host);
        // Runs once, inside the first request, so a test can act while the echo test is still
        // busy.
        if (hosts.size() == 1 && onFirstRequest)
            onFirstRequest();
        // Request n reads script[n-1]. With script "y", the first request is answered and the
        // second is silent.
        const char what = hosts.size() <= script.size() ? script.at(hosts.size() - 1) : 'n';
        Reply reply;
        reply.sent = what != 'x';
        // An answer counts the payload plus 8 bytes received, and a silent request counts 0.
        reply.bytesReceived = what == 'y' ? int(data.size()) + 8 : 0;
        return reply;
    }
};

class FakeLauncher : public ProgramLauncher
{
public:
    QStringList starts;
    bool start(const QString &program, const QStringList &arguments, bool hidden) override
    {
        // One entry per start, as program|arguments|hidden or shown; a start without arguments
        // reads path||shown.
        starts.append(program + QLatin1Char('|') + arguments.join(QLatin1Char(' ')) + QLatin1Char('|') +
                      (hidden ? "hidden" : "shown"));
        return true;
    }
    bool isRunning() override { return false; }
};

class FakeSerialPorts : public SerialPorts
{
public:
    // Returned as they stand each time the ports are listed, so a test sets them before the list
    // button is pressed.
    QStringList names;
    QStringList portNames() override { return names; }
};

// One dialog in a throw-away program folder with an active configuration and fake services.
struct Fixture
{
    TestWorkspace ws;
    FakeEcho echo;
    FakeLauncher launcher;
    FakeSerialPorts ports;
    TFBoot *dialog = nullptr;

    explicit Fixture(int formType)
    {
        ws.makeProject(QStringLiteral("Plant"));
        ws.context.platform.echo = &echo;
        ws.context.platform.launcher = &launcher;
        ws.context.platform.serialPorts = &ports;
        dialog = new TFBoot(ws.context);
        // Read when the dialog is shown, so layoutByMode can change it between two showings.
        dialog->Form_Type = formType;
        // Short, yet long enough for a second request after the first pause: a pause in which a window
        // repaints took more than 60 ms under Wine on a loaded machine, which ended the test after one request.
        EchoTest::Limits quick;
        quick.overallMs = 600;
        dialog->setEchoLimits(quick);
    }
    // The destructor body deletes the dialog before the fakes and workspace it points into are
    // destroyed.
    ~Fixture() { delete dialog; }

    template <typename T> T *find(const char *name) const
    {
        T *w = dialog->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Edits E_IP1 to E_IP4, with i counting from 1.
    QLineEdit *ip(int i) const { return find<QLineEdit>(QByteArray("E_IP" + QByteArray::number(i)).constData()); }
    void setAddress(const QStringList &parts)
    {
        for (int i = 0; i < 4; ++i)
            ip(i + 1)->setText(parts.at(i));
    }
    QStringList address() const { return {ip(1)->text(), ip(2)->text(), ip(3)->text(), ip(4)->text()}; }
    void click(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // True once the Ethernet path has written its job file.
    bool jobFileExists() const { return QFile::exists(UpdateJob::jobFilePath(ws.context.paths)); }
};

} // namespace

class TestTFBoot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layoutByMode_data();
    void layoutByMode();
    void addressFromSettings_data();
    void addressFromSettings();
    void saysWhichAddressIsWhich_data();
    void saysWhichAddressIsWhich();
    void pointKeyMovesToTheNextPart();
    void cancelKeepsTheLastChoice();
    void serialPortList();
    void serialUpdate();
    void echoFailures_data();
    void echoFailures();
    void ethernetUpdateAfterAnswer();
    void secondPressDuringEchoDoesNothing();
    void closedDuringEchoStartsNothing();
    void unwritableJobFileStopsTheUpdate();
};

void TestTFBoot::layoutByMode_data()
{
    QTest::addColumn<int>("formType");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("placePanel");
    QTest::addColumn<QString>("otherPanel");
    QTest::addColumn<int>("title");
    QTest::addColumn<QStringList>("tabOrder");
    QTest::newRow("ethernet")
        << 1 << QSize(449, 261) << "P_IP_Address"
        << "P_Serial" << 1002
        << QStringList{"E_IP1",      "E_IP2",     "E_IP3", "E_IP4", "CB_Update_Options", "CB_Update_Option_Read_Back",
                       "Btn_Cancel", "Btn_Update"};
    QTest::newRow("serial") << 0 << QSize(449, 232) << "P_Serial"
                            << "P_IP_Address" << 1000 << QStringList{"CB_COM_Port",       "Btn_COM_List",
                                                                     "CB_Update_Options", "CB_Update_Option_Read_Back",
                                                                     "Btn_Cancel",        "Btn_Update"};
}

void TestTFBoot::layoutByMode()
{
    QFETCH(int, formType);
    QFETCH(QSize, size);
    QFETCH(QString, placePanel);
    QFETCH(QString, otherPanel);
    QFETCH(int, title);
    QFETCH(QStringList, tabOrder);

    // Starts in the other mode: 0 when mode 1 is tested, 1 when mode 0 is tested.
    Fixture f(formType == 1 ? 0 : 1);
    f.ports.names = {"ttyS0"};
    // Shown once in the other mode first: the second showing must rearrange everything.
    f.dialog->show();
    f.dialog->hide();
    f.dialog->Form_Type = formType;
    f.dialog->show();

    QCOMPARE(f.dialog->size(), size);
    QCOMPARE(f.dialog->windowTitle(), f.ws.context.text(title));
    QCOMPARE(f.find<QLabel>("L_SW_Desc")->text(), f.ws.context.text(title + 1));
    QCOMPARE(f.find<QLabel>("L_SW_Code")->text(), QStringLiteral("SW40917"));
    auto *place = f.find<QWidget>(placePanel.toLatin1().constData());
    auto *options = f.find<QWidget>("P_Options");
    auto *buttons = f.find<QWidget>("P_Button");
    QVERIFY(place->isVisible());
    QVERIFY(!f.find<QWidget>(otherPanel.toLatin1().constData())->isVisible());
    QCOMPARE(f.find<QWidget>("P_Title")->geometry(), QRect(0, 0, 449, 69));
    // The place panel takes what the title (69), options (72) and buttons (40) leave: 80 pixels at
    // height 261, and 51 at height 232.
    QCOMPARE(place->geometry(), QRect(0, 69, 449, size.height() - 69 - 72 - 40));
    QCOMPARE(options->geometry(), QRect(0, place->geometry().bottom() + 1, 449, 72));
    QCOMPARE(buttons->geometry(), QRect(0, options->geometry().bottom() + 1, 449, 40));

    // Focus starts on the first control in the tab order.
    QCOMPARE(f.dialog->focusWidget()->objectName(), tabOrder.first());
    for (int i = 0; i + 1 < tabOrder.size(); ++i) {
        QWidget *w = f.find<QWidget>(tabOrder.at(i).toLatin1().constData())->nextInFocusChain();
        // Skips widgets that take no tab focus, such as labels and panels, to reach the next tab
        // stop.
        while (w && !(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        QCOMPARE(w->objectName(), tabOrder.at(i + 1));
    }
    QCOMPARE(f.find<QComboBox>("CB_Update_Options")->count(), 3);
    // There are three update options, and the third shows text 1017.
    QCOMPARE(f.find<QComboBox>("CB_Update_Options")->itemText(2), f.ws.context.text(1017));
}

void TestTFBoot::addressFromSettings_data()
{
    QTest::addColumn<QString>("ipaddress");
    QTest::addColumn<QStringList>("edits");
    QTest::newRow("default address") << "192.168.2.205" << QStringList{"192", "168", "2", "205"};
    QTest::newRow("blanks around the points") << " 10 . 20 .30. 40 " << QStringList{"10", "20", "30", "40"};
    QTest::newRow("part above 255 keeps the edits") << "192.168.2.256" << QStringList{"1", "2", "3", "4"};
    QTest::newRow("two points keep the edits") << "192.168.2" << QStringList{"1", "2", "3", "4"};
    QTest::newRow("empty keeps the edits") << "" << QStringList{"1", "2", "3", "4"};
}

void TestTFBoot::addressFromSettings()
{
    QFETCH(QString, ipaddress);
    QFETCH(QStringList, edits);
    Fixture f(1);
    // Before the first show, the edits hold zeros.
    QCOMPARE(f.address(), (QStringList{"0", "0", "0", "0"}));
    // A first show with a valid address fills the edits with 1, 2, 3 and 4. The rejected settings
    // below leave those values in place.
    f.ws.context.settings.ipaddress = QStringLiteral("1.2.3.4");
    f.dialog->show();
    f.dialog->hide();
    f.ws.context.settings.ipaddress = ipaddress;
    f.dialog->show();
    QCOMPARE(f.address(), edits);
}

void TestTFBoot::saysWhichAddressIsWhich_data()
{
    QTest::addColumn<QByteArray>("settings"); // ParGen.xml; empty for none
    QTest::addColumn<QString>("after");
    QTest::newRow("the configuration's address")
        << QByteArray("<Par_Gen><MTCPs_IP1>10</MTCPs_IP1><MTCPs_IP2>1</MTCPs_IP2><MTCPs_IP3>2</MTCPs_IP3>"
                      "<MTCPs_IP4>3</MTCPs_IP4></Par_Gen>")
        << "Afterwards the device has 10.1.2.3, the address of the communication settings.";
    QTest::newRow("no settings yet: the values the settings window starts with")
        << QByteArray() << "Afterwards the device has 192.168.0.10, the address of the communication settings.";
    QTest::newRow("settings that cannot be read") << QByteArray("<Par_Gen><unclosed></Par_Gen>")
                                                  << "Afterwards the device has the address of the communication "
                                                     "settings, which cannot be read now.";
}

// The address offered is the device's now (the last update's); the window says so, and names the
// address the device has afterwards, so that the two differing looks like no slip.
void TestTFBoot::saysWhichAddressIsWhich()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, after);
    Fixture f(1);
    // An empty setting leaves ParGen absent, which is the no-settings case.
    if (!settings.isEmpty())
        TestWorkspace::writeFile(f.ws.context.paths.ParGenPath, settings);
    f.ws.context.settings.ipaddress = QStringLiteral("192.168.0.77");
    f.dialog->show();
    QCOMPARE(f.find<QLabel>("L_IP_Address")->text(), QStringLiteral("IP address of the device now (the update is sent there)"));
    QCOMPARE(f.find<QLineEdit>("E_IP4")->text(), QStringLiteral("77"));
    auto *label = f.find<QLabel>("L_Address_After");
    QCOMPARE(label->text(), after);
    QVERIFY(label->isVisible());
    // The text wraps, and its height is enough for it at its width inside its panel.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QVERIFY(f.find<QWidget>("P_IP_Address")->rect().contains(label->geometry()));
}

void TestTFBoot::pointKeyMovesToTheNextPart()
{
    Fixture f(1);
    f.ws.context.settings.ipaddress = QStringLiteral("10.0.0.1");
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog));

    f.ip(2)->setFocus();
    // The point moves focus to the next part and is not typed into the edit.
    QTest::keyClick(f.ip(2), '.');
    QCOMPARE(QApplication::focusWidget(), f.ip(3));
    QCOMPARE(f.ip(2)->text(), QStringLiteral("0"));

    f.ip(4)->setFocus();
    // The last part has no next part, so both focus and text stay.
    QTest::keyClick(f.ip(4), '.');
    QCOMPARE(QApplication::focusWidget(), f.ip(4));
    QCOMPARE(f.ip(4)->text(), QStringLiteral("1"));
    // Other keys reach the edit: no digit filter, no length limit.
    QTest::keyClicks(f.ip(4), "a2345");
    QCOMPARE(f.ip(4)->text(), QStringLiteral("1a2345"));
}

void TestTFBoot::cancelKeepsTheLastChoice()
{
    Fixture f(1);
    // The dialog shows the stored choices when it opens.
    f.ws.context.LastUpdateOption = 1;
    f.ws.context.LastReadBack = false;
    f.ws.context.settings.ipaddress = QStringLiteral("10.1.1.1");
    f.dialog->show();
    auto *option = f.find<QComboBox>("CB_Update_Options");
    auto *readBack = f.find<QCheckBox>("CB_Update_Option_Read_Back");
    QCOMPARE(option->currentIndex(), 1);
    QVERIFY(!readBack->isChecked());

    option->setCurrentIndex(2);
    readBack->setChecked(true);
    f.ip(1)->setText(QStringLiteral("11"));
    // Cancel stores none of the changed option, read-back setting or address, and sends no echo
    // request.
    f.click("Btn_Cancel");
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(f.ws.context.LastUpdateOption, 1);
    QCOMPARE(f.ws.context.LastReadBack, false);
    QCOMPARE(f.ws.context.settings.ipaddress, QStringLiteral("10.1.1.1"));
    QVERIFY(f.echo.hosts.isEmpty());

    // Reopening shows the stored choices again, not the ones changed before Cancel.
    f.dialog->show();
    QCOMPARE(option->currentIndex(), 1);
    QVERIFY(!readBack->isChecked());
}

void TestTFBoot::serialPortList()
{
    Fixture f(0);
    f.dialog->show();
    auto *list = f.find<QComboBox>("CB_COM_Port");
    // The fake has no ports when the dialog is shown, so the list is empty with nothing selected.
    QCOMPARE(list->count(), 0);
    QCOMPARE(list->currentIndex(), -1);

    f.ports.names = {"ttyS0", "ttyUSB0"};
    f.click("Btn_COM_List");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(1), QStringLiteral("ttyUSB0"));
    // After listing, the first port is selected.
    QCOMPARE(list->currentIndex(), 0);
}

void TestTFBoot::serialUpdate()
{
    Fixture f(0);
    f.ports.names = {"ttyS0", "ttyUSB0"};
    f.ws.context.settings.ipaddress = QStringLiteral("10.1.1.1");
    f.dialog->show();
    f.find<QComboBox>("CB_COM_Port")->setCurrentIndex(1);
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
    f.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
    f.click("Btn_Update");

    const WorkspacePaths &paths = f.ws.context.paths;
    // The serial updater starts once, shown, with the arguments built for port ttyUSB0, option 1
    // and no read back.
    QCOMPARE(f.launcher.starts,
             QStringList{UpdateJob::serialUpdaterPath(paths) + "|" +
                         UpdateJob::serialArguments(paths, QStringLiteral("ttyUSB0"), 1, false).join(' ') + "|shown"});
    QVERIFY(f.launcher.starts.first().contains(QStringLiteral("ttyUSB0 FW NO NO NO ")));
    QCOMPARE(f.ws.context.LastUpdateOption, 1);
    QCOMPARE(f.ws.context.LastReadBack, false);
    // No echo test, no job file, and the address is not touched.
    QVERIFY(f.echo.hosts.isEmpty());
    QVERIFY(!f.jobFileExists());
    QCOMPARE(f.ws.context.settings.ipaddress, QStringLiteral("10.1.1.1"));
    // The dialog stays open after the start.
    QVERIFY(f.dialog->isVisible());
}

void TestTFBoot::echoFailures_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("address");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("text");
    // With an empty script, every request is silent.
    QTest::newRow("device silent") << QByteArray() << QStringList{"10", "0", "0", "9"} << "warning" << 1036;
    QTest::newRow("answered, then silent") << QByteArray("y") << QStringList{"10", "0", "0", "9"} << "warning" << 1036;
    // An empty first part makes the host .0.0.9. The fake reports it as unresolvable, which gives
    // an error rather than a warning.
    QTest::newRow("address not usable") << QByteArray("x") << QStringList{"", "0", "0", "9"} << "error" << 1037;
}

void TestTFBoot::echoFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, address);
    QFETCH(QString, kind);
    QFETCH(int, text);

    Fixture f(1);
    f.echo.script = script;
    f.ws.context.settings.ipaddress = QStringLiteral("10.1.1.1");
    f.ws.context.LastUpdateOption = 0;
    f.dialog->show();
    f.setAddress(address);
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    f.click("Btn_Update");

    // The host is the four edits joined with points, exactly as typed.
    QCOMPARE(f.echo.hosts.first(), address.join('.'));
    // A single message and no other effect: settings, stored option, job file and launcher stay as
    // they were, and the edits keep their text.
    QCOMPARE(f.ws.messages.count(), 1);
    QCOMPARE(f.ws.messages.lastKind(), kind);
    QCOMPARE(f.ws.messages.last(), f.ws.context.text(text));
    QCOMPARE(f.ws.context.settings.ipaddress, QStringLiteral("10.1.1.1"));
    QCOMPARE(f.ws.context.LastUpdateOption, 0);
    QVERIFY(!f.jobFileExists());
    QVERIFY(f.launcher.starts.isEmpty());
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.address(), address);
}

void TestTFBoot::ethernetUpdateAfterAnswer()
{
    Fixture f(1);
    f.echo.script = "yy";
    f.dialog->show();
    // The blank before 0 is kept, so the host is the joined text 10. 0.0.7, used as typed.
    f.setAddress({"10", " 0", "0", "7"});
    f.find<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    f.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
    f.click("Btn_Update");

    // Two answered requests come before the update goes on.
    QCOMPARE(f.echo.hosts, (QStringList{"10. 0.0.7", "10. 0.0.7"}));
    QCOMPARE(f.ws.messages.count(), 0);
    // Only after a successful echo are the address and the choices stored.
    QCOMPARE(f.ws.context.settings.ipaddress, QStringLiteral("10. 0.0.7"));
    QCOMPARE(f.ws.context.LastUpdateOption, 2);
    QCOMPARE(f.ws.context.LastReadBack, false);
    const QByteArray job = TestWorkspace::readFile(UpdateJob::jobFilePath(f.ws.context.paths));
    // The job file matches what buildJobFile makes for this host, with option 2 and no read back.
    QCOMPARE(job, ProjectDocument::toBytes(UpdateJob::buildJobFile(f.ws.context.paths, "10. 0.0.7", 2, false)));
    // The Ethernet updater is started once, shown, with no arguments.
    QCOMPARE(f.launcher.starts, QStringList{UpdateJob::ethernetUpdaterPath(f.ws.context.paths) + "||shown"});
    QVERIFY(f.dialog->isVisible());
}

void TestTFBoot::secondPressDuringEchoDoesNothing()
{
    Fixture f(1);
    f.echo.script = "yy";
    f.dialog->show();
    auto *update = f.find<QPushButton>("Btn_Update");
    // The press arrives while the test pauses between two requests.
    bool inputsLocked = false;
    f.echo.onFirstRequest = [&] {
        inputsLocked = !f.ip(4)->isEnabled() && !f.find<QComboBox>("CB_Update_Options")->isEnabled() &&
                       !f.find<QCheckBox>("CB_Update_Option_Read_Back")->isEnabled();
        // Queued with a zero timer, so the second click happens when the echo test next runs the
        // event loop rather than inside the echo call.
        QTimer::singleShot(0, update, [update] { update->click(); });
    };
    update->click();
    // The inputs were locked during the echo and unlocked afterwards.
    QVERIFY(inputsLocked);
    QVERIFY(f.ip(4)->isEnabled());
    // The second press started no echo test of its own and no second launch.
    QCOMPARE(f.echo.hosts.size(), 2);
    QCOMPARE(f.launcher.starts.size(), 1);
    QCOMPARE(f.ws.messages.count(), 0);
}

void TestTFBoot::closedDuringEchoStartsNothing()
{
    Fixture f(1);
    f.echo.script = "yy";
    f.ws.context.settings.ipaddress = QStringLiteral("10.1.1.1");
    f.ws.context.LastReadBack = true;
    f.dialog->show();
    f.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
    f.ip(4)->setText(QStringLiteral("2"));
    auto *cancel = f.find<QPushButton>("Btn_Cancel");
    // Cancel is queued the same way, so it arrives between the two requests.
    f.echo.onFirstRequest = [cancel] { QTimer::singleShot(0, cancel, [cancel] { cancel->click(); }); };
    f.click("Btn_Update");

    // Closing during the echo ends the update: no launch, no job file, no stored address and no
    // stored read-back setting.
    QVERIFY(!f.dialog->isVisible());
    QVERIFY(f.launcher.starts.isEmpty());
    QVERIFY(!f.jobFileExists());
    QCOMPARE(f.ws.context.settings.ipaddress, QStringLiteral("10.1.1.1"));
    QCOMPARE(f.ws.context.LastReadBack, true);
    QCOMPARE(f.ws.messages.count(), 0);
}

void TestTFBoot::unwritableJobFileStopsTheUpdate()
{
    Fixture f(1);
    f.echo.script = "yy";
    // A folder under the job file's name makes writing the file fail.
    QVERIFY(QDir(f.ws.dir.path()).mkdir(QStringLiteral("Ethernet_Update.xml")));
    f.dialog->show();
    f.click("Btn_Update");
    // One error that names the file, and the updater is not started.
    QCOMPARE(f.ws.messages.count(), 1);
    QCOMPARE(f.ws.messages.lastKind(), QStringLiteral("error"));
    QVERIFY(f.ws.messages.last().contains(QStringLiteral("Ethernet_Update.xml")));
    QVERIFY(f.launcher.starts.isEmpty());
    QVERIFY(f.dialog->isVisible());
}

QTEST_MAIN(TestTFBoot)
#include "tst_tfboot.moc"
