#include "TestTimes.h"
#include "WindowFixture.h"
#include "player/VolumeControl.h"
#include "widgets/Action.h"

namespace {

// The volume's rules are the core's (tests/unit/player/VolumeTest.cpp); here the
// commands reach it and the meter it shows stays until the next tick.
TEST_F(WindowFixture, VolumeCommandsSetTheLevelAndShowTheMeter) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    const VolumeControl &volume = player().volume();
    window->volumeDownAction->trigger();
    EXPECT_EQ(volume.level(), 9500);
    EXPECT_TRUE(window->osdDirty());
    player().poll();
    EXPECT_FALSE(window->osdDirty());
    window->muteAction->trigger();
    EXPECT_TRUE(volume.muted());
    EXPECT_EQ(volume.level(), 0);
    EXPECT_TRUE(window->osdDirty());
    window->volumeUpAction->trigger();
    EXPECT_FALSE(volume.muted());
    EXPECT_EQ(volume.level(), 10000);
}

TEST_F(WindowFixture, VolumeCommandsDoNothingWithoutGraph) {
    window->volumeUpAction->trigger();
    window->muteAction->trigger();
    EXPECT_FALSE(player().volume().muted());
    EXPECT_FALSE(window->osdDirty());
    EXPECT_TRUE(graph->calls().isEmpty());
}

} // namespace
