#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// What a Modbus TCP server asks of the device it plays: the answer to one whole request frame (MBAP
// header and PDU). An empty answer leaves the request unanswered, as a device does for another unit.
class ModbusRequestHandler
{
public:
    virtual ~ModbusRequestHandler() = default;
    virtual QByteArray answer(const QByteArray &request) = 0;
};

// How much one server takes from its clients.
struct ModbusServerLimits
{
    int maxConnections = 16;
    // A request begun must be whole within this time, or its connection is dropped.
    int requestTimeoutMs = 2000;
    // Answers a client leaves unread beyond this end its connection: a client that sends and never
    // reads cannot make the server hold more.
    qint64 maxUnreadAnswerBytes = 64 * 1024;
};

// A Modbus TCP server listening on one address and port, each connection's frames handed to the
// handler one at a time, in order. Frames are cut by the MBAP header's length; a header that is no
// Modbus header (protocol not 0, a length no PDU has) ends its connection.
class ModbusServer : public QObject
{
    Q_OBJECT
public:
    enum class CloseReason {
        ByClient,     // the client closed or the connection broke
        Timeout,      // a request begun was not whole in time
        Malformed,    // the bytes were no Modbus TCP frame
        Unread,       // the client left too many answers unread
    };
    Q_ENUM(CloseReason)

    using QObject::QObject;
    ~ModbusServer() override = default;

    // False with the system's reason (address in use, no such address) when it cannot listen.
    virtual bool listen(const QString &host, quint16 port, QString *error) = 0;
    // Ends every connection and stops listening; signals nothing more.
    virtual void close() = 0;
    virtual quint16 port() const = 0;
    virtual int connectionCount() const = 0;

Q_SIGNALS:
    // peer: address and port of the client
    void connectionOpened(const QString &peer);
    // A connection beyond the limit: closed at once.
    void connectionRefused(const QString &peer);
    void connectionClosed(const QString &peer, ModbusServer::CloseReason reason);
};

// Makes a server for each simulator command or window; each is owned by who asked for it. The handler
// must outlive the server.
class ModbusServerFactory
{
public:
    virtual ~ModbusServerFactory() = default;
    virtual std::unique_ptr<ModbusServer> create(ModbusRequestHandler &handler, const ModbusServerLimits &limits) = 0;
};
