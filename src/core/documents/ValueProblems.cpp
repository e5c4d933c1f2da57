/*
 * Finds the values in a slave list and register map that the device gets differently from how they
 * are stored, or that clash with another, and turns them into catalog texts and marks. A Scan
 * takes every slave row before any register row: the first addRegister, or problems(), closes the
 * slave list, checks the byte totals and sizes the per-slave position counters. Both find
 * overloads feed one Scan, from the parsed documents or from a map, and return slave problems
 * first. The text functions format a problem, and byRegister and bySlave group the problems'
 * indexes for marking registers and slaves.
 */
#include "ValueProblems.h"

#include "DocumentSchema.h"
#include "ModbusMap.h"
#include "ParGenDocument.h"
#include "XmlTree.h"
#include "base/AppError.h"
#include "base/ParseIntOrDefault.h"
#include "text/Plural.h"
#include "text/TextCatalog.h"

#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace {

// The texts of the problems and their marks.
enum Texts {
    ReadRowText = 1830,
    WriteRowText = 1831,
    SlaveRowText = 1832,
    SlaveListText = 1833,
    LineText = 1834,
    IndexServedText = 1835,
    NoSlaveText = 1836,
    SharedIndexText = 1837,
    StateRegisterText = 1838,
    IdServedText = 1839,
    SharedAddressText = 1840,
    InputTotalText = 1841,
    OutputTotalText = 1842,
    HeadingText = 1843,
    HeadingOneText = 1844,
    ServedNoteText = 1845,
    SharedIndexNoteText = 1846,
    StateNoteText = 1847,
    IdNoteText = 1853,
    SharedAddressNoteText = 1854,
    NoSlaveNoteText = 1855,
    TotalNoteText = 1856,
    MoreText = 1482,
};

// Page 0 means a slave row; the read page picks the read-row text and any other page the write-row
// text, with the 1-based row put into it.
QString rowPlace(int page, int row, const TextCatalog &catalog)
{
    if (page == 0)
        return catalog.text(SlaveRowText).arg(row);
    return catalog.text(page == ModbusMap::Read ? ReadRowText : WriteRowText).arg(row);
}

} // namespace

namespace ValueProblems {

// One address slot for each value a quint8 can hold, so every address that addSlave derives is in
// range; 0 in a slot means no slave holds that address yet.
Scan::Scan(qint64 stateRegister)
    : m_stateRegister(stateRegister)
    , m_addressRow(256, 0)
    , m_indexHolder(ModbusMap::MaxIndex + 1)
{}

void Scan::addSlave(QStringView id, int inputBytes, int outputBytes)
{
    // Row is 1-based and slave is 0-based. The byte sums grow before the ID is checked, so a slave
    // whose ID is no integer still takes a row and counts towards the totals.
    const int row = ++m_slaveCount;
    const int slave = row - 1;
    m_inputSum += inputBytes;
    m_outputSum += outputBytes;
    int value = 0;
    // An ID that is no integer stops the compile with its own message.
    if (!tryParseInt(id, &value))
        return;
    // The low 8 bits: an ID of 300 gives address 44 and an ID of -1 gives 255. That address is
    // what gets reported and what the clash check uses.
    const int address = int(quint8(value));
    if (value < 0 || value > MaxNodeAddress) {
        ValueProblem p;
        p.kind = ValueProblem::IdOutOfRange;
        p.row = row;
        p.slave = slave;
        p.stored = id.toString();
        p.value = address;
        m_slaveProblems.append(p);
    }
    // Only the first slave at an address is recorded, and each later one points back to it. An
    // out-of-range ID can add both problems: ID 300 after ID 44 clashes at address 44.
    if (const int first = m_addressRow.at(address)) {
        ValueProblem p;
        p.kind = ValueProblem::SharedAddress;
        p.row = row;
        p.slave = slave;
        p.stored = id.toString();
        p.value = address;
        p.otherRow = first;
        p.otherSlave = first - 1;
        m_slaveProblems.append(p);
    } else {
        m_addressRow[address] = row;
    }
}

// Runs its body once. Every slave must therefore be added before the first register, because the
// counters below are sized from the slave count at this point.
void Scan::finishSlaves()
{
    if (m_totalsDone)
        return;
    m_totalsDone = true;
    // Only a sum above MaxTotalBytes is reported. These problems keep page 0 and slave -1, so
    // bySlave and byRegister leave them out.
    for (const auto &[kind, sum] : {std::pair{ValueProblem::InputTotal, m_inputSum},
                                    std::pair{ValueProblem::OutputTotal, m_outputSum}}) {
        if (sum <= MaxTotalBytes)
            continue;
        ValueProblem p;
        p.kind = kind;
        p.value = sum;
        m_slaveProblems.append(p);
    }
    // All three entries are reset to one zero per slave, and these counters give each register its
    // position within its slave's list.
    for (QVector<int> &rows : m_rows)
        rows = QVector<int>(m_slaveCount, 0);
}

void Scan::addRegister(int page, QStringView index, QStringView slaveNumber)
{
    finishSlaves();
    // Rows are counted per page, and a row that names no slave still takes a row number.
    const int row = ++m_pageRows[page];
    // As the compile takes a row: 64-bit, so that the lowest integer minus one stays below every position.
    const qint64 slave = qint64(ParseIntOrDefault(slaveNumber, -1)) - 1;
    // The NoSlave case returns before a position is taken, and its slave stays -1, so byRegister
    // never marks it.
    if (slave < 0 || slave >= m_slaveCount) {
        ValueProblem p;
        p.kind = ValueProblem::NoSlave;
        p.page = page;
        p.row = row;
        p.stored = slaveNumber.toString();
        m_registerProblems.append(p);
        return;
    }
    // The position is taken before the index is checked, so a register whose index is no integer
    // still holds its place in the slave's list.
    const int position = m_rows[page][int(slave)]++;
    int value = 0;
    if (!tryParseInt(index, &value))
        return;
    // The low 16 bits: -1 is served as 65535 and 70000 as 4464.
    const int served = int(quint16(value));
    // One ValueProblem is filled once and appended under up to three kinds; each append keeps the
    // kind set just before it.
    ValueProblem p;
    p.page = page;
    p.row = row;
    p.slave = int(slave);
    p.position = position;
    p.stored = index.toString();
    p.value = served;
    if (value < 0 || value > ModbusMap::MaxIndex) {
        p.kind = ValueProblem::IndexOutOfRange;
        m_registerProblems.append(p);
    }
    // There is one holder table for both pages, so a write register at a read register's index is
    // a shared index. A row of 0 marks a free index.
    Holder &holder = m_indexHolder[served];
    if (holder.row != 0) {
        p.kind = ValueProblem::SharedIndex;
        p.otherPage = holder.page;
        p.otherRow = holder.row;
        p.otherSlave = holder.slave;
        p.otherPosition = holder.position;
        m_registerProblems.append(p);
        // The other-fields are cleared so that a StateRegister problem appended next carries no
        // clash partner.
        p.otherPage = p.otherRow = 0;
        p.otherSlave = p.otherPosition = -1;
    } else {
        holder = {page, row, int(slave), position};
    }
    // A state register below 0 (unknown) can never equal a served index, so this check is off
    // then.
    if (served == m_stateRegister) {
        p.kind = ValueProblem::StateRegister;
        m_registerProblems.append(p);
    }
}

// Returns the slave problems, then the register problems in the order they were added.
QVector<ValueProblem> Scan::problems()
{
    // Totals are known once the slave list ends, which a list without registers never signals.
    finishSlaves();
    return m_slaveProblems + m_registerProblems;
}

// A null document skips its part. A missing attribute leaves its view empty, because attribute
// only writes on a match: an empty ID is skipped and an empty slave number becomes NoSlave.
QVector<ValueProblem> find(const XmlTree *dnetNet, const XmlTree *defReg, qint64 stateRegister)
{
    Scan scan(stateRegister);
    if (dnetNet) {
        const QString id = Schema::name(Schema::DnetNet::Id);
        const QString in = Schema::name(Schema::DnetNet::InputBytes);
        const QString out = Schema::name(Schema::DnetNet::OutputBytes);
        for (int row = dnetNet->firstRow(dnetNet->firstNode()); row != XmlTree::None; row = dnetNet->nextSibling(row)) {
            QStringView idText, inText, outText;
            dnetNet->attribute(row, id, &idText);
            dnetNet->attribute(row, in, &inText);
            dnetNet->attribute(row, out, &outText);
            // The byte counts as the device's 16-bit fields hold them.
            scan.addSlave(idText, int(quint16(ParseIntOrDefault(inText, 0))), int(quint16(ParseIntOrDefault(outText, 0))));
        }
    }
    if (defReg) {
        const QString index = Schema::name(Schema::DefReg::Index);
        const QString node = Schema::name(Schema::DefReg::SlaveNumber);
        const int root = defReg->firstNode();
        // The read page is scanned before the write page, so read-page problems come first and the
        // shared-index partner of a write register can be a read register.
        for (const int page : {ModbusMap::Read, ModbusMap::Write}) {
            const int section = defReg->firstChildElement(
                root, Schema::name(page == ModbusMap::Read ? Schema::DefReg::ReadSection : Schema::DefReg::WriteSection));
            // A page without its section adds no rows.
            if (section == XmlTree::None)
                continue;
            for (int row = defReg->firstRow(section); row != XmlTree::None; row = defReg->nextSibling(row)) {
                QStringView indexText, nodeText;
                defReg->attribute(row, index, &indexText);
                defReg->attribute(row, node, &nodeText);
                scan.addRegister(page, indexText, nodeText);
            }
        }
    }
    return scan.problems();
}

// The slave numbers are made from positions as s + 1, and within a page the registers go slave by
// slave, so row numbers run on from one slave's registers to the next.
QVector<ValueProblem> find(const ModbusMap &map, qint64 stateRegister)
{
    Scan scan(stateRegister);
    for (const TDNET_Slave &slave : map.slaves())
        scan.addSlave(slave.ID, int(quint16(slave.Num_Byte_IN)), int(quint16(slave.Num_Byte_OUT)));
    for (const int page : {ModbusMap::Read, ModbusMap::Write}) {
        for (int s = 0; s < map.slaveCount(); ++s) {
            const QString slaveNumber = QString::number(s + 1);
            for (const TMod_Reg &reg : map.registers(s, page))
                scan.addRegister(page, reg.Ind_Mod, slaveNumber);
        }
    }
    return scan.problems();
}

// A missing file gives 0, and a stored value passes through quint32, so -1 becomes 4294967295,
// which no served index equals. A file that fails to load gives -1, which turns the state-register
// check off.
qint64 stateRegister(const QString &parGenPath)
{
    try {
        // The compile's reading: the element's value, 0 when it is missing or no integer.
        const int value = QFileInfo::exists(parGenPath)
                              ? ParseIntOrDefault(ParGenDocument::load(parGenPath).MTCPs_DN_State,
                                                  Schema::ParGen::FallbackSlaveState)
                              : 0;
        return qint64(quint32(value));
    } catch (const AppError &) {
        return -1;
    }
}

// The totals belong to no row, so they are placed at the slave list as a whole.
QString placeText(const ValueProblem &problem, const TextCatalog &catalog)
{
    switch (problem.kind) {
    case ValueProblem::InputTotal:
    case ValueProblem::OutputTotal:
        return catalog.text(SlaveListText);
    default:
        return rowPlace(problem.page, problem.row, catalog);
    }
}

// SharedIndex names the first holder's row on its own page, while SharedAddress always names a
// slave row. Any kind outside the switch gives an empty text.
QString whatText(const ValueProblem &problem, const TextCatalog &catalog)
{
    const QString value = QString::number(problem.value);
    switch (problem.kind) {
    case ValueProblem::IndexOutOfRange:
        return catalog.text(IndexServedText).arg(problem.stored, value);
    case ValueProblem::NoSlave:
        return catalog.text(NoSlaveText).arg(problem.stored);
    case ValueProblem::SharedIndex:
        return catalog.text(SharedIndexText).arg(value, rowPlace(problem.otherPage, problem.otherRow, catalog));
    case ValueProblem::StateRegister:
        return catalog.text(StateRegisterText).arg(value);
    case ValueProblem::IdOutOfRange:
        return catalog.text(IdServedText).arg(problem.stored, value);
    case ValueProblem::SharedAddress:
        return catalog.text(SharedAddressText).arg(value, rowPlace(0, problem.otherRow, catalog));
    case ValueProblem::InputTotal:
        return catalog.text(InputTotalText).arg(value);
    case ValueProblem::OutputTotal:
        return catalog.text(OutputTotalText).arg(value);
    }
    return QString();
}

QString line(const ValueProblem &problem, const TextCatalog &catalog)
{
    // One call for both: a stored value holding "%2" is not taken for a placeholder.
    return catalog.text(LineText).arg(placeText(problem, catalog), whatText(problem, catalog));
}

// With 8 problems and shown at 5, there are five lines and then the more-text with 3. With shown
// at 0, only the more-text remains.
QString lines(const QVector<ValueProblem> &found, const TextCatalog &catalog, int shown)
{
    QStringList out;
    for (int i = 0; i < found.size() && i < shown; ++i)
        out.append(line(found.at(i), catalog));
    if (found.size() > shown)
        out.append(catalog.text(MoreText).arg(found.size() - shown));
    return out.join(QLatin1Char('\n'));
}

// The heading is picked by count and gets the count itself; the lines follow after a line feed.
QString warning(const QVector<ValueProblem> &found, const TextCatalog &catalog, int shown)
{
    return Plural::pick(catalog, found.size(), HeadingOneText, HeadingText).arg(found.size()) + QLatin1Char('\n') +
           lines(found, catalog, shown);
}

QString note(const ValueProblem &problem, const TextCatalog &catalog)
{
    switch (problem.kind) {
    case ValueProblem::IndexOutOfRange:
        return catalog.text(ServedNoteText).arg(problem.value);
    case ValueProblem::NoSlave:
        return catalog.text(NoSlaveNoteText);
    case ValueProblem::SharedIndex:
        return catalog.text(SharedIndexNoteText);
    case ValueProblem::StateRegister:
        return catalog.text(StateNoteText);
    case ValueProblem::IdOutOfRange:
        return catalog.text(IdNoteText).arg(problem.value);
    case ValueProblem::SharedAddress:
        return catalog.text(SharedAddressNoteText);
    case ValueProblem::InputTotal:
    case ValueProblem::OutputTotal:
        return catalog.text(TotalNoteText);
    }
    return QString();
}

// The page sits in bits 56 and up, the slave's low 24 bits in bits 32 to 55 and the position in
// the low 32 bits: page 1, slave 2, position 3 gives 0x0100000200000003.
RegisterKey registerKey(int page, int slave, int position)
{
    return (RegisterKey(quint32(page)) << 56) | (RegisterKey(quint32(slave) & 0xFFFFFFu) << 32) | quint32(position);
}

// The values are indexes into found. Slave problems and registers without a slave are skipped, and
// each problem marks its own register.
QHash<RegisterKey, QVector<int>> byRegister(const QVector<ValueProblem> &found)
{
    QHash<RegisterKey, QVector<int>> marks;
    for (int i = 0; i < found.size(); ++i) {
        const ValueProblem &p = found.at(i);
        if (!p.onRegister() || p.slave < 0)
            continue;
        marks[registerKey(p.page, p.slave, p.position)].append(i);
        // The first holder of a shared index is marked once, whatever number of registers share it.
        if (p.kind == ValueProblem::SharedIndex) {
            // The first holder gets only the first SharedIndex problem that points at it, so three
            // registers at one index give it one mark, not two.
            QVector<int> &first = marks[registerKey(p.otherPage, p.otherSlave, p.otherPosition)];
            bool noted = false;
            for (const int j : first)
                noted = noted || found.at(j).kind == ValueProblem::SharedIndex;
            if (!noted)
                first.append(i);
        }
    }
    return marks;
}

// This mirrors byRegister for the slave list: total problems have slave -1 and are skipped, and an
// address's first holder gets one SharedAddress mark.
QHash<int, QVector<int>> bySlave(const QVector<ValueProblem> &found)
{
    QHash<int, QVector<int>> marks;
    for (int i = 0; i < found.size(); ++i) {
        const ValueProblem &p = found.at(i);
        if (p.onRegister() || p.slave < 0)
            continue;
        marks[p.slave].append(i);
        if (p.kind == ValueProblem::SharedAddress) {
            QVector<int> &first = marks[p.otherSlave];
            bool noted = false;
            for (const int j : first)
                noted = noted || found.at(j).kind == ValueProblem::SharedAddress;
            if (!noted)
                first.append(i);
        }
    }
    return marks;
}

// This counts distinct registers, first holders of shared indexes included, not problems.
int registerCount(const QVector<ValueProblem> &found)
{
    return int(byRegister(found).size());
}

} // namespace ValueProblems
