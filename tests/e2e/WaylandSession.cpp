/*
 * Runs the player in a private headless sway session and drives it from outside with command-line
 * tools: swaymsg for the window tree and the focus, wtype for keys, grim for pictures.
 * startCompositor has to succeed first, because it finds the two socket names that
 * clientEnvironment hands to the player and the tools; startPlayer comes next. The tools go
 * through run, where a null result means failure. The harness passed in supplies the home folder
 * and the folder that holds the program and the logs.
 */
#include "e2e/WaylandSession.h"

#include <chrono>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

using namespace std::chrono_literals;

namespace {

// The nodes of sway's tree, depth first.
void collect(const QJsonObject &node, QList<QJsonObject> &into) {
    into << node;
    // sway keeps floating windows in a list of their own, and the configuration below makes
    // windows float, so both lists are walked.
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collect(child.toObject(), into);
}

// Missing members read as 0, so a node without a rect gives an empty rectangle, which startPlayer
// takes as no window yet.
QRect rectOf(const QJsonObject &node) {
    const QJsonObject r = node.value(QLatin1String("rect")).toObject();
    return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                 r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
}

} // namespace

// m_runtime is built from the path of m_root, so m_root must stay declared before it in the class.
WaylandSession::WaylandSession(E2eHarness &files)
    : m_files(files), m_root(QDir::tempPath() + QStringLiteral("/qims-sway-XXXXXX")),
      m_runtime(m_root.path() + QStringLiteral("/runtime")) {
    // Others may read and enter the root folder: when the tests run as root, sway runs as nobody
    // and still has to reach its configuration and runtime folder in here.
    QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther);
    QDir().mkpath(m_runtime);
    // A runtime folder has to belong to its user alone, as the XDG rules for XDG_RUNTIME_DIR ask.
    QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

WaylandSession::~WaylandSession() {
    // The clients end before the compositor they are connected to.
    E2eHarness::stopProcess(m_player);
    E2eHarness::stopProcess(m_keyboard);
    E2eHarness::stopProcess(m_sway);
}

bool WaylandSession::startCompositor() {
    const QString config = m_root.path() + QStringLiteral("/sway.config");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    file.write("xwayland disable\n"
               "output HEADLESS-1 resolution 1280x800 position 0 0\n"
               "default_border none\n"
               "default_floating_border none\n"
               "for_window [app_id=\".*\"] floating enable\n"
               "focus_follows_mouse no\n");
    file.close();

    // Starts empty rather than from the system's environment, so that variables of a surrounding
    // desktop session do not reach sway. PATH has to be passed on by hand for that reason.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    environment.insert(QStringLiteral("HOME"), m_root.path());
    // No screen, graphics card or input device is needed: the output is virtual, pixman draws in
    // software, and sway may start without any input device.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    m_sway.setProcessEnvironment(environment);
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.setStandardOutputFile(m_files.folder() + QStringLiteral("/sway.log"));
    QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), config};
    if (::geteuid() == 0) {
        // sway will not run as root: the user nobody owns the runtime folder and runs it.
        if (run(QStringLiteral("chown"),
                {QStringLiteral("-R"), QStringLiteral("nobody"), m_runtime, config})
                .isNull()) {
            m_error = QStringLiteral("cannot hand the runtime folder to nobody");
            return false;
        }
        // The command becomes setpriv, its options, "--", then sway -c and the file. The "--"
        // keeps setpriv from reading sway's -c as its own option.
        command = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                  command;
        command.prepend(QStringLiteral("setpriv"));
    }
    // start takes the list by reference, so it sees it without the program name that takeFirst
    // removed, whichever argument is evaluated first.
    m_sway.start(command.takeFirst(), command);
    if (!m_sway.waitForStarted(5000)) {
        m_error =
            QStringLiteral("sway does not start (is it installed? scripts/install-deps test)");
        return false;
    }
    const bool up = E2eHarness::waitUntil(
        [&] {
            // Both sockets must exist before the session counts as up, and the two names are
            // stored only then. QDir::System is needed because sockets are not plain files.
            const QDir runtime(m_runtime);
            const QStringList ipc =
                runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System | QDir::Files);
            // The single "?" matches wayland-1 but not the lock file wayland-1.lock beside it.
            const QStringList wayland =
                runtime.entryList({QStringLiteral("wayland-?")}, QDir::System | QDir::Files);
            if (ipc.isEmpty() || wayland.isEmpty())
                return false;
            m_swaySocket = runtime.filePath(ipc.first());
            m_waylandDisplay = wayland.first();
            return true;
        },
        10s);
    if (!up)
        m_error = QStringLiteral("sway does not come up; see sway.log");
    return up;
}

QProcessEnvironment WaylandSession::clientEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings of the surrounding desktop must not leak in: DISPLAY leads to another screen, and
    // QT_SCALE_FACTOR would change the window sizes.
    for (const char *name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_SCALE_FACTOR"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    environment.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("QIMS_AUDIO_SINK"), QStringLiteral("fakesink"));
    environment.insert(QStringLiteral("HOME"), m_files.homePath());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_files.homePath() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

QByteArray WaylandSession::run(const QString &program, const QStringList &arguments) const {
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // After a timeout the program still runs, so it is killed and waited for before its
        // QProcess goes away. A call can thus block for about 12 seconds.
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    const QByteArray output = process.readAllStandardOutput();
    // Tools such as wtype print nothing when they succeed. Callers test isNull, so an empty output
    // is returned as an array that is empty but not null.
    return output.isNull() ? QByteArray("") : output;
}

bool WaylandSession::startPlayer(const QStringList &arguments) {
    m_player.setProcessEnvironment(clientEnvironment());
    m_player.setProcessChannelMode(QProcess::MergedChannels);
    m_player.setStandardOutputFile(m_files.folder() + QStringLiteral("/player.log"));
    m_player.start(m_files.folder() + QStringLiteral("/qimsplayer"), arguments);
    if (!m_player.waitForStarted(5000)) {
        m_error = QStringLiteral("the player does not start");
        return false;
    }
    if (!E2eHarness::waitUntil([&] { return !mainWindow().isEmpty(); }, 20s)) {
        m_error = QStringLiteral("the main window does not show; see player.log");
        return false;
    }
    // One keyboard for the whole session: each wtype call that ends takes its keyboard
    // away, and keys typed with it are lost.
    m_keyboard.setProcessEnvironment(clientEnvironment());
    // The only action is a sleep of 600000 ms, so this keyboard lasts ten minutes unless the
    // destructor stops it earlier.
    m_keyboard.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("600000")});
    if (!m_keyboard.waitForStarted(5000)) {
        m_error = QStringLiteral("wtype does not start");
        return false;
    }
    // waitForStarted tells only that the process runs; the pause gives it time to add its keyboard
    // to the session.
    QThread::msleep(500);
    return true;
}

QList<QJsonObject> WaylandSession::windows() const {
    // If swaymsg fails, the tree is an empty object and collect yields just that one node, which
    // has no app_id.
    const QJsonDocument tree = QJsonDocument::fromJson(
        run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}));
    QList<QJsonObject> nodes, ours;
    collect(tree.object(), nodes);
    for (const QJsonObject &node : std::as_const(nodes))
        if (node.value(QLatin1String("app_id")).toString() == AppId)
            ours << node;
    return ours;
}

// A full-screen window wins at once, whatever its title. Otherwise the last visible window with
// the main title counts, and the rectangle stays empty if there is none.
QRect WaylandSession::mainWindow() const {
    QRect found;
    for (const QJsonObject &node : windows()) {
        if (node.value(QLatin1String("fullscreen_mode")).toInt() != 0)
            return rectOf(node);
        if (node.value(QLatin1String("visible")).toBool() &&
            node.value(QLatin1String("name")).toString() == E2eHarness::MainWindowTitle)
            found = rectOf(node);
    }
    return found;
}

// Asks sway anew at each call, so right after a key press the answer can still be the old state.
bool WaylandSession::fullScreen() const {
    for (const QJsonObject &node : windows())
        if (node.value(QLatin1String("fullscreen_mode")).toInt() != 0)
            return true;
    return false;
}

bool WaylandSession::focusMainWindow() {
    // The title is matched as a pattern from start to end, so a window whose title merely contains
    // the main one is not meant.
    return !run(QStringLiteral("swaymsg"), {QStringLiteral("[app_id=\"%1\" title=\"^%2$\"] focus")
                                                .arg(AppId, E2eHarness::MainWindowTitle)})
                .isNull();
}

bool WaylandSession::keys(const QStringList &wtypeArguments) {
    // The pauses surround the keys in the same wtype call: -k F5 becomes -s 300 -k F5 -s 150. The
    // last one keeps the call's keyboard alive for 150 ms after the keys, since keys are lost when
    // it goes too early.
    const QStringList arguments = QStringList{QStringLiteral("-s"), QStringLiteral("300")} +
                                  wtypeArguments +
                                  QStringList{QStringLiteral("-s"), QStringLiteral("150")};
    if (run(QStringLiteral("wtype"), arguments).isNull()) {
        m_error = QStringLiteral("wtype fails with ") + wtypeArguments.join(u' ');
        return false;
    }
    return true;
}

QImage WaylandSession::screenshot() const {
    // If grim fails, the data is empty and the result is a null image. The fixed format gives each
    // pixel of a good shot as a QRgb with full alpha.
    const QByteArray png = run(QStringLiteral("grim"), {QStringLiteral("-")});
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}
