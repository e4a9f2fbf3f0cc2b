#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QPointer>

#include "widgets/VirtualKeys.h"

class QWidget;

// Key preview: the window's key handler sees every key pressed while any of its
// widgets has the focus, before that widget does. The handler takes the key by
// reference and consumes it by setting it to 0. Further windows (a full-screen
// window showing a widget of the owner) can be watched as well. GUI thread only.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(std::uint16_t &key, TShiftState shift)>;

    KeyPreview(QWidget *window, Handler handler);
    // Also previews keys for widgets inside `window`.
    void watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_windows;
    Handler m_handler;
    const QEvent *m_lastEvent = nullptr;
    quint64 m_lastTime = 0;
    QPointer<QWidget> m_lastReceiver;
};
