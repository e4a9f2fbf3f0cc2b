#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QPointer>

#include "widgets/ErrorGuard.h"
#include "widgets/VirtualKeys.h"

class QKeyEvent;
class QWidget;

// Key preview: the window's key handler sees every key pressed while any of its
// widgets has the focus, before that widget does. A widget inside the window can
// have a preview of its own (an overlay panel); then that preview alone sees the
// keys of the widgets inside it. The handler takes the key by
// reference and consumes it by setting it to 0; a handler of whole key events sees
// every key, also those without a virtual-key code, and consumes it by returning true.
// Further windows (a full-screen window showing a widget of the owner) can be
// watched as well. GUI thread only.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(std::uint16_t &key, TShiftState shift)>;
    using EventHandler = std::function<bool(const QKeyEvent &event)>;

    KeyPreview(QWidget *window, Handler handler);
    KeyPreview(QWidget *window, EventHandler handler);
    // Also previews keys for widgets inside `window`.
    void watch(QWidget *window);
    // Where the errors of its handler are shown; the standard error box until set.
    void setErrorBox(ErrorBox &box) { m_errorBox = &box; }
    ErrorBox &errorBox() const { return *m_errorBox; }
    // The previewed widget whose preview sees the keys `widget` receives; none.
    static QWidget *previewOwner(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_windows;
    Handler m_handler;
    ErrorBox *m_errorBox = &ErrorBox::standard();
    EventHandler m_eventHandler;
    // The last key press seen by any preview, and its first receiver.
    static inline const QEvent *s_lastEvent = nullptr;
    static inline quint64 s_lastTimestamp = 0;
    static inline QPointer<QWidget> s_lastReceiver;
};
