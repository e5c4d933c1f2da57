/*
 * Shows a MonitorTable's rows as a Qt table, reached through a list of positions that passes the
 * slave and page filter. setFilter resets the model to change which rows show. setFunction and
 * refresh only tell views that every shown cell may have new contents, so values the table has
 * taken in are redrawn without a reset. Changed values get a yellow background and old ones turn
 * grey, but only in the columns from Hex to LowValue.
 */
#include "MonitorModel.h"

#include "documents/MapOverview.h"

#include "text/TextCatalog.h"

#include <QBrush>
#include <QColor>

namespace {

// Catalog number of column 0's caption; column n takes FirstHeaderText + n, so the captions must
// stay in column order in the catalog.
constexpr int FirstHeaderText = 1568;

} // namespace

MonitorModel::MonitorModel(const MonitorTable &table, const TextCatalog &catalog, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_catalog(catalog)
{
    // Starts showing every row, the state rows included.
    setFilter(-1, 0);
}

void MonitorModel::setFilter(int slave, int page)
{
    beginResetModel();
    m_shown.clear();
    const QVector<MonitorRow> &rows = m_table.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const MonitorRow &r = rows.at(i);
        // A state row belongs to no slave and no page, so it shows only while both filters are
        // open; choosing any slave or page hides it.
        const bool shown = r.isState() ? slave < 0 && page == 0
                                       : (slave < 0 || r.slave == slave) && (page == 0 || r.page == page);
        if (shown)
            m_shown.append(i);
    }
    endResetModel();
}

void MonitorModel::setFunction(int function)
{
    m_function = function;
    // The function decides how the Reference column is written, so every shown cell is announced
    // again.
    refresh();
}

void MonitorModel::refresh()
{
    // With no rows there is no valid index to name, so nothing is sent. Otherwise one signal
    // covers everything; for example, 10 rows give (0,0) to (9, Columns - 1).
    if (!m_shown.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_shown.size()) - 1, Columns - 1));
}

int MonitorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int MonitorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant MonitorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size() || index.column() >= Columns)
        return {};
    const MonitorRow &r = monitorRow(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::TextAlignmentRole:
        return c == Page || c == Slave || c == High || c == Low || c == Error
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The range test covers whichever columns lie between Hex and LowValue in the column
        // numbering.
        if (r.changed && c >= Hex && c <= LowValue)
            return QBrush(QColor(255, 236, 128));
        return {};
    case Qt::ForegroundRole:
        if (r.old && c >= Hex && c <= LowValue)
            return QBrush(QColor(Qt::gray));
        // The error column is red whatever the row's state.
        if (c == Error)
            return QBrush(QColor(176, 0, 0));
        return {};
    case Qt::ToolTipRole:
        if (c == Page && !r.isState())
            return MapOverview::pageDirection(r.page, m_catalog);
        return {};
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    switch (c) {
    case Page:
        return MonitorTable::pageText(r, m_catalog);
    case Index:
        // A negative address shows blank.
        return r.address >= 0 ? QString::number(r.address) : QString();
    case Reference:
        return MonitorTable::referenceText(r, m_function);
    case Slave:
        return m_table.slaveText(r);
    case High:
        // A state row has no high or low part to name.
        return r.isState() ? QString() : MonitorTable::partText(r.hiPart, m_catalog);
    case Low:
        return r.isState() ? QString() : MonitorTable::partText(r.loPart, m_catalog);
    case Hex:
        return MonitorTable::hexText(r);
    case Decimal:
        return MonitorTable::decimalText(r);
    case HighValue:
        return MonitorTable::byteValueText(r, true);
    case LowValue:
        return MonitorTable::byteValueText(r, false);
    // The remaining column is the error text.
    default:
        return MonitorTable::errorText(r.error, m_catalog);
    }
}

QVariant MonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other roles and the vertical header get an empty answer here, not the base class's.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= Columns)
        return {};
    return m_catalog.text(FirstHeaderText + section);
}
