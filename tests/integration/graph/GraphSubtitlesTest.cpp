// Subtitles and tracks on the real graph: the cue's pixels in the lower part of
// the picture while it is active and not after it, for embedded SubRip, styled
// ASS and DVD bitmap tracks and for SubRip and ASS files beside the media; turning
// them off, delaying them (later, and earlier than the clip's start) and loading
// another file; the audio track heard, told apart by its tone in a test sink.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gst/audio/audio.h>
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include "AwaitRender.h"
#include "GraphFixture.h"
#include "gst/elements/GstAssScript.h"

namespace {

// An audio sink that takes 16-bit interleaved sound and estimates the first
// channel's tone from its zero crossings.
struct ToneSink {
    static inline std::atomic<int> channels{1};
    static inline std::atomic<int> rate{44100};
    static inline std::atomic<int> hertz{0};
    static inline GstBaseSinkClass *parentClass = nullptr;

    static gboolean setCaps(GstBaseSink *, GstCaps *caps) {
        GstAudioInfo info;
        if (!gst_audio_info_from_caps(&info, caps))
            return FALSE;
        channels = GST_AUDIO_INFO_CHANNELS(&info);
        rate = GST_AUDIO_INFO_RATE(&info);
        return TRUE;
    }

    static GstFlowReturn render(GstBaseSink *, GstBuffer *buffer) {
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
            return GST_FLOW_OK;
        const auto *samples = reinterpret_cast<const gint16 *>(map.data);
        const int step = channels;
        const gsize frames = map.size / sizeof(gint16) / step;
        int crossings = 0;
        for (gsize i = 1; i < frames; ++i)
            crossings += (samples[(i - 1) * step] < 0) != (samples[i * step] < 0);
        gst_buffer_unmap(buffer, &map);
        if (frames > 256)
            hertz = static_cast<int>(std::lround(crossings / 2.0 * rate / double(frames)));
        return GST_FLOW_OK;
    }

    static void initClass(gpointer klass, gpointer) {
        parentClass = GST_BASE_SINK_CLASS(g_type_class_peek_parent(klass));
        GstElementClass *element = GST_ELEMENT_CLASS(klass);
        gst_element_class_set_static_metadata(element, "Tone sink", "Sink/Audio", "Test sink",
                                              "qimsplayer");
        GstCaps *caps =
            gst_caps_from_string("audio/x-raw,format=" GST_AUDIO_NE(S16) ",layout=interleaved");
        gst_element_class_add_pad_template(
            element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
        GST_BASE_SINK_CLASS(klass)->set_caps = &setCaps;
        GST_BASE_SINK_CLASS(klass)->render = &render;
    }

    static void registerOnce() {
        static const bool registered = [] {
            const GType type = g_type_register_static_simple(
                GST_TYPE_BASE_SINK, "QimsToneSink", sizeof(GstBaseSinkClass), &initClass,
                sizeof(GstBaseSink), nullptr, GTypeFlags{});
            return gst_element_register(nullptr, "qimstonesink", GST_RANK_NONE, type);
        }();
        ASSERT_TRUE(registered);
    }
};

enum class Ink { White, Yellow };

// Whether the lower third of the picture holds cue pixels over the dark grey
// clip: light for white text (small and smoothed for a SubRip file), red and
// green without blue for yellow.
bool showsCue(const QImage &picture, Ink ink) {
    int pixels = 0;
    for (int y = picture.height() * 2 / 3; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            const bool yellow = qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 100;
            if (ink == Ink::Yellow ? yellow : qGray(c) > 140)
                ++pixels;
        }
    return pixels > 10;
}

struct Seen {
    double second;
    bool cue;
};

struct Played {
    std::vector<Seen> seen;
    QImage firstCue; // the lower third of the first picture with the cue
    QImage lastCue;  // and of the last
};

class GraphSubtitles : public GraphFixture {
protected:
    void SetUp() override {
        ToneSink::registerOnce();
        saved = qgetenv("QIMS_AUDIO_SINK");
        qputenv("QIMS_AUDIO_SINK", "qimstonesink");
        GraphFixture::SetUp();
    }
    void TearDown() override {
        graph.setActive(false);
        qputenv("QIMS_AUDIO_SINK", saved);
    }

    // Plays `file` to 2.6 s and notes, for each picture, where it was and
    // whether it showed the cue; `before` runs once the file is rendered.
    Played play(
        const char *file, Ink ink, const std::function<void()> &before = [] {}) {
        Played played;
        EXPECT_TRUE(renderAndWait(graph, media(QString::fromUtf8(file))));
        before();
        const auto seeing = QObject::connect(&mailbox, &FrameMailbox::frameArrived, [&] {
            const QImage now = mailbox.latest();
            if (now.isNull())
                return;
            const bool cue = showsCue(now, ink);
            played.seen.push_back({double(position()) / Second, cue});
            if (cue) {
                played.lastCue = now.copy(0, now.height() * 2 / 3, now.width(),
                                          now.height() - now.height() * 2 / 3);
                if (played.firstCue.isNull())
                    played.firstCue = played.lastCue;
            }
        });
        graph.run();
        waitUntil([&] { return double(position()) / Second > 2.6 || completions > 0; });
        QObject::disconnect(seeing);
        return played;
    }

    static bool cueBetween(const std::vector<Seen> &seen, double from, double to) {
        for (const Seen &s : seen)
            if (s.second >= from && s.second <= to && s.cue)
                return true;
        return false;
    }
    static int picturesBetween(const std::vector<Seen> &seen, double from, double to) {
        int count = 0;
        for (const Seen &s : seen)
            count += s.second >= from && s.second <= to;
        return count;
    }

    QByteArray saved;
};

enum class Change { None, Off, OneSecondLater, EarlierPastTheStart, LoadAnother };

struct CueCase {
    const char *file;
    Ink ink;
    Change change;
    double shownFrom, shownTo; // the cue must show in here
    double quietFrom, quietTo; // and not in here
    int track;                 // the subtitle track chosen; -1 for off
};

void PrintTo(const CueCase &c, std::ostream *os) {
    *os << c.file << " change " << static_cast<int>(c.change);
}

class CueShown : public GraphSubtitles, public ::testing::WithParamInterface<CueCase> {};

// Every cue runs from 0.5 s to 1.5 s; pictures are judged with a margin.
TEST_P(CueShown, WhileActiveAndNotOtherwise) {
    const CueCase c = GetParam();
    const Played played = play(c.file, c.ink, [&] {
        switch (c.change) {
        case Change::None:
            break;
        case Change::Off:
            graph.setSubtitleTrack(-1);
            break;
        case Change::OneSecondLater:
            graph.setSubtitleDelay(Second);
            break;
        case Change::EarlierPastTheStart: // the cue would start at -0.2 s
            graph.setSubtitleDelay(-Second * 7 / 10);
            break;
        case Change::LoadAnother:
            ASSERT_TRUE(loadSubtitlesAndWait(graph, media("dropped.srt")));
            ASSERT_EQ(graph.subtitleTracks().size(), 1);
            EXPECT_EQ(graph.subtitleTracks().first().title, QStringLiteral("dropped.srt"));
            break;
        }
    });
    if (c.shownTo > c.shownFrom) {
        EXPECT_TRUE(cueBetween(played.seen, c.shownFrom, c.shownTo));
    }
    EXPECT_FALSE(cueBetween(played.seen, c.quietFrom, c.quietTo));
    EXPECT_GT(picturesBetween(played.seen, c.quietFrom, c.quietTo), 0);
    EXPECT_EQ(graph.subtitleTrack(), c.track);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CueShown,
    ::testing::Values(
        CueCase{"tracks.mkv", Ink::White, Change::None, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"styled.mkv", Ink::Yellow, Change::None, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"bitmap.mkv", Ink::Yellow, Change::None, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"caption.mp4", Ink::White, Change::None, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"caption1252.mp4", Ink::White, Change::None, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"short.mp4", Ink::White, Change::None, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"external.mp4", Ink::Yellow, Change::None, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"caption.mp4", Ink::White, Change::LoadAnother, 0.8, 1.3, 1.9, 2.6, 0},
        CueCase{"tracks.mkv", Ink::White, Change::Off, 0, 0, 0.3, 2.6, -1},
        CueCase{"tracks.mkv", Ink::White, Change::OneSecondLater, 1.8, 2.3, 0.6, 1.3, 0},
        CueCase{"caption.mp4", Ink::White, Change::OneSecondLater, 1.8, 2.3, 0.6, 1.3, 0},
        CueCase{"styled.mkv", Ink::Yellow, Change::OneSecondLater, 1.8, 2.3, 0.6, 1.3, 0},
        CueCase{"bitmap.mkv", Ink::Yellow, Change::OneSecondLater, 1.8, 2.3, 0.6, 1.3, 0},
        CueCase{"external.mp4", Ink::Yellow, Change::OneSecondLater, 1.8, 2.3, 0.6, 1.3, 0},
        CueCase{"caption.mp4", Ink::White, Change::EarlierPastTheStart, 0.1, 0.6, 1.1, 2.6, 0},
        CueCase{"styled.mkv", Ink::Yellow, Change::EarlierPastTheStart, 0.1, 0.6, 1.1, 2.6, 0},
        CueCase{"external.mp4", Ink::Yellow, Change::EarlierPastTheStart, 0.1, 0.6, 1.1, 2.6, 0},
        CueCase{"bitmap.mkv", Ink::Yellow, Change::EarlierPastTheStart, 0.1, 0.6, 1.1, 2.6, 0}));

// The same text in UTF-8 and in Windows-1252 draws the same pixels, so the
// accented letters of the older encoding are read, not shown as boxes.
TEST_F(GraphSubtitles, WindowsTextDrawsAsItsUtf8Twin) {
    const QImage utf8 = play("caption.mp4", Ink::White).firstCue;
    graph.stop();
    const QImage windows = play("caption1252.mp4", Ink::White).firstCue;
    ASSERT_FALSE(utf8.isNull());
    ASSERT_FALSE(windows.isNull());
    EXPECT_EQ(utf8, windows);
}

// Paused, the still picture shows the cue of a file loaded then, even when the
// parser has many earlier cues to go through before it reaches that one: the
// overlay must not draw the picture before the cue has come.
TEST_F(GraphSubtitles, AFileLoadedWhilePausedShowsItsCueOnTheStillPicture) {
    QTemporaryDir dir;
    QFile subtitles(dir.filePath(QStringLiteral("late.srt")));
    ASSERT_TRUE(subtitles.open(QIODevice::WriteOnly));
    // Fifty cues a millisecond long every millisecond up to 1.9 s, then the one shown.
    const auto time = [](int ms) {
        return QStringLiteral("00:00:%1,%2")
            .arg(ms / 1000, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    int cue = 0;
    for (int ms = 0; ms < 1900; ++ms)
        for (int i = 0; i < 50; ++i)
            subtitles.write(QStringLiteral("%1\n%2 --> %3\n.\n\n")
                                .arg(++cue)
                                .arg(time(ms), time(ms + 1))
                                .toUtf8());
    subtitles.write(
        QStringLiteral("%1\n00:00:01,950 --> 00:01:00,000\nLATE CUE\n\n").arg(++cue).toUtf8());
    subtitles.close();

    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("caption.mp4"))));
    graph.setPositions(2 * Second); // after the cue of the file beside the clip
    graph.pause();
    ASSERT_TRUE(waitUntil([&] { return !mailbox.latest().isNull(); }));
    EXPECT_FALSE(showsCue(mailbox.latest(), Ink::White));

    ASSERT_TRUE(loadSubtitlesAndWait(graph, subtitles.fileName()));
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
    EXPECT_TRUE(waitUntil([&] { return showsCue(mailbox.latest(), Ink::White); }, 3000));
}

// How wide the cue's letters spread in the lower third of the picture; 0 for none.
int cueWidth(const QImage &picture) {
    int left = picture.width();
    int right = -1;
    for (int y = picture.height() * 2 / 3; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 140) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// A subtitle file beside the clip with a short cue at its start and a long one
// near its end.
struct JumpCase {
    const char *suffix;
    const char *text;
};

void PrintTo(const JumpCase &c, std::ostream *os) {
    *os << c.suffix;
}

class CueWhereAJumpLands : public GraphSubtitles, public ::testing::WithParamInterface<JumpCase> {};

// Paused, every jump shows the cue of the place it lands on, the short one
// near the start and the long one near the end, however the subtitle file's
// parser and the jump meet.
TEST_P(CueWhereAJumpLands, ShowsOnTheStillPictureAfterEveryJump) {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(media(QStringLiteral("caption.mp4")), clip));
    QFile subtitles(dir.filePath(QStringLiteral("clip.") + QLatin1String(GetParam().suffix)));
    ASSERT_TRUE(subtitles.open(QIODevice::WriteOnly));
    subtitles.write(GetParam().text);
    subtitles.close();

    ASSERT_TRUE(renderAndWait(graph, clip));
    graph.pause();
    ASSERT_TRUE(waitUntil([&] { return cueWidth(mailbox.latest()) > 0; }));
    const int shortWidth = cueWidth(mailbox.latest());
    for (int jump = 0; jump < 8; ++jump) {
        const bool nearTheEnd = jump % 2 == 0;
        graph.setPositions(nearTheEnd ? 22 * Second / 10 : 2 * Second / 10);
        EXPECT_TRUE(waitUntil(
            [&] {
                const int width = cueWidth(mailbox.latest());
                return nearTheEnd ? width > 2 * shortWidth : width == shortWidth;
            },
            3000))
            << "jump " << jump;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CueWhereAJumpLands,
    ::testing::Values(
        JumpCase{"srt", "1\n00:00:00,000 --> 00:00:00,600\nSHORT\n\n"
                        "2\n00:00:02,000 --> 00:00:02,600\nA MUCH LONGER LINE NEAR THE END\n\n"
                        "3\n00:01:00,000 --> 00:01:01,000\nLater\n\n"},
        JumpCase{"ass", "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n"
                        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                        "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
                        "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                        "Alignment, MarginL, MarginR, MarginV, Encoding\n"
                        "Style: Default,DejaVu Sans,20,&H00FFFFFF,&H00FFFFFF,&H00000000,"
                        "&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,20,1\n\n"
                        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
                        "MarginV, Effect, Text\n"
                        "Dialogue: 0,0:00:00.00,0:00:00.60,Default,,0,0,0,,SHORT\n"
                        "Dialogue: 0,0:00:02.00,0:00:02.60,Default,,0,0,0,,A LONGER LINE AT THE "
                        "END\n"}));

// The tracks are listed with their tags, and the chosen audio track is heard.
TEST_F(GraphSubtitles, AudioTrackChoiceChangesTheToneHeard) {
    ASSERT_TRUE(renderAndWait(graph, media("tracks.mkv")));
    const QList<MediaGraph::Track> audio = graph.audioTracks();
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio[0].language, QStringLiteral("en"));
    EXPECT_EQ(audio[1].language, QStringLiteral("de"));
    EXPECT_EQ(audio[1].title, QStringLiteral("Deutsch"));
    EXPECT_EQ(graph.audioTrack(), 0);
    ToneSink::hertz = 0;
    graph.run();
    EXPECT_TRUE(waitUntil([] { return std::abs(ToneSink::hertz - 440) < 40; }, 10'000))
        << ToneSink::hertz;
    graph.setAudioTrack(1);
    EXPECT_EQ(graph.audioTrack(), 1);
    EXPECT_TRUE(waitUntil([] { return std::abs(ToneSink::hertz - 1000) < 60; }, 10'000))
        << ToneSink::hertz;
}

// How sharp the lower third's strokes are: the steepest steps in grey between
// neighbouring pixels across (the 95th percentile of the steps there are).
int strokeSteepness(const QImage &part) {
    std::vector<int> steps;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 1; x < part.width(); ++x) {
            const int step = std::abs(qGray(part.pixel(x, y)) - qGray(part.pixel(x - 1, y)));
            if (step > 8)
                steps.push_back(step);
        }
    if (steps.empty())
        return 0;
    std::sort(steps.begin(), steps.end());
    return steps[steps.size() * 95 / 100];
}

// Shown three times as large (a window made larger while a cue is on), the
// text is drawn at that size from the next picture on, not scaled up from the
// picture's: its strokes stay as steep as at the picture's own size, where a
// scaled-up cue's spread over three pixels.
TEST_F(GraphSubtitles, TextIsDrawnAtTheShownSize) {
    ASSERT_TRUE(renderAndWait(graph, media(QStringLiteral("tracks.mkv"))));
    graph.run();
    const auto cueAt = [&](double second) {
        EXPECT_TRUE(waitUntil([&] { return position() > second * Second; }));
        spin(100);
        const QImage now = mailbox.latest();
        EXPECT_TRUE(showsCue(now, Ink::White));
        return now.copy(0, now.height() * 2 / 3, now.width(), now.height() - now.height() * 2 / 3);
    };
    const QImage own = cueAt(0.8);
    mailbox.setView({QRect(), QSize(960, 720)});
    const QImage shown = cueAt(1.2);
    ASSERT_EQ(shown.width(), 960);
    const QImage scaledUp =
        own.scaled(own.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(strokeSteepness(shown), strokeSteepness(scaledUp) * 3 / 2)
        << strokeSteepness(shown) << " " << strokeSteepness(scaledUp);
}

// Troublesome subtitle files beside the media, and loaded for it (the user's
// explicit choice, which reports failure): playback goes on either way, and a
// failed load keeps the subtitles shown before.
enum class Trouble { Binary, Huge, Empty, Overlapping, DeletedWhilePlaying };

struct TroubleCase {
    Trouble trouble;
    bool shows; // the file's cue shows
};

void PrintTo(const TroubleCase &c, std::ostream *os) {
    *os << "trouble " << static_cast<int>(c.trouble);
}

class SubtitleTrouble : public GraphSubtitles, public ::testing::WithParamInterface<TroubleCase> {
protected:
    static QByteArray contentOf(Trouble trouble) {
        switch (trouble) {
        case Trouble::Binary:
        case Trouble::Huge: {
            // 64 KB, or 50 MB, of bytes that are no text.
            QByteArray bytes(trouble == Trouble::Huge ? 50 << 20 : 64 << 10, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>((i * 7919 + i / 3) & 0xff);
            return bytes;
        }
        case Trouble::Empty:
            return {};
        case Trouble::Overlapping:
            return "1\n00:00:00,500 --> 00:00:01,500\nFIRST\n\n"
                   "2\n00:00:00,600 --> 00:00:01,200\nSECOND\n\n"
                   "3\n00:00:00,700 --> 00:00:00,650\nBACKWARDS\n\n";
        case Trouble::DeletedWhilePlaying:
            break;
        }
        return "1\n00:00:00,500 --> 00:00:01,500\nGONE\n\n";
    }
};

TEST_P(SubtitleTrouble, PlaybackGoesOn) {
    const TroubleCase c = GetParam();
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(media("caption.mp4"), clip));
    QFile subtitles(dir.filePath(QStringLiteral("clip.srt")));
    ASSERT_TRUE(subtitles.open(QIODevice::WriteOnly));
    subtitles.write(contentOf(c.trouble));
    subtitles.close();

    ASSERT_TRUE(renderAndWait(graph, clip));
    EXPECT_EQ(graph.subtitleTrack() >= 0, c.shows);
    graph.run();
    if (c.trouble == Trouble::DeletedWhilePlaying) {
        ASSERT_TRUE(subtitles.remove());
        graph.setPositions(0);
    }
    bool seen = false;
    EXPECT_TRUE(waitUntil([&] {
        seen = seen || showsCue(mailbox.latest(), Ink::White);
        return completions > 0;
    }));
    EXPECT_EQ(seen, c.shows);
    if (c.shows)
        return;

    // Loaded by hand over a good file, the bad one is refused and the good one stays.
    ASSERT_TRUE(loadSubtitlesAndWait(graph, media("dropped.srt")));
    graph.pause();
    EXPECT_FALSE(loadSubtitlesAndWait(graph, subtitles.fileName()));
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
    ASSERT_GE(graph.subtitleTrack(), 0);
    EXPECT_EQ(graph.subtitleTracks()[graph.subtitleTrack()].title, QStringLiteral("dropped.srt"));
}

INSTANTIATE_TEST_SUITE_P(Files, SubtitleTrouble,
                         ::testing::Values(TroubleCase{Trouble::Binary, false},
                                           TroubleCase{Trouble::Huge, false},
                                           TroubleCase{Trouble::Empty, false},
                                           TroubleCase{Trouble::Overlapping, true},
                                           TroubleCase{Trouble::DeletedWhilePlaying, true}));

} // namespace

namespace {

// The events an SSA/ASS file's lines make: well-formed times only, and no time
// from a hostile file large enough to overflow.
TEST(AssScript, KeepsTheEventsWithTimesThatHold) {
    const QByteArray script = "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                              "Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
                              "MarginV, Effect, Text\n"
                              "Dialogue: 0,0:00:01.50,0:00:02.00,Default,,0,0,0,,Hello, world\n"
                              "Dialogue: 0,99999999999999:00:00.00,0:00:02.00,Default,,0,0,0,,x\n"
                              "Dialogue: 0,0:00:01.00,0:00:1e300,Default,,0,0,0,,x\n"
                              "Dialogue: 0,0:61:00.00,0:62:00.00,Default,,0,0,0,,x\n"
                              "Dialogue: 0,0:00:03.00,0:00:02.00,Default,,0,0,0,,x\n"
                              "Dialogue: 0,0:00:03.00\n";
    const gstass::Script parsed = gstass::parseScript(script);
    ASSERT_EQ(parsed.events.size(), 1);
    EXPECT_EQ(parsed.events[0].startMs, 1500);
    EXPECT_EQ(parsed.events[0].endMs, 2000);
    EXPECT_TRUE(parsed.events[0].chunk.endsWith(",Hello, world"));
    EXPECT_TRUE(parsed.header.contains("Format: Layer"));
}

} // namespace
