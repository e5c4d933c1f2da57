#pragma once

#include "documents/ModbusMap.h"
#include "platform/ModbusServer.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

// Where the simulated slaves' input bytes come from.
enum class SimulatedValues {
    Counter, // each input byte counts up once a second, from its own byte number
    Zero,
    Table,   // the bytes a values file gives; the rest 0
};

struct SimulatorOptions
{
    quint8 unit = 1;
    SimulatedValues values = SimulatedValues::Counter;
    // Table: (slave position, input byte from 1) -> value
    QHash<QPair<int, int>, quint8> table;
    // Registers no register of the map holds: exception 2, or 0 inside a read that holds at least one
    // register of the map.
    bool unmappedZero = false;
    // Slave positions (from 0) that are not on the network.
    QSet<int> offline;
};

// One output byte of a slave changed by a write of the Modbus client.
struct OutputByteChange
{
    int slave = 0;      // position in the slave list, from 0
    QString slaveId;    // node address
    int byte = 0;       // output byte, from 1, as the register map numbers it
    quint8 before = 0;
    quint8 after = 0;
    bool reaches = true; // false: the byte is past the slave's N Byte OUT, no slave gets it
};

// What the simulator has done since it started.
struct SimulatorCounts
{
    qint64 requests = 0;   // whole frames taken
    qint64 answers = 0;    // frames answered, exceptions included
    qint64 exceptions = 0;
    qint64 writes = 0;     // function 6 and 16 requests that changed registers
    qint64 ignored = 0;    // frames for another unit: not answered
};

// The converter as its Modbus TCP side shows it, with a configuration's register map: the write page
// carries the slaves' input bytes (N Byte IN) to the client, the read page takes the client's writes and
// hands each byte to its slave's output (N Byte OUT), and the slave-state register gives one bit a slave.
// Answers whole MBAP frames; holds nothing of a connection.
class SimulatedConverter : public ModbusRequestHandler
{
public:
    // The slave-state register carries one bit a slave for the first rows of the list.
    static constexpr int StateBits = 16;
    static constexpr int MaxReadCount = 125;
    static constexpr int MaxWriteCount = 123;

    // stateRegister: 0..65535, or -1 for none. Registers whose index is no register number are left
    // out (the compile refuses them); where two registers or a register and the state register share
    // an index, the state register answers there, then the first register in address order.
    SimulatedConverter(const ModbusMap &map, int stateRegister, const SimulatorOptions &options);

    QByteArray answer(const QByteArray &request) override;

    // The counter's time: seconds since the start.
    void setSeconds(qint64 seconds) { m_seconds = seconds; }
    qint64 seconds() const { return m_seconds; }

    // The input byte (from 1) of a slave as the client reads it now; 0 past its N Byte IN.
    quint8 inputByte(int slave, int byte) const;
    // The output byte (from 1) of a slave as the last write left it.
    quint8 outputByte(int slave, int byte) const;
    // The state register's value: bit n set when the slave of row n + 1 is on the network.
    quint16 stateValue() const;

    const SimulatorCounts &counts() const { return m_counts; }
    // Called for every output byte that a write changes, in register order, high byte first.
    std::function<void(const OutputByteChange &)> onChange;

    // Indexes that the state register and a register of the map share.
    const QVector<int> &stateOverlaps() const { return m_stateOverlaps; }
    // Indexes that two registers of the map share.
    const QVector<int> &sharedIndexes() const { return m_sharedIndexes; }
    int mappedCount() const { return m_mapped; }

private:
    enum class Kind : quint8 { None, ReadPage, WritePage, State };
    struct Cell
    {
        Kind kind = Kind::None;
        int slave = 0;
        int hiPart = 0;
        int loPart = 0;
        quint16 written = 0; // read page: what the client wrote last
    };

    QByteArray exception(const QByteArray &request, int code);
    QByteArray read(const QByteArray &request, int start, int count);
    QByteArray write(const QByteArray &request, int start, const QVector<quint16> &values);
    quint16 value(const Cell &cell) const;
    void setOutput(int slave, int byte, quint8 value);

    ModbusMap m_map;
    SimulatorOptions m_options;
    QVector<Cell> m_cells; // one per register address, 65536
    QVector<QVector<quint8>> m_outputs;
    QVector<int> m_stateOverlaps;
    QVector<int> m_sharedIndexes;
    int m_mapped = 0;
    qint64 m_seconds = 0;
    SimulatorCounts m_counts;
};
