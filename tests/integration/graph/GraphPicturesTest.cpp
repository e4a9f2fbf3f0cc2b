// What the graph shows of interlaced and high-bit-depth media, one table:
// interlaced pictures deinterlaced (or woven when asked), progressive ones
// passed through untouched, and 10-bit pictures in their colours.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>

#include <QImage>

#include "AwaitRender.h"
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
        EXPECT_TRUE(renderAndWait(graph, media(GetParam().file)));
        graph.pause(); // shows the first picture at once
        mailbox.reset();
        EXPECT_TRUE(graph.setPositions(Second / 2));
        return redrawn();
    }
};

// Half a second in, paused: first with deinterlacing off, then with the file rendered
// again in the case's mode.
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
        PictureCase{"interlaced-h264.mkv", Deinterlacing::Automatic, kPal, Expect::Deinterlaced},
        PictureCase{"interlaced10-h264.mkv", Deinterlacing::Automatic, kPal, Expect::Deinterlaced},
        PictureCase{"progressive.mpg", Deinterlacing::Automatic, kPal, Expect::Untouched},
        PictureCase{"rgb-padded.mp4", Deinterlacing::Automatic, {336, 240}, Expect::Stripes},
        PictureCase{"rgb10-hevc.mkv", Deinterlacing::Automatic, {320, 240}, Expect::Stripes},
        PictureCase{"rgb10-hevc-full.mkv", Deinterlacing::Automatic, {200, 150}, Expect::Stripes},
        PictureCase{"rgb10-h264.mkv", Deinterlacing::Automatic, {661, 480}, Expect::Stripes},
        PictureCase{"rgb10-h264-full.mkv", Deinterlacing::Automatic, {320, 240}, Expect::Stripes},
        PictureCase{"rgb10-odd.mkv", Deinterlacing::Automatic, {321, 241}, Expect::Stripes},
        PictureCase{"rgb10-odd.mkv", Deinterlacing::Automatic, {107, 80}, Expect::Stripes}));

} // namespace

namespace {

// A 576i file with moving bars, paused half a second in.
class DeinterlacedPictures : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        mailbox.setView({{}, kPal});
        graph.setDeinterlacing(Deinterlacing::Automatic);
        ASSERT_TRUE(renderAndWait(graph, media(file())));
        graph.pause();
        ASSERT_FALSE(seekTo(Second / 2).isNull());
    }
    virtual const char *file() const { return "interlaced.mpg"; }
    // The next picture shown after `change`.
    QImage nextPicture(const std::function<void()> &change) {
        mailbox.reset();
        change();
        EXPECT_TRUE(waitUntil([this] { return !mailbox.latest().isNull(); }));
        return mailbox.latest();
    }
    QImage seekTo(RefTime position) {
        return nextPicture([&] { EXPECT_TRUE(graph.setPositions(position)); });
    }
    QImage switchTo(Deinterlacing mode) {
        return nextPicture([&] { graph.setDeinterlacing(mode); });
    }
    // Combing as the mode shows it: none deinterlaced, plenty woven.
    static void expectShownAs(Deinterlacing mode, const QImage &picture) {
        if (mode == Deinterlacing::Off)
            EXPECT_GT(combing(picture), 0.002);
        else
            EXPECT_LT(combing(picture), 0.002);
    }
};

// A change of mode applies to the file on show, paused or playing, and leaves
// the position where it was; quick changes between seeks end in the last mode.
TEST_F(DeinterlacedPictures, ModeChangesApplyWhereTheFileStands) {
    for (const Deinterlacing mode :
         {Deinterlacing::Off, Deinterlacing::On, Deinterlacing::Off, Deinterlacing::Automatic}) {
        expectShownAs(mode, switchTo(mode));
        EXPECT_EQ(graph.state(), MediaGraph::Paused);
        EXPECT_NEAR(position(), Second / 2, Second / 25);
    }

    for (int i = 0; i < 6; ++i) {
        graph.setPositions(Second / 4 + i * Second / 10);
        graph.setDeinterlacing(i % 2 ? Deinterlacing::On : Deinterlacing::Off);
    }
    expectShownAs(Deinterlacing::On, seekTo(Second));
    EXPECT_NEAR(position(), Second, Second / 25);

    ASSERT_TRUE(graph.setPositions(0));
    graph.run();
    for (const Deinterlacing mode : {Deinterlacing::On, Deinterlacing::Off}) {
        const RefTime before = position();
        // Under load pictures arrive late and some are dropped: the newest may
        // still be one made before the change.
        ASSERT_TRUE(waitUntil([&] {
            return !switchTo(mode).isNull() &&
                   (mode == Deinterlacing::Off) == (combing(mailbox.latest()) > 0.002);
        }));
        EXPECT_EQ(graph.state(), MediaGraph::Running);
        EXPECT_GE(position(), before);
    }
}

// Seeks forward and back show deinterlaced pictures of the moments asked for.
// (The MPEG program stream's seeks land on the picture that starts a group, so
// the positions lie in different groups.)
TEST_F(DeinterlacedPictures, SeeksShowDeinterlacedPictures) {
    // Copies: the graph reuses the images it posts once they are let go.
    QImage previous = mailbox.latest().copy();
    for (const RefTime at : {Second, RefTime(0), Second / 2, Second}) {
        SCOPED_TRACE(testing::Message() << "at " << at);
        const QImage shown = seekTo(at);
        expectShownAs(Deinterlacing::Automatic, shown);
        EXPECT_NEAR(position(), at, Second / 25);
        EXPECT_NE(shown, previous) << "the bars move";
        previous = shown.copy();
    }
}

// Progressive bars that turn interlaced after a second (paused at 0.5 s).
class TurningInterlacedPictures : public DeinterlacedPictures {
protected:
    const char *file() const override { return "turns-interlaced.mpg"; }
};

// Automatic and Off show progressive pictures alike, so a change between them
// makes no new picture there; once the stream turns interlaced, the mode chosen
// meanwhile is the one that shows. On deinterlaces progressive pictures too, so
// a change to it makes the picture again at once.
TEST_F(TurningInterlacedPictures, ChangesThatShowNothingYetWaitForInterlacedPictures) {
    int pictures = 0;
    QObject::connect(&mailbox, &FrameMailbox::frameArrived, [&] { ++pictures; });
    spin(300); // the seek's last pictures
    pictures = 0;
    graph.setDeinterlacing(Deinterlacing::Off);
    spin(500);
    EXPECT_EQ(pictures, 0);

    ASSERT_TRUE(graph.setPositions(Second * 3 / 2));
    EXPECT_TRUE(waitUntil([this] { return combing(mailbox.latest()) > 0.002; }));
    EXPECT_EQ(graph.state(), MediaGraph::Paused);
    EXPECT_NEAR(position(), Second * 3 / 2, Second / 25);

    ASSERT_FALSE(seekTo(Second / 2).isNull());
    pictures = 0;
    graph.setDeinterlacing(Deinterlacing::On);
    EXPECT_TRUE(waitUntil([&] { return pictures > 0; }));
    EXPECT_NEAR(position(), Second / 2, Second / 25);
}

// Field-coded H.264 in Matroska, whose seeks land exactly (a program stream's
// land on the first picture of a group, too late for a step back).
class DeinterlacedH264Pictures : public DeinterlacedPictures {
protected:
    const char *file() const override { return "interlaced-h264.mkv"; }
};

// Frame steps, the whole-picture grab (screenshots) and the colour controls all
// work on the deinterlaced picture.
TEST_F(DeinterlacedH264Pictures, StepsGrabAndColoursKeepThePictureDeinterlaced) {
    const std::function<QImage()> grab = graph.pictureGrab();
    ASSERT_TRUE(grab);
    const QImage grabbed = grab();
    EXPECT_EQ(grabbed.size(), kPal);
    expectShownAs(Deinterlacing::Automatic, grabbed);

    QImage previous = mailbox.latest().copy();
    for (const bool forward : {true, true, false, false, false}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        const QImage shown = nextPicture(
            [&] { ASSERT_TRUE(waitUntil([&] { return graph.stepFrame(forward); }, 5000)); });
        expectShownAs(Deinterlacing::Automatic, shown);
        EXPECT_NE(shown, previous) << "the bars move";
        previous = shown.copy();
    }

    MediaGraph::ColorBalance grey;
    grey.saturation = 0;
    const QImage shown = nextPicture([&] { graph.setColorBalance(grey); });
    expectShownAs(Deinterlacing::Automatic, shown);
    int spread = 0;
    for (int y = 0; y < shown.height(); y += 8)
        for (int x = 0; x < shown.width(); x += 8) {
            const QRgb p = shown.pixel(x, y);
            spread =
                std::max({spread, std::abs(qRed(p) - qGreen(p)), std::abs(qGreen(p) - qBlue(p))});
        }
    EXPECT_LE(spread, 4) << "the colours stay";
}

struct ViewCase {
    const char *name;
    QRect source; // in the picture's display pixels; empty: the whole picture
    QSize size;
};

// Zoom, crop and window sizes cut and scale the deinterlaced picture: each view
// shows its part of the whole deinterlaced picture, uncombed.
TEST_F(DeinterlacedPictures, ViewsCutAndScaleTheDeinterlacedPicture) {
    const QImage whole = mailbox.latest().copy();
    const ViewCase cases[] = {
        {"cropped 1:1", {200, 100, 320, 240}, {320, 240}},
        {"zoomed 2x", {180, 144, 360, 288}, kPal},
        {"shrunk to half", {}, {360, 288}},
        {"enlarged", {}, {1024, 819}},
    };
    for (const ViewCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage shown = nextPicture([&] { mailbox.setView({c.source, c.size}); });
        ASSERT_EQ(shown.size(), c.size);
        const QRect part = c.source.isEmpty() ? whole.rect() : c.source;
        const QImage expected =
            whole.copy(part).scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        long long difference = 0;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                difference += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
        EXPECT_LT(double(difference) / (c.size.width() * c.size.height()), 4.0);
        if (c.size.height() <= whole.height())
            expectShownAs(Deinterlacing::Automatic, shown);
    }
}

} // namespace
