/*
 * Drives the main window with real colour, position and marker panels against a fake graph, and
 * checks when they may open and what they pass on. The tests trigger window actions or key
 * presses, then read the panels' widgets and the calls and state the fake graph recorded. The
 * panels refer to the window and the window is handed raw pointers to them, so setup and teardown
 * order matters. The marker tests also use marker files beside the media files, named like them
 * with the extension VMA.
 */
#include <QAbstractItemModel>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "markers/MarkerList.h"
#include "panels/ColorControlPanel.h"
#include "panels/FlatButton.h"
#include "panels/GotoPositionPanel.h"
#include "panels/MarkerListPanel.h"
#include "panels/PanelListBox.h"
#include "panels/PlayListPanel.h"
#include "player/PlayerMarkers.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// The main window with its three panels over the colour controls, the position
// and the markers.
class PanelsTest : public WindowFixture {
protected:
    // The duration is set before a file is opened, so panels and bars take their range from it.
    // The marker panel works on the list inside the window's player, so the window has to exist
    // first. The empty first slot means that no playlist panel takes part here.
    void SetUp() override {
        WindowFixture::SetUp();
        graph->setDuration(100 * Second);
        colorControl = std::make_unique<ColorControlPanel>(*window);
        gotoPosition = std::make_unique<GotoPositionPanel>(*window);
        markerList = std::make_unique<MarkerListPanel>(*window, player().markers().list());
        window->setPanels({nullptr, colorControl.get(), gotoPosition.get(), markerList.get()});
    }
    // The window lets go of its panel pointers first, then the panels go, and the window goes last
    // because the panels hold references to it and to its player's marker list.
    void TearDown() override {
        window->setPanels({});
        markerList.reset();
        gotoPosition.reset();
        colorControl.reset();
        WindowFixture::TearDown();
    }
    // Reads the text through the item model, so the tests compare the lines as the list presents
    // them, in row order.
    QStringList markerLines() const {
        QAbstractItemModel *model = markerList->lineList->model();
        QStringList lines;
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
        return lines;
    }

    std::unique_ptr<ColorControlPanel> colorControl;
    std::unique_ptr<GotoPositionPanel> gotoPosition;
    std::unique_ptr<MarkerListPanel> markerList;
};

TEST_F(PanelsTest, ColourControlsBecomeAvailableWithTheFirstPlayAndStaySo) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    EXPECT_FALSE(window->colorControlAction->enabled());
    // Triggering a disabled action must have no effect, so the panel is expected to stay hidden.
    window->colorControlAction->trigger();
    EXPECT_FALSE(colorControl->isVisible()) << "a disabled command opened the panel";

    window->playPauseAction->trigger();
    EXPECT_TRUE(window->colorControlAction->enabled());
    // Neither stopping nor opening another file takes the command away again.
    window->stopAction->trigger();
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_TRUE(window->colorControlAction->enabled());
    window->colorControlAction->trigger();
    EXPECT_TRUE(colorControl->isVisible());
}

TEST_F(PanelsTest, WithoutAGraphNoPanelOpens) {
    // The colour command starts out disabled, which alone would keep its panel shut. Enabling it
    // by hand leaves the absent graph as the only reason for the panel not to open.
    window->colorControlAction->setEnabled(true);
    for (Action *action :
         {window->colorControlAction, window->gotoPositionAction, window->markerListAction})
        action->trigger();
    EXPECT_FALSE(colorControl->isVisible());
    EXPECT_FALSE(gotoPosition->isVisible());
    EXPECT_FALSE(markerList->isVisible());
}

TEST_F(PanelsTest, GotoPositionSeeksTheGraphToTheTypedSecond) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->gotoPositionAction->trigger();
    ASSERT_TRUE(gotoPosition->isVisible());
    // The bar counts whole seconds: a duration of 100 * Second gives a maximum of 100.
    EXPECT_EQ(gotoPosition->timeBar->maximum(), 100);
    // 0:01:15 is 60 + 15 = 75 seconds, the position expected from the graph after OK.
    gotoPosition->timeEdit->setText(QStringLiteral("0:01:15"));
    gotoPosition->okClicked();
    EXPECT_EQ(graph->position(), 75 * Second);
    EXPECT_FALSE(gotoPosition->isVisible());
}

TEST_F(PanelsTest, TheColourValuesGoWithEveryFileOpenedLater) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    window->colorControlAction->trigger();
    colorControl->saturationSlider->setValue(0);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    // The value has to reach both the graph that rendered the new file and the colour control kept
    // by the video window.
    EXPECT_EQ(graph->colorBalance().saturation, 0.);
    EXPECT_EQ(window->videoWindow().colorControl().saturation(), 0);
}

TEST_F(PanelsTest, AnOpenMarkerListFollowsWhenTheNextFileReplacesTheMarkers) {
    // With marker saving on, the markers of the first file are written when it is left, which the
    // return to it at the end relies on.
    window->saveMarkersAction->trigger();
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    openAndPoll(a);
    window->playPauseAction->trigger();
    playFor(3 * Second);
    pressKey(VK::Key0 + 3, ShiftKey::Ctrl);
    pressKey(VK::Key0 + 4, ShiftKey::Ctrl);
    window->markerListAction->trigger();
    ASSERT_EQ(markerLines(), QStringList({"3  0:00:03  0:00:03", "4  0:00:03  0:00:03"}));
    // Selects the line of marker 4, so that a stale selection would exist for OK to act on once
    // the file has changed.
    markerList->lineList->setItemIndex(1);

    // The end of the file: the playlist opens the next one while the panel stays open.
    window->OpenMedia(b);
    EXPECT_TRUE(markerList->isVisible());
    EXPECT_TRUE(markerLines().isEmpty()) << "the lines of the file that was left stay";
    // The call list is compared before and after OK: with no line left, OK may close the panel but
    // must not seek.
    const QStringList before = graph->calls();
    markerList->okButton->click();
    EXPECT_EQ(graph->calls(), before) << "OK sought in the new file by an old line";
    EXPECT_FALSE(markerList->isVisible());

    // Back in the first file its marker file is read: the list shows 3, 4 and 0.
    window->markerListAction->trigger();
    window->OpenMedia(a);
    EXPECT_EQ(markerLines().size(), 3);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PanelsTest, AMarkerOfTheNextFileWithoutATimeTextIsReportedWhileTheListRefills) {
    window->saveMarkersAction->trigger();
    const QString b = mediaFile(QStringLiteral("b.avi"));
    // Two records of 40 bytes each: the time fills the first 8 bytes and the marker number is the
    // last byte, at offsets 39 and 79. Marker 5 gets 24 hours, marker 0 gets 2 seconds.
    QByteArray records(80, '\0');
    for (int i = 0; i < 8; ++i) { // 24 hours, little-endian
        // Shifting by 8 * i and cutting to a char keeps byte i of the time, the lowest byte first.
        records[i] = static_cast<char>((24LL * 3600 * Second) >> (8 * i));
        records[40 + i] = static_cast<char>((2 * Second) >> (8 * i));
    }
    records[39] = 5;
    records[79] = 0;
    QFile file(dir.filePath(QStringLiteral("b.VMA")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(records);
    file.close();

    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // The panel has to be open before the next file comes, since the error is meant to arise while
    // the visible list is refilled.
    window->markerListAction->trigger();
    window->OpenMedia(b);
    // A time of 24 hours has no clock text. It is reported once, and the list ends up empty
    // although marker 0 has a usable time.
    EXPECT_EQ(errors, QStringList{"Ungültiges Argument zum Codieren der Uhrzeit"});
    EXPECT_TRUE(markerLines().isEmpty());
    EXPECT_EQ(graph->position(), 2 * Second) << "the file still resumed at marker 0";
}

} // namespace
