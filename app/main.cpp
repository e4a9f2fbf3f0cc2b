// qimsplayer: creates the window set in its fixed order and runs the event loop.
#include <memory>

#include <QApplication>
#include <QDBusConnection>
#include <QWidget>

#include "app/MprisController.h"
#include "app/umain.h"
#include "platform/ErrorGuard.h"
#include "platform/FontRegistry.h"
#include "platform/GstMediaGraph.h"
#include "platform/ProgramPaths.h"
#include "platform/TerminationSignals.h"
#include "platform/VideoWindow.h"
#include "playlist/PlayListControl.h"

// The colour control, goto-position and marker list panels: hidden windows for now.
QWidget *ColorControlForm = nullptr;
QWidget *TimeControlForm = nullptr;
QWidget *MarkerControlForm = nullptr;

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
    fMain = new TfMain(std::move(graph), settingsFile);
    gstGraph->setVideoOutput(&fMain->videoWindow().frames());
    PlayListForm = new TPlayListForm(*fMain);
    auto makePanel = [](const char *name) {
        auto *panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        panel->setObjectName(QLatin1String(name));
        return panel;
    };
    ColorControlForm = makePanel("ColorControlForm");
    TimeControlForm = makePanel("TimeControlForm");
    MarkerControlForm = makePanel("MarkerControlForm");

    // A logout, a shutdown or Ctrl+C closes the main window as its close box would.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, fMain,
                     [] { fMain->close(); });

    // Media keys and the desktop's media controls; quiet without a session bus.
    new MprisController(*fMain, QDBusConnection::sessionBus(), fMain);

    fMain->show();
    const int result = QApplication::exec();

    delete MarkerControlForm;
    delete TimeControlForm;
    delete ColorControlForm;
    delete PlayListForm;
    PlayListForm = nullptr;
    delete fMain;
    return result;
}
