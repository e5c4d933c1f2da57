// The window "Simulate…": opened from the main window, it listens only after Start, with the address, port,
// unit and values chosen, counts the requests, lists the writes by slave and output byte, and stops with
// Stop or when it closes. A Modbus client written here asks it, in this thread, without blocking.
#include "AccessibilityCheck.h"
#include "AppWindows.h"
#include "ModalHelper.h"
#include "PlatformServices.h"
#include "TFFabricoreFirmWare.h"
#include "TFSimulator.h"
#include "TestWorkspace.h"
#include "app/AppSettings.h"
#include "documents/DnetNetDocument.h"
#include "documents/ParGenDocument.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Slave row 1 (node 12, 4 bytes in, 4 out) with read-page register 100 (bytes 1 and 2) and write-page
// register 200 (bytes 3 and 4); the state register at 300.
void writeProject(const QString &folder)
{
    ParGenValues values = ParGenDocument::missingFileValues();
    values.MTCPs_DN_State = QStringLiteral("300");
    ParGenDocument::save(values, folder + QStringLiteral("/ParGen.xml"));
    DnetNetDocument::save({{QStringLiteral("12"), QStringLiteral("4"), QStringLiteral("4"), QString()}},
                          folder + QStringLiteral("/DNET_Net.xml"));
    ModbusMap map;
    map.appendSlave(QStringLiteral("12"), 4, 4);
    map.appendRegister(0, ModbusMap::Read, {QStringLiteral("100"), 1, 2});
    map.appendRegister(0, ModbusMap::Write, {QStringLiteral("200"), 3, 4});
    map.saveRegisters(folder + QStringLiteral("/DefReg.xml"));
}

// One request and its answer, the event loop running meanwhile (the simulator answers from it).
QByteArray ask(QTcpSocket &socket, const QByteArray &frame)
{
    // Reads until the whole Modbus TCP answer is in. The first six bytes are the header, and bytes
    // 4 and 5 hold the count of bytes that follow, so an answer whose count is 6 is complete at 12
    // bytes. After 3 s it returns whatever arrived, and the caller's comparison then fails.
    socket.write(frame);
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000 && (got.size() < 6 || got.size() < 6 + ((quint8(got.at(4)) << 8) | quint8(got.at(5))))) {
        // qWait runs the event loop, which lets the simulator in this thread accept, read and
        // answer.
        QTest::qWait(10);
        got += socket.readAll();
    }
    return got;
}

// Members are destroyed in reverse order, so the dialog goes before the server factory it reaches
// through the context, and before the workspace that owns that context.
struct Window
{
    TestWorkspace ws;
    std::unique_ptr<ModbusServerFactory> servers = createModbusServerFactory();
    std::unique_ptr<TFSimulator> dlg;

    explicit Window(const QString &language = QStringLiteral("English"))
    {
        writeProject(ws.makeProject(QStringLiteral("plant")));
        // Set before the dialog below is built from the context.
        ws.context.platform.modbusServer = servers.get();
        if (language != QLatin1String("English")) {
            QString loaded = language;
            ws.context.catalog.LoadLanguage(loaded, QStringLiteral(SW_SOURCE_DIR "/lang"));
        }
        dlg = std::make_unique<TFSimulator>(ws.context);
        find<QSpinBox>("E_Port")->setValue(0); // the system's choice: no clash with anything else
        dlg->show();
    }
    // Looks controls up by object name. A name that is not found gives null, so a renamed control
    // crashes the test at its first use.
    template <typename T> T *find(const char *name) const { return dlg->findChild<T *>(QString::fromLatin1(name)); }
    QString status() const { return find<QLabel>("L_Status")->text(); }
};

// True if something accepts a TCP connection on the local port within one second; the socket
// closes when it leaves scope.
bool connects(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startWriteStop();
    void zeroValues();
    void refusedAddress();
    void closingStops();
    void texts_data();
    void texts();
    void mainWindowButton();
};

void TestSimulator::startWriteStop()
{
    Window w;
    QVERIFY(!w.dlg->isRunning());
    QCOMPARE(w.status(), QStringLiteral("Stopped."));
    w.find<QPushButton>("Btn_Start")->click();
    QVERIFY(w.dlg->isRunning());
    // Port 0 was chosen, so the real port is asked of the dialog only after Start.
    const quint16 port = w.dlg->listeningPort();
    QVERIFY(port != 0);
    QCOMPARE(w.status(), QStringLiteral("Listening on 127.0.0.1:%1.").arg(port));
    QCOMPARE(w.find<QPushButton>("Btn_Start")->text(), QStringLiteral("Stop"));
    QVERIFY(!w.find<QSpinBox>("E_Port")->isEnabled());

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    // Function 6 to the read page: bytes 1 and 2 of node 12, newest write first in the list.
    QCOMPARE(ask(client, QByteArray::fromHex("0001 0000 0006 01 06 0064 5A3C")),
             QByteArray::fromHex("0001 0000 0006 01 06 0064 5A3C"));
    // The same register again with only byte 2 changed. This adds one new row, since byte 1 keeps
    // 0x5A.
    QCOMPARE(ask(client, QByteArray::fromHex("0002 0000 0006 01 06 0064 5A3D")),
             QByteArray::fromHex("0002 0000 0006 01 06 0064 5A3D"));
    // The counter: bytes 3 and 4 from their own numbers.
    const QByteArray read = ask(client, QByteArray::fromHex("0003 0000 0006 01 03 00C8 0001"));
    // Length 5 in the answer header: unit, function, byte count 2 and two data bytes.
    QCOMPARE(read.left(9), QByteArray::fromHex("0003 0000 0005 01 03 02"));
    // The two values are counted, and the fourth byte is one more than the third.
    QCOMPARE(quint8(read.at(10)) - quint8(read.at(9)), 1);
    // Register 150 belongs to no page. The answer carries the function code with its high bit set
    // and exception code 2, the Modbus illegal data address.
    QCOMPARE(ask(client, QByteArray::fromHex("0004 0000 0006 01 03 0096 0001")),
             QByteArray::fromHex("0004 0000 0003 01 83 02"));

    QTableWidget *writes = w.find<QTableWidget>("TW_Writes");
    const auto row = [writes](int r) {
        QStringList cells;
        for (int c = 0; c < writes->columnCount(); ++c)
            cells.append(writes->item(r, c)->text());
        return cells;
    };
    // Two write requests give three rows: the first changed bytes 1 and 2, the second only byte 2.
    // Each row shows slave, byte, the value before and the value after.
    QCOMPARE(writes->rowCount(), 3);
    QCOMPARE(row(0), (QStringList{"row 1, node 12", "2", "0x3C", "0x3D"}));
    QCOMPARE(row(1), (QStringList{"row 1, node 12", "2", "0x00", "0x3C"}));
    QCOMPARE(row(2), (QStringList{"row 1, node 12", "1", "0x00", "0x5A"}));
    // The exception request still counts as answered, and writes counts requests, not changed
    // bytes.
    QTRY_COMPARE(w.find<QLabel>("L_Requests")->text(), QStringLiteral("Requests: 4, answered: 4, exceptions: 1, writes: 2"));
    // Every control is read by its label or hint, the list of writes by its caption.
    const AccessibilityCheck::Report report = AccessibilityCheck::walk(w.dlg.get());
    QVERIFY2(report.faults.isEmpty(), qPrintable(report.faults.join(QLatin1Char('\n'))));

    w.find<QPushButton>("Btn_Start")->click();
    QVERIFY(!w.dlg->isRunning());
    QCOMPARE(w.find<QPushButton>("Btn_Start")->text(), QStringLiteral("Start"));
    QVERIFY(w.find<QSpinBox>("E_Port")->isEnabled());
    // Stopping also drops the open client connection, not only the listening socket.
    QTRY_VERIFY(client.state() == QAbstractSocket::UnconnectedState);
    QVERIFY(!connects(port));
    // What it did stays to be read.
    QCOMPARE(writes->rowCount(), 3);
}

void TestSimulator::zeroValues()
{
    Window w;
    // Index 1 of the values choice answers zeros, as the function 4 read below shows.
    w.find<QComboBox>("CB_Values")->setCurrentIndex(1);
    // Each request below must then carry unit 7 in its seventh byte.
    w.find<QSpinBox>("E_Unit")->setValue(7);
    w.find<QPushButton>("Btn_Start")->click();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, w.dlg->listeningPort());
    QVERIFY(client.waitForConnected(3000));
    QCOMPARE(ask(client, QByteArray::fromHex("0001 0000 0006 07 04 00C8 0001")),
             QByteArray::fromHex("0001 0000 0005 07 04 02 0000"));
    // The state register: the one slave present.
    QCOMPARE(ask(client, QByteArray::fromHex("0002 0000 0006 07 03 012C 0001")),
             QByteArray::fromHex("0002 0000 0005 07 03 02 0001"));
}

void TestSimulator::refusedAddress()
{
    Window w;
    QTcpServer held;
    // Port 0 lets the system pick a free port, which this server then keeps occupied for the
    // dialog's first Start.
    QVERIFY(held.listen(QHostAddress::LocalHost, 0));
    w.find<QSpinBox>("E_Port")->setValue(held.serverPort());
    w.find<QPushButton>("Btn_Start")->click();
    QVERIFY(!w.dlg->isRunning());
    QVERIFY2(w.status().startsWith(QStringLiteral("Cannot listen on 127.0.0.1:%1: ").arg(held.serverPort())),
             qPrintable(w.status()));
    w.find<QLineEdit>("E_Host")->setText(QStringLiteral("plc.example"));
    w.find<QPushButton>("Btn_Start")->click();
    QVERIFY(!w.dlg->isRunning());
    QCOMPARE(w.status(), QStringLiteral("Cannot listen on plc.example:%1: plc.example is no IP address")
                             .arg(held.serverPort()));
}

void TestSimulator::closingStops()
{
    Window w;
    w.find<QPushButton>("Btn_Start")->click();
    const quint16 port = w.dlg->listeningPort();
    QVERIFY(connects(port));
    // Close both hides the window and stops the server, while the dialog object still exists.
    w.find<QPushButton>("Btn_Close")->click();
    QVERIFY(!w.dlg->isVisible());
    QVERIFY(!w.dlg->isRunning());
    QVERIFY(!connects(port));
}

void TestSimulator::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("values");
    // Each row loads that language and expects the translated Start caption and values label.
    QTest::newRow("Deutsch") << "Deutsch" << "Starten" << "Werte";
    QTest::newRow("Español") << "Español" << "Iniciar" << "Valores";
    QTest::newRow("Français") << "Français" << "Démarrer" << "Valeurs";
    QTest::newRow("Italiano") << "Italiano" << "Avvia" << "Valori";
}

void TestSimulator::texts()
{
    QFETCH(QString, language);
    Window w(language);
    QTEST(w.find<QPushButton>("Btn_Start")->text(), "start");
    QTEST(w.find<QLabel>("L_Values")->text(), "values");
}

void TestSimulator::mainWindowButton()
{
    TestWorkspace ws;
    {
        // Without a configuration there is nothing to play.
        AppWindows none(ws.context);
        // The scope destroys this first window set before the project is written.
        QVERIFY(!none.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Simulate"))->isEnabled());
    }
    writeProject(ws.makeProject(QStringLiteral("plant")));
    AppSettings settings;
    settings.projectname = QStringLiteral("plant");
    // The settings file names the project before AppWindows is built, so the main window starts
    // with this configuration.
    settings.write(ws.context.settingsPath());
    const std::unique_ptr<ModbusServerFactory> servers = createModbusServerFactory();
    ws.context.platform.modbusServer = servers.get();
    AppWindows windows(ws.context);
    auto *button = windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Simulate"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Simulate…"));
    // Beside the monitor and the report, below the steps.
    QCOMPARE(button->geometry(), QRect(258, 308, 170, 36));
    QVERIFY(button->isEnabled());
    QString title;
    bool idle = false;
    // Runs while a modal window is open during the click. Other modal windows are ignored, so if
    // the simulator never shows, title stays empty and the comparison below fails.
    whenModal(this, [&](QWidget *modal) {
        auto *simulator = qobject_cast<TFSimulator *>(modal);
        if (!simulator)
            return;
        title = simulator->windowTitle();
        idle = !simulator->isRunning();
    });
    button->click();
    QCOMPARE(title, QStringLiteral("Simulator"));
    QVERIFY(idle);
    // No message box was raised on the way.
    QCOMPARE(ws.messages.texts(), QStringList());
}

QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
