#include "panels/OverlayPanel.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QShowEvent>

#include "panels/OverlayEffect.h"
#include "panels/PanelHost.h"
#include "panels/PanelSurface.h"
#include "widgets/ErrorGuard.h"
#include "widgets/KeyPreview.h"
#include "widgets/VideoWindow.h"

namespace {

const QColor Lime(0, 255, 0);

} // namespace

OverlayPanel::OverlayPanel(PanelHost &host, const Style &style, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_host(host),
      m_placement(style.placement), m_closesOnDeactivation(style.closesOnDeactivation),
      m_surface(new PanelSurface(style.initialColor.isValid()
                                     ? style.initialColor
                                     : QApplication::palette().color(QPalette::Button),
                                 this)) {
    // Panels are hidden, never destroyed, when closed; the main window alone ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(style.title);
    setFixedSize(style.clientSize);
    m_surface->setGeometry(rect());

    QPalette colours = palette();
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        colours.setColor(role, Lime);
    colours.setColor(QPalette::Window, m_surface->color());
    setPalette(colours);
    setFont(panelFont(QStringLiteral("MS Sans Serif"), style.fontPixels));

    VideoWindow &video = host.videoWindow();
    m_surface->setGraphicsEffect(new OverlayEffect(m_surface, video));
    auto repaint = [this] {
        if (isVisible())
            m_surface->update();
    };
    connect(&video, &VideoWindow::frameChanged, m_surface, repaint);
    connect(&video, &VideoWindow::colorKeyChanged, m_surface, repaint);

    new KeyPreview(this, [this](std::uint16_t &key, TShiftState shift) { keyDown(key, shift); });
}

OverlayPanel::~OverlayPanel() = default;

void OverlayPanel::showPanel() {
    show(); // runs FormShow through showEvent when the panel was hidden
    raise();
    activateWindow();
}

void OverlayPanel::closePanel() {
    hide();
    closeStep();
}

QColor OverlayPanel::color() const {
    return m_surface->color();
}

void OverlayPanel::place() {
    VideoWindow &video = m_host.videoWindow();
    const QRect screen(video.mapToGlobal(QPoint(0, 0)), video.size());
    move(PanelGeometry::panelTopLeft(m_placement, screen, size()));
}

QFont OverlayPanel::panelFont(const QString &family, int pixels) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void OverlayPanel::placeCaption(QLabel *caption, int left, int top, int width, int height) {
    caption->setGeometry(left, top, std::max(width, caption->sizeHint().width()), height);
}

QWidget *OverlayPanel::surface() const {
    return m_surface;
}

void OverlayPanel::setColor(const QColor &color) {
    m_surface->setColor(color);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
    if (m_innerControl) {
        QPalette inner = m_innerControl->palette();
        inner.setColor(QPalette::Base, color);
        inner.setColor(QPalette::Window, color);
        m_innerControl->setPalette(inner);
    }
}

void OverlayPanel::applyColorKey() {
    const QColor key = m_host.videoWindow().colorKey();
    if (key.isValid())
        setColor(key);
}

void OverlayPanel::FormShow() {
    applyColorKey();
    place();
}

void OverlayPanel::keyDown(std::uint16_t &key, TShiftState) {
    if (key == VK::Escape)
        closePanel();
    else if (key == VK::Return && m_okButton)
        m_okButton->click();
}

void OverlayPanel::FormDeactivate() {
    closePanel();
}

void OverlayPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A failing step is reported and the panel is shown all the same.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void OverlayPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_closesOnDeactivation && isVisible() &&
        !isActiveWindow())
        guarded([this] { FormDeactivate(); });
}

void OverlayPanel::closeEvent(QCloseEvent *event) {
    // The window system's close request closes the panel like Esc does.
    event->accept();
    guarded([this] { closeStep(); });
}

void OverlayPanel::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    m_surface->update(); // the video beneath has changed
}
