// The simulator (`SW40917-cli simulate`, the real program) serving the largest configuration: both pages of
// 6144 registers, 24 slaves of 256 bytes each way.
//  1. The monitor's poll (RegisterPoller, 99 requests of the map and the state register's one) on
//     127.0.0.1: the time from the first request to the last answer, over 21 polls.
//  2. Load: 16 clients polling the whole map at once, each its own connection and thread, for the given
//     seconds (60 by default): the answers checked against the values given, requests a second, and the
//     simulator's resident memory each second (Linux: /proc/PID/status), first, largest and last.
//
// Usage: bench_simulator [LOAD_SECONDS]

#include "BenchSupport.h"
#include "PlatformServices.h"
#include "documents/DnetNetDocument.h"
#include "documents/ParGenDocument.h"
#include "monitor/MonitorTable.h"
#include "monitor/RegisterPoller.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// 24 slaves of 256 bytes each way make 24 × 256 = 6144 registers on each of the two pages.
constexpr int Slaves = 24;
constexpr int Bytes = 256;
constexpr int PerPage = Slaves * Bytes; // 6144 a page: 128 registers of two bytes a slave, then 128 of none

quint8 inputValue(int row, int byte)
{
    // Gives a fixed byte for a row (slave, counted from 1) and a byte (counted from 1).
    // writeProject writes it into values.csv, and expected recomputes it to check the answers.
    // Example: row 2, byte 7 gives (74 + 35) & 0xFF = 109.
    return quint8((row * 37 + byte * 5) & 0xFF);
}

// The value the simulator gives a register of the largest map: the read page reads 0 (nothing written).
int expected(int address)
{
    if (address < PerPage)
        return 0;
    // Above the read page, s is the slave and k is the register within its 256. Example: address
    // 6144 + 256 + 3 gives s = 1 and k = 3, so bytes 7 and 8 of row 2: 109 << 8 | 114 = 28018.
    const int s = (address - PerPage) / Bytes;
    const int k = (address - PerPage) % Bytes;
    // The second 128 registers of each slave carry no byte, so they read 0.
    if (k >= Bytes / 2)
        return 0;
    return (inputValue(s + 1, 2 * k + 1) << 8) | inputValue(s + 1, 2 * k + 2);
}

ModbusMap largestMap()
{
    ModbusMap map;
    // Each slave gets 256 bytes each way. On each page its first 128 registers take bytes 2k+1 and
    // 2k+2, and the other 128 take none. Indexes are (page - 1) * PerPage + s * 256 + k, so slave
    // s holds 256 consecutive addresses of its page, matching the arithmetic in expected.
    for (int s = 0; s < Slaves; ++s) {
        map.appendSlave(QString::number(s + 1), Bytes, Bytes);
        for (int page : {ModbusMap::Read, ModbusMap::Write})
            for (int k = 0; k < Bytes / 2; ++k)
                map.appendRegister(s, page, {QString::number((page - 1) * PerPage + s * Bytes + k), 2 * k + 1, 2 * k + 2});
        for (int page : {ModbusMap::Read, ModbusMap::Write})
            for (int k = Bytes / 2; k < Bytes; ++k)
                map.appendRegister(s, page, {QString::number((page - 1) * PerPage + s * Bytes + k), 0, 0});
    }
    return map;
}

void writeProject(const QString &folder, const ModbusMap &map)
{
    ParGenValues values = ParGenDocument::missingFileValues();
    // The state register goes at 20000, the same address the monitor table is built with below.
    values.MTCPs_DN_State = QStringLiteral("20000");
    ParGenDocument::save(values, folder + QStringLiteral("/ParGen.xml"));
    QList<DnetSlaveRow> slaves;
    for (const TDNET_Slave &s : map.slaves())
        slaves.append({s.ID, QString::number(s.Num_Byte_IN), QString::number(s.Num_Byte_OUT), s.Mnemonic});
    DnetNetDocument::save(slaves, folder + QStringLiteral("/DNET_Net.xml"));
    map.saveRegisters(folder + QStringLiteral("/DefReg.xml"));
    QFile file(folder + QStringLiteral("/values.csv"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the values file");
    // Writes one line row,byte,value for each slave byte, 24 × 256 = 6144 lines, with rows and
    // bytes counted from 1 as inputValue takes them.
    for (int row = 1; row <= Slaves; ++row)
        for (int byte = 1; byte <= Bytes; ++byte)
            file.write(QByteArray::number(row) + ',' + QByteArray::number(byte) + ',' +
                       QByteArray::number(inputValue(row, byte)) + '\n');
}

QString cliProgram()
{
    // The build's program folder is tried before the benchmark's own folder; qFatal ends the run
    // if neither holds the program.
    for (const QString &folder : {QCoreApplication::applicationDirPath() + QStringLiteral("/../program"),
                                  QCoreApplication::applicationDirPath()}) {
        const QFileInfo candidate(folder + QStringLiteral("/SW40917-cli"));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    qFatal("SW40917-cli not found beside the benchmarks");
    return QString();
}

// Resident memory of a process in KiB; 0 where the system does not say.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   51200 kB" yields 51200: the label is cut off, the blanks are
    // trimmed and the first word is read. The result is 0 if the file cannot be opened or has no
    // such line.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// One client of the load: reads the whole map in requests of 125 registers, again and again, and checks
// every value.
class LoadClient : public QThread
{
public:
    LoadClient(quint16 port, const std::atomic<bool> &stop)
        : m_port(port)
        , m_stop(stop)
    {}
    // Only the client's thread writes these counters, and main reads them after wait(). They count
    // answers received, answers with at least one wrong value, and failures (connect or read
    // timeout), each failure ending the client.
    qint64 requests = 0;
    qint64 wrong = 0;
    qint64 failed = 0;

protected:
    void run() override
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (!socket.waitForConnected(5000)) {
            ++failed;
            return;
        }
        quint16 transaction = 0;
        while (!m_stop.load()) {
            // One pass reads all 12288 addresses of both pages in requests of 125 registers: 98
            // full ones and a last one of 38, 99 in all. The stop flag is checked between
            // requests, so a client ends after its current answer.
            for (int start = 0; start < 2 * PerPage && !m_stop.load(); start += 125) {
                const int count = std::min(125, 2 * PerPage - start);
                QByteArray request;
                ++transaction;
                // Builds a Modbus TCP frame: transaction id, protocol 0, length 6, unit 1,
                // function 3 (read holding registers), then start and count as big-endian 16-bit
                // values. The count fits its low byte because it is at most 125.
                for (int v : {transaction >> 8, transaction & 0xFF, 0, 0, 0, 6, 1, 3, start >> 8, start & 0xFF, 0, count})
                    request.append(char(v));
                socket.write(request);
                QByteArray answer;
                // The answer is 9 header bytes plus two per register. Reads accumulate until that
                // many have arrived, since only one request is outstanding at a time. Five seconds
                // of silence counts as a failure and ends the thread.
                while (answer.size() < 9 + 2 * count) {
                    if (!socket.waitForReadyRead(5000)) {
                        ++failed;
                        return;
                    }
                    answer += socket.readAll();
                }
                ++requests;
                for (int i = 0; i < count; ++i) {
                    const int value = (quint8(answer.at(9 + 2 * i)) << 8) | quint8(answer.at(10 + 2 * i));
                    // At most one wrong value is counted per answer, because the first mismatch
                    // stops the check of that answer.
                    if (value != expected(start + i)) {
                        ++wrong;
                        break;
                    }
                }
            }
        }
    }

private:
    quint16 m_port;
    // Refers to main's flag, which must outlive the thread. main sets it, then waits for every
    // client before the flag goes out of scope.
    const std::atomic<bool> &m_stop;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Defaults to 60 s. A 0, a negative number, or text that is not a number skips the load loop,
    // so no memory samples are taken.
    const int loadSeconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    QTemporaryDir dir;
    const ModbusMap map = largestMap();
    writeProject(dir.path(), map);

    QProcess simulator;
    // Port 0 leaves the choice of port to the simulator; the loop below reads it from the
    // listening line.
    simulator.start(cliProgram(), {QStringLiteral("simulate"), dir.path(), QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--values"), dir.path() + QStringLiteral("/values.csv")});
    if (!simulator.waitForStarted(10000))
        qFatal("the simulator did not start");
    QString err;
    quint16 port = 0;
    const QRegularExpression listening(QStringLiteral("on 127\\.0\\.0\\.1:(\\d+), unit"));
    QElapsedTimer waited;
    waited.start();
    // Waits in 100 ms steps, gathering standard error until the line naming the port appears. If
    // 30 s pass without it, or the simulator ends, the run stops and prints what the simulator
    // wrote.
    while (port == 0) {
        // The listening line comes on standard error, which waitForReadyRead does not watch.
        simulator.waitForReadyRead(100);
        err += QString::fromLocal8Bit(simulator.readAllStandardError());
        if (waited.elapsed() > 30000 || simulator.state() == QProcess::NotRunning)
            qFatal("the simulator does not listen: %s", qPrintable(err));
        const QRegularExpressionMatch m = listening.match(err);
        if (m.hasMatch())
            port = quint16(m.captured(1).toUInt());
    }
    const qint64 pid = simulator.processId();
    out << "simulator: largest map (2 x " << PerPage << " registers), RSS at start " << residentKiB(pid) << " KiB\n";
    out.flush();

    // 1. The monitor's poll.
    {
        MonitorTable table;
        // Builds the table from the same map, with the state register at 20000 as written into
        // ParGen.xml.
        table.build(map, 20000);
        const std::unique_ptr<ModbusTransportFactory> factory = createModbusTransportFactory();
        RegisterPoller poller(factory->create(), table);
        PollSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.periodMs = 100;
        QSignalSpy spy(&poller, &RegisterPoller::pollFinished);
        poller.start(settings);
        constexpr int Polls = 21;
        // Each wait allows 30 s for the next poll to end; the spy collects all 21 results.
        while (spy.size() < Polls)
            if (!spy.wait(30000))
                qFatal("no poll ended");
        poller.stop();
        std::vector<qint64> ms;
        int requests = 0;
        bool allAnswered = true;
        for (const QList<QVariant> &signal : spy) {
            const PollSummary summary = signal.first().value<PollSummary>();
            // The request count comes from the last poll. allAnswered stays true only if every one
            // of the 21 polls reports all its requests answered.
            requests = summary.requests;
            ms.push_back(summary.elapsedMs);
            allAnswered = allAnswered && summary.allAnswered();
        }
        // After stopping, every register row except the state register must hold the expected
        // value, so a row that was never answered also fails.
        for (const MonitorRow &row : table.rows())
            if (!row.isState() && (!row.hasValue || row.value != expected(row.address)))
                qFatal("wrong value at register %d", row.address);
        // With 21 sorted times, index 10 is the median.
        std::sort(ms.begin(), ms.end());
        out << "monitor poll: " << requests << " requests, " << (allAnswered ? "all answered" : "NOT all answered")
            << ", values right; median " << ms.at(ms.size() / 2) << " ms, max " << ms.back() << " ms over " << Polls
            << " polls\n";
        out.flush();
    }

    // 2. Sixteen clients at once.
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < 16; ++i) {
        clients.push_back(std::make_unique<LoadClient>(port, stop));
        clients.back()->start();
    }
    std::vector<qint64> rss;
    QElapsedTimer clock;
    clock.start();
    // Takes one RSS sample a second while the clients run; the output shows the first, the largest
    // and the last.
    while (clock.elapsed() < loadSeconds * 1000LL) {
        QThread::msleep(1000);
        rss.push_back(residentKiB(pid));
    }
    stop = true;
    qint64 requests = 0, wrong = 0, failed = 0;
    for (const auto &c : clients) {
        c->wait();
        requests += c->requests;
        wrong += c->wrong;
        failed += c->failed;
    }
    // The elapsed time includes joining the clients, so the rate is the requests over the whole
    // interval.
    const double seconds = clock.elapsed() / 1000.0;
    out << "load: 16 clients for " << QString::number(seconds, 'f', 1) << " s: " << requests << " requests ("
        << QString::number(requests / seconds, 'f', 0) << " a second), " << wrong << " wrong answers, " << failed
        << " clients failed\n";
    if (!rss.empty())
        out << "simulator RSS during the load: first " << rss.front() << " KiB, largest "
            << *std::max_element(rss.begin(), rss.end()) << " KiB, last " << rss.back() << " KiB\n";
    simulator.kill();
    simulator.waitForFinished();
    // The exit code is 1 if any answer was wrong or any client failed, otherwise 0.
    return wrong == 0 && failed == 0 ? 0 : 1;
}
