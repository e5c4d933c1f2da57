/*
 * Polls a Modbus device's registers over a transport and writes each answer into a monitor table.
 * start clamps the period, splits the table's addresses into read ranges and opens the connection.
 * A poll begins on a period tick, or as soon as the connection opens if one is wanted, and sends
 * one range at a time, waiting for each reply before the next. Replies gather in a buffer until
 * the frame parser reports them whole. Any failure closes the transport, marks the unread ranges
 * with the error, ends the poll and schedules a reconnect after a growing pause.
 */
#include "RegisterPoller.h"

#include "text/TextCatalog.h"

#include <algorithm>

// Empty until a poll has finished with at least one reply. Exception replies count among the
// answered, and the exception text also reports them: 3 value replies and 1 exception out of 5
// requests shows 4 answered of 5 with 1 exception.
QString PollSummary::answeredText(const TextCatalog &catalog) const
{
    if (!finishedAt.isValid() || answered + exceptions == 0)
        return QString();
    const QString time = finishedAt.toString(QStringLiteral("HH:mm:ss"));
    if (exceptions == 0)
        return catalog.text(1580).arg(time, QString::number(answered), QString::number(requests),
                                       QString::number(elapsedMs));
    return catalog.text(1646).arg(time, QString::number(answered + exceptions), QString::number(requests),
                                   QString::number(elapsedMs), QString::number(exceptions));
}

RegisterPoller::RegisterPoller(std::unique_ptr<ModbusTransport> transport, MonitorTable &table, QObject *parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_table(table)
{
    // The reply timer is restarted for each request or connection attempt, and the reconnect timer
    // once per failure, so neither should repeat on its own.
    m_replyTimer.setSingleShot(true);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_periodTimer, &QTimer::timeout, this, &RegisterPoller::periodElapsed);
    connect(&m_replyTimer, &QTimer::timeout, this, &RegisterPoller::replyTimedOut);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &RegisterPoller::connectNow);
    connect(m_transport.get(), &ModbusTransport::opened, this, &RegisterPoller::transportOpened);
    connect(m_transport.get(), &ModbusTransport::received, this, &RegisterPoller::transportReceived);
    connect(m_transport.get(), &ModbusTransport::failed, this, &RegisterPoller::transportFailed);
}

RegisterPoller::~RegisterPoller()
{
    // Closes the transport and stops every timer before the members go.
    stop();
}

void RegisterPoller::setState(State state)
{
    // Signals only a real change, so repeated calls with the same state emit nothing.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void RegisterPoller::start(const PollSettings &settings)
{
    // Stopping first discards any poll, buffer or pending reconnect left from an earlier start.
    stop();
    m_settings = settings;
    m_settings.periodMs = std::clamp(settings.periodMs, PollSettings::MinPeriodMs, PollSettings::MaxPeriodMs);
    // The ranges are fixed here; addresses added to the table later are read only after start runs
    // again.
    m_plan = ReadPlan::plan(m_table.addresses(), ModbusFrame::MaxRegistersPerRead);
    m_pauseMs = 0;
    // Makes the first poll start as soon as the connection opens rather than a full period later.
    m_pollWanted = true;
    m_periodTimer.start(m_settings.periodMs);
    connectNow();
}

void RegisterPoller::stop()
{
    m_periodTimer.stop();
    m_replyTimer.stop();
    m_reconnectTimer.stop();
    m_transport->close();
    m_polling = false;
    m_awaiting = false;
    m_pollWanted = false;
    m_buffer.clear();
    setState(State::Stopped);
}

void RegisterPoller::connectNow()
{
    // Leftover bytes or an outstanding request from a broken connection must not be matched
    // against the new connection's replies.
    m_buffer.clear();
    m_awaiting = false;
    setState(State::Connecting);
    // A device that drops connection requests would leave the system's own time-out (a minute or
    // more) to decide.
    m_replyTimer.start(m_settings.replyTimeoutMs);
    m_transport->open(m_settings.host, m_settings.port);
}

void RegisterPoller::periodElapsed()
{
    // A poll still running is not doubled; while the connection is down the reconnection decides.
    if (m_polling)
        return;
    // While disconnected the tick is only remembered, and transportOpened starts the poll once the
    // connection is up.
    if (m_state == State::Connected)
        startPoll();
    else
        m_pollWanted = true;
}

void RegisterPoller::transportOpened()
{
    m_replyTimer.stop();
    setState(State::Connected);
    if (m_pollWanted)
        startPoll();
}

void RegisterPoller::startPoll()
{
    m_pollWanted = false;
    m_polling = true;
    m_next = 0;
    m_current = PollSummary();
    // The summary counts one request per planned range.
    m_current.requests = int(m_plan.size());
    m_pollClock.start();
    sendNext();
}

void RegisterPoller::sendNext()
{
    // An empty plan ends the poll at once with zero requests.
    if (m_next >= m_plan.size()) {
        finishPoll();
        return;
    }
    const ReadRange &range = m_plan.at(m_next);
    // Each request gets a fresh transaction number; m_request is kept so the parser can check the
    // reply against it.
    m_request.transaction = ++m_transaction;
    m_request.unit = m_settings.unit;
    m_request.function = quint8(m_settings.function);
    m_request.start = quint16(range.start);
    m_request.count = quint16(range.count);
    m_buffer.clear();
    m_awaiting = true;
    m_replyTimer.start(m_settings.replyTimeoutMs);
    m_transport->send(ModbusFrame::encode(m_request));
}

void RegisterPoller::finishPoll()
{
    m_polling = false;
    m_awaiting = false;
    m_replyTimer.stop();
    m_current.elapsedMs = m_pollClock.isValid() ? m_pollClock.elapsed() : 0;
    m_current.finishedAt = QDateTime::currentDateTime();
    // The pause resets only after a poll without failure, so the back-off keeps growing across
    // consecutive failures.
    if (m_current.failure.kind == MonitorError::None)
        m_pauseMs = 0;
    m_summary = m_current;
    Q_EMIT pollFinished(m_summary);
}

void RegisterPoller::transportReceived(const QByteArray &bytes)
{
    // Bytes with no request outstanding are treated as malformed and reported with their count,
    // which drops the connection.
    if (!m_awaiting) {
        fail(malformed(1628, int(bytes.size())));
        return;
    }
    m_buffer += bytes;
    const ModbusFrame::Reply reply = ModbusFrame::parse(m_buffer, m_request);
    switch (reply.status) {
    case ModbusFrame::ReplyStatus::Incomplete:
        // Caps the buffer, so a stream that never forms a frame cannot grow it without bound.
        if (m_buffer.size() > ModbusFrame::MaxFrameSize)
            fail(malformed(1629));
        return;
    case ModbusFrame::ReplyStatus::Malformed:
        fail({MonitorError::Malformed, 0, QString(), reply.problem});
        return;
    case ModbusFrame::ReplyStatus::Values:
    case ModbusFrame::ReplyStatus::Exception:
        break;
    }
    // Bytes beyond one frame fail with their excess count: a 15-byte buffer holding a 13-byte
    // reply reports 2.
    if (reply.size < m_buffer.size()) {
        fail(malformed(1630, int(m_buffer.size()) - reply.size));
        return;
    }
    m_replyTimer.stop();
    m_awaiting = false;
    m_buffer.clear();
    const ReadRange range = m_plan.at(m_next);
    if (reply.status == ModbusFrame::ReplyStatus::Values) {
        m_table.applyValues(range.start, reply.values);
        ++m_current.answered;
    } else {
        // The device is there and refuses this range only: the poll goes on.
        m_table.applyError(range, {MonitorError::Exception, reply.exceptionCode, QString(), {}});
        ++m_current.exceptions;
    }
    ++m_next;
    sendNext();
}

void RegisterPoller::replyTimedOut()
{
    // The same timer guards the connection attempt, and the state tells the two cases apart.
    if (m_state == State::Connecting) {
        fail({MonitorError::ConnectTimeout, m_settings.replyTimeoutMs, QString(), {}});
        return;
    }
    // An answer that comes later would meet the next request: the connection starts afresh.
    fail({MonitorError::Timeout, 0, QString(), {}});
}

MonitorError RegisterPoller::malformed(int text, int value)
{
    MonitorError error;
    error.kind = MonitorError::Malformed;
    error.problem.text = text;
    // Only a non-negative value is added to the problem's values.
    if (value >= 0)
        error.problem.values.append(QString::number(value));
    return error;
}

void RegisterPoller::transportFailed(ModbusTransport::Failure failure, const QString &detail)
{
    switch (failure) {
    case ModbusTransport::Failure::Refused:
        fail({MonitorError::Refused, 0, QString(), {}});
        break;
    case ModbusTransport::Failure::Lost:
        fail({MonitorError::Lost, 0, QString(), {}});
        break;
    case ModbusTransport::Failure::Other:
        fail({MonitorError::ConnectFailed, 0, detail, {}});
        break;
    }
}

void RegisterPoller::fail(const MonitorError &error)
{
    // Closing discards the connection, so any late reply cannot meet a later request.
    m_replyTimer.stop();
    m_transport->close();
    m_awaiting = false;
    m_buffer.clear();
    // A failure while no poll runs (the connection could not be opened, or broke between polls)
    // still ends a poll, so that whoever waits for one hears of it.
    if (!m_polling) {
        m_polling = true;
        m_next = 0;
        m_current = PollSummary();
        m_current.requests = int(m_plan.size());
        m_pollClock.start();
    }
    // Ranges already answered keep their values; only those from m_next on receive the error.
    for (int i = m_next; i < m_plan.size(); ++i)
        m_table.applyError(m_plan.at(i), error);
    m_current.failure = error;
    // Back-off with a 1000 ms period: 1000, 2000, 4000, 8000, then capped at 10000.
    m_pauseMs = m_pauseMs == 0 ? m_settings.periodMs : std::min(2 * m_pauseMs, 10 * m_settings.periodMs);
    // Makes the poll run as soon as the reconnection succeeds.
    m_pollWanted = true;
    setState(State::Waiting);
    m_reconnectTimer.start(m_pauseMs);
    // Called last, so the summary carries the failure and the kept pause.
    finishPoll();
}
