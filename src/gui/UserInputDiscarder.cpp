/*
 * While an instance exists, an application-wide event filter swallows user input. The one
 * exception is input aimed at the allowed widget, its descendants or its native window. The cursor
 * shows busy when such a widget is given, and waiting otherwise. The destructor flushes pending
 * events through the filter before removing it.
 */
#include "UserInputDiscarder.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWindow>

UserInputDiscarder::UserInputDiscarder(const QWidget *allowed)
    : m_allowed(allowed)
{
    qApp->installEventFilter(this);
    // The busy cursor signals that part of the interface still responds; the wait cursor signals
    // that none does.
    QApplication::setOverrideCursor(allowed ? Qt::BusyCursor : Qt::WaitCursor);
}

UserInputDiscarder::~UserInputDiscarder()
{
    // Input the window system delivers only now was still made during the wait.
    QCoreApplication::processEvents();
    // Restoring the cursor and removing the filter come after processEvents, so late input is
    // still discarded.
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
}

bool UserInputDiscarder::isUserInput(int eventType)
{
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool UserInputDiscarder::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event->type())) {
        // With no allowed widget, every input event is swallowed.
        if (m_allowed) {
            // The window system hands input to the window first, which hands it to its widgets.
            if (const auto *widget = qobject_cast<const QWidget *>(watched))
                return widget != m_allowed && !m_allowed->isAncestorOf(widget);
            // Input reaching a native window is let through only for the allowed widget's own
            // window.
            if (const auto *window = qobject_cast<const QWindow *>(watched))
                return window != m_allowed->windowHandle();
        }
        return true;
    }
    // Events that are not input pass through untouched.
    return QObject::eventFilter(watched, event);
}
