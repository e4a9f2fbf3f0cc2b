#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include "core/RefTime.h"

// One player per desktop session. The first start takes the program's name on the
// session bus and answers the desktop's org.freedesktop.Application interface there;
// a later start hands its files and options over to it and ends, as "Open with" on
// a running player expects. Without a session bus every start plays on its own.
// GUI thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a start asks of the player: files (local paths, absolute once handed
    // over; or URIs) and the options that go with them.
    struct Request {
        QStringList files;
        bool fullScreen = false;
        RefTime start = -1; // -1: where each file was left
        bool operator==(const Request &) const = default;
    };

    explicit SingleInstance(const QDBusConnection &bus, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the program's name: true when this start is the player of the session
    // (or there is no bus to share); false when another player holds the name.
    bool becomePlayer();
    // Hands `request` to the player that holds the name and waits up to `timeoutMs`
    // for its answer, the event loop running; false when none answered.
    bool handOver(const Request &request, int timeoutMs = 5000);

signals:
    // A later start handed this player a request (no files: just show yourself).
    void requested(const SingleInstance::Request &request);

private:
    friend class ApplicationAdaptor;
    QDBusConnection m_bus;
    bool m_registered = false;
};
