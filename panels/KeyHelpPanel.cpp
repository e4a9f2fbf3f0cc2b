#include "panels/KeyHelpPanel.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>

#include "panels/PanelHost.h"
#include "widgets/VideoWindow.h"

namespace {

constexpr int Edge = 12;     // between the border and the lines
constexpr int Top = 28;      // the lines begin below the title
constexpr int Gap = 16;      // between the two columns
constexpr int Margin = 8;    // between the panel and the video window's edges
constexpr int Smallest = 80; // neither side shrinks below this

} // namespace

KeyHelpPanel::KeyHelpPanel(PanelHost &host, const QList<Line> &lines, QWidget *parent)
    : OverlayPanel(host, {.title = QStringLiteral("Keys"), .clientSize = QSize(Smallest, Smallest)},
                   parent),
      title(new QLabel(QStringLiteral("Keys"), surface())), scroller(new QScrollArea(surface())),
      keyColumn(new QLabel), actionColumn(new QLabel) {
    setObjectName(QStringLiteral("keyHelpPanel"));
    QStringList keyLines;
    QStringList actionLines;
    for (const auto &[keys, action] : lines) {
        keyLines << keys;
        actionLines << action;
    }
    auto *columns = new QWidget;
    for (QLabel *column : {keyColumn, actionColumn}) {
        column->setParent(columns);
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->setTextFormat(Qt::PlainText);
    }
    keyColumn->setText(keyLines.join(QLatin1Char('\n')));
    actionColumn->setText(actionLines.join(QLatin1Char('\n')));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::StrongFocus);
    // Placed in the panel first, so that the columns measure themselves in its font.
    scroller->setWidget(columns);
    keyColumn->adjustSize();
    actionColumn->adjustSize();
    actionColumn->move(keyColumn->width() + Gap, 0);
    // A little room after the longest text, before a scroll bar.
    columns->resize(actionColumn->geometry().right() + 1 + Gap / 2,
                    std::max(keyColumn->height(), actionColumn->height()));
    columns->setAutoFillBackground(false);
    setInnerControl(scroller);
    setColor(backdrop());
}

KeyHelpPanel::~KeyHelpPanel() = default;

QSize KeyHelpPanel::fullSize() const {
    const QSize lines = scroller->widget()->size();
    return {Edge + lines.width() + Edge, Top + lines.height() + Edge};
}

void KeyHelpPanel::fitToVideo() {
    const QSize video = host().videoWindow().size();
    const QSize full = fullSize();
    const int height = std::max(Smallest, std::min(full.height(), video.height() - 2 * Margin));
    // A scroll bar beside the lines takes room of its own.
    const int bar = height < full.height() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int width = std::max(Smallest, std::min(full.width() + bar, video.width() - 2 * Margin));
    setFixedSize(width, height);
    surface()->setGeometry(rect());
    title->adjustSize();
    title->move((width - title->width()) / 2, 8);
    scroller->setGeometry(Edge, Top, width - 2 * Edge, height - Top - Edge);
}

void KeyHelpPanel::showSteps() {
    fitToVideo();
    scroller->verticalScrollBar()->setValue(0);
    place();
}

bool KeyHelpPanel::eventFilter(QObject *watched, QEvent *event) {
    // Fitted before the frame places the panel anew.
    if (watched == &host().videoWindow() && event->type() == QEvent::Resize && isVisible())
        fitToVideo();
    return OverlayPanel::eventFilter(watched, event);
}
