/*
 * Keeps one record of picture settings and turns it into a media graph's colour balance. The
 * integer setters go through one range check, and every change sends the whole record rather than
 * the changed field. Attaching a graph and each video it renders send it again, so values set
 * while no graph is active still reach the picture later.
 */
#include "video/ColorControl.h"

#include "core/Errors.h"

namespace {

constexpr double CodesPerIre = 2.19;       // 219 code values span 0 to 100 IRE
constexpr double BalanceBrightness = 255.; // videobalance's brightness 1 is 255 codes

} // namespace

ColorControl::ColorControl(QObject *parent) : QObject(parent) {}

void ColorControl::setFilterGraph(MediaGraph *graph) {
    // Otherwise the previous graph's renders would keep triggering writes to the new one.
    disconnect(m_renderConnection);
    m_graph = graph;
    // Every newly rendered video takes the values in force.
    if (graph)
        m_renderConnection = connect(graph, &MediaGraph::videoRendered, this, [this] { write(); });
    write();
}

// `field` refers into m_values, so write() sees the stored value.
void ColorControl::set(int &field, int value, int minimum, int maximum, const char *name) {
    if (value < minimum || value > maximum)
        throw Exception(QStringLiteral("%1 %2 is outside %3..%4")
                            .arg(QLatin1String(name))
                            .arg(value)
                            .arg(minimum)
                            .arg(maximum));
    field = value;
    write();
}

void ColorControl::setBrightness(int value) {
    set(m_values.brightness, value, 0, 10000, "Brightness");
}

void ColorControl::setContrast(int value) {
    set(m_values.contrast, value, 0, 20000, "Contrast");
}

void ColorControl::setHue(int value) {
    set(m_values.hue, value, -180, 180, "Hue");
}

void ColorControl::setSaturation(int value) {
    set(m_values.saturation, value, 0, 20000, "Saturation");
}

void ColorControl::setSharpness(int value) {
    set(m_values.sharpness, value, 0, 10, "Sharpness");
}

void ColorControl::setGamma(int value) {
    set(m_values.gamma, value, 1, 500, "Gamma");
}

void ColorControl::setColorEnable(bool on) {
    m_values.colorEnable = on;
    write();
}

void ColorControl::restoreDefaults() {
    m_values = defaults();
    write();
}

MediaGraph::ColorBalance ColorControl::balanceOf(const Values &values) {
    MediaGraph::ColorBalance balance;
    // 750 gives 0; 10000 is 92.5 IRE above it, 202.6 codes, so about 0.79; 0 gives about -0.064.
    balance.brightness =
        (values.brightness - defaults().brightness) / 100. * CodesPerIre / BalanceBrightness;
    balance.contrast = values.contrast / 10000.;
    balance.hue = values.hue / 180.;
    // Colour off leaves the stored saturation alone, so it returns with colour.
    balance.saturation = values.colorEnable ? values.saturation / 10000. : 0.;
    return balance;
}

void ColorControl::write() {
    // The QPointer turns null when the graph is destroyed.
    if (m_graph && m_graph->active())
        m_graph->setColorBalance(balanceOf(m_values));
}
