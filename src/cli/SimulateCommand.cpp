// The converter played on Modbus TCP from a configuration's saved map, so that a PLC's tag list can be
// tested before the device is there. Listens until interrupted; writes no file.
#include "Cli.h"
#include "Commands.h"

#include "PlatformServices.h"
#include "base/AppError.h"
#include "base/BoundedFile.h"
#include "base/ParseIntOrDefault.h"
#include "base/WorkspacePaths.h"
#include "simulator/SimulatorSetup.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QTimer>

#include <csignal>

namespace Cli {

namespace {

// Set by Ctrl+C (or a polite termination); the event loop looks at it, as nothing else may be done
// inside a signal handler.
volatile std::sig_atomic_t stopRequested = 0;

// Only stores the flag, as the comment above requires. The 50 ms tick in simulateCommand reads it
// and quits the loop, so a Ctrl+C takes effect within one tick. It has C linkage because it is
// handed to std::signal.
extern "C" void onStop(int)
{
    stopRequested = 1;
}

void simulateHelp(QTextStream &stream)
{
    stream << "Usage: SW40917-cli simulate PROJECT_FOLDER [--host ADDRESS] [--port P] [--unit N]\n"
              "                            [--values counter|zero|FILE.csv] [--unmapped exception|zero]\n"
              "                            [--slaves-offline ROW,...] [--verbose]\n\n"
              "Plays the converter on Modbus TCP with the configuration's saved register map, for testing a PLC\n"
              "or SCADA tag list before the device is there:\n"
              "  write page  function 3 and 4 read the slaves' input bytes (N Byte IN) as the map places them;\n"
              "              writing them answers exception 2 (the converter owns them)\n"
              "  read page   function 6 and 16 write them; each changed byte prints one line\n"
              "              (\"row 3, node 12, output byte 4: 0x00 -> 0x5A\"); reading gives the last value written\n"
              "  state       the slave-state register: bit n set when the slave of row n+1 is present (rows 1-16)\n"
              "An address no register holds answers exception 2, a function other than 3, 4, 6 and 16 exception 1,\n"
              "more than 125 registers (123 for a write) exception 3; another unit is not answered.\n"
              "Options:\n"
              "  --host ADDRESS      the address to listen on (default 127.0.0.1, this computer only)\n"
              "  --port P            default 1502; 0 lets the system choose (the listening line names it)\n"
              "  --unit N            the unit identifier answered, 0 to 255 (default 1)\n"
              "  --values V          counter (default: each input byte counts up once a second from its own\n"
              "                      number), zero, or a CSV file of row,byte,value lines (the rest 0)\n"
              "  --unmapped zero     answer 0 for unmapped registers inside a read that holds a mapped one\n"
              "                      (default: exception 2)\n"
              "  --slaves-offline R  slave rows (from 1, comma separated) that are not on the network: their\n"
              "                      bit of the state register is 0 and their input bytes read 0\n"
              "  --verbose           one line on standard error for each connection and request\n"
              "At most 16 connections at once (more are closed at once); a request begun must be whole within\n"
              "2 s. Ctrl+C ends it and prints the counts of requests, answers, exceptions and writes.\n\n"
              "Exit codes: 0 ended by Ctrl+C, 1 the configuration, a values file or the address was refused\n"
              "(nothing was listened on), 2 wrong usage.\n";
}

bool takeOption(QStringList &args, const QString &name, QString *value, bool *usageError)
{
    const int at = int(args.indexOf(name));
    if (at < 0)
        return false;
    if (at + 1 >= args.size()) {
        *usageError = true;
        return false;
    }
    *value = args.at(at + 1);
    args.remove(at, 2);
    if (args.contains(name))
        *usageError = true;
    return true;
}

// Reads the frame at fixed offsets. Byte 6 is the unit, byte 7 the function, bytes 8–9 the start
// and bytes 10–11 the count, each pair big-endian: 0x00 0x0A gives start 10. A frame under 8 bytes
// gives an empty line.
QString requestText(const QByteArray &request, const QByteArray &answer)
{
    if (request.size() < 8)
        return QString();
    const int function = quint8(request.at(7));
    QString text = QStringLiteral("unit %1, function %2").arg(quint8(request.at(6))).arg(function);
    // For function 6, bytes 10–11 hold the value written, not a count, so the count is shown as 1.
    if (request.size() >= 12)
        text += QStringLiteral(", start %1, count %2")
                    .arg((quint8(request.at(8)) << 8) | quint8(request.at(9)))
                    .arg(function == 6 ? 1 : (quint8(request.at(10)) << 8) | quint8(request.at(11)));
    // The device gives an empty answer for a unit it does not serve.
    if (answer.isEmpty())
        return text + QStringLiteral(": not answered (another unit)");
    // A function byte with bit 0x80 set marks a Modbus exception, and byte 8 holds its code. For
    // example, 0x83 followed by 2 is shown as exception 2.
    if (answer.size() >= 9 && (quint8(answer.at(7)) & 0x80))
        return text + QStringLiteral(": exception %1").arg(quint8(answer.at(8)));
    return text + QStringLiteral(": answered");
}

// Shows each request and its answer while handing it to the device.
class VerboseHandler : public ModbusRequestHandler
{
public:
    VerboseHandler(ModbusRequestHandler &device, QTextStream &err)
        : m_device(device)
        , m_err(err)
    {}
    // Asks the device first and only then prints, so the line shows the answer actually sent. The
    // flush makes each line appear while the event loop runs.
    QByteArray answer(const QByteArray &request) override
    {
        const QByteArray reply = m_device.answer(request);
        m_err << requestText(request, reply) << "\n";
        m_err.flush();
        return reply;
    }

private:
    ModbusRequestHandler &m_device;
    QTextStream &m_err;
};

// A reason outside the four cases gives an empty text.
QString closeReasonText(ModbusServer::CloseReason reason)
{
    switch (reason) {
    case ModbusServer::CloseReason::ByClient:
        return QStringLiteral("closed");
    case ModbusServer::CloseReason::Timeout:
        return QStringLiteral("dropped: a request was not whole within 2 s");
    case ModbusServer::CloseReason::Malformed:
        return QStringLiteral("dropped: the bytes were no Modbus TCP frame");
    case ModbusServer::CloseReason::Unread:
        return QStringLiteral("dropped: the client left its answers unread");
    }
    return QString();
}

} // namespace

// The steps run in order: take the options, check the address and the folder, load the map and the
// values, mark the offline rows, then build the device and the server and listen. Every failure
// before listen returns Failed with nothing listened on. After that, the event loop runs until a
// signal sets stopRequested.
int simulateCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (wantsHelp(args)) {
        simulateHelp(out);
        return Ok;
    }
    QStringList rest = args;
    // The flag has no value, so every copy is removed before the options are taken, and repeating
    // it is accepted.
    const bool verbose = rest.removeAll(QStringLiteral("--verbose")) > 0;
    bool usageError = false;
    QString host = QStringLiteral("127.0.0.1"), port, unit, values, unmapped, offline;
    takeOption(rest, QStringLiteral("--host"), &host, &usageError);
    const bool hasPort = takeOption(rest, QStringLiteral("--port"), &port, &usageError);
    const bool hasUnit = takeOption(rest, QStringLiteral("--unit"), &unit, &usageError);
    const bool hasValues = takeOption(rest, QStringLiteral("--values"), &values, &usageError);
    const bool hasUnmapped = takeOption(rest, QStringLiteral("--unmapped"), &unmapped, &usageError);
    const bool hasOffline = takeOption(rest, QStringLiteral("--slaves-offline"), &offline, &usageError);
    // A port or unit that does not parse becomes -1, which the range check below turns into a
    // usage error. Port 0 passes and leaves the choice to the system.
    const int portValue = hasPort ? ParseIntOrDefault(port, -1) : 1502;
    const int unitValue = hasUnit ? ParseIntOrDefault(unit, -1) : 1;
    // Exactly one non-option argument must remain. An unknown option such as --foo is left in rest
    // and makes the usage wrong.
    if (usageError || rest.size() != 1 || rest.first().startsWith(QLatin1Char('-')) || host.isEmpty() ||
        portValue < 0 || portValue > 65535 || unitValue < 0 || unitValue > 255 ||
        (hasUnmapped && unmapped != QLatin1String("exception") && unmapped != QLatin1String("zero")) ||
        (hasValues && values.isEmpty())) {
        simulateHelp(err);
        return Usage;
    }
    const TextCatalog &texts = TextCatalog::english();
    QHostAddress address;
    // QHostAddress takes only a numeric IPv4 or IPv6 address, so a host name is refused here with
    // exit 1, not as a usage error.
    if (!address.setAddress(host)) {
        err << texts.text(2020).arg(host) << "\n";
        return Failed;
    }
    const QFileInfo info(rest.first());
    if (!info.isDir()) {
        err << texts.text(1650).arg(rest.first()) << "\n";
        return Failed;
    }
    WorkspacePaths paths;
    // The paths are built from the folder itself: its clean absolute path in native form, and its
    // last component as the project name. Set_Files is called only after both are set.
    paths.ProjectFolder = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    paths.ProjectName = info.fileName();
    paths.Set_Files();

    SimulatorSetup setup;
    SimulatorOptions options;
    options.unit = quint8(unitValue);
    options.unmappedZero = hasUnmapped && unmapped == QLatin1String("zero");
    try {
        // load and readOrThrow throw AppError on failure, which the catch below reports with exit
        // 1.
        setup = SimulatorSetup::load(paths);
        // Without --values, or with counter, options.values stays as constructed. Any other text
        // is taken as the path of a CSV file.
        if (hasValues && values == QLatin1String("zero")) {
            options.values = SimulatedValues::Zero;
        } else if (hasValues && values != QLatin1String("counter")) {
            options.values = SimulatedValues::Table;
            const QByteArray text = BoundedFile::readOrThrow(values);
            QStringList errors;
            // Is given the map and the file's native path for its messages. On false, all the
            // errors it collected are printed together.
            if (!SimulatorSetup::readValues(text, setup.map, QDir::toNativeSeparators(values), &options.table, &errors,
                                            texts)) {
                err << errors.join(QLatin1Char('\n')) << "\n";
                return Failed;
            }
        }
    } catch (const AppError &error) {
        err << error.message() << "\n";
        return Failed;
    }
    if (hasOffline) {
        // Rows are given from 1, as in the help, and stored from 0: "2, 5" stores 1 and 4. Each
        // part is trimmed and must be an integer from 1 to the map's slave count.
        for (const QString &part : offline.split(QLatin1Char(','))) {
            int row = 0;
            if (!tryParseInt(part.trimmed(), &row) || row < 1 || row > setup.map.slaveCount()) {
                err << texts.text(2021).arg(part.trimmed()).arg(setup.map.slaveCount()) << "\n";
                return Failed;
            }
            options.offline.insert(row - 1);
        }
    }

    SimulatedConverter device(setup.map, setup.stateRegister, options);
    // Each changed output byte is printed on standard output at once. The lambda refers to setup
    // and out by reference, and both outlive the loop.
    device.onChange = [&](const OutputByteChange &change) {
        out << SimulatorSetup::changeText(change, setup.map, texts) << "\n";
        out.flush();
    };
    VerboseHandler verboseHandler(device, err);
    // The server is declared after device and verboseHandler, so it is destroyed before the
    // handler it refers to.
    ModbusRequestHandler &handler = verbose ? static_cast<ModbusRequestHandler &>(verboseHandler) : device;
    std::unique_ptr<ModbusServerFactory> factory = createModbusServerFactory();
    std::unique_ptr<ModbusServer> server = factory->create(handler, ModbusServerLimits{});
    QString reason;
    if (!server->listen(host, quint16(portValue), &reason)) {
        err << texts.text(2011).arg(host).arg(portValue).arg(reason) << "\n";
        return Failed;
    }
    qint64 refused = 0;
    // The refused count is kept even without --verbose, so that the summary can report it.
    QObject::connect(server.get(), &ModbusServer::connectionRefused, server.get(), [&](const QString &peer) {
        ++refused;
        if (verbose)
            err << peer << ": refused, " << ModbusServerLimits{}.maxConnections << " connections are open\n";
        err.flush();
    });
    if (verbose) {
        QObject::connect(server.get(), &ModbusServer::connectionOpened, server.get(), [&](const QString &peer) {
            err << peer << ": connected\n";
            err.flush();
        });
        QObject::connect(server.get(), &ModbusServer::connectionClosed, server.get(),
                         [&](const QString &peer, ModbusServer::CloseReason why) {
                             err << peer << ": " << closeReasonText(why) << "\n";
                             err.flush();
                         });
    } else {
        // Without --verbose, a close by the client is silent and only dropped connections are
        // printed.
        QObject::connect(server.get(), &ModbusServer::connectionClosed, server.get(),
                         [&](const QString &peer, ModbusServer::CloseReason why) {
                             if (why != ModbusServer::CloseReason::ByClient) {
                                 err << peer << ": " << closeReasonText(why) << "\n";
                                 err.flush();
                             }
                         });
    }

    // The start-up lines go to standard error, so standard output carries only the byte changes
    // and the final summary.
    for (const QString &note : SimulatorSetup::notes(device, setup.map, texts))
        err << note << "\n";
    if (!address.isLoopback())
        err << texts.text(2010).arg(host) << "\n";
    // server->port() is printed rather than portValue, so with --port 0 the line names the port
    // the system chose.
    err << texts.text(2009).arg(host).arg(server->port()).arg(unitValue).arg(device.mappedCount()) << "\n";
    err << "Ctrl+C ends the simulator.\n";
    err.flush();

    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    // The tick passes the whole seconds elapsed to the device (1999 ms gives 1) and checks
    // stopRequested.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        device.setSeconds(clock.elapsed() / 1000);
        if (stopRequested)
            loop.quit();
    });
    tick.start(50);
    // The flag is cleared and the handlers are installed only once listening has succeeded, just
    // before exec.
    stopRequested = 0;
    void (*previousInt)(int) = std::signal(SIGINT, onStop);
    void (*previousTerm)(int) = std::signal(SIGTERM, onStop);
    loop.exec();
    // SIG_ERR is no handler to restore, so a failed install is undone with SIG_DFL instead.
    std::signal(SIGINT, previousInt == SIG_ERR ? SIG_DFL : previousInt);
    std::signal(SIGTERM, previousTerm == SIG_ERR ? SIG_DFL : previousTerm);
    // The server is closed before the summary, so no request is answered after the counts are
    // printed.
    server->close();
    out << SimulatorSetup::summary(device.counts(), texts);
    // The refused connections are added to the summary only when there were any.
    if (refused > 0)
        out << texts.text(2022).arg(refused);
    out << "\n";
    return Ok;
}

} // namespace Cli
