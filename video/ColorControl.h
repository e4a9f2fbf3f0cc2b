#pragma once

#include <QObject>
#include <QPointer>

#include "media/MediaGraph.h"

// The colour controls of the video window, in the units of a video overlay's
// colour control record: brightness 0..10000 (IRE x 100, 750 = 7.5 IRE black
// level), contrast and saturation 0..20000 (10000 = unchanged), hue -180..180
// degrees, sharpness 0..10, gamma 1..500, and colour on or off. The values last
// as long as the object and are written to the graph's picture whenever one is
// rendered and at every change while the graph is active. Sharpness and gamma are
// kept and restored but change nothing in the picture. GUI thread only.
class ColorControl : public QObject {
    Q_OBJECT
public:
    struct Values {
        int brightness = 750;
        int contrast = 10000;
        int hue = 0;
        int saturation = 10000;
        int sharpness = 5;
        int gamma = 1;
        bool colorEnable = true;
        bool operator==(const Values &) const = default;
    };

    explicit ColorControl(QObject *parent = nullptr);

    // The graph whose picture the values apply to (not owned; null for none).
    void setFilterGraph(MediaGraph *graph);

    // Each setter refuses a value outside its range with an Exception and leaves
    // everything as it was; otherwise it stores the value and writes all of them.
    int brightness() const { return m_values.brightness; }
    void setBrightness(int value);
    int contrast() const { return m_values.contrast; }
    void setContrast(int value);
    int hue() const { return m_values.hue; }
    void setHue(int value);
    int saturation() const { return m_values.saturation; }
    void setSaturation(int value);
    int sharpness() const { return m_values.sharpness; }
    void setSharpness(int value);
    int gamma() const { return m_values.gamma; }
    void setGamma(int value);
    bool colorEnable() const { return m_values.colorEnable; }
    void setColorEnable(bool on);

    const Values &values() const { return m_values; }
    // The default record: the decoded picture's own controls, which are the
    // neutral values (a decoded picture carries no colour controls of its own).
    static Values defaults() { return {}; }
    // The current values take the default record's, and are written.
    void restoreDefaults();

    // The graph's colour balance for `values`: brightness moves the black level by
    // 2.19 code values per IRE (219 codes span 0 to 100 IRE), contrast and
    // saturation scale by value / 10000, hue turns by value / 180 half-turns, and
    // colour off is saturation 0. The neutral values give exactly the neutral balance.
    static MediaGraph::ColorBalance balanceOf(const Values &values);

private:
    void set(int &field, int value, int minimum, int maximum, const char *name);
    // Writes every value to the graph's picture while the graph is active.
    void write();

    QPointer<MediaGraph> m_graph;
    QMetaObject::Connection m_renderConnection;
    Values m_values;
};
