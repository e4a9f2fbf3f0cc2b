#include "widgets/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "widgets/ErrorGuard.h"

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window), m_handler(std::move(handler)) {
    watch(window);
    // Key events go to the focused widget; an application filter sees them first.
    qApp->installEventFilter(this);
}

void KeyPreview::watch(QWidget *window) {
    m_windows.append(window);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *top = widget->window();
    bool ours = false;
    for (const QPointer<QWidget> &w : m_windows)
        ours = ours || (w && w == top);
    if (!ours)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // A key the focused widget does not accept travels up to its parents, past
    // this filter again: only its first receiver counts.
    // Events may be made at the same address one after the other; a new press has a
    // time of its own.
    if (keyEvent == m_lastEvent && keyEvent->timestamp() == m_lastTime && m_lastReceiver &&
        widget != m_lastReceiver && widget->isAncestorOf(m_lastReceiver))
        return false;
    m_lastEvent = keyEvent;
    m_lastTime = keyEvent->timestamp();
    m_lastReceiver = widget;
    std::uint16_t key = virtualKeyOf(*keyEvent);
    if (key == 0)
        return false;
    guarded([&] { m_handler(key, shiftStateOf(*keyEvent)); });
    return key == 0;
}
