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
class ColorControlPanel : public OverlayPanel {
    Q_OBJECT
public:
    explicit ColorControlPanel(PanelHost &host, QWidget *parent = nullptr);
    ~ColorControlPanel() override;

    QLabel *const brightnessCaption;
    QSlider *const brightnessSlider; // brightness
    QLabel *const contrastCaption;
    QSlider *const contrastSlider; // contrast
    QLabel *const hueCaption;
    QSlider *const hueSlider; // hue
    QLabel *const saturationCaption;
    QSlider *const saturationSlider; // saturation
    QCheckBox *const colorEnableBox;
    FlatButton *const resetButton;

    // Loads the check box and the sliders from the colour controls, in that order
    // (saturation, hue, contrast, brightness); a slider that moves writes its
    // (clamped) value back.
    void GetValues();

    // Event handlers; they may throw (the error guard that called them reports it).
    void brightnessChanged();
    void contrastChanged();
    void hueChanged();
    void saturationChanged();
    void colorEnableToggled();
    void resetToDefaults();

protected:
    void showSteps() override;

private:
    ColorControl &colors() const;
};
