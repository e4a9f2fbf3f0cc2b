#pragma once

#include <cstdint>
#include <functional>

#include <QListView>
#include <QStyle>

#include "widgets/ErrorGuard.h"
#include "widgets/VirtualKeys.h"

class QPainter;

// The list control of the overlay panels: single selection, rows of one fixed
// height drawn by the owner, no frame. Only the rows in view are drawn, so long
// lists cost nothing extra. The owner's handlers are entered through the error
// guard. GUI thread only.
class PanelListBox : public QListView {
    Q_OBJECT
public:
    // Draws row `index` into `rect`; the list adds the focus rectangle afterwards.
    using DrawItem =
        std::function<void(QPainter &canvas, int index, const QRect &rect, QStyle::State state)>;
    // Sees each key before the list; setting `key` to 0 consumes it.
    using KeyDown = std::function<void(std::uint16_t &key, TShiftState shift)>;

    explicit PanelListBox(QWidget *parent);
    ~PanelListBox() override;

    void setOwnerDraw(int rowHeight, DrawItem drawItem);
    void setOnKeyDown(KeyDown handler) { m_onKeyDown = std::move(handler); }
    // Called after the list has handled a double click anywhere on it.
    void setOnDoubleClick(std::function<void()> handler) { m_onDoubleClick = std::move(handler); }
    // Where the errors of its key and double-click handlers are shown; the standard
    // error box until set.
    void setErrorBox(ErrorBox &box) { m_errorBox = &box; }
    ErrorBox &errorBox() const { return *m_errorBox; }

    // The selected row, -1 for none.
    int itemIndex() const;
    // Selects `index` (and makes it the focused row, in view); -1 clears the selection.
    void setItemIndex(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    KeyDown m_onKeyDown;
    std::function<void()> m_onDoubleClick;
    ErrorBox *m_errorBox = &ErrorBox::standard();
};
