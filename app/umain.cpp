/*
 * Builds the main window around the media graph and carries it from its first showing to its end.
 * The constructor lays out the video, the seek bar and the bars, wires their signals to handlers,
 * then sets up the settings and starts the tick. Commands are Action objects; tool bar, menus and
 * popup hold links to them, so the actions must be created first. The first show event takes the
 * files of the command line into the playlist. Closing the window runs the same action as the
 * Close command, which saves the markers, empties the graph and ends the event loop; the
 * destructor then writes the settings.
 */
#include "app/umain.h"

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
#include "app/WindowPlacement.h"
#include "core/RegionalTimeFormat.h"
#include "markers/Markers.h"
#include "panels/PlayListControl.h"
#include "playlist/PlayListModel.h"
#include "settings/TFormStorage.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/KeyPreview.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoWindow.h"

TfMain *fMain = nullptr;

namespace {

// 16753828: red 164, green 164, blue 255.
const QColor mainColor(164, 164, 255);

// The tool bar is sized to its buttons: one pixel above and below them.
class ToolBarStyle : public QProxyStyle {
public:
    // A margin of 1 and no frame make the bar 1 + 35 + 1 = 37 pixels high around the 35 pixel
    // buttons of createToolBar. Other metrics come from the base style.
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

// The graph is taken over in the initializer list because the video window and the seek bar
// receive its raw pointer while the body builds them. The steps of the body depend on each other,
// so keep their order when adding to it.
TfMain::TfMain(std::unique_ptr<MediaGraph> graph, const QString &settingsFile, QWidget *parent)
    : QMainWindow(parent), FilterGraph1(std::move(graph)),
      timeFormat(std::make_unique<RegionalTimeFormat>(RegionalTimeFormat::fromLocale())) {
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("qim's Mediaplayer"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen an empty rectangle is passed, which leaves the window at its design
    // place.
    setGeometry(designClientRect(screen ? screen->availableGeometry() : QRect()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, mainColor);
    setPalette(pal);
    // The menu, tool and lower bars keep the system's colour for bars.
    QPalette barPalette = QApplication::palette();
    // A bar fills its background from the Window role, so the button colour is copied into it. The
    // palette is the application's and not this window's, which already carries mainColor.
    barPalette.setColor(QPalette::Window, barPalette.color(QPalette::Button));
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    // A size in pixels does not grow with the screen's dpi, so the text keeps fitting the fixed
    // heights of the buttons and of Panel1.
    font.setPixelSize(11);
    setFont(font);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    DSVideoWindowEx1 = new VideoWindow(central);
    DSVideoWindowEx1->setObjectName(QStringLiteral("DSVideoWindowEx1"));
    DSVideoWindowEx1->setFilterGraph(FilterGraph1.get());
    DSVideoWindowEx1->setAspectRatio(rmLetterBox);
    DSVideoWindowEx1->setAutoHideCursor(3000);
    DSVideoWindowEx1->setNoScreenSaver(true);
    // Stretch 1 gives the video whatever height the fixed parts leave. At the design size with a
    // menu bar of 20 pixels that is 478 - 20 - 37 (tool bar) - 31 (Panel1) = 390.
    layout->addWidget(DSVideoWindowEx1, 1);
    auto *Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(31);
    Panel1->setPalette(barPalette);
    Panel1->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    DSTrackBar1 = new SeekBar(Panel1);
    DSTrackBar1->setFilterGraph(FilterGraph1.get());
    DSTrackBar1->setFocusPolicy(Qt::StrongFocus);
    panelLayout->addWidget(DSTrackBar1);
    layout->addWidget(Panel1);
    setCentralWidget(central);

    // Video files also take the containers GStreamer plays; MIDI also the usual *.mid.
    OpenDialog1.Filter = QStringLiteral(
        "Video-Files|*.avi;*.mpg;*.mpeg;*.mp4;*.mkv;*.webm;*.mov;*.ogv|MPEG|*.mpg;*.mpeg|AVI|*.avi|"
        "MP3|*.mp3|WAV|*.wav|MIDI|*.midi;*.mid|All|*.*");
    OpenDialog1.FilterIndex = 1;

    // The action pointers have no value until createActions has run, and the tool bar and the
    // menus both read them. ToolBar1 and PopupMenu1 are null until their own create method has
    // run, so the lines that use them come after it.
    createActions();
    createToolBar();
    createMenus();
    ToolBar1->setPalette(barPalette);
    ToolBar1->setAutoFillBackground(true);
    menuBar()->setPalette(barPalette);
    // As high as a desktop menu bar at 96 dpi, so the video takes 390 of the 478
    // pixels at the design size.
    menuBar()->setMinimumHeight(20);
    DSVideoWindowEx1->setPopupMenu(PopupMenu1);

    // An exception must not unwind through Qt's event dispatch, so handlers are connected with
    // connectGuarded, and the event overrides further down call their handlers through guarded.
    connectGuarded(DSVideoWindowEx1, &VideoWindow::colorKeyChanged, this,
                   [this] { DSVideoWindowEx1ColorKeyChanged(); });
    connectGuarded(DSVideoWindowEx1, &VideoWindow::doubleClicked, this,
                   [this] { DSVideoWindowEx1DblClick(); });
    connectGuarded(DSVideoWindowEx1, &VideoWindow::wheelDown, this,
                   [this] { DSVideoWindowEx1MouseWheelDown(); });
    connectGuarded(DSVideoWindowEx1, &VideoWindow::wheelUp, this,
                   [this] { DSVideoWindowEx1MouseWheelUp(); });
    connectGuarded(FilterGraph1.get(), &MediaGraph::graphCompleted, this,
                   [this] { FilterGraph1GraphComplete(); });

    // The key is passed by reference: FormKeyDown sets it to 0 to consume it.
    keyPreview = new KeyPreview(
        this, [this](std::uint16_t &key, TShiftState shift) { FormKeyDown(key, shift); });
    // The video's full-screen window, where there is one, is watched as well, so that keys pressed
    // there reach FormKeyDown too.
    if (DSVideoWindowEx1->fullScreenWindow())
        keyPreview->watch(DSVideoWindowEx1->fullScreenWindow());

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Index 0 is the empty meter and index 1 the full one. Both are made with an invalid colour,
    // the state in which imgVolBackground starts.
    imgVol = {ButtonImages::volumeMeter(0, QColor()), ButtonImages::volumeMeter(1, QColor())};
    createFormStorage();
    createDropTarget();

    // FormCreate configures the storage, so it has to follow createFormStorage. The tick starts
    // last, when the constructor has nothing left to build.
    FormCreate(settingsFile);
    Timer1->start();
}

// The body runs before the members and the child widgets are destroyed, so the stored properties
// can still be read from the dialog data and the actions.
TfMain::~TfMain() {
    // The storage writes the settings first, while the components still exist.
    FormStorage->windowDestroying();
    // An exception that leaves a destructor ends the process, hence the guard.
    guarded([this] { FormDestroy(); });
    // Cleared only if it points to this window, so a pointer to another one survives.
    if (fMain == this)
        fMain = nullptr;
}

void TfMain::setTimeFormat(const RegionalTimeFormat &format) {
    *timeFormat = format;
}

void TfMain::createActions() {
    // One row describes one action. `action` is the address of the member pointer that the loop
    // below fills, so a new command needs a member in the header and a row here. A row with a null
    // `execute` gets no handler, and an empty key sequence means no default shortcut.
    struct Spec {
        Action **action;
        const char *name;
        const char *caption;
        int image;
        QKeySequence shortcut;
        void (TfMain::*execute)();
    };
    const Spec specs[] = {
        {&a_open, "a_open", "Open file", 11, QKeySequence(Qt::CTRL | Qt::Key_O),
         &TfMain::a_openExecute},
        {&a_Play_Pause, "a_Play_Pause", "Play", 3, QKeySequence(Qt::CTRL | Qt::Key_P),
         &TfMain::a_Play_PauseExecute},
        {&a_stop, "a_stop", "Stop", 4, QKeySequence(Qt::CTRL | Qt::Key_S), &TfMain::a_stopExecute},
        {&a_FastRewind, "a_FastRewind", "Step Rewind", 1,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R), &TfMain::a_FastRewindExecute},
        {&a_FastForward, "a_FastForward", "Step forward", 5,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F), &TfMain::a_FastForwardExecute},
        {&a_Close, "a_Close", "Close", -1, QKeySequence(Qt::ALT | Qt::Key_X),
         &TfMain::a_CloseExecute},
        {&a_vol_plus, "a_vol_plus", "Volume +", 13, QKeySequence(Qt::Key_F8),
         &TfMain::a_vol_plusExecute},
        {&a_vol_minus, "a_vol_minus", "Volume -", 12, QKeySequence(Qt::Key_F7),
         &TfMain::a_vol_minusExecute},
        {&a_volume_mute, "a_volume_mute", "Mute", -1, QKeySequence(Qt::Key_F9),
         &TfMain::a_volume_muteExecute},
        {&a_fullscreen, "a_fullscreen", "Full Screen", 8, QKeySequence(Qt::ALT | Qt::Key_Return),
         &TfMain::a_fullscreenExecute},
        {&a_ColorControl, "a_ColorControl", "Color Control", 10, QKeySequence(Qt::Key_F10),
         &TfMain::a_ColorControlExecute},
        {&a_OSD, "a_OSD", "On Screen Display", -1, QKeySequence(Qt::CTRL | Qt::Key_D),
         &TfMain::a_OSDExecute},
        {&a_GotoPos, "a_GotoPos", "Goto Position", -1, QKeySequence(Qt::CTRL | Qt::Key_G),
         &TfMain::a_GotoPosExecute},
        {&a_Markerlist, "a_Markerlist", "Markerlist", -1, QKeySequence(Qt::CTRL | Qt::Key_M),
         &TfMain::a_MarkerlistExecute},
        {&a_PlayList, "a_PlayList", "Playlist", -1, QKeySequence(Qt::CTRL | Qt::Key_L),
         &TfMain::a_PlayListExecute},
        {&a_save_marker, "a_save_marker", "Save Markerlist", -1, QKeySequence(),
         &TfMain::a_save_markerExecute},
    };
    for (const Spec &s : specs) {
        auto *action = new Action(QLatin1String(s.name), QLatin1String(s.caption), this);
        action->setImageIndex(s.image, ButtonImages::icon(s.image));
        action->setShortcut(s.shortcut, this);
        // The member function pointer is copied into the lambda, because the table is gone once
        // this method returns. `this` and the copy are all the handler needs later.
        if (s.execute)
            action->setOnExecute([this, fn = s.execute] { (this->*fn)(); });
        *s.action = action;
    }
    a_save_marker->setHint(QString());
    // Alt+Enter arrives as either Return or the keypad's Enter.
    a_fullscreen->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}, this);
    // Enabled once playback has first started.
    a_ColorControl->setEnabled(false);
}

void TfMain::createToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 15));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    // Owned by the window, which deletes it after the tool bar.
    auto *toolBarStyle = new ToolBarStyle;
    toolBarStyle->setParent(this);
    ToolBar1->setStyle(toolBarStyle);
    // A button shows a link made for the tool bar, which can carry its own caption: a_OSD reads
    // "OSD" here and keeps its longer caption elsewhere.
    auto addButton = [this](Action *action, const QString &ownCaption = QString()) {
        QAction *link = action->link(ToolBar1, ownCaption);
        ToolBar1->addAction(link);
        // widgetForAction gives a plain QWidget pointer that may be null, so the button settings
        // apply only when it really is a tool button.
        if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(link))) {
            button->setFixedSize(68, 35);
            button->setAutoRaise(true);
            // A button that took the focus when clicked would afterwards receive Space itself,
            // instead of leaving the keys to the widget in use.
            button->setFocusPolicy(Qt::NoFocus);
        }
    };
    addButton(a_open);
    addButton(a_Play_Pause);
    addButton(a_stop);
    addButton(a_FastRewind);
    addButton(a_FastForward);
    ToolBar1->addSeparator();
    addButton(a_fullscreen);
    addButton(a_ColorControl);
    addButton(a_OSD, QStringLiteral("OSD"));
    ToolBar1->addSeparator();
    addButton(a_vol_minus);
    addButton(a_vol_plus);
    addButton(a_volume_mute);
}

// Entries are links made for their menu, so one action can stand in the menu bar, the popup and
// the tool bar. Play/Pause gets a fixed caption in both menus, while the tool bar uses the
// action's own.
void TfMain::createMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setToolTip(QStringLiteral("File"));
    file->addAction(a_open->link(file));
    file->addAction(a_PlayList->link(file));
    file->addSeparator();
    file->addAction(a_save_marker->link(file));
    file->addSeparator();
    file->addAction(a_Close->link(file));

    QMenu *control = menuBar()->addMenu(QStringLiteral("Control"));
    control->addAction(a_Play_Pause->link(control, QStringLiteral("Play/Pause")));
    for (Action *a : {a_stop, a_FastRewind, a_FastForward})
        control->addAction(a->link(control));
    control->addSeparator();
    control->addAction(a_fullscreen->link(control));
    control->addSeparator();
    control->addAction(a_vol_plus->link(control));
    control->addAction(a_vol_minus->link(control));
    control->addSeparator();
    for (Action *a : {a_OSD, a_ColorControl, a_GotoPos, a_Markerlist})
        control->addAction(a->link(control));

    QMenu *aspect = menuBar()->addMenu(QStringLiteral("Aspect Ratio"));
    // The position in this array is the tag handed to Aspect_Change: 0 stretched, 1 letterbox, 2
    // crop. Reordering the captions alone would make an entry select a different mode than it
    // names.
    const char *aspectCaptions[] = {"STRETCHED", "LETTERBOX", "CROP"};
    for (int tag = 0; tag < 3; ++tag) {
        QAction *item = aspect->addAction(QLatin1String(aspectCaptions[tag]));
        connectGuarded(item, &QAction::triggered, this, [this, tag] { Aspect_Change(tag); });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    connectGuarded(help->addAction(QStringLiteral("About")), &QAction::triggered, this,
                   [this] { About1Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(a_Play_Pause->link(PopupMenu1, QStringLiteral("Play/Pause")));
    // An entry bound to nothing: choosing it, or its shortcut, does nothing.
    QAction *pause = PopupMenu1->addAction(QStringLiteral("Pause\tCtrl+Alt+P"));
    pause->setToolTip(QStringLiteral("Pause"));
    for (Action *a : {a_stop, a_Markerlist, a_GotoPos})
        PopupMenu1->addAction(a->link(PopupMenu1));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(a_ColorControl->link(PopupMenu1));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(a_fullscreen->link(PopupMenu1));
    PopupMenu1->addAction(a_OSD->link(PopupMenu1));
    PopupMenu1->addSeparator();
    for (Action *a : {a_vol_minus, a_vol_plus, a_volume_mute})
        PopupMenu1->addAction(a->link(PopupMenu1));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(a_PlayList->link(PopupMenu1));
    // The popup shows no pictures.
    for (QAction *item : PopupMenu1->actions())
        item->setIconVisibleInMenu(false);
    // Repeated at each showing, which also covers entries added or changed since the menu was
    // built.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        for (QAction *item : PopupMenu1->actions())
            item->setIconVisibleInMenu(false);
    });
}

// Registers what is kept between runs, as pairs of a reader and a writer, and touches no file
// itself. FormCreate names the file and activates the storage afterwards, so a new property
// belongs here to be known by then.
void TfMain::createFormStorage() {
    FormStorage = new TFormStorage(this);
    FormStorage->setMainWindow(true);
    FormStorage->addStoredProp(StoredProperty::text(
        QStringLiteral("OpenDialog1.InitialDir"), [this] { return OpenDialog1.InitialDir; },
        [this](const QString &dir) { OpenDialog1.InitialDir = dir; }));
    // The key is built from the action's object name. Renaming an action therefore loses the value
    // saved under the old key.
    for (Action *action : {a_OSD, a_save_marker})
        FormStorage->addStoredProp(StoredProperty::switchValue(
            action->objectName() + QStringLiteral(".Checked"),
            [action] { return action->checked(); }, [action](bool on) { action->setChecked(on); }));
}

// The storage gets its file name before it is activated. The markers are created last, with the
// storage already active.
void TfMain::FormCreate(const QString &settingsFile) {
    FCurrentFile.clear();
    FormStorage->setIniFileName(settingsFile);
    FormStorage->setActive(true);
    createMarkers();
}

void TfMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    // Full screen and back never hide this window; the intake runs once per run.
    m_shown = true;
    // m_shown is set by now, so neither a failure in FormShow nor a show event raised while it
    // runs starts the intake again.
    guarded([this] { FormShow(); });
}

// Takes the existing files among the arguments into the playlist and skips the rest. What follows
// depends on the entries in the list, not on the number of arguments: "missing.avi clip.avi", with
// only the second on disk and the list empty before, leaves one entry and opens it. With no entry
// or several, the panel is shown instead. Without a playlist panel nothing is taken in.
void TfMain::FormShow() {
    if (!PlayListForm)
        return;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        PlayListForm->showPanel();
        return;
    }
    for (const QString &argument : arguments)
        if (QFileInfo::exists(argument))
            PlayListForm->AddFile(argument);
    // With exactly one usable argument that file is opened, even when arguments
    // that name no file stand before it.
    if (PlayListForm->items().count() == 1)
        OpenMedia(PlayListForm->items().at(0));
    else
        PlayListForm->showPanel();
}

void TfMain::closeEvent(QCloseEvent *event) {
    bool CanClose = true;
    // A false result from guarded keeps the window open, just as a refusal through CanClose would.
    if (!guarded([&] { FormCloseQuery(CanClose); }) || !CanClose) {
        event->ignore();
        return;
    }
    event->accept();
}

// Closing by the window's close box takes the way of the Close command. CanClose stays true as
// closeEvent set it, so what can stop the close is guarded returning false.
void TfMain::FormCloseQuery(bool &CanClose) {
    a_Close->Execute();
    Q_UNUSED(CanClose);
}

// The markers are saved first, because SaveMarkers records the current position and the graph is
// emptied right after. With no file open there is nothing to record.
void TfMain::a_CloseExecute() {
    if (!FCurrentFile.isEmpty())
        SaveMarkers();
    FilterGraph1->clear();
    FilterGraph1->setActive(false);
    // exit() ends the loop without asking the windows to close again.
    QCoreApplication::exit(0);
}

// Undoes createMarkers of FormCreate: the markers are cleared before destroyMarkers runs.
void TfMain::FormDestroy() {
    ClearMarkers();
    destroyMarkers();
}

void TfMain::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    guarded([this] { FormResize(); });
}

// A resize can arrive while no playlist panel exists, hence the null test. A hidden panel is left
// where it is.
void TfMain::FormResize() {
    if (PlayListForm && PlayListForm->isVisible())
        PlayListForm->Dock();
}

void TfMain::a_PlayListExecute() {
    if (PlayListForm)
        PlayListForm->showPanel();
}

// The framework's name is asked of the graph. qVersion() tells the Qt library loaded at run time,
// while __VERSION__ is fixed when the program is built, so the two lines can change independently.
QString TfMain::aboutText() const {
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("qim's mediaplayer") + cr + QStringLiteral("==================") + cr +
           QStringLiteral("Version: V20030526") + cr + cr +
           QStringLiteral("My Mediaplayer with Playlist and Marker-Support.") + cr +
           QStringLiteral("Created with:") + cr + QLatin1Char(' ') + FilterGraph1->frameworkName() +
           cr + QStringLiteral(" Qt ") + QLatin1String(qVersion()) + cr + QStringLiteral(" GCC ") +
           QLatin1String(__VERSION__) + cr;
}

void TfMain::About1Click() {
    // Qt's message box breaks lines at line feeds.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    aboutText().replace(QLatin1Char('\r'), QLatin1Char('\n')), QMessageBox::Ok);
    // exec() runs an event loop of its own, so the tick goes on while the box is open.
    box.exec();
}
