/*
 * Drives a video window with a fake media graph and checks what it shows, mostly pixel by pixel. A
 * test renders a file, which gives the window its video size and key colour, runs the graph and
 * posts frames to the window's mailbox. Text goes to the canvas, and a grab shows both together:
 * inside the video rectangle the picture replaces the key colour, elsewhere the canvas is seen as
 * it is. Other tests cover the view asked of the frame producer, pictures converted straight into
 * the window's buffer, mouse input, the hiding pointer and the way into full screen and back.
 */
#include "widgets/VideoWindow.h"

#include <memory>

#include <QApplication>
#include <QBackingStore>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "AwaitRender.h"
#include "core/Errors.h"
#include "fakes/FakeMediaGraph.h"

namespace {

// Has to equal the key the window reports once a video is rendered; the tests search grabs and the
// canvas for it.
const QColor key(16, 0, 16);
const QColor lime(0, 255, 0);
const QColor video(Qt::blue);

// Runs the event loop until `done` holds or a second has passed.
template <typename Condition> bool waitFor(Condition done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so that a condition met in the last turn of the loop counts even though the
    // time is up.
    return done();
}

// Counts the pixels of `image` inside `rect` that have colour `color`.
int count(const QImage &image, const QRect &rect, const QColor &color) {
    int n = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence the inclusive
    // bounds. The rectangle must lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += image.pixel(x, y) == color.rgb();
    return n;
}

// Holds when the matching pixels are as many as the area, so an empty rectangle passes whatever
// the image shows.
bool all(const QImage &image, const QRect &rect, const QColor &color) {
    return count(image, rect, color) == rect.width() * rect.height();
}

// A 500 x 300 video window showing a 320 x 240 video: in letter box the picture
// takes (50, 0) to (449, 299) and the bars are 50 pixels wide.
class VideoWindowTest : public ::testing::Test {
protected:
    // The height limits the scale: 240 lines grow to 300, so 320 columns grow to 400, and the 100
    // columns left over are split into two bars of 50.
    const QRect picture{50, 0, 400, 300};

    VideoWindowTest() {
        window.resize(500, 300);
        window.move(100, 80);
        window.show();
        window.setFilterGraph(&graph);
    }

    // Leaves the graph unstarted, so a test can look at the window between rendering and running.
    void render() {
        graph.setActive(true);
        renderAndWait(graph, QStringLiteral("/media/clip.avi"));
    }

    // Ends with the graph running and one blue frame taken up, which is where most picture tests
    // start.
    void play() {
        render();
        graph.run();
        postFrame(video);
    }

    void postFrame(const QColor &color) {
        QImage frame(320, 240, QImage::Format_RGB32);
        frame.fill(color);
        // Posting only leaves the frame in the mailbox; the turn of the event loop after it lets
        // the window react before the caller looks.
        window.frames().post(frame);
        QCoreApplication::processEvents();
    }

    void drawText(int x, int y, const QString &text) {
        window.canvas().font() = {QStringLiteral("Tahoma"), 12, lime, false};
        // With the key as the brush, the cell behind the glyphs lets the picture through, so over
        // the video only the letters cover it.
        window.canvas().setBrushColor(window.colorKey());
        window.canvas().textOut(x, y, text);
    }

    // An RGB32 image reads back with full alpha, as QColor::rgb() has for these colours; count()
    // compares whole values, alpha included.
    QImage shot() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before the window and therefore destroyed after it, so in these tests the window
    // never outlives its graph.
    FakeMediaGraph graph;
    VideoWindow window;
};

TEST_F(VideoWindowTest, ColourKeyIsKnownOnceAVideoIsRendered) {
    int changes = 0;
    QObject::connect(&window, &VideoWindow::colorKeyChanged, [&] { ++changes; });
    EXPECT_FALSE(window.colorKey().isValid());

    // An empty video size makes the rendered file one with sound only.
    graph.setVideoSize(QSize());
    render();
    EXPECT_FALSE(window.colorKey().isValid()) << "sound only: no overlay, no key";
    graph.run();
    EXPECT_FALSE(window.overlayShown());
    EXPECT_TRUE(all(shot(), window.rect(), Qt::black));

    graph.setVideoSize({320, 240});
    graph.clear();
    render();
    EXPECT_EQ(window.colorKey(), key);
    // The same video once more gives the same key, so the signal must not come again: one change
    // in the whole test, from no key to this one.
    graph.clear();
    render();
    EXPECT_EQ(window.colorKey(), key);
    EXPECT_EQ(changes, 1);
}

TEST_F(VideoWindowTest, PlayingShowsTheFrameInTheVideoRectangleBetweenBlackBars) {
    play();
    ASSERT_TRUE(window.overlayShown());
    EXPECT_EQ(window.videoRect(), picture);
    const QImage image = shot();
    EXPECT_TRUE(all(image, picture, video));
    EXPECT_TRUE(all(image, QRect(0, 0, 50, 300), Qt::black));
    EXPECT_TRUE(all(image, QRect(450, 0, 50, 300), Qt::black));

    // No repaint is asked for here; the arrival of the frame alone has to bring it to the screen.
    postFrame(Qt::red);
    EXPECT_TRUE(all(shot(), picture, Qt::red)) << "a new frame replaces the picture";
}

TEST_F(VideoWindowTest, TextOnAKeyCellFloatsOverThePicture) {
    play();
    drawText(100, 100, QStringLiteral("Zoom 10 %"));
    const QImage image = shot();
    const QRect cell(100, 100, 60, 12);
    EXPECT_GT(count(image, cell, lime), 0) << "the glyphs cover the picture";
    EXPECT_GT(count(image, cell, video), 0) << "the picture shows between the glyphs";
    EXPECT_EQ(count(image, window.rect(), key), 0) << "the key itself is never seen";

    // A text over a bar shows its key-coloured cell: the picture is not there.
    drawText(5, 200, QStringLiteral("M"));
    EXPECT_GT(count(shot(), QRect(5, 200, 8, 10), key), 0);
}

TEST_F(VideoWindowTest, RepaintNowWipesEverythingDrawn) {
    play();
    drawText(100, 100, QStringLiteral("Position "));
    QImage meter(104, 23, QImage::Format_RGB32);
    meter.fill(lime);
    // The target spans x 10 to 217, so it covers part of the left bar as well as part of the
    // picture, and the wipe has to restore both.
    window.canvas().copyRect(QRect(10, 235, 208, 38), meter, meter.rect());

    window.repaintNow();
    const QImage image = shot();
    EXPECT_TRUE(all(image, picture, video));
    EXPECT_TRUE(all(image, QRect(0, 0, 50, 300), Qt::black));
    // Checked on the canvas itself, since a grab shows the picture in place of the key and could
    // not tell whether the key is back.
    EXPECT_TRUE(all(window.canvas().image(), picture, key));
}

TEST_F(VideoWindowTest, StoppedShowsABlackWindow) {
    play();
    drawText(100, 100, QStringLiteral("Stop "));
    graph.stop();
    EXPECT_FALSE(window.overlayShown());
    EXPECT_TRUE(all(shot(), window.rect(), Qt::black));

    // Texts drawn while stopped show their key cells over black.
    drawText(100, 100, QStringLiteral("Stop "));
    EXPECT_GT(count(shot(), QRect(100, 100, 30, 12), key), 0);
    window.repaintNow();
    EXPECT_TRUE(all(shot(), window.rect(), Qt::black));

    // No frame is posted after the stop, so the blue one from before has to be kept while the
    // window is black.
    graph.pause();
    EXPECT_TRUE(all(shot(), picture, video)) << "paused shows the picture again";
}

TEST_F(VideoWindowTest, OutOfRangeZoomAndAspectAreRefusedAndChangeNothing) {
    EXPECT_THROW(window.setDigitalZoom(100), Exception);
    EXPECT_THROW(window.setDigitalZoom(-1), Exception);
    EXPECT_THROW(window.setAspectRatio(3), Exception);
    // Zoom runs from 0 to 99. The old values must survive the refused calls, so the refusal has to
    // come before anything is stored.
    EXPECT_EQ(window.digitalZoom(), 0);
    EXPECT_EQ(window.aspectRatio(), rmLetterBox);
    EXPECT_NO_THROW(window.setDigitalZoom(99));
    EXPECT_EQ(window.digitalZoom(), 99);
}

TEST_F(VideoWindowTest, ModesSetWithoutAVideoApplyToTheNextOneAndKeepTheCanvas) {
    window.setAspectRatio(rmStretched);
    window.setDigitalZoom(10);
    window.canvas().setBrushColor(Qt::red);
    window.canvas().fillRect(QRect(0, 0, 10, 10), Qt::red);
    // A second mode change before any video: the later one, crop, has to win, and the red square
    // on the canvas has to stay.
    window.setAspectRatio(rmCrop);
    EXPECT_EQ(window.canvas().image().pixel(5, 5), QColor(Qt::red).rgb())
        << "without a video nothing repaints";

    play();
    EXPECT_EQ(window.aspectRatio(), rmCrop);
    EXPECT_EQ(window.videoRect(), window.rect());
    // Zoom 10 keeps 288 x 216 of the picture; crop fills 500 x 300 from its middle
    // 288 x 173: the producer is asked for exactly that part at exactly that size.
    const FrameMailbox::View view{{16, 33, 288, 173}, {500, 300}};
    // The size follows from the window's shape: 288 * 300 / 500 is 172.8, rounded to 173. The
    // offset adds two cuts: zoom takes 16 columns and 12 rows from each edge, and crop another 21
    // or so rows at the top, which makes 16 and 33.
    EXPECT_EQ(window.frames().view(), view);
}

TEST_F(VideoWindowTest, ModeChangesWithAVideoRepaintAndMoveThePicture) {
    play();
    drawText(100, 100, QStringLiteral("Display CROP"));
    window.setAspectRatio(rmStretched);
    EXPECT_EQ(window.videoRect(), window.rect());
    EXPECT_TRUE(all(shot(), window.rect(), video)) << "the text was wiped";
    EXPECT_EQ(window.frames().view(), (FrameMailbox::View{{0, 0, 320, 240}, {500, 300}}));

    drawText(100, 100, QStringLiteral("Zoom 2 %"));
    window.setDigitalZoom(2);
    EXPECT_TRUE(all(shot(), window.rect(), video));
    // 2 % of 320 x 240 leaves 314 x 236, stretched to 500 x 300.
    EXPECT_EQ(window.frames().view(), (FrameMailbox::View{{3, 2, 314, 236}, {500, 300}}));
}

// A frame made for the view is drawn pixel for pixel; one made for an earlier view is scaled to fit
// until the next.
TEST_F(VideoWindowTest, AFrameMadeForTheViewIsDrawnOneToOne) {
    play();
    window.setDigitalZoom(50);
    const FrameMailbox::View view = window.frames().view();
    // In letter box, zoom changes the part taken from the video and not its size on the screen, so
    // the view still asks for 400 x 300.
    ASSERT_EQ(view.size, picture.size());
    QImage frame(view.size, QImage::Format_RGB32);
    // Neighbouring pixels differ, so a shift by a single pixel or any smoothing would break the
    // comparison below.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    // The source rectangle tells the window which part of the video the frame shows, so that it
    // can place the frame correctly after the view has changed.
    window.frames().post(frame, view.source);
    QCoreApplication::processEvents();
    EXPECT_EQ(shot().copy(picture), frame);

    // After zooming back out, the frame (the middle quarter) fills the middle of
    // the video rectangle until a frame for the new view arrives.
    frame.fill(Qt::red);
    window.frames().post(frame, view.source);
    QCoreApplication::processEvents();
    window.setDigitalZoom(0);
    const QImage stale = shot();
    // Half of each side was in view, so the old frame now covers 200 x 150 pixels from (150, 75).
    // The centre lies inside it; the second point, (60, 10), lies outside and stays black.
    EXPECT_EQ(stale.pixel(picture.center()), QColor(Qt::red).rgb());
    EXPECT_EQ(stale.pixel(picture.topLeft() + QPoint(10, 10)), QColor(Qt::black).rgb());
}

// A picture the window converts itself: each pixel tells which pixel of the
// picture it shows, so a wrong part, size or place shows.
class PatternPicture : public UnconvertedPicture {
public:
    QSize displaySize() const override { return {320, 240}; }
    // Fills the target at whatever size it has, taking for each pixel the source pixel its
    // position scales down to: with 320 columns spread over 400, column 399 reads 399 * 320 / 400
    // = 319. The result never passes the edge of the part.
    bool convertInto(const QRect &source, QImage &out) const override {
        ++conversions;
        // Kept only to compare addresses later; constBits() does not detach the image, which would
        // give a different address.
        written = out.constBits();
        // An empty source means the whole picture.
        const QRect part = source.isEmpty() ? QRect(QPoint(0, 0), displaySize()) : source;
        for (int y = 0; y < out.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                row[x] = at(part.x() + x * part.width() / out.width(),
                            part.y() + y * part.height() / out.height());
        }
        return true;
    }
    // Red carries the column and green the row, each modulo 256: rows are unique within 240, while
    // columns 256 to 319 repeat the reds of 0 to 63.
    static QRgb at(int x, int y) { return qRgb(x % 256, y % 256, 128); }

    // Mutable because convertInto() is const, yet the tests need to know how often it ran and
    // where it wrote.
    mutable int conversions = 0;
    mutable const uchar *written = nullptr;
};

TEST_F(VideoWindowTest, AnUnconvertedPictureIsConvertedIntoTheWindowOnceForEachRepaint) {
    play();
    const auto pattern = std::make_shared<PatternPicture>();
    window.frames().post(pattern);
    ASSERT_TRUE(waitFor([&] { return pattern->conversions > 0; }));
    EXPECT_EQ(pattern->conversions, 1);
    // The frame's repaint wrote straight into the window's buffer.
    const auto *buffer = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
    ASSERT_NE(buffer, nullptr);
    const uchar *pixels = buffer->constBits();
    // The picture begins 50 pixels in from the left, so the address written to falls inside the
    // buffer, not at its start.
    EXPECT_TRUE(pattern->written >= pixels && pattern->written < pixels + buffer->sizeInBytes());
    const auto shows = [&](const QImage &image) {
        // Two opposite corners and two points between them: (200, 37), for one, must show picture
        // pixel (160, 29), as 37 * 240 / 300 is 29.6 and the fraction is dropped.
        for (const QPoint &p : {QPoint(0, 0), QPoint(399, 299), QPoint(200, 37), QPoint(13, 250)})
            if (image.pixel(picture.topLeft() + p) !=
                PatternPicture::at(p.x() * 320 / 400, p.y() * 240 / 300))
                return false;
        return true;
    };
    EXPECT_TRUE(shows(*buffer));

    // Repaints of parts (under text drawn over the picture) convert it once more, not each time.
    drawText(100, 100, QStringLiteral("Zoom 2 %"));
    drawText(100, 200, QStringLiteral("Display CROP"));
    waitFor([&] { return pattern->conversions >= 2; });
    // Gives a surplus conversion the chance to happen before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(pattern->conversions, 2);
    // Grabbing renders the window again, so it has to come after the count.
    const QImage image = shot();
    EXPECT_TRUE(shows(image));
    EXPECT_GT(count(image, QRect(100, 100, 150, 130), lime), 20) << "the text floats over it";
}

// On a screen of two device pixels per pixel (run with QT_SCALE_FACTOR=2) the picture
// is made for the device pixels, straight into the window's buffer, not for the
// logical size and then enlarged.
TEST_F(VideoWindowTest, OnAHiDpiScreenThePictureIsConvertedAtDevicePixels) {
    if (window.devicePixelRatioF() != 2.0)
        GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    play();
    // The view is counted in device pixels: 400 x 300 logical pixels make 800 x 600.
    EXPECT_EQ(window.frames().view().size, picture.size() * 2);
    const auto pattern = std::make_shared<PatternPicture>();
    window.frames().post(pattern);
    ASSERT_TRUE(waitFor([&] { return pattern->conversions > 0; }));
    const auto *buffer = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->devicePixelRatio(), 2.0);
    const uchar *pixels = buffer->constBits();
    EXPECT_TRUE(pattern->written >= pixels && pattern->written < pixels + buffer->sizeInBytes());
    // Neighbouring device pixels show neighbouring picture pixels (800 device pixels
    // across for 320), which an enlarged picture would show in pairs.
    const QPoint origin = picture.topLeft() * 2;
    // The points are device pixels from the picture's corner, which lies at (100, 0) in the
    // buffer. For example, (401, 75) must show picture pixel (160, 30).
    for (const QPoint &p : {QPoint(0, 0), QPoint(799, 599), QPoint(401, 75), QPoint(26, 501)})
        EXPECT_EQ(buffer->pixel(origin + p),
                  PatternPicture::at(p.x() * 320 / 800, p.y() * 240 / 600))
            << p.x() << "," << p.y();
}

TEST_F(VideoWindowTest, WheelNotchesAndDoubleClickAreReported) {
    int down = 0;
    int up = 0;
    int doubleClicks = 0;
    QObject::connect(&window, &VideoWindow::wheelDown, [&] { ++down; });
    QObject::connect(&window, &VideoWindow::wheelUp, [&] { ++up; });
    QObject::connect(&window, &VideoWindow::doubleClicked, [&] { ++doubleClicks; });
    // The delta is passed as the angle, where 120 is one notch of an ordinary wheel; -240 is thus
    // two notches and 60 half of one.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), window.mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &event);
    };
    wheel(-240);
    EXPECT_EQ(down, 2) << "towards the user zooms in, one step per notch";
    wheel(60);
    // The window has to keep the first 60 until this one completes the notch. The -240 before them
    // came out even, so nothing is carried over from it.
    wheel(60);
    EXPECT_EQ(up, 1) << "two half notches make one";

    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(10, 10),
                      window.mapToGlobal(QPointF(10, 10)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&window, &click);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(VideoWindowTest, RightClickOpensThePopupMenuAtTheMouse) {
    QMenu menu;
    menu.addAction(QStringLiteral("Play/Pause"));
    window.setPopupMenu(&menu);
    const QPoint at = window.mapToGlobal(QPoint(30, 40));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 40), at);
    QApplication::sendEvent(&window, &event);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), at);
    // An open popup holds on to mouse and keyboard input, so it is closed before the test ends.
    menu.hide();
}

TEST_F(VideoWindowTest, PointerHidesAfterTheSetTimeWithoutMovement) {
    // This time has to run out within the second that waitFor() allows.
    window.setAutoHideCursor(20);
    // Both calls send the same point, so the second has to bring the pointer back because of the
    // event, not because of a new place.
    const auto move = [&] {
        QMouseEvent event(QEvent::MouseMove, QPointF(30, 30), window.mapToGlobal(QPointF(30, 30)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    };
    move();
    EXPECT_NE(window.cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(waitFor([&] { return window.cursor().shape() == Qt::BlankCursor; }));
    move();
    EXPECT_NE(window.cursor().shape(), Qt::BlankCursor);
}

TEST_F(VideoWindowTest, NothingIsPrintedWithoutASessionBus) {
    // The message handler is a plain function pointer, so its lambda cannot capture and the
    // counter has to be static. It is set to 0 again because a static keeps its value when the
    // test is repeated in one process.
    static int messages = 0;
    messages = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) { ++messages; });
    window.setNoScreenSaver(true);
    play();
    graph.pause();
    graph.run();
    graph.stop();
    QCoreApplication::processEvents();
    // Put back before the check, so that later messages go to the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, 0);
}

TEST(VideoWindowGraph, AGraphThatGoesAwayLeavesABlackWindow) {
    VideoWindow window;
    window.resize(200, 100);
    window.show();
    // Held by pointer and created after the window, so that it can be destroyed first, in the
    // middle of playing.
    auto graph = std::make_unique<FakeMediaGraph>();
    window.setFilterGraph(graph.get());
    graph->setActive(true);
    graph->renderFile(QStringLiteral("/media/clip.avi"));
    graph->run();
    ASSERT_TRUE(window.overlayShown());
    graph.reset();
    EXPECT_FALSE(window.overlayShown());
    EXPECT_TRUE(all(window.grab().toImage().convertToFormat(QImage::Format_RGB32), window.rect(),
                    Qt::black));
}

// The window's home: between two labels in a box layout, with stretch 3.
TEST(VideoWindowFullScreen, ReturnsToTheSamePlaceInTheLayout) {
    QWidget home;
    auto *layout = new QVBoxLayout(&home);
    layout->addWidget(new QLabel(QStringLiteral("above")));
    auto *window = new VideoWindow;
    layout->addWidget(window, 3);
    layout->addWidget(new QLabel(QStringLiteral("below")));
    home.resize(600, 500);
    home.show();
    // Lays the widgets out at once instead of on a later event, so the geometry noted here is
    // final and can be compared after the return.
    layout->activate();
    const QRect before = window->geometry();

    window->setFullScreen(true);
    EXPECT_TRUE(window->fullScreen());
    EXPECT_EQ(window->parentWidget(), window->fullScreenWindow());
    EXPECT_TRUE(window->fullScreenWindow()->isVisible());
    EXPECT_EQ(window->window()->geometry(), window->screen()->geometry());
    // The window has left the layout altogether, so its index and stretch have to be remembered
    // for the way back.
    EXPECT_EQ(layout->indexOf(window), -1);

    window->setFullScreen(false);
    layout->activate();
    EXPECT_FALSE(window->fullScreen());
    EXPECT_EQ(window->parentWidget(), &home);
    EXPECT_EQ(layout->indexOf(window), 1);
    EXPECT_EQ(layout->stretch(1), 3);
    EXPECT_EQ(window->geometry(), before);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->fullScreenWindow()->isVisible());
}

// In full screen the video window is a child of its full-screen window, which it owns:
// deleting it takes that window off the screen with it, and deletes itself only once
// (the sanitizer run sees a second deletion).
TEST(VideoWindowFullScreen, DestroyingTheWindowInFullScreenClosesTheFullScreenWindow) {
    auto *window = new VideoWindow;
    window->setFullScreen(true);
    // A QPointer becomes null when its object is destroyed, so the last check tells a deleted
    // window from one that is merely hidden.
    const QPointer<QWidget> fullScreenWindow = window->fullScreenWindow();
    ASSERT_TRUE(fullScreenWindow->isVisible());

    delete window;
    EXPECT_TRUE(fullScreenWindow.isNull());
}

} // namespace
