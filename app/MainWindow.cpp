#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ButtonImages.h"
#include "app/RecentFiles.h"
#include "app/WindowPlacement.h"
#include "core/RegionalTimeFormat.h"
#include "markers/MarkerList.h"
#include "panels/KeyHelpPanel.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "playlist/PlayListModel.h"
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
    : QMainWindow(parent), m_graph(std::move(graph)), m_errorBox(errorBox),
      m_timeFormat(std::make_unique<RegionalTimeFormat>(RegionalTimeFormat::fromLocale())) {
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
    m_videoWindow->setFilterGraph(m_graph.get());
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
    m_seekBar->setFilterGraph(m_graph.get());
    m_seekBar->setFocusPolicy(Qt::StrongFocus);
    panelLayout->addWidget(m_seekBar);
    layout->addWidget(seekBarPanel);
    setCentralWidget(central);

    // Video files also take the containers GStreamer plays; MIDI also the usual *.mid.
    m_openDialog.filter = QStringLiteral(
        "Video-Files|*.avi;*.mpg;*.mpeg;*.mp4;*.mkv;*.webm;*.mov;*.ogv|MPEG|*.mpg;*.mpeg|AVI|*.avi|"
        "MP3|*.mp3|WAV|*.wav|MIDI|*.midi;*.mid|All|*.*");
    m_openDialog.filterIndex = 1;

    createActions();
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
                   [this] { onVideoDoubleClicked(); });
    connectGuarded(m_videoWindow, &VideoWindow::wheelDown, this, [this] { zoomIn(); });
    connectGuarded(m_videoWindow, &VideoWindow::wheelUp, this, [this] { zoomOut(); });
    connectGuarded(m_graph.get(), &MediaGraph::graphCompleted, this, [this] { onGraphComplete(); });
    // The file stopped answering a seek and was opened again (or could not be).
    connectGuarded(m_graph.get(), &MediaGraph::seekRecovered, this, [this](bool reopened) {
        drawCentreNotice(reopened ? QStringLiteral("Not responding: opened again")
                                  : QStringLiteral("Not responding: stopped"));
    });

    m_keyPreview = new KeyPreview(
        this, [this](std::uint16_t &key, TShiftState shift) { keyDown(key, shift); });
    if (m_videoWindow->fullScreenWindow())
        m_keyPreview->watch(m_videoWindow->fullScreenWindow());

    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(500);
    connectGuarded(m_pollTimer, &QTimer::timeout, this, [this] { pollPosition(); });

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

    restoreSettings(settingsFile);
    m_pollTimer->start();
}

MainWindow::~MainWindow() {
    // The storage writes the settings first, while the components still exist.
    m_storage->windowDestroying();
    guarded(errorBox(), [this] { m_markers.clear(); });
}

void MainWindow::setTimeFormat(const RegionalTimeFormat &format) {
    *m_timeFormat = format;
}

void MainWindow::createActions() {
    struct Spec {
        Action **action;
        const char *name;
        const char *caption;
        int image;
        QKeySequence shortcut;
        void (MainWindow::*execute)();
    };
    const Spec specs[] = {
        {&openAction, "a_open", "Open file", 11, QKeySequence(Qt::CTRL | Qt::Key_O),
         &MainWindow::openFile},
        {&playPauseAction, "a_Play_Pause", "Play", 3, QKeySequence(Qt::CTRL | Qt::Key_P),
         &MainWindow::playPause},
        {&stopAction, "a_stop", "Stop", 4, QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::stop},
        {&stepBackAction, "a_FastRewind", "Step Rewind", 1,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R), &MainWindow::stepBack},
        {&stepForwardAction, "a_FastForward", "Step forward", 5,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F), &MainWindow::stepForward},
        {&closeAction, "a_Close", "Close", -1, QKeySequence(Qt::ALT | Qt::Key_X),
         &MainWindow::closePlayer},
        {&volumeUpAction, "a_vol_plus", "Volume +", 13, QKeySequence(Qt::Key_F8),
         &MainWindow::volumeUp},
        {&volumeDownAction, "a_vol_minus", "Volume -", 12, QKeySequence(Qt::Key_F7),
         &MainWindow::volumeDown},
        {&muteAction, "a_volume_mute", "Mute", -1, QKeySequence(Qt::Key_F9),
         &MainWindow::toggleMute},
        {&fullScreenAction, "a_fullscreen", "Full Screen", 8,
         QKeySequence(Qt::ALT | Qt::Key_Return), &MainWindow::toggleFullScreen},
        {&colorControlAction, "a_ColorControl", "Color Control", 10, QKeySequence(Qt::Key_F10),
         &MainWindow::showColorControl},
        {&osdAction, "a_OSD", "On Screen Display", -1, QKeySequence(Qt::CTRL | Qt::Key_D),
         &MainWindow::toggleOsd},
        {&gotoPositionAction, "a_GotoPos", "Goto Position", -1, QKeySequence(Qt::CTRL | Qt::Key_G),
         &MainWindow::showGotoPosition},
        {&markerListAction, "a_Markerlist", "Markerlist", -1, QKeySequence(Qt::CTRL | Qt::Key_M),
         &MainWindow::showMarkerList},
        {&playListAction, "a_PlayList", "Playlist", -1, QKeySequence(Qt::CTRL | Qt::Key_L),
         &MainWindow::showPlayList},
        {&saveMarkersAction, "a_save_marker", "Save Markerlist", -1, QKeySequence(),
         &MainWindow::toggleSaveMarkers},
    };
    for (const Spec &s : specs) {
        auto *action = new Action(QLatin1String(s.name), QLatin1String(s.caption), this);
        action->setImageIndex(s.image, ButtonImages::icon(s.image));
        action->setShortcut(s.shortcut, this);
        action->setOnExecute([this, fn = s.execute] { (this->*fn)(); });
        *s.action = action;
    }
    saveMarkersAction->setHint(QString());
    // Alt+Enter arrives as either Return or the keypad's Enter.
    fullScreenAction->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}, this);
    // Enabled once playback has first started.
    colorControlAction->setEnabled(false);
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
    auto addButton = [this](Action *action, const QString &ownCaption = QString()) {
        QAction *link = action->link(m_toolBar, ownCaption);
        m_toolBar->addAction(link);
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(link))) {
            button->setFixedSize(68, 35);
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
        }
    };
    addButton(openAction);
    addButton(playPauseAction);
    addButton(stopAction);
    addButton(stepBackAction);
    addButton(stepForwardAction);
    m_toolBar->addSeparator();
    addButton(fullScreenAction);
    addButton(colorControlAction);
    addButton(osdAction, QStringLiteral("OSD"));
    m_toolBar->addSeparator();
    addButton(volumeDownAction);
    addButton(volumeUpAction);
    addButton(muteAction);
}

void MainWindow::createMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setToolTip(QStringLiteral("File"));
    file->addAction(openAction->link(file));
    createRecentMenu(file);
    file->addAction(playListAction->link(file));
    file->addSeparator();
    file->addAction(saveMarkersAction->link(file));
    file->addSeparator();
    file->addAction(closeAction->link(file));

    QMenu *control = menuBar()->addMenu(QStringLiteral("Control"));
    control->addAction(playPauseAction->link(control, QStringLiteral("Play/Pause")));
    for (Action *a : {stopAction, stepBackAction, stepForwardAction})
        control->addAction(a->link(control));
    control->addSeparator();
    control->addAction(fullScreenAction->link(control));
    control->addSeparator();
    control->addAction(volumeUpAction->link(control));
    control->addAction(volumeDownAction->link(control));
    control->addSeparator();
    for (Action *a : {osdAction, colorControlAction, gotoPositionAction, markerListAction})
        control->addAction(a->link(control));
    control->addSeparator();
    createDeinterlaceMenu(control);
    createSpeedMenu(control);
    createMarkerMenus(file, control);

    QMenu *aspect = menuBar()->addMenu(QStringLiteral("Aspect Ratio"));
    const char *aspectCaptions[] = {"STRETCHED", "LETTERBOX", "CROP"};
    for (int tag = 0; tag < 3; ++tag) {
        QAction *item = aspect->addAction(QLatin1String(aspectCaptions[tag]));
        connectGuarded(item, &QAction::triggered, this, [this, tag] { setAspectMode(tag); });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    connectGuarded(help->addAction(QStringLiteral("About")), &QAction::triggered, this,
                   [this] { showAbout(); });

    m_popupMenu = new QMenu(this);
    m_popupMenu->addAction(playPauseAction->link(m_popupMenu, QStringLiteral("Play/Pause")));
    // An entry bound to nothing: choosing it, or its shortcut, does nothing.
    QAction *pause = m_popupMenu->addAction(QStringLiteral("Pause\tCtrl+Alt+P"));
    pause->setToolTip(QStringLiteral("Pause"));
    for (Action *a : {stopAction, markerListAction, gotoPositionAction})
        m_popupMenu->addAction(a->link(m_popupMenu));
    m_popupMenu->addSeparator();
    m_popupMenu->addAction(colorControlAction->link(m_popupMenu));
    m_popupMenu->addSeparator();
    m_popupMenu->addAction(fullScreenAction->link(m_popupMenu));
    m_popupMenu->addAction(osdAction->link(m_popupMenu));
    m_popupMenu->addSeparator();
    for (Action *a : {volumeDownAction, volumeUpAction, muteAction})
        m_popupMenu->addAction(a->link(m_popupMenu));
    m_popupMenu->addSeparator();
    m_popupMenu->addAction(playListAction->link(m_popupMenu));
    // The popup shows no pictures.
    for (QAction *item : m_popupMenu->actions())
        item->setIconVisibleInMenu(false);
    connect(m_popupMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction *item : m_popupMenu->actions())
            item->setIconVisibleInMenu(false);
    });
    createTrackMenus();
}

void MainWindow::createWindowStorage() {
    m_storage = new WindowStorage(this);
    // Stored names: the section keeps the name it has always had in the settings file.
    m_storage->setSettingsSection(QStringLiteral("TfMain"));
    m_storage->setMainWindow(true);
    m_storage->addStoredProp(StoredProperty::text(
        QStringLiteral("OpenDialog1.InitialDir"), [this] { return m_openDialog.initialFolder; },
        [this](const QString &dir) { m_openDialog.initialFolder = dir; }));
    const std::pair<Action *, QString> switches[] = {
        {osdAction, QStringLiteral("a_OSD.Checked")},
        {saveMarkersAction, QStringLiteral("a_save_marker.Checked")}};
    for (const auto &[action, key] : switches)
        m_storage->addStoredProp(StoredProperty::switchValue(
            key, [action] { return action->checked(); },
            [action](bool on) { action->setChecked(on); }));
}

void MainWindow::restoreSettings(const QString &settingsFile) {
    m_currentFile.clear();
    m_storage->setSettingsFile(settingsFile);
    m_recentFiles = std::make_unique<RecentFiles>(settingsFile);
    m_storage->setActive(true);
    restoreDeinterlacing();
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
    QStringList given; // the arguments that name files, as "Open with" passes them
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        if (QFileInfo(argument).isFile())
            given << argument;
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
        OpenMedia(given.first());
        return;
    }
    playList.fileList->setItemIndex(playList.IndexOfFile(given.first()));
    playList.showPanel();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // The close box runs the Close command; the window stays when the command fails.
    if (guarded(errorBox(), [this] { closeAction->Execute(); }))
        event->accept();
    else
        event->ignore();
}

void MainWindow::closePlayer() {
    emit closing();
    if (!m_currentFile.isEmpty())
        SaveMarkers();
    m_graph->clear();
    m_graph->setActive(false);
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

void MainWindow::showPlayList() {
    if (m_panels.playList)
        m_panels.playList->showPanel();
}

QString MainWindow::aboutText() const {
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("qim's mediaplayer") + cr + QStringLiteral("==================") + cr +
           QStringLiteral("Version: V20030526") + cr + cr +
           QStringLiteral("My Mediaplayer with Playlist and Marker-Support.") + cr +
           QStringLiteral("Created with:") + cr + QLatin1Char(' ') + m_graph->frameworkName() + cr +
           QStringLiteral(" Qt ") + QLatin1String(qVersion()) + cr + QStringLiteral(" GCC ") +
           QLatin1String(__VERSION__) + cr;
}

void MainWindow::showAbout() {
    // Qt's message box breaks lines at line feeds.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    aboutText().replace(QLatin1Char('\r'), QLatin1Char('\n')), QMessageBox::Ok);
    box.exec();
}
