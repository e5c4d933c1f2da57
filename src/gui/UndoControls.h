#pragma once

#include <QList>
#include <QKeySequence>
#include <QObject>

#include <functional>

struct AppContext;
class QAction;
class QDialog;
class QMenu;
class QToolButton;

// Undo and redo of an editor window: two actions on the window with the platform's keys (Ctrl+Z;
// Ctrl+Y and Ctrl+Shift+Z everywhere), two small buttons at the top right of the title band, and
// entries for the window's context menus. Their texts name the step ("Undo CSV import"); they are
// disabled when there is nothing to undo or redo. The history itself lives in the editor's model;
// the window tells this what it holds.
//
// A text field would take Ctrl+Z for its own undo of the typing in it: the window's history comes
// first instead, so that one Ctrl+Z always takes back the last change the user sees, typing
// included (the window records what is typed as a step before undoing).
class UndoControls : public QObject
{
    Q_OBJECT
public:
    struct Editor
    {
        std::function<void()> commit; // typing not yet in the history becomes a step of it
        std::function<bool()> canUndo;
        std::function<bool()> canRedo;
        std::function<int()> undoName; // catalog index of the step's name
        std::function<int()> redoName;
        std::function<void()> undo; // the window undoes one step and shows its place
        std::function<void()> redo;
    };

    // rightOffset: room kept free at the title band's right end (for buttons already there).
    UndoControls(QDialog &dialog, AppContext &context, Editor editor, int rightOffset = 16);

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    // Puts both entries at the top of a context menu.
    void addTo(QMenu *menu);
    // The enabled state and texts after the history changed.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void trigger(bool redo);
    void place();
    void watch(QWidget *widget);

    QDialog &m_dialog;
    AppContext &m_ctx;
    Editor m_editor;
    int m_rightOffset;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QToolButton *m_undoButton = nullptr;
    QToolButton *m_redoButton = nullptr;
    QList<QKeySequence> m_undoKeys;
    QList<QKeySequence> m_redoKeys;
};
