/*
 * Runs a Modbus TCP simulation of the converter from the saved register map, inside a modal
 * window. The constructor loads the setup and builds the fields. Btn_StartClick either creates a
 * SimulatedConverter and a server from the platform factory, or stops them. While listening, a 250
 * ms timer feeds the elapsed seconds to the device and redraws the counts. Each output-byte change
 * the device reports is pushed to the top of the writes table. stop() runs on Stop, on done() and
 * in the destructor, so nothing keeps listening once the window is gone.
 */
#include "TFSimulator.h"

#include "base/AppError.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int TitleHeight = 69;
constexpr int Margin = 16;
constexpr int DefaultPort = 1502;

// Entry order of the values choice.
const SimulatedValues ValueModes[] = {SimulatedValues::Counter, SimulatedValues::Zero};

} // namespace

TFSimulator::TFSimulator(AppContext &context, QWidget *parent)
    : DialogBase(context, parent)
    , m_setup(SimulatorSetup::load(context.paths))
{
    // Without a server factory the window cannot do anything, so construction fails before any
    // widget exists.
    if (!m_ctx.platform.modbusServer)
        throw AppError(QStringLiteral("No Modbus TCP server is available in this program."));
    setObjectName(QStringLiteral("TFSimulator"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget *band = makeTitleBand(640);
    band->setFixedHeight(TitleHeight);
    outer->addWidget(band);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(Margin, 8, Margin, 12);
    body->setSpacing(8);
    outer->addLayout(body);

    // Each label becomes the buddy of its field, so its mnemonic focuses that field. Ten pixels
    // separate one label/field pair from the next.
    const auto labelled = [this](QHBoxLayout *row, QLabel *&label, const char *labelName, QWidget *field) {
        label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(field);
        row->addWidget(label);
        row->addWidget(field);
        row->addSpacing(10);
    };
    auto *connection = new QHBoxLayout;
    connection->setSpacing(4);
    E_Host = new QLineEdit(this);
    E_Host->setObjectName(QStringLiteral("E_Host"));
    E_Host->setMinimumWidth(130);
    // This computer only, unless the user names another address.
    E_Host->setText(QStringLiteral("127.0.0.1"));
    labelled(connection, L_Host, "L_Host", E_Host);
    E_Port = new QSpinBox(this);
    E_Port->setObjectName(QStringLiteral("E_Port"));
    E_Port->setRange(0, 65535);
    E_Port->setValue(DefaultPort);
    labelled(connection, L_Port, "L_Port", E_Port);
    E_Unit = new QSpinBox(this);
    E_Unit->setObjectName(QStringLiteral("E_Unit"));
    E_Unit->setRange(0, 255);
    E_Unit->setValue(1);
    labelled(connection, L_Unit, "L_Unit", E_Unit);
    connection->addStretch(1);
    body->addLayout(connection);

    auto *values = new QHBoxLayout;
    values->setSpacing(4);
    CB_Values = new QComboBox(this);
    CB_Values->setObjectName(QStringLiteral("CB_Values"));
    // Two empty entries in the same order as ValueModes; Set_Lang fills their texts, and the
    // chosen index picks the mode.
    CB_Values->addItems({QString(), QString()});
    CB_Values->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    labelled(values, L_Values, "L_Values", CB_Values);
    values->addStretch(1);
    Btn_Start = makeButton(this, QStringLiteral("Btn_Start"), QRect(0, 0, 110, 26));
    Btn_Start->setMinimumWidth(110);
    onClick(Btn_Start, [this] { Btn_StartClick(); });
    values->addWidget(Btn_Start);
    body->addLayout(values);

    L_Requests = new QLabel(this);
    L_Requests->setObjectName(QStringLiteral("L_Requests"));
    body->addWidget(L_Requests);
    L_Last_Writes = new QLabel(this);
    L_Last_Writes->setObjectName(QStringLiteral("L_Last_Writes"));
    body->addWidget(L_Last_Writes);
    TW_Writes = new QTableWidget(0, 4, this);
    TW_Writes->setObjectName(QStringLiteral("TW_Writes"));
    TW_Writes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TW_Writes->setSelectionBehavior(QAbstractItemView::SelectRows);
    TW_Writes->verticalHeader()->hide();
    TW_Writes->horizontalHeader()->setStretchLastSection(true);
    TW_Writes->setTabKeyNavigation(false);
    L_Last_Writes->setBuddy(TW_Writes);
    body->addWidget(TW_Writes, 1);

    auto *bottom = new QHBoxLayout;
    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setWordWrap(true);
    // Keeps room for two wrapped lines of status plus 4 pixels, so the layout does not jump when a
    // second line appears.
    L_Status->setMinimumHeight(2 * L_Status->fontMetrics().lineSpacing() + 4);
    L_Status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bottom->addWidget(L_Status, 1);
    Btn_Close = makeButton(this, QStringLiteral("Btn_Close"), QRect(0, 0, 110, 28));
    Btn_Close->setMinimumWidth(110);
    // Close goes through reject, which ends in done(), which stops the server.
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(Btn_Close, 0, Qt::AlignBottom);
    body->addLayout(bottom);

    m_tick = new QTimer(this);
    m_tick->setInterval(250);
    connect(m_tick, &QTimer::timeout, this, [this] { refresh(); });

    Set_Lang();
    // Opens at 640×480 unless the layout's minimum size hint is larger in either direction.
    resize(QSize(640, 480).expandedTo(minimumSizeHint()));
}

TFSimulator::~TFSimulator()
{
    stop();
}

void TFSimulator::Show_Simulator(AppContext &context, QWidget *parent)
{
    // The dialog lives on the stack, so leaving exec() destroys it, and the destructor stops any
    // server still running.
    TFSimulator simulator(context, parent);
    simulator.exec();
}

void TFSimulator::Set_Lang()
{
    setWindowTitle(text(2001));
    titleDescription()->setText(text(2039));
    L_Host->setText(text(2023));
    L_Port->setText(text(2024));
    L_Unit->setText(text(2025));
    L_Values->setText(text(2026));
    CB_Values->setItemText(0, text(2027));
    CB_Values->setItemText(1, text(2028));
    Btn_Start->setToolTip(text(2038));
    L_Last_Writes->setText(text(2032));
    TW_Writes->setHorizontalHeaderLabels({text(1571), text(2033), text(2034), text(2035)});
    Btn_Close->setText(text(2031));
    // Redraws the counts and status so their translated texts follow the language at once.
    refresh();
    showStatus();
}

quint16 TFSimulator::listeningPort() const
{
    // Returns the port the server actually reports, which may differ from the field when the field
    // holds 0.
    return m_server ? m_server->port() : 0;
}

void TFSimulator::Btn_StartClick()
{
    // The same button stops a running server. It also clears the start messages so the idle hint
    // shows again.
    if (m_server) {
        stop();
        m_startLines.clear();
        showStatus();
        return;
    }
    m_startLines.clear();
    // The server refuses what is no IP address, with its reason.
    const QString host = E_Host->text().trimmed();
    SimulatorOptions options;
    options.unit = quint8(E_Unit->value());
    // currentIndex() is -1 when nothing is selected; clamping gives index 0, which is Counter.
    options.values = ValueModes[std::max(0, CB_Values->currentIndex())];
    // A fresh device is built for each Start, so the counts and values of the previous run are
    // dropped here.
    m_device = std::make_unique<SimulatedConverter>(m_setup.map, m_setup.stateRegister, options);
    m_device->onChange = [this](const OutputByteChange &change) { addChange(change); };
    std::unique_ptr<ModbusServer> server = m_ctx.platform.modbusServer->create(*m_device, ModbusServerLimits{});
    QString reason;
    // On failure the device is dropped, and the status shows the host, the port and the server's
    // reason.
    if (!server->listen(host, quint16(E_Port->value()), &reason)) {
        m_device.reset();
        m_startLines.append(text(2011).arg(host).arg(E_Port->value()).arg(reason));
        showStatus();
        return;
    }
    m_server = std::move(server);
    m_refused = 0;
    // m_refused is reset for this run and counts refused connections through the server's signal.
    connect(m_server.get(), &ModbusServer::connectionRefused, this, [this] { ++m_refused; });
    m_startLines.append(text(2041).arg(host).arg(m_server->port()));
    if (!SimulatorSetup::isLoopback(host))
        m_startLines.append(text(2010).arg(host));
    m_startLines += SimulatorSetup::notes(*m_device, m_setup.map, m_ctx.catalog);
    // Earlier writes are cleared only once listening has succeeded; a failed Start keeps them
    // visible.
    TW_Writes->setRowCount(0);
    m_clock.start();
    m_tick->start();
    // Connection and value settings are locked while listening, because the running device and
    // server were built from them.
    for (QWidget *w : {static_cast<QWidget *>(E_Host), static_cast<QWidget *>(E_Port), static_cast<QWidget *>(E_Unit),
                       static_cast<QWidget *>(CB_Values)})
        w->setEnabled(false);
    refresh();
    showStatus();
}

void TFSimulator::stop()
{
    if (m_tick)
        m_tick->stop();
    if (m_server) {
        // Removes this window's connections first, so the refused-connection counter no longer
        // reacts once the server is closing.
        m_server->disconnect(this);
        m_server->close();
        m_server.reset();
    }
    // The guard keeps the re-enabling away from fields that have not been built.
    if (E_Host) {
        for (QWidget *w : {static_cast<QWidget *>(E_Host), static_cast<QWidget *>(E_Port),
                           static_cast<QWidget *>(E_Unit), static_cast<QWidget *>(CB_Values)})
            w->setEnabled(true);
    }
    // The counts and the writes stay to be read; the device goes with the next Start.
}

void TFSimulator::refresh()
{
    // The device gets whole seconds since Start; for example, 2750 ms elapsed gives 2.
    if (m_device && m_server)
        m_device->setSeconds(m_clock.elapsed() / 1000);
    // Before any Start there is no device, so all four counts show 0.
    const SimulatorCounts counts = m_device ? m_device->counts() : SimulatorCounts{};
    L_Requests->setText(text(2037).arg(counts.requests).arg(counts.answers).arg(counts.exceptions).arg(counts.writes));
}

void TFSimulator::addChange(const OutputByteChange &change)
{
    TW_Writes->insertRow(0);
    QString byte = QString::number(change.byte);
    // A write past the slave's output bytes is marked with that slave's Num_Byte_OUT.
    if (!change.reaches)
        byte += QLatin1Char(' ') + text(2005).arg(m_setup.map.slave(change.slave).Num_Byte_OUT);
    // The slave position is shown counting from 1 (position 0 shows as 1), next to its identifier.
    const QStringList cells{text(2040).arg(change.slave + 1).arg(change.slaveId), byte,
                            SimulatorSetup::byteText(change.before), SimulatorSetup::byteText(change.after)};
    for (int c = 0; c < cells.size(); ++c)
        TW_Writes->setItem(0, c, new QTableWidgetItem(cells.at(c)));
    // The newest row is always row 0, so trimming the row count drops the oldest entries beyond
    // ShownWrites.
    if (TW_Writes->rowCount() > ShownWrites)
        TW_Writes->setRowCount(ShownWrites);
    refresh();
}

void TFSimulator::showStatus()
{
    Btn_Start->setText(text(m_server ? 2030 : 2029));
    QStringList lines = m_startLines;
    // With no server and no message from a previous Start, an idle hint takes the place of the
    // status.
    if (!m_server && lines.isEmpty())
        lines.append(text(2036));
    L_Status->setText(lines.join(QLatin1Char('\n')));
}

void TFSimulator::done(int result)
{
    // Nothing listens behind the closed window.
    stop();
    DialogBase::done(result);
}
