#pragma once

#include <memory>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "video/ColorControl.h"
#include "video/FrameMailbox.h"
#include "video/VideoGeometry.h"
#include "widgets/Canvas.h"

class MediaGraph;
class QMenu;
class QPainter;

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

    // Binds the window to a graph (not owned; null unbinds): the graph's pictures
    // arrive through frames(), its render and state signals drive the overlay and
    // the colour key.
    void setFilterGraph(MediaGraph *graph);
    FrameMailbox &frames() { return m_frames; }
    // Brightness, contrast, hue, saturation and colour on/off of the picture; they
    // follow the bound graph and last for the window's life.
    ColorControl &colorControl() { return m_colorControl; }

    Canvas &canvas() { return m_canvas; }
    // The immediate repaint: the canvas is filled black and, while the overlay is
    // shown, the video rectangle with the colour key. Wipes everything drawn.
    void repaintNow();

    // RGB(16, 0, 16) once a video has been rendered; invalid ("no colour") before.
    QColor colorKey() const { return m_colorKey; }

    // Aspect mode in force (TRatioModes); kept for every video rendered later.
    // Throws Exception outside 0..2. With a rendered video the window repaints.
    int aspectRatio() const;
    void setAspectRatio(int mode);
    // Digital zoom 0..99 (percent of the picture cut away); throws Exception
    // outside. Kept for every video rendered later; with a rendered video the
    // window repaints.
    int digitalZoom() const;
    void setDigitalZoom(int zoom);

    // Full screen: the window leaves its place and is shown alone in a borderless
    // window covering the monitor it is on; switching back restores it in place
    // (same parent, layout position and stretch) and repaints.
    bool fullScreen() const;
    void setFullScreen(bool on);
    // The top-level window that holds this one in full screen (hidden otherwise);
    // it exists for the whole life of this window, so key previews can watch it.
    QWidget *fullScreenWindow() const;

    // Hides the mouse pointer over the video after `ms` without movement or click
    // (0: never).
    void setAutoHideCursor(int ms);
    int autoHideCursor() const;
    // Inhibits the screen saver while a video plays (running with a rendered video).
    void setNoScreenSaver(bool on);
    bool noScreenSaver() const;
    // Shown at the mouse position on a right click; not owned.
    void setPopupMenu(QMenu *menu);

    // The rectangle the picture occupies in the window (aspect mode and zoom
    // applied); empty while no video is rendered.
    QRect videoRect() const;
    bool overlayShown() const;

signals:
    // The colour key became known (invalid to RGB(16, 0, 16)).
    void colorKeyChanged();
    void doubleClicked();
    // One per wheel notch: down is towards the user.
    void wheelDown();
    void wheelUp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Private;

    void canvasChanged(const QRect &rect);
    void videoRendered(QSize size);
    void graphStateChanged();
    // Recomputes the overlay state and the placement; repaints when either moved.
    void refreshOverlay(bool forceRepaint);
    void frameArrived();
    void drawPicture(QPainter &painter, const QRegion &region, const QRect &video,
                     const std::shared_ptr<const UnconvertedPicture> &picture);
    void refreshKeyedCanvas(const QRegion &region);
    void showPointer();
    void enterFullScreen();
    void leaveFullScreen();

    FrameMailbox m_frames;
    ColorControl m_colorControl;
    Canvas m_canvas;
    QColor m_colorKey;
    std::unique_ptr<Private> d;
};
