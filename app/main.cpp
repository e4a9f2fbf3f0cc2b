// qimsplayer: creates the window set in its fixed order and runs the event loop.
#include <memory>

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

#include "app/MainWindow.h"
#include "app/MprisController.h"
#include "desktop/FontRegistry.h"
#include "desktop/ProgramPaths.h"
#include "desktop/TerminationSignals.h"
#include "gst/GstMediaGraph.h"
#include "panels/ColorControlPanel.h"
#include "panels/GotoPositionPanel.h"
#include "panels/MarkerListPanel.h"
#include "panels/PlayListPanel.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/VideoWindow.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString executable = QCoreApplication::applicationFilePath();
    QApplication::setApplicationName(ApplicationTitle(executable));
    // The launcher the desktop finds the program's name and icon in.
    QApplication::setDesktopFileName(QStringLiteral("io.github.qimsplayer.qimsplayer"));
    registerPlatformFonts();
    const QString settingsFile = SettingsFileName(executable);

    auto graph = std::make_unique<GstMediaGraph>();
    GstMediaGraph *gstGraph = graph.get();
    fMain = new MainWindow(std::move(graph), settingsFile);
    gstGraph->setVideoOutput(&fMain->videoWindow().frames());
    PlayListForm = new PlayListPanel(*fMain, settingsFile);
    ColorControlForm = new ColorControlPanel(*fMain);
    TimeControlForm = new GotoPositionPanel(*fMain);
    MarkerControlForm = new MarkerListPanel(*fMain);

    // A logout, a shutdown or Ctrl+C closes the main window as its close box would.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, fMain,
                     [] { fMain->close(); });

    // Media keys and the desktop's media controls; quiet without a session bus.
    new MprisController(*fMain, QDBusConnection::sessionBus(), fMain);

    fMain->show();
    // The demo start of scripts/run: play what the command line loaded.
    if (qEnvironmentVariable("QIMS_PLAY_AT_START") == QLatin1String("1"))
        QTimer::singleShot(0, fMain, [] { guarded([] { fMain->playPauseAction->Execute(); }); });
    const int result = QApplication::exec();

    delete MarkerControlForm;
    MarkerControlForm = nullptr;
    delete TimeControlForm;
    TimeControlForm = nullptr;
    delete ColorControlForm;
    ColorControlForm = nullptr;
    delete PlayListForm;
    PlayListForm = nullptr;
    delete fMain;
    return result;
}
