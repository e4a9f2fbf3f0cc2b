#include "PlayerFixture.h"
#include "platform/Action.h"
#include "playlist/PlayListControl.h"

namespace {

constexpr RefTime Second = 10'000'000;

class PlaylistStepTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        PlayListForm = new TPlayListForm(*window);
    }
    void TearDown() override {
        delete PlayListForm;
        PlayListForm = nullptr;
        PlayerFixture::TearDown();
    }
};

TEST_F(PlaylistStepTest, CompletionStopsBeforeThePlaylistOpensAndPlaysTheNextEntry) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    const QString b = mediaFile(QStringLiteral("b.avi"));
    PlayListForm->AddFile(a);
    PlayListForm->AddFile(b);
    graph->setDuration(3 * Second);
    openAndPoll(a);
    window->a_Play_Pause->Execute();
    graph->clearCalls();
    graph->advance(4 * Second);
    EXPECT_EQ(graph->calls(), QStringList({"seek 0", "stop", "clear", "render " + b, "run"}));
    EXPECT_EQ(window->currentFile(), b);
    EXPECT_EQ(graph->state(), 3);
}

TEST_F(PlaylistStepTest, OpenedFilesJoinThePlaylistOnce) {
    const QString a = mediaFile(QStringLiteral("a.avi"));
    window->OpenMedia(a);
    window->OpenMedia(a);
    window->OpenMedia(mediaFile(QStringLiteral("b.avi")));
    EXPECT_EQ(PlayListForm->IndexOfFile(a), 0);
    EXPECT_EQ(PlayListForm->IndexOfFile(dir.filePath(QStringLiteral("B.AVI"))), 1);
}

TEST_F(PlaylistStepTest, CtrlLShowsThePlaylist) {
    window->a_PlayList->Execute();
    EXPECT_TRUE(PlayListForm->isVisible());
}

} // namespace
