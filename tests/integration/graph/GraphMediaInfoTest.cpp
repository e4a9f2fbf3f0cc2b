// What the media information panel shows of generated files, read by the
// discoverer with the decoders the playing graph would take.
#include "GraphFixture.h"
#include "gst/GstMediaInfo.h"

namespace {

using namespace std::chrono_literals;

// Used for its media() paths: the tests read files through gstinfo::read and never render the
// fixture's graph.
class GraphMediaInfoTest : public GraphFixture {};

TEST_F(GraphMediaInfoTest, StreamsTracksAndChaptersOfAFile) {
    const MediaInfo tracks = gstinfo::read(media(QStringLiteral("tracks.mkv")), 10s);
    EXPECT_TRUE(tracks.error.isEmpty()) << qPrintable(tracks.error);
    EXPECT_EQ(tracks.container, QStringLiteral("Matroska"));
    EXPECT_GT(tracks.duration, 0);
    EXPECT_GT(tracks.size, 0);
    EXPECT_GT(tracks.bitRate, 0);
    // first() needs a non-empty list, so a wrong count has to end the test here.
    ASSERT_EQ(tracks.video.size(), 1);
    const MediaInfo::Video &video = tracks.video.first();
    // Only the start of the codec's name is compared, so what follows it may vary.
    EXPECT_TRUE(video.codec.startsWith(QLatin1String("H.264"))) << qPrintable(video.codec);
    EXPECT_EQ(video.displaySize, QSize(320, 240));
    EXPECT_EQ(video.aspectRatio, QStringLiteral("4:3"));
    EXPECT_NEAR(video.frameRate, 25, 0.01);
    EXPECT_EQ(video.decoder, QStringLiteral("qimsavvideodec")) << "the player's own decoder";
    ASSERT_EQ(tracks.audio.size(), 2);
    EXPECT_EQ(tracks.audio.at(0).sampleRate, 44100);
    EXPECT_EQ(tracks.audio.at(0).channels, 1);
    EXPECT_EQ(tracks.audio.at(1).title, QStringLiteral("Deutsch"));
    EXPECT_FALSE(tracks.audio.at(1).language.isEmpty());
    EXPECT_FALSE(tracks.audio.at(1).decoder.isEmpty());
    ASSERT_EQ(tracks.subtitles.size(), 1);
    const QString shown = tracks.text();
    // The text numbers tracks from one, so the second sound track, at(1) above, has to appear as
    // "Audio 2".
    for (const char *part : {"Container: Matroska", "Video 1", "Audio 2", "Title: Deutsch",
                             "Subtitles 1", "Decoder: qimsavvideodec"})
        EXPECT_TRUE(shown.contains(QLatin1String(part))) << part << "\n" << qPrintable(shown);

    const MediaInfo chapters = gstinfo::read(media(QStringLiteral("chapters.mkv")), 10s);
    ASSERT_EQ(chapters.chapters.size(), 3);
    // Chapter starts are in RefTime units, as in the graph's own chapter list.
    EXPECT_EQ(chapters.chapters.at(1).start, 2 * Second);
    EXPECT_EQ(chapters.chapters.at(1).title, QStringLiteral("Middle"));
}

TEST_F(GraphMediaInfoTest, AFileThatIsNoMediaSaysWhy) {
    const MediaInfo missing = gstinfo::read(media(QStringLiteral("no-such-file.mkv")), 5s);
    // A file that cannot be read still yields a MediaInfo, with `error` set and no video. This
    // check gives the last one its meaning, since every string contains the empty string.
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_TRUE(missing.video.isEmpty());
    EXPECT_TRUE(missing.text().contains(missing.error));
}

} // namespace
