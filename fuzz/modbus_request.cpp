// The simulator's side of Modbus TCP: a stream of bytes from a client, cut into frames by their MBAP
// header as the server cuts it, each answered by the simulated converter of a small map. The first byte
// chooses the options (unit, unmapped registers read as 0, values). Every answer must fit its request:
// nothing, or the request's header with its own length, the function or its exception form with code 1 to
// 3, and for a read exactly the registers asked for.
#include "FuzzSupport.h"

#include "monitor/ModbusFrame.h"
#include "simulator/SimulatedConverter.h"

namespace {

const ModbusMap &fuzzMap()
{
    static const ModbusMap map = [] {
        ModbusMap m;
        m.appendSlave(QStringLiteral("12"), 6, 4);
        m.appendSlave(QStringLiteral("7"), 3, 8);
        m.appendRegister(0, ModbusMap::Read, {QStringLiteral("0"), 1, 2});
        m.appendRegister(0, ModbusMap::Read, {QStringLiteral("1"), 0, 4});
        m.appendRegister(1, ModbusMap::Read, {QStringLiteral("2"), 8, 9}); // low part past the count
        m.appendRegister(0, ModbusMap::Write, {QStringLiteral("4"), 1, 2});
        m.appendRegister(1, ModbusMap::Write, {QStringLiteral("5"), 3, 4}); // low part past the count
        m.appendRegister(1, ModbusMap::Write, {QStringLiteral("65535"), 1, 0});
        return m;
    }();
    return map;
}

quint16 word(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

void check(const QByteArray &request, const QByteArray &answer, quint8 unit)
{
    if (answer.isEmpty()) {
        if (quint8(request.at(6)) == unit)
            std::abort(); // its own unit is always answered
        return;
    }
    if (answer.size() < 9 || answer.left(4) != request.left(4) || word(answer, 2) != 0 ||
        word(answer, 4) != answer.size() - 6 || answer.at(6) != request.at(6))
        std::abort();
    const quint8 function = quint8(request.at(7));
    const quint8 answered = quint8(answer.at(7));
    if (answered == (function | 0x80)) {
        if (answer.size() != 9 || answer.at(8) < 1 || answer.at(8) > 3)
            std::abort();
        return;
    }
    if (answered != function)
        std::abort();
    if (function == 3 || function == 4) {
        const int count = word(request, 10);
        if (quint8(answer.at(8)) != 2 * count || answer.size() != 9 + 2 * count)
            std::abort();
    } else if (function == 6) {
        if (answer != request)
            std::abort();
    } else if (function == 16) {
        if (answer.size() != 12 || answer.mid(8, 4) != request.mid(8, 4))
            std::abort();
    } else {
        std::abort(); // only 3, 4, 6 and 16 are answered without an exception
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    SimulatorOptions options;
    options.unit = (data[0] & 1) ? 1 : 0;
    options.unmappedZero = (data[0] & 2) != 0;
    options.values = (data[0] & 4) ? SimulatedValues::Zero : SimulatedValues::Counter;
    if (data[0] & 8)
        options.offline.insert(1);
    SimulatedConverter device(fuzzMap(), 3, options);
    device.setSeconds(data[0] >> 4);
    QByteArray stream = FuzzSupport::bytes(data + 1, size - 1);
    while (!stream.isEmpty()) {
        const int frame = ModbusFrame::frameSize(stream);
        if (frame < 0)
            return 0; // the server drops such a connection
        if (frame == 0 || frame > stream.size())
            return 0; // half a frame: the server waits, then drops it
        if (frame < ModbusFrame::HeaderSize + 1 || frame > ModbusFrame::MaxFrameSize)
            std::abort();
        const QByteArray request = stream.left(frame);
        stream.remove(0, frame);
        check(request, device.answer(request), options.unit);
    }
    return 0;
}
