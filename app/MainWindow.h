#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QList>
#include <QMainWindow>

#include "markers/ChapterFile.h"
#include "markers/MarkerList.h"
#include "media/MediaGraph.h"
#include "panels/PanelHost.h"
#include "widgets/Canvas.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OpenDialog.h"
#include "widgets/VirtualKeys.h"

class Action;
class ColorControlPanel;
class GotoPositionPanel;
class Commands;
class KeyHelpPanel;
class RecentFiles;
class MarkerListPanel;
class PlayListPanel;
class PreviewSource;
class FileDropTarget;
class KeyPreview;
class QActionGroup;
class QMenu;
class QTimer;
class QToolBar;
class SeekBar;
class SeekPreviewer;
class SeekPreviewPopup;
class WindowStorage;
class VideoWindow;
struct CommandRow;
struct RegionalTimeFormat;

// The overlay panels the main window opens and drives; each may be null (none
// shown). They are built over the main window and handed back to it.
struct PlayerPanels {
    PlayListPanel *playList = nullptr;
    ColorControlPanel *colorControl = nullptr;
    GotoPositionPanel *gotoPosition = nullptr;
    MarkerListPanel *markerList = nullptr;
};

// The main window: owns the media graph, the player state and the loaded file's
// markers, and carries the transport, the on-screen display, volume and display
// modes. GUI thread only.
class MainWindow : public QMainWindow, public PanelHost {
    Q_OBJECT
public:
    // Takes ownership of the graph. `settingsFile` is the settings file's path. The
    // errors of every handler of the window and its parts are shown in `errorBox`.
    MainWindow(std::unique_ptr<MediaGraph> graph, const QString &settingsFile,
               ErrorBox &errorBox = ErrorBox::standard(), QWidget *parent = nullptr);
    ~MainWindow() override;

    // The panels must outlive the window's use of them: set them back to none
    // before deleting them.
    void setPanels(const PlayerPanels &panels) { m_panels = panels; }
    const PlayerPanels &panels() const { return m_panels; }
    // The markers of the loaded file.
    const MarkerList &markers() const { return m_markers; }
    // Hovering the seek bar shows the time there with the source's picture of it
    // (MainWindowSeekPreview.cpp). Set once; the source must outlive the window.
    void setPreviewSource(PreviewSource *source);
    SeekPreviewPopup *seekPreviewPopup() const { return m_seekPreviewPopup; }

    // Loads a media file into the graph without starting it.
    void OpenMedia(const QString &path) override;
    // Absolute seek of the current position (100 ns units); the result is ignored.
    void SetPosition(RefTime target) override;

    // The time text of a position in the user's long time format.
    QString TimeText(RefTime time) const override;
    RefTime ReadTimeText(const QString &text) const override;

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
    std::uint16_t GetVolume() const;
    void ApplyVolume(std::uint16_t Level);
    // Sets the level (0..10000) as the volume steps do: ends the mute; no graph, nothing.
    void SetVolumeLevel(std::uint16_t Level);
    // Records the position as marker 0 and writes the marker file when enabled.
    void SaveMarkers();
    // The About box's text: nine lines, each ended by a carriage return alone.
    QString aboutText() const;

    // The 500 ms tick and the graph's completion event.
    void pollPosition();
    void onGraphComplete();
    // Files dropped onto the window from other programs: each is added to the
    // playlist in the drop's order and the first usable one is opened and played.
    void addDroppedFiles(const QStringList &paths);

    // Playback speed (MainWindowSpeed.cpp): one of speedSteps(), held across the
    // files of a run.
    static const QList<double> &speedSteps();
    double speed() const;
    // Sets the step nearest to `speed` and confirms it at the centre of the video.
    void setSpeed(double speed);
    // The files opened last, most recent first (MainWindowRecent.cpp).
    RecentFiles &recentFiles() { return *m_recentFiles; }
    // Saves the picture on show (MainWindowScreenshot.cpp); `folder` empty: the
    // user's pictures folder. The centre notice reports the file written.
    void takeScreenshot(const QString &folder = QString());
    KeyHelpPanel *keyHelpPanel() const { return m_keyHelp.get(); }

signals:
    // A screenshot was written (`path`) or failed (empty).
    void screenshotDone(const QString &path);

public:
    // PanelHost
    VideoWindow &videoWindow() override { return *m_videoWindow; }
    MediaGraph::State graphState() const override { return m_graph->state(); }
    QString currentFile() const override { return m_currentFile; }
    void executePlayPause() override;
    void executeFullscreen() override;
    OpenDialog &openDialog() override { return m_openDialog; }
    // Scripts the user's answers to the window's file dialogs (open and subtitles).
    void setDialogScript(const OpenDialog::Script &script) {
        m_openDialog.setScript(script);
        m_subtitleDialog.setScript(script);
    }
    ErrorBox &errorBox() const override { return m_errorBox; }

    // Read access for panels and tests.
    MediaGraph &filterGraph() { return *m_graph; }
    RefTime position() const override { return m_position; }
    RefTime stopPosition() const override { return m_stopPosition; }
    bool osdDirty() const { return m_osdDirty; }
    bool muted() const { return m_muted; }
    void setTimeFormat(const RegionalTimeFormat &format);

    // The actions, named as the commands they carry.
    Action *openAction, *playPauseAction, *stopAction, *stepForwardAction, *stepBackAction,
        *closeAction;
    Action *volumeUpAction, *volumeDownAction, *muteAction, *fullScreenAction, *colorControlAction;
    Action *osdAction, *gotoPositionAction, *markerListAction, *playListAction, *saveMarkersAction;

    // Markers beyond set and recall (MainWindowMarkerTools.cpp): names, the loop
    // between two markers (R), chapters (N, P) and chapter files.
    Action *loopAction = nullptr, *exportMarkersAction = nullptr, *importMarkersAction = nullptr;
    // Gives the marker at `index` of the list a name already checked; marker 0 keeps its own.
    void renameMarker(int index, const QString &name);
    // Writes the markers but marker 0, sorted, as a chapter file (atomically).
    void exportMarkersTo(const QString &path, ChapterFormat format);
    // Reads a chapter file into markers 1 to 9; bad input is reported and changes nothing.
    void importMarkersFrom(const QString &path);
    // Asked before imported chapters replace markers 1 to 9; a question box by default.
    std::function<bool(const QString &question)> confirmImport;

signals:
    // A file was opened or the tick polled the graph: what the desktop's media
    // controls show of the player may have changed.
    void playerStateChanged();
    // The player begins to close (Alt+X, the close box, a termination request).
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The stored settings, the recent files and the deinterlacing, at the start.
    void restoreSettings(const QString &settingsFile);
    // The files named on the command line join the playlist; one alone is opened.
    void takeGivenFiles();
    void keepPlayListDocked();

    void openFile();
    void playPause();
    void stop();
    void stepForward();
    void stepBack();
    void closePlayer();
    void toggleOsd();
    void volumeUp();
    void volumeDown();
    void toggleMute();
    void toggleFullScreen();
    void toggleSaveMarkers();
    void showPlayList();
    void showColorControl();
    void showGotoPosition();
    void showMarkerList();
    // Makes the colour controls available; called when playback starts.
    void CheckColorControlSupport();
    void showAbout();
    void setAspectMode(int tag);
    void onColorKeyChanged();
    void onVideoDoubleClicked();
    void zoomIn();
    void zoomOut();
    // Draws a notice at the centre of the video and has it wiped at the next tick.
    void drawCentreNotice(const QString &Text);
    void goToMarker(int number);
    void setMarker(int number);
    // Empties the marker list, reads the loaded file's marker file when saving is
    // on, and resumes at marker 0.
    void loadMarkersOfCurrentFile();
    // Shows the markers of the loaded file as ticks on the seek bar.
    void showMarkersOnSeekBar();
    // Backspace: the next aspect mode, announced at the centre of the video.
    void cycleAspectRatio();

    void createMenus();
    void createToolBar();
    void createWindowStorage();
    void createDropTarget();
    // Control -> Deinterlace and its stored mode (MainWindowDeinterlace.cpp).
    void createDeinterlaceMenu(QMenu *control);
    void restoreDeinterlacing();
    // Control -> Speed; the speed keys and the frame steps (MainWindowSpeed.cpp).
    void createSpeedMenu(QMenu *control);
    void changeSpeed(int steps);
    void stepFrame(bool forward);
    void drawSpeedOnOsd();
    // File -> Recent Files (MainWindowRecent.cpp).
    void createRecentMenu(QMenu *file);
    void fillRecentMenu();
    void showKeyHelp();
    // The chapters' ticks and the question before an import.
    void watchChapters();
    void toggleMarkerLoop();
    void endMarkerLoop();
    // A seek out of the looped span ends the loop.
    void keepLoopAround(RefTime target);
    void goToChapter(bool next);
    void showChapters();
    void exportMarkers();
    void importMarkers();
    void takeChaptersAsMarkers(const QList<Chapter> &chapters);
    // A dropped chapter file is imported, not played; false for other files.
    bool importDroppedChapterFile(const QString &path);
    // The Subtitles and Audio menus, keys and loading (MainWindowSubtitles.cpp).
    void createTrackMenus();
    void fillSubtitleMenu(QMenu *menu);
    void fillAudioMenu(QMenu *menu);
    void chooseSubtitleTrack(int index);
    void chooseAudioTrack(int index);
    void moveSubtitles(RefTime by);
    // The next subtitle track, then none; the next audio track.
    void nextSubtitleTrack();
    void nextAudioTrack();
    void openSubtitleFile();
    void loadSubtitleFile(const QString &path);
    // A single subtitle file dropped while a file is loaded goes with that file.
    bool dropSubtitleFile(const QStringList &paths);
    static QString trackLabel(const MediaGraph::Track &track, int index);

    std::unique_ptr<MediaGraph> m_graph;
    ErrorBox &m_errorBox;
    std::unique_ptr<Commands> m_commands;
    VideoWindow *m_videoWindow = nullptr;
    SeekBar *m_seekBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_popupMenu = nullptr;
    QActionGroup *m_deinterlaceModes = nullptr;
    QActionGroup *m_speedEntries = nullptr;
    QMenu *m_recentMenu = nullptr;
    std::unique_ptr<RecentFiles> m_recentFiles;
    std::unique_ptr<KeyHelpPanel> m_keyHelp;
    int m_speedStep = 3; // 1x
    QTimer *m_pollTimer = nullptr;
    OpenDialog m_openDialog;
    OpenDialog m_subtitleDialog;
    WindowStorage *m_storage = nullptr;
    FileDropTarget *m_dropTarget = nullptr;
    KeyPreview *m_keyPreview = nullptr;
    SeekPreviewer *m_seekPreviewer = nullptr;
    SeekPreviewPopup *m_seekPreviewPopup = nullptr;
    std::unique_ptr<RegionalTimeFormat> m_timeFormat;
    // m_volumeMeter: the empty and the full volume meter.
    QList<QImage> m_volumeMeter;
    QColor m_volumeMeterBackground;

    PlayerPanels m_panels;
    MarkerList m_markers;
    QString m_currentFile;
    RefTime m_position = 0;
    RefTime m_stopPosition = 0;
    bool m_osdDirty = false;
    bool m_muted = false;
    bool m_shown = false;
    std::uint16_t m_savedVolume = 0;
    // The span looped between two markers; empty when there is no loop.
    RefTime m_loopStart = 0;
    RefTime m_loopEnd = 0;
};
