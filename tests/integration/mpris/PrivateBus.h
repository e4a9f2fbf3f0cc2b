#pragma once

#include <functional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A session bus of the test's own (dbus-daemon --session) with two connections to
// it: one for the program's side and one for a client, as a desktop's media
// controls would be. Calls are asynchronous and wait while the event loop runs, so
// the program's side answers them in the same thread. The daemon ends with this.
class PrivateBus : public QObject {
    Q_OBJECT
public:
    PrivateBus();
    ~PrivateBus() override;

    // False (with error()) when no daemon could be started.
    bool start();
    QString error() const { return m_error; }

    // The daemon's address, for a program started on this bus.
    QString address() const { return m_address; }
    QDBusConnection serviceSide() const;
    QDBusConnection client() const;

    // Calls a method and waits up to 5 s for the answer.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface,
                      const QString &method, const QVariantList &arguments = {});
    // Reads and writes a property through org.freedesktop.DBus.Properties.
    QVariant property(const QString &service, const QString &path, const QString &interface,
                      const QString &name);
    QDBusMessage setProperty(const QString &service, const QString &path, const QString &interface,
                             const QString &name, const QVariant &value);

    // Records every PropertiesChanged and Seeked signal that reaches the client.
    struct Change {
        QString interface;
        QVariantMap changed;
    };
    QList<Change> changes;
    QList<qlonglong> seeks;
    // Runs the event loop until `count` changes arrived or 5 s passed.
    bool waitForChanges(qsizetype count);
    // Runs the event loop until `condition` holds or `milliseconds` passed.
    static bool waitUntil(const std::function<bool()> &condition, int milliseconds = 5000);

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);
    void seeked(qlonglong position);

private:
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QString m_serviceName;
    QString m_clientName;
};
