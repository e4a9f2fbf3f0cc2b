#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ButtonImages.h"
#include "app/CommandTable.h"
#include "app/WindowPlacement.h"
#include "panels/KeyHelpPanel.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "player/PlayListSteps.h"
#include "player/Player.h"
#include "player/PlayerMarkers.h"
#include "playlist/OpenedPaths.h"
#include "settings/WindowStorage.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/FileDropTarget.h"
#include "widgets/KeyPreview.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

namespace {

// 16753828: red 164, green 164, blue 255.
const QColor mainColor(164, 164, 255);

// The tool bar is sized to its buttons: one pixel above and below them.
class ToolBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        if (metric == PM_ToolBarItemMargin)
            return 1;
        if (metric == PM_ToolBarFrameWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

MainWindow::MainWindow(std::unique_ptr<MediaGraph> graph, const QString &settingsFile,
                       ErrorBox &errorBox, QWidget *parent)
    : QMainWindow(parent),
      m_player(std::make_unique<Player>(std::move(graph), settingsFile,
                                        [&errorBox](const std::function<void()> &handler) {
                                            return guarded(errorBox, handler);
                                        })),
      m_errorBox(errorBox) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("qim's Mediaplayer"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    setGeometry(designClientRect(screen ? screen->availableGeometry() : QRect()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, mainColor);
    setPalette(pal);
    // The menu, tool and lower bars keep the system's colour for bars.
    QPalette barPalette = QApplication::palette();
    barPalette.setColor(QPalette::Window, barPalette.color(QPalette::Button));
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_videoWindow = new VideoWindow(central);
    m_videoWindow->setObjectName(QStringLiteral("videoWindow"));
    m_videoWindow->setFilterGraph(&m_player->graph());
    m_videoWindow->setAspectRatio(rmLetterBox);
    m_videoWindow->setAutoHideCursor(3000);
    m_videoWindow->setNoScreenSaver(true);
    layout->addWidget(m_videoWindow, 1);
    auto *seekBarPanel = new QWidget(central);
    seekBarPanel->setObjectName(QStringLiteral("seekBarPanel"));
    seekBarPanel->setFixedHeight(31);
    seekBarPanel->setPalette(barPalette);
    seekBarPanel->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(seekBarPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_seekBar = new SeekBar(seekBarPanel);
    m_seekBar->setFilterGraph(&m_player->graph());
    m_seekBar->setFocusPolicy(Qt::StrongFocus);
    panelLayout->addWidget(m_seekBar);
    layout->addWidget(seekBarPanel);
    setCentralWidget(central);

    // Video files also take the containers GStreamer plays; MIDI also the usual *.mid.
    m_openDialog.filter = QStringLiteral(
        "Video-Files|*.avi;*.mpg;*.mpeg;*.mp4;*.mkv;*.webm;*.mov;*.ogv|MPEG|*.mpg;*.mpeg|AVI|*.avi|"
        "MP3|*.mp3|WAV|*.wav|MIDI|*.midi;*.mid|All|*.*");
    m_openDialog.filterIndex = 1;

    m_commands = std::make_unique<Commands>(*this, commandTable(),
                                            commandKeys(commandTable(), settingsFile));
    saveMarkersAction->setHint(QString());
    // Enabled once playback has first started.
    colorControlAction->setEnabled(false);
    createToolBar();
    createMenus();
    m_toolBar->setPalette(barPalette);
    m_toolBar->setAutoFillBackground(true);
    menuBar()->setPalette(barPalette);
    // As high as a desktop menu bar at 96 dpi, so the video takes 390 of the 478
    // pixels at the design size.
    menuBar()->setMinimumHeight(20);
    m_videoWindow->setPopupMenu(m_popupMenu);

    connectGuarded(m_videoWindow, &VideoWindow::colorKeyChanged, this,
                   [this] { onColorKeyChanged(); });
    connectGuarded(m_videoWindow, &VideoWindow::doubleClicked, this,
                   [this] { fullScreenAction->trigger(); });
    connectGuarded(m_videoWindow, &VideoWindow::wheelDown, this, [this] { zoomIn(); });
    connectGuarded(m_videoWindow, &VideoWindow::wheelUp, this, [this] { zoomOut(); });
    followPlayer();

    m_keyPreview = new KeyPreview(this, [this](const QKeyEvent &event) {
        return m_commands->windowKey(event.keyCombination());
    });
    if (m_videoWindow->fullScreenWindow())
        m_keyPreview->watch(m_videoWindow->fullScreenWindow());

    m_volumeMeter = {ButtonImages::volumeMeter(0, QColor()),
                     ButtonImages::volumeMeter(1, QColor())};
    createWindowStorage();
    createDropTarget();
    // The parts' handlers show their errors in the window's box too.
    for (Action *action : findChildren<Action *>())
        action->setErrorBox(errorBox);
    m_seekBar->setErrorBox(errorBox);
    m_keyPreview->setErrorBox(errorBox);
    m_storage->setErrorBox(errorBox);
    m_dropTarget->setErrorBox(errorBox);

    m_storage->setSettingsFile(settingsFile);
    m_storage->setActive(true);
}

MainWindow::~MainWindow() {
    // The storage writes the settings first, while the components still exist.
    m_storage->windowDestroying();
}

void MainWindow::setPanels(const PlayerPanels &panels) {
    m_panels = panels;
    PlayListPanel *playList = panels.playList;
    if (playList)
        m_player->playList().setEntries(&playList->items(),
                                        [playList] { return playList->fileList->itemIndex(); });
    else
        m_player->playList().setEntries(nullptr);
}

void MainWindow::createToolBar() {
    m_toolBar = addToolBar(QStringLiteral("toolBar"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Owned by the window, which deletes it after the tool bar.
    auto *toolBarStyle = new ToolBarStyle;
    toolBarStyle->setParent(this);
    m_toolBar->setStyle(toolBarStyle);
    for (const char *id :
         {"open-file", "play-pause", "stop", "step-back", "step-forward", "-", "full-screen",
          "color-control", "osd", "-", "volume-down", "volume-up", "mute"}) {
        if (qstrcmp(id, "-") == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction *link = m_commands->action(QLatin1String(id)).link(m_toolBar);
        m_toolBar->addAction(link);
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(link))) {
            button->setFixedSize(68, 35);
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
        }
    }
}

void MainWindow::createMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setToolTip(QStringLiteral("File"));
    m_commands->addTo(file, {"open-file"});
    createRecentMenu(file);
    m_commands->addTo(
        file, {"playlist", "-", "save-markers", "export-markers", "import-markers", "-", "close"});
    QMenu *control = menuBar()->addMenu(QStringLiteral("Control"));
    m_commands->addTo(control, {"play-pause", "stop", "step-back", "step-forward", "-",
                                "full-screen", "-", "volume-up", "volume-down", "-", "osd",
                                "color-control", "goto-position", "marker-list", "-"});
    createDeinterlaceMenu(control);
    createSpeedMenu(control);
    m_commands->addTo(control, {"marker-loop"});
    m_commands->addTo(menuBar()->addMenu(QStringLiteral("Aspect Ratio")),
                      {"aspect-stretched", "aspect-letterbox", "aspect-crop"});
    m_commands->addTo(menuBar()->addMenu(QStringLiteral("Help")), {"about"});

    m_popupMenu = new QMenu(this);
    m_commands->addTo(m_popupMenu, {"play-pause"});
    // An entry bound to nothing: choosing it, or its shortcut, does nothing.
    QAction *pause = m_popupMenu->addAction(QStringLiteral("Pause\tCtrl+Alt+P"));
    pause->setToolTip(QStringLiteral("Pause"));
    m_commands->addTo(m_popupMenu, {"stop", "marker-list", "goto-position", "-", "color-control",
                                    "-", "full-screen", "osd", "-", "volume-down", "volume-up",
                                    "mute", "-", "playlist"});
    // The popup shows no pictures.
    for (QAction *item : m_popupMenu->actions())
        item->setIconVisibleInMenu(false);
    connect(m_popupMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction *item : m_popupMenu->actions())
            item->setIconVisibleInMenu(false);
    });
    createTrackMenus();
    watchChapters();
}

void MainWindow::createWindowStorage() {
    m_storage = new WindowStorage(this);
    // Stored names: the section keeps the name it has always had in the settings file.
    m_storage->setSettingsSection(QStringLiteral("TfMain"));
    m_storage->setMainWindow(true);
    m_storage->addStoredProp(StoredProperty::text(
        QStringLiteral("OpenDialog1.InitialDir"), [this] { return m_openDialog.initialFolder; },
        [this](const QString &dir) { m_openDialog.initialFolder = dir; }));
    m_storage->addStoredProp(StoredProperty::switchValue(
        QStringLiteral("a_OSD.Checked"), [this] { return osdAction->checked(); },
        [this](bool on) { osdAction->setChecked(on); }));
    // The marker-saving switch is the core's; the menu entry follows it.
    PlayerMarkers *markers = &m_player->markers();
    m_storage->addStoredProp(StoredProperty::switchValue(
        QStringLiteral("a_save_marker.Checked"), [markers] { return markers->saving(); },
        [markers](bool on) { markers->setSaving(on); }));
}

void MainWindow::createDropTarget() {
    // The whole window takes drops: the video, the tool bar, the seek bar.
    m_dropTarget = new FileDropTarget(this);
    m_dropTarget->setTarget(this);
    m_dropTarget->setOnDrop([this](const QStringList &paths) { m_player->openDropped(paths); });
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    // Full screen and back never hide this window; the intake runs once per run.
    m_shown = true;
    guarded(errorBox(), [this] { takeGivenFiles(); });
}

void MainWindow::takeGivenFiles() {
    if (!m_panels.playList)
        return;
    PlayListPanel &playList = *m_panels.playList;
    // The arguments that name files or folders, as "Open with" passes them; folders
    // give their media files, playlist files their entries.
    QStringList named;
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        if (QFileInfo(argument).isFile() || QFileInfo(argument).isDir())
            named << argument;
    const OpenedPaths opened = OpenedPaths::expand(named);
    m_player->reportOpened(opened);
    const QStringList &given = opened.entries;
    if (given.isEmpty()) {
        playList.showPanel();
        return;
    }
    // The given files join the stored list (those not listed yet) rather than
    // being replaced by it when the panel shows.
    playList.restoreListAhead();
    for (const QString &file : std::as_const(given))
        playList.AddFile(file);
    // With exactly one given file that file is opened, even when arguments that
    // name no file stand before it; several show the list from the first of them.
    if (given.count() == 1) {
        m_player->open(given.first());
        return;
    }
    playList.fileList->setItemIndex(playList.IndexOfFile(given.first()));
    playList.showPanel();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // The close box runs the Close command; the window stays when the command fails.
    if (guarded(errorBox(), [this] { closeAction->trigger(); }))
        event->accept();
    else
        event->ignore();
}

void MainWindow::closePlayer() {
    emit closing();
    m_player->close();
    // exit() ends the loop without asking the windows to close again.
    QCoreApplication::exit(0);
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    guarded(errorBox(), [this] { keepPlayListDocked(); });
}

void MainWindow::keepPlayListDocked() {
    if (m_panels.playList && m_panels.playList->isVisible())
        m_panels.playList->Dock();
}

QString MainWindow::aboutText() const {
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("qim's mediaplayer") + cr + QStringLiteral("==================") + cr +
           QStringLiteral("Version: V20030526") + cr + cr +
           QStringLiteral("My Mediaplayer with Playlist and Marker-Support.") + cr +
           QStringLiteral("Created with:") + cr + QLatin1Char(' ') +
           m_player->graph().frameworkName() + cr + QStringLiteral(" Qt ") +
           QLatin1String(qVersion()) + cr + QStringLiteral(" GCC ") + QLatin1String(__VERSION__) +
           cr;
}

void MainWindow::showAbout() {
    // Qt's message box breaks lines at line feeds.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    aboutText().replace(QLatin1Char('\r'), QLatin1Char('\n')), QMessageBox::Ok);
    box.exec();
}
