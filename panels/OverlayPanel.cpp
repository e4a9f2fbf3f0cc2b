#include "panels/OverlayPanel.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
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
    : QWidget(parent ? parent : host.videoWindow().window()), m_host(host),
      m_placement(style.placement), m_closesOnDeactivation(style.closesOnDeactivation),
      m_surface(new PanelSurface(style.initialColor.isValid()
                                     ? style.initialColor
                                     : QApplication::palette().color(QPalette::Button),
                                 this)) {
    // Hidden until opened, also when the window it lies in is shown later.
    hide();
    setAccessibleName(style.title);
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
    // The video window changes windows when full screen is switched, and its size
    // when that window's does.
    video.installEventFilter(this);
    connect(&video, &VideoWindow::colorKeyChanged, m_surface, [this] { m_surface->update(); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *old, QWidget *now) { focusChanged(old, now); });

    auto *keys = new KeyPreview(
        this, [this](std::uint16_t &key, TShiftState shift) { keyDown(key, shift); });
    keys->setErrorBox(host.errorBox());
}

ErrorBox &OverlayPanel::errorBox() const {
    return m_host.errorBox();
}

OverlayPanel::~OverlayPanel() {
    // Deleting the controls moves the focus: the panel no longer answers.
    disconnect(m_focusWatch);
    qApp->removeEventFilter(this);
}

void OverlayPanel::showPanel() {
    followVideoWindow();
    show(); // runs showSteps through showEvent when the panel was hidden
    raise();
    window()->activateWindow();
    // The show steps may have chosen the control to focus.
    if (!holds(window()->focusWidget()))
        takeFocus();
}

void OverlayPanel::takeFocus() {
    // The first control that takes Tab gets the focus, as in a window just activated.
    for (QWidget *w = nextInFocusChain(); w != this && holds(w); w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    setFocus(Qt::ActiveWindowFocusReason);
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
    QWidget *layer = parentWidget();
    const QRect area(layer ? video.mapTo(layer, QPoint(0, 0)) : video.mapToGlobal(QPoint(0, 0)),
                     video.size());
    move(PanelGeometry::panelTopLeft(m_placement, area, size()));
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

void OverlayPanel::setInnerControl(QWidget *control) {
    m_innerControl = control;
    // A list's viewport filling itself counts as opaque, so the window would not paint
    // the picture beneath it; the surface's own background stands in for it.
    if (auto *list = qobject_cast<QAbstractScrollArea *>(control))
        list->viewport()->setAutoFillBackground(false);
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

void OverlayPanel::showSteps() {
    applyColorKey();
    place();
}

void OverlayPanel::keyDown(std::uint16_t &key, TShiftState) {
    if (key == VK::Escape)
        closePanel();
    else if (key == VK::Return && m_okButton)
        m_okButton->click();
}

void OverlayPanel::deactivationStep() {
    closePanel();
}

void OverlayPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Clicks anywhere in the program are watched only while the panel is open, and
    // never while a panel's own controls are still being made.
    qApp->installEventFilter(this);
    // A failing step is reported and the panel is shown all the same. Moving into
    // another window shows the open panel again without them.
    if (!event->spontaneous() && !m_moving)
        guarded(errorBox(), [this] { showSteps(); });
}

void OverlayPanel::hideEvent(QHideEvent *event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

void OverlayPanel::closeEvent(QCloseEvent *event) {
    // A close request closes the panel like Esc does.
    event->accept();
    guarded(errorBox(), [this] { closeStep(); });
}

bool OverlayPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_host.videoWindow()) {
        if (event->type() == QEvent::ParentChange)
            followVideoWindow();
        else if (event->type() == QEvent::Resize && isVisible())
            place();
    }
    if (event->type() == QEvent::MouseButtonPress && isVisible() && watched->isWidgetType()) {
        auto *receiver = static_cast<QWidget *>(watched);
        // A click on the panel activates it, as a click on a window would, so that its
        // keys answer even where the control under the pointer takes no focus.
        if (holds(receiver) && !holds(QApplication::focusWidget()))
            takeFocus();
        // A click elsewhere, even on a control that takes no focus, closes the panel;
        // the click itself goes on.
        else if (m_closesOnDeactivation &&
                 !clickedInside(receiver,
                                static_cast<QMouseEvent *>(event)->globalPosition().toPoint()))
            deactivate();
    }
    return false;
}

void OverlayPanel::followVideoWindow() {
    QWidget *layer = m_host.videoWindow().window();
    if (layer == parentWidget())
        return;
    const bool open = isVisible();
    m_moving = true;
    setParent(layer);
    if (open) {
        place();
        show();
        raise();
    }
    m_moving = false;
}

void OverlayPanel::focusChanged(QWidget *old, QWidget *now) {
    // The focus leaving the panel: to another control, another window of the
    // program, or out of the program (none).
    if (m_closesOnDeactivation && !m_moving && isVisible() && holds(old) && !holds(now))
        deactivate();
}

bool OverlayPanel::holds(const QWidget *widget) const {
    return widget && (widget == this || isAncestorOf(widget));
}

bool OverlayPanel::clickedInside(const QWidget *receiver, QPoint global) const {
    // A press the panel leaves unhandled travels on to the window beneath it: the
    // place of the press tells, not the receiver.
    return receiver->window() == window() && rect().contains(mapFromGlobal(global));
}

void OverlayPanel::deactivate() {
    guarded(errorBox(), [this] { deactivationStep(); });
}
