#pragma once

#include "SimulatedConverter.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

class TextCatalog;
struct WorkspacePaths;

// What the simulator of a configuration serves, from its saved documents, refused as the compile refuses
// it: what the converter would not take is not played either.
struct SimulatorSetup
{
    ModbusMap map;
    int stateRegister = -1; // -1 when the stored value is no register number

    // Throws AppError with the compile's own message when the compile would refuse the documents.
    static SimulatorSetup load(const WorkspacePaths &paths);

    // The input bytes of a values file: one `row,byte,value` line a byte (slave row and input byte from 1,
    // value 0 to 255, decimal or hexadecimal), blank lines and a first line `row,byte,value` passed over; CR LF
    // line ends and a UTF-8 byte order mark are taken as well.
    // Gives false and the reasons, one a bad line (at most 20, then how many more), when any line is wrong.
    static bool readValues(const QByteArray &text, const ModbusMap &map, const QString &fileName,
                           QHash<QPair<int, int>, quint8> *table, QStringList *errors, const TextCatalog &texts);

    // What the simulator says once when it starts: registers the state register hides, indexes held twice,
    // slaves the state register has no bit for.
    static QStringList notes(const SimulatedConverter &device, const ModbusMap &map, const TextCatalog &texts);

    // True for an address of this computer alone: 127.x.x.x or ::1.
    static bool isLoopback(const QString &host);

    // One line for a changed output byte: "row 3, node 12, output byte 4: 0x00 -> 0x5A".
    static QString changeText(const OutputByteChange &change, const ModbusMap &map, const TextCatalog &texts);
    // "0x5A"
    static QString byteText(quint8 value);
    // Requests, answers, exceptions, writes and requests for another unit.
    static QString summary(const SimulatorCounts &counts, const TextCatalog &texts);
};
