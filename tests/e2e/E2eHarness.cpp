/*
 * Runs a private copy of the player on its own Xvfb display and drives and observes it from
 * outside, with xdotool, xwininfo and ImageMagick's import. The order is display first, then
 * optionally bindPlayerByPermissions(), then the player, whose process id and main window the
 * later calls rely on. X windows are found by id, while panels are recognised by their lime
 * outline in screenshots and carry made-up names that hold their size. Failing steps mostly leave
 * a text in m_error, and the destructor keeps the folder as evidence when the test has failed.
 */
#include "e2e/E2eHarness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The environment variable wins over the path compiled in, so another build of the player can be
// tested without rebuilding the tests.
QString playerExecutable() {
    const QString fromEnvironment = qEnvironmentVariable("QIMS_PLAYER");
    return fromEnvironment.isEmpty() ? QStringLiteral(QIMS_PLAYER_PATH) : fromEnvironment;
}

QString mediaDirectory() {
    return qEnvironmentVariable("QIMS_MEDIA_DIR");
}

// The GStreamer registry and the font cache live under the cache folder; keeping the
// user's avoids rebuilding both at every start while the settings stay private.
QString cacheDirectory() {
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    return cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : cache;
}

} // namespace

// A constructor has no result to return, so a failed copy is only recorded in m_error;
// startPlayer() then refuses to run.
E2eHarness::E2eHarness() : m_dir(QDir::tempPath() + QStringLiteral("/qims-e2e-XXXXXX")) {
    const QString player = playerExecutable();
    const QString copy = folder() + QStringLiteral("/qimsplayer");
    if (!m_dir.isValid() || !QFile::copy(player, copy))
        m_error = QStringLiteral("cannot copy %1 into a temporary folder").arg(player);
    QDir(folder()).mkpath(QStringLiteral("home/.config"));
    QDir(folder()).mkpath(QStringLiteral("runtime"));
    // The XDG base directory specification requires the runtime folder to be accessible to its
    // owner alone.
    QFile::setPermissions(folder() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The evidence is gathered before anything stops, because the final screenshot needs a live
// display. The player goes before the display it is connected to.
E2eHarness::~E2eHarness() {
    if (::testing::Test::HasFailure())
        keepEvidence();
    stopProcess(m_player);
    stopProcess(m_display);
}

QString E2eHarness::settingsPath() const {
    return folder() + QStringLiteral("/qimsplayer.INI");
}

// Returns the path of the copy, or an empty string on failure. QFile::copy does not overwrite, so
// asking for the same name twice in one test also gives an empty string.
QString E2eHarness::copyMedia(const QString &name) const {
    const QString target = folder() + QLatin1Char('/') + name;
    return QFile::copy(mediaDirectory() + QLatin1Char('/') + name, target) ? target : QString();
}

bool E2eHarness::startDisplay() {
    // -displayfd makes Xvfb pick a free display and print its number once it accepts
    // clients; -br gives a black root window, so only the player's windows show colour.
    m_display.setProgram(QStringLiteral("Xvfb"));
    m_display.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-br"), QStringLiteral("-noreset")});
    m_display.setStandardErrorFile(folder() + QStringLiteral("/xvfb.log"));
    m_display.start();
    if (!m_display.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb does not start: ") + m_display.errorString();
        return false;
    }
    QByteArray printed;
    // The newline shows that the whole number has arrived. If Xvfb ends early the loop stops at
    // once instead of using up the 20 s, and the number check below then rejects an empty output.
    const bool ready = waitUntil(
        [&] {
            m_display.waitForReadyRead(100);
            printed += m_display.readAllStandardOutput();
            return printed.contains('\n') || m_display.state() != QProcess::Running;
        },
        Duration(20000), Duration(0));
    bool numeric = false;
    const int number = printed.trimmed().toInt(&numeric);
    if (!ready || !numeric) {
        m_error = QStringLiteral("Xvfb printed no display number");
        return false;
    }
    m_displayName = QStringLiteral(":%1").arg(number);
    return true;
}

bool E2eHarness::bindPlayerByPermissions() {
    // Root passes over file permission bits, so a read-only folder would not hold the player back.
    // Any other user is already bound by them.
    if (::geteuid() != 0)
        return true;
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        m_error = QStringLiteral("setpriv is missing: cannot run the player as another user");
        return false;
    }
    // The same id is written out in the setpriv arguments of startPlayer(); the two must stay
    // equal, or the player could not write to its own folders.
    constexpr uid_t nobody = 65534;
    // The folder stays root's: readable for the player, not writable.
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    for (const QString &own : {homePath(), folder() + QStringLiteral("/runtime")}) {
        // Creates the folder if it is not there yet, so that chown has something to act on.
        QDir(own).mkpath(QStringLiteral("."));
        QDirIterator entries(own, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        bool owned = ::chown(QFile::encodeName(own).constData(), nobody, nobody) == 0;
        // chown stands before `owned` in the condition, so the remaining entries are still handed
        // over after one has failed, and a single failure keeps the result false.
        while (entries.hasNext())
            owned = ::chown(QFile::encodeName(entries.next()).constData(), nobody, nobody) == 0 &&
                    owned;
        if (!owned) {
            m_error = QStringLiteral("cannot hand %1 to the user nobody").arg(own);
            return false;
        }
    }
    // From here on startPlayer() launches through setpriv and playerEnvironment() picks a cache
    // folder under the private home, so this has to be set before the player starts.
    m_asNobody = true;
    return true;
}

QProcessEnvironment E2eHarness::playerEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QIMS_AUDIO_SINK"), QStringLiteral("fakesink"));
    environment.insert(QStringLiteral("HOME"), folder() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder() + QStringLiteral("/home/.config"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"),
                       folder() + QStringLiteral("/home/.local/state"));
    // The user nobody cannot reach root's cache; it keeps one of its own.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       m_asNobody ? homePath() + QStringLiteral("/.cache") : cacheDirectory());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder() + QStringLiteral("/runtime"));
    // A fixed locale keeps the time texts the program writes the same on every machine.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The bus, session manager and Wayland variables would tie the player to the desktop the tests
    // are run from, and the scale factors would change window sizes that the tests measure in
    // pixels.
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    // Inserted after the defaults and the removals, so a test's own variables override both; a
    // session bus set on the harness still comes last.
    environment.insert(m_playerVariables);
    if (!m_sessionBus.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);
    return environment;
}

bool E2eHarness::startPlayer(const QStringList &arguments, Duration timeout) {
    // An error left by an earlier step, such as the copy in the constructor, stops the start here
    // and keeps its text for the caller.
    if (!m_error.isEmpty())
        return false;
    m_mainWindow.clear();
    const QString program = folder() + QStringLiteral("/qimsplayer");
    if (m_asNobody) {
        // setpriv replaces itself with the player, so the process id stays the player's.
        m_player.setProgram(QStringLiteral("setpriv"));
        m_player.setArguments(
            QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
            arguments);
    } else {
        m_player.setProgram(program);
        m_player.setArguments(arguments);
    }
    m_player.setWorkingDirectory(folder());
    m_player.setProcessEnvironment(playerEnvironment());
    m_player.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier starts in the same test, so the log covers a whole
    // restart scenario.
    m_player.setStandardOutputFile(folder() + QStringLiteral("/player.log"), QIODevice::Append);
    m_player.start();
    if (!m_player.waitForStarted(10000)) {
        m_error = QStringLiteral("the player does not start: ") + m_player.errorString();
        return false;
    }
    // The anchors demand the exact title, so a window whose title merely contains it is not taken
    // for the main window.
    const std::optional<QString> window =
        findWindow(QLatin1Char('^') + MainWindowTitle + QLatin1Char('$'), timeout);
    if (!window) {
        m_error = playerRunning() ? QStringLiteral("the main window does not show")
                                  : QStringLiteral("the player ended before showing its window");
        return false;
    }
    m_mainWindow = *window;
    return true;
}

std::optional<int> E2eHarness::waitForExit(Duration timeout) {
    // waitForFinished() returns false for a process that has already ended, so the state is
    // checked first; otherwise a quick exit would be reported as still running.
    if (m_player.state() != QProcess::NotRunning &&
        !m_player.waitForFinished(static_cast<int>(timeout.count()))) {
        m_error = QStringLiteral("the player is still running");
        return std::nullopt;
    }
    if (m_player.exitStatus() == QProcess::CrashExit) {
        m_error = QStringLiteral("the player crashed");
        return std::nullopt;
    }
    return m_player.exitCode();
}

bool E2eHarness::playerRunning() const {
    return m_player.state() == QProcess::Running;
}

// Runs a helper tool on the private display and waits for it to end. A tool that hangs is killed
// and reaped before `process` goes out of scope, and a timeout or a crash gives a default Result
// without output.
E2eHarness::Result E2eHarness::run(const QString &program, const QStringList &arguments,
                                   Duration timeout) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Polls until a visible window of the player matches the title. The process id is read once at the
// start, so the player must be running by then. When several windows match, the first id printed
// is used.
std::optional<QString> E2eHarness::findWindow(const QString &titleRegex, Duration timeout) const {
    const QString pid = QString::number(m_player.processId());
    QString found;
    waitUntil(
        [&] {
            // With --all a window has to match both the process id and the name; xdotool would
            // otherwise accept either one.
            const Result result = run(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--all"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       pid, QStringLiteral("--name"), titleRegex});
            found = QString::fromLatin1(result.output).section(QLatin1Char('\n'), 0, 0).trimmed();
            return result.exitCode == 0 && !found.isEmpty();
        },
        timeout);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

// The class pattern "." matches any class that is not empty, so in effect the process id alone
// selects the windows.
QStringList E2eHarness::visibleWindows() const {
    const Result result =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--all"),
             QStringLiteral("--pid"), QString::number(m_player.processId()),
             QStringLiteral("--class"), QStringLiteral(".")});
    return QString::fromLatin1(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {

// Panels are named "panel WIDTHxHEIGHT".
const QString PanelPrefix = QStringLiteral("panel ");

// Tells the two kinds of window names apart: "panel 300x200" gives QSize(300, 200), while an X
// window id gives nothing and is left to the X tools.
std::optional<QSize> panelSize(const QString &name) {
    if (!name.startsWith(PanelPrefix))
        return std::nullopt;
    const QStringList sides = name.mid(PanelPrefix.size()).split(QLatin1Char('x'));
    if (sides.size() != 2)
        return std::nullopt;
    return QSize(sides[0].toInt(), sides[1].toInt());
}

} // namespace

// Waits until an outline of exactly `size` is on the screen. The returned name holds just that
// size, so two panels of equal size cannot be told apart by it; `title` serves only the error
// text.
std::optional<QString> E2eHarness::findPanel(const QString &title, QSize size, Duration timeout) {
    const bool shown = waitUntil([&] { return locatePanel(screenshot(), size).has_value(); },
                                 timeout, Duration(200));
    if (!shown) {
        m_error = title + QStringLiteral(" does not show");
        return std::nullopt;
    }
    return PanelPrefix + QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Finds a lime outline of the given size with rounded corners. Columns are scanned from left to
// right for a vertical run that could be the left edge, then the right, top and bottom edges are
// checked at a few points. The first outline that fits is returned, so the leftmost one wins.
std::optional<QRect> E2eHarness::locatePanel(const QImage &image, QSize size) {
    const int w = size.width(), h = size.height();
    if (image.isNull() || w < 8 || h < 8)
        return std::nullopt;
    const auto limeAt = [&](int x, int y) { return image.valid(x, y) && lime(image.pixel(x, y)); };
    for (int x = 0; x + w <= image.width(); ++x) {
        for (int y = 0; y < image.height();) {
            if (!limeAt(x, y)) {
                ++y;
                continue;
            }
            // A run of lime down the column: the straight part of a left edge, centred
            // between the top and bottom corners.
            const int start = y;
            while (limeAt(x, y))
                ++y;
            const int run = y - start;
            // Corners shorten the straight part, so it may be less than h, but less than half or
            // more than h belongs to something else. y already stands past the run, so the scan
            // goes on below it.
            if (run < h / 2 || run > h)
                continue;
            // The right edge must be lime at the middle of the run and near both its ends, and the
            // pixel beyond must not be, which rules out a wider lime area.
            const int right = x + w - 1;
            if (!limeAt(right, start + run / 2) || limeAt(right + 1, start + run / 2) ||
                !limeAt(right, start + 1) || !limeAt(right, y - 2))
                continue;
            const int centreX = x + w / 2;
            // For h = 200 and a run of 180 starting at y = 110, each corner takes (200 - 180) / 2
            // = 10 rows, so the top is expected at 100 and tried from 98 to 102. Lime at the top
            // and bottom rows with none just outside confirms the height.
            for (int top = start - (h - run) / 2 - 2; top <= start - (h - run) / 2 + 2; ++top)
                if (limeAt(centreX, top) && !limeAt(centreX, top - 1) &&
                    limeAt(centreX, top + h - 1) && !limeAt(centreX, top + h))
                    return QRect(x, top, w, h);
        }
    }
    return std::nullopt;
}

// Without a window that covers the whole screen, the main window is the answer, so callers get a
// target in either mode.
QString E2eHarness::fullScreenWindow() const {
    for (const QString &window : visibleWindows())
        if (xWindowGeometry(window) == QRect(0, 0, ScreenWidth, ScreenHeight))
            return window;
    return m_mainWindow;
}

bool E2eHarness::isViewable(const QString &window) {
    if (const std::optional<QSize> size = panelSize(window))
        return locatePanel(screenshot(), *size).has_value();
    const Result result = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    return result.exitCode == 0 && result.output.contains("IsViewable");
}

QRect E2eHarness::windowGeometry(const QString &window) {
    // A panel that is not on the screen gives an empty rectangle. Each query takes a new
    // screenshot, so the position follows a panel that has moved.
    if (const std::optional<QSize> size = panelSize(window))
        return locatePanel(screenshot(), *size).value_or(QRect());
    return xWindowGeometry(window);
}

QRect E2eHarness::xWindowGeometry(const QString &window) const {
    const Result result = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                          QStringLiteral("--shell"), window});
    if (result.exitCode != 0)
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    for (const QByteArray &line : result.output.split('\n')) {
        // For "WIDTH=640" the text after '=' gives 640. A line without '=' matches none of the
        // prefixes below, so its value is dropped.
        const int value = line.mid(line.indexOf('=') + 1).toInt();
        if (line.startsWith("X="))
            x = value;
        else if (line.startsWith("Y="))
            y = value;
        else if (line.startsWith("WIDTH="))
            width = value;
        else if (line.startsWith("HEIGHT="))
            height = value;
    }
    return QRect(x, y, width, height);
}

bool E2eHarness::sendKeys(const QString &window, const QString &keys) {
    // Without a window manager nothing activates windows: focus goes to the window by
    // XSetInputFocus, then the keys come as XTEST input to the focused window, as a
    // keyboard would send them (key --window would send synthetic events instead).
    const QString target = panelSize(window) ? fullScreenWindow() : window;
    if (run(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), target})
            .exitCode != 0) {
        m_error = QStringLiteral("cannot focus window ") + target;
        return false;
    }
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    // Blanks separate key strokes, so "ctrl+p Escape" becomes two arguments that are pressed one
    // after the other, 40 ms apart.
    arguments += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return run(QStringLiteral("xdotool"), arguments).exitCode == 0;
}

bool E2eHarness::movePointer(QPoint at) {
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                           QString::number(at.x()), QString::number(at.y())})
               .exitCode == 0;
}

bool E2eHarness::click(QPoint at, int button, int count) {
    // The pointer is moved with --sync first, so the click goes to the new place and not to where
    // the pointer was.
    if (!movePointer(at))
        return false;
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
                QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)})
               .exitCode == 0;
}

QImage E2eHarness::screenshot() {
    const Result result =
        run(QStringLiteral("import"),
            {QStringLiteral("-silent"), QStringLiteral("-display"), m_displayName,
             QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("ppm:-")});
    if (result.exitCode != 0)
        return {};
    // The conversion gives four bytes per pixel, which countPixels() needs to read the lines as
    // QRgb. The copy is kept for keepEvidence(); a failed capture leaves the previous one in
    // place.
    m_lastScreenshot = QImage::fromData(result.output, "PPM").convertToFormat(QImage::Format_RGB32);
    return m_lastScreenshot;
}

// Only the two moments are compared: a change that is undone again within `apart` goes unnoticed.
bool E2eHarness::pictureChanges(const QRect &rect, Duration apart, int pixels) {
    const QImage first = screenshot();
    letTimePass(apart);
    return differingPixels(first, screenshot(), rect) > pixels;
}

// The condition is checked at least once, even with a zero timeout, and once more after the
// deadline, so that a change during the last sleep still counts. A slow condition can stretch the
// wait beyond `timeout`, since it is not interrupted.
bool E2eHarness::waitUntil(const std::function<bool()> &condition, Duration timeout,
                           Duration interval) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(interval);
    }
    return condition();
}

// The counterpart of waitUntil(): the first false ends it, and the last check falls at or after
// the end of the span. Changes between two checks are not seen.
bool E2eHarness::holdsFor(const std::function<bool()> &condition, Duration duration,
                          Duration interval) {
    const Clock::time_point end = Clock::now() + duration;
    while (Clock::now() < end) {
        if (!condition())
            return false;
        std::this_thread::sleep_for(interval);
    }
    return condition();
}

void E2eHarness::letTimePass(Duration duration) {
    std::this_thread::sleep_for(duration);
}

int E2eHarness::countPixels(const QImage &image, const QRect &rect,
                            const std::function<bool(QRgb)> &accept) {
    // Clipping keeps the line access inside the image. A null image leaves an empty area and gives
    // 0, so a failed screenshot counts as no matching pixels.
    const QRect area = rect.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            count += accept(line[x]) ? 1 : 0;
    }
    return count;
}

// Compares each channel by itself, limits included, and ignores alpha. With a tolerance of 40, a
// blue of 160 accepts 120 to 200.
bool E2eHarness::near(QRgb pixel, QRgb colour, int tolerance) {
    return std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

bool E2eHarness::nonBlack(QRgb pixel, int threshold) {
    return qRed(pixel) > threshold || qGreen(pixel) > threshold || qBlue(pixel) > threshold;
}

// Unlike countPixels() this does not clip, so `rect` has to lie inside both images. The tolerance
// of 24 per channel keeps slight differences in shade from counting as change.
int E2eHarness::differingPixels(const QImage &a, const QImage &b, const QRect &rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += near(a.pixel(x, y), b.pixel(x, y), 24) ? 0 : 1;
    return count;
}

// Derives the video's top and height from the longest black run in one column near the main
// window's left edge. That works only while the picture leaves a black bar there. If rows 150 to
// 449 are black, the result starts at 150, is 300 high and takes the main window's full width.
QRect E2eHarness::videoArea(const QImage &image, const QRect &mainWindow) {
    const int x = mainWindow.left() + 3;
    if (x < 0 || x >= image.width())
        return {};
    int bestTop = 0, bestLength = 0, runTop = 0, runLength = 0;
    const int bottom = std::min(mainWindow.bottom(), image.height() - 1);
    for (int y = std::max(mainWindow.top(), 0); y <= bottom; ++y) {
        if (!nonBlack(image.pixel(x, y), 8)) {
            // The top is taken only when a run begins; later rows of the same run keep it.
            runTop = runLength == 0 ? y : runTop;
            ++runLength;
            // The strict comparison lets the upper of two equally long runs win.
            if (runLength > bestLength) {
                bestTop = runTop;
                bestLength = runLength;
            }
        } else {
            runLength = 0;
        }
    }
    if (bestLength == 0)
        return {};
    return QRect(mainWindow.left(), bestTop, mainWindow.width(), bestLength);
}

void E2eHarness::keepEvidence() {
    // Without this the temporary folder would be deleted together with m_dir.
    m_dir.setAutoRemove(false);
    // The last screenshot the test judged, and the screen as the failure leaves it.
    if (!m_lastScreenshot.isNull())
        m_lastScreenshot.save(folder() + QStringLiteral("/last-judged.png"));
    // screenshot() replaces m_lastScreenshot, so the judged picture has to be saved before this.
    // Without a running display there is no screen to capture.
    if (m_display.state() == QProcess::Running)
        screenshot().save(folder() + QStringLiteral("/at-teardown.png"));
    QFile log(folder() + QStringLiteral("/player.log"));
    QByteArray tail;
    if (log.open(QIODevice::ReadOnly))
        tail = log.readAll().right(4000);
    std::fprintf(stderr, "e2e: %s\ne2e: evidence kept in %s\ne2e: player output:\n%s\n",
                 qPrintable(m_error), qPrintable(folder()), tail.constData());
}

// Asks the process to end and kills it if it has not done so within 3 s, so a stuck process holds
// up the teardown for about 6 s at most. One that was not started or has already ended is left
// alone.
void E2eHarness::stopProcess(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
