/*
 * Answers Modbus TCP requests as the converter would for a given register map. The constructor
 * builds a table of cells, one per register index: the state register, read-page cells that store
 * what a client writes, and write-page cells that build their value from simulated slave input
 * bytes. answer() checks each frame and sends functions 3 and 4 to read() and functions 6 and 16
 * to write(). A write also sets the slave output bytes, and onChange reports each byte that
 * actually changes. Counters record requests, ignored frames, answers, writes and exceptions.
 */
#include "SimulatedConverter.h"

#include "documents/MapOverview.h"

#include <algorithm>

namespace {

// The function code follows at HeaderSize, so the PDU begins there.
constexpr int HeaderSize = 7; // transaction, protocol, length, unit
constexpr int AddressCount = ModbusMap::MaxIndex + 1;

quint16 word(const QByteArray &bytes, int at)
{
    // Modbus sends words high byte first.
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

void appendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// The answer's MBAP header and function code; the length is set by finish().
QByteArray begin(const QByteArray &request, quint8 function)
{
    // Keeps the transaction and protocol ids, writes a zero length for finish() to fill in, then
    // the unit id from byte 6.
    QByteArray answer = request.left(4);
    appendWord(answer, 0);
    answer.append(request.at(6));
    answer.append(char(function));
    return answer;
}

QByteArray finish(QByteArray answer)
{
    // The length counts the unit id and the PDU, which is every byte after the first six. An
    // answer that reads two registers has 13 bytes, so its length is 7.
    const int length = int(answer.size()) - 6;
    answer[4] = char(length >> 8);
    answer[5] = char(length & 0xFF);
    return answer;
}

} // namespace

SimulatedConverter::SimulatedConverter(const ModbusMap &map, int stateRegister, const SimulatorOptions &options)
    : m_map(map)
    , m_options(options)
    , m_cells(AddressCount)
{
    // Each slave's output buffer is as large as its Num_Byte_OUT or as the highest byte any
    // read-page register names, whichever is larger, so every byte a write can reach has a place.
    m_outputs.resize(map.slaveCount());
    for (int s = 0; s < map.slaveCount(); ++s) {
        int size = map.slave(s).Num_Byte_OUT;
        for (const TMod_Reg &reg : map.registers(s, ModbusMap::Read))
            size = std::max({size, reg.HiPart, reg.LoPart});
        m_outputs[s] = QVector<quint8>(std::max(size, 0), 0);
    }
    // An index outside 0..MaxIndex means there is no state register, and every cell stays free for
    // the map.
    const bool hasState = stateRegister >= 0 && stateRegister <= ModbusMap::MaxIndex;
    if (hasState)
        m_cells[stateRegister].kind = Kind::State;
    for (const OverviewRow &row : MapOverview::rows(map)) {
        if (row.address < 0 || row.address > ModbusMap::MaxIndex)
            continue;
        Cell &cell = m_cells[row.address];
        // A register on the state index is not mapped; its address is recorded once per run of
        // rows with the same address.
        if (cell.kind == Kind::State) {
            if (m_stateOverlaps.isEmpty() || m_stateOverlaps.last() != row.address)
                m_stateOverlaps.append(row.address);
            continue;
        }
        // The first row to claim an index keeps the cell; later rows on that index are only
        // recorded as shared.
        if (cell.kind != Kind::None) {
            if (m_sharedIndexes.isEmpty() || m_sharedIndexes.last() != row.address)
                m_sharedIndexes.append(row.address);
            continue;
        }
        const TMod_Reg &reg = map.registers(row.slave, row.page).at(row.position);
        cell.kind = row.page == ModbusMap::Read ? Kind::ReadPage : Kind::WritePage;
        cell.slave = row.slave;
        // A negative part is clamped to 0, and byte 0 is rejected by both inputByte and setOutput.
        cell.hiPart = std::max(reg.HiPart, 0);
        cell.loPart = std::max(reg.LoPart, 0);
        ++m_mapped;
    }
}

quint8 SimulatedConverter::inputByte(int slave, int byte) const
{
    // Only bytes 1..Num_Byte_IN of slaves that exist and are online have a value; all others read
    // 0.
    if (!m_map.hasSlave(slave) || byte < 1 || byte > m_map.slave(slave).Num_Byte_IN || m_options.offline.contains(slave))
        return 0;
    switch (m_options.values) {
    case SimulatedValues::Counter:
        // The counter advances with m_seconds: byte 3 at 254 seconds gives 1.
        return quint8((byte + m_seconds) & 0xFF);
    case SimulatedValues::Zero:
        return 0;
    case SimulatedValues::Table:
        return m_options.table.value({slave, byte}, 0);
    }
    return 0;
}

quint8 SimulatedConverter::outputByte(int slave, int byte) const
{
    if (slave < 0 || slave >= m_outputs.size() || byte < 1 || byte > m_outputs.at(slave).size())
        return 0;
    return m_outputs.at(slave).at(byte - 1);
}

quint16 SimulatedConverter::stateValue() const
{
    quint16 value = 0;
    // Bit s is set for each online slave among the first StateBits. With three slaves and slave 1
    // offline, the value is 5.
    for (int s = 0; s < std::min(m_map.slaveCount(), StateBits); ++s)
        if (!m_options.offline.contains(s))
            value |= quint16(1u << s);
    return value;
}

quint16 SimulatedConverter::value(const Cell &cell) const
{
    switch (cell.kind) {
    case Kind::None:
        return 0;
    case Kind::State:
        return stateValue();
    case Kind::ReadPage:
        // A read-page cell answers with the last value written to it, or 0 before any write.
        return cell.written;
    case Kind::WritePage:
        return quint16((inputByte(cell.slave, cell.hiPart) << 8) | inputByte(cell.slave, cell.loPart));
    }
    return 0;
}

QByteArray SimulatedConverter::exception(const QByteArray &request, int code)
{
    ++m_counts.exceptions;
    // The exception answer sets the high bit of the request's function code, so function 3 comes
    // back as 0x83.
    QByteArray answer = begin(request, quint8(quint8(request.at(HeaderSize)) | 0x80));
    answer.append(char(code));
    return finish(answer);
}

QByteArray SimulatedConverter::answer(const QByteArray &request)
{
    // The server hands over whole frames only: header and at least the function code.
    if (request.size() < HeaderSize + 1)
        return {};
    ++m_counts.requests;
    // A frame for another unit is counted as ignored and left unanswered, not refused with an
    // exception.
    if (quint8(request.at(6)) != m_options.unit) {
        ++m_counts.ignored;
        return {};
    }
    ++m_counts.answers;
    const quint8 function = quint8(request.at(HeaderSize));
    const QByteArray pdu = request.mid(HeaderSize);
    switch (function) {
    case 3:
    case 4: {
        // Function 3 and function 4 read the same cells. Their PDU is exactly the function code,
        // the start word and the count word.
        if (pdu.size() != 5)
            return exception(request, 3);
        const int count = word(pdu, 3);
        if (count < 1 || count > MaxReadCount)
            return exception(request, 3);
        return read(request, word(pdu, 1), count);
    }
    case 6: {
        if (pdu.size() != 5)
            return exception(request, 3);
        return write(request, word(pdu, 1), {word(pdu, 3)});
    }
    case 16: {
        if (pdu.size() < 6)
            return exception(request, 3);
        const int count = word(pdu, 3);
        const int bytes = quint8(pdu.at(5));
        // The byte count must equal twice the register count, and the frame must end right after
        // the values.
        if (count < 1 || count > MaxWriteCount || bytes != 2 * count || pdu.size() != 6 + bytes)
            return exception(request, 3);
        QVector<quint16> values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(word(pdu, 6 + 2 * i));
        return write(request, word(pdu, 1), values);
    }
    default:
        return exception(request, 1);
    }
}

QByteArray SimulatedConverter::read(const QByteArray &request, int start, int count)
{
    // The range check uses the table's size, so a read cannot index past the last cell.
    if (start + count > AddressCount)
        return exception(request, 2);
    bool anyMapped = false;
    bool anyUnmapped = false;
    for (int a = start; a < start + count; ++a) {
        if (m_cells.at(a).kind == Kind::None)
            anyUnmapped = true;
        else
            anyMapped = true;
    }
    // The read is refused when every register in the range is unmapped. A range mixing mapped and
    // unmapped registers is refused unless unmappedZero is set, in which case unmapped cells read
    // 0.
    if (!anyMapped || (anyUnmapped && !m_options.unmappedZero))
        return exception(request, 2);
    QByteArray answer = begin(request, quint8(request.at(HeaderSize)));
    answer.append(char(2 * count));
    for (int a = start; a < start + count; ++a)
        appendWord(answer, value(m_cells.at(a)));
    return finish(answer);
}

void SimulatedConverter::setOutput(int slave, int byte, quint8 value)
{
    if (byte < 1 || slave < 0 || slave >= m_outputs.size() || byte > m_outputs.at(slave).size())
        return;
    quint8 &stored = m_outputs[slave][byte - 1];
    // An unchanged byte returns early, so onChange only sees real changes.
    if (stored == value)
        return;
    OutputByteChange change;
    change.slave = slave;
    change.slaveId = m_map.slave(slave).ID;
    change.byte = byte;
    change.before = stored;
    change.after = value;
    // reaches is false for a byte beyond Num_Byte_OUT, one that exists only because a register
    // names it.
    change.reaches = byte <= m_map.slave(slave).Num_Byte_OUT;
    stored = value;
    if (onChange)
        onChange(change);
}

QByteArray SimulatedConverter::write(const QByteArray &request, int start, const QVector<quint16> &values)
{
    const int count = int(values.size());
    if (start + count > AddressCount)
        return exception(request, 2);
    // Only the read page takes writes, and a write is taken whole or not at all.
    for (int a = start; a < start + count; ++a)
        if (m_cells.at(a).kind != Kind::ReadPage)
            return exception(request, 2);
    ++m_counts.writes;
    for (int i = 0; i < count; ++i) {
        Cell &cell = m_cells[start + i];
        cell.written = values.at(i);
        // The high byte of each word goes to the cell's hiPart and the low byte to its loPart.
        setOutput(cell.slave, cell.hiPart, quint8(values.at(i) >> 8));
        setOutput(cell.slave, cell.loPart, quint8(values.at(i) & 0xFF));
    }
    // Function 6 echoes the request; function 16 answers with its start and count.
    if (quint8(request.at(HeaderSize)) == 6)
        return request;
    QByteArray answer = begin(request, 16);
    appendWord(answer, quint16(start));
    appendWord(answer, quint16(count));
    return finish(answer);
}
