#pragma once

#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Keeps the desktop's screen saver and monitor power-down away through the
// freedesktop org.freedesktop.ScreenSaver service (Inhibit / UnInhibit with a
// cookie). Calls never block: replies are handled when they arrive. Without a
// bus or without the service nothing happens and nothing is printed. GUI thread.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    // Talks to the session bus, connected at the first request.
    explicit ScreenSaverInhibitor(QObject *parent = nullptr);
    // Talks to `bus` (tests pass a private one).
    ScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
    // Releases a held inhibition.
    ~ScreenSaverInhibitor() override;

    // Asks for (true) or releases (false) the inhibition; repeating the current
    // wish does nothing.
    void setInhibited(bool on);
    bool inhibited() const { return m_wanted; }
    // True while the service has granted an inhibition that is not yet released.
    bool holding() const { return m_cookie.has_value(); }

private:
    void request();
    void release();

    QDBusConnection &bus();

    std::optional<QDBusConnection> m_bus;
    bool m_wanted = false;
    bool m_pending = false;
    std::optional<uint> m_cookie;
};
