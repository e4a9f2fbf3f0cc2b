#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QList>
#include <QMainWindow>

#include "media/MediaGraph.h"
#include "panels/PanelHost.h"
#include "widgets/Canvas.h"
#include "widgets/OpenDialog.h"
#include "widgets/VirtualKeys.h"

class Action;
class FileDropTarget;
class KeyPreview;
class QMenu;
class QTimer;
class QToolBar;
class SeekBar;
class TFormStorage;
class VideoWindow;
struct RegionalTimeFormat;

// The main window: owns the media graph and the player state, and carries the
// transport, the on-screen display, volume and display modes. GUI thread only.
class TfMain : public QMainWindow, public PanelHost {
    Q_OBJECT
public:
    // Takes ownership of the graph. `settingsFile` is the settings file's path.
    TfMain(std::unique_ptr<MediaGraph> graph, const QString &settingsFile,
           QWidget *parent = nullptr);
    ~TfMain() override;

    // Loads a media file into the graph without starting it.
    void OpenMedia(const QString &path) override;
    // Absolute seek of the current position (100 ns units); the result is ignored.
    void SetPosition(RefTime target) override;

    double RefTimeToTime(RefTime time) const;
    RefTime TimeToRefTime(double time) const;
    // The time text of a position in the user's long time format.
    QString TimeText(RefTime time) const override;
    RefTime ReadTimeText(const QString &text) const override;

    // The main window's key handler: consumes a key by setting it to 0.
    void FormKeyDown(std::uint16_t &Key, TShiftState Shift);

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
    void Timer1Timer();
    void FilterGraph1GraphComplete();
    // Files dropped onto the window from other programs: each is added to the
    // playlist in the drop's order and the first usable one is opened and played.
    void DropFileTargetDrop(const QStringList &paths);

    // PanelHost
    VideoWindow &videoWindow() override { return *DSVideoWindowEx1; }
    MediaGraph::State graphState() const override { return FilterGraph1->state(); }
    QString currentFile() const override { return FCurrentFile; }
    void executePlayPause() override;
    void executeFullscreen() override;
    OpenDialog &openDialog() override { return OpenDialog1; }

    // Read access for panels and tests.
    MediaGraph &filterGraph() { return *FilterGraph1; }
    RefTime position() const override { return FPosition; }
    RefTime stopPosition() const override { return FStopPosition; }
    bool osdDirty() const { return FOSDDirty; }
    bool muted() const { return FMuted; }
    TFormStorage &formStorage() { return *FormStorage; }
    void setTimeFormat(const RegionalTimeFormat &format);

    // The actions, named as the commands they carry.
    Action *a_open, *a_Play_Pause, *a_stop, *a_FastForward, *a_FastRewind, *a_Close;
    Action *a_vol_plus, *a_vol_minus, *a_volume_mute, *a_fullscreen, *a_ColorControl;
    Action *a_OSD, *a_GotoPos, *a_Markerlist, *a_PlayList, *a_save_marker;

signals:
    // A file was opened or the tick polled the graph: what the desktop's media
    // controls show of the player may have changed.
    void playerStateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate(const QString &settingsFile);
    void FormShow();
    void FormCloseQuery(bool &CanClose);
    void FormDestroy();
    void FormResize();

    void a_openExecute();
    void a_Play_PauseExecute();
    void a_stopExecute();
    void a_FastForwardExecute();
    void a_FastRewindExecute();
    void a_CloseExecute();
    void a_OSDExecute();
    void a_vol_plusExecute();
    void a_vol_minusExecute();
    void a_volume_muteExecute();
    void a_fullscreenExecute();
    void a_save_markerExecute();
    void a_PlayListExecute();
    void a_ColorControlExecute();
    void a_GotoPosExecute();
    void a_MarkerlistExecute();
    // Makes the colour controls available; called when playback starts.
    void CheckColorControlSupport();
    void About1Click();
    void Aspect_Change(int tag);
    void DSVideoWindowEx1ColorKeyChanged();
    void DSVideoWindowEx1DblClick();
    void DSVideoWindowEx1MouseWheelDown();
    void DSVideoWindowEx1MouseWheelUp();
    // Draws a notice at the centre of the video and has it wiped at the next tick.
    void drawCentreNotice(const QString &Text);
    void markerKey(int number, TShiftState Shift);
    // Empties the marker list, reads the loaded file's marker file when saving is
    // on, and resumes at marker 0.
    void loadMarkersOfCurrentFile();
    // Shows the markers of the loaded file as ticks on the seek bar.
    void showMarkersOnSeekBar();
    // Backspace: the next aspect mode, announced at the centre of the video.
    void cycleAspectRatio();

    void createActions();
    void createMenus();
    void createToolBar();
    void createFormStorage();
    void createDropTarget();

    std::unique_ptr<MediaGraph> FilterGraph1;
    VideoWindow *DSVideoWindowEx1 = nullptr;
    SeekBar *DSTrackBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QTimer *Timer1 = nullptr;
    OpenDialog OpenDialog1;
    TFormStorage *FormStorage = nullptr;
    FileDropTarget *DropFileTarget = nullptr;
    KeyPreview *keyPreview = nullptr;
    std::unique_ptr<RegionalTimeFormat> timeFormat;
    // imgVol: the empty and the full volume meter.
    QList<QImage> imgVol;
    QColor imgVolBackground;

    QString FCurrentFile;
    RefTime FPosition = 0;
    RefTime FStopPosition = 0;
    bool FOSDDirty = false;
    bool FMuted = false;
    bool m_shown = false;
    std::uint16_t FSavedVolume = 0;
};

extern TfMain *fMain;
