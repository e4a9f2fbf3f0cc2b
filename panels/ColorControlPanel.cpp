/*
 * Puts four sliders, a check box and a reset button over the video window's colour controls. A
 * change in a slider or the check box runs a small handler that reads the widget and writes its
 * value through colors(), so a drag acts at once. In the other direction, GetValues() copies the
 * current settings into the widgets on opening and after a reset. The settings themselves live in
 * the colour controls; the widgets only mirror them.
 */
#include "panels/ColorControlPanel.h"

#include <utility>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "panels/FlatButton.h"
#include "panels/PanelHost.h"
#include "video/ColorControl.h"
#include "widgets/ErrorGuard.h"
#include "widgets/VideoWindow.h"

namespace {

void setUpTrackBar(QSlider *bar, int top, int minimum, int maximum, int position, int tick) {
    bar->setGeometry(8, top, 150, 25);
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tick);
}

} // namespace

ColorControlPanel::ColorControlPanel(PanelHost &host, QWidget *parent)
    : OverlayPanel(host, {.title = QStringLiteral("Color Control"), .clientSize = QSize(166, 226)},
                   parent),
      brightnessCaption(new QLabel(QStringLiteral("Brightness"), surface())),
      brightnessSlider(new QSlider(Qt::Horizontal, surface())),
      contrastCaption(new QLabel(QStringLiteral("Contrast"), surface())),
      contrastSlider(new QSlider(Qt::Horizontal, surface())),
      hueCaption(new QLabel(QStringLiteral("Hue"), surface())),
      hueSlider(new QSlider(Qt::Horizontal, surface())),
      saturationCaption(new QLabel(QStringLiteral("Saturation"), surface())),
      saturationSlider(new QSlider(Qt::Horizontal, surface())),
      colorEnableBox(new QCheckBox(QStringLiteral("Utilized colors"), surface())),
      resetButton(new FlatButton(QStringLiteral("Reset to Default"), surface())) {
    setObjectName(QStringLiteral("colorControlPanel"));
    placeCaption(brightnessCaption, 56, 8, 49, 13);
    placeCaption(contrastCaption, 64, 48, 39, 13);
    placeCaption(hueCaption, 72, 88, 20, 13);
    placeCaption(saturationCaption, 56, 128, 48, 13);
    // Set before the signals are connected below, so these starting positions are not written to
    // the video's colour controls. Each bar gets ten tick steps; hue, for example, spans 360 and
    // ticks every 36.
    setUpTrackBar(brightnessSlider, 24, 0, 10000, 750, 1000);
    setUpTrackBar(contrastSlider, 64, 0, 20000, 10000, 2000);
    setUpTrackBar(hueSlider, 104, -180, 180, 0, 36);
    setUpTrackBar(saturationSlider, 144, 0, 20000, 10000, 2000);
    colorEnableBox->setGeometry(16, 172, 97, 17);
    colorEnableBox->setChecked(true);
    resetButton->setGeometry(24, 192, 121, 25);
    setTabOrder(brightnessSlider, contrastSlider);
    setTabOrder(contrastSlider, hueSlider);
    setTabOrder(hueSlider, saturationSlider);
    setTabOrder(saturationSlider, colorEnableBox);

    const std::pair<QSlider *, void (ColorControlPanel::*)()> bars[] = {
        {brightnessSlider, &ColorControlPanel::brightnessChanged},
        {contrastSlider, &ColorControlPanel::contrastChanged},
        {hueSlider, &ColorControlPanel::hueChanged},
        {saturationSlider, &ColorControlPanel::saturationChanged},
    };
    // Each lambda copies its handler, since the table is gone once the constructor returns. The
    // value the signal carries is dropped; the handler reads the slider again.
    for (const auto &[bar, handler] : bars)
        connectGuarded(bar, &QSlider::valueChanged, this, [this, handler] { (this->*handler)(); });
    connectGuarded(colorEnableBox, &QCheckBox::toggled, this, [this] { colorEnableToggled(); });
    connectGuarded(resetButton, &QAbstractButton::clicked, this, [this] { resetToDefaults(); });
}

ColorControlPanel::~ColorControlPanel() = default;

ColorControl &ColorControlPanel::colors() const {
    return host().videoWindow().colorControl();
}

// A widget that changes here fires its handler, so loading can also write. A hue of 200, for
// example, is clamped to the slider's 180, and if the slider stood elsewhere, 180 goes back to the
// colour controls.
void ColorControlPanel::GetValues() {
    colorEnableBox->setChecked(colors().colorEnable());
    saturationSlider->setValue(colors().saturation());
    hueSlider->setValue(colors().hue());
    contrastSlider->setValue(colors().contrast());
    brightnessSlider->setValue(colors().brightness());
}

void ColorControlPanel::brightnessChanged() {
    colors().setBrightness(brightnessSlider->value());
}

void ColorControlPanel::contrastChanged() {
    colors().setContrast(contrastSlider->value());
}

void ColorControlPanel::hueChanged() {
    colors().setHue(hueSlider->value());
}

void ColorControlPanel::saturationChanged() {
    colors().setSaturation(saturationSlider->value());
}

void ColorControlPanel::colorEnableToggled() {
    colors().setColorEnable(colorEnableBox->isChecked());
}

// The defaults must be restored first, because GetValues() reads them back to move the widgets.
void ColorControlPanel::resetToDefaults() {
    colors().restoreDefaults();
    GetValues();
}

// The base step colours and places the panel before the values are loaded, so a failure while
// loading still leaves it in position.
void ColorControlPanel::showSteps() {
    OverlayPanel::showSteps();
    GetValues();
}
