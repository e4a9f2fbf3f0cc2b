/*
 * Drives the player's volume control by command and by direct setting, then checks the level, the
 * mute state, the signal sent and the calls the graph received. Levels run from 0 to 10000, and
 * the graph takes the same range shifted down to -10000 to 0. The table-driven test opens a file,
 * mutes it where the row asks, forces a level on the graph and runs one command. The single tests
 * cover a player with no opened file, a level set during a mute, and a mute carried over to the
 * next file.
 */
#include "PlayerFixture.h"
#include "player/VolumeControl.h"

namespace {

// Volume rules: start level (graph), mute state and saved level, a command, and
// the resulting level and mute state.
struct VolumeCase {
    const char *name;
    int level;
    bool muted;
    // Read only when muted is true, so the other rows leave it 0.
    int saved;
    const char *command; // "+", "-", "mute"
    int expectedLevel;
    bool expectedMuted;
};

class VolumeRulesTest : public PlayerFixture, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeRulesTest, CommandSetsLevelAndMute) {
    const VolumeCase &c = GetParam();
    VolumeControl &volume = player->volume();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    if (c.muted) {
        // Muting saves the level in force, so the level to be saved has to be applied first.
        volume.apply(static_cast<std::uint16_t>(c.saved));
        volume.toggleMute();
    }
    // Set after the mute, so each row starts from its own level: 9500 reaches the graph as -500.
    graph->setVolume(c.level - 10000);
    QList<int> shown;
    // Connected after the preparation, so that only the command's own signals are collected.
    QObject::connect(&volume, &VolumeControl::applied,
                     [&](std::uint16_t level) { shown << level; });
    const QString command = QLatin1String(c.command);
    if (command == QLatin1String("+"))
        volume.up();
    else if (command == QLatin1String("-"))
        volume.down();
    else
        volume.toggleMute();
    EXPECT_EQ(volume.level(), c.expectedLevel);
    EXPECT_EQ(volume.muted(), c.expectedMuted);
    // One signal is expected per command, even when the level does not move, as in UpFromFull.
    EXPECT_EQ(shown, QList<int>{c.expectedLevel}) << "the meter shows the level set";
}

// A step is 500, cut off at both ends: 501 goes down to 1, 499 to 0, and 9501 up to 10000. During
// a mute the step starts from the saved level, 7000 to 7500, and also ends the mute.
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
    VolumeControl &volume = player->volume();
    int shown = 0;
    QObject::connect(&volume, &VolumeControl::applied, [&] { ++shown; });
    volume.up();
    volume.toggleMute();
    volume.setLevel(5000);
    EXPECT_FALSE(volume.muted());
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(graph->calls().isEmpty());
}

TEST_F(PlayerFixture, ALevelSetFromOutsideEndsTheMuteAndIsBounded) {
    VolumeControl &volume = player->volume();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    volume.toggleMute();
    ASSERT_TRUE(volume.muted());
    volume.setLevel(12000);
    EXPECT_FALSE(volume.muted());
    EXPECT_EQ(volume.level(), 10000);
}

TEST_F(PlayerFixture, AMuteThatIsOnSilencesTheNextFile) {
    VolumeControl &volume = player->volume();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    volume.down();
    volume.toggleMute();
    graph->clearCalls();
    const QString b = mediaFile(QStringLiteral("b.avi"));
    player->open(b);
    // The mute is applied to the new file as volume -10000, after rendering.
    EXPECT_EQ(graph->calls(), QStringList({"clear", "render " + b, "volume -10000"}));
    EXPECT_TRUE(volume.muted());
    volume.toggleMute();
    EXPECT_EQ(volume.level(), 9500) << "unmuting restores the level saved when muting";
}

} // namespace
