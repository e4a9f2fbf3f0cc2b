#pragma once

#include <cstdint>

#include <QObject>

#include "desktop/MprisService.h"

class Commands;
class Player;
class QDBusObjectPath;
class QWidget;

// Lets the desktop's media controls and media keys drive the player core. Every request
// runs what the tool bar, the keys or the playlist run: Play is the command table's
// play-pause when not playing, Pause the same command while playing, Stop its stop, Next the
// playlist's next entry, a volume a level on the 5 dB scale. The player's state is announced
// back whenever the core reports a change or the graph changes state. Raise and Quit act
// on the main window. The service is built by the program's entry point (with
// playerIdentity()); without a session bus it registers nothing and the controller does
// nothing. GUI thread.
class MprisController : public QObject {
    Q_OBJECT
public:
    // The player, its commands, the window and the service outlive the controller.
    MprisController(Player &player, const Commands &commands, QWidget &window,
                    MprisService &service, QObject *parent = nullptr);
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

    // Runs the command `id` of the command table, as its key would.
    void run(const char *id) const;

    Player &m_player;
    const Commands &m_commands;
    QWidget &m_window;
    MprisService *m_service;
};
