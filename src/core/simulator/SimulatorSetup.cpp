/*
 * Turns a configuration's saved documents into what the simulator serves, and puts its findings
 * into words. load lets the compile judge the documents before the map and state register are read
 * from the monitor's source. readValues builds the input-byte table that the Table values use.
 * notes, changeText and summary fill catalog texts with the simulator's findings. isLoopback
 * judges a host text by its spelling alone and never looks a name up.
 */
#include "SimulatorSetup.h"

#include "base/AppError.h"
#include "base/ParseIntOrDefault.h"
#include "base/WorkspacePaths.h"
#include "image/CompileDriver.h"
#include "monitor/MonitorSource.h"
#include "text/TextCatalog.h"

#include <QList>

SimulatorSetup SimulatorSetup::load(const WorkspacePaths &paths)
{
    // Built in memory and thrown away: the refusal is the compile's, word for word.
    BuildDeviceImages(paths);
    // Reached only when the compile has not thrown, so a refused configuration reaches the caller
    // with the compile's message.
    const MonitorSource source = MonitorSource::load(paths);
    SimulatorSetup setup;
    setup.map = source.map;
    setup.stateRegister = source.stateRegister;
    return setup;
}

bool SimulatorSetup::readValues(const QByteArray &text, const ModbusMap &map, const QString &fileName,
                                QHash<QPair<int, int>, quint8> *table, QStringList *errors, const TextCatalog &texts)
{
    constexpr int Shown = 20;
    int wrong = 0;
    // Every bad line is counted, but only the first Shown get a message: with 25 bad lines the
    // list holds 20 messages and, after the loop, one that says 5 more.
    auto fail = [&](int line, const QString &reason) {
        if (++wrong <= Shown)
            errors->append(texts.text(2013).arg(fileName).arg(line).arg(reason));
    };
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        // trimmed also drops the CR of a CR LF line end. Messages number lines as n + 1, counting
        // blank lines too.
        const QString line = QString::fromUtf8(lines.at(n)).trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char(','));
        for (QString &f : fields)
            f = f.trimmed();
        // The heading is passed over only as the very first line; anywhere else it fails to parse
        // as numbers.
        if (n == 0 && fields == QStringList{QStringLiteral("row"), QStringLiteral("byte"), QStringLiteral("value")})
            continue;
        int row = 0, byte = 0, value = 0;
        if (fields.size() != 3 || !tryParseInt(fields.at(0), &row) || !tryParseInt(fields.at(1), &byte) ||
            !tryParseInt(fields.at(2), &value)) {
            fail(n + 1, texts.text(2014));
            continue;
        }
        if (row < 1 || row > map.slaveCount()) {
            fail(n + 1, texts.text(2015).arg(row).arg(map.slaveCount()));
            continue;
        }
        const int count = map.slave(row - 1).Num_Byte_IN;
        if (byte < 1 || byte > count) {
            fail(n + 1, texts.text(2016).arg(row).arg(count).arg(byte));
            continue;
        }
        if (value < 0 || value > 255) {
            fail(n + 1, texts.text(2017).arg(fields.at(2)));
            continue;
        }
        // Slave position from 0 and byte from 1, the key SimulatorOptions::table uses. Lines taken
        // before a bad one stay in the table even when the result is false.
        const QPair<int, int> key{row - 1, byte};
        if (table->contains(key)) {
            fail(n + 1, texts.text(2018).arg(row).arg(byte));
            continue;
        }
        table->insert(key, quint8(value));
    }
    if (wrong > Shown)
        errors->append(texts.text(2019).arg(wrong - Shown));
    return wrong == 0;
}

QStringList SimulatorSetup::notes(const SimulatedConverter &device, const ModbusMap &map, const TextCatalog &texts)
{
    QStringList notes;
    for (int index : device.stateOverlaps())
        notes.append(texts.text(2006).arg(index));
    for (int index : device.sharedIndexes())
        notes.append(texts.text(2007).arg(index));
    // With 20 slaves the note gets 16, 17 and 20: rows 17 to 20 have no state bit.
    if (map.slaveCount() > SimulatedConverter::StateBits)
        notes.append(texts.text(2008).arg(SimulatedConverter::StateBits).arg(SimulatedConverter::StateBits + 1).arg(
            map.slaveCount()));
    return notes;
}

bool SimulatorSetup::isLoopback(const QString &host)
{
    const QString h = host.trimmed();
    if (h == QLatin1String("::1") || h == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    const QStringList parts = h.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 255)
            return false;
    }
    return true;
}

QString SimulatorSetup::byteText(quint8 value)
{
    // Two uppercase hex digits, zero-padded: 7 gives "0x07". toUpper touches the digits only, so
    // the prefix stays "0x".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString SimulatorSetup::changeText(const OutputByteChange &change, const ModbusMap &map, const TextCatalog &texts)
{
    // Row and byte are shown from 1. The two-string arg fills the two lowest remaining markers
    // with the before and after bytes at once.
    const QString line = texts.text(2004)
                             .arg(change.slave + 1)
                             .arg(change.slaveId)
                             .arg(change.byte)
                             .arg(byteText(change.before), byteText(change.after));
    if (change.reaches)
        return line;
    // A byte past the slave's N Byte OUT gets a second text that names that count.
    return line + QLatin1Char(' ') + texts.text(2005).arg(map.slave(change.slave).Num_Byte_OUT);
}

QString SimulatorSetup::summary(const SimulatorCounts &counts, const TextCatalog &texts)
{
    return texts.text(2012)
        .arg(counts.requests)
        .arg(counts.answers)
        .arg(counts.exceptions)
        .arg(counts.writes)
        .arg(counts.ignored);
}
