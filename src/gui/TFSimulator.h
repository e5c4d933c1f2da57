#pragma once

#include "DialogBase.h"
#include "simulator/SimulatorSetup.h"

#include <QElapsedTimer>

#include <memory>

class ModbusServer;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTimer;

// The converter played on Modbus TCP with the saved register map, as `SW40917-cli simulate` plays it: the
// address, port and unit it listens with, the values of the slaves' input bytes, Start and Stop, the count
// of requests and the last writes (slave, output byte, old and new value). It listens only after Start,
// and stops when the window closes.
class TFSimulator : public DialogBase
{
    Q_OBJECT
public:
    // Reads the saved documents of the active configuration; throws AppError with the compile's message
    // when the compile would refuse them.
    explicit TFSimulator(AppContext &context, QWidget *parent = nullptr);
    ~TFSimulator() override;
    void Set_Lang() override;

    static void Show_Simulator(AppContext &context, QWidget *parent);

    // Start listens with the values of the fields; Stop ends every connection.
    void Btn_StartClick();
    bool isRunning() const { return m_server != nullptr; }
    // The port listened on (the system's choice when the field says 0); 0 while stopped.
    quint16 listeningPort() const;

    // The most writes the list keeps, newest first.
    static constexpr int ShownWrites = 200;

protected:
    void done(int result) override;

private:
    void stop();
    void refresh();
    void addChange(const OutputByteChange &change);
    void showStatus();

    SimulatorSetup m_setup;
    std::unique_ptr<SimulatedConverter> m_device;
    std::unique_ptr<ModbusServer> m_server;
    QElapsedTimer m_clock;
    QTimer *m_tick = nullptr;
    QStringList m_startLines; // what the last Start said: listening, notes, or why it could not
    qint64 m_refused = 0;

    QLabel *L_Host = nullptr;
    QLineEdit *E_Host = nullptr;
    QLabel *L_Port = nullptr;
    QSpinBox *E_Port = nullptr;
    QLabel *L_Unit = nullptr;
    QSpinBox *E_Unit = nullptr;
    QLabel *L_Values = nullptr;
    QComboBox *CB_Values = nullptr;
    QPushButton *Btn_Start = nullptr;
    QLabel *L_Requests = nullptr;
    QLabel *L_Last_Writes = nullptr;
    QTableWidget *TW_Writes = nullptr;
    QLabel *L_Status = nullptr;
    QPushButton *Btn_Close = nullptr;
};
