#pragma once

#include <cstdint>
#include <functional>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A media player on the desktop's session bus in the MPRIS2 interface:
// owns org.mpris.MediaPlayer2.<name> (or <name>.instance<pid> when another copy
// holds the name) with the object /org/mpris/MediaPlayer2 and its two interfaces,
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player. It only carries
// requests up as signals and announces the status it is given; what a request does
// is the owner's business. Positions are microseconds, as on the bus. Without a
// connected bus nothing is registered and nothing is printed. GUI thread.
class MprisPlayerAdaptor;

class MprisService : public QObject {
    Q_OBJECT
public:
    // What does not change while the program runs (the root interface).
    struct Identity {
        QString identity;     // a friendly name
        QString desktopEntry; // the launcher's file name without ".desktop"
        QStringList uriSchemes;
        QStringList mimeTypes;
    };
    // What the desktop shows and may change at any time; setStatus() announces it.
    struct Status {
        QString playbackStatus = QStringLiteral("Stopped"); // "Playing", "Paused", "Stopped"
        QVariantMap metadata;
        double volume = 1.0; // 0 .. 1
        // Playback speed and its bounds.
        double rate = 1.0;
        double minimumRate = 1.0;
        double maximumRate = 1.0;
        bool canGoNext = false;
        bool canGoPrevious = false;
        bool canPlay = false;
        bool canPause = false;
        bool canSeek = false;
        bool operator==(const Status &) const = default;
    };

    MprisService(const QDBusConnection &bus, const QString &name, Identity identity,
                 QObject *parent = nullptr);
    ~MprisService() override;

    // The bus name owned, empty when nothing could be registered.
    QString serviceName() const { return m_serviceName; }
    const Identity &identity() const { return m_identity; }
    const Status &status() const { return m_status; }

    // Takes the new status and sends org.freedesktop.DBus.Properties.PropertiesChanged
    // with the properties that differ from the last status.
    void setStatus(const Status &status);
    // Where Position is read from when a client asks for it (microseconds).
    void setPositionSource(std::function<std::int64_t()> source);
    std::int64_t position() const;
    // Sends the Seeked signal: the position jumped to `position` (microseconds).
    void announceSeek(std::int64_t position);

    // The path of the "no track" track id.
    static QDBusObjectPath noTrack();

signals:
    void raiseRequested();
    void quitRequested();
    void playPauseRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    // Relative seek by `offset` microseconds.
    void seekRequested(std::int64_t offset);
    // Absolute seek of the track `trackId` to `position` microseconds.
    void setPositionRequested(const QDBusObjectPath &trackId, std::int64_t position);
    // The volume asked for, 0 .. 1 (out-of-range values are passed on as they came).
    void volumeRequested(double volume);
    void rateRequested(double rate);
    void openUriRequested(const QString &uri);

private:
    void announce(const QString &interface, const QVariantMap &changed);

    QDBusConnection m_bus;
    Identity m_identity;
    Status m_status;
    std::function<std::int64_t()> m_positionSource;
    MprisPlayerAdaptor *m_player;
    QString m_serviceName;
};
