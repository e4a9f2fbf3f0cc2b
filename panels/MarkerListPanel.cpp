/*
 * Shows markers and file chapters as plain text lines in one list, and turns the selected row back
 * into a position to seek to. Rows carry no link to their records: a row number is matched against
 * the marker count and the chapter list, so the lines must be refilled whenever either changes.
 * Renaming lays a line editor over a marker's row; m_editedRow says whether an edit is open, and
 * keys, closing and refilling all respect it. A checked name goes out through the rename callback,
 * and the row is then rebuilt from the marker list.
 */
#include "panels/MarkerListPanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStringListModel>
#include <QTimer>

#include "core/Errors.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "markers/MarkerName.h"
#include "panels/FlatButton.h"
#include "panels/PanelHost.h"
#include "panels/PanelListBox.h"
#include "widgets/ErrorGuard.h"

namespace {

constexpr int RowHeight = 13;
// The file's own chapters stand apart from the markers in a colour of their own.
const QColor ChapterColour(0, 224, 255);
// The key that edits a name, as in a file manager.
constexpr std::uint16_t EditKey = 0x71; // F2

} // namespace

MarkerListPanel::MarkerListPanel(PanelHost &host, const MarkerList &markers, QWidget *parent)
    : OverlayPanel(host, {.title = QStringLiteral("Marker List"), .clientSize = QSize(318, 292)},
                   parent),
      title(new QLabel(QStringLiteral("Marker List"), surface())),
      hint(new QLabel(QStringLiteral("You can set Marker with CRTL+[NUMBER]-Key (Ex.:CTRL-1).\n"
                                     "You can go to Marker position with then [NUMBER]-Key\n"
                                     "The last Position is stored in Marker 0."),
                      surface())),
      lineList(new PanelListBox(surface())),
      okButton(new FlatButton(QStringLiteral("OK"), surface())), notice(new QLabel(surface())),
      m_markers(markers), m_lines(new QStringListModel(this)),
      m_nameEditor(new QLineEdit(lineList->viewport())), m_slowClick(new QTimer(this)) {
    setObjectName(QStringLiteral("markerListPanel"));
    title->setFont(panelFont(QStringLiteral("Verdana"), 16));
    placeCaption(title, 96, 8, 90, 18);
    hint->setGeometry(10, 28, 293, 39);
    lineList->setGeometry(19, 72, 274, 171);
    okButton->setGeometry(98, 254, 121, 25);
    notice->setGeometry(19, 243, 274, 11);
    m_nameEditor->hide();
    // A marker name holds 30 characters; a longer paste is cut, with the notice, on Enter.
    m_nameEditor->setFrame(false);
    // Reached only through F2 or a slow click: the list stays the only tab stop.
    m_nameEditor->setFocusPolicy(Qt::ClickFocus);
    m_slowClick->setSingleShot(true);
    // Waits a little longer than a double click can take, so with an interval of 400 ms the editor
    // opens after 450 ms, and a second press in time can still stop it.
    m_slowClick->setInterval(QApplication::doubleClickInterval() + 50);
    connectGuarded(m_slowClick, &QTimer::timeout, this, [this] { beginNameEdit(); });
    // The list's viewport receives the mouse presses, so the slow click has to be watched there.
    lineList->viewport()->installEventFilter(this);

    lineList->setModel(m_lines);
    lineList->setOwnerDraw(
        RowHeight, [this](QPainter &canvas, int index, const QRect &rect, QStyle::State state) {
            drawMarkerRow(canvas, index, rect, state);
        });
    lineList->setOnDoubleClick([this] { lineListDoubleClicked(); });
    lineList->setErrorBox(host.errorBox());
    setInnerControl(lineList);
    setOkButton(okButton);

    connectGuarded(okButton, &QAbstractButton::clicked, this, [this] { okClicked(); });
}

MarkerListPanel::~MarkerListPanel() = default;

// An open edit is dropped first, since its row number may stand for another marker after the
// refill. Lines are added one at a time, so those already listed stay if a later time text fails.
void MarkerListPanel::FillList() {
    endNameEdit(false);
    m_lines->setStringList({});
    lineList->setItemIndex(-1);
    auto addLine = [this](const QString &line) {
        const int row = m_lines->rowCount();
        m_lines->insertRows(row, 1);
        m_lines->setData(m_lines->index(row), line);
    };
    // The time text and the name are filled in by one arg() call, so a name that itself contains
    // "%3" is shown as typed.
    for (int i = 0; i < m_markers.count(); ++i) {
        const Marker &marker = m_markers.at(i);
        addLine(QStringLiteral("%1  %2  %3")
                    .arg(marker.number())
                    .arg(host().TimeText(marker.position()), marker.name()));
    }
    // Without chapters there is no heading line either, which okClicked() takes into account.
    if (m_chapters.isEmpty())
        return;
    addLine(QStringLiteral("Chapters of the file:"));
    for (qsizetype i = 0; i < m_chapters.size(); ++i)
        addLine(QStringLiteral("C%1  %2  %3")
                    .arg(i + 1)
                    .arg(host().TimeText(m_chapters.at(i).position), m_chapters.at(i).name));
}

// A hidden panel needs no refill, because showSteps() fills the list at each opening.
void MarkerListPanel::MarkersReplaced() {
    if (isVisible())
        FillList();
}

void MarkerListPanel::setChapters(const QList<Chapter> &chapters) {
    m_chapters = chapters;
    if (isVisible())
        FillList();
}

// With 3 markers and 2 chapters, rows 0 to 2 are markers, row 3 is the heading and rows 4 and 5
// are chapters; row 5 gives 5 - 3 - 1 = chapter index 1. The heading, or no selection, closes the
// panel without seeking. An exception leaves the panel open, as closePanel() is not reached.
void MarkerListPanel::okClicked() {
    const int selected = lineList->itemIndex();
    if (selected >= 0) {
        const qsizetype chapter = selected - chapterHeadingRow() - 1;
        if (selected < m_markers.count())
            host().SetPosition(m_markers.at(selected).position());
        else if (chapter >= 0 && chapter < m_chapters.size())
            host().SetPosition(m_chapters.at(chapter).position);
        else if (m_chapters.isEmpty() || selected != chapterHeadingRow())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(selected));
    }
    closePanel();
}

int MarkerListPanel::chapterHeadingRow() const {
    return m_markers.count();
}

bool MarkerListPanel::editingName() const {
    return m_editedRow >= 0;
}

// Runs from F2 and from the slow-click timer, so the selection is checked afresh; the chapter
// heading and the chapters lie past the marker count and are ignored.
void MarkerListPanel::beginNameEdit() {
    const int row = lineList->itemIndex();
    if (row < 0 || row >= m_markers.count())
        return;
    if (m_markers.at(row).number() == 0) {
        notice->setText(QStringLiteral("Marker 0 keeps its name"));
        return;
    }
    m_editedRow = row;
    notice->clear();
    // The editor is a child of the viewport, so the row's rectangle can be used as it is.
    m_nameEditor->setGeometry(lineList->visualRect(m_lines->index(row)));
    m_nameEditor->setText(m_markers.at(row).name());
    m_nameEditor->selectAll();
    m_nameEditor->show();
    m_nameEditor->setFocus();
}

// A refused name returns while m_editedRow is still set, which keeps the editor open; so does an
// exception from the callback. Otherwise the edit is marked as ended before focus moves and the
// editor hides.
void MarkerListPanel::endNameEdit(bool keep) {
    if (!editingName())
        return;
    const int row = m_editedRow;
    if (keep) {
        const MarkerNameCheck check = checkMarkerName(m_nameEditor->text());
        notice->setText(check.message);
        if (check.outcome == MarkerNameCheck::Outcome::Refused)
            return;
        if (m_onRename)
            m_onRename(row, check.name);
    }
    m_editedRow = -1;
    // The focus goes back to the list first: hiding the focused editor would hand it
    // on to the next control, possibly outside the panel, which closes it.
    lineList->setFocus();
    m_nameEditor->hide();
    // The count is checked again because the callback has run since the row was chosen. The line
    // is rebuilt from the marker, not from the typed text, so it shows what was really stored.
    if (!keep || row >= m_markers.count())
        return;
    const Marker &marker = m_markers.at(row);
    m_lines->setData(m_lines->index(row),
                     QStringLiteral("%1  %2  %3")
                         .arg(marker.number())
                         .arg(host().TimeText(marker.position()), marker.name()));
}

void MarkerListPanel::keyDown(std::uint16_t &key, TShiftState shift) {
    if (editingName()) {
        // The editor takes every key; Enter and Esc end the edit, not the panel.
        if (key == VK::Return || key == VK::Escape) {
            endNameEdit(key == VK::Return);
            key = 0;
        }
        return;
    }
    // F2 is used up here even when the selected line cannot be renamed.
    if (key == EditKey) {
        beginNameEdit();
        key = 0;
        return;
    }
    OverlayPanel::keyDown(key, shift);
}

// A pending slow click must not open the editor on a closed panel. An unfinished edit is dropped,
// also when the panel closes through OK.
void MarkerListPanel::closeStep() {
    m_slowClick->stop();
    endNameEdit(false);
    notice->clear();
    OverlayPanel::closeStep();
}

bool MarkerListPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A second click on the line already selected, not part of a double click.
            const auto *press = static_cast<QMouseEvent *>(event);
            // The filter sees the press before the list does, so itemIndex() is still the earlier
            // selection; a first click on another line therefore never starts the timer.
            const int row = lineList->indexAt(press->position().toPoint()).row();
            if (press->button() == Qt::LeftButton && row >= 0 && row == lineList->itemIndex() &&
                !editingName())
                m_slowClick->start();
            else
                m_slowClick->stop();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_slowClick->stop();
        }
    }
    return OverlayPanel::eventFilter(watched, event);
}

// Goes through the button, so the seek runs under the same error guard as a click on OK.
void MarkerListPanel::lineListDoubleClicked() {
    if (lineList->itemIndex() >= 0)
        okButton->click();
}

void MarkerListPanel::drawMarkerRow(QPainter &canvas, int index, const QRect &rect,
                                    QStyle::State state) {
    // A list box's own drawing: the selected line in the highlight colours.
    const bool selected = state.testFlag(QStyle::State_Selected);
    const QPalette &colours = lineList->palette();
    // An unselected row is filled with the panel's own colour; when that is the colour key,
    // OverlayEffect clears those pixels and the video shows through.
    canvas.fillRect(rect, selected ? colours.color(QPalette::Highlight) : color());
    canvas.setFont(lineList->font());
    // The comparison includes the heading itself, so it shares the chapters' colour.
    const QColor text =
        index >= chapterHeadingRow() ? ChapterColour : colours.color(QPalette::Text);
    canvas.setPen(selected ? colours.color(QPalette::HighlightedText) : text);
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    m_lines->stringList().at(index));
}

// Focus is given before the fill, so the list answers keys even if filling fails, and showPanel()
// then finds the focus already inside the panel.
void MarkerListPanel::showSteps() {
    OverlayPanel::showSteps();
    lineList->setFocus();
    FillList();
}
