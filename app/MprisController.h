#pragma once

#include <cstdint>

#include <QObject>

#include "desktop/MprisService.h"

class QDBusObjectPath;
class MainWindow;

// Lets the desktop's media controls and media keys drive the player. Every request
// runs what the tool bar, the keys or the playlist run: Play is the command table's
// play-pause when not playing, Pause the same command while playing, Stop its stop, Next the
// playlist's next entry, a volume a level on the 5 dB scale. The player's state is announced back
// whenever the main window reports a change or the graph changes state. The
// service is built by the program's entry point (with playerIdentity()); without
// a session bus it registers nothing and the controller does nothing. GUI thread.
class MprisController : public QObject {
    Q_OBJECT
public:
    // The window and the service outlive the controller.
    MprisController(MainWindow &window, MprisService &service, QObject *parent = nullptr);
    // What the player tells the desktop of itself: name, launcher, what it opens.
    static MprisService::Identity playerIdentity();
    ~MprisController() override;

    MprisService &service() { return *m_service; }
    // The track id of the loaded file (the "no track" id when none is loaded).
    QDBusObjectPath trackId() const;

private:
    void refresh();
    void playPause();
    void play();
    void pause();
    // Plays the playlist's selected (else first) entry when nothing is loaded; false
    // when that does not apply.
    bool playListWhenNothingLoaded();
    void stop();
    void next();
    void previous();
    void seek(std::int64_t offset);
    void setPosition(const QDBusObjectPath &trackId, std::int64_t position);
    void setVolume(double volume);
    void setRate(double rate);
    void openUri(const QString &uri);
    void raise();
    void quit();

    MainWindow &m_window;
    MprisService *m_service;
};
