// The converter played on Modbus TCP by the real SW40917-cli, asked by a Modbus client written here (not
// the program's own monitor code): each function and exception, the two pages byte by byte, the state
// register, bytes past a slave's count, frames in pieces and broken, the connection limit, other units,
// the input refused before anything listens, and the program's own monitor reading it all back.
#include "CliProgram.h"
#include "CliRun.h"
#include "documents/DnetNetDocument.h"
#include "documents/ModbusMap.h"
#include "documents/ParGenDocument.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <memory>

namespace {

// Short aliases for the map's two page constants, so the register tables below stay on one line
// each.
constexpr int R = ModbusMap::Read;
constexpr int W = ModbusMap::Write;
// Slave-state register index written into ParGen.xml. The fixture's registers use 100 to 103 and
// 200 to 211, so 300 collides with none of them; the notes test passes 200 instead to make it
// collide.
constexpr int StateRegister = 300;

// Writes the three files the simulate command is pointed at. ParGen.xml takes the defaults with
// only the state register set. DNET_Net.xml takes the map's slaves with counts as decimal text.
// DefReg.xml takes the map's registers.
void writeProject(const QString &folder, const ModbusMap &map, int stateRegister)
{
    // Starts from the values the document uses for a missing file, so every other general
    // parameter keeps its default and only the state register index differs.
    ParGenValues values = ParGenDocument::missingFileValues();
    values.MTCPs_DN_State = QString::number(stateRegister);
    ParGenDocument::save(values, folder + QStringLiteral("/ParGen.xml"));
    QList<DnetSlaveRow> slaves;
    // Slaves keep their order in the map, so row numbers 1, 2, 3 in the tests follow the order of
    // appendSlave.
    for (const TDNET_Slave &s : map.slaves())
        slaves.append({s.ID, QString::number(s.Num_Byte_IN), QString::number(s.Num_Byte_OUT), s.Mnemonic});
    DnetNetDocument::save(slaves, folder + QStringLiteral("/DNET_Net.xml"));
    map.saveRegisters(folder + QStringLiteral("/DefReg.xml"));
}

// Row 1 node 12 (6 bytes in, 4 out), row 2 node 7 (3 in, 8 out), row 3 node 30 (2 in, 2 out). Registers
// with both parts, one part, and a part past the slave's count on each page; 104 to 199 are a gap.
ModbusMap fixtureMap()
{
    // Appended in this order, so node 12 is row 1, node 7 row 2 and node 30 row 3; the tests name
    // rows, not nodes.
    ModbusMap map;
    map.appendSlave(QStringLiteral("12"), 6, 4);
    map.appendSlave(QStringLiteral("7"), 3, 8);
    map.appendSlave(QStringLiteral("30"), 2, 2);
    // Each entry holds a slave index counted from 0 (row minus one), a page, a register index, and
    // the byte numbers of its high and low parts. A 0 means that part carries no byte: {0, W, 201,
    // 0, 3} is register 201 with only byte 3 of row 1, which reads 0x0013.
    const struct
    {
        int slave, page, index, hi, lo;
    } regs[] = {
        {0, R, 100, 1, 2}, {0, R, 101, 0, 4}, {1, R, 102, 8, 7}, {2, R, 103, 2, 3},
        {0, W, 200, 1, 2}, {0, W, 201, 0, 3}, {0, W, 202, 4, 0}, {2, W, 205, 1, 2},
        {1, W, 210, 3, 2}, {1, W, 211, 3, 5},
    };
    // The register record is the index as text followed by the high and low byte numbers, in the
    // field order of the table above.
    for (const auto &r : regs)
        map.appendRegister(r.slave, r.page, {QString::number(r.index), r.hi, r.lo});
    return map;
}

// Every input byte of the fixture: 0xRB for row R, byte B.
QByteArray fixtureValues()
{
    // Values are hex so a read shows where each byte came from. Register 200 (row 1, bytes 1 and
    // 2) reads 0x1112, and register 210 (row 2, bytes 3 and 2) reads 0x2322.
    return "row,byte,value\n"
           "1,1,0x11\n1,2,0x12\n1,3,0x13\n1,4,0x14\n1,5,0x15\n1,6,0x16\n"
           "2,1,0x21\n2,2,0x22\n2,3,0x23\n"
           "3,1,0x31\n3,2,0x32\n";
}

// Both pages of 6144 registers: 24 slaves of 256 bytes each way, two bytes a register, the read page on
// 0..6143 and the write page on 6144..12287.
ModbusMap largestMap()
{
    // 24 slaves, each with 256 input and 256 output bytes, and 256 registers per slave on each
    // page.
    ModbusMap map;
    for (int s = 0; s < 24; ++s) {
        map.appendSlave(QString::number(s + 1), 256, 256);
        // The first 128 registers of each slave's block on each page map bytes 2k+1 and 2k+2. k =
        // 0 gives bytes 1 and 2, and k = 127 gives bytes 255 and 256, so 128 registers cover all
        // 256 bytes.
        for (int page : {R, W})
            for (int k = 0; k < 128; ++k)
                map.appendRegister(s, page, {QString::number((page - 1) * 6144 + s * 256 + k), 2 * k + 1, 2 * k + 2});
        // The other 128 registers of each block are mapped with both parts 0: they carry no byte
        // but exist. Each page then has no gaps, and any block read of 125 registers across it is
        // allowed.
        for (int k = 0; k < 128; ++k)
            map.appendRegister(s, R, {QString::number(s * 256 + 128 + k), 0, 0});
        // The same filler registers on the write page, offset by 6144 like the byte-carrying ones
        // above.
        for (int k = 0; k < 128; ++k)
            map.appendRegister(s, W, {QString::number(6144 + s * 256 + 128 + k), 0, 0});
    }
    return map;
}

// A value for every row and byte, kept to 8 bits. Row 1, byte 1 gives 37 + 5 = 42, and byte 2
// gives 47. It both writes the values file and predicts the reads, so the two always agree.
quint8 largestValue(int row, int byte)
{
    return quint8((row * 37 + byte * 5) & 0xFF);
}

// Big-endian 16-bit field at an offset, as Modbus sends every word. The caller checks the size
// first; ask tests got.size() >= 6 before reading the length at offset 4.
quint16 word(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

// High byte first. Only the low 16 bits of the value survive, so a larger value is cut to its last
// two bytes.
void appendWord(QByteArray &bytes, int value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

// A request frame: MBAP header around the PDU.
QByteArray frame(quint16 transaction, quint8 unit, const QByteArray &pdu)
{
    // The MBAP header holds the transaction id, protocol 0, and a length that counts the unit byte
    // plus the PDU. readPdu(3, 200, 1) is 5 bytes, so the length is 6 and the whole frame is 12
    // bytes; frames_data cuts this 12-byte request.
    QByteArray f;
    appendWord(f, transaction);
    appendWord(f, 0);
    appendWord(f, int(pdu.size()) + 1);
    f.append(char(unit));
    return f + pdu;
}

// Function byte, then two 16-bit fields. This is the layout of functions 3 and 4, and also of 1, 5
// and 6 (address, value), which the tests build with it too.
QByteArray readPdu(int function, int start, int count)
{
    QByteArray pdu(1, char(function));
    appendWord(pdu, start);
    appendWord(pdu, count);
    return pdu;
}

// Function 6 has the same layout as a read (address, then value), so it reuses readPdu with
// function 6.
QByteArray writeOnePdu(int address, int value)
{
    return readPdu(6, address, value);
}

// Function 16 with start, count, byte count and values. The default of -1 gives the correct byte
// count, twice the register count. A value of 0 or more lets a test send a wrong one, such as 3
// for two registers.
QByteArray writeManyPdu(int start, const QVector<int> &values, int byteCount = -1)
{
    QByteArray pdu(1, char(16));
    appendWord(pdu, start);
    appendWord(pdu, int(values.size()));
    pdu.append(char(byteCount >= 0 ? byteCount : 2 * values.size()));
    for (int v : values)
        appendWord(pdu, v);
    return pdu;
}

// What came back for a request: the registers, an exception code, or nothing.
struct Answer
{
    // True only when a complete frame came back whose transaction, protocol and unit match the
    // request; a mismatch resets the whole Answer.
    bool answered = false;
    // The exception code from a reply whose function has the high bit set; 0 otherwise.
    int exception = 0;
    // Registers of a function 3 or 4 reply, in order; empty for writes and exceptions.
    QVector<int> values;
    // The raw bytes received, kept for failure messages and for comparing write echoes.
    QByteArray bytes;
};

// The Modbus TCP client of these tests: blocking, one request at a time, every answer checked against
// its request's header.
class Client
{
public:
    // Blocks up to 5 s; a false result makes the calling test fail at its QVERIFY.
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(5000);
    }
    QTcpSocket &socket() { return m_socket; }

    // Sends one framed request and blocks until a whole reply arrives or waitMs passes. Each call
    // takes the next transaction id, so a late reply to an earlier request fails the header check.
    Answer ask(const QByteArray &pdu, quint8 unit = 1, int waitMs = 5000)
    {
        const quint16 transaction = ++m_transaction;
        m_socket.write(frame(transaction, unit, pdu));
        m_socket.flush();
        Answer answer;
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs) {
            // The length field counts the bytes after the first six, so a frame is complete at 6 +
            // length. A one-register read reply has length 5 (unit, function, byte count, two
            // bytes), making 11 bytes, which frames compares against.
            if (got.size() >= 6 && got.size() >= 6 + word(got, 4))
                break;
            // Waits only for the time still left. When nothing comes, it stops, and the short
            // buffer then counts as no answer.
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(int(waitMs - clock.elapsed())))
                break;
            got += m_socket.readAll();
        }
        // Fewer than 8 bytes cannot hold the unit and function, and a cut-off frame is not used.
        // The default Answer comes back with answered false, which the other-unit and
        // connection-limit tests expect.
        if (got.size() < 8 || got.size() < 6 + word(got, 4))
            return answer;
        answer.bytes = got;
        answer.answered = true;
        if (word(got, 0) != transaction || word(got, 2) != 0 || quint8(got.at(6)) != unit)
            return Answer{}; // not the answer to this request: the checks below fail on it
        const int function = quint8(got.at(7));
        // An exception reply echoes the function with bit 7 set (0x83 for function 3) and carries
        // one code byte at offset 8.
        if (function == (quint8(pdu.at(0)) | 0x80)) {
            answer.exception = quint8(got.at(8));
            return answer;
        }
        // The byte count at offset 8 gives the register count: 2 bytes is one register, starting
        // at offset 9. Write replies leave values empty, and the tests compare bytes instead.
        if (function == 3 || function == 4) {
            const int count = quint8(got.at(8)) / 2;
            for (int i = 0; i < count; ++i)
                answer.values.append(word(got, 9 + 2 * i));
        }
        return answer;
    }

private:
    // One socket and one counter for the client's life, so transaction ids rise across every
    // request on that connection.
    QTcpSocket m_socket;
    quint16 m_transaction = 0;
};

// The real program playing the converter of a configuration, at a port the system chose.
class Simulator
{
public:
    // Kills a simulator still running, so a test that fails half-way does not leave the process
    // listening.
    ~Simulator() { stop(); }

    // Runs `simulate <folder> --port 0` plus options; port 0 lets the system pick a free port. It
    // then reads stderr for the listening line. It returns false if the program is absent, not
    // started within 10 s, ends before listening, or gives no such line within 20 s.
    bool start(const QString &folder, const QStringList &options = {})
    {
        if (cliProgram().isEmpty())
            return false;
        m_process.start(cliProgram(), QStringList{QStringLiteral("simulate"), folder, QStringLiteral("--port"),
                                                  QStringLiteral("0")} + options);
        if (!m_process.waitForStarted(10000))
            return false;
        // The listening line names the port.
        const QRegularExpression listening(QStringLiteral("on 127\\.0\\.0\\.1:(\\d+), unit"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            // Standard error accumulates, so a listening line that arrives in pieces still
            // matches, and err() can later show all of it as a failure message.
            m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
            const QRegularExpressionMatch m = listening.match(m_err);
            if (m.hasMatch()) {
                // The first capture is the port digits that follow 127.0.0.1.
                m_port = quint16(m.captured(1).toUInt());
                return true;
            }
            // A process that ended before listening has refused its input; returning now lets the
            // caller print err() without waiting out the 20 s.
            if (m_process.state() == QProcess::NotRunning)
                return false;
            // Sleeps at most 200 ms for more output rather than spinning, then matches again.
            m_process.waitForReadyRead(200);
        }
        return false;
    }
    quint16 port() const { return m_port; }
    // Reads any standard error that came since the last read before returning it, so notes printed
    // after the start also appear.
    QString err()
    {
        m_err += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_err;
    }

    // The lines written to standard output until `count` more have come (or the time is up).
    QStringList takeLines(int count, int waitMs = 5000)
    {
        // Gathers standard output until it holds `count` newlines or waitMs passes, then hands
        // back at most `count` complete lines. takeLines(n, 500) returning an empty list proves no
        // line came within half a second.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
            // Carriage returns are dropped, so CR LF output compares equal to the expected lines.
            m_out.remove(QLatin1Char('\r'));
            if (m_out.count(QLatin1Char('\n')) >= count || clock.elapsed() > waitMs)
                break;
            m_process.waitForReadyRead(100);
        }
        QStringList lines;
        // Only complete lines are taken. A partial last line, and any lines past `count`, stay in
        // m_out for the next call.
        while (lines.size() < count && m_out.contains(QLatin1Char('\n'))) {
            const int end = int(m_out.indexOf(QLatin1Char('\n')));
            lines.append(m_out.left(end));
            m_out.remove(0, end + 1);
        }
        return lines;
    }

    // Ends it as Ctrl+C does where the system can say so, and gives what it printed last.
    QString interrupt()
    {
#ifdef Q_OS_WIN
        // On Windows the process is killed outright and has no chance to print a summary; summary
        // skips itself there.
        m_process.kill();
#else
        ::kill(pid_t(m_process.processId()), SIGINT);
#endif
        // Waits for the exit, then collects the rest of standard output, where the closing summary
        // appears.
        m_process.waitForFinished(10000);
        m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        return m_out;
    }
    int exitCode() const { return m_process.exitCode(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // Kills rather than interrupts, used for cleanup only; a process already ended is left alone.
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
    // Everything read from standard error since start, never cleared.
    QString m_err;
    // Standard output not yet handed out by takeLines; interrupt returns it together with the
    // final output.
    QString m_out;
};

// A configuration folder with the fixture's map and the fixture's values file beside it.
struct Fixture
{
    // The folder and every file in it are removed when the Fixture is destroyed.
    QTemporaryDir dir;
    // Path of values.csv. It is always written, but the simulator reads it only when a test passes
    // it with --values.
    QString values;

    // By default this builds the fixture map, state register 300 and the hex values above; tests
    // override these to use another map, state register or values text.
    explicit Fixture(const ModbusMap &map = fixtureMap(), int stateRegister = StateRegister,
                     const QByteArray &valueText = fixtureValues())
    {
        writeProject(dir.path(), map, stateRegister);
        values = dir.filePath(QStringLiteral("values.csv"));
        QFile file(values);
        if (file.open(QIODevice::WriteOnly))
            file.write(valueText);
    }
    QString folder() const { return dir.path(); }
};

} // namespace

// Lets QVector<int> be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QVector<int>)

class TestCliSimulate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void requests_data();
    void requests();
    void writes_data();
    void writes();
    void refusedWriteChangesNothing();
    void unmappedZero_data();
    void unmappedZero();
    void valuesFile_data();
    void valuesFile();
    void slavesOffline();
    void counter();
    void anotherUnit();
    void frames_data();
    void frames();
    void connectionLimit();
    void summary();
    void refusedBeforeListening_data();
    void refusedBeforeListening();
    void notes();
    void monitorReadsItBack();
    void largestConfiguration();
};

// Stops the whole run at once when the program is missing, instead of every test failing in
// Simulator::start.
void TestCliSimulate::initTestCase()
{
    QVERIFY2(!cliProgram().isEmpty(), "SW40917-cli is not built beside the tests");
}

void TestCliSimulate::requests_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<int>("exception");
    QTest::addColumn<QVector<int>>("values");

    const QVector<int> none;
    // The write page: the slaves' input bytes as the map places them, by either read function.
    QTest::newRow("write page, high and low part") << readPdu(3, 200, 1) << 0 << QVector<int>{0x1112};
    QTest::newRow("write page, low part only") << readPdu(4, 201, 1) << 0 << QVector<int>{0x0013};
    QTest::newRow("write page, high part only") << readPdu(3, 202, 1) << 0 << QVector<int>{0x1400};
    QTest::newRow("write page, another slave") << readPdu(4, 210, 1) << 0 << QVector<int>{0x2322};
    // Register 211's low part is row 2 byte 5, but row 2 has 3 input bytes, so that part reads 0.
    // The high part, byte 3, gives 0x2300.
    QTest::newRow("write page, low part past the slave's count") << readPdu(3, 211, 1) << 0 << QVector<int>{0x2300};
    QTest::newRow("write page, a block") << readPdu(3, 200, 3) << 0 << QVector<int>{0x1112, 0x0013, 0x1400};
    // The read page before any write, and the slave-state register: all three present.
    QTest::newRow("read page, nothing written yet") << readPdu(3, 100, 4) << 0 << QVector<int>{0, 0, 0, 0};
    // One bit per present slave row. Rows 1, 2 and 3 set bits 0, 1 and 2, giving 7; slavesOffline
    // sees 0x0002 with row 2 alone.
    QTest::newRow("state register, function 3") << readPdu(3, StateRegister, 1) << 0 << QVector<int>{0x0007};
    QTest::newRow("state register, function 4") << readPdu(4, StateRegister, 1) << 0 << QVector<int>{0x0007};
    // Exceptions: address, function, count.
    QTest::newRow("unmapped register") << readPdu(3, 150, 1) << 2 << none;
    // 98 registers from 103 end at 200 and cover the gap 104 to 199. Without --unmapped zero, the
    // whole read is refused.
    QTest::newRow("a block over a gap") << readPdu(3, 103, 98) << 2 << none;
    // Registers 65535 and 65536; the second lies past the 16-bit address space.
    QTest::newRow("past the last address") << readPdu(3, 65535, 2) << 2 << none;
    // Functions 3 and 4 allow 1 to 125 registers, so 126 and 0 are refused with code 3.
    QTest::newRow("126 registers") << readPdu(3, 100, 126) << 3 << none;
    QTest::newRow("0 registers") << readPdu(4, 200, 0) << 3 << none;
    QTest::newRow("function 1") << readPdu(1, 200, 1) << 1 << none;
    // Function 5 gets a well-formed coil value, so only the function itself is refused.
    QTest::newRow("function 5") << readPdu(5, 100, 0xFF00) << 1 << none;
    QTest::newRow("function 23") << readPdu(23, 100, 1) << 1 << none;
    // Clients may write only the read page: the write page and the state register refuse functions
    // 6 and 16 with code 2.
    QTest::newRow("function 6 on the write page") << writeOnePdu(200, 1) << 2 << none;
    QTest::newRow("function 16 on the write page") << writeManyPdu(200, {1, 2}) << 2 << none;
    QTest::newRow("function 6 on the state register") << writeOnePdu(StateRegister, 0) << 2 << none;
    QTest::newRow("function 6 on an unmapped register") << writeOnePdu(150, 1) << 2 << none;
    // 124 registers do not fit a frame: the count alone says too many.
    QTest::newRow("function 16 of 124 registers") << writeManyPdu(100, {0, 0}).replace(3, 2, QByteArray::fromHex("007C"))
                                                  << 3 << none;
    // Byte count 3 for two registers, where 4 is needed.
    QTest::newRow("function 16, byte count not twice the count") << writeManyPdu(100, {1, 2}, 3) << 3 << none;
    // A trailing byte makes the PDU longer than function 3's five bytes; it is refused with code
    // 3, and the connection still serves.
    QTest::newRow("function 3 with a byte too many") << readPdu(3, 200, 1) + QByteArray(1, 0) << 3 << none;
}

// A fresh simulator with the values file for each row. After the row's one request, the same
// connection must still read 0x1112.
void TestCliSimulate::requests()
{
    QFETCH(QByteArray, pdu);
    QFETCH(int, exception);
    QFETCH(QVector<int>, values);
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values}), qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    const Answer answer = client.ask(pdu);
    QVERIFY2(answer.answered, qPrintable(answer.bytes.toHex(' ')));
    QCOMPARE(answer.exception, exception);
    QCOMPARE(answer.values, values);
    // The connection serves on after an exception.
    QCOMPARE(client.ask(readPdu(3, 200, 1)).values, QVector<int>{0x1112});
}

void TestCliSimulate::writes_data()
{
    QTest::addColumn<QByteArray>("pdu");
    // The read-back column reads from this address, by both read functions, after the write.
    QTest::addColumn<int>("address"); // the first register written
    QTest::addColumn<QVector<int>>("readBack");
    // Standard output lines, one per output byte whose value changed, in order.
    QTest::addColumn<QStringList>("lines");

    // Register 100 maps row 1 output bytes 1 and 2, so 0x5A3C sets byte 1 to 0x5A and byte 2 to
    // 0x3C.
    QTest::newRow("both parts") << writeOnePdu(100, 0x5A3C) << 100 << QVector<int>{0x5A3C}
                                << QStringList{"row 1, node 12, output byte 1: 0x00 -> 0x5A",
                                               "row 1, node 12, output byte 2: 0x00 -> 0x3C"};
    // Register 101 carries only byte 4. The 0xFF high part reaches no output byte, yet the
    // register reads back the whole 0xFF04 written.
    QTest::newRow("low part only") << writeOnePdu(101, 0xFF04) << 101 << QVector<int>{0xFF04}
                                   << QStringList{"row 1, node 12, output byte 4: 0x00 -> 0x04"};
    // Register 102's low part is byte 7, which receives 0x00, the value it already holds. No line
    // is printed for it, only for byte 8.
    QTest::newRow("high part, low part unchanged") << writeOnePdu(102, 0x0100) << 102 << QVector<int>{0x0100}
                                                   << QStringList{"row 2, node 7, output byte 8: 0x00 -> 0x01"};
    // Register 103's low part is row 3 byte 3, past its 2 output bytes. A line is still printed,
    // with that note.
    QTest::newRow("low part past the slave's count")
        << writeOnePdu(103, 0x0102) << 103 << QVector<int>{0x0102}
        << QStringList{"row 3, node 30, output byte 2: 0x00 -> 0x01",
                       "row 3, node 30, output byte 3: 0x00 -> 0x02 (past the slave's 2 output bytes: no slave gets it)"};
    // Registers 101, 102 and 103 belong to rows 1, 2 and 3. In each, the part written as 0x00 is
    // unchanged, so each gives one line.
    QTest::newRow("function 16 over three slaves")
        << writeManyPdu(101, {0x0009, 0x0700, 0xAB00}) << 101 << QVector<int>{0x0009, 0x0700, 0xAB00}
        << QStringList{"row 1, node 12, output byte 4: 0x00 -> 0x09", "row 2, node 7, output byte 8: 0x00 -> 0x07",
                       "row 3, node 30, output byte 2: 0x00 -> 0xAB"};
}

// Started without a values file: only the output lines and the read page matter here.
void TestCliSimulate::writes()
{
    QFETCH(QByteArray, pdu);
    QFETCH(int, address);
    QFETCH(QVector<int>, readBack);
    QFETCH(QStringList, lines);
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder()), qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    const Answer answer = client.ask(pdu);
    QVERIFY(answer.answered);
    QCOMPARE(answer.exception, 0);
    // Function 6 echoes the request, function 16 gives its start and count.
    if (pdu.at(0) == 6)
        QCOMPARE(answer.bytes.mid(7), pdu);
    else
        QCOMPARE(answer.bytes.mid(7), pdu.left(5));
    QCOMPARE(simulator.takeLines(int(lines.size())), lines);
    // Both read functions must return the written values, so the read page holds what function 6
    // or 16 stored.
    for (int function : {3, 4})
        QCOMPARE(client.ask(readPdu(function, address, int(readBack.size()))).values, readBack);
    // The same value again changes no byte: no line.
    QCOMPARE(client.ask(pdu).exception, 0);
    QCOMPARE(client.ask(readPdu(3, 100, 1)).exception, 0);
    // After a repeat of the same write, half a second with no line shows that unchanged bytes are
    // not reported.
    QCOMPARE(simulator.takeLines(1, 500), QStringList());
}

void TestCliSimulate::refusedWriteChangesNothing()
{
    // A write that reaches past the read page into the gap is refused whole: not its first register either.
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder()), qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    // Registers 103 and 104: 104 lies in the gap, so the write is refused with code 2. Register
    // 103 must still read 0, and no output line appears.
    QCOMPARE(client.ask(writeManyPdu(103, {0x7777, 0x7777})).exception, 2);
    QCOMPARE(client.ask(readPdu(3, 103, 1)).values, QVector<int>{0});
    QCOMPARE(simulator.takeLines(1, 500), QStringList());
}

void TestCliSimulate::unmappedZero_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<int>("exception");
    QTest::addColumn<QVector<int>>("values");
    // 98 registers from 103 to 200. Register 103 reads 0 (nothing written), 104 to 199 are
    // unmapped and read 0 under --unmapped zero, and the last, register 200, reads 0x1112.
    QVector<int> span(98, 0);
    span[97] = 0x1112;
    QTest::newRow("a block over a gap") << readPdu(3, 103, 98) << 0 << span;
    // Registers 150 to 159 are all in the gap. Zero-filling does not apply when no register of the
    // block is mapped, so code 2 still comes back.
    QTest::newRow("no mapped register at all") << readPdu(3, 150, 10) << 2 << QVector<int>();
    // --unmapped zero leaves writes as they were: a write reaching into the gap is refused.
    QTest::newRow("writes stay strict") << writeManyPdu(103, {1, 2}) << 2 << QVector<int>();
}

void TestCliSimulate::unmappedZero()
{
    QFETCH(QByteArray, pdu);
    QFETCH(int, exception);
    QFETCH(QVector<int>, values);
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--unmapped"), QStringLiteral("zero"),
                                                 QStringLiteral("--values"), fixture.values}),
             qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    const Answer answer = client.ask(pdu);
    QCOMPARE(answer.exception, exception);
    QCOMPARE(answer.values, values);
}

void TestCliSimulate::valuesFile_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<int>("register200"); // row 1, bytes 1 and 2
    // No header line and decimal values: 17 and 18 are 0x11 and 0x12, giving 0x1112.
    QTest::newRow("no header, decimal") << QByteArray("1,1,17\n1,2,18\n") << 0x1112;
    // A byte order mark, CR LF, spaces around fields and a blank line are all accepted. Only byte
    // 2 is given (0x7F); byte 1 is unlisted and reads 0, giving 0x007F.
    QTest::newRow("spreadsheet: byte order mark, CR LF, blanks")
        << QByteArray("\xEF\xBB\xBFrow,byte,value\r\n 1 , 2 , 0x7F \r\n\r\n") << 0x007F;
    // Only row 2 is listed, so both bytes of register 200, from row 1, read 0.
    QTest::newRow("bytes not listed read 0") << QByteArray("2,1,1\n") << 0;
}

// The Fixture is built with this row's values text in place of the hex fixture values.
void TestCliSimulate::valuesFile()
{
    QFETCH(QByteArray, values);
    QFETCH(int, register200);
    Fixture fixture(fixtureMap(), StateRegister, values);
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values}), qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    QCOMPARE(client.ask(readPdu(3, 200, 1)).values, QVector<int>{register200});
}

void TestCliSimulate::slavesOffline()
{
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values,
                                                 QStringLiteral("--slaves-offline"), QStringLiteral("1,3")}),
             qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    // Row 2 alone is present: bit 1. The absent slaves' inputs read 0, the present one's its values.
    QCOMPARE(client.ask(readPdu(3, StateRegister, 1)).values, QVector<int>{0x0002});
    // Register 200 (row 1) and register 205 (row 3) read 0 although the values file sets their
    // bytes.
    QCOMPARE(client.ask(readPdu(3, 200, 1)).values, QVector<int>{0});
    QCOMPARE(client.ask(readPdu(3, 205, 1)).values, QVector<int>{0});
    // Register 210 is row 2, byte 3 high and byte 2 low: 0x23 and 0x22.
    QCOMPARE(client.ask(readPdu(3, 210, 1)).values, QVector<int>{0x2322});
}

void TestCliSimulate::counter()
{
    // Each input byte counts from its own number, once a second: both halves of a register move together.
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder()), qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    const QVector<int> first = client.ask(readPdu(3, 200, 1)).values;
    QCOMPARE(first.size(), 1);
    // With no values file, byte n of a row holds n plus the elapsed seconds, modulo 256. Byte 1
    // gives the seconds; & 0xFF keeps a wrapped byte 1 of 0 at 255. If register 200 reads 0x0405,
    // seconds = 3 and byte 2 must be 5.
    const int seconds = ((first[0] >> 8) - 1) & 0xFF;
    QCOMPARE(first[0] & 0xFF, (2 + seconds) & 0xFF);
    // A little over a second, so at least one tick has passed; the next check accepts one to three
    // ticks.
    QTest::qWait(1100);
    const QVector<int> later = client.ask(readPdu(3, 200, 3)).values;
    QCOMPARE(later.size(), 3);
    const int laterSeconds = ((later[0] >> 8) - 1) & 0xFF;
    QVERIFY2(laterSeconds > seconds && laterSeconds <= seconds + 3, qPrintable(QString::number(laterSeconds)));
    QCOMPARE(later[0] & 0xFF, (2 + laterSeconds) & 0xFF);
    // Register 201's low part is byte 3, so 3 + s. Register 202's high part is byte 4, so (4 + s)
    // shifted into the high byte.
    QCOMPARE(later[1], (3 + laterSeconds) & 0xFF);
    QCOMPARE(later[2], ((4 + laterSeconds) & 0xFF) << 8);
}

void TestCliSimulate::anotherUnit()
{
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--unit"), QStringLiteral("5"), QStringLiteral("--values"),
                                                 fixture.values}),
             qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    // Started as unit 5, the simulator answers none of units 1, 0 or 255 within 500 ms, and the
    // connection stays open.
    for (quint8 unit : {quint8(1), quint8(0), quint8(255)})
        QVERIFY(!client.ask(readPdu(3, 200, 1), unit, 500).answered);
    // The connection stays and its own unit is answered.
    QCOMPARE(client.ask(readPdu(3, 200, 1), 5).values, QVector<int>{0x1112});
}

void TestCliSimulate::frames_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces"); // sent one after the other, 300 ms apart
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("dropped");      // the simulator closes the connection
    QTest::addColumn<bool>("afterTimeout"); // ... only once the answer time-out (2 s) has passed

    // A 12-byte frame, transaction 1, unit 1, reading register 200. Every row below cuts or alters
    // this frame.
    const QByteArray request = frame(1, 1, readPdu(3, 200, 1));
    // Cut inside the header (3 bytes), then after the function byte (bytes 3 to 7), then the rest.
    // The simulator must join the pieces into one request.
    QTest::newRow("in three pieces") << QList<QByteArray>{request.left(3), request.mid(3, 5), request.mid(8)} << 1
                                     << false << false;
    // Two frames in one write give two 11-byte answers. Only the first is compared byte by byte.
    QTest::newRow("two requests in one piece") << QList<QByteArray>{request + frame(2, 1, readPdu(4, 200, 1))} << 2
                                               << false << false;
    // 9 of the 12 bytes, then nothing: the connection is closed only after the answer time-out.
    QTest::newRow("half a frame, then silence") << QList<QByteArray>{request.left(9)} << 0 << true << true;
    QTest::newRow("half a header, then silence") << QList<QByteArray>{request.left(4)} << 0 << true << true;
    // The whole frame is answered, then the trailing 9 bytes wait out the time-out like a half
    // frame.
    QTest::newRow("a whole frame, then half of one") << QList<QByteArray>{request + request.left(9)} << 1 << true
                                                     << true;
    QByteArray otherProtocol = request;
    // Byte 3 is the low byte of the protocol field, making it 1 instead of 0. The connection is
    // closed without waiting.
    otherProtocol[3] = 1;
    QTest::newRow("protocol 1") << QList<QByteArray>{otherProtocol} << 0 << true << false;
    QByteArray tooLong = request;
    tooLong[4] = 1; // length 262: more than a PDU holds
    QTest::newRow("length past the largest frame") << QList<QByteArray>{tooLong} << 0 << true << false;
    // Header plus unit byte only: 7 bytes, with the length low byte set to 1.
    QByteArray noFunction = request.left(7);
    noFunction[5] = 1; // length 1: the unit alone
    QTest::newRow("length without a function") << QList<QByteArray>{noFunction} << 0 << true << false;
}

void TestCliSimulate::frames()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, answers);
    QFETCH(bool, dropped);
    QFETCH(bool, afterTimeout);
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values}), qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    QTcpSocket &socket = client.socket();
    QElapsedTimer clock;
    // The clock restarts after each piece, so closing time counts from the last piece sent.
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            QTest::qWait(300);
        socket.write(pieces.at(i));
        socket.flush();
        clock.start();
    }
    QByteArray got;
    qint64 closedAfter = -1;
    // Polls every 50 ms for up to 5 s, noting when the socket leaves the connected state. When no
    // close is expected, it stops as soon as all answers are in.
    while (clock.elapsed() < 5000) {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            closedAfter = clock.elapsed();
            break;
        }
        if (!dropped && got.size() >= 11 * answers)
            break;
        socket.waitForReadyRead(50);
        got += socket.readAll();
    }
    // A final read collects any bytes that arrived together with the close.
    got += socket.readAll();
    QCOMPARE(got.size(), 11 * answers);
    if (answers > 0)
        QCOMPARE(got.left(11), QByteArray::fromHex("0001 0000 0005 01 03 02 1112"));
    QCOMPARE(closedAfter >= 0, dropped);
    // 1500 ms separates an immediate close from one after the 2 s time-out.
    if (dropped && afterTimeout)
        QVERIFY2(closedAfter >= 1500, qPrintable(QString::number(closedAfter)));
    if (dropped && !afterTimeout)
        QVERIFY2(closedAfter < 1500, qPrintable(QString::number(closedAfter)));
    // The simulator serves the next client as before.
    Client next;
    // A new client proves a dropped or broken connection left the simulator serving.
    QVERIFY(next.connectTo(simulator.port()));
    QCOMPARE(next.ask(readPdu(3, 200, 1)).values, QVector<int>{0x1112});
}

void TestCliSimulate::connectionLimit()
{
    Fixture fixture;
    Simulator simulator;
    // Every one of 16 clients is answered, each connected and asked in turn.
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values, QStringLiteral("--verbose")}),
             qPrintable(simulator.err()));
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 16; ++i) {
        clients.push_back(std::make_unique<Client>());
        QVERIFY(clients.back()->connectTo(simulator.port()));
        QCOMPARE(clients.back()->ask(readPdu(3, 200, 1)).values, QVector<int>{0x1112});
    }
    // The seventeenth is closed at once, unanswered.
    Client extra;
    // The TCP connect succeeds, but no answer comes within 2 s and the socket must be closed
    // within 3 s.
    QVERIFY(extra.connectTo(simulator.port()));
    QVERIFY(!extra.ask(readPdu(3, 200, 1), 1, 2000).answered);
    QTRY_COMPARE_WITH_TIMEOUT(extra.socket().state(), QAbstractSocket::UnconnectedState, 3000);
    // Every one of the sixteen is still served; one gone, a new one is taken.
    for (const auto &c : clients)
        QCOMPARE(c->ask(readPdu(4, 201, 1)).values, QVector<int>{0x0013});
    // Closing one of the sixteen frees a place. The 300 ms wait lets the simulator see the close
    // before the replacement connects.
    clients.front()->socket().disconnectFromHost();
    clients.erase(clients.begin());
    QTest::qWait(300);
    Client replacement;
    QVERIFY(replacement.connectTo(simulator.port()));
    QVERIFY2(replacement.ask(readPdu(3, 200, 1)).answered, qPrintable(simulator.err()));
}

void TestCliSimulate::summary()
{
#ifdef Q_OS_WIN
    QSKIP("Ctrl+C cannot be sent to a console program from here on Windows");
#else
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values}), qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    // Four requests: a good read, a read of unmapped 150, a write to 100, and a read for unit 9.
    // The exception reply counts as answered, which makes 3; unit 9 is counted apart.
    QCOMPARE(client.ask(readPdu(3, 200, 1)).exception, 0);
    QCOMPARE(client.ask(readPdu(3, 150, 1)).exception, 2);
    QCOMPARE(client.ask(writeOnePdu(100, 0x0101)).exception, 0);
    QVERIFY(!client.ask(readPdu(3, 200, 1), 9, 300).answered);
    const QString out = simulator.interrupt();
    // SIGINT must end the simulator with exit code 0 after it prints the summary line.
    QCOMPARE(simulator.exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("4 requests, 3 answered, 1 exceptions, 1 writes, 1 for another unit")),
             qPrintable(out));
#endif
}

void TestCliSimulate::refusedBeforeListening_data()
{
    // Adds the columns fetched later as arguments, code, outContains and errContains. FOLDER,
    // VALUES and PORT in the arguments are placeholders, replaced in the test.
    addUsageColumns();
    QTest::addColumn<QByteArray>("values"); // the values file's text
    QTest::addColumn<bool>("brokenSlaveList");

    const QByteArray good = fixtureValues();
    const QStringList base{"simulate", "FOLDER", "--port", "PORT"};
    QTest::newRow("row past the slave list") << base + QStringList{"--values", "VALUES"} << 1 << "" << "line 2: row 4 is not in the slave list (1 to 3)"
                                             << QByteArray("row,byte,value\n4,1,1\n") << false;
    QTest::newRow("byte past the slave's inputs")
        << base + QStringList{"--values", "VALUES"} << 1 << "" << "line 1: slave row 2 has 3 input bytes: byte 4 is not one of them"
        << QByteArray("2,4,1\n") << false;
    QTest::newRow("value past 255") << base + QStringList{"--values", "VALUES"} << 1 << "" << "line 1: value 256 is not 0 to 255"
                                    << QByteArray("1,1,256\n") << false;
    QTest::newRow("a byte twice") << base + QStringList{"--values", "VALUES"} << 1 << "" << "line 3: row 1, byte 1 is given twice"
                                  << QByteArray("1,1,1\n\n1,1,2\n") << false;
    QTest::newRow("no value column") << base + QStringList{"--values", "VALUES"} << 1 << "" << "line 1: expected row,byte,value"
                                     << QByteArray("1,1\n") << false;
    // none.csv is never written in the fixture folder.
    QTest::newRow("no such values file") << base + QStringList{"--values", "FOLDER/none.csv"} << 1 << "" << "none.csv" << good
                                         << false;
    QTest::newRow("offline row 4") << base + QStringList{"--slaves-offline", "1,4"} << 1 << ""
                                   << "Offline slave 4 is not a row of the slave list (1 to 3)" << good << false;
    QTest::newRow("host no address") << base + QStringList{"--host", "plc.example"} << 1 << "" << "plc.example is no IP address"
                                     << good << false;
    // PORT is the port held by the test's own server. With the input otherwise valid, the
    // simulator reaches listening and fails there.
    QTest::newRow("port in use") << base << 1 << "" << "Cannot listen on 127.0.0.1:" << good << false;
    // The test overwrites DNET_Net.xml with a row whose input count is not a number.
    QTest::newRow("slave list the compile refuses") << base << 1 << "" << "DNET_Net.xml" << good << true;
    // Bad option values exit with code 2 and usage text: port 65536, an --unmapped value other
    // than zero, and unit 256.
    QTest::newRow("port 65536") << QStringList{"simulate", "FOLDER", "--port", "65536"} << 2 << "" << "Usage" << good << false;
    QTest::newRow("unmapped other") << QStringList{"simulate", "FOLDER", "--unmapped", "none"} << 2 << "" << "Usage" << good
                                    << false;
    QTest::newRow("unit 256") << QStringList{"simulate", "FOLDER", "--unit", "256"} << 2 << "" << "Usage" << good << false;
    QTest::newRow("no folder") << QStringList{"simulate", "/nonexistent/folder"} << 1 << "" << "Not a configuration folder"
                               << good << false;
    // Help exits 0 and prints on standard output a text that mentions exception 2.
    QTest::newRow("help") << QStringList{"simulate", "--help"} << 0 << "exception 2" << "" << good << false;
}

void TestCliSimulate::refusedBeforeListening()
{
    // In this process: a refusal returns before any listening, so the command comes back at once. The
    // port given is held here, so a command that went on to listen would fail on it with another message.
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    QFETCH(QByteArray, values);
    QFETCH(bool, brokenSlaveList);
    Fixture fixture(fixtureMap(), StateRegister, values);
    // Replaces the slave list after writeProject, so only DNET_Net.xml is broken.
    if (brokenSlaveList) {
        QFile list(fixture.dir.filePath(QStringLiteral("DNET_Net.xml")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("<DNET_Net><row ID=\"1\" NB_IN=\"four\" NB_OUT=\"2\"/></DNET_Net>");
    }
    // Listens on a system-chosen local port so PORT names a port already in use.
    QTcpServer held;
    QVERIFY(held.listen(QHostAddress::LocalHost, 0));
    // Substitutes the fixture folder, values path and held port into every argument.
    for (QString &a : arguments) {
        a.replace(QStringLiteral("FOLDER"), fixture.folder());
        a.replace(QStringLiteral("VALUES"), fixture.values);
        a.replace(QStringLiteral("PORT"), QString::number(held.serverPort()));
    }
    const CliRun r = runCli(arguments);
    QCOMPARE(r.code, code);
    QVERIFY2(r.out.contains(outContains), qPrintable(r.out));
    QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
    // On any refusal, standard error must not contain the "Simulating" text.
    if (code != 0)
        QVERIFY2(!r.err.contains(QStringLiteral("Simulating")), qPrintable(r.err));
}

void TestCliSimulate::notes()
{
    // The state register on a register of the map: said once at the start, and the state register answers.
    ModbusMap map = fixtureMap();
    // State register 200 is also the fixture map's register 200 (row 1, bytes 1 and 2).
    Fixture fixture(map, 200);
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values}), qPrintable(simulator.err()));
    QVERIFY2(simulator.err().contains(QStringLiteral(
                 "Register 200 is both the slave-state register and a register of the map: the simulator answers "
                 "the slave-state register there.")),
             qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    // The state register wins: 0x0007 for three present rows, not the values file's 0x1112.
    QCOMPARE(client.ask(readPdu(3, 200, 1)).values, QVector<int>{0x0007});
    // Even after a request to 200, the note has appeared only once.
    QCOMPARE(simulator.err().count(QStringLiteral("Register 200")), 1);
}

void TestCliSimulate::monitorReadsItBack()
{
    // The project's own monitor against the simulator: the write page with the values given, the read page
    // with what the client wrote, the state register with the slave set absent. The monitor reads across
    // gaps of a few registers to save requests (200 to 211 in one), so the gaps must read as 0.
    Fixture fixture;
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values,
                                                 QStringLiteral("--slaves-offline"), QStringLiteral("2"),
                                                 QStringLiteral("--unmapped"), QStringLiteral("zero")}),
             qPrintable(simulator.err()));
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    // Writes 0x0102, 0x0304, 0x0506 and 0x0708 to read-page registers 100 to 103.
    QCOMPARE(client.ask(writeManyPdu(100, {0x0102, 0x0304, 0x0506, 0x0708})).exception, 0);
    const CliRun r = runCli({QStringLiteral("monitor"), fixture.folder(), QStringLiteral("--host"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(simulator.port()),
                             QStringLiteral("--once"), QStringLiteral("--csv")});
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    // State 5 sets bits 0 and 2: rows 1 and 3, with row 2 offline. Reads 258, 772, 1286 and 1800
    // are the four written words. Write 4370 is 0x1112, 19 is 0x13, 5120 is 0x1400 and 12594 is
    // 0x3132. Registers 210 and 211 are row 2's, so they read 0. The reference is 400001 plus the
    // index.
    const QStringList expected{
        QStringLiteral("page,index,reference,slave,high byte,low byte,value,error,state"),
        QStringLiteral("state,300,400301,,,,5,,ok"),
        QStringLiteral("read,100,400101,12,1,2,258,,ok"),
        QStringLiteral("read,101,400102,12,,4,772,,ok"),
        QStringLiteral("read,102,400103,7,8,7,1286,,ok"),
        QStringLiteral("read,103,400104,30,2,3,1800,,ok"),
        QStringLiteral("write,200,400201,12,1,2,4370,,ok"),
        QStringLiteral("write,201,400202,12,,3,19,,ok"),
        QStringLiteral("write,202,400203,12,4,,5120,,ok"),
        QStringLiteral("write,205,400206,30,1,2,12594,,ok"),
        QStringLiteral("write,210,400211,7,3,2,0,,ok"),
        QStringLiteral("write,211,400212,7,3,5,0,,ok"),
    };
    // SkipEmptyParts drops the empty piece after the final newline, and CR is removed so CR LF
    // output compares equal.
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.remove(QLatin1Char('\r'));
    QCOMPARE(lines, expected);
}

void TestCliSimulate::largestConfiguration()
{
    // Both pages of 6144 registers, every input byte its own value: the monitor's 99 requests and this
    // client's reads of each page in blocks of 125 give every register right.
    QByteArray values;
    // 24 × 256 = 6144 lines: every input byte of the largest map, in decimal.
    for (int row = 1; row <= 24; ++row)
        for (int byte = 1; byte <= 256; ++byte)
            values += QByteArray::number(row) + ',' + QByteArray::number(byte) + ',' +
                      QByteArray::number(largestValue(row, byte)) + '\n';
    const ModbusMap map = largestMap();
    // State register 20000 lies outside both pages, 0 to 12287, so it overlaps no mapped register.
    Fixture fixture(map, 20000, values);
    Simulator simulator;
    QVERIFY2(simulator.start(fixture.folder(), {QStringLiteral("--values"), fixture.values}), qPrintable(simulator.err()));
    const auto expected = [](int address) {
        if (address < 6144)
            return 0; // the read page: nothing written
        // For a write-page address, the slave is (address − 6144) / 256 and its register is the
        // remainder. Address 6144 + 256 + 1 gives slave 1 and k = 1: row 2, bytes 3 and 4.
        const int s = (address - 6144) / 256;
        const int k = (address - 6144) % 256;
        if (k >= 128)
            return 0; // registers of no byte
        return (largestValue(s + 1, 2 * k + 1) << 8) | largestValue(s + 1, 2 * k + 2);
    };
    Client client;
    QVERIFY(client.connectTo(simulator.port()));
    // Blocks of 125, the most a read allows, across both pages: 12288 registers take 99 requests,
    // the last of 12288 − 98 × 125 = 38.
    for (int start = 0; start < 2 * 6144; start += 125) {
        const int count = std::min(125, 2 * 6144 - start);
        const QVector<int> got = client.ask(readPdu(3, start, count)).values;
        QCOMPARE(got.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(got.at(i), expected(start + i));
    }
    const CliRun r = runCli({QStringLiteral("monitor"), fixture.folder(), QStringLiteral("--host"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(simulator.port()),
                             QStringLiteral("--once"), QStringLiteral("--csv")});
    QCOMPARE(r.code, 0);
    // The monitor's standard error must report "100 of 100".
    QVERIFY2(r.err.contains(QStringLiteral("100 of 100")), qPrintable(r.err));
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line, the state line, and one line for each of the 12288 registers.
    QCOMPARE(lines.size(), 1 + 1 + 2 * 6144);
    // 24 slaves: the 16 bits of the state register all set.
    QCOMPARE(lines.at(1).trimmed(), QStringLiteral("state,20000,420001,,,,65535,,ok"));
    // Field 1 is the index, field 6 the value and field 8 the state. Each register's value must
    // match expected, and every state must be ok.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).trimmed().split(QLatin1Char(','));
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields.at(6).toInt(), expected(fields.at(1).toInt()));
        QCOMPARE(fields.at(8), QStringLiteral("ok"));
    }
}

QTEST_GUILESS_MAIN(TestCliSimulate)
#include "tst_cli_simulate.moc"
