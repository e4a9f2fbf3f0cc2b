/*
 * Checks the audio and subtitle tracks as the user meets them: in the menus, through keys, and by
 * loading or dropping subtitle files. The fake graph is given its tracks before a file is opened,
 * and the tests then compare menu captions with the graph's chosen track and delay. Tracks count
 * from 0, and -1 means that subtitles are off.
 */
#include <QMenu>
#include <QMenuBar>

#include "WindowFixture.h"

namespace {

using Track = MediaGraph::Track;

class SubtitlesTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The first list holds the audio tracks, the second the subtitles, each as language and
        // title; the last argument is the chosen subtitle track.
        graph->setTracks(
            {{QStringLiteral("en"), {}}, {QStringLiteral("de"), QStringLiteral("Deutsch")}},
            {{QStringLiteral("en"), {}}, {QStringLiteral("fr"), {}}}, 0);
        openAndPoll(mediaFile(QStringLiteral("film.mkv")));
    }

    // The entries of the menu bar's `title` menu as it opens.
    QMenu *menu(const QString &title) {
        for (QAction *item : window->menuBar()->actions())
            if (item->text() == title && item->menu()) {
                // Qt emits this signal just before a menu pops up. Emitting it by hand brings the
                // entries up to date without showing the menu.
                emit item->menu()->aboutToShow();
                return item->menu();
            }
        return nullptr;
    }
    // Leaves out separators and marks a checked entry with " *", so one comparison covers both the
    // texts and the choice.
    QStringList captions(QMenu *m) {
        QStringList texts;
        for (QAction *item : m->actions())
            if (!item->isSeparator())
                texts << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
        return texts;
    }
};

TEST_F(SubtitlesTest, MenusListTheTracksByLanguageAndTitleWithTheChoiceChecked) {
    ASSERT_TRUE(menu(QStringLiteral("Subtitles")));
    EXPECT_EQ(captions(menu(QStringLiteral("Subtitles"))),
              (QStringList{"Off", "English *", "French", "Load subtitle file…"}));
    EXPECT_EQ(captions(menu(QStringLiteral("Audio"))),
              (QStringList{"English *", "German – Deutsch"}));
    // One audio track with neither language nor title, and no subtitles: the menu falls back to
    // the track's number, counted from 1.
    graph->setTracks({{{}, {}}}, {}, -1);
    openAndPoll(mediaFile(QStringLiteral("other.avi")));
    EXPECT_EQ(captions(menu(QStringLiteral("Subtitles"))),
              (QStringList{"Off *", "Load subtitle file…"}));
    EXPECT_EQ(captions(menu(QStringLiteral("Audio"))), (QStringList{"Track 1 *"}));
}

TEST_F(SubtitlesTest, KeysCycleTracksAndMoveTheDelayAndANewFileStartsAfresh) {
    // Subtitles cycle through off: 0, 1, -1 and back to 0. Audio has no off state and goes 0, 1,
    // 0.
    pressKey('V');
    EXPECT_EQ(graph->subtitleTrack(), 1);
    pressKey('V');
    EXPECT_EQ(graph->subtitleTrack(), -1);
    pressKey('V');
    EXPECT_EQ(graph->subtitleTrack(), 0);
    pressKey('B');
    EXPECT_EQ(graph->audioTrack(), 1);
    pressKey('B');
    EXPECT_EQ(graph->audioTrack(), 0);
    pressKey('H');
    pressKey('H');
    pressKey('G', ShiftKey::Ctrl); // the goto panel's shortcut, not a delay step
    // Each H adds 1,000,000 and each G takes the same away: two H give 2,000,000, and three G then
    // lead to -1,000,000.
    EXPECT_EQ(graph->subtitleDelay(), 2'000'000);
    pressKey('G');
    pressKey('G');
    pressKey('G');
    EXPECT_EQ(graph->subtitleDelay(), -1'000'000);
    EXPECT_TRUE(window->osdDirty()) << "each change is announced";

    openAndPoll(mediaFile(QStringLiteral("next.mkv")));
    EXPECT_EQ(graph->subtitleTrack(), 0);
    EXPECT_EQ(graph->audioTrack(), 0);
    EXPECT_EQ(graph->subtitleDelay(), 0);
}

TEST_F(SubtitlesTest, LoadedAndDroppedSubtitleFilesGoWithTheLoadedFile) {
    dialogAnswer = mediaFile(QStringLiteral("film.en.srt"));
    // The load command is the last entry of the menu; the scripted dialog answers it with the path
    // set above.
    menu(QStringLiteral("Subtitles"))->actions().last()->trigger();
    EXPECT_EQ(graph->subtitleTracks().size(), 3);
    // The two tracks of the film have indexes 0 and 1, so the loaded file becomes track 2 and is
    // chosen at once.
    EXPECT_EQ(graph->subtitleTrack(), 2);

    // The upper-case extension must still be recognised as a subtitle file, which is loaded into
    // the open film instead of being rendered as media.
    const QString dropped = mediaFile(QStringLiteral("other.ASS"));
    player().openDropped({dropped});
    EXPECT_EQ(graph->subtitleTrack(), 3);
    EXPECT_TRUE(graph->calls().contains(QStringLiteral("load subtitles ") + dropped));
    EXPECT_FALSE(graph->calls().contains(QStringLiteral("render ") + dropped));

    const QString broken = mediaFile(QStringLiteral("broken.srt"));
    graph->failRenderOf(broken);
    dialogAnswer = broken;
    menu(QStringLiteral("Subtitles"))->actions().last()->trigger();
    EXPECT_EQ(errors.size(), 1);
    // A subtitle file that fails to load costs one message; the earlier choice and the opened film
    // stay as they were.
    EXPECT_EQ(graph->subtitleTrack(), 3);
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
}

} // namespace
