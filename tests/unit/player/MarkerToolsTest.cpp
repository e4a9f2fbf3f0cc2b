/*
 * Checks the marker tools: looping between markers, stepping through chapters, and exporting and
 * importing marker lists. The tests place markers by moving the graph's position and polling the
 * player, then call the tool and compare the marker table, the graph's loop or position, and the
 * notices. Import replaces the markers other than marker 0, after a question that the fixture
 * answers from a flag. Imports that fail must leave the table as it was and report one error.
 */
#include <QFile>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "player/MarkerLoop.h"
#include "player/PlayerMarkers.h"

namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

// The core saving markers on a 100 s medium, its import questions answered by the test.
class MarkerToolsTest : public PlayerFixture {
protected:
    // The base class runs first, because the lines below already use its graph and player.
    void SetUp() override {
        PlayerFixture::SetUp();
        graph->setDuration(100 * Second);
        markers().setSaving(true);
        // Counts the questions, so a test can tell an import that asked from one that was refused
        // earlier. Setting confirm to false declines the next one.
        markers().confirmImport = [this](const QString &) {
            ++questions;
            return confirm;
        };
    }
    PlayerMarkers &markers() { return player->markers(); }
    QByteArray fileBytes(const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The poll lets the player take up the graph's new position before the marker is set.
    void setMarkerAt(int number, RefTime position) {
        graph->setPositions(position);
        player->poll();
        markers().set(number);
    }
    void playFrom(RefTime position) {
        graph->setPositions(position);
        player->playPause();
        player->poll();
    }
    // Lists number and position in the order the list holds them, so comparisons check that order
    // too.
    QList<std::pair<int, RefTime>> markerTable() {
        QList<std::pair<int, RefTime>> table;
        for (int i = 0; i < markers().list().count(); ++i)
            table.append({markers().list().at(i).number(), markers().list().at(i).position()});
        return table;
    }

    int questions = 0;
    bool confirm = true;
};

TEST_F(MarkerToolsTest, LoopRunsBetweenTheMarkersAroundThePosition) {
    MarkerLoop &loop = player->loop();
    int changes = 0;
    QObject::connect(&loop, &MarkerLoop::changed, [&] { ++changes; });
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // Only marker 0 and one other: marker 0 counts, as nothing else brackets.
    player->open(mediaFile(QStringLiteral("b.avi")));
    setMarkerAt(3, 50 * Second);
    playFrom(20 * Second);
    loop.toggle();
    EXPECT_EQ(graph->loop(), Span(0, 0)) << "looped without two markers";
    EXPECT_FALSE(loop.active());
    EXPECT_EQ(notices.last(), QStringLiteral("No two markers around the position to loop between"));

    setMarkerAt(1, 10 * Second);
    setMarkerAt(2, 30 * Second);
    // 20 s lies between the markers at 10 s and 30 s, so these two bound the loop and the one at
    // 50 s plays no part.
    graph->setPositions(20 * Second);
    player->poll();
    // Forgets what the refused attempt may have signalled, so the counts below cover this loop
    // alone.
    changes = 0;
    loop.toggle();
    EXPECT_EQ(graph->loop(), Span(10 * Second, 30 * Second));
    EXPECT_TRUE(loop.active());
    EXPECT_EQ(Span(loop.start(), loop.end()), Span(10 * Second, 30 * Second));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(notices.last(), QStringLiteral("Loop 0:00:10 - 0:00:30"));

    // Pause keeps it; a seek inside keeps it, one outside ends it.
    player->playPause();
    player->setPosition(25 * Second);
    EXPECT_TRUE(loop.active());
    player->setPosition(70 * Second);
    EXPECT_FALSE(loop.active());
    EXPECT_EQ(graph->loop(), Span(0, 0));
    EXPECT_EQ(Span(loop.start(), loop.end()), Span(0, 0));
    // One signal for the start and one for the end; the pause and the seek to 25 s added none.
    EXPECT_EQ(changes, 2);

    // R again ends it; opening another file ends it.
    graph->setPositions(20 * Second);
    player->poll();
    loop.toggle();
    ASSERT_TRUE(loop.active());
    loop.toggle();
    EXPECT_FALSE(loop.active());
    loop.toggle();
    player->open(mediaFile(QStringLiteral("c.avi")));
    EXPECT_FALSE(loop.active());
    EXPECT_EQ(graph->loop(), Span(0, 0));
}

TEST_F(MarkerToolsTest, NAndPStepThroughTheChaptersElseTheMarkers) {
    graph->setScriptedChapters({{0, QStringLiteral("Opening")},
                                {20 * Second, QStringLiteral("Middle")},
                                {40 * Second, QString()}});
    int chapterChanges = 0;
    QObject::connect(player.get(), &Player::chaptersChanged, [&] { ++chapterChanges; });
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    EXPECT_GE(chapterChanges, 1) << "the views hear of the graph's chapters";
    setMarkerAt(4, 30 * Second);
    graph->setPositions(20 * Second);

    // N / P walk the chapters, not the marker; P well into a chapter goes to its start.
    markers().goToChapter(true);
    EXPECT_EQ(graph->position(), 40 * Second);
    markers().goToChapter(true);
    EXPECT_EQ(graph->position(), 40 * Second) << "past the last chapter";
    // 45 s is 5 s into the last chapter, so the first step back goes to its start at 40 s. The
    // second begins right at that start and goes on to the chapter before, at 20 s.
    graph->setPositions(45 * Second);
    markers().goToChapter(false);
    EXPECT_EQ(graph->position(), 40 * Second);
    markers().goToChapter(false);
    EXPECT_EQ(graph->position(), 20 * Second);

    // Without chapters they walk the markers.
    graph->setScriptedChapters({});
    player->open(mediaFile(QStringLiteral("b.avi")));
    setMarkerAt(1, 10 * Second);
    setMarkerAt(2, 60 * Second);
    graph->setPositions(0);
    markers().goToChapter(true);
    EXPECT_EQ(graph->position(), 10 * Second);
    markers().goToChapter(true);
    EXPECT_EQ(graph->position(), 60 * Second);
}

TEST_F(MarkerToolsTest, ExportThenImportRoundTripsAndAsksBeforeReplacing) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    setMarkerAt(5, 70 * Second);
    setMarkerAt(2, 15 * Second + 2'500'000);
    // The argument is an index into the list, not a marker number: marker 5 was set first and
    // stands at index 0.
    markers().rename(0, QStringLiteral("Goal, again")); // marker 5
    playFrom(33 * Second);
    player->open(dir.filePath(QStringLiteral("a.avi"))); // marker 0 at 33 s

    // The second round exports what the first one imported, so both formats have to reproduce the
    // same table.
    for (const auto &[file, format] : {std::pair{"m.chapters.txt", ChapterFormat::Text},
                                       std::pair{"m.csv", ChapterFormat::Csv}}) {
        SCOPED_TRACE(file);
        const auto before = markerTable();
        markers().exportTo(dir.filePath(QLatin1String(file)), format);
        confirm = false;
        markers().importFrom(dir.filePath(QLatin1String(file)));
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(markerTable(), before) << "declined, yet markers changed";
        confirm = true;
        int sets = 0;
        const auto counting =
            QObject::connect(&markers(), &PlayerMarkers::replaced, [&] { ++sets; });
        markers().importFrom(dir.filePath(QLatin1String(file)));
        // The connected lambda refers to this round's sets, which ends with the round, so it must
        // not outlive it.
        QObject::disconnect(counting);
        EXPECT_EQ(sets, 1) << "an open marker list shows the imported markers";
        EXPECT_EQ(notices.last(), QStringLiteral("2 markers imported"));
        // Marker 0 stays; the others become 1, 2 in time order with their names.
        EXPECT_EQ(markerTable(),
                  (QList<std::pair<int, RefTime>>{
                      {0, 33 * Second}, {1, 15 * Second + 2'500'000}, {2, 70 * Second}}));
        // A marker that was never renamed carries its time in whole seconds, so 15.25 s reads
        // 0:00:15.
        EXPECT_EQ(markers().list().at(1).name(), QStringLiteral("0:00:15"));
        EXPECT_EQ(markers().list().at(2).name(), QStringLiteral("Goal, again"));
        // Lets the next round expect exactly one question again after its declined import.
        questions = 0;
    }
    // Each row holds start, end and name. A chapter ends where the next begins, so the first ends
    // at 70.000 and the last at the medium's length of 100 s. The name with a comma is quoted, and
    // marker 0 at 33 s is not exported.
    EXPECT_EQ(fileBytes(QStringLiteral("m.csv")),
              QByteArray("15.250,70.000,0:00:15\n70.000,100.000,\"Goal, again\"\n"));
}

TEST_F(MarkerToolsTest, BadImportsChangeNothingAndSayWhy) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    setMarkerAt(1, 10 * Second);
    const auto before = markerTable();
    // Ten rows are one more than the nine markers that fit.
    QByteArray ten;
    for (int i = 1; i <= 10; ++i)
        ten += QByteArray::number(i) + ",,\n";
    // The chapter in the late file starts at 120 s, past the end of the 100 s medium. The binary
    // bytes are given with their length, because the zero among them would otherwise end the
    // string.
    const std::pair<const char *, QByteArray> cases[] = {
        {"bad.csv", "no chapters here\n"},
        {"ten.csv", ten},
        {"late.chapters.txt", "CHAPTER01=00:02:00.000\n"},
        {"binary.csv", QByteArray("\xff\xfe\x00\x01", 4)},
    };
    for (const auto &[name, bytes] : cases) {
        writeFile(QLatin1String(name), bytes);
        errors.clear();
        guard([&] { markers().importFrom(dir.filePath(QLatin1String(name))); });
        EXPECT_EQ(errors.size(), 1) << name;
        EXPECT_EQ(markerTable(), before) << name;
    }
    // Each file was refused before the user was asked about replacing marker 1.
    EXPECT_EQ(questions, 0);
    errors.clear();
    guard([&] { markers().importFrom(dir.filePath(QStringLiteral("missing.csv"))); });
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(MarkerToolsTest, TheMediasOwnChaptersBecomeMarkersUpToNine) {
    QList<MediaGraph::Chapter> chapters;
    // Chapters start every 5 s from 0, and only the second has a name.
    for (int i = 0; i < 10; ++i)
        chapters.append({i * 5 * Second, i == 1 ? QStringLiteral("Two") : QString()});
    graph->setScriptedChapters(chapters);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    // Ten chapters are refused as a whole; the first nine are not taken in their place.
    EXPECT_FALSE(guard([&] { markers().importMediaChapters(); }));
    EXPECT_EQ(errors, QStringList{"The media file holds 10 chapters; at most 9 fit"});
    EXPECT_TRUE(markerTable().isEmpty());

    chapters.removeLast();
    graph->setScriptedChapters(chapters);
    // Opening another file makes the player take up the shortened list of nine.
    player->open(mediaFile(QStringLiteral("b.avi")));
    markers().importMediaChapters();
    ASSERT_EQ(markerTable().size(), 9);
    // Markers count from 1, so the second chapter, at 5 s, becomes marker 2. A chapter without a
    // name is called by its time.
    EXPECT_EQ(markerTable().at(1), (std::pair<int, RefTime>{2, 5 * Second}));
    EXPECT_EQ(markers().list().at(0).name(), QStringLiteral("0:00:00"));
    EXPECT_EQ(markers().list().at(1).name(), QStringLiteral("Two"));
}

TEST_F(MarkerToolsTest, ADroppedChapterFileIsImportedNotPlayed) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    writeFile(QStringLiteral("cut.csv"), "5,10,Start\n20,,End\n");
    // Opening a.avi has rendered already; cleared here, the calls show only what the drop does.
    graph->clearCalls();
    player->openDropped({dir.filePath(QStringLiteral("cut.csv"))});
    // Only the starts become markers: the end at 10 s adds none, and the second row may leave its
    // end empty.
    EXPECT_EQ(markerTable(), (QList<std::pair<int, RefTime>>{{1, 5 * Second}, {2, 20 * Second}}));
    EXPECT_FALSE(graph->calls().join(' ').contains(QStringLiteral("render")));
}

} // namespace
