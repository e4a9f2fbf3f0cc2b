#pragma once

#include <cstdint>

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

#include "panels/PanelGeometry.h"
#include "widgets/VirtualKeys.h"

class ErrorBox;
class PanelHost;
class PanelSurface;
class QAbstractButton;
class QLabel;

// The frame shared by the overlay panels: a widget of a fixed pixel size laid
// over the video window inside the window that shows it (the main window, or the
// full-screen window: the panel moves with the video window), with lime texts
// and border and its background in the video window's colour key, which is left
// unpainted so that the live picture shows through. Being part of that window,
// it is placed and stacked the same way on every window system. It sees every
// key before its focused control (Esc closes, Enter clicks the OK button), opens
// over the video window and, unless told otherwise, closes as soon as the focus
// leaves it (another window, or a control outside it) or a click lands outside
// it. Created once and hidden; closing only hides it. GUI thread only.
class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    struct Style {
        // The panel's name: never shown (the panel has no caption bar); it names the
        // panel for accessibility tools.
        QString title{};
        QSize clientSize;
        PanelGeometry::Placement placement = PanelGeometry::Placement::Centred;
        bool closesOnDeactivation = true;
        // The background until the panel is first coloured; invalid: the button face.
        QColor initialColor{};
        // Character height of the panel's "MS Sans Serif" font.
        int fontPixels = 11;
    };

    // `host` and its video window must exist already and outlive the panel. The panel
    // lies in the window that shows the video window; `parent`, when given, is only
    // where it waits until it first opens.
    OverlayPanel(PanelHost &host, const Style &style, QWidget *parent = nullptr);
    ~OverlayPanel() override;

    // Opening: a hidden panel runs showSteps as it becomes visible; a visible one
    // is only brought to the front.
    void showPanel();
    // Closing: hides the panel, then runs the close step (also when it was hidden).
    // A failing close step has already left the panel hidden.
    void closePanel();

    // The panel's background colour.
    QColor color() const;
    // Moves the panel to its place on the host's video window.
    void place();
    // The panel's top-left corner in screen pixels.
    QPoint screenPos() const { return mapToGlobal(QPoint(0, 0)); }

    // A font of `family` (a sans face where that is missing), `pixels` high, drawn
    // without anti-aliasing so texts keep sharp edges over the video.
    static QFont panelFont(const QString &family, int pixels);
    // Where the errors of the panel's handlers are shown: the host's error box.
    ErrorBox &errorBox() const;

protected:
    PanelHost &host() const { return m_host; }
    // The parent of the panel's controls; it fills the client area.
    QWidget *surface() const;
    // The control whose background takes the panel's colour with it.
    void setInnerControl(QWidget *control);
    // The button Enter clicks; none by default.
    void setOkButton(QAbstractButton *button) { m_okButton = button; }
    // The background of the panel, of its inner control and of the border's fill.
    void setColor(const QColor &color);
    // Colours the panel with the video window's current colour key; nothing
    // changes while the video window has none.
    void applyColorKey();
    // Places a caption at its design rectangle, widened to its text where the
    // face standing in for the panel's font is wider.
    static void placeCaption(QLabel *caption, int left, int top, int width, int height);

    // The show steps: colour key, then placement. Panels with a fill step run it
    // after these.
    virtual void showSteps();
    // Esc closes; Enter clicks the OK button. No key is consumed.
    virtual void keyDown(std::uint16_t &key, TShiftState shift);
    virtual void deactivationStep();
    // Runs after each closing; nothing by default.
    virtual void closeStep() {}

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the panel into the window that now shows the video window, keeping it
    // open (without the show steps) when it was.
    void followVideoWindow();
    void focusChanged(QWidget *old, QWidget *now);
    // Focuses the first control that takes Tab, else the panel itself.
    void takeFocus();
    // Whether `widget` is the panel or lies inside it.
    bool holds(const QWidget *widget) const;
    // Whether a press at `global` (screen pixels) received by `receiver` lands on the panel.
    bool clickedInside(const QWidget *receiver, QPoint global) const;
    void deactivate();

    PanelHost &m_host;
    PanelGeometry::Placement m_placement;
    bool m_closesOnDeactivation;
    PanelSurface *m_surface;
    QWidget *m_innerControl = nullptr;
    QAbstractButton *m_okButton = nullptr;
    bool m_moving = false;
    QMetaObject::Connection m_focusWatch;
};
