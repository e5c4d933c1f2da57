#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

class ModbusMap;
class TextCatalog;
class XmlTree;

// A value of the documents that the device gets other than it reads, or that clashes with another:
// what a hand-edited or foreign document can hold although the editors refuse it, and the one clash
// the editors let through (a register at the slave-state register's index). Stored configurations
// are compiled as they stand, so these are shown and asked about rather than refused.
struct ValueProblem
{
    enum Kind {
        IndexOutOfRange, // a register index outside 0..65535: the device gets its low 16 bits
        NoSlave,         // a register whose slave row (NrDNNode) names no slave: the device does not get it
        SharedIndex,     // a register at the index of an earlier one (either page): the device gets both
        StateRegister,   // a register at the slave-state register's index
        IdOutOfRange,    // a slave ID outside 0..63: the device gets its low 8 bits
        SharedAddress,   // a slave at the node address of an earlier one
        InputTotal,      // the slaves' input bytes add up to more than the slave list accepts
        OutputTotal,     // the same for the output bytes
    };
    Kind kind = IndexOutOfRange;
    int page = 0;      // register kinds: 1 read, 2 write; 0 for the slave list's kinds
    int row = 0;       // the row in its DefReg.xml section, or in DNET_Net.xml; 1 for the first
    int slave = -1;    // the slave position: the register's slave, or the slave row's own; -1 for none
    int position = -1; // register kinds: its position in that slave's list of the page, as the map holds it
    QString stored;    // the value as stored: index, slave row (NrDNNode) or ID
    qint64 value = 0;  // what the device gets: index, node address, byte total
    // SharedIndex and SharedAddress: the first row holding the value (and, for a register, its place in the map).
    int otherPage = 0;
    int otherRow = 0;
    int otherSlave = -1;
    int otherPosition = -1;

    bool onRegister() const { return page != 0; }
};

namespace ValueProblems {

// The slave list accepts at most this many input bytes in all, and as many output bytes.
constexpr int MaxTotalBytes = 6000;
// The node addresses of a DeviceNet network.
constexpr int MaxNodeAddress = 63;

// Every problem of a configuration, from its rows as the compile reads them: the slave rows in order,
// then the register rows of each page in order. The one place that decides what counts as a problem.
class Scan
{
public:
    // stateRegister: the slave-state register's index as the device gets it; below 0 when unknown.
    explicit Scan(qint64 stateRegister);
    // Slave rows first, in list order: the ID as stored, the byte counts as the device gets them.
    void addSlave(QStringView id, int inputBytes, int outputBytes);
    // Then register rows of a page in section order: Index and NrDNNode as stored. A row naming a slave
    // that the slave list does not hold is not compiled; an index that is no integer is left to the
    // compile, which refuses it.
    void addRegister(int page, QStringView index, QStringView slaveNumber);
    // The problems found, slave list first, then each page's registers in row order.
    QVector<ValueProblem> problems();

private:
    struct Holder
    {
        int page = 0;
        int row = 0;
        int slave = -1;
        int position = -1;
    };
    qint64 m_stateRegister;
    QVector<ValueProblem> m_slaveProblems;
    QVector<ValueProblem> m_registerProblems;
    QVector<int> m_addressRow;      // node address -> first slave row holding it (0: none)
    QVector<Holder> m_indexHolder;  // served index -> first register holding it
    QVector<int> m_rows[3];         // per page: the registers each slave holds so far
    int m_pageRows[3] = {0, 0, 0};  // per page: rows seen
    int m_slaveCount = 0;
    qint64 m_inputSum = 0;
    qint64 m_outputSum = 0;
    bool m_totalsDone = false;
    void finishSlaves();
};

// The problems of DefReg.xml and DNET_Net.xml as the compile reads them (either may be null: a missing
// document). Row numbers are the documents' own.
QVector<ValueProblem> find(const XmlTree *dnetNet, const XmlTree *defReg, qint64 stateRegister);
// The problems of a map as it would be saved: its registers slave by slave, so rows are those of the
// document the map writes. Rows the map dropped when it was read are not in it.
QVector<ValueProblem> find(const ModbusMap &map, qint64 stateRegister);

// The slave-state register's index of a configuration as the compile gives it to the device (ParGen.xml's
// MTCPs_DN_State, 0 without the file or the element); -1 when the file cannot be read.
qint64 stateRegister(const QString &parGenPath);

// Where a problem is: "register row 12 of the read page", "slave row 3", "the slave list".
QString placeText(const ValueProblem &problem, const TextCatalog &catalog);
// What the device gets: "index -1 is served as 65535".
QString whatText(const ValueProblem &problem, const TextCatalog &catalog);
// Both: "register row 12 of the read page: index -1 is served as 65535".
QString line(const ValueProblem &problem, const TextCatalog &catalog);
// The first `shown` lines, then "... and N more" when there are more.
QString lines(const QVector<ValueProblem> &found, const TextCatalog &catalog, int shown = 5);
// How many in all, then the first `shown` lines: the text of a question, or of the report's problems.
QString warning(const QVector<ValueProblem> &found, const TextCatalog &catalog, int shown = 5);
// The report names more of them than a question can.
constexpr int ReportLines = 100;
// The short note of a register's or slave's mark: "served as 65535", "index used twice".
QString note(const ValueProblem &problem, const TextCatalog &catalog);

// The problems that concern one register of the map, by page, slave and position; a shared index is
// noted on both registers that hold it.
using RegisterKey = quint64;
RegisterKey registerKey(int page, int slave, int position);
QHash<RegisterKey, QVector<int>> byRegister(const QVector<ValueProblem> &found);
// The problems of each slave row, by slave position (a shared address on both slaves).
QHash<int, QVector<int>> bySlave(const QVector<ValueProblem> &found);
// How many registers of the map carry a problem.
int registerCount(const QVector<ValueProblem> &found);

} // namespace ValueProblems
