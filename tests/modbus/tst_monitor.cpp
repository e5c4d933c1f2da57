// The register monitor against devices on 127.0.0.1: Qt Serial Bus's Modbus TCP server filled with
// known values, and a scripted device for the faults that server does not make (silence, late,
// wrong or broken answers). The poller, the socket connection, the command and the window.
#include "CliProgram.h"
#include "ModbusStandIn.h"
#include "AccessibilityCheck.h"
#include "AppWindows.h"
#include "CliRun.h"
#include "MonitorModel.h"
#include "PlatformServices.h"
#include "TFFabricoreFirmWare.h"
#include "TFMapOverview.h"
#include "TFMonitor.h"
#include "TestWorkspace.h"
#include "documents/DnetNetDocument.h"
#include "documents/ParGenDocument.h"
#include "monitor/MonitorTable.h"
#include "monitor/RegisterPoller.h"
#include "text/TextCatalog.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <csignal>

using namespace ModbusStandIn;

namespace {

// One register for a test map: which of mapOf's slaves it sits in, its page, its register number,
// and the byte numbers its two parts take in that slave. The rows use 0 where a part carries no
// byte, and the window then shows nothing under that part's value.
struct Reg
{
    // Indexes the slaves in the order mapOf appends them, so 0 is slave "5" and 2 is slave "7";
    // the CSV test expects "7" in the slave column for a row with slave 2.
    int slave; // 0-based
    // ModbusMap::Read or ModbusMap::Write, which the CSV output names "read" and "write".
    int page;
    // The register number; the reference shown is 400001 plus it under function 3 (100 gives
    // 400101) and 300001 plus it under function 4 (100 gives 300101).
    int index;
    int hi;
    int lo;
};

// Slaves "5", "6" and "7" with 40 bytes each way, and the registers given.
ModbusMap mapOf(const QVector<Reg> &regs)
{
    // Each slave gets 40 bytes in and 40 out, so the byte numbers in the test rows (at most 7)
    // always fall inside their slave.
    ModbusMap map;
    // Only the first slave has a mnemonic; the window shows it beside the ID as "5 pump".
    map.appendSlave(QStringLiteral("5"), 40, 40, QStringLiteral("pump"));
    map.appendSlave(QStringLiteral("6"), 40, 40);
    map.appendSlave(QStringLiteral("7"), 40, 40);
    // The register number goes into the map as text, so index 65535 and index 0 are stored like
    // any other.
    for (const Reg &r : regs)
        map.appendRegister(r.slave, r.page, {QString::number(r.index), r.hi, r.lo});
    return map;
}

// Both pages of 6144 registers: slaves of 256 bytes each way, two bytes per register, the read
// page on 0..6143 and the write page on 6144..12287.
ModbusMap largestMap()
{
    // 24 slaves of 256 registers fill 24 * 256 = 6144 registers per page, and the two pages
    // together give the 12288 registers largestMap polls.
    ModbusMap map;
    // Slave IDs run from "1" to "24".
    for (int s = 0; s < 24; ++s) {
        map.appendSlave(QString::number(s + 1), 256, 256);
        // The first 128 registers of each slave's block take bytes 2k+1 and 2k+2, so k from 0 to
        // 127 covers bytes 1..256. For example, slave s = 2, k = 5 on the read page is register 2
        // * 256 + 5 = 517 on bytes 11 and 12.
        for (int page : {ModbusMap::Read, ModbusMap::Write})
            for (int k = 0; k < 128; ++k)
                map.appendRegister(s, page, {QString::number((page - 1) * 6144 + s * 256 + k), 2 * k + 1, 2 * k + 2});
        // The remaining 128 numbers of each block, s * 256 + 128 up to s * 256 + 255, are added
        // without bytes, so the read page is one unbroken run with no gaps.
        for (int k = 0; k < 128; ++k)
            map.appendRegister(s, ModbusMap::Read, {QString::number(s * 256 + 128 + k), 0, 0});
        // The same second half of each block on the write page, shifted by 6144, so 6144..12287
        // has no gap either.
        for (int k = 0; k < 128; ++k)
            map.appendRegister(s, ModbusMap::Write, {QString::number(6144 + s * 256 + 128 + k), 0, 0});
    }
    // The map holds 2 * 6144 registers; the test expects one more row for the state register.
    return map;
}

// Settings used by every poller test. Later numbers rest on them: reconnect pauses of 100 up to
// 1000 ms (one to ten periods), a late device at 600 ms (twice the reply time-out) and the text
// "No connection within 0.3 s".
PollSettings settingsFor(quint16 port, int function = 3)
{
    PollSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.function = function;
    // The CLI rejects a period of 99 ms, so 100 is the shortest period these tests can use.
    s.periodMs = 100;
    s.replyTimeoutMs = 300;
    return s;
}

// Gives each poller a fresh transport; the poller takes ownership of the unique_ptr.
std::unique_ptr<ModbusTransport> transport()
{
    // A function-local static, so one factory is made on the first call and kept for the whole
    // test run; every transport comes from it.
    static const std::unique_ptr<ModbusTransportFactory> factory = createModbusTransportFactory();
    return factory->create();
}

// Every row with a register carries the stand-in's value and each mapped byte its half.
void verifyValues(const MonitorTable &table, int function)
{
    // For each row: it holds a value, carries no error and is not marked old, and its value equals
    // the known input register for function 4 or the known holding register otherwise.
    for (const MonitorRow &row : table.rows()) {
        // Names the register in the failure message, so a failing row in a large map can be found.
        const QString where = QStringLiteral("register %1").arg(row.address);
        QVERIFY2(row.hasValue, qPrintable(where));
        QCOMPARE(row.error.kind, MonitorError::None);
        QVERIFY(!row.old);
        const quint16 expected = function == 4 ? inputValue(row.address) : holdingValue(row.address);
        QCOMPARE(row.value, expected);
        // The state row shows its bytes in binary under the byte columns. For example, a value of
        // 0x1234 has a high byte of 0x12, which is 18, shown as "00010010".
        if (row.isState()) {
            QCOMPARE(MonitorTable::byteValueText(row, true), QStringLiteral("%1").arg(expected >> 8, 8, 2, QLatin1Char('0')));
            continue;
        }
        // Other rows show each mapped byte in decimal and nothing for a part without a byte. A
        // value of 0x1234 gives "18" high and "52" low.
        QCOMPARE(MonitorTable::byteValueText(row, true), row.hiPart ? QString::number(expected >> 8) : QString());
        QCOMPARE(MonitorTable::byteValueText(row, false), row.loPart ? QString::number(expected & 0xFF) : QString());
    }
}

// Runs the poller until a poll ends and gives that poll's summary.
PollSummary nextPoll(RegisterPoller &poller, int timeoutMs = 5000)
{
    // The spy is attached before waiting, so a pollFinished that arrives during the wait is
    // recorded.
    QSignalSpy spy(&poller, &RegisterPoller::pollFinished);
    // On time-out it returns -1 requests and -1 answered, so the caller's comparisons fail with a
    // message instead of reading an empty spy.
    if (!spy.wait(timeoutMs))
        return PollSummary{-1, -1, 0, 0, {}, {}};
    // Reading the PollSummary back out of the recorded QVariant needs the metatype declarations
    // below and the registration in initTestCase.
    return spy.first().first().value<PollSummary>();
}

// Writes the three documents a configuration folder holds: ParGen.xml with the device address,
// port and state register, DNET_Net.xml with the slave list, and DefReg.xml with the registers. A
// stateRegister of -1 is used by tests whose output has no state row.
void writeProject(const QString &folder, quint16 port, const ModbusMap &map, int stateRegister)
{
    // Starting from the values used for a missing file gives every other setting its default, so
    // only the connection and the state register differ between tests.
    ParGenValues values = ParGenDocument::missingFileValues();
    // The address is stored as four separate octets.
    values.MTCPs_IP = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    values.MTCPs_PORT = QString::number(port);
    values.MTCPs_DN_State = QString::number(stateRegister);
    ParGenDocument::save(values, folder + QStringLiteral("/ParGen.xml"));
    QList<DnetSlaveRow> slaves;
    // Each slave row takes the ID, the byte counts as text and the mnemonic, in the same order as
    // mapOf appended them.
    for (const TDNET_Slave &s : map.slaves())
        slaves.append({s.ID, QString::number(s.Num_Byte_IN), QString::number(s.Num_Byte_OUT), s.Mnemonic});
    DnetNetDocument::save(slaves, folder + QStringLiteral("/DNET_Net.xml"));
    map.saveRegisters(folder + QStringLiteral("/DefReg.xml"));
}

// A monitor window on a configuration whose device listens at port, with the Modbus connection set.
struct MonitorWindow
{
    // Members are destroyed in reverse order, so the monitor goes first, then the factory that the
    // context points to, and the workspace last.
    TestWorkspace ws;
    std::unique_ptr<ModbusTransportFactory> factory = createModbusTransportFactory();
    std::unique_ptr<TFMonitor> monitor;

    // The map holds register 100 on slave "5" (read page) and register 101 on slave "7" (write
    // page), with state register 300. That gives the window test its three rows.
    explicit MonitorWindow(quint16 port, const QString &language = QStringLiteral("English"))
    {
        const QString folder = ws.makeProject(QStringLiteral("plant"));
        writeProject(folder, port,
                     mapOf({{0, ModbusMap::Read, 100, 1, 2}, {2, ModbusMap::Write, 101, 0, 7}}), 300);
        // The context only points at the factory; the struct keeps it alive for as long as the
        // monitor exists.
        ws.context.platform.modbus = factory.get();
        QString loaded = language;
        ws.context.catalog.LoadLanguage(loaded, QStringLiteral(SW_SOURCE_DIR "/lang"));
        open();
    }
    // Replaces the monitor with a new one on the same context. windowSize uses this to check that
    // the size the window was left with is restored.
    void open()
    {
        monitor = std::make_unique<TFMonitor>(ws.context);
        // 300 ms matches settingsFor, so window and poller tests wait the same time for a reply.
        monitor->setReplyTimeout(300);
    }
    // Looks up a child widget by its object name; a name that is missing gives null.
    template <typename T> T *find(const char *name) const
    {
        return monitor->findChild<T *>(QString::fromLatin1(name));
    }
    QString status() const { return find<QLabel>("L_Status")->text(); }
};

// Each value is one way the scripted device spoils or delays the correct answer in faults().
enum class Fault { WrongTransaction, WrongUnit, ShortFrame, OverLong, Exception, InPieces, CloseAfterRequest, Late };

} // namespace

// QFETCH needs QVector<Reg> and Fault declared as metatypes. QSignalSpy stores PollSummary in a
// QVariant, which needs the declaration as well.
Q_DECLARE_METATYPE(QVector<Reg>)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(PollSummary)

class TestMonitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rows_data();
    void rows();
    void largestMap();
    void cli_data();
    void cli();
    void cliCsv();
    void cliCsvFields_data();
    void cliCsvFields();
    void faults_data();
    void faults();
    void exceptionAnswer();
    void silentDevice();
    void deviceStoppedAndBack();
    void reconnectPauseGrows();
    void reconnectPauseAfterGoodPoll();
    void connectTimeout();
    void oneRequestAtATime();
    void cliStaleValues();
    void cliTextColumns();
    void cliConnectTimeout();
    void cliStopsOnFailedOutput_data();
    void cliStopsOnFailedOutput();
    void window();
    void nothingSentBeforeConnect();
    void tableIsOneTabStop_data();
    void tableIsOneTabStop();
    void windowSize_data();
    void windowSize();
    void mainWindowButton();
    void mapOverviewButton_data();
    void mapOverviewButton();
};

void TestMonitor::initTestCase()
{
    // QSignalSpy records a signal argument only if its type is registered at run time; nextPoll
    // and oneRequestAtATime read PollSummary back from the spy.
    qRegisterMetaType<PollSummary>();
}

// Each row gives a map, the read function, and the number of requests one poll must send, which
// shows how the poller groups registers.
void TestMonitor::rows_data()
{
    QTest::addColumn<QVector<Reg>>("regs");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("requests");
    const int R = ModbusMap::Read, W = ModbusMap::Write;
    QTest::newRow("high and low parts") << QVector<Reg>{{2, R, 100, 1, 2}} << 3 << 1;
    // Registers 5, 6 and 7 carry only a low byte, only a high byte and no byte; being adjacent,
    // they share one request.
    QTest::newRow("lone bytes") << QVector<Reg>{{0, R, 5, 0, 3}, {0, R, 6, 4, 0}, {0, R, 7, 0, 0}} << 3 << 1;
    // Registers 10 and 11 are on different slaves and pages, yet adjacent, so they share one
    // request.
    QTest::newRow("both pages") << QVector<Reg>{{0, R, 10, 1, 2}, {1, W, 11, 3, 4}} << 3 << 1;
    // Registers 1 and 18 have 16 unused numbers between them, so the poller reads 1..18 in a
    // single request.
    QTest::newRow("gap of 16 read across") << QVector<Reg>{{0, R, 1, 1, 0}, {0, R, 18, 2, 0}} << 3 << 1;
    // Registers 1 and 19 have 17 numbers between them, one more than the poller reads across, so
    // it sends two requests.
    QTest::newRow("gap of 17 skipped") << QVector<Reg>{{0, R, 1, 1, 0}, {0, R, 19, 2, 0}} << 3 << 2;
    QVector<Reg> run126;
    // Registers 200..325 are one unbroken run over all slaves and both pages; at 125 registers per
    // request they need two.
    for (int i = 0; i < 126; ++i)
        run126.append({i % 3, i % 2 ? W : R, 200 + i, 1, 2});
    QTest::newRow("126 registers in two requests") << run126 << 3 << 2;
    // 65534 and 65535 share a request, which must end exactly at the top of the address range;
    // register 0 is far away and goes on its own.
    QTest::newRow("index 65535") << QVector<Reg>{{0, R, 65535, 1, 2}, {1, W, 65534, 0, 1}, {2, R, 0, 5, 0}} << 3 << 2;
    // Function 4 with registers 3 and 65535 far apart: two requests, both to the input registers.
    QTest::newRow("input registers") << QVector<Reg>{{0, R, 3, 1, 2}, {1, W, 65535, 3, 0}} << 4 << 2;
}

void TestMonitor::rows()
{
    QFETCH(QVector<Reg>, regs);
    QFETCH(int, function);
    QFETCH(int, requests);
    Server server;
    QVERIFY(server.start());
    MonitorTable table;
    // -1 builds no state row, so the table holds exactly one row per register in the map.
    table.build(mapOf(regs), -1);
    RegisterPoller poller(transport(), table);
    poller.start(settingsFor(server.port(), function));
    const PollSummary summary = nextPoll(poller);
    QCOMPARE(summary.requests, requests);
    QCOMPARE(summary.answered, requests);
    QVERIFY(summary.allAnswered());
    QCOMPARE(table.rows().size(), regs.size());
    verifyValues(table, function);
}

void TestMonitor::largestMap()
{
    Server server;
    QVERIFY(server.start());
    MonitorTable table;
    // The state register at 20000 lies far beyond 12287, so it cannot join the run.
    table.build(::largestMap(), 20000);
    QCOMPARE(table.rows().size(), 2 * 6144 + 1);
    RegisterPoller poller(transport(), table);
    poller.start(settingsFor(server.port()));
    // A hundred requests in a row take longer than the 5 s default. 12288 / 125 gives 98 full
    // requests (12250 registers) and a 99th of 38.
    const PollSummary summary = nextPoll(poller, 20000);
    // 12288 registers in one run of 125 at a time, and the state register on its own.
    QCOMPARE(summary.requests, 99 + 1);
    QVERIFY(summary.allAnswered());
    verifyValues(table, 3);
}

void TestMonitor::cli_data()
{
    // The rows use the columns from addUsageColumns, which checkUsageRow reads: arguments, exit
    // status and two expected texts.
    addUsageColumns();
    // Exit status 2 with "Usage" rejects a function other than those the command accepts, a port
    // of 0, a unit above 255, an option without its value and a period below 100 ms.
    QTest::newRow("function 5") << QStringList{"monitor", "P", "--function", "5"} << 2 << "" << "Usage";
    QTest::newRow("port 0") << QStringList{"monitor", "P", "--port", "0"} << 2 << "" << "Usage";
    QTest::newRow("unit 256") << QStringList{"monitor", "P", "--unit", "256"} << 2 << "" << "Usage";
    QTest::newRow("port without value") << QStringList{"monitor", "P", "--port"} << 2 << "" << "Usage";
    QTest::newRow("period too short") << QStringList{"monitor", "P", "--period", "99"} << 2 << "" << "Usage";
    // A folder that does not exist is a run-time failure, status 1, not a usage error.
    QTest::newRow("no folder") << QStringList{"monitor", "/nonexistent/folder", "--once"} << 1 << ""
                               << "Not a configuration folder";
    // Help exits 0, and its text includes the reference 400001.
    QTest::newRow("help") << QStringList{"monitor", "--help"} << 0 << "400001" << "";
}

void TestMonitor::cli()
{
    checkUsageRow();
}

void TestMonitor::cliCsv()
{
    Server server;
    QVERIFY(server.start());
    QTemporaryDir dir;
    const int R = ModbusMap::Read, W = ModbusMap::Write;
    writeProject(dir.path(), server.port(), mapOf({{0, R, 100, 1, 2}, {2, W, 101, 0, 7}}), 300);

    // With --once the command polls once; all requests answered gives status 0.
    const CliRun csv = runCli({"monitor", dir.path(), "--once", "--csv"});
    QCOMPARE(csv.code, 0);
    // Builds one expected CSV line: page, index, reference, slave, high byte, low byte, value, an
    // empty error and "ok". The value is the known holding register for that index.
    const auto line = [](const char *page, int index, int reference, const char *slave, const char *hi, const char *lo) {
        return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,,ok")
            .arg(QLatin1String(page))
            .arg(index)
            .arg(reference)
            .arg(QLatin1String(slave), QLatin1String(hi), QLatin1String(lo))
            .arg(holdingValue(index));
    };
    // The state row comes first with empty slave and byte fields, then the registers by address.
    QCOMPARE(csv.out, QStringLiteral("page,index,reference,slave,high byte,low byte,value,error,state\n") +
                          line("state", 300, 400301, "", "", "") + "\n" + line("read", 100, 400101, "5", "1", "2") +
                          "\n" + line("write", 101, 400102, "7", "", "7") + "\n");

    // Another address, port and function than the configuration's.
    QTemporaryDir other;
    // The folder names port 1; the options below replace the address, port and function of the
    // configuration.
    writeProject(other.path(), 1, mapOf({{0, R, 100, 1, 2}}), 300);
    // Function 4 turns register 100's reference into 300101 and reads its input register. The
    // state register 300 and register 100 are 200 apart, hence two requests.
    const CliRun table = runCli({"monitor", other.path(), "--once", "--host", "127.0.0.1", "--port",
                                 QString::number(server.port()), "--function", "4"});
    QCOMPARE(table.code, 0);
    QVERIFY2(table.out.contains(QStringLiteral("300101")), qPrintable(table.out));
    QVERIFY2(table.out.contains(QString::number(inputValue(100))), qPrintable(table.out));
    QVERIFY2(table.out.contains(QStringLiteral("2 of 2 requests answered")), qPrintable(table.out));

    // Without --once a table after every poll until Ctrl+C; the last poll gives the exit status.
    QTimer::singleShot(700, [] { std::raise(SIGINT); });
    // SIGINT, raised in this process after 700 ms, acts as Ctrl+C. With a 200 ms period at least
    // two polls end before it.
    const CliRun polls = runCli({"monitor", dir.path(), "--period", "200"});
    QCOMPARE(polls.code, 0);
    QVERIFY2(polls.out.count(QStringLiteral("2 of 2 requests answered")) >= 2, qPrintable(polls.out));

    // Nobody listens: every row says so, and the exit status tells.
    server.stop();
    // Refused: no value, "Connection refused" in the error field, "error" in the state field and
    // status 1.
    const CliRun refused = runCli({"monitor", dir.path(), "--once", "--csv"});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.out.contains(QStringLiteral("read,100,400101,5,1,2,,Connection refused,error\n")),
             qPrintable(refused.out));
}

// A slave ID is whatever the slave list holds: a field with a separator, a quote or a line break is
// quoted, its quotes doubled, so that it reads back as one field.
void TestMonitor::cliCsvFields_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("field");
    // A plain ID is written as it stands.
    QTest::newRow("plain") << "12" << "12";
    QTest::newRow("comma") << "1,2" << "\"1,2\"";
    QTest::newRow("double quote") << "1\"x" << "\"1\"\"x\"";
    // An ID of two quotes has each quote doubled to four and is then enclosed in quotes, giving
    // six.
    QTest::newRow("quotes only") << "\"\"" << "\"\"\"\"\"\"";
    QTest::newRow("line break") << "1\n2" << "\"1\n2\"";
    // A lone carriage return is quoted just as a line feed is.
    QTest::newRow("carriage return") << "1\r2" << "\"1\r2\"";
}

// One slave with the given ID and one register, with no state register (-1), so the output has
// exactly one data line.
void TestMonitor::cliCsvFields()
{
    QFETCH(QString, id);
    QFETCH(QString, field);
    Server server;
    QVERIFY(server.start());
    QTemporaryDir dir;
    ModbusMap map;
    map.appendSlave(id, 4, 4);
    map.appendRegister(0, ModbusMap::Read, {QStringLiteral("100"), 1, 2});
    writeProject(dir.path(), server.port(), map, -1);
    const CliRun csv = runCli({"monitor", dir.path(), "--once", "--csv"});
    QCOMPARE(csv.code, 0);
    QCOMPARE(csv.out, QStringLiteral("page,index,reference,slave,high byte,low byte,value,error,state\n"
                                     "read,100,400101,%1,1,2,%2,,ok\n")
                          .arg(field)
                          .arg(holdingValue(100)));
}

void TestMonitor::faults_data()
{
    QTest::addColumn<Fault>("fault");
    // The third column is text that the row's English error text must contain; an empty string
    // matches any text.
    QTest::addColumn<int>("error"); // MonitorError::Kind of the register's row, None when read
    QTest::addColumn<QString>("detail");
    QTest::newRow("wrong transaction") << Fault::WrongTransaction << int(MonitorError::Malformed) << "transaction";
    QTest::newRow("wrong unit") << Fault::WrongUnit << int(MonitorError::Malformed) << "unit 9";
    // A frame one byte short of its length never completes, so the poller waits until the time-out
    // and does not call it malformed.
    QTest::newRow("short frame") << Fault::ShortFrame << int(MonitorError::Timeout) << "";
    // Two bytes past the frame's end show up in the error text as "2 bytes".
    QTest::newRow("over-long frame") << Fault::OverLong << int(MonitorError::Malformed) << "2 bytes";
    QTest::newRow("exception") << Fault::Exception << int(MonitorError::Exception) << "";
    // A reply that comes in pieces is correct, so no error is expected.
    QTest::newRow("answer in pieces") << Fault::InPieces << int(MonitorError::None) << "";
    QTest::newRow("answers too late") << Fault::Late << int(MonitorError::Timeout) << "";
    QTest::newRow("closes the connection") << Fault::CloseAfterRequest << int(MonitorError::Lost) << "";
}

void TestMonitor::faults()
{
    QFETCH(Fault, fault);
    QFETCH(int, error);
    QFETCH(QString, detail);
    Scripted device;
    // Builds the correct answer for each request, then spoils it as the row says. The offsets
    // follow the Modbus TCP header: transaction (bytes 0-1), protocol (2-3), length (4-5), unit
    // (6).
    device.answer = [&](const QByteArray &request) -> QByteArray {
        QByteArray a = rightAnswer(request);
        switch (fault) {
        case Fault::WrongTransaction:
            // Raising the transaction's low byte makes the answer fail to match the request that
            // is waiting.
            a[1] = char(a.at(1) + 1);
            break;
        case Fault::WrongUnit:
            // The request goes to unit 7; an answer from unit 9 does not belong to it.
            a[6] = 9;
            break;
        case Fault::ShortFrame:
            // Dropping the last byte leaves the frame shorter than its length field says.
            a.chop(1);
            break;
        case Fault::OverLong:
            // Two bytes after a complete frame.
            a += QByteArray("\x00\x01", 2);
            break;
        case Fault::Exception:
            // An exception answer: the request's transaction and protocol, a length of 3 (unit
            // plus two PDU bytes), the request's unit, then function 0x83, which is function 3
            // with the exception bit set, followed by a code byte.
            a = request.left(4) + QByteArray("\x00\x03", 2) + request.mid(6, 1) + char(0x83) + char(0x04);
            break;
        case Fault::InPieces:
        case Fault::Late:
            break;
        case Fault::CloseAfterRequest:
            // The abort is deferred until after this handler returns, and the empty answer means
            // nothing is written. The poller sees the connection drop while its request waits.
            QTimer::singleShot(0, &device, [&] {
                if (device.socket())
                    device.socket()->abort();
            });
            return {};
        }
        return a;
    };
    if (fault == Fault::Late)
        device.delayMs = 600; // twice the time a request may wait
    QVERIFY(device.start());
    MonitorTable table;
    table.build(mapOf({{0, ModbusMap::Read, 40, 1, 2}}), -1);
    RegisterPoller poller(transport(), table);
    PollSettings settings = settingsFor(device.port());
    // A unit other than 1, so the WrongUnit case (unit 9) is a real mismatch and the request can
    // be checked for the unit.
    settings.unit = 7;
    poller.start(settings);
    if (fault == Fault::InPieces) {
        // The answer comes in two writes; the parser must wait for the rest.
        device.answer = [&](const QByteArray &request) -> QByteArray {
            const QByteArray a = rightAnswer(request);
            QTcpSocket *socket = device.socket();
            // The first five bytes fall short even of the 7-byte header; the rest comes 50 ms
            // later.
            socket->write(a.left(5));
            socket->flush();
            // The timer takes the socket as its context, so it is dropped if the socket goes
            // first.
            QTimer::singleShot(50, socket, [socket, a] { socket->write(a.mid(5)); });
            return {};
        };
    }
    const PollSummary summary = nextPoll(poller);
    QCOMPARE(summary.requests, 1);
    // The request carried the unit asked for, function 3 and the register.
    QCOMPARE(device.lastRequest, ModbusFrame::encode({quint16(quint8(device.lastRequest.at(1))), 7, 3, 40, 1}));
    const MonitorRow &row = table.rows().first();
    QCOMPARE(int(row.error.kind), error);
    // With the English texts, an empty detail is contained in any text.
    const QString errorText = MonitorTable::errorText(row.error, TextCatalog::english());
    QVERIFY2(errorText.contains(detail), qPrintable(errorText));
    if (error == MonitorError::None) {
        QVERIFY(summary.allAnswered());
        QCOMPARE(row.value, holdingValue(40));
    } else {
        QVERIFY(!summary.allAnswered());
        QVERIFY(!row.hasValue);
    }
    // Only a broken stream costs the connection; an exception is an answer like any other.
    const bool keepsConnection = error == MonitorError::None || error == MonitorError::Exception;
    // Malformed, Timeout and Lost leave the poller disconnected; None and Exception keep it
    // connected.
    QCOMPARE(poller.state() == RegisterPoller::State::Connected, keepsConnection);
}

void TestMonitor::exceptionAnswer()
{
    // The stand-in holds registers 0..99 only: the request beyond them is refused, the other read.
    Server server(0, 100);
    QVERIFY(server.start());
    MonitorTable table;
    // Registers 50 and 500 are too far apart to share a request. The request for 500 is refused
    // with an exception, and 50 is read normally.
    table.build(mapOf({{0, ModbusMap::Read, 50, 1, 2}, {1, ModbusMap::Write, 500, 3, 4}}), -1);
    RegisterPoller poller(transport(), table);
    poller.start(settingsFor(server.port()));
    const PollSummary summary = nextPoll(poller);
    QCOMPARE(summary.requests, 2);
    QCOMPARE(summary.answered, 1);
    // The exception counts as not answered, but it is not a failure of the poll.
    QCOMPARE(summary.failure.kind, MonitorError::None);
    QCOMPARE(table.rows().at(0).value, holdingValue(50));
    TextCatalog catalog;
    // The catalog with default texts names the exception code in the error text.
    catalog.LoadDefaultTexts();
    QCOMPARE(MonitorTable::errorText(table.rows().at(1).error, catalog),
             QStringLiteral("Exception 02: ILLEGAL DATA ADDRESS"));
}

void TestMonitor::silentDevice()
{
    Scripted device; // takes every request and never answers
    QVERIFY(device.start());
    MonitorTable table;
    // Registers 1 and 400 need two requests. Only the first is sent; after its time-out the second
    // never goes out.
    table.build(mapOf({{0, ModbusMap::Read, 1, 1, 2}, {0, ModbusMap::Read, 400, 3, 4}}), -1);
    RegisterPoller poller(transport(), table);
    QElapsedTimer clock;
    clock.start();
    poller.start(settingsFor(device.port()));
    const PollSummary summary = nextPoll(poller);
    QCOMPARE(summary.failure.kind, MonitorError::Timeout);
    QCOMPARE(summary.answered, 0);
    // One reply time-out of 300 ms plus overhead must stay well under 3 s.
    QVERIFY(clock.elapsed() < 3000);
    // The request that waited, and the one that never went out, both say why.
    for (const MonitorRow &row : table.rows())
        QCOMPARE(row.error.kind, MonitorError::Timeout);
    QCOMPARE(device.requests, 1);
    // After a failed poll the poller waits out its reconnect pause before it tries again.
    QCOMPARE(poller.state(), RegisterPoller::State::Waiting);
    // After the pause it connects again by itself.
    QTRY_COMPARE_WITH_TIMEOUT(device.connections(), 2, 3000);
}

void TestMonitor::deviceStoppedAndBack()
{
    Server server;
    QVERIFY(server.start());
    MonitorTable table;
    // The state register 8 is adjacent to register 7, so one request covers both.
    table.build(mapOf({{0, ModbusMap::Read, 7, 1, 2}}), 8);
    RegisterPoller poller(transport(), table);
    poller.start(settingsFor(server.port()));
    QVERIFY(nextPoll(poller).allAnswered());

    // Switched off in the middle: the last good values stay, marked as old.
    const quint16 port = server.port();
    server.stop();
    // Whether the loss is seen on the open connection (Lost) or on the next attempt (Refused)
    // depends on timing, so either is accepted.
    PollSummary summary = nextPoll(poller);
    QVERIFY(summary.failure.kind == MonitorError::Lost || summary.failure.kind == MonitorError::Refused);
    for (const MonitorRow &row : table.rows()) {
        QVERIFY(row.old);
        QVERIFY(row.hasValue);
        QCOMPARE(row.value, holdingValue(row.address));
    }

    // Switched on again: the monitor finds it without being told.
    QVERIFY(server.start(port));
    QElapsedTimer clock;
    clock.start();
    // Polls during a reconnect pause or the reconnect itself may still fail; keep polling for up
    // to 5 s until one is fully answered.
    do
        summary = nextPoll(poller);
    while (!summary.allAnswered() && clock.elapsed() < 5000);
    QVERIFY(summary.allAnswered());
    verifyValues(table, 3);
}

void TestMonitor::reconnectPauseGrows()
{
    // A free port with no listener, so every connection attempt is refused.
    const quint16 port = freePort(); // nobody listens there
    MonitorTable table;
    table.build(mapOf({{0, ModbusMap::Read, 7, 1, 2}}), -1);
    RegisterPoller poller(transport(), table);
    poller.start(settingsFor(port));
    QVector<int> pauses;
    for (int i = 0; i < 6; ++i) {
        const PollSummary summary = nextPoll(poller);
        QCOMPARE(summary.failure.kind, MonitorError::Refused);
        // The pause read right after each refused poll: 100, 200, 400, 800, then 1600 capped at
        // 1000, ten times the 100 ms period.
        pauses.append(poller.reconnectPauseMs());
    }
    // Doubling from one period up to ten periods.
    QCOMPARE(pauses, QVector<int>({100, 200, 400, 800, 1000, 1000}));
}

void TestMonitor::oneRequestAtATime()
{
    // Each answer takes longer than the period: polls must not pile up, and requests never overlap.
    Scripted device;
    // 60 ms per answer; three requests per poll take 180 ms, longer than the 100 ms period.
    device.delayMs = 60;
    device.answer = rightAnswer;
    QVERIFY(device.start());
    MonitorTable table;
    // Registers 1, 300 and 600 are far apart, giving three requests per poll.
    table.build(mapOf({{0, ModbusMap::Read, 1, 1, 2}, {0, ModbusMap::Read, 300, 1, 2}, {0, ModbusMap::Read, 600, 1, 2}}),
                -1);
    RegisterPoller poller(transport(), table);
    QSignalSpy polls(&poller, &RegisterPoller::pollFinished);
    poller.start(settingsFor(device.port()));
    QTest::qWait(1000);
    poller.stop();
    QVERIFY(polls.size() >= 2);
    // mostWaiting 1 means the device never held two unanswered requests at once.
    QCOMPARE(device.mostWaiting, 1);
    // Three requests a poll, each 60 ms: a poll takes 180 ms, so about five fit in a second.
    QVERIFY2(device.requests <= 3 * (polls.size() + 1), qPrintable(QString::number(device.requests)));
    // The delay slows every poll down but does not make any poll fail.
    for (int i = 0; i < polls.size(); ++i)
        QVERIFY(polls.at(i).first().value<PollSummary>().allAnswered());
}

void TestMonitor::reconnectPauseAfterGoodPoll()
{
    // Refused, refused, good, lost: the pause after the loss is one period again, not four.
    const quint16 port = freePort();
    MonitorTable table;
    table.build(mapOf({{0, ModbusMap::Read, 7, 1, 2}}), -1);
    RegisterPoller poller(transport(), table);
    poller.start(settingsFor(port));
    QCOMPARE(nextPoll(poller).failure.kind, MonitorError::Refused);
    QCOMPARE(nextPoll(poller).failure.kind, MonitorError::Refused);
    // Two refusals have doubled the pause from 100 to 200.
    QCOMPARE(poller.reconnectPauseMs(), 200);
    Server server;
    QVERIFY(server.start(port));
    QVERIFY(nextPoll(poller).allAnswered());
    // A fully answered poll resets the pause to zero.
    QCOMPARE(poller.reconnectPauseMs(), 0);
    server.stop();
    const PollSummary lost = nextPoll(poller);
    QVERIFY(lost.failure.kind == MonitorError::Lost || lost.failure.kind == MonitorError::Refused);
    // So the loss after it starts again at one period.
    QCOMPARE(poller.reconnectPauseMs(), 100);
}

void TestMonitor::connectTimeout()
{
    // A device that drops connection requests: the connection gets as long as an answer would, then
    // every row says why, and the next attempt follows after the pause.
    Unaccepting device;
    QVERIFY(device.start());
    MonitorTable table;
    table.build(mapOf({{0, ModbusMap::Read, 7, 1, 2}}), 8);
    RegisterPoller poller(transport(), table);
    QElapsedTimer clock;
    clock.start();
    poller.start(settingsFor(device.port()));
    const PollSummary summary = nextPoll(poller);
    QCOMPARE(summary.failure.kind, MonitorError::ConnectTimeout);
    // The lower bound of 250 ms leaves room for timer granularity on the 300 ms limit.
    QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(MonitorTable::errorText(summary.failure, TextCatalog::english()),
             QStringLiteral("No connection within 0.3 s"));
    for (const MonitorRow &row : table.rows())
        QCOMPARE(row.error.kind, MonitorError::ConnectTimeout);
    QCOMPARE(poller.state(), RegisterPoller::State::Waiting);
    // After the pause the poller tries to connect again without being told.
    QTRY_COMPARE_WITH_TIMEOUT(poller.state(), RegisterPoller::State::Connecting, 2000);
}

void TestMonitor::cliStaleValues()
{
    // Good at first, then silent: the rows keep the value, and the state column says it is old.
    Scripted device;
    int answered = 0;
    // Only the first request is answered; every later one is taken and left without an answer.
    device.answer = [&](const QByteArray &request) {
        return answered++ < 1 ? rightAnswer(request) : QByteArray();
    };
    QVERIFY(device.start());
    QTemporaryDir dir;
    writeProject(dir.path(), device.port(), mapOf({{0, ModbusMap::Read, 100, 1, 2}}), -1);
    // At 3.3 s with a 500 ms period, several polls run after the first. The last poll has failed,
    // so the status is 1.
    QTimer::singleShot(3300, [] { std::raise(SIGINT); });
    const CliRun polls = runCli({"monitor", dir.path(), "--csv", "--period", "500"});
    QCOMPARE(polls.code, 1);
    const QString fresh = QStringLiteral("read,100,400101,5,1,2,%1,,ok\n").arg(holdingValue(100));
    // The last good value stays, with "No answer in time" in the error field and "old" in the
    // state field.
    const QString stale = QStringLiteral("read,100,400101,5,1,2,%1,No answer in time,old\n").arg(holdingValue(100));
    QVERIFY2(polls.out.contains(fresh), qPrintable(polls.out));
    QVERIFY2(polls.out.contains(stale), qPrintable(polls.out));
    QVERIFY(polls.out.indexOf(fresh) < polls.out.indexOf(stale));
}

void TestMonitor::cliTextColumns()
{
    // Registers 0..99 only: register 500's request is answered with an exception.
    Server server(0, 100);
    QVERIFY(server.start());
    QTemporaryDir dir;
    writeProject(dir.path(), server.port(),
                 mapOf({{0, ModbusMap::Read, 50, 1, 2}, {1, ModbusMap::Write, 500, 3, 4}}), 7);
    const CliRun r = runCli({"monitor", dir.path(), "--once"});
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    // Captions contain single spaces ("High part"), so columns are split on two or more spaces.
    const QStringList header = lines.at(0).split(QRegularExpression(QStringLiteral("\\s{2,}")));
    QCOMPARE(header, QStringList({"Page", "Index", "Reference", "Slave", "High part", "Low part", "Hex", "Decimal",
                                  "High byte value", "Low byte value", "Error"}));
    // The state register: its value in decimal under "Decimal", its bytes in binary under the byte values.
    const quint16 state = holdingValue(7);
    // For example, a state value of 0xAB gives "AB", padded to "0x00AB".
    const QString hex = QStringLiteral("0x") + QString::number(state, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // Splitting on single spaces and skipping empty fields drops the empty slave, part and error
    // columns, leaving seven fields.
    QCOMPARE(lines.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts),
             QStringList({"State", "7", "400008", hex, QString::number(state),
                          QStringLiteral("%1").arg(state >> 8, 8, 2, QLatin1Char('0')),
                          QStringLiteral("%1").arg(state & 0xFF, 8, 2, QLatin1Char('0'))}));
    QVERIFY2(r.out.contains(QStringLiteral("Exception 02: ILLEGAL DATA ADDRESS")), qPrintable(r.out));
    // Every request had its answer (the state register, 50 and 500 are too far apart to share one);
    // one of them was an exception.
    QVERIFY2(r.out.contains(QStringLiteral("3 of 3 requests answered in ")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral(" ms, 1 of them with an exception")), qPrintable(r.out));
}

void TestMonitor::cliConnectTimeout()
{
    Unaccepting device;
    QVERIFY(device.start());
    QTemporaryDir dir;
    writeProject(dir.path(), device.port(), mapOf({{0, ModbusMap::Read, 100, 1, 2}}), -1);
    QElapsedTimer clock;
    clock.start();
    const CliRun r = runCli({"monitor", dir.path(), "--once"});
    QCOMPARE(r.code, 1);
    // The command waits up to 2 s for a connection, as its message says, so the whole run must end
    // well under 10 s.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(r.out.contains(QStringLiteral("No connection within 2 s")), qPrintable(r.out));
}

void TestMonitor::cliStopsOnFailedOutput_data()
{
    QTest::addColumn<bool>("pipe"); // | head -2, else > /dev/full
    QTest::addColumn<QString>("reason");
    // Writing to /dev/full fails with "No space left on device".
    QTest::newRow("full disk") << false << "No space left on device";
    // head exits after two lines, so later writes fail with "Broken pipe".
    QTest::newRow("reader gone") << true << "Broken pipe";
}

void TestMonitor::cliStopsOnFailedOutput()
{
    // The real program: standard output that takes nothing ends the polling, says why and closes the
    // connection, like every other command.
    QFETCH(bool, pipe);
    QFETCH(QString, reason);
    if (!pipe && !QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("no /dev/full on this system");
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (pipe && bash.isEmpty())
        QSKIP("no bash on this system");
    // The test runs the built program as its own process, not runCli in this process.
    QVERIFY2(!cliProgram().isEmpty(), "SW40917-cli is not built beside the tests");
    Scripted device;
    device.answer = rightAnswer;
    QVERIFY(device.start());
    QTemporaryDir dir;
    writeProject(dir.path(), device.port(), mapOf({{0, ModbusMap::Read, 100, 1, 2}}), 300);
    QProcess process;
    const QStringList arguments{QStringLiteral("monitor"), dir.path(), QStringLiteral("--period"), QStringLiteral("100")};
    if (pipe) {
        // The program's exit code, not head's.
        process.start(bash, QStringList{QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" | head -2; exit ${PIPESTATUS[0]}"),
                                        cliProgram()} + arguments);
    } else {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(cliProgram(), arguments);
    }
    QVERIFY(process.waitForStarted());
    // The device answers from this event loop while the program runs.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
    // A program still running after 10 s is killed so that it does not outlive the test.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Cannot write standard output: ") + reason), qPrintable(err));
    // The failure is reported once, not once per later poll.
    QCOMPARE(err.count(QStringLiteral("Cannot write standard output")), 1);
    // One poll of two requests (the state register and the map's register), a second one at most
    // while head takes its two lines, and no more; then closed.
    QVERIFY2(device.requests <= 4, qPrintable(QString::number(device.requests)));
    // Every connection the device accepted has been closed by the program.
    QTRY_COMPARE_WITH_TIMEOUT(device.disconnects, device.connections(), 2000);
}

void TestMonitor::window()
{
    Scripted device;
    device.answer = rightAnswer;
    QVERIFY(device.start());
    MonitorWindow w(device.port());
    TFMonitor &monitor = *w.monitor;
    // The spy is created before Connect, so the first poll cannot be missed.
    QSignalSpy polls(monitor.poller(), &RegisterPoller::pollFinished);
    monitor.show();
    auto *connectButton = w.find<QPushButton>("Btn_Connect");
    QCOMPARE(connectButton->text(), QStringLiteral("Connect"));
    connectButton->click();
    QCOMPARE(connectButton->text(), QStringLiteral("Disconnect"));
    QVERIFY(polls.wait(5000));
    MonitorModel *model = monitor.model();
    // The tester checks the model's signals and indexes for as long as it exists, including during
    // the filter and clear steps below.
    QAbstractItemModelTester tester(model);
    // Three rows: state register 300, register 100 and register 101.
    QCOMPARE(model->rowCount(), 3);
    // The state register first, by address after it.
    QCOMPARE(model->index(0, MonitorModel::Page).data().toString(), QStringLiteral("State"));
    QCOMPARE(model->index(1, MonitorModel::Reference).data().toString(), QStringLiteral("400101"));
    // The slave column joins the ID and the mnemonic.
    QCOMPARE(model->index(1, MonitorModel::Slave).data().toString(), QStringLiteral("5 pump"));
    // Register 100's high part is byte 1 of its slave.
    QCOMPARE(model->index(1, MonitorModel::High).data().toString(), QStringLiteral("Byte 1"));
    QCOMPARE(model->index(1, MonitorModel::Decimal).data().toString(), QString::number(holdingValue(100)));
    // Register 101 has no high byte (hi is 0), so its high value stays empty.
    QCOMPARE(model->index(2, MonitorModel::HighValue).data().toString(), QString());
    QCOMPARE(model->index(2, MonitorModel::LowValue).data().toString(), QString::number(holdingValue(101) & 0xFF));
    QVERIFY2(w.status().contains(QStringLiteral("2 of 2 requests answered")), qPrintable(w.status()));
    // Walks every widget of the window and collects what it reports as faults.
    const AccessibilityCheck::Report report = AccessibilityCheck::walk(&monitor);
    QVERIFY2(report.faults.isEmpty(), qPrintable(report.faults.join(QLatin1Char('\n'))));

    // Filters as in the map overview; the state register only while neither narrows.
    w.find<QComboBox>("CB_Filter_Page")->setCurrentIndex(2);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, MonitorModel::Index).data().toString(), QStringLiteral("101"));
    w.find<QComboBox>("CB_Filter_Page")->setCurrentIndex(0);
    // Slave filter index 1 leaves one row. It stays set, so row 0 below is register 100.
    w.find<QComboBox>("CB_Filter_Slave")->setCurrentIndex(1);
    QCOMPARE(model->rowCount(), 1);

    // Another port while connected: the connection ends and nothing of the old device stays.
    Server server;
    QVERIFY(server.start());
    const int requestsBefore = device.requests;
    // Changing the port alone stops polling and resets the button.
    w.find<QSpinBox>("E_Port")->setValue(server.port());
    QCOMPARE(monitor.poller()->state(), RegisterPoller::State::Stopped);
    QCOMPARE(connectButton->text(), QStringLiteral("Connect"));
    // Every column from Hex to Error is cleared.
    for (int c = MonitorModel::Hex; c <= MonitorModel::Error; ++c)
        QCOMPARE(model->index(0, c).data().toString(), QString());
    QVERIFY2(w.status().contains(QStringLiteral("every value cleared")), qPrintable(w.status()));
    // Longer than a period: no request reaches the old device after the change.
    QTest::qWait(300);
    QCOMPARE(device.requests, requestsBefore);
    QTRY_COMPARE_WITH_TIMEOUT(device.disconnects, 1, 2000);

    // Input registers from that port, once the user connects again.
    w.find<QComboBox>("CB_Function")->setCurrentIndex(1);
    QCOMPARE(model->index(0, MonitorModel::Reference).data().toString(), QStringLiteral("300101"));
    connectButton->click();
    QVERIFY(polls.wait(5000));
    // Register 100 now shows the new server's input register.
    QCOMPARE(model->index(0, MonitorModel::Decimal).data().toString(), QString::number(inputValue(100)));
    // A changed function clears as well.
    w.find<QComboBox>("CB_Function")->setCurrentIndex(0);
    QCOMPARE(model->index(0, MonitorModel::Decimal).data().toString(), QString());
    QCOMPARE(monitor.poller()->state(), RegisterPoller::State::Stopped);

    // Disconnect ends it; closing ends it at once.
    connectButton->click();
    QVERIFY(polls.wait(5000));
    connectButton->click();
    QCOMPARE(monitor.poller()->state(), RegisterPoller::State::Stopped);
    connectButton->click();
    w.find<QPushButton>("Btn_Close")->click();
    QCOMPARE(monitor.poller()->state(), RegisterPoller::State::Stopped);
    // No message box was shown during the whole test.
    QVERIFY2(w.ws.messages.shown().isEmpty(), qPrintable(w.ws.messages.last()));
}

void TestMonitor::nothingSentBeforeConnect()
{
    // Opened on a configuration, the window waits to be told: the device hears nothing of it.
    Scripted device;
    device.answer = rightAnswer;
    QVERIFY(device.start());
    MonitorWindow w(device.port());
    w.monitor->show();
    // Status shows the defaults Connect would use: unit 1 and function 3.
    QTest::qWait(1500); // more than a period and a reply time-out
    QCOMPARE(device.connections(), 0);
    QCOMPARE(device.requests, 0);
    QCOMPARE(w.monitor->poller()->state(), RegisterPoller::State::Stopped);
    // It says what Connect would use.
    QCOMPARE(w.status(), QStringLiteral("Not connected. Connect reads from 127.0.0.1, port %1, unit 1, with function 3.")
                             .arg(device.port()));
    // The status follows the unit spin box before any connection.
    w.find<QSpinBox>("E_Unit")->setValue(7);
    QVERIFY2(w.status().contains(QStringLiteral("unit 7")), qPrintable(w.status()));
    // Back to unit 1 before connecting.
    w.find<QSpinBox>("E_Unit")->setValue(1);
    QSignalSpy polls(w.monitor->poller(), &RegisterPoller::pollFinished);
    w.find<QPushButton>("Btn_Connect")->click();
    QVERIFY(polls.wait(5000));
    QCOMPARE(device.connections(), 1);
    QVERIFY(device.requests >= 1);
}

void TestMonitor::tableIsOneTabStop_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("from"); // (column, row)
    QTest::addColumn<QString>("focusTo");
    // Modifiers are stored as int in the column; the test turns them back into
    // Qt::KeyboardModifiers.
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    // Tab leaves the table for Close from any cell, not only the last one.
    QTest::newRow("tab inside") << none << QPoint(2, 1) << "Btn_Close";
    QTest::newRow("tab at the last cell") << none << QPoint(MonitorModel::Error, 2) << "Btn_Close";
    // Shift+Tab leaves for Connect from any cell, including the first.
    QTest::newRow("shift+tab inside") << shift << QPoint(2, 1) << "Btn_Connect";
    QTest::newRow("shift+tab at the first cell") << shift << QPoint(0, 0) << "Btn_Connect";
    // Ctrl+Tab behaves like Tab, and Ctrl+Shift+Tab like Shift+Tab.
    QTest::newRow("ctrl+tab inside") << ctrl << QPoint(2, 1) << "Btn_Close";
    QTest::newRow("ctrl+shift+tab inside") << ctrl + shift << QPoint(2, 1) << "Btn_Connect";
}

void TestMonitor::tableIsOneTabStop()
{
    QFETCH(int, modifiers);
    QFETCH(QPoint, from);
    QFETCH(QString, focusTo);
    // No device is needed: the rows come from the saved map without a connection.
    MonitorWindow w(freePort());
    w.monitor->show();
    // The window must be active for QApplication::focusWidget to report the table.
    QApplication::setActiveWindow(w.monitor.get());
    auto *table = w.find<QTableView>("TV_Monitor");
    table->setCurrentIndex(table->model()->index(from.y(), from.x()));
    table->setFocus();
    QCOMPARE(QApplication::focusWidget(), table);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // Qt delivers Shift+Tab as Key_Backtab, so the test sends that key.
    QTest::keyClick(table, (mods & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focusTo);
    // The arrow keys still move inside it.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    // Down from row 0 lands on row 1, so the arrow keys still move between cells.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
}

void TestMonitor::windowSize_data()
{
    QTest::addColumn<QString>("language");
    // The names are UTF-8 literals, so "Français" and "Español" reach the catalog unchanged.
    for (const char *language : {"English", "Deutsch", "Français", "Español", "Italiano"})
        QTest::newRow(language) << QString::fromUtf8(language);
}

void TestMonitor::windowSize()
{
    QFETCH(QString, language);
    MonitorWindow w(freePort(), language);
    TFMonitor &monitor = *w.monitor;
    monitor.show();
    // Different minimum and maximum sizes mean the window can be resized.
    QVERIFY(monitor.minimumSize() != monitor.maximumSize());
    QVERIFY(monitor.windowFlags() & Qt::WindowMaximizeButtonHint);
    monitor.resize(1500, 700);
    QCoreApplication::processEvents();
    auto *table = w.find<QTableView>("TV_Monitor");
    QHeaderView *header = table->horizontalHeader();
    // Every column holds its caption and the widest text it can show; the error column the rest.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int others = 0;
    // Every column before Error must fit its caption.
    for (int c = 0; c < MonitorModel::Error; ++c) {
        const QString caption = monitor.model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(table->columnWidth(c) >= header->fontMetrics().horizontalAdvance(caption) + margin,
                 qPrintable(caption));
        others += table->columnWidth(c);
    }
    // The byte value columns fit eight binary digits, the widest text the state row shows there.
    for (int c : {MonitorModel::HighValue, MonitorModel::LowValue})
        QVERIFY(table->columnWidth(c) > table->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    QVERIFY(table->columnWidth(MonitorModel::Hex) > table->fontMetrics().horizontalAdvance(QStringLiteral("0xFFFF")));
    // The Error column takes exactly the width the other columns leave in the viewport.
    QCOMPARE(others + table->columnWidth(MonitorModel::Error), table->viewport()->width());
    QVERIFY(table->columnWidth(MonitorModel::Error) > 300);
    // The table and the buttons follow the window.
    const int wide = table->width();
    monitor.resize(1700, 800);
    QCoreApplication::processEvents();
    // 200 px more window gives 200 px more table.
    QCOMPARE(table->width(), wide + 200);
    QVERIFY(w.find<QPushButton>("Btn_Close")->geometry().right() > 1600);

    // Opened again, the window has the size it was left with.
    monitor.resize(1234, 678);
    // Close, then open() a new monitor on the same context, which must take the size the old one
    // was left with.
    w.find<QPushButton>("Btn_Close")->click();
    w.open();
    QCOMPARE(w.monitor->size(), QSize(1234, 678));
}

void TestMonitor::mainWindowButton()
{
    // The first AppWindows is scoped so that it is destroyed before the second is built on the
    // same workspace.
    TestWorkspace ws;
    {
        AppWindows windows(ws.context);
        auto *button = windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Monitor"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Monitor"));
        // No configuration is active yet, so Monitor is disabled.
        QVERIFY(!button->isEnabled());
    }
    // With a configuration active it opens the monitor of that configuration.
    Server server;
    QVERIFY(server.start());
    const QString folder = ws.makeProject(QStringLiteral("plant"));
    writeProject(folder, server.port(), mapOf({{0, ModbusMap::Read, 100, 1, 2}}), 300);
    // Naming "plant" as the project in Fabricor.xml makes it the active configuration for the next
    // AppWindows.
    AppSettings settings;
    settings.projectname = QStringLiteral("plant");
    settings.write(ws.path(QStringLiteral("Fabricor.xml")));
    const std::unique_ptr<ModbusTransportFactory> factory = createModbusTransportFactory();
    // A new context shares the workspace's messages and reads from the workspace folder, so it
    // finds Fabricor.xml.
    AppContext second;
    second.messages = &ws.messages;
    second.paths.setProgramFolder(ws.dir.path());
    second.platform.modbus = factory.get();
    AppWindows windows(second);
    auto *button = windows.mainWindow()->findChild<QPushButton *>(QStringLiteral("Btn_Monitor"));
    QVERIFY(button->isEnabled());
    int rows = -1;
    // The click opens the monitor as a modal dialog. The zero timer runs inside that dialog's
    // event loop, counts the rows and rejects the dialog so that click() returns.
    QTimer::singleShot(0, [&] {
        auto *monitor = qobject_cast<TFMonitor *>(QApplication::activeModalWidget());
        QVERIFY(monitor);
        rows = monitor->model()->rowCount();
        monitor->reject();
    });
    button->click();
    // Two rows: state register 300 and register 100.
    QCOMPARE(rows, 2);
    QVERIFY2(ws.messages.shown().isEmpty(), qPrintable(ws.messages.last()));
}

void TestMonitor::mapOverviewButton_data()
{
    QTest::addColumn<bool>("unsaved"); // the overview shows a map that differs from the saved one
    QTest::newRow("map as saved") << false;
    QTest::newRow("changes not saved") << true;
}

void TestMonitor::mapOverviewButton()
{
    // The overview may show a map not saved yet; the monitor reads the saved one, as the device has
    // it, and says so before it connects.
    QFETCH(bool, unsaved);
    Server server;
    QVERIFY(server.start());
    TestWorkspace ws;
    const QString folder = ws.makeProject(QStringLiteral("plant"));
    const ModbusMap saved = mapOf({{0, ModbusMap::Read, 100, 1, 2}, {1, ModbusMap::Read, 7, 3, 0}});
    writeProject(folder, server.port(), saved, 300);
    const std::unique_ptr<ModbusTransportFactory> factory = createModbusTransportFactory();
    ws.context.platform.modbus = factory.get();
    // The unsaved map drops register 7, which the saved map still has.
    const ModbusMap shown = unsaved ? mapOf({{0, ModbusMap::Read, 100, 1, 2}}) : saved;
    TFMapOverview overview(ws.context, shown);
    overview.show();
    int rows = -1;
    bool notice = false;
    QString noticeText;
    // The zero timer runs inside the modal dialog's event loop, reads what the monitor shows and
    // rejects it so that click() returns.
    QTimer::singleShot(0, [&] {
        auto *monitor = qobject_cast<TFMonitor *>(QApplication::activeModalWidget());
        QVERIFY(monitor);
        rows = monitor->model()->rowCount();
        auto *label = monitor->findChild<QLabel *>(QStringLiteral("L_Saved_Notice"));
        notice = label && label->isVisible();
        noticeText = label ? label->text() : QString();
        monitor->reject();
    });
    overview.findChild<QPushButton *>(QStringLiteral("Btn_Monitor"))->click();
    // Three rows in both cases (state, 100 and 7) because the monitor reads the saved map.
    QCOMPARE(rows, 3);
    QCOMPARE(notice, unsaved);
    // The notice text is checked in both cases; only its visibility depends on the map being
    // unsaved.
    QVERIFY2(noticeText.contains(QStringLiteral("saved documents")), qPrintable(noticeText));
    QVERIFY2(ws.messages.shown().isEmpty(), qPrintable(ws.messages.last()));
}

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
