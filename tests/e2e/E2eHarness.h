#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the real qimsplayer on a private Xvfb display and drives it with real X input
// (xdotool through XTEST). Each harness owns a fresh folder holding a copy of the
// executable, so the settings file qimsplayer.INI lands there and tests never share one;
// media is copied into the same folder so marker files land there too.
//
// Every wait polls a condition against a deadline; nothing sleeps as an assertion.
// Teardown kills the player and the display server, so no process outlives the test.
// When the running test has failed, the folder is kept with the player's output, the
// last screenshot the test judged and one taken at teardown, and its path is printed.
class E2eHarness {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::milliseconds;

    static constexpr int ScreenWidth = 1280;
    static constexpr int ScreenHeight = 800;
    static inline const QString MainWindowTitle = QStringLiteral("qim's Mediaplayer");
    static constexpr QSize PlaylistSize{412, 378};

    E2eHarness();
    ~E2eHarness();
    E2eHarness(const E2eHarness &) = delete;
    E2eHarness &operator=(const E2eHarness &) = delete;

    // The folder of the program copy; its settings file; a copy of a file from the
    // generated media (QIMS_MEDIA_DIR) placed in this folder, its path returned ("" when
    // the copy fails).
    QString folder() const { return m_dir.path(); }
    QString settingsPath() const;
    QString copyMedia(const QString &name) const;

    // Makes file permissions bind the player as they bind any user: when the tests run
    // as root (who reads and writes past every permission), the player runs as the
    // unprivileged user "nobody", for whom only its home folder (home/ in folder(),
    // with its XDG folders) is writable, and the program's own folder is not. Call
    // before startPlayer. False (with error()) when that cannot be arranged.
    bool bindPlayerByPermissions();
    // The session bus the player is started with (none by default: it runs without one).
    void setSessionBus(const QString &address) { m_sessionBus = address; }
    // The player's home folder, where its XDG config and state folders lie.
    QString homePath() const { return folder() + QStringLiteral("/home"); }
    // The environment the player runs in (display, home, session bus), for more starts.
    QProcessEnvironment playerEnvironment() const;

    // Starts Xvfb on a free display. False (with error()) when it does not come up.
    bool startDisplay();
    // Sets a variable in the environment of players started from now on.
    void setPlayerVariable(const QString &name, const QString &value) {
        m_playerVariables.insert(name, value);
    }
    // Starts the player copy with the arguments and waits up to `timeout` for its main
    // window to be mapped. False (with error()) when it fails to start or show.
    bool startPlayer(const QStringList &arguments, Duration timeout = Duration(20000));
    // Waits for the player to exit by itself; the exit code, or none on timeout/crash.
    std::optional<int> waitForExit(Duration timeout = Duration(15000));
    // Asks the player to end as a logout or shutdown does (SIGTERM).
    void terminatePlayer() { m_player.terminate(); }
    bool playerRunning() const;
    QString error() const { return m_error; }
    // The X display of this harness (":N"), for other programs the test runs on it.
    QString displayName() const { return m_displayName; }
    // Ends `process`: asks it to terminate, and kills it when it has not ended after 3 s.
    static void stopProcess(QProcess &process);

    // The main window's X window id, as xdotool prints it.
    QString mainWindow() const { return m_mainWindow; }
    // Every mapped window of the player, whatever its title.
    QStringList visibleWindows() const;
    // The first visible window of the player whose title matches the regular expression
    // `titleRegex`, waiting up to `timeout`; none when no such window shows.
    std::optional<QString> findWindow(const QString &titleRegex, Duration timeout) const;
    // An overlay panel of `size` once it shows on the screen (found by its lime border,
    // since panels lie inside the player's windows), waiting up to `timeout`. The name
    // returned stands for the panel wherever a window name is taken below; `title` only
    // names it in messages.
    std::optional<QString> findPanel(const QString &title, QSize size, Duration timeout);
    // The playlist panel once it shows, waiting up to `timeout`.
    std::optional<QString> findPlaylist(Duration timeout = Duration(10000)) {
        return findPanel(QStringLiteral("Playlist"), PlaylistSize, timeout);
    }
    // The player's window that covers the whole screen; the main window when none does.
    QString fullScreenWindow() const;
    // True while the window is mapped (viewable), or the panel shows.
    bool isViewable(const QString &window);
    // The window's (the panel's) rectangle in screen pixels; empty when it cannot be read.
    QRect windowGeometry(const QString &window);

    // Gives the window the input focus (there is no window manager to activate it) and
    // types `keys` (xdotool syntax: "ctrl+p", "alt+Return", "3") as real key events. For
    // a panel, the keys go to the window it lies in, where it holds the focus.
    bool sendKeys(const QString &window, const QString &keys);

    // Where an overlay panel of `size` shows on `image`: its lime border, three pixels
    // wide with round corners, straight edges `size` apart. None when no such border shows.
    static std::optional<QRect> locatePanel(const QImage &image, QSize size);
    // Mouse input at a screen point: button 1 left, 3 right; the wheel is buttons 4 (up)
    // and 5 (down), one notch per click.
    bool click(QPoint at, int button = 1, int count = 1);
    bool doubleClick(QPoint at) { return click(at, 1, 2); }
    bool wheel(QPoint at, bool up, int notches = 1) { return click(at, up ? 4 : 5, notches); }
    // Moves the pointer to a screen point without pressing anything.
    bool movePointer(QPoint at);

    // The whole screen; a null image when it cannot be taken.
    QImage screenshot();
    // Whether the picture inside `rect` moves: two screenshots `apart` in time differ in
    // more than `pixels` pixels.
    bool pictureChanges(const QRect &rect, Duration apart, int pixels);

    // Polls `condition` every `interval` until it holds or `timeout` passes.
    static bool waitUntil(const std::function<bool()> &condition, Duration timeout,
                          Duration interval = Duration(100));
    // Polls `condition` every `interval` for `duration`: whether it held at every look
    // (false at the first look at which it does not).
    static bool holdsFor(const std::function<bool()> &condition, Duration duration,
                         Duration interval = Duration(100));
    // Lets `duration` of wall time pass while the player runs on (for media time to
    // advance, not as an assertion).
    static void letTimePass(Duration duration);

    // Pixels of `image` inside `rect` (clipped to the image) for which `accept` holds.
    static int countPixels(const QImage &image, const QRect &rect,
                           const std::function<bool(QRgb)> &accept);
    // Whether a pixel is within `tolerance` of `colour` in each of red, green and blue.
    static bool near(QRgb pixel, QRgb colour, int tolerance);
    // Whether any channel of a pixel is above `threshold` (video, not bars or background).
    static bool nonBlack(QRgb pixel, int threshold = 40);
    // Pixels inside `rect` that differ between two screenshots by more than the noise of
    // a capture (24 in any of red, green and blue).
    static int differingPixels(const QImage &a, const QImage &b, const QRect &rect);
    // The video window inside the main window `mainWindow` on `image`: the longest run of
    // black pixels down the column 3 pixels inside the main window's left edge, which
    // crosses the menu and tool bars, the video window's black bar and the seek bar.
    // Holds while the video leaves a bar at the left (letter box, picture narrower than
    // the window); empty when there is no such run.
    static QRect videoArea(const QImage &image, const QRect &mainWindow);

    // The colours the program paints: lime texts and panel borders, the status font, and
    // the colour key that lets the video show through.
    static constexpr QRgb Lime = 0xff00ff00;
    static constexpr QRgb StatusColour = 0xffa4a4ff;
    static constexpr QRgb ColourKey = 0xff100010;
    // Glyph pixels of lime text; anti-aliased edges blend with the cell and do not count.
    static bool lime(QRgb pixel) { return near(pixel, Lime, 12); }
    // The rows of the status block that hold "Position" and "Total" and their times,
    // 30 to 72 pixels below the top of the video window `video`, 10 to 160 from its left:
    // in the main window that stays left of a 4:3 picture, on the black bar, so the
    // picture's own colours never count as text.
    static QRect statusRows(const QRect &video) {
        return QRect(video.left() + 10, video.top() + 30, 150, 42);
    }

private:
    struct Result {
        int exitCode = -1;
        QByteArray output;
    };
    Result run(const QString &program, const QStringList &arguments,
               Duration timeout = Duration(10000)) const;
    QRect xWindowGeometry(const QString &window) const;
    void keepEvidence();

    QTemporaryDir m_dir;
    QProcess m_display;
    QProcess m_player;
    QString m_displayName; // ":N"
    bool m_asNobody = false;
    QString m_sessionBus;
    QString m_mainWindow;
    QImage m_lastScreenshot;
    QString m_error;
    QProcessEnvironment m_playerVariables;
};
