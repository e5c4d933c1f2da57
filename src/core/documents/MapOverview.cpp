/*
 * Builds the map overview as plain text. It has a table of every register, sorted by address and
 * padded into columns, followed by the free bytes of each slave and page, the bytes that registers
 * carry past a slave's byte count, and every value problem. rows() gives the sorted order, and
 * carriedBytes() feeds freeBytes(). bytesPastCount() finds the bytes above the count. text() joins
 * them all, with noteText() filling each row's last column from pastCount() and from the problems
 * grouped by register.
 */
#include "MapOverview.h"

#include "base/ParseIntOrDefault.h"
#include "text/Plural.h"
#include "text/TextCatalog.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {

int addressOf(const TMod_Reg &reg)
{
    // An index that gives no number, or a number outside 0..MaxIndex, yields -1. Such rows
    // therefore sort ahead of every numbered row in rows().
    const int value = ParseIntOrDefault(reg.Ind_Mod, -1);
    return value >= 0 && value <= ModbusMap::MaxIndex ? value : -1;
}

// First text index of the overview's column captions: address, page, slave, ID, mnemonic, high, low.
constexpr int FirstColumnText = 1392;
constexpr int NoteColumnText = 1725;
constexpr int PastCountMarkText = 1726;
constexpr int PastBytesHeadingText = 1724;
constexpr int ValueProblemsHeadingText = 1852;

} // namespace

namespace MapOverview {

QString columnCaption(int column, const TextCatalog &catalog)
{
    // The captions are read by position from FirstColumnText onward, so the column numbers must
    // follow the caption order. The note column has a caption of its own.
    return catalog.text(column == NoteColumn ? NoteColumnText : FirstColumnText + column);
}

QString pastCountMark(const TextCatalog &catalog)
{
    return catalog.text(PastCountMarkText);
}

QVector<OverviewRow> rows(const ModbusMap &map)
{
    QVector<OverviewRow> all;
    // This reserves one entry for each register of both pages.
    all.reserve(map.registerCount());
    for (int page : {ModbusMap::Read, ModbusMap::Write}) {
        for (int s = 0; s < map.slaveCount(); ++s) {
            const QVector<TMod_Reg> &regs = map.registers(s, page);
            for (int r = 0; r < regs.size(); ++r)
                all.append({addressOf(regs.at(r)), page, s, r});
        }
    }
    // The sort is by address, then page, slave and position. Registers that share an address stay
    // next to each other, Read before Write.
    std::sort(all.begin(), all.end(), [](const OverviewRow &a, const OverviewRow &b) {
        return std::tie(a.address, a.page, a.slave, a.position) < std::tie(b.address, b.page, b.slave, b.position);
    });
    return all;
}

QVector<bool> carriedBytes(const ModbusMap &map, int slavePosition, int page)
{
    // A negative byte count is treated as 0.
    const int bytes = std::max(0, map.byteCount(slavePosition, page));
    // Index 0 is unused so that byte numbers 1..count index the vector directly. With a count of 4
    // and a register with high byte 2 and low byte 5, the result is [f,f,t,f,f]. Byte 5 lies past
    // the count and is left to bytesPastCount(). Part 0 is skipped.
    QVector<bool> carried(bytes + 1, false);
    for (const TMod_Reg &reg : map.registers(slavePosition, page)) {
        for (int part : {reg.HiPart, reg.LoPart}) {
            if (part >= 1 && part <= bytes)
                carried[part] = true;
        }
    }
    return carried;
}

QVector<FreeBytes> freeBytes(const ModbusMap &map)
{
    QVector<FreeBytes> all;
    for (int s = 0; s < map.slaveCount(); ++s) {
        for (int page : {ModbusMap::Read, ModbusMap::Write}) {
            const QVector<bool> carried = carriedBytes(map, s, page);
            FreeBytes free{s, page, {}};
            // The free bytes come out in ascending order. Unlike rows(), this loop runs by slave
            // first and then by page.
            for (int b = 1; b < carried.size(); ++b) {
                if (!carried.at(b))
                    free.bytes.append(b);
            }
            if (!free.bytes.isEmpty())
                all.append(free);
        }
    }
    return all;
}

QVector<FreeBytes> bytesPastCount(const ModbusMap &map)
{
    QVector<FreeBytes> all;
    for (int s = 0; s < map.slaveCount(); ++s) {
        for (int page : {ModbusMap::Read, ModbusMap::Write}) {
            const int count = map.byteCount(s, page);
            QVector<int> bytes;
            for (const TMod_Reg &reg : map.registers(s, page)) {
                for (int part : {reg.HiPart, reg.LoPart}) {
                    if (part > count)
                        bytes.append(part);
                }
            }
            if (bytes.isEmpty())
                continue;
            std::sort(bytes.begin(), bytes.end());
            // The bytes are sorted and deduplicated, so with a count of 4 the parts 7, 5 and 7
            // give [5, 7].
            bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
            all.append({s, page, bytes});
        }
    }
    return all;
}

bool pastCount(const ModbusMap &map, const OverviewRow &row)
{
    const TMod_Reg &reg = map.registers(row.slave, row.page).at(row.position);
    const int count = map.byteCount(row.slave, row.page);
    return reg.HiPart > count || reg.LoPart > count;
}

QString noteText(const ModbusMap &map, const OverviewRow &row, const QVector<ValueProblem> &problems,
                 const QHash<ValueProblems::RegisterKey, QVector<int>> &marks, const TextCatalog &catalog)
{
    QStringList notes;
    // The mark is trimmed here, while pastCountMark() returns it as the catalog holds it.
    if (pastCount(map, row))
        notes.append(pastCountMark(catalog).trimmed());
    const auto it = marks.constFind(ValueProblems::registerKey(row.page, row.slave, row.position));
    if (it != marks.constEnd()) {
        for (const int i : it.value()) {
            const QString note = ValueProblems::note(problems.at(i), catalog);
            // Several problems of one register can give the same note, and each note is listed
            // once.
            if (!notes.contains(note))
                notes.append(note);
        }
    }
    return notes.join(QLatin1String(", "));
}

QString byteRanges(const QVector<int> &bytes)
{
    QStringList parts;
    // This merges runs of consecutive numbers and expects the input in ascending order, as both
    // producers give it. For example, [1,2,3,5,7,8] becomes "1-3, 5, 7-8".
    for (int i = 0; i < bytes.size();) {
        int j = i;
        while (j + 1 < bytes.size() && bytes.at(j + 1) == bytes.at(j) + 1)
            ++j;
        parts.append(j == i ? QString::number(bytes.at(i))
                            : QString::number(bytes.at(i)) + QLatin1Char('-') + QString::number(bytes.at(j)));
        i = j + 1;
    }
    return parts.join(QLatin1String(", "));
}

QString addressText(const TMod_Reg &reg)
{
    const int address = addressOf(reg);
    // An index that is not a valid address is shown as it was typed.
    return address >= 0 ? QString::number(address) : reg.Ind_Mod;
}

QString pageName(int page, const TextCatalog &catalog)
{
    return catalog.text(page == ModbusMap::Read ? 1369 : 1370);
}

QString pageDirection(int page, const TextCatalog &catalog)
{
    return catalog.text(page == ModbusMap::Read ? 2002 : 2003);
}

QString partText(int part, const TextCatalog &catalog)
{
    // Part 0 shows a catalog text in place of a number.
    return part != 0 ? QString::number(part) : catalog.text(660);
}

QString bytesText(const QVector<int> &bytes, const TextCatalog &catalog)
{
    // Plural::pick chooses one of two texts by the number of bytes, and the ranges fill its
    // placeholder.
    return Plural::pick(catalog, bytes.size(), 1721, 1720).arg(byteRanges(bytes));
}

QString bytesLine(const ModbusMap &map, const FreeBytes &bytes, const TextCatalog &catalog)
{
    // One call for all values: an ID holding "%2" must not be taken for a placeholder.
    return catalog.text(1727).arg(QString::number(bytes.slave + 1), map.slave(bytes.slave).ID,
                                  pageName(bytes.page, catalog), bytesText(bytes.bytes, catalog));
}

QString text(const ModbusMap &map, const TextCatalog &catalog, const QVector<ValueProblem> &problems)
{
    // The problems are grouped once by register, so that each row looks up only its own.
    const QHash<ValueProblems::RegisterKey, QVector<int>> marks = ValueProblems::byRegister(problems);
    QVector<QStringList> table;
    QStringList header;
    for (int c = 0; c < ColumnCount; ++c)
        header.append(columnCaption(c, catalog).trimmed());
    table.append(header);
    for (const OverviewRow &row : rows(map)) {
        const TDNET_Slave &slave = map.slave(row.slave);
        const TMod_Reg &reg = map.registers(row.slave, row.page).at(row.position);
        table.append({addressText(reg), pageName(row.page, catalog), QString::number(row.slave + 1), slave.ID,
                      slave.Mnemonic, partText(reg.HiPart, catalog), partText(reg.LoPart, catalog),
                      noteText(map, row, problems, marks, catalog)});
    }
    // Every column is as wide as its widest cell, the header included.
    QVector<int> widths(ColumnCount, 0);
    for (const QStringList &line : table) {
        for (int c = 0; c < ColumnCount; ++c)
            widths[c] = std::max(widths[c], int(line.at(c).size()));
    }
    QString out;
    for (const QStringList &line : table) {
        QString l;
        for (int c = 0; c < ColumnCount; ++c)
            l += line.at(c).leftJustified(c + 1 < ColumnCount ? widths[c] + 2 : 0);
        out += l.trimmed() + QLatin1Char('\n');
    }
    out += QLatin1Char('\n') + catalog.text(1403).trimmed() + QStringLiteral(":\n");
    const QVector<FreeBytes> free = freeBytes(map);
    for (const FreeBytes &f : free)
        out += QStringLiteral("  ") + bytesLine(map, f, catalog) + QLatin1Char('\n');
    // When no slave has a free byte, a catalog line stands in so that the section is not empty.
    if (free.isEmpty())
        out += QStringLiteral("  ") + catalog.text(1408) + QLatin1Char('\n');
    // A register carries these bytes, so they are no free bytes; the slave lacks them, so the device
    // would serve another slave's bytes there.
    const QVector<FreeBytes> past = bytesPastCount(map);
    if (!past.isEmpty()) {
        out += QLatin1Char('\n') + catalog.text(PastBytesHeadingText).trimmed() + QStringLiteral(":\n");
        for (const FreeBytes &p : past)
            out += QStringLiteral("  ") + bytesLine(map, p, catalog) + QLatin1Char('\n');
    }
    // Every one, rows named: the overview is where a whole map is read.
    if (!problems.isEmpty()) {
        out += QLatin1Char('\n') + catalog.text(ValueProblemsHeadingText).trimmed() + QStringLiteral(":\n");
        for (const ValueProblem &p : problems)
            out += QStringLiteral("  ") + ValueProblems::line(p, catalog) + QLatin1Char('\n');
    }
    return out;
}

} // namespace MapOverview
