#pragma once

#include "panels/OverlayPanel.h"

class ColorControl;
class FlatButton;
class QCheckBox;
class QLabel;
class QSlider;

// The colour control panel: four sliders and a check box over the video
// window's colour controls, which it shows as it opens and writes at every
// movement, so the picture changes live. It keeps no values of its own.
// Centred on the video window; closes on Esc and when it loses activation.
// GUI thread only.
class TColorControlForm : public OverlayPanel {
    Q_OBJECT
public:
    explicit TColorControlForm(PanelHost &host, QWidget *parent = nullptr);
    ~TColorControlForm() override;

    QLabel *const Label1;
    QSlider *const TrackBar1; // brightness
    QLabel *const Label2;
    QSlider *const TrackBar2; // contrast
    QLabel *const Label3;
    QSlider *const TrackBar3; // hue
    QLabel *const Label4;
    QSlider *const TrackBar4; // saturation
    QCheckBox *const CheckBox1;
    FlatButton *const SpeedButton1;

    // Loads the check box and the sliders from the colour controls, in that order
    // (saturation, hue, contrast, brightness); a slider that moves writes its
    // (clamped) value back.
    void GetValues();

    // Event handlers; they may throw (the error guard that called them reports it).
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();
    void TrackBar4Change();
    void CheckBox1Click();
    void SpeedButton1Click();

protected:
    void FormShow() override;

private:
    ColorControl &colors() const;
};

// The one colour control panel, created hidden at start-up.
extern TColorControlForm *ColorControlForm;
