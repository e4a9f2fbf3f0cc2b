/*
 * Checks how the player walks through a playlist: which entry follows the loaded file, what
 * happens at the end of a file or of the list, and how opened and dropped files join the entries.
 * The model belongs to the fixture and is handed to the player's PlayListSteps, which reports back
 * through signals. The fixture records those signals as text in one list, so a test can compare
 * what was announced and in what order. The fake graph's calls show what was really opened and
 * run.
 */
#include "player/PlayListSteps.h"

#include <QDir>
#include <QFile>

#include "PlayerFixture.h"
#include "TestTimes.h"
#include "player/PlayerMarkers.h"
#include "playlist/PlayListModel.h"

namespace {

// The core working through a playlist, as the playlist panel hands its entries in.
class PlayListStepsTest : public PlayerFixture {
protected:
    // The callback reads the selected member each time it is asked, so a test can change the
    // selection later without handing the entries in again.
    void SetUp() override {
        PlayerFixture::SetUp();
        steps().setEntries(&entries, [this] { return selected; });
        QObject::connect(&steps(), &PlayListSteps::entryChosen,
                         [this](int index) { events << QStringLiteral("chosen %1").arg(index); });
        QObject::connect(&steps(), &PlayListSteps::entryPlayed,
                         [this] { events << QStringLiteral("played"); });
        QObject::connect(&steps(), &PlayListSteps::endReached,
                         [this] { events << QStringLiteral("end"); });
    }
    // The entries are detached before the base call, because steps() goes through the player and
    // the base call destroys it.
    void TearDown() override {
        steps().setEntries(nullptr);
        PlayerFixture::TearDown();
    }
    PlayListSteps &steps() { return player->playList(); }

    PlayListModel entries;
    int selected = -1;
    // What the playlist's view was told, in order.
    QStringList events;
};

TEST_F(PlayListStepsTest, CompletionStopsBeforeThePlaylistOpensAndPlaysTheNextEntry) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    entries.addFile(a);
    entries.addFile(b);
    graph->setDuration(3 * Second);
    openAndPoll(a);
    player->playPause();
    graph->clearCalls();
    // Advancing 4 s runs past the 3 s duration, so the file completes inside this call, without a
    // poll. The stop belongs to a.avi and has to come before the clear and render of b.avi. There
    // is no "activate", since the graph is already active from the first open.
    graph->advance(4 * Second);
    EXPECT_EQ(graph->calls(), QStringList({"seek 0", "stop", "clear", "render " + b, "run"}));
    EXPECT_EQ(player->currentFile(), b);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_EQ(events, QStringList({"chosen 1", "played"}));
}

TEST_F(PlayListStepsTest, OpenedFilesJoinThePlaylistOnce) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    player->open(a);
    player->open(a);
    player->open(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(entries.indexOf(a), 0);
    // The upper case path finds b.avi, because the lookup ignores letter case.
    EXPECT_EQ(entries.indexOf(dir.filePath(QStringLiteral("B.AVI"))), 1);
    // b.avi is loaded, at index 1 counted from zero, in a list of 2 entries.
    EXPECT_EQ(steps().place(), (std::pair<int, int>{1, 2}));
}

// After the loaded file comes the next entry (letter case ignored); the first when the
// loaded file is not listed; after the last one the playlist is shown instead.
TEST_F(PlayListStepsTest, PlayNextOpensTheEntryAfterTheLoadedFile) {
    const QStringList files{mediaFile(QStringLiteral("one.avi")),
                            mediaFile(QStringLiteral("two.avi")),
                            mediaFile(QStringLiteral("three.avi"))};
    const QString elsewhere = mediaFile(QStringLiteral("x.avi"));
    // Each case gives the first entries of the list to use, the file loaded beforehand and the
    // outcome of one playNext. An empty list reports nothing at all, while a list played to its
    // end reports "end".
    const struct {
        const char *what;
        int entries;
        QString current;
        QString opened; // empty: nothing opened
        QStringList events;
    } cases[] = {
        {"empty list: nothing", 0, QString(), QString(), {}},
        {"nothing loaded: the first", 3, QString(), files[0], {"chosen 0", "played"}},
        {"loaded file not listed: the first", 3, elsewhere, files[0], {"chosen 0", "played"}},
        {"the next one, letter case ignored",
         3,
         files[0].toUpper(),
         files[1],
         {"chosen 1", "played"}},
        {"after the last: the panel", 3, files[2], QString(), {"end"}},
        {"single entry playing: the panel", 1, files[0], QString(), {"end"}},
    };
    for (const auto &c : cases) {
        // Each case gets a new player and a new graph. The connections went with the old player,
        // so they are made again below.
        start();
        // The model outlives the players, so its content is replaced for each case; mid(0, 0)
        // gives the empty list.
        entries.setEntries(files.mid(0, c.entries));
        steps().setEntries(&entries);
        QObject::connect(&steps(), &PlayListSteps::entryChosen,
                         [this](int index) { events << QStringLiteral("chosen %1").arg(index); });
        QObject::connect(&steps(), &PlayListSteps::entryPlayed,
                         [this] { events << QStringLiteral("played"); });
        QObject::connect(&steps(), &PlayListSteps::endReached,
                         [this] { events << QStringLiteral("end"); });
        if (!c.current.isEmpty()) {
            // The loaded file as the playlist sees it, without it joining the list.
            steps().setEntries(nullptr);
            // Opening with the list attached would add the file to it, and the "not listed" case
            // would then find x.avi as its last entry.
            player->open(c.current);
            steps().setEntries(&entries);
        }
        // Both records are cleared right before the step, so the setup's own open does not count.
        graph->clearCalls();
        events.clear();
        steps().playNext();
        EXPECT_EQ(events, c.events) << c.what;
        // Where nothing should open, the graph must not be touched at all; otherwise the file has
        // to be loaded and also running.
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(graph->calls().isEmpty()) << c.what;
        } else {
            EXPECT_EQ(player->currentFile(), c.opened) << c.what;
            EXPECT_EQ(graph->state(), MediaGraph::Running) << c.what;
        }
    }
}

TEST_F(PlayListStepsTest, AnEntryThatFailsToOpenIsNotReportedAsPlayed) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    entries.addFile(a);
    // A marker file cut short aborts the open after the render.
    QFile cut(dir.filePath(QStringLiteral("a.VMA")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // 20 bytes are less than one 40 byte marker record, so the read stops before the first record
    // is complete.
    cut.write(QByteArray(20, '\0'));
    cut.close();
    player->markers().setSaving(true);
    // The entry is chosen before the open and reported as played only after it, so the abort
    // leaves "chosen 0" alone. The guard returns false but records no error, as it does for
    // EAbort.
    EXPECT_FALSE(guard([&] { steps().playEntry(0); }));
    EXPECT_EQ(events, QStringList{"chosen 0"});
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PlayListStepsTest, DroppedFilesJoinTheListAndTheFirstFilePlays) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    const QString folder = dir.filePath(QStringLiteral("clips"));
    ASSERT_TRUE(QDir().mkdir(folder));
    entries.addFile(b);

    // The folder holds no media and gone.avi does not exist, so neither gives an entry.
    player->openDropped({folder, dir.filePath(QStringLiteral("gone.avi"))});
    EXPECT_TRUE(graph->calls().isEmpty()) << "nothing usable: nothing opened";

    // b.avi is already listed and keeps its place, while a.avi is added behind it. What plays is
    // the first usable file of the drop, a.avi, and not the first entry of the list.
    player->openDropped({folder, a, b});
    EXPECT_EQ(entries.entries(), QStringList({b, a}));
    EXPECT_EQ(player->currentFile(), a);
    EXPECT_EQ(graph->state(), MediaGraph::Running);

    // A listed file dropped again is not added twice, but it is the one that plays.
    player->openDropped({b});
    EXPECT_EQ(entries.entries(), QStringList({b, a}));
    EXPECT_EQ(player->currentFile(), b);
    EXPECT_EQ(graph->state(), MediaGraph::Running);

    // Without a playlist a drop of media opens nothing.
    steps().setEntries(nullptr);
    graph->clearCalls();
    player->openDropped({a});
    EXPECT_TRUE(graph->calls().isEmpty());
}

// A dropped folder gives its media files in natural order, a playlist file its
// entries; missing entries are left out with one notice, a list that cannot be read
// is named and changes nothing.
TEST_F(PlayListStepsTest, DroppedFoldersAndPlaylistFilesGiveTheirEntries) {
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("shows"))));
    const QString e10 = mediaFile(QStringLiteral("shows/e10.avi"));
    const QString e2 = mediaFile(QStringLiteral("shows/e2.avi"));
    const QString one = mediaFile(QStringLiteral("one.avi"));
    // Checks with EXPECT because ASSERT can only be used in functions that return void. The file
    // closes when the lambda returns, so its bytes are on disk before the drop reads them.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The entries are relative and are found beside the playlist file. Of the two, only one.avi
    // exists, which gives the count of 1 in the notice.
    const QString list = write(QStringLiteral("films.m3u"), "#EXTM3U\none.avi\ngone.avi\n");
    const QString bad = write(QStringLiteral("bad.xspf"), "<playlist><trackList>");

    player->openDropped({dir.filePath(QStringLiteral("shows")), list});
    // Natural order compares the numbers, so e2 comes before e10, where plain text order would put
    // e10 first. The entries of the playlist file follow, because it was dropped second.
    EXPECT_EQ(entries.entries(), QStringList({e2, e10, one}));
    EXPECT_EQ(player->currentFile(), e2);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_TRUE(notices.contains(QStringLiteral("1 missing file left out")))
        << notices.join(QLatin1Char('|')).toStdString();

    // The XML ends with its elements still open, so the list cannot be read. The entries and the
    // loaded file stay as the first drop left them.
    player->openDropped({bad});
    EXPECT_EQ(entries.entries(), QStringList({e2, e10, one}));
    EXPECT_EQ(player->currentFile(), e2);
    EXPECT_TRUE(notices.last().startsWith(QStringLiteral("Cannot read the playlist ")))
        << notices.join(QLatin1Char('|')).toStdString();
}

TEST_F(PlayListStepsTest, TheSelectedEntryComesFromTheView) {
    EXPECT_EQ(steps().selected(), -1);
    selected = 2;
    EXPECT_EQ(steps().selected(), 2);
    // Handing in the entries without a callback drops the earlier one, so the value 2 still held
    // in the fixture is no longer seen.
    steps().setEntries(&entries);
    EXPECT_EQ(steps().selected(), -1) << "no view, no selection";
}

} // namespace
