// qimsplayer: creates the window set in its fixed order and runs the event loop.
#include <chrono>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDBusConnection>
#include <QScopeGuard>
#include <QTimer>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/MprisController.h"
#include "desktop/FontRegistry.h"
#include "desktop/MprisService.h"
#include "desktop/ProgramPaths.h"
#include "desktop/QuitWatchdog.h"
#include "desktop/TerminationSignals.h"
#include "gst/GstMediaGraph.h"
#include "gst/GstPreviewSource.h"
#include "panels/ColorControlPanel.h"
#include "panels/GotoPositionPanel.h"
#include "panels/MarkerListPanel.h"
#include "panels/PlayListPanel.h"
#include "player/Player.h"
#include "player/PlayerMarkers.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/VideoWindow.h"

namespace {

// --list-commands: the commands with the keys in force, without a window or a display.
bool listCommandsAsked(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--list-commands") == 0)
            return true;
    return false;
}

int listCommands(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString settingsFile = SettingsFileName(QCoreApplication::applicationFilePath());
    const QList<CommandRow> &rows = MainWindow::commandTable();
    std::fputs(commandList(rows, commandKeys(rows, settingsFile)).toUtf8().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (listCommandsAsked(argc, argv))
        return listCommands(argc, argv);
    QApplication app(argc, argv);
    const QString executable = QCoreApplication::applicationFilePath();
    QApplication::setApplicationName(ApplicationTitle(executable));
    // The launcher the desktop finds the program's name and icon in.
    QApplication::setDesktopFileName(QStringLiteral("io.github.qimsplayer.qimsplayer"));
    registerPlatformFonts();
    const QString settingsFile = SettingsFileName(executable);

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

        window.show();
        // The demo start of scripts/run: play what the command line loaded.
        if (qEnvironmentVariable("QIMS_PLAY_AT_START") == QLatin1String("1"))
            QTimer::singleShot(0, &window, [&window] {
                guarded(window.errorBox(), [&window] { window.playPauseAction->trigger(); });
            });
        return QApplication::exec();
    }
}
