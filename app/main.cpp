// qimsplayer: creates the window set in its fixed order and runs the event loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDBusConnection>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/MprisController.h"
#include "core/RegionalTimeFormat.h"
#include "desktop/CommandLine.h"
#include "desktop/FontRegistry.h"
#include "desktop/MprisService.h"
#include "desktop/ProgramPaths.h"
#include "desktop/QuitWatchdog.h"
#include "desktop/SingleInstance.h"
#include "desktop/TerminationSignals.h"
#include "gst/GstMediaGraph.h"
#include "gst/GstPreviewSource.h"
#include "panels/ColorControlPanel.h"
#include "panels/GotoPositionPanel.h"
#include "panels/MarkerListPanel.h"
#include "panels/PlayListPanel.h"
#include "player/Player.h"
#include "player/PlayerMarkers.h"
#include "settings/ProfileFile.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/VideoWindow.h"

namespace {

// Answers what starts no player: help, version, the command list, a wrong
// option. -1 to start the player. Needs an application object.
int answerWithoutPlayer(const CommandLine &line) {
    const auto print = [](const QString &text) {
        std::fputs(text.toUtf8().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    };
    switch (line.request) {
    case CommandLine::Request::Play:
        return -1;
    case CommandLine::Request::Help:
        return print(CommandLine::helpText());
    case CommandLine::Request::Version:
        return print(CommandLine::versionText());
    case CommandLine::Request::ListCommands: {
        // The keys in force, without a window or a display.
        const QString settingsFile = SettingsFileName(QCoreApplication::applicationFilePath());
        const QList<CommandRow> &rows = MainWindow::commandTable();
        return print(commandList(rows, commandKeys(rows, settingsFile)));
    }
    case CommandLine::Request::Invalid:
        std::fprintf(stderr, "qimsplayer: %s\n%s", qPrintable(line.error),
                     qPrintable(CommandLine::usageHint()));
        return 2;
    }
    return -1;
}

CommandLine readCommandLine(const QStringList &arguments) {
    return CommandLine::parse(arguments, RegionalTimeFormat::fromLocale());
}

// --fullscreen and --start, for the file just opened.
void applyStartOptions(MainWindow &window, bool fullScreen, RefTime start) {
    if (window.currentFile().isEmpty())
        return;
    if (start >= 0)
        window.SetPosition(start);
    if (fullScreen && !window.videoWindow().fullScreen())
        window.executeFullscreen();
}

// A later start's files, opened as "Open with" opens them: one is played, several
// join the playlist and the first is played. The window comes to the front.
void takeHandedRequest(MainWindow &window, const SingleInstance::Request &request) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    if (request.files.isEmpty())
        return;
    window.player().openDropped(request.files);
    applyStartOptions(window, request.fullScreen, request.start);
}

// The settings file's [Startup] NewWindow=1: every start is a player of its own.
bool newWindowEachStart(const QString &settingsFile) {
    return ProfileFile(settingsFile)
               .readString(QStringLiteral("Startup"), QStringLiteral("NewWindow"), {}) ==
           QLatin1String("1");
}

} // namespace

int main(int argc, char **argv) {
    {
        // Help, the version and the command list need no display. Qt's own options
        // (-platform, -display, …) are known only once the application has taken them.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const CommandLine early = readCommandLine(arguments);
        if (early.request == CommandLine::Request::Help ||
            early.request == CommandLine::Request::Version ||
            early.request == CommandLine::Request::ListCommands) {
            QCoreApplication app(argc, argv);
            return answerWithoutPlayer(early);
        }
    }
    QApplication app(argc, argv);
    const CommandLine commandLine = readCommandLine(QCoreApplication::arguments());
    if (const int answer = answerWithoutPlayer(commandLine); answer >= 0)
        return answer;
    const QString executable = QCoreApplication::applicationFilePath();
    const QString settingsFile = SettingsFileName(executable);
    // One player per session: a later start hands its files and options to it and
    // ends, before anything of its own player is set up.
    SingleInstance instance(QDBusConnection::sessionBus());
    const bool ownPlayer = commandLine.newWindow || newWindowEachStart(settingsFile);
    if (!ownPlayer && !instance.becomePlayer() &&
        instance.handOver({commandLine.files, commandLine.fullScreen, commandLine.start}))
        return 0;
    QApplication::setApplicationName(ApplicationTitle(executable));
    // The launcher the desktop finds the program's name and icon in.
    QApplication::setDesktopFileName(QStringLiteral("io.github.qimsplayer.qimsplayer"));
    qreal devicePixelRatio = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        devicePixelRatio = std::max(devicePixelRatio, screen->devicePixelRatio());
    registerPlatformFonts(devicePixelRatio);

    // Seek-bar previews about 160 pixels across, from a pipeline apart from playback.
    GstPreviewSource previews(160);
    auto graph = std::make_unique<GstMediaGraph>();
    GstMediaGraph *gstGraph = graph.get();
    MainWindow window(std::move(graph), settingsFile);
    gstGraph->setVideoOutput(&window.videoWindow().frames());
    window.setPreviewSource(&previews);
    {
        // The panels are deleted before the window, which stops using them first.
        PlayListPanel playList(window, settingsFile);
        ColorControlPanel colorControl(window);
        GotoPositionPanel gotoPosition(window);
        PlayerMarkers *markers = &window.player().markers();
        MarkerListPanel markerList(window, markers->list());
        markerList.setOnRename(
            [markers](int index, const QString &name) { markers->rename(index, name); });
        window.setPanels({&playList, &colorControl, &gotoPosition, &markerList});
        const auto forgetPanels = qScopeGuard([&window] { window.setPanels({}); });

        // Quit always quits: markers and settings are written and playback stops
        // within this time, or the process is ended.
        QuitWatchdog watchdog(std::chrono::seconds(2));
        QObject::connect(&window, &MainWindow::closing, [&watchdog] { watchdog.arm(); });
        // A logout, a shutdown or Ctrl+C closes the main window as its close box would.
        TerminationSignals termination([&watchdog] { watchdog.arm(); });
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                         [&window] { window.close(); });

        // Media keys and the desktop's media controls; quiet without a session bus.
        MprisService mpris(QDBusConnection::sessionBus(), QStringLiteral("qimsplayer"),
                           MprisController::playerIdentity());
        MprisController mprisController(window.player(), window.commands(), window, mpris);

        QObject::connect(&instance, &SingleInstance::requested, &window,
                         [&window](const SingleInstance::Request &request) {
                             guarded(window.errorBox(),
                                     [&] { takeHandedRequest(window, request); });
                         });
        window.show();
        applyStartOptions(window, commandLine.fullScreen, commandLine.start);
        // The demo start of scripts/run: play what the command line loaded.
        if (qEnvironmentVariable("QIMS_PLAY_AT_START") == QLatin1String("1"))
            QTimer::singleShot(0, &window, [&window] {
                guarded(window.errorBox(), [&window] { window.playPauseAction->trigger(); });
            });
        return QApplication::exec();
    }
}
