// What the graph shows of interlaced and high-bit-depth media, one table:
// interlaced pictures deinterlaced (or woven when asked), progressive ones
// passed through untouched, and 10-bit pictures in their colours.
#include <ostream>

#include <QImage>

#include "GraphFixture.h"

namespace {

using Deinterlacing = MediaGraph::Deinterlacing;

// The share of pixels that differ from both vertical neighbours in the same
// direction by more than 25 luma levels: the teeth of two woven fields.
double combing(const QImage &image) {
    int combed = 0;
    for (int y = 1; y + 1 < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int here = qGray(image.pixel(x, y));
            const int above = here - qGray(image.pixel(x, y - 1));
            const int below = here - qGray(image.pixel(x, y + 1));
            if ((above > 25 && below > 25) || (above < -25 && below < -25))
                ++combed;
        }
    }
    return double(combed) / (image.width() * (image.height() - 2));
}

enum class Expect {
    Deinterlaced, // little combing, where the woven picture has much
    Combed,       // the two fields woven
    Untouched,    // the very picture shown with deinterlacing off
    Stripes,      // red, green and blue thirds within 3 levels
};

struct PictureCase {
    const char *file;
    Deinterlacing mode;
    QSize shownAt;
    Expect expect;
};

void PrintTo(const PictureCase &c, std::ostream *os) {
    *os << c.file << " mode " << static_cast<int>(c.mode) << " at " << c.shownAt.width() << "x"
        << c.shownAt.height();
}

class ShownPictures : public GraphFixture, public ::testing::WithParamInterface<PictureCase> {
protected:
    // The paused picture after the next redraw.
    QImage redrawn() {
        EXPECT_TRUE(waitUntil([this] { return mailbox.latest().size() == GetParam().shownAt; }));
        return mailbox.latest();
    }
    // The picture half a second in, paused, with the file rendered afresh in `mode`.
    QImage pausedPicture(Deinterlacing mode) {
        graph.setDeinterlacing(mode);
        EXPECT_TRUE(graph.renderFile(media(GetParam().file)));
        graph.pause(); // shows the first picture at once
        mailbox.reset();
        EXPECT_TRUE(graph.setPositions(kSecond / 2));
        return redrawn();
    }
};

// Half a second in, paused: first with deinterlacing off, then with the file rendered
// again in the case's mode (a mode takes effect with the next render).
TEST_P(ShownPictures, ShowAsTheModeAsks) {
    const PictureCase c = GetParam();
    mailbox.setView({{}, c.shownAt});
    const QImage woven = pausedPicture(Deinterlacing::Off);
    const QImage shown = pausedPicture(c.mode);
    ASSERT_FALSE(shown.isNull());

    switch (c.expect) {
    case Expect::Deinterlaced:
        EXPECT_GT(combing(woven), 0.002) << "the clip moves too little to comb";
        EXPECT_LT(combing(shown), 0.002);
        break;
    case Expect::Combed:
        EXPECT_GT(combing(shown), 0.002);
        break;
    case Expect::Untouched:
        EXPECT_EQ(shown, woven);
        break;
    case Expect::Stripes:
        expectStripes(shown, 3);
        break;
    }
}

constexpr QSize kPal{720, 576};

INSTANTIATE_TEST_SUITE_P(
    Media, ShownPictures,
    ::testing::Values(
        PictureCase{"interlaced.mpg", Deinterlacing::Automatic, kPal, Expect::Deinterlaced},
        PictureCase{"interlaced.mpg", Deinterlacing::On, kPal, Expect::Deinterlaced},
        PictureCase{"interlaced.mpg", Deinterlacing::Off, kPal, Expect::Combed},
        PictureCase{"progressive.mpg", Deinterlacing::Automatic, kPal, Expect::Untouched},
        PictureCase{"rgb10-hevc.mkv", Deinterlacing::Automatic, {320, 240}, Expect::Stripes},
        PictureCase{"rgb10-hevc-full.mkv", Deinterlacing::Automatic, {200, 150}, Expect::Stripes},
        PictureCase{"rgb10-h264.mkv", Deinterlacing::Automatic, {661, 480}, Expect::Stripes},
        PictureCase{"rgb10-h264-full.mkv", Deinterlacing::Automatic, {320, 240}, Expect::Stripes},
        PictureCase{"rgb10-odd.mkv", Deinterlacing::Automatic, {321, 241}, Expect::Stripes},
        PictureCase{"rgb10-odd.mkv", Deinterlacing::Automatic, {107, 80}, Expect::Stripes}));

} // namespace
