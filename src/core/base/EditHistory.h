#pragma once

#include <QVector>

#include <utility>

// The history of one editor window: the steps done, in order, and how many of them are in effect.
// A step holds what its action changed (the editor applies it backwards to undo, forwards to redo)
// and the catalog index of its name. A new step drops the steps undone before it, as every editor
// does. The clean mark is the state last loaded or saved: back there, nothing is unsaved.
template <typename Change> class EditHistory
{
public:
    struct Step
    {
        int name = 0;
        Change change;
    };

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The catalog index of the step that undo or redo would act on; 0 when there is none.
    int undoName() const { return canUndo() ? m_steps.at(m_done - 1).name : 0; }
    int redoName() const { return canRedo() ? m_steps.at(m_done).name : 0; }

    void push(int name, Change change)
    {
        m_steps.erase(m_steps.begin() + m_done, m_steps.end());
        if (m_clean > m_done)
            m_clean = -1; // the saved state was among the steps dropped: it cannot come back
        m_steps.append(Step{name, std::move(change)});
        ++m_done;
    }
    // The step to apply backwards; only when canUndo(). The editor may change what the step holds
    // as it applies it (a step that keeps only the side not in the document swaps it).
    Step &stepBack() { return m_steps[--m_done]; }
    // The step to apply forwards; only when canRedo().
    Step &stepForward() { return m_steps[m_done++]; }

    void clear()
    {
        m_steps.clear();
        m_done = 0;
        m_clean = 0;
    }
    void setClean() { m_clean = m_done; }
    bool isClean() const { return m_clean == m_done; }
    const QVector<Step> &steps() const { return m_steps; }

private:
    QVector<Step> m_steps;
    qsizetype m_done = 0;
    qsizetype m_clean = 0;
};
