// Subtitles on the real graph: the cue's pixels in the lower part of the
// picture while it is active and not after it, for an embedded SubRip track and
// an embedded styled ASS track.
#include <ostream>
#include <vector>

#include <QImage>

#include "GraphFixture.h"

namespace {

enum class Ink { White, Yellow };

// Whether the lower third of the picture holds cue pixels over the dark grey
// clip: bright for white text, red and green without blue for yellow.
bool showsCue(const QImage &picture, Ink ink) {
    int pixels = 0;
    for (int y = picture.height() * 2 / 3; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            const bool yellow = qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 100;
            if (ink == Ink::Yellow ? yellow : qGray(c) > 180)
                ++pixels;
        }
    return pixels > 20;
}

struct Seen {
    double second;
    bool cue;
};

class GraphSubtitles : public GraphFixture {
protected:
    // Plays `file` to 2.6 s and notes, for each picture, where it was and
    // whether it showed the cue; `before` runs once the file is rendered.
    std::vector<Seen> play(
        const char *file, Ink ink, const std::function<void()> &before = [] {}) {
        std::vector<Seen> seen;
        EXPECT_TRUE(graph.renderFile(media(QString::fromUtf8(file))));
        before();
        graph.run();
        QImage last;
        waitUntil([&] {
            const QImage now = mailbox.latest();
            const double second = double(position()) / kSecond;
            if (!now.isNull() && now.cacheKey() != last.cacheKey()) {
                last = now;
                seen.push_back({second, showsCue(now, ink)});
            }
            return second > 2.6 || completions > 0;
        });
        return seen;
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
};

struct CueCase {
    const char *file;
    Ink ink;
};

void PrintTo(const CueCase &c, std::ostream *os) {
    *os << c.file;
}

class CueShown : public GraphSubtitles, public ::testing::WithParamInterface<CueCase> {};

// The cue runs from 0.5 s to 1.5 s; pictures are judged with a margin.
TEST_P(CueShown, WhileActiveAndNotAfter) {
    const CueCase c = GetParam();
    const auto seen = play(c.file, c.ink);
    EXPECT_TRUE(cueBetween(seen, 0.8, 1.3));
    EXPECT_FALSE(cueBetween(seen, 1.9, 2.6));
    EXPECT_GT(picturesBetween(seen, 1.9, 2.6), 0);
    EXPECT_EQ(graph.subtitleTrack(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, CueShown,
                         ::testing::Values(CueCase{"tracks.mkv", Ink::White},
                                           CueCase{"styled.mkv", Ink::Yellow}));

} // namespace
