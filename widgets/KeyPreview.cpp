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

KeyPreview::KeyPreview(QWidget *window, EventHandler handler) : KeyPreview(window, Handler()) {
    m_eventHandler = std::move(handler);
}

namespace {

// Marks the widgets whose keys a preview sees.
const char *const PreviewedProperty = "qimsKeyPreviewed";

} // namespace

void KeyPreview::watch(QWidget *window) {
    m_windows.append(window);
    window->setProperty(PreviewedProperty, true);
}

QWidget *KeyPreview::previewOwner(QWidget *widget) {
    // The nearest previewed widget up to the window: a panel's own preview, not the
    // preview of the window it lies in, sees the keys of its controls.
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(PreviewedProperty).toBool())
            return w;
    return nullptr;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *owner = previewOwner(widget);
    if (!owner || !m_windows.contains(owner))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // A key the focused widget does not accept travels up to its parents, past
    // this filter again: only its first receiver counts, also when the parent is
    // another preview's (a panel's key travelling on into the window it lies in).
    if (keyEvent == s_lastEvent && keyEvent->timestamp() == s_lastTimestamp && s_lastReceiver &&
        widget != s_lastReceiver && widget->isAncestorOf(s_lastReceiver))
        return false;
    s_lastEvent = keyEvent;
    s_lastTimestamp = keyEvent->timestamp();
    s_lastReceiver = widget;
    if (m_eventHandler) {
        bool consumed = false;
        guarded(errorBox(), [&] { consumed = m_eventHandler(*keyEvent); });
        return consumed;
    }
    std::uint16_t key = virtualKeyOf(*keyEvent);
    if (key == 0)
        return false;
    guarded(errorBox(), [&] { m_handler(key, shiftStateOf(*keyEvent)); });
    return key == 0;
}
