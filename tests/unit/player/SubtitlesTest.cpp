/*
 * Checks the choice of audio and subtitle tracks, the subtitle delay and subtitle files loaded by
 * command or by dropping. The fixture gives the fake graph its tracks and opens a film, the tests
 * act through TrackChoice or the player, and the result is read from the graph and from the
 * recorded notices.
 */
#include "PlayerFixture.h"
#include "player/TrackChoice.h"

namespace {

using Track = MediaGraph::Track;

class SubtitlesTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The tracks are set before the open. There are two audio tracks, English and German, and
        // two subtitle tracks, English and French, with English subtitles showing at first.
        graph->setTracks(
            {{QStringLiteral("en"), {}}, {QStringLiteral("de"), QStringLiteral("Deutsch")}},
            {{QStringLiteral("en"), {}}, {QStringLiteral("fr"), {}}}, 0);
        openAndPoll(mediaFile(QStringLiteral("film.mkv")));
    }
    TrackChoice &tracks() { return player->tracks(); }
};

// A title is added to the language name only when it differs from it. Without a language the title
// stands alone, an unknown code is shown as it is, and with neither the index counted from one
// gives the name, so index 0 becomes "Track 1".
TEST_F(SubtitlesTest, TracksAreNamedByLanguageAndTitle) {
    EXPECT_EQ(TrackChoice::label({QStringLiteral("en"), {}}, 0), QStringLiteral("English"));
    EXPECT_EQ(TrackChoice::label({QStringLiteral("de"), QStringLiteral("Deutsch")}, 1),
              QStringLiteral("German – Deutsch"));
    EXPECT_EQ(TrackChoice::label({QStringLiteral("de"), QStringLiteral("German")}, 1),
              QStringLiteral("German"));
    EXPECT_EQ(TrackChoice::label({{}, QStringLiteral("Commentary")}, 2),
              QStringLiteral("Commentary"));
    EXPECT_EQ(TrackChoice::label({QStringLiteral("qaa"), {}}, 2), QStringLiteral("qaa"));
    EXPECT_EQ(TrackChoice::label({{}, {}}, 0), QStringLiteral("Track 1"));
}

TEST_F(SubtitlesTest, StepsCycleTracksAndMoveTheDelayAndANewFileStartsAfresh) {
    // The subtitles start at track 0 and go 1, -1, 0, where -1 is off. Audio has no off position
    // and goes from 1 straight back to 0.
    tracks().nextSubtitles();
    EXPECT_EQ(graph->subtitleTrack(), 1);
    tracks().nextSubtitles();
    EXPECT_EQ(graph->subtitleTrack(), -1);
    tracks().nextSubtitles();
    EXPECT_EQ(graph->subtitleTrack(), 0);
    tracks().nextAudio();
    EXPECT_EQ(graph->audioTrack(), 1);
    tracks().nextAudio();
    EXPECT_EQ(graph->audioTrack(), 0);
    constexpr RefTime Step = 100 * 10'000; // 100 ms
    tracks().moveSubtitles(Step);
    tracks().moveSubtitles(Step);
    EXPECT_EQ(graph->subtitleDelay(), 2'000'000);
    // Three steps back from 2,000,000 pass zero and end at -1,000,000, which is -100 ms.
    tracks().moveSubtitles(-Step);
    tracks().moveSubtitles(-Step);
    tracks().moveSubtitles(-Step);
    EXPECT_EQ(graph->subtitleDelay(), -1'000'000);
    // Each change is announced.
    EXPECT_EQ(notices, (QStringList{"Subtitles: French", "Subtitles: Off", "Subtitles: English",
                                    "Audio: 2/2 German – Deutsch", "Audio: 1/2 English",
                                    "Subtitle delay: +100 ms", "Subtitle delay: +200 ms",
                                    "Subtitle delay: +100 ms", "Subtitle delay: 0 ms",
                                    "Subtitle delay: -100 ms"}));

    openAndPoll(mediaFile(QStringLiteral("next.mkv")));
    EXPECT_EQ(graph->subtitleTrack(), 0);
    EXPECT_EQ(graph->audioTrack(), 0);
    EXPECT_EQ(graph->subtitleDelay(), 0);
}

TEST_F(SubtitlesTest, LoadedAndDroppedSubtitleFilesGoWithTheLoadedFile) {
    tracks().loadSubtitleFile(mediaFile(QStringLiteral("film.en.srt")));
    // The loaded file joins the film's two tracks as a third and is selected at once, at index 2.
    EXPECT_EQ(graph->subtitleTracks().size(), 3);
    EXPECT_EQ(graph->subtitleTrack(), 2);

    const QString dropped = mediaFile(QStringLiteral("other.ASS"));
    player->openDropped({dropped});
    EXPECT_EQ(graph->subtitleTrack(), 3);
    EXPECT_TRUE(graph->calls().contains(QStringLiteral("load subtitles ") + dropped));
    // A dropped subtitle file must not be rendered as media, which would replace the film. The
    // upper case ending is recognized too.
    EXPECT_FALSE(graph->calls().contains(QStringLiteral("render ") + dropped));

    const QString broken = mediaFile(QStringLiteral("broken.srt"));
    graph->failRenderOf(broken);
    // The guard's result is not needed, because the recorded message already shows that the error
    // was thrown. The failed load keeps the earlier track 3.
    guard([&] { tracks().loadSubtitleFile(broken); });
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("Cannot show the subtitles of \"%1\".").arg(broken)});
    EXPECT_EQ(graph->subtitleTrack(), 3);
    EXPECT_EQ(graph->state(), MediaGraph::Stopped);
}

// Uses the plain fixture, because the setup of SubtitlesTest already opens a film. The false from
// dropSubtitleFile tells that the file was not taken.
TEST_F(PlayerFixture, SubtitleFilesNeedALoadedFile) {
    const QString srt = mediaFile(QStringLiteral("film.srt"));
    player->tracks().loadSubtitleFile(srt);
    EXPECT_FALSE(player->tracks().dropSubtitleFile({srt}));
    EXPECT_TRUE(graph->calls().isEmpty());
}

} // namespace
