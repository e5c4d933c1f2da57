#include "UndoControls.h"

#include "Accessibility.h"
#include "ButtonIcons.h"
#include "ErrorReport.h"
#include "app/AppContext.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int ButtonSize = 26;
constexpr int ButtonGap = 4;

constexpr int UndoStepText = 2081;
constexpr int RedoStepText = 2082;
constexpr int UndoText = 2083;
constexpr int RedoText = 2084;

QList<QKeySequence> withKeys(QList<QKeySequence> keys, const QList<QKeySequence> &more)
{
    for (const QKeySequence &key : more)
        if (!keys.contains(key))
            keys.append(key);
    return keys;
}

} // namespace

UndoControls::UndoControls(QDialog &dialog, AppContext &context, Editor editor, int rightOffset)
    : QObject(&dialog)
    , m_dialog(dialog)
    , m_ctx(context)
    , m_editor(std::move(editor))
    , m_rightOffset(rightOffset)
{
    setObjectName(QStringLiteral("UndoControls"));
    m_undoKeys = QKeySequence::keyBindings(QKeySequence::Undo);
    // Ctrl+Y and Ctrl+Shift+Z redo whatever the platform's own habit is.
    m_redoKeys = withKeys(QKeySequence::keyBindings(QKeySequence::Redo),
                          {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    Messages *messages = context.messages;
    const auto makeAction = [&](const char *name, const QList<QKeySequence> &keys, bool redo) {
        auto *action = new QAction(&dialog);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        dialog.addAction(action);
        connect(action, &QAction::triggered, this, ErrorReport::guarded(messages, [this, redo] { trigger(redo); }));
        return action;
    };
    m_undo = makeAction("A_Undo", m_undoKeys, false);
    m_redo = makeAction("A_Redo", m_redoKeys, true);

    const auto makeButton = [&](const char *name, QAction *action, ButtonIcons::Picture picture) {
        auto *button = new QToolButton(&dialog);
        button->setObjectName(QLatin1String(name));
        // The button follows its action whenever the action's text changes: the picture belongs to the
        // action, or the button would fall back on the (cut) text.
        action->setIcon(ButtonIcons::icon(picture));
        button->setDefaultAction(action);
        button->setIconSize(QSize(20, 20));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus); // the keys reach them from anywhere in the window
        return button;
    };
    m_undoButton = makeButton("Btn_Undo", m_undo, ButtonIcons::Picture::Undo);
    m_redoButton = makeButton("Btn_Redo", m_redo, ButtonIcons::Picture::Redo);
    place();

    dialog.installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_dialog.isAncestorOf(now))
            watch(now);
    });
    for (QWidget *field : dialog.findChildren<QLineEdit *>())
        watch(field);
    refresh();
}

void UndoControls::watch(QWidget *widget)
{
    // Installing again only moves the filter to the front.
    widget->installEventFilter(this);
}

void UndoControls::addTo(QMenu *menu)
{
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, m_undo);
    menu->insertAction(first, m_redo);
    if (first)
        menu->insertSeparator(first);
}

void UndoControls::place()
{
    const int right = m_dialog.width() - m_rightOffset;
    m_redoButton->setGeometry(right - ButtonSize, 8, ButtonSize, ButtonSize);
    m_undoButton->setGeometry(right - 2 * ButtonSize - ButtonGap, 8, ButtonSize, ButtonSize);
    m_undoButton->raise();
    m_redoButton->raise();
}

void UndoControls::refresh()
{
    const bool canUndo = m_editor.canUndo();
    const bool canRedo = m_editor.canRedo();
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
    m_undo->setText(canUndo ? m_ctx.text(UndoStepText).arg(m_ctx.text(m_editor.undoName())) : m_ctx.text(UndoText));
    m_redo->setText(canRedo ? m_ctx.text(RedoStepText).arg(m_ctx.text(m_editor.redoName())) : m_ctx.text(RedoText));
    // The hint, which assistive technology reads as the button's name, says the step and the key.
    m_undo->setToolTip(m_undo->text() + QStringLiteral(" (") + m_undoKeys.value(0).toString(QKeySequence::NativeText) +
                       QLatin1Char(')'));
    m_redo->setToolTip(m_redo->text() + QStringLiteral(" (") + m_redoKeys.value(0).toString(QKeySequence::NativeText) +
                       QLatin1Char(')'));
    // What assistive technology reads follows at once, not only at the next opening.
    Accessibility::update(m_undoButton, m_ctx.catalog);
    Accessibility::update(m_redoButton, m_ctx.catalog);
}

void UndoControls::trigger(bool redo)
{
    if (m_editor.commit)
        m_editor.commit();
    if (redo ? m_editor.canRedo() : m_editor.canUndo())
        (redo ? m_editor.redo : m_editor.undo)();
    refresh();
}

bool UndoControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_dialog) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::Show)
            refresh(); // the language may have changed while the window was closed
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        if (m_undoKeys.contains(pressed) || m_redoKeys.contains(pressed)) {
            // Not the field's own undo: the window's action takes the key.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
