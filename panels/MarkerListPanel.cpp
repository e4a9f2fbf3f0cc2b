#include "panels/MarkerListPanel.h"

#include <QLabel>
#include <QPainter>
#include <QStringListModel>

#include "core/Errors.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "panels/FlatButton.h"
#include "panels/PanelHost.h"
#include "panels/PanelListBox.h"
#include "widgets/ErrorGuard.h"

namespace {

constexpr int RowHeight = 13;

} // namespace

MarkerListPanel::MarkerListPanel(PanelHost &host, const MarkerList &markers, QWidget *parent)
    : OverlayPanel(host, {.title = QStringLiteral("Marker List"), .clientSize = QSize(318, 292)},
                   parent),
      title(new QLabel(QStringLiteral("Marker List"), surface())),
      hint(new QLabel(QStringLiteral("You can set Marker with CRTL+[NUMBER]-Key (Ex.:CTRL-1).\n"
                                     "You can go to Marker position with then [NUMBER]-Key\n"
                                     "The last Position is stored in Marker 0."),
                      surface())),
      lstMarker(new PanelListBox(surface())),
      BtnOK(new FlatButton(QStringLiteral("OK"), surface())), m_markers(markers),
      m_lines(new QStringListModel(this)) {
    setObjectName(QStringLiteral("markerListPanel"));
    title->setFont(panelFont(QStringLiteral("Verdana"), 16));
    placeCaption(title, 96, 8, 90, 18);
    hint->setGeometry(10, 28, 293, 39);
    lstMarker->setGeometry(19, 72, 274, 171);
    BtnOK->setGeometry(98, 254, 121, 25);

    lstMarker->setModel(m_lines);
    lstMarker->setOwnerDraw(
        RowHeight, [this](QPainter &canvas, int index, const QRect &rect, QStyle::State state) {
            lstMarkerDrawItem(canvas, index, rect, state);
        });
    lstMarker->setOnDblClick([this] { lstMarkerDblClick(); });
    setInnerControl(lstMarker);
    setOkButton(BtnOK);

    connectGuarded(BtnOK, &QAbstractButton::clicked, this, [this] { BtnOKClick(); });
}

MarkerListPanel::~MarkerListPanel() = default;

void MarkerListPanel::FillList() {
    m_lines->setStringList({});
    lstMarker->setItemIndex(-1);
    for (int i = 0; i < m_markers.count(); ++i) {
        const Marker &marker = m_markers.at(i);
        const QString line = QStringLiteral("%1  %2  %3")
                                 .arg(marker.number())
                                 .arg(host().TimeText(marker.position()), marker.name());
        const int row = m_lines->rowCount();
        m_lines->insertRows(row, 1);
        m_lines->setData(m_lines->index(row), line);
    }
}

void MarkerListPanel::MarkersReplaced() {
    if (isVisible())
        FillList();
}

void MarkerListPanel::BtnOKClick() {
    const int selected = lstMarker->itemIndex();
    if (selected >= 0) {
        if (selected >= m_markers.count())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(selected));
        host().SetPosition(m_markers.at(selected).position());
    }
    closePanel();
}

void MarkerListPanel::lstMarkerDblClick() {
    if (lstMarker->itemIndex() >= 0)
        BtnOK->click();
}

void MarkerListPanel::lstMarkerDrawItem(QPainter &canvas, int index, const QRect &rect,
                                        QStyle::State state) {
    // A list box's own drawing: the selected line in the highlight colours.
    const bool selected = state.testFlag(QStyle::State_Selected);
    const QPalette &colours = lstMarker->palette();
    canvas.fillRect(rect, selected ? colours.color(QPalette::Highlight) : color());
    canvas.setFont(lstMarker->font());
    canvas.setPen(selected ? colours.color(QPalette::HighlightedText)
                           : colours.color(QPalette::Text));
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    m_lines->stringList().at(index));
}

void MarkerListPanel::FormShow() {
    OverlayPanel::FormShow();
    lstMarker->setFocus();
    FillList();
}
