#pragma once

#include "GridOps.h"
#include "base/EditHistory.h"

#include <QScopeGuard>
#include <QVector>

// The slave list editor's table with its history. Every action that changes cells is one step:
// a cell typed, Delete Row, Insert Row, Paste Row, an EDS import. A step stores the cells it changed
// (row, column, text before and after) and, when rows moved, where each loaded slave was before and
// after: the table has 63 rows of four texts, so even a Delete Row of the first row stays small.
// It also keeps, for each table row, the document position of the slave loaded into it, so that OK
// knows where each slave went (registers follow their slaves) after any mix of undo and redo.
class SlaveListEdits
{
public:
    explicit SlaveListEdits(GridTable &table)
        : m_table(table)
    {}

    static constexpr int CellStep = 2075;
    static constexpr int DeleteRowStep = 2076;
    static constexpr int InsertRowStep = 2077;
    static constexpr int PasteRowStep = 2078;
    static constexpr int EdsImportStep = 2079;

    // The table was just filled from the document, its slaves in rows 1 to slaveCount: no history,
    // and this is the saved state.
    void loaded(int slaveCount);
    // For table row r (from 1) at index r - 1: the position (from 1) in the document of the slave
    // loaded into it, or 0.
    const QVector<int> &origin() const { return m_origin; }

    // Moves the rows below up (the last row becomes empty); false, and no step, for no data row.
    bool deleteRow(int row);
    // Moves the row and those below down; the caller has refused a last row in use.
    bool insertRow(int row);
    // Runs an action that writes to the table (Paste Row, an EDS import) as one step.
    template <typename F> bool act(int name, F action)
    {
        m_applying = true;
        {
            const auto done = qScopeGuard([this] { m_applying = false; });
            action();
        }
        return record(name);
    }
    // What the table shows now against the last step: one step of that name when cells differ (typing
    // reaches the table this way). Nothing while an action or an undo is writing to the table.
    bool record(int name);

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    int undoName() const { return m_history.undoName(); }
    int redoName() const { return m_history.redoName(); }
    // The first cell the step undone or redone changed, for the window's cursor; row 0 for none.
    struct Place
    {
        int row = 0;
        int col = 0;
    };
    Place undo();
    Place redo();

    void setSaved() { m_history.setClean(); }
    bool isSaved() const { return m_history.isClean(); }

private:
    struct Cell
    {
        int row = 0;
        int col = 0;
        QString before;
        QString after;
    };
    struct Change
    {
        QVector<Cell> cells;
        QVector<int> originBefore; // empty when no row moved
        QVector<int> originAfter;
    };

    QVector<QString> tableTexts() const;
    Place apply(const Change &change, bool forwards);

    GridTable &m_table;
    QVector<int> m_origin;
    // The table and the origins as the last step left them: what record compares with.
    QVector<QString> m_shown;
    QVector<int> m_shownOrigin;
    bool m_applying = false;
    EditHistory<Change> m_history;
};
