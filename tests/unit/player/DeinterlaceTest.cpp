/*
 * Checks that a deinterlacing mode set on the player reaches the graph at once and is stored in
 * the settings file, and that start() applies the stored mode to both again. Until a mode is
 * chosen, the player runs on Automatic and leaves no file behind.
 */
#include <QFile>

#include "PlayerFixture.h"

namespace {

using Deinterlacing = MediaGraph::Deinterlacing;

using DeinterlaceTest = PlayerFixture;

TEST_F(DeinterlaceTest, AutomaticUntilChosenThenStoredInASectionOfItsOwn) {
    EXPECT_EQ(player->deinterlacing(), Deinterlacing::Automatic);
    EXPECT_EQ(graph->deinterlacing(), Deinterlacing::Automatic);
    EXPECT_FALSE(QFile::exists(settingsPath())) << "nothing is written until a mode is chosen";

    player->setDeinterlacing(Deinterlacing::Off);
    EXPECT_EQ(graph->deinterlacing(), Deinterlacing::Off);
    EXPECT_EQ(player->deinterlacing(), Deinterlacing::Off);
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Video]\nDeinterlace=Off\n"));
    file.close();

    start(); // the next run
    EXPECT_EQ(graph->deinterlacing(), Deinterlacing::Off);
    EXPECT_EQ(player->deinterlacing(), Deinterlacing::Off);
}

TEST_F(DeinterlaceTest, StoredNamesReadWhateverTheirCaseAndUnknownOnesAsAutomatic) {
    const std::pair<const char *, Deinterlacing> cases[] = {
        {"on", Deinterlacing::On}, {"OFF", Deinterlacing::Off}, {"Bob", Deinterlacing::Automatic}};
    for (const auto &[stored, expected] : cases) {
        // The file is written before start(), which is where the mode is read. Its lines end in
        // \r\n, while the player writes \n; both must be understood.
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Video]\r\nDeinterlace=") + stored + "\r\n");
        file.close();
        start();
        EXPECT_EQ(graph->deinterlacing(), expected) << stored;
        EXPECT_EQ(player->deinterlacing(), expected) << stored;
    }
}

} // namespace
