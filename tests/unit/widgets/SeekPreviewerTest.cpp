#include "widgets/SeekPreviewer.h"

#include <chrono>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "TestTimes.h"
#include "fakes/FakePreviewSource.h"

namespace {

const QString kFile = QStringLiteral("/media/a.avi");

QImage pictureOf(int seconds) {
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(qRgb(seconds * 20, 0, 0));
    return picture;
}

struct Shown {
    RefTime position;
    QImage picture;
    bool current;
    bool operator==(const Shown &) const = default;
};

class SeekPreviewerTest : public ::testing::Test {
protected:
    // By default nothing is released and nothing waits for a gap.
    explicit SeekPreviewerTest(SeekPreviewTiming timing = {std::chrono::hours(1),
                                                           std::chrono::milliseconds(0),
                                                           std::chrono::hours(1)})
        : previewer(&source, timing) {
        QObject::connect(&previewer, &SeekPreviewer::previewChanged,
                         [this](RefTime position, const QImage &picture, bool current) {
                             shown.append({position, picture, current});
                         });
        previewer.setMedia(kFile, true);
    }

    QList<RefTime> requested() const {
        QList<RefTime> positions;
        for (const auto &request : source.requests)
            positions.append(request.second);
        return positions;
    }

    FakePreviewSource source;
    SeekPreviewer previewer;
    QList<Shown> shown;
};

TEST_F(SeekPreviewerTest, OnlyTheNewestHoverWaitsBehindTheRequestInFlight) {
    previewer.hover(1 * Second);
    previewer.hover(2 * Second);
    previewer.hover(3 * Second);
    EXPECT_EQ(requested(), QList<RefTime>({1 * Second}));

    source.answer(pictureOf(1)); // no longer hovered: kept, not shown
    EXPECT_EQ(requested(), QList<RefTime>({1 * Second, 3 * Second}));
    source.answer(pictureOf(3));
    EXPECT_EQ(shown, QList<Shown>({{1 * Second, {}, false},
                                   {2 * Second, {}, false},
                                   {3 * Second, {}, false},
                                   {3 * Second, pictureOf(3), true}}));

    // While the next one is made, the last picture stays with the new time.
    shown.clear();
    previewer.hover(4 * Second);
    EXPECT_EQ(shown, QList<Shown>({{4 * Second, pictureOf(3), false}}));
    // Hovering the place in flight again asks nothing more.
    previewer.hover(4 * Second);
    source.answer(pictureOf(4));
    EXPECT_EQ(requested().size(), 3);
}

TEST_F(SeekPreviewerTest, PicturesAreKeptPerFile) {
    previewer.hover(1 * Second);
    source.answer(pictureOf(1));
    previewer.hover(5 * Second);
    source.answer(QImage()); // none can be made there: shown as the time alone, and kept
    previewer.leave();

    shown.clear();
    previewer.hover(1 * Second);
    previewer.hover(5 * Second);
    EXPECT_EQ(shown,
              QList<Shown>({{1 * Second, pictureOf(1), true}, {5 * Second, QImage(), true}}));
    EXPECT_EQ(source.requests.size(), 2);

    // Another file: its own pictures, and the first file's pipeline let go.
    const QString other = QStringLiteral("/media/b.avi");
    previewer.setMedia(other, true);
    EXPECT_FALSE(source.holding);
    shown.clear();
    previewer.hover(1 * Second);
    ASSERT_EQ(source.requests.size(), 3);
    EXPECT_EQ(source.requests.last(), qMakePair(other, 1 * Second));
    EXPECT_EQ(shown, QList<Shown>({{1 * Second, QImage(), false}}));
    // A late answer about the first file shows nothing.
    emit source.pictureReady(kFile, 1 * Second, pictureOf(9), 1 * Second);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SeekPreviewerTest, NothingIsShownAfterThePointerLeft) {
    previewer.hover(1 * Second);
    previewer.hover(2 * Second);
    previewer.leave();
    shown.clear();
    source.answer(pictureOf(1));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(source.requests.size(), 1); // what waited behind is dropped
}

// A picture made from the key frame at 5 s for 5.6 s stands for every time in
// between: those show it without decoding, times outside ask for their own.
TEST_F(SeekPreviewerTest, APictureStandsForEveryTimeFromItsKeyFrameToTheTimeAsked) {
    constexpr RefTime k = 5 * Second;
    previewer.hover(k + 6 * Second / 10);
    previewer.hover(k + 2 * Second / 10); // waits behind the request in flight
    source.answer(pictureOf(5), k);
    EXPECT_EQ(shown.last(), (Shown{k + 2 * Second / 10, pictureOf(5), true}))
        << "the waiting time is answered by the picture just made";
    for (const RefTime inside : {k, k + 3 * Second / 10, k + 6 * Second / 10}) {
        previewer.hover(inside);
        EXPECT_EQ(shown.last(), (Shown{inside, pictureOf(5), true}));
    }
    EXPECT_EQ(requested(), QList<RefTime>({k + 6 * Second / 10}));
    previewer.hover(k - 1);
    source.answer(pictureOf(4), 4 * Second);
    previewer.hover(k + 7 * Second / 10);
    EXPECT_EQ(requested(), QList<RefTime>({k + 6 * Second / 10, k - 1, k + 7 * Second / 10}));
}

// The cache holds at most its bound of pictures, dropping the longest unused.
TEST_F(SeekPreviewerTest, TheCacheDropsTheLongestUnusedPictureBeyondItsBound) {
    QImage big(1024, 1024, QImage::Format_ARGB32); // 4 MB: one at a time fits
    big.fill(Qt::gray);
    ASSERT_EQ(big.sizeInBytes(), SeekPreviewer::kCacheBytes);
    QImage small = pictureOf(1);
    previewer.hover(1 * Second);
    source.answer(small);
    previewer.hover(2 * Second);
    source.answer(big);
    previewer.hover(1 * Second);
    previewer.hover(2 * Second);
    EXPECT_EQ(requested(), QList<RefTime>({1 * Second, 2 * Second, 1 * Second}));
}

// While the pointer sweeps, requests go out no closer together than the gap; the
// newest place is made once the gap has passed or the pointer has rested.
struct Waiting {
    const char *name;
    SeekPreviewTiming timing;
};

class SeekPreviewerGapTest : public SeekPreviewerTest,
                             public ::testing::WithParamInterface<Waiting> {
protected:
    SeekPreviewerGapTest() : SeekPreviewerTest(GetParam().timing) {}

    // Spins the event loop until `count` requests went out, or for `ms`.
    void waitForRequests(qsizetype count, int ms) {
        QElapsedTimer waited;
        waited.start();
        while (requested().size() < count && waited.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
};

TEST_P(SeekPreviewerGapTest, RequestsWaitAndOnlyTheNewestPlaceIsMade) {
    previewer.hover(1 * Second);
    source.answer(pictureOf(1));
    for (int second = 2; second <= 6; ++second)
        previewer.hover(second * Second);
    EXPECT_EQ(requested(), QList<RefTime>({1 * Second})) << "sent at once";
    waitForRequests(2, 5000);
    EXPECT_EQ(requested(), QList<RefTime>({1 * Second, 6 * Second}));
    source.answer(pictureOf(6));
    EXPECT_EQ(shown.last(), (Shown{6 * Second, pictureOf(6), true}));

    // Left while the next one waits: nothing more is made.
    previewer.hover(7 * Second);
    previewer.leave();
    waitForRequests(3, 200);
    EXPECT_EQ(requested().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, SeekPreviewerGapTest,
    ::testing::Values(
        Waiting{"the gap passes",
                {std::chrono::hours(1), std::chrono::milliseconds(30), std::chrono::hours(1)}},
        Waiting{"the pointer rests",
                {std::chrono::hours(1), std::chrono::hours(1), std::chrono::milliseconds(30)}}),
    [](const ::testing::TestParamInfo<Waiting> &param) {
        return param.index == 0 ? std::string("GapPasses") : std::string("PointerRests");
    });

// The source is let go once nothing happened for the idle time (none here, so
// the first turn of the event loop), but never under a request in flight.
class SeekPreviewerIdleTest : public SeekPreviewerTest {
protected:
    SeekPreviewerIdleTest()
        : SeekPreviewerTest({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                             std::chrono::hours(1)}) {}
};

TEST_F(SeekPreviewerIdleTest, TheSourceIsReleasedWhenIdleAndStartsAfreshOnTheNextHover) {
    previewer.hover(1 * Second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(source.holding) << "released under a request in flight";

    source.answer(pictureOf(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(source.holding);

    previewer.hover(2 * Second);
    EXPECT_TRUE(source.holding);
    EXPECT_EQ(requested(), QList<RefTime>({1 * Second, 2 * Second}));
}

// Without a picture to make, the time shows alone at once and nothing is decoded.
TEST(SeekPreviewerTimeOnly, SoundAloneNoSourceOrNoFileShowTheTimeAlone) {
    struct Case {
        const char *name;
        bool withSource;
        QString path;
        bool hasVideo;
    };
    const Case cases[] = {{"sound alone", true, kFile, false},
                          {"no source", false, kFile, true},
                          {"no file", true, QString(), false}};
    for (const Case &c : cases) {
        FakePreviewSource source;
        SeekPreviewer previewer(c.withSource ? &source : nullptr);
        QList<Shown> shown;
        QObject::connect(&previewer, &SeekPreviewer::previewChanged,
                         [&](RefTime position, const QImage &picture, bool current) {
                             shown.append({position, picture, current});
                         });
        previewer.setMedia(c.path, c.hasVideo);
        previewer.hover(2 * Second);
        EXPECT_EQ(shown, QList<Shown>({{2 * Second, QImage(), true}})) << c.name;
        EXPECT_TRUE(source.requests.isEmpty()) << c.name;
    }
}

} // namespace
