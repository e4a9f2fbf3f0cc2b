#include "panels/OverlayPanel.h"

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
const QColor key(16, 0, 16);

// A goto-sized panel with an edit field (its inner control) and an OK button.
class TestPanel : public OverlayPanel {
public:
    explicit TestPanel(PanelHost &host, Style style = centred())
        : OverlayPanel(host, style), edit(new QLineEdit(surface())),
          ok(new FlatButton(QStringLiteral("OK"), surface())) {
        edit->setGeometry(20, 30, 120, 20);
        ok->setGeometry(40, 70, 80, 25);
        setInnerControl(edit);
        QObject::connect(ok, &QAbstractButton::clicked, [this] { ++okClicks; });
    }
    static Style centred() {
        Style style;
        style.title = QStringLiteral("Test Panel");
        style.clientSize = QSize(164, 112);
        return style;
    }
    void withOkButton() { setOkButton(ok); }

    QLineEdit *edit;
    FlatButton *ok;
    int okClicks = 0;
    int closeSteps = 0;
    std::function<void()> fillStep;

protected:
    void FormShow() override {
        OverlayPanel::FormShow();
        if (fillStep)
            fillStep();
    }
    void closeStep() override { ++closeSteps; }
};

// Records the key presses a widget receives.
class KeyRecorder : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return false;
    }
    QList<int> keys;
};

class OverlayPanelTest : public ::testing::Test {
protected:
    QImage shot(QWidget &widget) {
        return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    FakePanelHost host;
};

TEST_F(OverlayPanelTest, IsAFramelessStayOnTopToolWindowOfFixedSizeAndTitle) {
    TestPanel panel(host);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    EXPECT_EQ(panel.minimumSize(), QSize(164, 112));
    EXPECT_EQ(panel.maximumSize(), QSize(164, 112));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Test Panel"));
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(OverlayPanelTest, OpeningColoursPlacesAndFillsOnlyWhenHidden) {
    host.play(Qt::blue);
    TestPanel panel(host);
    QStringList steps;
    panel.fillStep = [&] {
        steps << QStringLiteral("fill at %1,%2").arg(panel.x()).arg(panel.y());
    };
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), QPoint(338, 234));
    EXPECT_EQ(panel.color(), key);
    EXPECT_EQ(panel.edit->palette().color(QPalette::Base), key);
    EXPECT_EQ(steps, QStringList{"fill at 338,234"}) << "filled after placing";

    panel.move(0, 0);
    panel.showPanel();
    EXPECT_EQ(panel.pos(), QPoint(0, 0)) << "a visible panel is only brought to the front";
    EXPECT_EQ(steps.size(), 1);

    panel.closePanel();
    panel.showPanel();
    EXPECT_EQ(panel.pos(), QPoint(338, 234));
    EXPECT_EQ(steps.size(), 2);
}

TEST_F(OverlayPanelTest, WithoutAColourKeyTheColoursStay) {
    TestPanel panel(host);
    const QColor face = panel.color();
    panel.showPanel();
    EXPECT_EQ(panel.color(), face);
}

TEST_F(OverlayPanelTest, AFailingFillStepIsReportedAndThePanelShownAnyway) {
    ErrorBoxRecorder boxes;
    TestPanel panel(host);
    panel.fillStep = [] { throw EConvertError(QStringLiteral("bad value")); };
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), QPoint(338, 234));
    EXPECT_EQ(boxes.messages, QStringList{"bad value"});

    panel.closePanel();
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
    pressKey(panel.edit, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(panel.okClicks, 2) << "whatever modifiers are held";
    pressKey(panel.edit, Qt::Key_A);
    EXPECT_TRUE(panel.isVisible());
    pressKey(panel.edit, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.closeSteps, 1);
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
    panel.closePanel();
    EXPECT_EQ(panel.closeSteps, 1);
    panel.showPanel();
    panel.close(); // the window system's close request
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.closeSteps, 2);
}

TEST_F(OverlayPanelTest, LosingTheFocusClosesOnlyPanelsThatAskForIt) {
    TestPanel centred(host);
    OverlayPanel::Style sticky = TestPanel::centred();
    sticky.closesOnDeactivation = false;
    TestPanel docked(host, sticky);
    for (TestPanel *panel : {&centred, &docked}) {
        panel->showPanel();
        ASSERT_TRUE(waitFor([&] { return panel->isActiveWindow(); }));
        host.video.activateWindow();
        ASSERT_TRUE(waitFor([&] { return !panel->isActiveWindow(); }));
    }
    EXPECT_FALSE(centred.isVisible());
    EXPECT_EQ(centred.closeSteps, 1);
    EXPECT_TRUE(docked.isVisible());
}

// border: a lime border three pixels wide flush with the client edges, with
// round corners; inside and outside the corners the panel's background.
TEST_F(OverlayPanelTest, BorderIsThreeLimePixelsWideWithRoundCorners) {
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
    EXPECT_EQ(countPixels(image, QRect(0, 60, 3, h - 120), lime), 3 * (h - 120));
}

// The key-coloured parts of the panel show the video beneath it; the border and
// the controls stand over it, and a new frame shows at once.
TEST_F(OverlayPanelTest, TheVideoShowsWhereThePanelHoldsTheColourKey) {
    host.play(Qt::blue);
    TestPanel panel(host);
    panel.showPanel();
    ASSERT_TRUE(waitFor([&] { return panel.isVisible(); }));
    QImage image = shot(panel);
    EXPECT_EQ(QColor(image.pixel(80, 20)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(1, 56)), lime);
    EXPECT_EQ(QColor(image.pixel(80, 40)), QColor(Qt::blue)) << "the edit field's background";
    EXPECT_EQ(countPixels(image, image.rect(), key), 0);
    EXPECT_GT(countPixels(image, QRect(40, 70, 80, 25), lime), 10) << "the OK caption";

    host.postFrame(Qt::red);
    image = shot(panel);
    EXPECT_EQ(QColor(image.pixel(80, 20)), QColor(Qt::red));
}

TEST_F(OverlayPanelTest, PanelBeyondThePictureShowsTheKeyThere) {
    host.play(Qt::blue);
    host.video.resize(100, 60); // the panel reaches beyond the video window
    TestPanel panel(host);
    panel.showPanel();
    EXPECT_EQ(panel.pos(), QPoint(68, 24));
    const QImage image = shot(panel);
    EXPECT_EQ(QColor(image.pixel(82 - 30, 56)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(10, 100)), key);
}

// What the screen shows, not just what a grab renders: the frame change reaches
// the window's backing store.
TEST_F(OverlayPanelTest, ANewFrameRepaintsTheOpenPanel) {
    host.play(Qt::blue);
    TestPanel panel(host);
    panel.showPanel();
    auto onScreen = [&] {
        const QImage image = panel.screen()->grabWindow(panel.winId()).toImage();
        return image.valid(80, 20) ? QColor(image.pixel(80, 20)) : QColor();
    };
    ASSERT_TRUE(waitFor([&] { return onScreen() == QColor(Qt::blue); }));
    host.postFrame(Qt::red);
    EXPECT_TRUE(waitFor([&] { return onScreen() == QColor(Qt::red); }));
}

} // namespace
