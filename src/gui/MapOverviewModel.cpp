/*
 * Presents the map's overview rows as a Qt table, with one extra column at position 1 for the
 * holding register reference, which MapOverview's own numbering lacks. The constructor takes every
 * row once and groups the value problems by register. setFilter then rebuilds the list of row
 * positions that pass the slave and page filter. Each index a view asks about goes through that
 * list and through overviewColumn before any MapOverview helper is called. Colour and hint come
 * from the same list of reasons, so a red cell has a hint that says why.
 */
#include "MapOverviewModel.h"

#include "text/TextCatalog.h"

#include <QColor>
#include <QStringList>

namespace {

// Counts the reference column too, so it is one more than MapOverview::ColumnCount.
constexpr int Columns = MapOverviewModel::ColumnCount;
// The reference of holding register 0, as the monitor and the report write it.
constexpr int HoldingBase = 400001;

} // namespace

// m_marks holds positions in m_problems, the model's own copy of the vector, so its indexes match
// for the model's whole life; the map and catalog are only referenced.
MapOverviewModel::MapOverviewModel(const ModbusMap &map, const TextCatalog &catalog,
                                   const QVector<ValueProblem> &problems, QObject *parent)
    : QAbstractTableModel(parent)
    , m_map(map)
    , m_catalog(catalog)
    , m_problems(problems)
    , m_marks(ValueProblems::byRegister(problems))
    , m_all(MapOverview::rows(map))
{
    // No filter at first: every slave (-1) and both pages (0), so every row shows.
    setFilter(-1, 0);
}

void MapOverviewModel::setFilter(int slave, int page)
{
    // A reset, because a new filter can drop or add rows anywhere in the table.
    beginResetModel();
    m_slave = slave;
    m_page = page;
    m_shown.clear();
    m_shown.reserve(m_all.size());
    for (int i = 0; i < m_all.size(); ++i) {
        const OverviewRow &r = m_all.at(i);
        // A negative slave or a page of 0 lets every row through on that test; for example,
        // setFilter(2, 0) keeps the third slave's rows on both pages.
        if ((slave < 0 || r.slave == slave) && (page == 0 || r.page == page))
            m_shown.append(i);
    }
    endResetModel();
}

int MapOverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int MapOverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant MapOverviewModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the shown rows or columns get an empty answer rather than a read beyond
    // m_shown.
    if (!index.isValid() || index.row() >= m_shown.size() || index.column() >= Columns)
        return {};
    // Table column 0 is overview column 0, column 1 is the reference (-1), and column 2 and on are
    // the overview's 1 and on.
    const int c = overviewColumn(index.column());
    if (role == Qt::TextAlignmentRole) {
        // Numbers to the right, words (page, ID, mnemonic) to the left.
        return c == 1 || c == 3 || c == 4 || c == MapOverview::NoteColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    const OverviewRow &r = overviewRow(index.row());
    if (role == PastCountRole)
        return MapOverview::pastCount(m_map, r);
    if (role == Qt::ForegroundRole || role == Qt::ToolTipRole) {
        // A register past its slave's bytes, or with a value problem, stands out, and its hint says why.
        QStringList why;
        if (MapOverview::pastCount(m_map, r))
            why.append(m_catalog.text(1506));
        // The key is built from page, slave and position, as in byRegister, so each problem joins
        // the hint of its own register.
        const auto marked = m_marks.constFind(ValueProblems::registerKey(r.page, r.slave, r.position));
        if (marked != m_marks.constEnd()) {
            for (const int i : marked.value())
                why.append(ValueProblems::whatText(m_problems.at(i), m_catalog));
        }
        if (why.isEmpty()) {
            // A register with nothing wrong still gets a hint in the page column: which way that
            // page's bytes go.
            if (role == Qt::ToolTipRole && c == 1) // the page
                return MapOverview::pageDirection(r.page, m_catalog);
            return {};
        }
        if (role == Qt::ForegroundRole)
            return QColor(176, 0, 0);
        return why.join(QLatin1Char('\n'));
    }
    if (role != Qt::DisplayRole)
        return {};
    const TMod_Reg &reg = m_map.registers(r.slave, r.page).at(r.position);
    // The reference is 400001 plus the address; for example, address 5 shows 400006. An address
    // below 0 or past ModbusMap::MaxIndex shows blank.
    if (c < 0)
        return r.address >= 0 && r.address <= ModbusMap::MaxIndex ? QString::number(HoldingBase + r.address) : QString();
    switch (c) {
    case 0:
        return MapOverview::addressText(reg);
    case 1:
        return MapOverview::pageName(r.page, m_catalog);
    case 2:
        // Shown counting from 1, while r.slave is a position from 0.
        return r.slave + 1;
    case 3:
        return m_map.slave(r.slave).ID;
    case 4:
        return m_map.slave(r.slave).Mnemonic;
    case 5:
        return MapOverview::partText(reg.HiPart, m_catalog);
    case 6:
        return MapOverview::partText(reg.LoPart, m_catalog);
    // Column 7 and any later overview column get the note.
    default:
        return MapOverview::noteText(m_map, r, m_problems, m_marks, m_catalog);
    }
}

QVariant MapOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= Columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Only the reference column has a caption of its own; the others take MapOverview's caption
    // under their overview number.
    return section == ReferenceColumn ? m_catalog.text(1570) : MapOverview::columnCaption(overviewColumn(section), m_catalog);
}
