#include "panels/PanelListBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "widgets/ErrorGuard.h"

namespace {

// Hands row drawing to the owner and draws the focus rectangle on top; the
// selected row gets no highlight of its own.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(int rowHeight, PanelListBox::DrawItem draw, QObject *parent)
        : QStyledItemDelegate(parent), m_rowHeight(rowHeight), m_draw(std::move(draw)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        painter->save();
        painter->setClipRect(option.rect);
        m_draw(*painter, index.row(), option.rect, option.state);
        painter->restore();
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // Rows span the view's width whatever width is asked for here.
        return {1, m_rowHeight};
    }

private:
    int m_rowHeight;
    PanelListBox::DrawItem m_draw;
};

} // namespace

PanelListBox::PanelListBox(QWidget *parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

PanelListBox::~PanelListBox() = default;

void PanelListBox::setOwnerDraw(int rowHeight, DrawItem drawItem) {
    QAbstractItemDelegate *old = itemDelegate();
    setItemDelegate(new OwnerDrawDelegate(rowHeight, std::move(drawItem), this));
    if (old && old->parent() == this)
        delete old;
}

int PanelListBox::itemIndex() const {
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void PanelListBox::setItemIndex(int index) {
    if (!model())
        return;
    const QModelIndex row = model()->index(index, 0);
    if (!row.isValid()) {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    scrollTo(row);
}

void PanelListBox::keyPressEvent(QKeyEvent *event) {
    std::uint16_t key = virtualKeyOf(*event);
    if (key != 0 && m_onKeyDown) {
        guarded(errorBox(), [&] { m_onKeyDown(key, shiftStateOf(*event)); });
        if (key == 0) {
            event->accept();
            return;
        }
    }
    // With nothing selected, an arrow key first selects the row that holds the focus
    // frame (the view puts it on the first row as it takes the focus) rather than
    // moving past it, so Down picks the first line of a list just opened.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && itemIndex() < 0 &&
        currentIndex().isValid()) {
        setItemIndex(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
    // Every key that moves the focus frame (Home, End, the page keys, a typed
    // character) selects the row it lands on, as the arrows do, so Enter acts on it.
    if (currentIndex().isValid() && itemIndex() != currentIndex().row())
        setItemIndex(currentIndex().row());
}

void PanelListBox::mouseDoubleClickEvent(QMouseEvent *event) {
    QListView::mouseDoubleClickEvent(event);
    if (m_onDoubleClick)
        guarded(errorBox(), m_onDoubleClick);
}

void PanelListBox::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // Scrolling moves the drawn rows, but the video that shows through their
    // background stays where it is: everything is drawn again.
    viewport()->update();
}
