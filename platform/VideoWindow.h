#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/Canvas.h"
#include "platform/FrameMailbox.h"

class MediaGraph;
class QMenu;

enum TRatioModes { rmStretched = 0, rmLetterBox = 1, rmCrop = 2 };

// The video window. It paints decoded frames itself and emulates a hardware
// overlay with a colour key: it keeps a canvas (the window's own content);
// wherever the canvas holds the colour key inside the video rectangle while the
// overlay is shown (playing or paused with a rendered video), the viewer sees
// the video, everywhere else the canvas. GUI thread only.
class VideoWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoWindow(QWidget *parent = nullptr);
    ~VideoWindow() override;

    // Binds the window to a graph: the graph's pictures arrive through frames(),
    // its render and state signals drive the overlay and the colour key.
    void setFilterGraph(MediaGraph *graph);
    FrameMailbox &frames() { return m_frames; }

    Canvas &canvas() { return m_canvas; }
    // The immediate repaint: the canvas is filled black and, while the overlay is
    // shown, the video rectangle with the colour key. Wipes everything drawn.
    void repaintNow();

    // RGB(16, 0, 16) once a video has been rendered; invalid ("no colour") before.
    QColor colorKey() const { return m_colorKey; }

    // Aspect mode in force; applied again to each rendered video.
    int aspectRatio() const;
    void setAspectRatio(int mode);
    // Digital zoom 0..99 (percent of the picture cut away); throws Exception outside.
    int digitalZoom() const;
    void setDigitalZoom(int zoom);

    // Full screen: the window leaves its place and is shown alone in a borderless
    // window covering the monitor it is on; switching back restores it in place.
    bool fullScreen() const;
    void setFullScreen(bool on);

    // Hides the mouse pointer over the video after `ms` without movement (0: never).
    void setAutoHideCursor(int ms);
    // Inhibits the screen saver while a video plays.
    void setNoScreenSaver(bool on);
    void setPopupMenu(QMenu *menu);

    // The rectangle the picture occupies in the window (aspect mode applied).
    QRect videoRect() const;
    bool overlayShown() const;
    // What the overlay shows at `screenRect` (global coordinates): video pixels
    // where the video rectangle is and the overlay is shown, the colour key elsewhere.
    QImage overlayAt(const QRect &screenRect) const;

signals:
    void colorKeyChanged();
    // A new picture or a change of the video rectangle: overlay views repaint.
    void frameChanged();
    void doubleClicked();
    void wheelDown();
    void wheelUp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    FrameMailbox m_frames;
    Canvas m_canvas;
    QColor m_colorKey;
    // The rest is the implementation's.
    struct Private;
    Private *d = nullptr;
};
