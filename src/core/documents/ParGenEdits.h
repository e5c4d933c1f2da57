#pragma once

#include "ParGenDocument.h"
#include "base/EditHistory.h"

// The communication settings editor's history. A step is one value changed (a field left after
// typing, a list choice, the gateway switch) and stores the settings before and after it: they are
// a few dozen short texts, shared with the window's own copies, so a diff would save nothing.
class ParGenEdits
{
public:
    static constexpr int ValueStep = 2080;

    // The settings just loaded: no history, and this is the saved state.
    void loaded(const ParGenValues &values);
    // The values the window shows now: one step when they differ from the last step's.
    bool record(const ParGenValues &values);
    // True when the values differ from what the last step left (typing not yet recorded).
    bool pending(const ParGenValues &values) const { return !(values == m_shown); }

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    int undoName() const { return m_history.undoName(); }
    int redoName() const { return m_history.redoName(); }
    // The values to show after the step; the current ones when there was nothing to do.
    ParGenValues undo();
    ParGenValues redo();

    void setSaved() { m_history.setClean(); }
    bool isSaved() const { return m_history.isClean(); }
    const ParGenValues &shown() const { return m_shown; }

private:
    struct Change
    {
        ParGenValues before;
        ParGenValues after;
    };
    ParGenValues m_shown;
    EditHistory<Change> m_history;
};
