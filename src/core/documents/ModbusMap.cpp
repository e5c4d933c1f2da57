/*
 * Builds and keeps the register map: slaves read from a DNET_Net tree, registers per slave and
 * page read from a DefReg tree, and written back as a DefReg document. Every register change
 * passes through countIndex, which keeps m_indexUse (index value to number of holders) and
 * m_registerCount in step with the lists, so the in-use test is one hash lookup. Slaves must come
 * first: readSlaves clears the whole map, and loadRegisters reads nothing while there are no
 * slaves. Register rows naming a slave outside the list are not stored, only counted in
 * m_droppedRows.
 */
#include "ModbusMap.h"

#include "DocumentSchema.h"
#include "ProjectDocument.h"
#include "XmlTree.h"
#include "base/ParseIntOrDefault.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Attribute and element names are resolved from the schema once and shared by reading and writing.
const QString RootName = Schema::name(Schema::DefReg::Root);
const QString ReadSection = Schema::name(Schema::DefReg::ReadSection);
const QString WriteSection = Schema::name(Schema::DefReg::WriteSection);
const QString RowName = Schema::name(Schema::DefReg::Row);
const QString IdName = Schema::name(Schema::DnetNet::Id);
const QString InName = Schema::name(Schema::DnetNet::InputBytes);
const QString OutName = Schema::name(Schema::DnetNet::OutputBytes);
const QString MnemonicName = Schema::name(Schema::DnetNet::Mnemonic);
const QString IndexName = Schema::name(Schema::DefReg::Index);
const QString NodeName = Schema::name(Schema::DefReg::SlaveNumber);
const QString PosCompName = Schema::name(Schema::DefReg::Position);

// Text that does not parse gives -1, which checkRegister rejects and which countIndex counts under
// the key -1.
int indexValue(const QString &indexText)
{
    return ParseIntOrDefault(indexText, -1);
}

// An attribute's value as a view into the tree (empty when missing): only for values read on the spot.
QString treeText(const XmlTree &tree, int node, const QString &name)
{
    QString value;
    tree.attribute(node, name, &value);
    return value;
}

// An attribute's value the map keeps: a copy of its own, since the tree goes away after reading.
QString ownText(const XmlTree &tree, int node, const QString &name)
{
    // Constructing from raw data and size allocates new storage, so the result no longer refers to
    // the tree's buffer.
    const QString value = treeText(tree, node, name);
    return QString(value.constData(), value.size());
}

} // namespace

// The counters are reset with the slaves, so the index counts match an empty map.
void ModbusMap::clear()
{
    m_slaves.clear();
    m_indexUse.clear();
    m_registerCount = 0;
    m_droppedRows = 0;
}

void ModbusMap::appendSlave(const QString &id, int numByteIn, int numByteOut, const QString &mnemonic)
{
    TDNET_Slave slave;
    slave.ID = id;
    slave.Mnemonic = mnemonic;
    slave.Num_Byte_IN = numByteIn;
    slave.Num_Byte_OUT = numByteOut;
    m_slaves.append(slave);
}

// All three positions are range-checked, so callers may pass -1 for "none" without indexing out of
// range.
bool ModbusMap::hasRegister(int slavePosition, int page, int registerPosition) const
{
    return hasSlave(slavePosition) && (page == Read || page == Write) && registerPosition >= 0 &&
           registerPosition < registers(slavePosition, page).size();
}

// No bounds check; any page other than Read is taken as Write.
const QVector<TMod_Reg> &ModbusMap::registers(int slavePosition, int page) const
{
    const TDNET_Slave &s = m_slaves.at(slavePosition);
    return page == Read ? s.Lista_Mod_Reg_Read : s.Lista_Mod_Reg_Write;
}

QVector<TMod_Reg> &ModbusMap::list(int slavePosition, int page)
{
    TDNET_Slave &s = m_slaves[slavePosition];
    return page == Read ? s.Lista_Mod_Reg_Read : s.Lista_Mod_Reg_Write;
}

// The slave position must be valid; the read page maps to Num_Byte_OUT and every other page to
// Num_Byte_IN.
int ModbusMap::byteCount(int slavePosition, int page) const
{
    const TDNET_Slave &s = m_slaves.at(slavePosition);
    return page == Read ? s.Num_Byte_OUT : s.Num_Byte_IN;
}

// Find or insert, then adjust; an entry that falls to zero is erased, so m_indexUse holds only
// values in use. Example: two registers with index "7" give 7 -> 2; removing one gives 1; removing
// the other gives 0, and the key is erased.
void ModbusMap::countIndex(const QString &indexText, int delta)
{
    const int value = indexValue(indexText);
    auto it = m_indexUse.find(value);
    if (it == m_indexUse.end())
        it = m_indexUse.insert(value, 0);
    it.value() += delta;
    if (it.value() <= 0)
        m_indexUse.erase(it);
    m_registerCount += delta;
}

void ModbusMap::appendRegister(int slavePosition, int page, const TMod_Reg &reg)
{
    list(slavePosition, page).append(reg);
    countIndex(reg.Ind_Mod, +1);
}

void ModbusMap::replaceRegister(int slavePosition, int page, int registerPosition, const TMod_Reg &reg)
{
    // The old index is uncounted before the overwrite and the new one counted after; otherwise the
    // stored text would already be the new one and the old count would never drop.
    TMod_Reg &stored = list(slavePosition, page)[registerPosition];
    countIndex(stored.Ind_Mod, -1);
    stored = reg;
    countIndex(reg.Ind_Mod, +1);
}

void ModbusMap::removeRegister(int slavePosition, int page, int registerPosition)
{
    QVector<TMod_Reg> &regs = list(slavePosition, page);
    // Counted down while the register can still be read, before removeAt drops it.
    countIndex(regs.at(registerPosition).Ind_Mod, -1);
    regs.removeAt(registerPosition);
}

void ModbusMap::spliceRegisters(int slavePosition, int page, int registerPosition, int removeCount,
                                const QVector<TMod_Reg> &insert)
{
    QVector<TMod_Reg> &regs = list(slavePosition, page);
    // The counts change before the list does, while the removed registers are still readable.
    for (int i = registerPosition; i < registerPosition + removeCount; ++i)
        countIndex(regs.at(i).Ind_Mod, -1);
    for (const TMod_Reg &reg : insert)
        countIndex(reg.Ind_Mod, +1);
    // With equal sizes the registers are overwritten in place, as when undoing a one-register
    // modify.
    if (removeCount == insert.size()) {
        std::copy(insert.begin(), insert.end(), regs.begin() + registerPosition);
        return;
    }
    // Otherwise a new vector is built from prefix, inserted registers and suffix. Example: 5
    // registers, position 1, remove 2, insert 3: register 0, the 3 new ones, registers 3 and 4,
    // giving 6.
    QVector<TMod_Reg> spliced;
    spliced.reserve(regs.size() - removeCount + insert.size());
    spliced.append(regs.constBegin(), regs.constBegin() + registerPosition);
    spliced.append(insert);
    spliced.append(regs.constBegin() + registerPosition + removeCount, regs.constEnd());
    regs = std::move(spliced);
}

bool ModbusMap::Check_Mod_Reg_in_Use(int ind_MR, int app_ind_J1939, int app_ind_MR, int read_write) const
{
    // uses counts every register holding the value; if the excluded register exists and holds that
    // very value, it is taken off. Example: modifying a register whose index stays 7, with no
    // other 7 in the map: uses 1 becomes 0, so not in use. With -1, -1, hasRegister is false and
    // nothing is excluded.
    int uses = m_indexUse.value(ind_MR, 0);
    // The register being modified does not collide with itself.
    if (uses > 0 && hasRegister(app_ind_J1939, read_write, app_ind_MR) &&
        indexValue(registers(app_ind_J1939, read_write).at(app_ind_MR).Ind_Mod) == ind_MR)
        --uses;
    return uses > 0;
}

int ModbusMap::checkRegister(int slavePosition, int page, int registerPosition, const QString &indexText, int hiPart,
                             int loPart) const
{
    // The checks run in this order, so an index out of range is reported before a bad byte choice,
    // and both before a collision.
    const int value = indexValue(indexText);
    if (value < 0 || value > MaxIndex)
        return 658;
    // A missing slave gives 0 bytes, so only None (0) passes for either part; a part is valid in
    // 0..bytes.
    const int bytes = hasSlave(slavePosition) ? byteCount(slavePosition, page) : 0;
    if (hiPart < 0 || loPart < 0 || hiPart > bytes || loPart > bytes)
        return 662;
    // For a create, registerPosition -1 makes hasRegister false, so no register is excluded.
    if (Check_Mod_Reg_in_Use(value, slavePosition, registerPosition, page))
        return 659;
    return 0;
}

int ModbusMap::posComp(int hiPart, int loPart)
{
    // 32-bit arithmetic as the file has always held it, so that any loaded value saves back unchanged.
    return int(quint32(hiPart) * 65536u + quint32(loPart));
}

// The inverse of posComp: 196613 (3 * 65536 + 5) gives high 3 and low 5; -1 gives 65535 for both
// halves.
void ModbusMap::splitPosComp(int posComp, int *hiPart, int *loPart)
{
    *hiPart = int((quint32(posComp) >> 16) & 0xFFFFu);
    *loPart = int(quint32(posComp) & 0xFFFFu);
}

void ModbusMap::readSlaveRow(const QString &id, const QString &numByteIn, const QString &numByteOut,
                             const QString &mnemonic)
{
    // Byte counts that do not parse become 0, so such a slave can carry only None.
    appendSlave(id, ParseIntOrDefault(numByteIn, 0), ParseIntOrDefault(numByteOut, 0), mnemonic);
}

void ModbusMap::readRegisterRow(int page, const QString &slaveNumber, const QString &index, const QString &posCompText)
{
    // 64-bit, so that the lowest integer minus one stays below every position.
    const qint64 slavePosition = qint64(ParseIntOrDefault(slaveNumber, -1)) - 1;
    // Example: slave number "1" gives position 0; "0" gives -1 and a missing number gives -2, both
    // dropped.
    if (slavePosition < 0 || slavePosition >= slaveCount()) {
        ++m_droppedRows;
        return;
    }
    TMod_Reg reg;
    reg.Ind_Mod = index;
    // A PosComp that does not parse becomes 0, leaving both halves None.
    splitPosComp(ParseIntOrDefault(posCompText, 0), &reg.HiPart, &reg.LoPart);
    // Through appendRegister, so loaded rows enter the index counts like edited ones.
    appendRegister(int(slavePosition), page, reg);
}

void ModbusMap::readSlaves(const XmlTree &dnetNet)
{
    // Registers and counts of the previous map go together with its slaves; a slave's position is
    // its order in the file.
    clear();
    const int root = dnetNet.firstNode();
    for (int row = dnetNet.firstRow(root); row != XmlTree::None; row = dnetNet.nextSibling(row))
        readSlaveRow(ownText(dnetNet, row, IdName), treeText(dnetNet, row, InName), treeText(dnetNet, row, OutName),
                     ownText(dnetNet, row, MnemonicName));
}

void ModbusMap::readRegisters(const XmlTree &defReg)
{
    const int root = defReg.firstNode();
    // Adds to whatever the map already holds; nothing is cleared here, and m_droppedRows keeps
    // growing.
    for (int page : {Read, Write}) {
        const int section = defReg.firstChildElement(root, page == Read ? ReadSection : WriteSection);
        for (int row = defReg.firstRow(section); row != XmlTree::None; row = defReg.nextSibling(row))
            readRegisterRow(page, treeText(defReg, row, NodeName), ownText(defReg, row, IndexName),
                            treeText(defReg, row, PosCompName));
    }
}

QDomDocument ModbusMap::toDocument() const
{
    QDomDocument doc = ProjectDocument::create(RootName);
    const QDomElement root = ProjectDocument::root(doc);
    // Registers are written read section first, then write section, and within each slave by slave
    // in list order, with the 1-based slave number and the index as typed.
    for (int page : {Read, Write}) {
        QDomElement section = ProjectDocument::appendElement(root, page == Read ? ReadSection : WriteSection);
        for (int i = 0; i < slaveCount(); ++i) {
            const QString slaveNumber = QString::number(i + 1);
            for (const TMod_Reg &reg : registers(i, page)) {
                QDomElement row = ProjectDocument::appendElement(section, RowName);
                row.setAttribute(IndexName, reg.Ind_Mod);
                row.setAttribute(NodeName, slaveNumber);
                row.setAttribute(PosCompName, QString::number(posComp(reg.HiPart, reg.LoPart)));
            }
        }
    }
    return doc;
}

void ModbusMap::loadSlaves(const QString &dnetNetPath)
{
    // A missing slave file leaves an empty map rather than an error.
    if (!QFileInfo::exists(dnetNetPath)) {
        clear();
        return;
    }
    readSlaves(XmlTree::load(dnetNetPath));
}

void ModbusMap::loadRegisters(const QString &defRegPath)
{
    // The registers stay as they were when there is nothing to read.
    if (m_slaves.isEmpty() || !QFileInfo::exists(defRegPath))
        return;
    readRegisters(XmlTree::load(defRegPath));
}

void ModbusMap::saveRegisters(const QString &defRegPath) const
{
    ProjectDocument::save(toDocument(), defRegPath);
}
