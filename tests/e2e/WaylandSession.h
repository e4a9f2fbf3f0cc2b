#pragma once

#include <optional>

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "e2e/E2eHarness.h"

// Runs the real qimsplayer as a Wayland client of a headless sway (no X server, no
// XWayland) and drives it as a desktop user would: keys through one long-lived
// virtual keyboard (wtype), the compositor's own view of the windows (swaymsg), and
// screenshots of the output (grim). The files, the player copy and the checks on
// pixels come from the X11 harness `files`. sway refuses to run as root: then it runs
// as the user nobody, with the player (root) sharing its runtime folder. Teardown
// ends the player, the keyboard and the compositor.
class WaylandSession {
public:
    // The player's Wayland app id, which names its desktop file.
    static inline const QString AppId = QStringLiteral("io.github.qimsplayer.qimsplayer");

    explicit WaylandSession(E2eHarness &files);
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    // Starts sway on a 1280 x 800 headless output with floating windows. False (with
    // error()) when it does not come up.
    bool startCompositor();
    // Starts the player with `arguments` and the keyboard; waits for the main window.
    bool startPlayer(const QStringList &arguments);
    QString error() const { return m_error; }

    // The player's top-level windows as sway sees them (its tree nodes with our app id).
    QList<QJsonObject> windows() const;
    // The main window's rectangle on the output (the full-screen window's while that
    // shows); empty when there is none.
    QRect mainWindow() const;
    bool fullScreen() const;
    // Gives the main window the focus as a click on it would.
    bool focusMainWindow();

    // Types keys as wtype arguments: {"-M", "ctrl", "g", "-m", "ctrl"}, {"-k", "Escape"};
    // a pause goes before and after, so the keyboard is there and the keys arrive apart.
    bool keys(const QStringList &wtypeArguments);
    // The whole output; a null image when grim fails.
    QImage screenshot() const;

private:
    QProcessEnvironment clientEnvironment() const;
    QByteArray run(const QString &program, const QStringList &arguments) const;

    E2eHarness &m_files;
    // The compositor's folder (config, runtime folder, home), open to the user nobody.
    QTemporaryDir m_root;
    QString m_runtime;
    QString m_waylandDisplay;
    QString m_swaySocket;
    QProcess m_sway;
    QProcess m_keyboard;
    QProcess m_player;
    QString m_error;
};
