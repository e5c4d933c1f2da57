/*
 * Keeps the slave list editor's undo steps by comparing the table with a flattened copy of the
 * last step (m_shown) and a copy of the row origins (m_shownOrigin). Row moves and actions run
 * through act, which sets m_applying so that the table writes are not recorded one by one, and
 * then record makes one step from the difference. Undo and redo write a step's cells back under
 * the same flag, then refresh both copies so that the next record starts from the restored table.
 */
#include "SlaveListEdits.h"

#include <algorithm>

// Row 0 and column 0 are skipped, and the texts are flattened row by row. record turns index i
// back into a cell using colCount - 1 columns.
QVector<QString> SlaveListEdits::tableTexts() const
{
    QVector<QString> texts;
    texts.reserve(m_table.rowCount() * m_table.colCount());
    for (int r = 1; r < m_table.rowCount(); ++r)
        for (int c = 1; c < m_table.colCount(); ++c)
            texts.append(m_table.cell(r, c));
    return texts;
}

// There is one origin per data row: with 3 slaves in 63 rows, the origins are 1, 2, 3 and then 0s.
// A slaveCount larger than the table is cut to the table's rows.
void SlaveListEdits::loaded(int slaveCount)
{
    m_origin.fill(0, std::max(m_table.rowCount() - 1, 0));
    for (int i = 0; i < m_origin.size() && i < slaveCount; ++i)
        m_origin[i] = i + 1;
    m_shown = tableTexts();
    m_shownOrigin = m_origin;
    m_history.clear();
}

// The origins follow the rows: the deleted row's entry goes, and a 0 is appended for the emptied
// last row, so the length stays the same.
bool SlaveListEdits::deleteRow(int row)
{
    if (row < 1 || row >= m_table.rowCount())
        return false;
    return act(DeleteRowStep, [&] {
        GridDeleteRow(row, m_table);
        m_origin.removeAt(row - 1);
        m_origin.append(0);
    });
}

// The last row's origin is dropped, which is why the caller must refuse an insert while the last
// row is in use.
bool SlaveListEdits::insertRow(int row)
{
    if (row < 1 || row >= m_table.rowCount())
        return false;
    return act(InsertRowStep, [&] {
        GridInsertRow(row, m_table);
        m_origin.insert(row - 1, 0);
        m_origin.removeLast();
    });
}

bool SlaveListEdits::record(int name)
{
    if (m_applying)
        return false;
    const QVector<QString> now = tableTexts();
    const int columns = m_table.colCount() - 1;
    Change change;
    // With 4 columns, index 9 is row 3, column 2. Only the texts present in both copies are
    // compared.
    for (int i = 0; i < now.size() && i < m_shown.size(); ++i) {
        if (now.at(i) != m_shown.at(i))
            change.cells.append({i / columns + 1, i % columns + 1, m_shown.at(i), now.at(i)});
    }
    if (m_origin != m_shownOrigin) {
        change.originBefore = m_shownOrigin;
        change.originAfter = m_origin;
    }
    m_shown = now;
    m_shownOrigin = m_origin;
    // An empty originBefore means that no row moved, so a step with no cells and no move is not
    // pushed.
    if (change.cells.isEmpty() && change.originBefore.isEmpty())
        return false;
    m_history.push(name, std::move(change));
    return true;
}

SlaveListEdits::Place SlaveListEdits::apply(const Change &change, bool forwards)
{
    m_applying = true;
    for (const Cell &cell : change.cells)
        m_table.setCell(cell.row, cell.col, forwards ? cell.after : cell.before);
    if (!change.originBefore.isEmpty())
        m_origin = forwards ? change.originAfter : change.originBefore;
    m_applying = false;
    m_shown = tableTexts();
    m_shownOrigin = m_origin;
    // A step that changed only origins gives row 0, so the cursor is not moved.
    if (change.cells.isEmpty())
        return {};
    return {change.cells.constFirst().row, change.cells.constFirst().col};
}

SlaveListEdits::Place SlaveListEdits::undo()
{
    if (!canUndo())
        return {};
    return apply(m_history.stepBack().change, false);
}

SlaveListEdits::Place SlaveListEdits::redo()
{
    if (!canRedo())
        return {};
    return apply(m_history.stepForward().change, true);
}
