/*
 * Drives markers, loops and chapters through key presses and the marker list, and checks the
 * results in the graph, the seek bar and the marker file's bytes. The fixture adds a marker list
 * panel to the window and switches marker saving on. Tests place the fake graph at a position,
 * poll so that the player sees it, and then press a key; skipping the poll or the position would
 * test against whatever the step before left behind. A marker file is compared after another
 * medium has been opened.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "panels/MarkerListPanel.h"
#include "panels/PanelListBox.h"
#include "player/PlayerMarkers.h"
#include "unit/markers/HandRecords.h"
#include "unit/panels/FakePanelHost.h"
#include "widgets/Action.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SeekBar.h"

namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

// The main window with its marker list, saving markers, on a 100 s medium. The rules of
// loops, chapters and chapter files are the core's (tests/unit/player/MarkerToolsTest.cpp);
// here what the window and the marker list show of them.
class MarkerToolsTest : public WindowFixture {
protected:
    // The base SetUp comes first, since the window and graph used here are its work. The panel
    // belongs to markerList; the window gets only a raw pointer to it.
    void SetUp() override {
        WindowFixture::SetUp();
        graph->setDuration(100 * Second);
        window->saveMarkersAction->trigger();
        PlayerMarkers &markers = player().markers();
        markerList = std::make_unique<MarkerListPanel>(*window, markers.list());
        // The callback keeps a bare pointer to the player's markers, so it must not be called once
        // that player is gone.
        markerList->setOnRename(
            [m = &markers](int index, const QString &name) { m->rename(index, name); });
        window->setPanels({nullptr, nullptr, nullptr, markerList.get()});
    }
    // Undoes SetUp in reverse: the window drops its pointer before the panel is deleted, and the
    // panel, which refers to the player's markers, goes before the base fixture's own clean-up.
    void TearDown() override {
        window->setPanels({});
        markerList.reset();
        WindowFixture::TearDown();
    }
    // A file that cannot be opened gives an empty array, so a missing marker file fails the
    // comparison with the expected records.
    QByteArray fileBytes(const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Polls before the key so that the player has seen the new position. The number must be 1 to
    // 9: above that the sum is no digit key, and Ctrl+0 sets nothing. The graph is left standing
    // at the marker.
    void setMarkerAt(int number, RefTime position) {
        graph->setPositions(position);
        player().poll();
        pressKey(static_cast<std::uint16_t>(VK::Key0 + number), ShiftKey::Ctrl);
    }
    // Expects a player that is not playing: the action toggles, so a second call in a row would
    // pause.
    void playFrom(RefTime position) {
        graph->setPositions(position);
        window->playPauseAction->trigger();
        player().poll();
    }

    std::unique_ptr<MarkerListPanel> markerList;
};

TEST_F(MarkerToolsTest, NameEditsReachTheMarkerFileByteForByte) {
    struct Case {
        QString typed;
        int key;              // Enter keeps the edit, Esc drops it
        QByteArray nameBytes; // the 30 name bytes written, tail included
        int length;
        bool noticed;
    };
    // The marker was set at 0:00:12, so its name was that time text; a shorter
    // name leaves the rest of it behind, which the file keeps.
    auto named = [](const QByteArray &bytes) {
        // The new name overwrites the start of the padded old one and the size stays 30. Intro
        // gives Intro12 followed by zeros, because the last two characters of 0:00:12 are left
        // behind.
        QByteArray all = QByteArray("0:00:12").leftJustified(30, '\0');
        all.replace(0, bytes.size(), bytes);
        return all;
    };
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    // Thirty characters just fit; a 31st is cut off with a notice. The euro sign has a one-byte
    // code, 0x80, so that name takes 6 bytes. The snowman has none, so the edit is refused and the
    // old name stays with its length of 7.
    const Case cases[] = {
        {QStringLiteral("Intro"), Qt::Key_Return, named("Intro"), 5, false},
        {thirty, Qt::Key_Return, named(thirty.toLatin1()), 30, false},
        {thirty + QStringLiteral("4"), Qt::Key_Return, named(thirty.toLatin1()), 30, true},
        {QStringLiteral("Caf\u00e9 \u20ac"), Qt::Key_Return, named("Caf\xe9 \x80"), 6, false},
        {QStringLiteral("Snow \u2603"), Qt::Key_Return, named(""), 7, true},
        {QStringLiteral("Dropped"), Qt::Key_Escape, named(""), 7, false},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new medium for each round gives each case its own marker file, untouched by the names
        // of earlier rounds.
        const QString media = mediaFile(QStringLiteral("m%1.avi").arg(round));
        openAndPoll(media);
        setMarkerAt(1, 12 * Second);
        window->markerListAction->trigger();
        ASSERT_TRUE(markerList->isVisible());
        markerList->lineList->setItemIndex(0);
        ::pressKey(markerList->lineList, Qt::Key_F2);
        ASSERT_TRUE(markerList->editingName());
        markerList->nameEditor()->setText(c.typed);
        ::pressKey(markerList->nameEditor(), c.key);
        EXPECT_TRUE(markerList->isVisible()) << "ending the edit closed the panel";
        EXPECT_EQ(markerList->notice->text().isEmpty(), !c.noticed)
            << markerList->notice->text().toStdString();
        if (markerList->editingName()) // refused: the editor stays open with the reason
            ::pressKey(markerList->nameEditor(), Qt::Key_Escape);
        EXPECT_FALSE(markerList->editingName());
        markerList->closePanel();

        // Once another file is open, the marker file of the one left holds two records: marker 1
        // and a marker 0 named Last Position, both at 12 s.
        window->OpenMedia(mediaFile(QStringLiteral("other%1.avi").arg(round)));
        QByteArray record = handRecord(12 * Second, "", 1);
        // Byte 8 of a record is the name's length and bytes 9 to 38 are the name. Both are patched
        // in so that the expected record can hold the leftover tail beyond that length.
        record[8] = static_cast<char>(c.length);
        record.replace(9, 30, c.nameBytes);
        EXPECT_EQ(fileBytes(QStringLiteral("m%1.VMA").arg(round)),
                  record + handRecord(12 * Second, "Last Position", 0));
        ++round;
    }
}

TEST_F(MarkerToolsTest, MarkerZeroKeepsItsNameAndTheSeekBarShowsNames) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    openAndPoll(a);
    playFrom(30 * Second);
    window->OpenMedia(a); // marker 0 now stands at 30 s
    setMarkerAt(2, 40 * Second);
    window->markerListAction->trigger();
    // Row 0 is marker 0, where F2 opens no editor and shows a notice; row 1 is marker 2, which can
    // be renamed.
    markerList->lineList->setItemIndex(0);
    ASSERT_EQ(player().markers().list().at(0).number(), 0);
    ::pressKey(markerList->lineList, Qt::Key_F2);
    EXPECT_FALSE(markerList->editingName());
    EXPECT_FALSE(markerList->notice->text().isEmpty());
    markerList->lineList->setItemIndex(1);
    ::pressKey(markerList->lineList, Qt::Key_F2);
    markerList->nameEditor()->setText(QStringLiteral("Chorus"));
    ::pressKey(markerList->nameEditor(), Qt::Key_Return);

    const auto *bar = window->findChild<SeekBar *>();
    ASSERT_EQ(bar->marks().size(), 2);
    // A typed name goes on a second line of the tick's text; marker 0 shows its number and time
    // alone.
    EXPECT_EQ(bar->marks()[1].text, QStringLiteral("Marker 2: 0:00:40\nChorus"));
    EXPECT_EQ(bar->marks()[0].text, QStringLiteral("Marker 0: 0:00:30"));
}

TEST_F(MarkerToolsTest, LoopRunsBetweenTheMarkersAroundThePosition) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    const auto *bar = window->findChild<SeekBar *>();
    // Only marker 0 and one other: marker 0 counts, as nothing else brackets.
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    // The one marker set here stands at 50 s, ahead of the position of 20 s, so R starts nothing.
    // A span of (0, 0) stands for no loop.
    setMarkerAt(3, 50 * Second);
    playFrom(20 * Second);
    pressKey('R');
    EXPECT_EQ(graph->loop(), Span(0, 0)) << "looped without two markers";
    EXPECT_FALSE(window->loopAction->checked());

    setMarkerAt(1, 10 * Second);
    setMarkerAt(2, 30 * Second);
    // Setting marker 2 moved the graph to 30 s; it has to go back to 20 s before R can find 10 s
    // and 30 s on either side.
    graph->setPositions(20 * Second);
    player().poll();
    pressKey('R');
    EXPECT_EQ(graph->loop(), Span(10 * Second, 30 * Second));
    EXPECT_TRUE(window->loopAction->checked());
    EXPECT_EQ(bar->span(), Span(10 * Second, 30 * Second));

    // Pause and full screen keep it; a seek inside keeps it, one outside ends it.
    window->playPauseAction->trigger();
    window->fullScreenAction->trigger();
    window->fullScreenAction->trigger();
    window->SetPosition(25 * Second);
    EXPECT_TRUE(window->loopAction->checked());
    window->SetPosition(70 * Second);
    EXPECT_FALSE(window->loopAction->checked());
    EXPECT_EQ(graph->loop(), Span(0, 0));
    EXPECT_EQ(bar->span(), Span(0, 0));

    // R again ends it; opening another file ends it.
    graph->setPositions(20 * Second);
    player().poll();
    pressKey('R');
    ASSERT_TRUE(window->loopAction->checked());
    pressKey('R');
    EXPECT_FALSE(window->loopAction->checked());
    // Started once more so that opening a file has a loop to end.
    pressKey('R');
    window->OpenMedia(mediaFile(QStringLiteral("c.avi")));
    EXPECT_FALSE(window->loopAction->checked());
    EXPECT_EQ(bar->span(), Span(0, 0));
}

TEST_F(MarkerToolsTest, ChaptersShowOnTheBarAndInTheListAndNAndPStepThroughThem) {
    // The third chapter has no name: the bar makes up Chapter 3 from its place in the order, while
    // the list leaves the name blank.
    graph->setScriptedChapters({{0, QStringLiteral("Opening")},
                                {20 * Second, QStringLiteral("Middle")},
                                {40 * Second, QString()}});
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    setMarkerAt(4, 30 * Second);
    const auto *bar = window->findChild<SeekBar *>();
    ASSERT_EQ(bar->chapterMarks().size(), 3);
    EXPECT_EQ(bar->chapterMarks()[1].text, QStringLiteral("Middle"));
    EXPECT_EQ(bar->chapterMarks()[2].text, QStringLiteral("Chapter 3"));
    EXPECT_NE(bar->chapterMarks()[0].colour, bar->marks()[0].colour);

    window->markerListAction->trigger();
    QStringList lines;
    for (int row = 0; row < markerList->lineList->model()->rowCount(); ++row)
        lines << markerList->lineList->model()->index(row, 0).data().toString();
    EXPECT_EQ(lines, QStringList({"4  0:00:30  0:00:30", "Chapters of the file:",
                                  "C1  0:00:00  Opening", "C2  0:00:20  Middle", "C3  0:00:40  "}));
    // The heading only closes; a chapter line seeks there; chapter lines keep their names.
    markerList->lineList->setItemIndex(3);
    ::pressKey(markerList->lineList, Qt::Key_F2);
    EXPECT_FALSE(markerList->editingName());
    ::pressKey(markerList->lineList, Qt::Key_Return);
    EXPECT_EQ(graph->position(), 20 * Second);

    // N / P walk the chapters, not the marker; P well into a chapter goes to its start.
    pressKey('N');
    // From 20 s the next chapter starts at 40 s; marker 4 at 30 s is stepped over.
    EXPECT_EQ(graph->position(), 40 * Second);
    pressKey('N');
    EXPECT_EQ(graph->position(), 40 * Second) << "past the last chapter";
    // 45 s is 5 s into the third chapter: the first P returns to its start at 40 s, and the
    // second, pressed at that start, goes on to 20 s.
    graph->setPositions(45 * Second);
    pressKey('P');
    EXPECT_EQ(graph->position(), 40 * Second);
    pressKey('P');
    EXPECT_EQ(graph->position(), 20 * Second);

    // Without chapters they walk the markers.
    graph->setScriptedChapters({});
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_TRUE(bar->chapterMarks().isEmpty());
    setMarkerAt(1, 10 * Second);
    setMarkerAt(2, 60 * Second);
    // Setting marker 2 left the graph at 60 s with no marker after it, so N needs a start before
    // both.
    graph->setPositions(0);
    pressKey('N');
    EXPECT_EQ(graph->position(), 10 * Second);
    pressKey('N');
    EXPECT_EQ(graph->position(), 60 * Second);
}

} // namespace
