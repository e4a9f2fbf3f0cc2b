/*
 * Builds the colour panel and links its controls to the video window's colour settings in both
 * directions. A moved slider or toggled box runs its handler, which writes the new value through
 * colors(). Opening the panel or pressing the reset button runs GetValues(), which reads the
 * settings back into the controls. Those updates raise the same change signals, so a control that
 * changes while loading also writes its value back.
 */
#include "panels/ColorControl.h"

#include <utility>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "panels/FlatButton.h"
#include "panels/PanelHost.h"
#include "video/ColorControl.h"
#include "widgets/ErrorGuard.h"
#include "widgets/VideoWindow.h"

// The constructor does not set this; it stays null until the code that creates the panel assigns
// it.
TColorControlForm *ColorControlForm = nullptr;

namespace {

// The range must be set before the value: a new QSlider spans 0 to 99 and would clamp a position
// such as 750 to 99.
void setUpTrackBar(QSlider *bar, int top, int minimum, int maximum, int position, int tick) {
    bar->setGeometry(8, top, 150, 25);
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tick);
}

} // namespace

TColorControlForm::TColorControlForm(PanelHost &host, QWidget *parent)
    : OverlayPanel(host, {.title = QStringLiteral("Color Control"), .clientSize = QSize(166, 226)},
                   parent),
      Label1(new QLabel(QStringLiteral("Brightness"), surface())),
      TrackBar1(new QSlider(Qt::Horizontal, surface())),
      Label2(new QLabel(QStringLiteral("Contrast"), surface())),
      TrackBar2(new QSlider(Qt::Horizontal, surface())),
      Label3(new QLabel(QStringLiteral("Hue"), surface())),
      TrackBar3(new QSlider(Qt::Horizontal, surface())),
      Label4(new QLabel(QStringLiteral("Saturation"), surface())),
      TrackBar4(new QSlider(Qt::Horizontal, surface())),
      CheckBox1(new QCheckBox(QStringLiteral("Utilized colors"), surface())),
      SpeedButton1(new FlatButton(QStringLiteral("Reset to Default"), surface())) {
    setObjectName(QStringLiteral("ColorControlForm"));
    placeCaption(Label1, 56, 8, 49, 13);
    placeCaption(Label2, 64, 48, 39, 13);
    placeCaption(Label3, 72, 88, 20, 13);
    placeCaption(Label4, 56, 128, 48, 13);
    // These positions last only until GetValues() first runs. They are set before the signals are
    // connected, so building the panel leaves the picture's colours alone. Each tick interval is a
    // tenth of its slider's range, for example 36 of the 360 hue steps.
    setUpTrackBar(TrackBar1, 24, 0, 10000, 750, 1000);
    setUpTrackBar(TrackBar2, 64, 0, 20000, 10000, 2000);
    setUpTrackBar(TrackBar3, 104, -180, 180, 0, 36);
    setUpTrackBar(TrackBar4, 144, 0, 20000, 10000, 2000);
    CheckBox1->setGeometry(16, 172, 97, 17);
    CheckBox1->setChecked(true);
    SpeedButton1->setGeometry(24, 192, 121, 25);
    setTabOrder(TrackBar1, TrackBar2);
    setTabOrder(TrackBar2, TrackBar3);
    setTabOrder(TrackBar3, TrackBar4);
    setTabOrder(TrackBar4, CheckBox1);

    // Pairs each slider with its handler so that one loop connects them. The lambda copies the
    // member pointer, since this array is gone when the constructor returns.
    const std::pair<QSlider *, void (TColorControlForm::*)()> bars[] = {
        {TrackBar1, &TColorControlForm::TrackBar1Change},
        {TrackBar2, &TColorControlForm::TrackBar2Change},
        {TrackBar3, &TColorControlForm::TrackBar3Change},
        {TrackBar4, &TColorControlForm::TrackBar4Change},
    };
    for (const auto &[bar, handler] : bars)
        connectGuarded(bar, &QSlider::valueChanged, this, [this, handler] { (this->*handler)(); });
    // toggled also fires when code changes the box, unlike clicked, so GetValues() can reach this
    // handler as well.
    connectGuarded(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connectGuarded(SpeedButton1, &QAbstractButton::clicked, this, [this] { SpeedButton1Click(); });
}

TColorControlForm::~TColorControlForm() = default;

// Asks the host at every call, so no reference to the video window's settings is kept here.
ColorControl &TColorControlForm::colors() const {
    return host().videoWindow().colorControl();
}

// A setting beyond a slider's range is changed by loading it: a contrast of 25000 moves the slider
// to 20000, and its handler stores that. A slider already standing at 20000 does not move and
// writes nothing.
void TColorControlForm::GetValues() {
    CheckBox1->setChecked(colors().colorEnable());
    TrackBar4->setValue(colors().saturation());
    TrackBar3->setValue(colors().hue());
    TrackBar2->setValue(colors().contrast());
    TrackBar1->setValue(colors().brightness());
}

void TColorControlForm::TrackBar1Change() {
    colors().setBrightness(TrackBar1->value());
}

void TColorControlForm::TrackBar2Change() {
    colors().setContrast(TrackBar2->value());
}

void TColorControlForm::TrackBar3Change() {
    colors().setHue(TrackBar3->value());
}

void TColorControlForm::TrackBar4Change() {
    colors().setSaturation(TrackBar4->value());
}

void TColorControlForm::CheckBox1Click() {
    colors().setColorEnable(CheckBox1->isChecked());
}

void TColorControlForm::SpeedButton1Click() {
    // The defaults must be restored before the controls are reloaded, or the panel would go on
    // showing the old values.
    colors().restoreDefaults();
    GetValues();
}

void TColorControlForm::FormShow() {
    OverlayPanel::FormShow();
    // Reloaded at each showing, because the settings may have changed while the panel was hidden.
    GetValues();
}
