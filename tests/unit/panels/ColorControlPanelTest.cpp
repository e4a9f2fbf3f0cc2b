/*
 * Tests the colour panel against a fake host whose video window owns the colour values. Data runs
 * both ways: opening the panel loads those values into its controls, and moving a control writes
 * to the colour control, which passes a balance on to the fake graph. The tests therefore compare
 * three places: the sliders, ColorControl and the balance the graph recorded. The number of
 * recorded balance writes also shows when nothing was sent. A test has to call showPanel() before
 * it relies on the controls matching the values.
 */
#include "panels/ColorControlPanel.h"

#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "panels/FlatButton.h"
#include "unit/panels/FakePanelHost.h"
#include "video/ColorControl.h"

namespace {

const QColor key(16, 0, 16);

class ColorControlPanelTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the panel exists before the video starts to play.
    ColorControlPanelTest() { host.play(Qt::blue); }

    ColorControl &colors() { return host.video.colorControl(); }
    qsizetype writes() const { return host.graph.balanceWrites().size(); }

    // Declared before form, which is built from it and must be destroyed first.
    FakePanelHost host;
    ColorControlPanel form{host};
};

TEST_F(ColorControlPanelTest, ControlsSitWhereTheLayoutPutsThem) {
    EXPECT_EQ(form.size(), QSize(166, 226));
    EXPECT_FALSE(form.isVisible());
    const struct {
        QLabel *label;
        const char *caption;
        QPoint at;
    } labels[] = {{form.brightnessCaption, "Brightness", {56, 8}},
                  {form.contrastCaption, "Contrast", {64, 48}},
                  {form.hueCaption, "Hue", {72, 88}},
                  {form.saturationCaption, "Saturation", {56, 128}}};
    for (const auto &l : labels) {
        EXPECT_EQ(l.label->text(), QLatin1String(l.caption));
        EXPECT_EQ(l.label->pos(), l.at) << l.caption;
    }
    // Tick spacing is a tenth of the range: 10000 / 10 = 1000, 20000 / 10 = 2000 and 360 / 10 =
    // 36.
    const struct {
        QSlider *bar;
        int top, minimum, maximum, position, tick;
    } bars[] = {{form.brightnessSlider, 24, 0, 10000, 750, 1000},
                {form.contrastSlider, 64, 0, 20000, 10000, 2000},
                {form.hueSlider, 104, -180, 180, 0, 36},
                {form.saturationSlider, 144, 0, 20000, 10000, 2000}};
    for (const auto &b : bars) {
        SCOPED_TRACE(b.top);
        EXPECT_EQ(b.bar->geometry(), QRect(8, b.top, 150, 25));
        EXPECT_EQ(b.bar->orientation(), Qt::Horizontal);
        EXPECT_EQ(b.bar->minimum(), b.minimum);
        EXPECT_EQ(b.bar->maximum(), b.maximum);
        EXPECT_EQ(b.bar->value(), b.position);
        EXPECT_EQ(b.bar->tickInterval(), b.tick);
        EXPECT_EQ(b.bar->tickPosition(), QSlider::TicksBelow);
    }
    EXPECT_EQ(form.colorEnableBox->text(), QStringLiteral("Utilized colors"));
    EXPECT_TRUE(form.colorEnableBox->isChecked());
    EXPECT_EQ(form.colorEnableBox->geometry(), QRect(16, 172, 97, 17));
    EXPECT_EQ(form.resetButton->text(), QStringLiteral("Reset to Default"));
    EXPECT_EQ(form.resetButton->geometry(), QRect(24, 192, 121, 25));
    // The reset button is not in the list, so Tab passes it by.
    EXPECT_EQ(tabOrder(&form),
              (QList<QWidget *>{form.brightnessSlider, form.contrastSlider, form.hueSlider,
                                form.saturationSlider, form.colorEnableBox}));
}

TEST_F(ColorControlPanelTest, OpeningCentresInTheKeyAndShowsTheVideoWindowsValues) {
    colors().setBrightness(2000);
    colors().setContrast(5000);
    colors().setHue(-90);
    colors().setSaturation(15000);
    colors().setColorEnable(false);

    form.showPanel();
    // The window's centre is (420, 290), and half of the 166 x 226 panel is 83 x 113, which puts
    // the corner at (337, 177).
    EXPECT_EQ(form.screenPos(), QPoint(100 + 320 - 83, 50 + 240 - 113));
    EXPECT_EQ(form.color(), key);
    EXPECT_FALSE(form.colorEnableBox->isChecked());
    EXPECT_EQ(form.brightnessSlider->value(), 2000);
    EXPECT_EQ(form.contrastSlider->value(), 5000);
    EXPECT_EQ(form.hueSlider->value(), -90);
    EXPECT_EQ(form.saturationSlider->value(), 15000);
    // Each control that moved wrote back the value it was given: nothing changed.
    const ColorControl::Values shown = colors().values();
    EXPECT_EQ(shown.brightness, 2000);
    EXPECT_FALSE(shown.colorEnable);

    form.closePanel();
    // The controls already hold the current values here, so loading them again moves none of them
    // and must cause no write.
    const qsizetype before = writes();
    form.showPanel();
    EXPECT_EQ(writes(), before) << "a second opening without changes writes nothing";
}

TEST_F(ColorControlPanelTest, EveryControlWritesItsValueLiveToThePicture) {
    form.showPanel();
    // The cases run in order on one panel, and each starts from the balance the one before it
    // left. Contrast 20000 is twice the neutral 10000 and gives 2, which then stays in every later
    // row.
    const struct {
        const char *what;
        std::function<void()> move;
        std::function<int()> read;
        int expected;
        // Hue is scaled by 180, so -180 becomes -1; saturation is scaled by 10000. Colour off
        // sends saturation 0 without losing the set value 10000, so switching it on again brings
        // back 1.
        MediaGraph::ColorBalance balance;
    } cases[] = {
        {"hue at the left end",
         [&] { form.hueSlider->setValue(form.hueSlider->minimum()); },
         [&] { return colors().hue(); },
         -180,
         {0, 1, -1, 1}},
        {"hue at the right end",
         [&] { form.hueSlider->setValue(form.hueSlider->maximum()); },
         [&] { return colors().hue(); },
         180,
         {0, 1, 1, 1}},
        {"saturation off",
         [&] { form.saturationSlider->setValue(0); },
         [&] { return colors().saturation(); },
         0,
         {0, 1, 1, 0}},
        {"contrast doubled",
         [&] { form.contrastSlider->setValue(20000); },
         [&] { return colors().contrast(); },
         20000,
         {0, 2, 1, 0}},
        {"brightness neutral",
         [&] { form.brightnessSlider->setValue(750); },
         [&] { return colors().brightness(); },
         750,
         {0, 2, 1, 0}},
        {"saturation back",
         [&] { form.saturationSlider->setValue(10000); },
         [&] { return colors().saturation(); },
         10000,
         {0, 2, 1, 1}},
        {"colour off",
         [&] { form.colorEnableBox->setChecked(false); },
         [&] { return int(colors().colorEnable()); },
         0,
         {0, 2, 1, 0}},
        {"colour on",
         [&] { form.colorEnableBox->setChecked(true); },
         [&] { return int(colors().colorEnable()); },
         1,
         {0, 2, 1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.move();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(host.graph.colorBalance(), c.balance);
    }
}

TEST_F(ColorControlPanelTest, ResetToDefaultBringsEveryValueBackAndShowsIt) {
    form.showPanel();
    form.brightnessSlider->setValue(9000);
    form.contrastSlider->setValue(3000);
    form.hueSlider->setValue(45);
    form.saturationSlider->setValue(0);
    form.colorEnableBox->setChecked(false);
    // Sharpness and gamma are set on ColorControl directly, and the reset must restore them too,
    // to 5 and 1, although no slider shows them.
    colors().setSharpness(9);
    colors().setGamma(220);

    form.resetButton->click();
    EXPECT_EQ(colors().values(), ColorControl::Values{});
    EXPECT_EQ(colors().sharpness(), 5);
    EXPECT_EQ(colors().gamma(), 1);
    EXPECT_EQ(form.brightnessSlider->value(), 750);
    EXPECT_EQ(form.contrastSlider->value(), 10000);
    EXPECT_EQ(form.hueSlider->value(), 0);
    EXPECT_EQ(form.saturationSlider->value(), 10000);
    EXPECT_TRUE(form.colorEnableBox->isChecked());
    EXPECT_EQ(host.graph.colorBalance(), MediaGraph::ColorBalance{});
}

TEST_F(ColorControlPanelTest, EscClosesAndEnterDoesNothing) {
    form.showPanel();
    const qsizetype before = writes();
    // The write count is compared as well, as Enter might otherwise move nothing visible yet still
    // send a balance.
    pressKey(form.brightnessSlider, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(writes(), before);
    pressKey(form.brightnessSlider, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(colors().values(), ColorControl::Values{}) << "closing leaves the values alone";
}

} // namespace
