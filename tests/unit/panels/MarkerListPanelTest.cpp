/*
 * Covers the panel that lists the markers as text lines and seeks to the one picked. Opening fills
 * the lines from the marker list, one line per marker in list order, so a line's index is also the
 * index of its marker. OK, Enter or a double click takes the selected line back to the marker
 * list, seeks and closes. The lines are a snapshot: a change to the markers reaches an open panel
 * only through MarkersReplaced(). Conversion and index errors arrive in the recorder, which stands
 * in for the error box.
 */
#include "panels/MarkerListPanel.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "TestTimes.h"
#include "fakes/ErrorBoxRecorder.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "panels/FlatButton.h"
#include "panels/PanelListBox.h"
#include "unit/panels/FakePanelHost.h"

namespace {

const QColor key(16, 0, 16);

class MarkerListPanelTest : public ::testing::Test {
protected:
    MarkerListPanelTest() {
        host.play(Qt::blue);
        host.timeFormat.hourLeadingZero = false;
    }

    QStringList lines() const {
        QStringList all;
        QAbstractItemModel *model = form.lineList->model();
        for (int row = 0; row < model->rowCount(); ++row)
            all << model->index(row, 0).data().toString();
        return all;
    }

    // Declaration order counts: host refers to boxes, and form is built on host and markers, so
    // form must come last and be destroyed first.
    ErrorBoxRecorder boxes;
    MarkerList markers;
    FakePanelHost host{boxes};
    MarkerListPanel form{host, markers};
};

TEST_F(MarkerListPanelTest, ControlsSitWhereTheLayoutPutsThem) {
    EXPECT_EQ(form.size(), QSize(318, 292));
    EXPECT_EQ(form.title->text(), QStringLiteral("Marker List"));
    EXPECT_EQ(form.title->pos(), QPoint(96, 8));
    EXPECT_EQ(form.title->font().pixelSize(), 16);
    EXPECT_EQ(form.hint->text(),
              QStringLiteral("You can set Marker with CRTL+[NUMBER]-Key (Ex.:CTRL-1).\n"
                             "You can go to Marker position with then [NUMBER]-Key\n"
                             "The last Position is stored in Marker 0."));
    EXPECT_EQ(form.hint->geometry(), QRect(10, 28, 293, 39));
    EXPECT_EQ(form.lineList->geometry(), QRect(19, 72, 274, 171));
    EXPECT_EQ(form.lineList->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(form.okButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.okButton->geometry(), QRect(98, 254, 121, 25));
    EXPECT_EQ(tabOrder(&form), QList<QWidget *>{form.lineList});
}

TEST_F(MarkerListPanelTest, ListsTheMarkersInListOrderWithNothingSelected) {
    markers.set(3, QStringLiteral("0:01:23"), 83 * Second);
    // 5.4 s loses its fraction and is listed as 0:00:05.
    markers.set(1, QStringLiteral("intro"), 5 * Second + 4'000'000);
    markers.set(0, QStringLiteral("Last Position"), 61 * Second);
    markers.set(5, QStringLiteral("0:00:02"), 2 * Second);
    // 3723 s is 3600 + 120 + 3, hence 1:02:03 in the line and 37230000000 in the seek below.
    markers.set(12, QStringLiteral("from a file"), 3723 * Second);
    form.showPanel();
    // Centre (420, 290) less half of 318 x 292 gives (261, 144).
    EXPECT_EQ(form.screenPos(), QPoint(100 + 320 - 159, 50 + 240 - 146));
    EXPECT_EQ(form.lineList->palette().color(QPalette::Base), key);
    EXPECT_EQ(lines(),
              QStringList({"3  0:01:23  0:01:23", "1  0:00:05  intro", "0  0:01:01  Last Position",
                           "5  0:00:02  0:00:02", "12  1:02:03  from a file"}));
    EXPECT_EQ(form.lineList->itemIndex(), -1);
    ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }));
    EXPECT_TRUE(form.lineList->hasFocus());

    // A marker above 9, which no key reaches, is reached here.
    form.lineList->setItemIndex(4);
    pressKey(form.lineList, Qt::Key_Return);
    EXPECT_EQ(host.seeks(), QStringList{"SetPosition 37230000000"});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MarkerListPanelTest, OkAndEnterWithNothingSelectedOnlyClose) {
    markers.set(2, QStringLiteral("0:00:02"), 2 * Second);
    // The unary plus turns each lambda into a plain function pointer, as the braced list needs
    // elements of one type.
    for (auto close : {+[](MarkerListPanel &f) { f.okButton->click(); },
                       +[](MarkerListPanel &f) { pressKey(f.lineList, Qt::Key_Return); }}) {
        form.showPanel();
        close(form);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_TRUE(host.seeks().isEmpty());
}

TEST_F(MarkerListPanelTest, DoubleClickOnALineSeeksBelowTheLinesDoesNothing) {
    markers.set(0, QStringLiteral("Last Position"), 61 * Second);
    form.showPanel();
    // With one marker there is one line; 65 pixels down is below it, while y = 6 further on hits
    // it.
    doubleClickAt(form.lineList, QPoint(20, 13 * 5));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(host.seeks().isEmpty());
    doubleClickAt(form.lineList, QPoint(20, 6));
    EXPECT_EQ(host.seeks(), QStringList{"SetPosition 610000000"});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MarkerListPanelTest, DownPicksTheFirstLineOfTheListJustOpened) {
    markers.set(3, QStringLiteral("0:00:03"), 3 * Second);
    markers.set(0, QStringLiteral("Last Position"), 4 * Second);
    form.showPanel();
    ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }));
    pressKey(form.lineList, Qt::Key_Down);
    EXPECT_EQ(form.lineList->itemIndex(), 0);
    pressKey(form.lineList, Qt::Key_Down);
    EXPECT_EQ(form.lineList->itemIndex(), 1);
    pressKey(form.lineList, Qt::Key_Up);
    pressKey(form.lineList, Qt::Key_Return);
    EXPECT_EQ(host.seeks(), QStringList{"SetPosition 30000000"});
}

TEST_F(MarkerListPanelTest, AnEmptyListOnlyCloses) {
    form.showPanel();
    EXPECT_TRUE(lines().isEmpty());
    doubleClickAt(form.lineList, QPoint(20, 6));
    EXPECT_TRUE(form.isVisible());
    pressKey(form.lineList, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(host.seeks().isEmpty());
}

TEST_F(MarkerListPanelTest, AMarkerWithoutATimeTextStopsTheFillingWithTheError) {
    markers.set(1, QStringLiteral("a"), Second);
    // 24 h has no time text, so the filling ends at the second marker. The third is left out
    // although its own time is valid, and the line before stays.
    markers.set(2, QStringLiteral("b"), 24 * 3600 * Second);
    markers.set(3, QStringLiteral("c"), 3 * Second);
    form.showPanel();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(lines(), QStringList{"1  0:00:01  a"});
    EXPECT_EQ(boxes.messages, QStringList{"Ungültiges Argument zum Codieren der Uhrzeit"});
}

TEST_F(MarkerListPanelTest, OpenTheLinesStayUntilTheListIsReplaced) {
    markers.set(3, QStringLiteral("0:00:03"), 3 * Second);
    markers.set(0, QStringLiteral("Last Position"), 4 * Second);
    form.showPanel();
    form.lineList->setItemIndex(1);

    markers.set(7, QStringLiteral("0:00:07"), 7 * Second);
    EXPECT_EQ(lines().size(), 2) << "a marker set meanwhile does not refresh the list";

    // The playlist moves on: the next file's markers replace the list.
    markers.clear();
    markers.set(0, QStringLiteral("Last Position"), 9 * Second);
    form.MarkersReplaced();
    EXPECT_EQ(lines(), QStringList{"0  0:00:09  Last Position"});
    EXPECT_EQ(form.lineList->itemIndex(), -1) << "no line of the old file stays selected";
    pressKey(form.lineList, Qt::Key_Return);
    EXPECT_TRUE(host.seeks().isEmpty()) << "OK sought a marker of the file that was left";

    // A hidden panel fills only as it opens.
    markers.clear();
    form.MarkersReplaced();
    form.showPanel();
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(MarkerListPanelTest, ALineWithoutItsMarkerIsAnErrorAndThePanelStaysOpen) {
    markers.set(3, QStringLiteral("0:00:03"), 3 * Second);
    markers.set(4, QStringLiteral("0:00:04"), 4 * Second);
    form.showPanel();
    form.lineList->setItemIndex(1);
    markers.clear();
    markers.set(0, QStringLiteral("Last Position"), 9 * Second);
    pressKey(form.lineList, Qt::Key_Return);
    EXPECT_EQ(boxes.messages, QStringList{"List index out of bounds (1)"});
    EXPECT_TRUE(host.seeks().isEmpty());
    EXPECT_TRUE(form.isVisible());
}

} // namespace
