/*
 * Keeps m_shown as the values of the last step and pushes a before-and-after pair for each change;
 * undo and redo move m_shown to the stored side and return it.
 */
#include "ParGenEdits.h"

void ParGenEdits::loaded(const ParGenValues &values)
{
    m_shown = values;
    m_history.clear();
}

bool ParGenEdits::record(const ParGenValues &values)
{
    if (values == m_shown)
        return false;
    m_history.push(ValueStep, {m_shown, values});
    m_shown = values;
    return true;
}

ParGenValues ParGenEdits::undo()
{
    if (canUndo())
        m_shown = m_history.stepBack().change.before;
    return m_shown;
}

ParGenValues ParGenEdits::redo()
{
    if (canRedo())
        m_shown = m_history.stepForward().change.after;
    return m_shown;
}
