/*
 * Exercises an overlay panel over a video window: where it is placed, which colours it takes, when
 * it is filled, what closes it and what it paints. A fake host and a recorder of error messages
 * are built afresh for each test; a test shows a small panel subclass, sends it keys, clicks or
 * focus changes, and reads back its state, its step counters or grabbed pixels. The expected
 * positions follow from a video window of 640 by 480 at (100, 50): a panel of 164 by 112 lies at
 * (320 - 82, 240 - 56) = (238, 184) inside it, which is (338, 234) on the screen.
 */
#include "panels/OverlayPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "fakes/ErrorBoxRecorder.h"
#include "panels/FlatButton.h"
#include "unit/panels/FakePanelHost.h"

namespace {

const QColor lime(0, 255, 0);
// The colour a panel takes when it is shown after host.play(). The window shows the video in its
// place, so a grab of the window must not contain it.
const QColor key(16, 0, 16);

// A goto-sized panel with an edit field (its inner control) and an OK button.
class TestPanel : public OverlayPanel {
public:
    // Both controls are children of surface() and not of the panel itself, so their coordinates
    // count from the surface and Qt deletes them along with it.
    explicit TestPanel(PanelHost &host, Style style = centred())
        : OverlayPanel(host, style), edit(new QLineEdit(surface())),
          ok(new FlatButton(QStringLiteral("OK"), surface())) {
        edit->setGeometry(20, 30, 120, 20);
        ok->setGeometry(40, 70, 80, 25);
        setInnerControl(edit);
        QObject::connect(ok, &QAbstractButton::clicked, [this] { ++okClicks; });
    }
    // Returns a new Style by value, so a test can change its copy freely. closesOnDeactivation
    // keeps its default, under which the panel closes when the focus leaves it.
    static Style centred() {
        Style style;
        style.title = QStringLiteral("Test Panel");
        style.clientSize = QSize(164, 112);
        return style;
    }
    // Registering the button is left to the test, so that Enter can also be tried on a panel that
    // has none registered.
    void withOkButton() { setOkButton(ok); }

    QLineEdit *edit;
    FlatButton *ok;
    int okClicks = 0;
    int closeSteps = 0;
    // May stay empty, and may throw to play a failing fill.
    std::function<void()> fillStep;

protected:
    // The base steps run first, so the fill step sees the panel already placed, and an exception
    // from it cannot undo the placing.
    void showSteps() override {
        OverlayPanel::showSteps();
        if (fillStep)
            fillStep();
    }
    void closeStep() override { ++closeSteps; }
};

// Records the key presses a widget receives.
class KeyRecorder : public QObject {
public:
    // Returning false lets the event go on to the widget, so recording does not change what a key
    // does.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return false;
    }
    QList<int> keys;
};

class OverlayPanelTest : public ::testing::Test {
protected:
    // grab() renders a widget even while it is hidden, and RGB32 has no alpha, so its pixels
    // compare directly with opaque colours.
    QImage shot(QWidget &widget) {
        return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Must be declared before host, which is constructed with a reference to it and destroyed
    // first.
    ErrorBoxRecorder boxes;
    FakePanelHost host{boxes};
};

TEST_F(OverlayPanelTest, IsAHiddenWidgetOfFixedSizeInTheVideoWindowsWindow) {
    TestPanel panel(host);
    EXPECT_FALSE(panel.isWindow());
    EXPECT_EQ(panel.parentWidget(), host.video.window());
    EXPECT_EQ(panel.minimumSize(), QSize(164, 112));
    EXPECT_EQ(panel.maximumSize(), QSize(164, 112));
    EXPECT_FALSE(panel.isVisible());
    // Qt shows hidden children again along with their parent unless they were hidden explicitly,
    // so the panel has to be explicitly hidden from the start.
    host.video.hide();
    host.video.show();
    EXPECT_FALSE(panel.isVisible()) << "showing the window leaves the panel hidden";
}

TEST_F(OverlayPanelTest, OpeningColoursPlacesAndFillsOnlyWhenHidden) {
    host.play(Qt::blue);
    TestPanel panel(host);
    QStringList steps;
    // Notes the position at the moment of filling. The default place is inside the parent, hence
    // 238,184 and not the screen position.
    panel.fillStep = [&] {
        steps << QStringLiteral("fill at %1,%2").arg(panel.x()).arg(panel.y());
    };
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.screenPos(), QPoint(338, 234));
    EXPECT_EQ(panel.color(), key);
    EXPECT_EQ(panel.edit->palette().color(QPalette::Base), key);
    EXPECT_EQ(steps, QStringList{"fill at 238,184"}) << "filled after placing";

    // Moves the panel to a place that the opening steps would not choose, so a second placing
    // would be noticed.
    panel.move(0, 0);
    panel.showPanel();
    EXPECT_EQ(panel.pos(), QPoint(0, 0)) << "a visible panel is only brought to the front";
    EXPECT_EQ(steps.size(), 1);

    panel.closePanel();
    panel.showPanel();
    EXPECT_EQ(panel.screenPos(), QPoint(338, 234));
    EXPECT_EQ(steps.size(), 2);
}

TEST_F(OverlayPanelTest, WithoutAColourKeyTheColoursStay) {
    TestPanel panel(host);
    const QColor face = panel.color();
    panel.showPanel();
    EXPECT_EQ(panel.color(), face);
}

TEST_F(OverlayPanelTest, AFailingFillStepIsReportedAndThePanelShownAnyway) {
    TestPanel panel(host);
    // The exception must not escape from showPanel(): its message goes to the error box, and the
    // panel is still placed and shown.
    panel.fillStep = [] { throw EConvertError(QStringLiteral("bad value")); };
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.screenPos(), QPoint(338, 234));
    EXPECT_EQ(boxes.messages, QStringList{"bad value"});

    panel.closePanel();
    // EAbort ends the step without a message, so the count stays at the one message from before.
    panel.fillStep = [] { throw EAbort(); };
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(boxes.messages.size(), 1) << "a silent abort shows nothing";
}

TEST_F(OverlayPanelTest, EscClosesEnterClicksOkAndTheFocusedControlStillGetsTheKey) {
    TestPanel panel(host);
    panel.withOkButton();
    KeyRecorder recorder;
    panel.edit->installEventFilter(&recorder);
    panel.showPanel();

    pressKey(panel.edit, Qt::Key_Return);
    EXPECT_EQ(panel.okClicks, 1);
    // Return and the keypad's Enter are different key codes in Qt; both have to click the button.
    pressKey(panel.edit, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(panel.okClicks, 2) << "whatever modifiers are held";
    pressKey(panel.edit, Qt::Key_A);
    EXPECT_TRUE(panel.isVisible());
    pressKey(panel.edit, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.closeSteps, 1);
    // The edit field receives all four keys, even the ones the panel acts on and the Esc that
    // closes it.
    EXPECT_EQ(recorder.keys,
              QList<int>({Qt::Key_Return, Qt::Key_Enter, Qt::Key_A, Qt::Key_Escape}));
}

TEST_F(OverlayPanelTest, EnterDoesNothingWithoutAnOkButton) {
    TestPanel panel(host);
    panel.showPanel();
    pressKey(panel.edit, Qt::Key_Return);
    EXPECT_EQ(panel.okClicks, 0);
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(OverlayPanelTest, ClosingRunsTheCloseStepEvenWhenHidden) {
    TestPanel panel(host);
    // The panel has not been shown yet; the close step counts all the same.
    panel.closePanel();
    EXPECT_EQ(panel.closeSteps, 1);
    panel.showPanel();
    panel.close(); // the window system's close request
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.closeSteps, 2);
}

TEST_F(OverlayPanelTest, FocusLeavingOrAClickOutsideClosesOnlyPanelsThatAskForIt) {
    TestPanel centred(host);
    OverlayPanel::Style sticky = TestPanel::centred();
    sticky.closesOnDeactivation = false;
    TestPanel docked(host, sticky);
    // Sends the press straight to the given widget. sendEvent() returns after the event is
    // handled, so the result can be checked at once.
    auto clickOn = [](QWidget *widget, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
    };
    // Each entry is one way for the panel to lose the user's attention; what names it in failure
    // messages.
    const struct {
        const char *what;
        std::function<void()> leave;
    } ways[] = {
        {"the focus goes to the video", [&] { host.video.setFocus(); }},
        {"the program loses the focus", [&] { QApplication::focusWidget()->clearFocus(); }},
        {"a click on the video outside the panel",
         [&] {
             clickOn(&host.video, {5, 5});
         }},
    };
    // Six rounds: three ways to leave, each tried on a panel that closes by itself and on one that
    // stays.
    for (const auto &way : ways) {
        for (TestPanel *panel : {&centred, &docked}) {
            panel->closePanel();
            panel->showPanel();
            // Focus may arrive only after events are processed. The wait also guarantees that
            // focusWidget() is not null when the second way calls clearFocus() on it.
            ASSERT_TRUE(waitFor([&] { return panel->edit->hasFocus(); })) << way.what;
            clickOn(panel->edit, {2, 2}); // inside: stays open
            ASSERT_TRUE(panel->isVisible()) << way.what;
            way.leave();
            EXPECT_EQ(panel->isVisible(), panel == &docked) << way.what;
        }
    }
    // In each of the three rounds closePanel() counts once, although the panel is already hidden,
    // and leaving it counts once more.
    EXPECT_EQ(centred.closeSteps, 2 * 3);
}

TEST_F(OverlayPanelTest, AClickOnAnOpenPanelTakesTheFocusBackSoThatEscClosesIt) {
    OverlayPanel::Style sticky = TestPanel::centred();
    sticky.closesOnDeactivation = false;
    TestPanel docked(host, sticky);
    docked.showPanel();
    ASSERT_TRUE(waitFor([&] { return docked.edit->hasFocus(); }));
    // The panel stays open without the focus, so Esc would now go to the video until a click
    // brings the focus back.
    host.video.setFocus();
    ASSERT_TRUE(docked.isVisible());

    // Below the OK button: the surface, which takes no focus of its own.
    const QPoint blank(5, 105);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(blank),
                      docked.ok->parentWidget()->mapToGlobal(QPointF(blank)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The focus is expected on the edit field, the inner control, although the press went to the
    // surface around it.
    QCoreApplication::sendEvent(docked.ok->parentWidget(), &press);
    EXPECT_TRUE(docked.edit->hasFocus());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(docked.edit, &esc);
    EXPECT_FALSE(docked.isVisible());
}

TEST_F(OverlayPanelTest, FollowsTheVideoWindowIntoFullScreenAndBackStayingOpen) {
    TestPanel panel(host);
    int fills = 0;
    panel.fillStep = [&] { ++fills; };
    OverlayPanel::Style sticky = TestPanel::centred();
    sticky.closesOnDeactivation = false;
    // One panel is open while the mode changes and the other is opened afterwards, which covers
    // both moving an open panel and choosing the parent on opening.
    TestPanel docked(host, sticky);
    docked.showPanel();
    host.video.setFullScreen(true);
    QWidget *full = host.video.fullScreenWindow();
    EXPECT_EQ(docked.parentWidget(), full);
    // QWidget::setParent() hides a widget, so a panel moved to another window has to be shown
    // again to stay open.
    EXPECT_TRUE(docked.isVisible());
    ASSERT_TRUE(waitFor([&] { return host.video.size() == full->size(); }));
    const QRect screen = full->geometry();
    // A child's geometry counts from its parent, so the screen's rectangle is taken with its
    // corner at (0, 0).
    EXPECT_EQ(docked.geometry().center(), QRect(QPoint(0, 0), screen.size()).center());

    panel.showPanel();
    EXPECT_EQ(panel.parentWidget(), full) << "opened in the window that shows the video";
    EXPECT_EQ(fills, 1);
    host.video.setFullScreen(false);
    EXPECT_EQ(docked.parentWidget(), &host.video);
    EXPECT_TRUE(docked.isVisible());
    EXPECT_EQ(docked.screenPos(), QPoint(338, 234));
}

// border: a lime border three pixels wide flush with the client edges, with
// round corners; inside and outside the corners the panel's background.
TEST_F(OverlayPanelTest, BorderIsThreeLimePixelsWideWithRoundCorners) {
    // A plain OverlayPanel without a title or controls, so nothing but the border stands on the
    // background. It is never shown.
    OverlayPanel::Style style;
    style.clientSize = QSize(412, 378);
    style.initialColor = Qt::black;
    OverlayPanel panel(host, style);
    const QImage image = shot(panel);
    const int w = 412, h = 378;
    const struct {
        QPoint at;
        QColor color;
    } pixels[] = {
        {{0, h / 2}, lime},
        {{2, h / 2}, lime},
        {{3, h / 2}, Qt::black},
        {{w - 1, h / 2}, lime},
        {{w - 3, h / 2}, lime},
        {{w - 4, h / 2}, Qt::black},
        {{w / 2, 0}, lime},
        {{w / 2, 2}, lime},
        {{w / 2, 3}, Qt::black},
        {{w / 2, h - 1}, lime},
        {{w / 2, h - 3}, lime},
        {{w / 2, h - 4}, Qt::black},
        {{0, 0}, Qt::black},
        {{8, 8}, Qt::black},
        {{w - 9, h - 9}, Qt::black},
        {{w / 2, h / 2}, Qt::black},
        // The corner circles have a diameter of 376 / 4 = 94 about (48.5, 48.5):
        // on the diagonal the border lies 47 pixels from their centre.
        {{15, 15}, lime},
        {{w - 16, h - 16}, lime},
        {{20, 20}, Qt::black},
    };
    for (const auto &p : pixels)
        EXPECT_EQ(QColor(image.pixel(p.at)), p.color) << p.at.x() << "," << p.at.y();
    // The three left columns must be lime without a gap: 3 * (378 - 120) = 774 pixels. The 60 rows
    // left out at either end keep clear of the corners, which reach to about row 48.
    EXPECT_EQ(countPixels(image, QRect(0, 60, 3, h - 120), lime), 3 * (h - 120));
}

// The key-coloured parts of the panel are left unpainted, so the window shows the
// video there; the border and the controls stand over it, and a new frame shows
// at once, in the window's backing store too (what the screen shows).
TEST_F(OverlayPanelTest, TheVideoShowsWhereThePanelHoldsTheColourKey) {
    host.play(Qt::blue);
    TestPanel panel(host);
    panel.showPanel();
    ASSERT_TRUE(waitFor([&] { return panel.isVisible(); }));
    const QRect at = panel.geometry();
    // Grabs the video window with the panel in it and cuts out the panel's area, so the pixel
    // positions below count from the panel's corner.
    QImage image = shot(host.video).copy(at);
    EXPECT_EQ(QColor(image.pixel(80, 20)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(1, 56)), lime);
    EXPECT_EQ(QColor(image.pixel(80, 40)), QColor(Qt::blue)) << "the edit field's background";
    EXPECT_EQ(countPixels(image, image.rect(), key), 0);
    EXPECT_GT(countPixels(image, QRect(40, 70, 80, 25), lime), 10) << "the OK caption";

    // Reads the window from the screen rather than rendering it anew. A failed or too small grab
    // gives an invalid colour, which equals neither blue nor red, so the wait goes on.
    auto onScreen = [&] {
        const QImage window = host.video.screen()->grabWindow(host.video.winId()).toImage();
        const QPoint p = at.topLeft() + QPoint(80, 20);
        return window.valid(p) ? QColor(window.pixel(p)) : QColor();
    };
    // Blue has to be on the screen before red is posted; otherwise red could arrive with the first
    // painting and prove nothing about a new frame.
    ASSERT_TRUE(waitFor([&] { return onScreen() == QColor(Qt::blue); }));
    host.postFrame(Qt::red);
    EXPECT_TRUE(waitFor([&] { return onScreen() == QColor(Qt::red); }));
    image = shot(host.video).copy(at);
    EXPECT_EQ(QColor(image.pixel(80, 20)), QColor(Qt::red));
}

TEST_F(OverlayPanelTest, APanelLargerThanTheVideoWindowIsCentredOnIt) {
    host.play(Qt::blue);
    host.video.resize(100, 60);
    TestPanel panel(host);
    panel.showPanel();
    // 100 + 50 - 82 = 68 and 50 + 30 - 56 = 24, so the panel sticks out of the window on all
    // sides.
    EXPECT_EQ(panel.screenPos(), QPoint(68, 24));
    // The window's point (50, 30) is (82, 56) in the panel, between the edit field, which ends at
    // 50, and the button, which starts at 70.
    EXPECT_EQ(QColor(shot(host.video).pixel(50, 30)), QColor(Qt::blue));
}

} // namespace
