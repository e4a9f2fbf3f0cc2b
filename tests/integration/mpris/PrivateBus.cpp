/*
 * Starts a dbus-daemon as a child process, reads its address from standard output and opens two
 * named connections to it. Requests go out on the client connection without blocking, and
 * waitUntil runs the event loop until the reply is in, so a service in the same thread can answer.
 * Signals reaching the client are appended to public lists. start() must succeed before the
 * connections or calls are used.
 */
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>

// The condition is tested before the deadline, so one that already holds returns true without
// running events, and one met in the last pass still counts.
bool PrivateBus::waitUntil(const std::function<bool()> &condition, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(m_clientName);
    QDBusConnection::disconnectFromBus(m_serviceName);
    // Killing and then waiting makes sure the child has ended before its QProcess is destroyed.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

bool PrivateBus::start() {
    // Without forking, the daemon stays the process that m_daemon watches and kills.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon does not start: ") + m_daemon.errorString();
        return false;
    }
    QByteArray printed;
    // The address may come in pieces, so output is gathered up to the newline. A daemon that exits
    // early ends the wait as well.
    waitUntil([&] {
        m_daemon.waitForReadyRead(50);
        printed += m_daemon.readAllStandardOutput();
        return printed.contains('\n') || m_daemon.state() != QProcess::Running;
    });
    m_address = QString::fromUtf8(printed).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    // Qt keeps connections by name for the whole process, so each bus needs fresh names; the
    // second one gets service-2 and client-2.
    static int connections = 0;
    ++connections;
    m_serviceName = QStringLiteral("service-%1").arg(connections);
    m_clientName = QStringLiteral("client-%1").arg(connections);
    // Both connections are opened here; client() later just looks its one up by name.
    if (!serviceSide().isConnected() ||
        !QDBusConnection::connectToBus(m_address, m_clientName).isConnected()) {
        m_error = QStringLiteral("cannot connect to the private bus at ") + m_address;
        return false;
    }
    const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
    // The empty service name accepts the signal from whichever sender uses this path.
    client().connect(QString(), path, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    client().connect(QString(), path, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                     QStringLiteral("Seeked"), this, SLOT(seeked(qlonglong)));
    return true;
}

QDBusConnection PrivateBus::serviceSide() const {
    // Once the name exists, Qt returns that same connection, so repeated calls share it.
    return QDBusConnection::connectToBus(m_address, m_serviceName);
}

QDBusConnection PrivateBus::client() const {
    return QDBusConnection(m_clientName);
}

QDBusMessage PrivateBus::call(const QString &service, const QString &path, const QString &interface,
                              const QString &method, const QVariantList &arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = client().asyncCall(message, 5000);
    // Waits longer than the call's own 5 s limit, so a timeout comes back as an error reply.
    waitUntil([&] { return pending.isFinished(); }, 6000);
    return pending.reply();
}

QVariant PrivateBus::property(const QString &service, const QString &path, const QString &interface,
                              const QString &name) {
    const QDBusMessage reply =
        call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {interface, name});
    // A failed read gives an invalid value, which converts to false, 0 or empty text.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QDBusMessage PrivateBus::setProperty(const QString &service, const QString &path,
                                     const QString &interface, const QString &name,
                                     const QVariant &value) {
    // Set expects a variant, hence the wrapping; a bare value would not match its signature.
    return call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Set"), {interface, name, QVariant::fromValue(QDBusVariant(value))});
}

bool PrivateBus::waitForChanges(qsizetype count) {
    // Counts from the start of the bus, not from this call.
    return waitUntil([&] { return changes.size() >= count; });
}

void PrivateBus::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                   const QStringList &) {
    changes.append({interface, changed});
}

void PrivateBus::seeked(qlonglong position) {
    seeks.append(position);
}
