#include "desktop/SingleInstance.h"

#include <QDir>
#include <gtest/gtest.h>

#include "PrivateBus.h"
#include "TestTimes.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.start()) << bus.error().toStdString(); }
    PrivateBus bus;
};

// The first start holds the name; a later one hands its files (made absolute, as
// the player runs in another folder) and options over and is answered.
TEST_F(SingleInstanceTest, ALaterStartHandsItsRequestToThePlayer) {
    SingleInstance player(bus.serviceSide());
    ASSERT_TRUE(player.becomePlayer());
    QList<SingleInstance::Request> received;
    QObject::connect(&player, &SingleInstance::requested,
                     [&](const SingleInstance::Request &request) { received << request; });

    SingleInstance later(bus.client());
    EXPECT_FALSE(later.becomePlayer());
    const QString here = QDir::currentPath();
    const QStringList handed = {QStringLiteral("film.mkv"), QStringLiteral("/media/a b#1.mp4"),
                                QStringLiteral("https://example.org/live.m3u8")};
    ASSERT_TRUE(later.handOver({handed, true, 90 * Second}));
    ASSERT_TRUE(later.handOver({}));
    ASSERT_EQ(received.size(), 2);
    const SingleInstance::Request expected = {{here + QStringLiteral("/film.mkv"),
                                               QStringLiteral("/media/a b#1.mp4"),
                                               QStringLiteral("https://example.org/live.m3u8")},
                                              true,
                                              90 * Second};
    EXPECT_EQ(received.at(0), expected);
    EXPECT_EQ(received.at(1), SingleInstance::Request{})
        << "a start without files shows the player";
}

// Once the player ends, the next start becomes the player; with nobody holding
// the name a hand-over fails, so the start plays on its own.
TEST_F(SingleInstanceTest, TheNameIsFreeOnceThePlayerEnds) {
    {
        SingleInstance player(bus.serviceSide());
        ASSERT_TRUE(player.becomePlayer());
    }
    SingleInstance next(bus.client());
    EXPECT_FALSE(next.handOver({{QStringLiteral("/a.mkv")}}, 1000));
    EXPECT_TRUE(next.becomePlayer());
}

} // namespace
