#include "PlayerFixture.h"
#include "widgets/Action.h"

namespace {

// Volume rules: start level (graph), mute state and saved level, a command, and
// the resulting level and mute state.
struct VolumeCase {
    const char *name;
    int level;
    bool muted;
    int saved;
    const char *command; // "+", "-", "mute"
    int expectedLevel;
    bool expectedMuted;
};

class VolumeRulesTest : public PlayerFixture, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeRulesTest, CommandSetsLevelAndMute) {
    const VolumeCase &c = GetParam();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    if (c.muted) {
        window->ApplyVolume(static_cast<std::uint16_t>(c.saved));
        window->muteAction->trigger();
    }
    graph->setVolume(c.level - 10000);
    const QString command = QLatin1String(c.command);
    if (command == QLatin1String("+"))
        window->volumeUpAction->trigger();
    else if (command == QLatin1String("-"))
        window->volumeDownAction->trigger();
    else
        window->muteAction->trigger();
    EXPECT_EQ(window->GetVolume(), c.expectedLevel);
    EXPECT_EQ(window->muted(), c.expectedMuted);
    EXPECT_TRUE(window->osdDirty());
}

INSTANTIATE_TEST_SUITE_P(
    Volume, VolumeRulesTest,
    ::testing::Values(VolumeCase{"UpFrom9500", 9500, false, 0, "+", 10000, false},
                      VolumeCase{"UpFrom9501", 9501, false, 0, "+", 10000, false},
                      VolumeCase{"UpFromFull", 10000, false, 0, "+", 10000, false},
                      VolumeCase{"DownFrom500", 500, false, 0, "-", 0, false},
                      VolumeCase{"DownFrom499", 499, false, 0, "-", 0, false},
                      VolumeCase{"DownFrom501", 501, false, 0, "-", 1, false},
                      VolumeCase{"MuteSilences", 7000, false, 0, "mute", 0, true},
                      VolumeCase{"MuteAgainRestores", 0, true, 7000, "mute", 7000, false},
                      VolumeCase{"UpWhileMutedStartsFromSaved", 0, true, 7000, "+", 7500, false},
                      VolumeCase{"UpWhileMutedCapsAtFull", 0, true, 9800, "+", 10000, false},
                      VolumeCase{"DownWhileMutedFrom300", 0, true, 300, "-", 0, false}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(PlayerFixture, VolumeCommandsDoNothingWithoutGraph) {
    window->volumeUpAction->trigger();
    window->muteAction->trigger();
    EXPECT_FALSE(window->muted());
    EXPECT_FALSE(window->osdDirty());
    EXPECT_TRUE(graph->calls().isEmpty());
}

} // namespace
