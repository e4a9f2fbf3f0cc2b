#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QList>
#include <QMainWindow>

#include "media/MediaGraph.h"
#include "panels/PanelHost.h"
#include "widgets/Canvas.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OpenDialog.h"
#include "widgets/VirtualKeys.h"

class Action;
class ColorControlPanel;
class Commands;
class FileDropTarget;
class GotoPositionPanel;
class KeyHelpPanel;
class KeyPreview;
class MarkerListPanel;
class Player;
class PlayListPanel;
class PreviewSource;
class QActionGroup;
class QMenu;
class QToolBar;
class SeekBar;
class SeekPreviewPopup;
class SeekPreviewer;
class VideoWindow;
class WindowStorage;
struct CommandRow;

// The overlay panels the main window opens and drives; each may be null (none
// shown). They are built over the main window and handed back to it.
struct PlayerPanels {
    PlayListPanel *playList = nullptr;
    ColorControlPanel *colorControl = nullptr;
    GotoPositionPanel *gotoPosition = nullptr;
    MarkerListPanel *markerList = nullptr;
};

// The main window: the video, the menus, the tool bar and the seek bar over the
// player core (player/Player.h), which it owns. It turns commands into calls of the
// core and draws what the core reports: the on-screen display, notices, the volume
// meter, the markers' and chapters' ticks. GUI thread only.
class MainWindow : public QMainWindow, public PanelHost {
    Q_OBJECT
public:
    // Takes ownership of the graph. `settingsFile` is the settings file's path. The
    // errors of every handler of the window and its parts are shown in `errorBox`.
    MainWindow(std::unique_ptr<MediaGraph> graph, const QString &settingsFile,
               ErrorBox &errorBox = ErrorBox::standard(), QWidget *parent = nullptr);
    ~MainWindow() override;

    Player &player() const { return *m_player; }
    // The panels must outlive the window's use of them: set them back to none
    // before deleting them. The playlist's entries become the player's.
    void setPanels(const PlayerPanels &panels);
    // Hovering the seek bar shows the time there with the source's picture of it
    // (MainWindowSeekPreview.cpp). Set once; the source must outlive the window.
    void setPreviewSource(PreviewSource *source);
    SeekPreviewPopup *seekPreviewPopup() const { return m_seekPreviewPopup; }

    // A row per command (MainWindowCommands.cpp); the actions, menus, tool bar, keys
    // ([Keys] of the settings file), key help and MPRIS requests are made from it.
    static const QList<CommandRow> &commandTable();
    const Commands &commands() const { return *m_commands; }
    // The key handler in virtual-key terms: consumes a key by setting it to 0.
    void keyDown(std::uint16_t &Key, TShiftState Shift);

    // Draws one text over the video; `font` null takes the default font.
    void DrawOSDText(std::uint16_t X, std::uint16_t Y, const Canvas::Font *font,
                     const QString &Text);
    void UpdateOSD();
    bool osdDirty() const { return m_osdDirty; }
    // The About box's text: nine lines, each ended by a carriage return alone.
    QString aboutText() const;
    KeyHelpPanel *keyHelpPanel() const { return m_keyHelp.get(); }

    // PanelHost, carried by the player core but for the widgets.
    VideoWindow &videoWindow() override { return *m_videoWindow; }
    MediaGraph::State graphState() const override;
    QString currentFile() const override;
    void OpenMedia(const QString &path) override;
    void executePlayPause() override;
    void executeFullscreen() override;
    OpenDialog &openDialog() override { return m_openDialog; }
    ErrorBox &errorBox() const override { return m_errorBox; }
    RefTime position() const override;
    RefTime stopPosition() const override;
    void SetPosition(RefTime target) override;
    QString TimeText(RefTime time) const override;
    RefTime ReadTimeText(const QString &text) const override;

    // Scripts the user's answers to the window's file dialogs (open and subtitles).
    void setDialogScript(const OpenDialog::Script &script) {
        m_openDialog.setScript(script);
        m_subtitleDialog.setScript(script);
    }

    // The actions, named as the commands they carry.
    Action *openAction, *playPauseAction, *stopAction, *stepForwardAction, *stepBackAction,
        *closeAction;
    Action *volumeUpAction, *volumeDownAction, *muteAction, *fullScreenAction, *colorControlAction;
    Action *osdAction, *gotoPositionAction, *markerListAction, *playListAction, *saveMarkersAction;
    Action *loopAction = nullptr, *exportMarkersAction = nullptr, *importMarkersAction = nullptr;

signals:
    // The player begins to close (Alt+X, the close box, a termination request).
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The files named on the command line join the playlist; one alone is opened.
    void takeGivenFiles();
    void keepPlayListDocked();
    // The views follow the core's signals (MainWindowFollow.cpp).
    void followPlayer();
    void followTransport(MediaGraph::State state);
    void followPlayList();

    void openFile();
    void closePlayer();
    void toggleOsd();
    void toggleFullScreen();
    void showPlayList();
    void showColorControl();
    void showGotoPosition();
    void showMarkerList();
    void showAbout();
    void setAspectMode(int tag);
    void onColorKeyChanged();
    void zoomIn();
    void zoomOut();
    // Draws a notice at the centre of the video and has it wiped at the next tick.
    void drawCentreNotice(const QString &Text);
    // Shows the volume meter at `level` until the next tick.
    void drawVolumeMeter(std::uint16_t level);
    // Shows the markers of the loaded file as ticks on the seek bar.
    void showMarkersOnSeekBar();
    // Backspace: the next aspect mode, announced at the centre of the video.
    void cycleAspectRatio();

    void createMenus();
    void createToolBar();
    void createWindowStorage();
    void createDropTarget();
    // Control -> Deinterlace (MainWindowDeinterlace.cpp).
    void createDeinterlaceMenu(QMenu *control);
    // Control -> Speed; the speed on the display (MainWindowSpeed.cpp).
    void createSpeedMenu(QMenu *control);
    void drawSpeedOnOsd();
    // File -> Recent Files (MainWindowRecent.cpp).
    void createRecentMenu(QMenu *file);
    void fillRecentMenu();
    void showKeyHelp();
    // The chapters' ticks and lines, and the question before an import.
    void watchChapters();
    void showChapters();
    void exportMarkers();
    void importMarkers();
    // The Subtitles and Audio menus and the subtitle dialog (MainWindowSubtitles.cpp).
    void createTrackMenus();
    void fillSubtitleMenu(QMenu *menu);
    void fillAudioMenu(QMenu *menu);
    void openSubtitleFile();

    // First: it goes last, after every part that follows it.
    std::unique_ptr<Player> m_player;
    ErrorBox &m_errorBox;
    std::unique_ptr<Commands> m_commands;
    VideoWindow *m_videoWindow = nullptr;
    SeekBar *m_seekBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_popupMenu = nullptr;
    QActionGroup *m_deinterlaceModes = nullptr;
    QActionGroup *m_speedEntries = nullptr;
    QMenu *m_recentMenu = nullptr;
    std::unique_ptr<KeyHelpPanel> m_keyHelp;
    OpenDialog m_openDialog;
    OpenDialog m_subtitleDialog;
    WindowStorage *m_storage = nullptr;
    FileDropTarget *m_dropTarget = nullptr;
    KeyPreview *m_keyPreview = nullptr;
    SeekPreviewer *m_seekPreviewer = nullptr;
    SeekPreviewPopup *m_seekPreviewPopup = nullptr;
    // m_volumeMeter: the empty and the full volume meter.
    QList<QImage> m_volumeMeter;
    QColor m_volumeMeterBackground;
    PlayerPanels m_panels;
    bool m_osdDirty = false;
    bool m_shown = false;
};
