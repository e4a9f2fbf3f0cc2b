/*
 * Brings the caller's wish, m_wanted, and the service's grant, m_cookie, into line across calls
 * that finish later. setInhibited() records the wish and starts a request or a release; m_pending
 * allows one Inhibit call at a time, and its reply handler checks the wish again and releases a
 * grant no longer wanted.
 */
#include "desktop/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage call(const QString &method, const QVariantList &arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, service, method);
    message.setArguments(arguments);
    // Starting a screen saver just to tell it not to run makes no sense.
    message.setAutoStartService(false);
    return message;
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent) : QObject(parent) {}

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    m_wanted = false;
    release();
}

void ScreenSaverInhibitor::setInhibited(bool on) {
    if (on == m_wanted)
        return;
    m_wanted = on;
    if (on)
        request();
    else
        release();
}

void ScreenSaverInhibitor::request() {
    // For on, off, on in quick succession the second request stops here at m_pending, and the
    // first reply then serves it. The bus is asked last, so it is not opened without need.
    if (m_pending || m_cookie || !bus().isConnected())
        return;
    const QString application = QCoreApplication::applicationName();
    const QDBusPendingCall pending = bus().asyncCall(
        call(QStringLiteral("Inhibit"), {application, QStringLiteral("Playing a video")}));
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                m_pending = false;
                const QDBusPendingReply<uint> reply = *finished;
                // After an error m_wanted stays true without a cookie; the next attempt comes with
                // the next change from off to on.
                if (reply.isError())
                    return;
                m_cookie = reply.value();
                // The wish may have changed while the call was on its way.
                if (m_wanted)
                    return;
                release();
            });
}

void ScreenSaverInhibitor::release() {
    // Tests for presence, not value, so a cookie of 0 is released too.
    if (!m_cookie)
        return;
    bus().send(call(QStringLiteral("UnInhibit"), {*m_cookie}));
    m_cookie.reset();
}

QDBusConnection &ScreenSaverInhibitor::bus() {
    // Programs that never play a video never touch the bus.
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    return *m_bus;
}
