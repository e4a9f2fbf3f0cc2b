#include "widgets/VideoWindow.h"

#include <algorithm>

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/Errors.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "media/MediaGraph.h"

using VideoGeometry::Placement;

namespace {

const QColor overlayColorKey(16, 0, 16);
constexpr int wheelNotch = 120;

// What the immediate repaint paints. A repaint with the same layout as the last
// one only has to undo what was drawn since then.
struct EraseLayout {
    QSize size;
    QRect keyRect;
    QRgb key = 0;
    bool operator==(const EraseLayout &) const = default;
};

// Where the window sat before full screen: its slot in a box layout of its parent
// (as in the main window), or else its place on the parent.
struct HomePlace {
    QPointer<QWidget> parent;
    QPointer<QBoxLayout> layout;
    int index = 0;
    int stretch = 0;
    Qt::Alignment alignment;
    QRect geometry;
};

// The layout (the parent's own or one nested in it) that holds `widget` directly.
QLayout *containingLayout(QLayout *layout, QWidget *widget) {
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *found = containingLayout(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

// Puts `widget` back where `home` recorded it; a vanished layout leaves it with
// whatever parent is left.
void restoreHome(QWidget *widget, const HomePlace &home) {
    if (home.layout) {
        home.layout->insertWidget(home.index, widget, home.stretch, home.alignment);
    } else {
        widget->setParent(home.parent);
        widget->setGeometry(home.geometry);
    }
}

// A size in device pixels: on a HiDPI screen pictures are made for those, so
// they are not scaled down and up again.
QSize devicePixels(QSize size, qreal ratio) {
    return {qRound(size.width() * ratio), qRound(size.height() * ratio)};
}

// Draws `frame` so that the picture part `source` (in pixels of the `video`-sized
// picture) fills `target`. A frame made for exactly that is copied 1:1; one made
// for an earlier view (until the producer catches up with a resize or a zoom) is
// scaled.
void drawFrame(QPainter &painter, const QRect &target, const QRect &source, QSize video,
               const FrameMailbox::Frame &frame) {
    const QRect shows = frame.source.isEmpty() ? QRect(QPoint(0, 0), video) : frame.source;
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (shows == source && frame.image.size() == devicePixels(target.size(), ratio)) {
        QImage image = frame.image; // shares the pixels
        image.setDevicePixelRatio(ratio);
        painter.drawImage(target.topLeft(), image);
        return;
    }
    if (!shows.contains(source))
        painter.fillRect(target, Qt::black);
    const qreal sx = qreal(frame.image.width()) / shows.width();
    const qreal sy = qreal(frame.image.height()) / shows.height();
    const QRectF part((source.x() - shows.x()) * sx, (source.y() - shows.y()) * sy,
                      source.width() * sx, source.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target), frame.image, part);
}

// The pixels `painter` paints at `rect` of its widget, as an image over them:
// the window's buffer itself, when it is an image in a format conversions write
// and the painter only moves (and scales by the buffer's device pixel ratio). Null
// otherwise.
QImage pixelsUnder(QPainter &painter, const QRect &rect) {
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    auto *buffer = static_cast<QImage *>(device);
    const QTransform &transform = painter.deviceTransform();
    const qreal ratio = buffer->devicePixelRatio();
    if (transform.type() > QTransform::TxScale || transform.m11() != ratio ||
        transform.m22() != ratio)
        return {};
    if (buffer->format() != QImage::Format_RGB32 &&
        buffer->format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    const QRect place = transform.mapRect(rect);
    if (!buffer->rect().contains(place))
        return {};
    // The very pixels the painter writes to: no detach, which would copy them.
    auto *pixels = const_cast<uchar *>(buffer->constScanLine(place.y()));
    return QImage(pixels + std::ptrdiff_t{place.x()} * 4, place.width(), place.height(),
                  buffer->bytesPerLine(), buffer->format());
}

} // namespace

struct VideoWindow::Private {
    QPointer<MediaGraph> graph;
    QList<QMetaObject::Connection> graphConnections;
    // Display size of the rendered video; empty while none is rendered.
    QSize videoSize;
    int aspect = rmLetterBox;
    int zoom = 0;
    bool shown = false;
    Placement placement;

    EraseLayout lastErase;
    // Canvas parts changed since the last erase: everywhere else the canvas holds
    // exactly what the erase painted (the key all over the video rectangle).
    QRegion drawn;
    // The canvas with key pixels transparent, valid where drawn and not stale.
    QImage keyed;
    QRegion keyedStale;
    bool erasing = false;

    // The picture on show converted, for repaints of part of the video rectangle.
    struct Converted {
        std::weak_ptr<const UnconvertedPicture> picture;
        QRect source;
        QImage image;
    } converted;

    std::unique_ptr<QWidget> fullScreenWindow;
    bool fullScreen = false;
    HomePlace home;

    QTimer pointerTimer;
    int autoHideMs = 0;
    bool pointerHidden = false;

    ScreenSaverInhibitor inhibitor;
    bool noScreenSaver = false;
    QPointer<QMenu> popupMenu;
    int wheelRemainder = 0;
};

VideoWindow::VideoWindow(QWidget *parent)
    : QWidget(parent), m_canvas([this](const QRect &rect) { canvasChanged(rect); }),
      d(std::make_unique<Private>()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);

    d->fullScreenWindow = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    d->fullScreenWindow->setWindowTitle(QCoreApplication::applicationName());
    auto *fullScreenLayout = new QVBoxLayout(d->fullScreenWindow.get());
    fullScreenLayout->setContentsMargins(0, 0, 0, 0);
    fullScreenLayout->setSpacing(0);

    d->pointerTimer.setSingleShot(true);
    connect(&d->pointerTimer, &QTimer::timeout, this, [this] {
        setCursor(Qt::BlankCursor);
        d->pointerHidden = true;
    });
    connect(&m_frames, &FrameMailbox::frameArrived, this, &VideoWindow::frameArrived);

    m_canvas.resize(size());
    repaintNow();
}

VideoWindow::~VideoWindow() {
    // In full screen this window is a child of the full-screen window, which
    // would otherwise delete it a second time.
    if (d->fullScreen)
        setParent(nullptr);
}

void VideoWindow::setFilterGraph(MediaGraph *graph) {
    for (const QMetaObject::Connection &connection : std::as_const(d->graphConnections))
        disconnect(connection);
    d->graphConnections.clear();
    d->graph = graph;
    d->videoSize = QSize();
    m_colorControl.setFilterGraph(graph);
    if (graph) {
        d->graphConnections
            << connect(graph, &MediaGraph::videoRendered, this, &VideoWindow::videoRendered)
            << connect(graph, &MediaGraph::stateChanged, this, &VideoWindow::graphStateChanged)
            << connect(graph, &MediaGraph::activeChanged, this, &VideoWindow::graphStateChanged)
            << connect(graph, &QObject::destroyed, this, [this] { setFilterGraph(nullptr); });
        if (graph->active() && !graph->videoSize().isEmpty()) {
            videoRendered(graph->videoSize());
            return;
        }
    }
    refreshOverlay(false);
}

void VideoWindow::repaintNow() {
    const EraseLayout layout{m_canvas.image().size(), d->shown ? d->placement.target : QRect(),
                             m_colorKey.rgb()};
    d->erasing = true;
    if (layout == d->lastErase) {
        const QRegion drawn = d->drawn;
        for (const QRect &rect : drawn) {
            m_canvas.fillRect(rect, Qt::black);
            m_canvas.fillRect(rect & layout.keyRect, m_colorKey);
        }
    } else {
        m_canvas.fillRect(m_canvas.image().rect(), Qt::black);
        m_canvas.fillRect(layout.keyRect, m_colorKey);
    }
    d->erasing = false;
    d->drawn = QRegion();
    d->lastErase = layout;
}

int VideoWindow::aspectRatio() const {
    return d->aspect;
}

void VideoWindow::setAspectRatio(int mode) {
    if (mode < rmStretched || mode > rmCrop)
        throw Exception(QStringLiteral("Aspect ratio mode %1 is not one of 0, 1 and 2").arg(mode));
    d->aspect = mode;
    refreshOverlay(!d->videoSize.isEmpty());
}

int VideoWindow::digitalZoom() const {
    return d->zoom;
}

void VideoWindow::setDigitalZoom(int zoom) {
    if (zoom < 0 || zoom > 99)
        throw Exception(QStringLiteral("Digital zoom %1 is outside 0..99").arg(zoom));
    d->zoom = zoom;
    refreshOverlay(!d->videoSize.isEmpty());
}

bool VideoWindow::fullScreen() const {
    return d->fullScreen;
}

void VideoWindow::setFullScreen(bool on) {
    if (on == d->fullScreen)
        return;
    if (on)
        enterFullScreen();
    else
        leaveFullScreen();
}

QWidget *VideoWindow::fullScreenWindow() const {
    return d->fullScreenWindow.get();
}

void VideoWindow::setAutoHideCursor(int ms) {
    d->autoHideMs = std::max(0, ms);
    if (d->autoHideMs == 0) {
        d->pointerTimer.stop();
        showPointer();
    }
}

int VideoWindow::autoHideCursor() const {
    return d->autoHideMs;
}

void VideoWindow::setNoScreenSaver(bool on) {
    d->noScreenSaver = on;
    refreshOverlay(false);
}

bool VideoWindow::noScreenSaver() const {
    return d->noScreenSaver;
}

void VideoWindow::setPopupMenu(QMenu *menu) {
    d->popupMenu = menu;
}

QRect VideoWindow::videoRect() const {
    return d->placement.target;
}

bool VideoWindow::overlayShown() const {
    return d->shown;
}

void VideoWindow::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRegion region = event->region();
    const QImage &canvas = m_canvas.image();
    const QRect video = d->shown ? d->placement.target : QRect();
    for (const QRect &rect : region - QRegion(video))
        painter.drawImage(rect.topLeft(), canvas, rect);
    const QRegion inside = region & video;
    if (inside.isEmpty())
        return;

    painter.save();
    painter.setClipRegion(inside);
    const FrameMailbox::Frame frame = m_frames.latestFrame();
    if (frame.picture)
        drawPicture(painter, inside, video, frame.picture);
    else if (frame.image.isNull())
        painter.fillRect(video, Qt::black);
    else
        drawFrame(painter, video, d->placement.source, d->videoSize, frame);
    painter.restore();

    // Only what was drawn since the last erase differs from the key in the video
    // rectangle, so only that part of the canvas floats over the picture.
    const QRegion floating = inside & d->drawn;
    refreshKeyedCanvas(floating);
    for (const QRect &rect : floating)
        painter.drawImage(rect.topLeft(), d->keyed, rect);
}

// A repaint of the whole video rectangle (every new frame) converts the
// picture straight into the window's buffer: no image between, no copy. A
// repaint of a part of it (under the OSD, say) copies that part from an image
// converted once for the picture and view.
void VideoWindow::drawPicture(QPainter &painter, const QRegion &region, const QRect &video,
                              const std::shared_ptr<const UnconvertedPicture> &picture) {
    const QRect source = d->placement.source;
    if ((QRegion(video) - region).isEmpty()) {
        QImage pixels = pixelsUnder(painter, video);
        if (!pixels.isNull() && picture->convertInto(source, pixels))
            return;
    }
    auto &converted = d->converted;
    const qreal ratio = devicePixelRatioF();
    const QSize size = devicePixels(video.size(), ratio);
    const bool same = !converted.picture.owner_before(picture) &&
                      !picture.owner_before(converted.picture) && converted.source == source &&
                      converted.image.size() == size;
    if (!same) {
        converted.picture = picture;
        converted.source = source;
        if (converted.image.size() != size || !converted.image.isDetached())
            converted.image = QImage(size, QImage::Format_RGB32);
        if (!picture->convertInto(source, converted.image))
            converted.image.fill(Qt::black);
    }
    converted.image.setDevicePixelRatio(ratio);
    painter.drawImage(video.topLeft(), converted.image);
}

void VideoWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_canvas.resize(size());
    refreshOverlay(true);
}

void VideoWindow::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    emit doubleClicked();
}

void VideoWindow::mouseMoveEvent(QMouseEvent *event) {
    showPointer();
    if (d->autoHideMs > 0)
        d->pointerTimer.start(d->autoHideMs);
    QWidget::mouseMoveEvent(event);
}

void VideoWindow::mousePressEvent(QMouseEvent *event) {
    showPointer();
    if (d->autoHideMs > 0)
        d->pointerTimer.start(d->autoHideMs);
    QWidget::mousePressEvent(event);
}

void VideoWindow::leaveEvent(QEvent *event) {
    d->pointerTimer.stop();
    showPointer();
    QWidget::leaveEvent(event);
}

void VideoWindow::wheelEvent(QWheelEvent *event) {
    event->accept();
    // High-resolution wheels report parts of a notch; whole notches count.
    d->wheelRemainder += event->angleDelta().y();
    while (d->wheelRemainder >= wheelNotch) {
        d->wheelRemainder -= wheelNotch;
        emit wheelUp();
    }
    while (d->wheelRemainder <= -wheelNotch) {
        d->wheelRemainder += wheelNotch;
        emit wheelDown();
    }
}

void VideoWindow::contextMenuEvent(QContextMenuEvent *event) {
    if (!d->popupMenu)
        return;
    event->accept();
    d->popupMenu->popup(event->globalPos());
}

void VideoWindow::canvasChanged(const QRect &rect) {
    d->keyedStale += rect;
    if (!d->erasing)
        d->drawn += rect;
    update(rect);
}

void VideoWindow::videoRendered(QSize size) {
    d->videoSize = size;
    const bool keyNew = !m_colorKey.isValid() && !size.isEmpty();
    if (keyNew) {
        m_colorKey = overlayColorKey;
        d->keyedStale = QRegion(m_canvas.image().rect());
    }
    refreshOverlay(false);
    if (keyNew)
        emit colorKeyChanged();
}

void VideoWindow::graphStateChanged() {
    // Clearing, deactivating or rendering media without video removes the picture.
    if (!d->graph || !d->graph->active() || d->graph->videoSize().isEmpty())
        d->videoSize = QSize();
    refreshOverlay(false);
}

void VideoWindow::refreshOverlay(bool forceRepaint) {
    const MediaGraph::State state = d->graph ? d->graph->state() : MediaGraph::NoGraph;
    const bool playing = state == MediaGraph::Running;
    const bool shown = !d->videoSize.isEmpty() && (playing || state == MediaGraph::Paused);
    const Placement placement =
        d->videoSize.isEmpty()
            ? Placement{}
            : VideoGeometry::place(size(), VideoGeometry::zoomSourceRect(d->videoSize, d->zoom),
                                   d->aspect);
    const bool moved = shown != d->shown || placement != d->placement;
    d->shown = shown;
    d->placement = placement;
    m_frames.setView(
        {placement.source, devicePixels(placement.target.size(), devicePixelRatioF())});
    d->inhibitor.setInhibited(d->noScreenSaver && shown && playing);
    if (moved || forceRepaint)
        repaintNow();
}

void VideoWindow::frameArrived() {
    if (!d->shown)
        return;
    update(d->placement.target);
}

void VideoWindow::refreshKeyedCanvas(const QRegion &region) {
    const QImage &canvas = m_canvas.image();
    if (d->keyed.size() != canvas.size()) {
        d->keyed = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        d->keyedStale = QRegion(canvas.rect());
    }
    const QRegion stale = region & d->keyedStale;
    if (stale.isEmpty())
        return;
    const bool keyed = m_colorKey.isValid();
    const QRgb key = m_colorKey.rgb() & RGB_MASK;
    for (const QRect &rect : stale) {
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
            const auto *from = reinterpret_cast<const QRgb *>(canvas.constScanLine(row));
            auto *to = reinterpret_cast<QRgb *>(d->keyed.scanLine(row));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = from[x] & RGB_MASK;
                to[x] = keyed && pixel == key ? 0 : (pixel | ~RGB_MASK);
            }
        }
    }
    d->keyedStale -= stale;
}

void VideoWindow::showPointer() {
    if (!d->pointerHidden)
        return;
    d->pointerHidden = false;
    unsetCursor();
}

void VideoWindow::enterFullScreen() {
    QScreen *screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
    if (!screen)
        screen = QGuiApplication::primaryScreen();

    HomePlace &home = d->home;
    home = HomePlace{};
    home.parent = parentWidget();
    home.geometry = geometry();
    if (auto *box = qobject_cast<QBoxLayout *>(
            containingLayout(parentWidget() ? parentWidget()->layout() : nullptr, this))) {
        home.layout = box;
        home.index = box->indexOf(this);
        home.stretch = box->stretch(home.index);
        home.alignment = box->itemAt(home.index)->alignment();
        box->removeWidget(this);
    }

    d->fullScreen = true;
    QWidget *window = d->fullScreenWindow.get();
    window->layout()->addWidget(this);
    show();
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    window->showFullScreen();
    window->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void VideoWindow::leaveFullScreen() {
    d->fullScreen = false;
    QWidget *window = d->fullScreenWindow.get();
    window->layout()->removeWidget(this);
    restoreHome(this, d->home);
    show();
    window->hide();
    repaintNow();
}
