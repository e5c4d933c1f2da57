/*
 * Serves Modbus requests over TCP. accept admits clients up to maxConnections, and read gathers
 * each client's bytes one frame at a time using ModbusFrame's sizes, passes the whole frame to the
 * handler and writes back its answer. drop removes a client for a malformed frame, an expired
 * deadline, unread output or the client's own disconnect. Clients live in a vector, so a pointer
 * from find holds only until the next insertion or erase.
 */
#include "PlatformServices.h"

#include "monitor/ModbusFrame.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

namespace {

// One client: the bytes of the request begun, and the clock that bounds it.
struct Client
{
    QTcpSocket *socket = nullptr;
    QString peer;
    QByteArray pending;
    QTimer *deadline = nullptr;
};

class TcpModbusServer : public ModbusServer
{
public:
    // The handler is kept by reference and must outlive the server.
    TcpModbusServer(ModbusRequestHandler &handler, const ModbusServerLimits &limits)
        : m_handler(handler)
        , m_limits(limits)
    {}

    ~TcpModbusServer() override { close(); }

    bool listen(const QString &host, quint16 port, QString *error) override
    {
        // Listening again first drops the old server and every client.
        close();
        QHostAddress address;
        // Only a literal address passes; setAddress does not resolve host names.
        if (!address.setAddress(host)) {
            if (error)
                *error = QStringLiteral("%1 is no IP address").arg(host);
            return false;
        }
        m_server = new QTcpServer(this);
        m_server->setProxy(QNetworkProxy::NoProxy);
        connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        if (!m_server->listen(address, port)) {
            if (error)
                *error = m_server->errorString();
            delete m_server;
            m_server = nullptr;
            return false;
        }
        return true;
    }

    void close() override
    {
        if (m_server) {
            m_server->disconnect(this);
            m_server->close();
            m_server->deleteLater();
            m_server = nullptr;
        }
        for (Client &client : m_clients) {
            // Signals are cut before abort so the disconnected and errorOccurred slots cannot call
            // drop and erase from m_clients while this loop walks it. deleteLater is used because
            // close may run inside one of the socket's own signals.
            client.socket->disconnect(this);
            client.socket->abort();
            client.socket->deleteLater();
            delete client.deadline;
        }
        m_clients.clear();
    }

    quint16 port() const override { return m_server ? m_server->serverPort() : 0; }
    int connectionCount() const override { return int(m_clients.size()); }

private:
    static QString peerOf(const QTcpSocket *socket)
    {
        QString address = socket->peerAddress().toString();
        if (address.contains(QLatin1Char(':')))
            address = QLatin1Char('[') + address + QLatin1Char(']');
        return address + QLatin1Char(':') + QString::number(socket->peerPort());
    }

    void accept()
    {
        // m_server is checked each round because a slot of a signal emitted here may close the
        // server.
        while (m_server && m_server->hasPendingConnections()) {
            QTcpSocket *socket = m_server->nextPendingConnection();
            const QString peer = peerOf(socket);
            if (int(m_clients.size()) >= m_limits.maxConnections) {
                socket->abort();
                socket->deleteLater();
                Q_EMIT connectionRefused(peer);
                continue;
            }
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // The system keeps what the client sends beyond this until the frames before it are answered.
            socket->setReadBufferSize(ModbusFrame::MaxFrameSize * 4);
            Client client;
            client.socket = socket;
            client.peer = peer;
            client.deadline = new QTimer;
            client.deadline->setSingleShot(true);
            client.deadline->setInterval(m_limits.requestTimeoutMs);
            // The lambdas capture the socket rather than a Client pointer, because vector growth
            // moves the records.
            connect(client.deadline, &QTimer::timeout, this, [this, socket] { drop(socket, CloseReason::Timeout); });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket, CloseReason::ByClient); });
            connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket, CloseReason::ByClient); });
            m_clients.push_back(client);
            Q_EMIT connectionOpened(peer);
        }
    }

    Client *find(QTcpSocket *socket)
    {
        for (Client &client : m_clients)
            if (client.socket == socket)
                return &client;
        return nullptr;
    }

    void read(QTcpSocket *socket)
    {
        // The handler may signal, and a slot may close the server: look the client up after each frame.
        for (;;) {
            Client *client = find(socket);
            if (!client)
                return;
            const int size = ModbusFrame::frameSize(client->pending);
            if (size < 0) {
                drop(socket, CloseReason::Malformed);
                return;
            }
            // Nothing past the current frame is read. Until frameSize knows the length, only the
            // header is wanted; once it is in, the next round learns the full size. Later bytes
            // wait in the socket's bounded buffer.
            const int want = size == 0 ? ModbusFrame::HeaderSize : size;
            if (client->pending.size() < want) {
                const QByteArray more = socket->read(want - client->pending.size());
                if (more.isEmpty()) {
                    // A request begun must end in time; none begun, the connection may rest.
                    if (client->pending.isEmpty())
                        client->deadline->stop();
                    else if (!client->deadline->isActive())
                        client->deadline->start();
                    return;
                }
                client->pending += more;
                continue;
            }
            if (size == 0)
                continue; // the header is whole now: its length says how much more
            // Copied and cleared before answering, so the next frame of this client starts empty.
            const QByteArray request = client->pending;
            client->pending.clear();
            client->deadline->stop();
            const QByteArray answer = m_handler.answer(request);
            client = find(socket);
            if (!client)
                return;
            if (!answer.isEmpty())
                socket->write(answer);
            // A client that leaves answers unread is dropped once unsent output passes
            // maxUnreadAnswerBytes.
            if (socket->bytesToWrite() > m_limits.maxUnreadAnswerBytes) {
                drop(socket, CloseReason::Unread);
                return;
            }
        }
    }

    // A socket no longer listed is ignored, so a second signal for it has no effect.
    void drop(QTcpSocket *socket, CloseReason reason)
    {
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (it->socket != socket)
                continue;
            // The peer is copied before erase invalidates the iterator; the signal follows erase,
            // so slots see connectionCount without this client.
            const QString peer = it->peer;
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            delete it->deadline;
            m_clients.erase(it);
            Q_EMIT connectionClosed(peer, reason);
            return;
        }
    }

    ModbusRequestHandler &m_handler;
    ModbusServerLimits m_limits;
    QTcpServer *m_server = nullptr;
    std::vector<Client> m_clients;
};

class TcpModbusServerFactory : public ModbusServerFactory
{
public:
    // Each call gives a separate server, not yet listening, tied to handler.
    std::unique_ptr<ModbusServer> create(ModbusRequestHandler &handler, const ModbusServerLimits &limits) override
    {
        return std::make_unique<TcpModbusServer>(handler, limits);
    }
};

} // namespace

std::unique_ptr<ModbusServerFactory> createModbusServerFactory()
{
    return std::make_unique<TcpModbusServerFactory>();
}
