// Quit always quits: a pipeline stuck in a seek keeps neither Alt+X nor a
// termination request from ending the program with its files written.
#include <algorithm>
#include <chrono>

#include <QFile>

#include "e2e/E2eFixture.h"
#include "e2e/StoredFiles.h"

using namespace std::chrono_literals;

namespace {

constexpr std::int64_t Second = 10'000'000;

class StuckShutdown : public E2eFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(switchOnMarkerSaving(h.settingsPath()));
        media = h.copyMedia(QStringLiteral("demo.avi"));
        ASSERT_FALSE(media.isEmpty());
        markers = h.folder() + QStringLiteral("/demo.VMA");
        // The sound output takes a little sound, then stops for good.
        h.setPlayerVariable(QStringLiteral("GST_PLUGIN_PATH"),
                            QStringLiteral(QIMS_STALL_PLUGIN_DIR));
        h.setPlayerVariable(QStringLiteral("QIMS_AUDIO_SINK"),
                            QStringLiteral("qimsstall buffers=40 ! fakeaudiosink"));
    }

    // Plays until the sound output is stuck, sets marker 3 and jumps to it: the
    // jump's flush then waits for the stuck thread for ever.
    void getStuckInASeek() {
        ASSERT_NO_FATAL_FAILURE(startPlayer({media}));
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
        E2eHarness::letTimePass(2500ms);
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+3")));
        E2eHarness::letTimePass(500ms);
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("3")));
        E2eHarness::letTimePass(300ms);
    }

    // The program's watchdog ends it 2 s after the quit began at the latest;
    // the wait allows a loaded machine more. Exit code 0: the orderly way finished.
    void expectEndedWithItsFilesWritten() {
        ASSERT_EQ(h.waitForExit(4000ms), std::optional<int>(0)) << h.error().toStdString();
        const std::vector<MarkerRecord> records = readMarkerFile(markers);
        ASSERT_EQ(records.size(), 2u);
        const auto numbered = [&](int number) {
            return std::find_if(records.begin(), records.end(),
                                [number](const MarkerRecord &r) { return r.number == number; });
        };
        ASSERT_NE(numbered(0), records.end()) << "where playback was left is not kept";
        EXPECT_GT(numbered(0)->position, Second);
        EXPECT_NE(numbered(3), records.end());
        // The program writes the window's placement and the recent files beside the
        // switch the test wrote.
        QFile settings(h.settingsPath());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray written = settings.readAll();
        EXPECT_TRUE(written.contains("NormPos=") && written.contains("[RecentFiles]"))
            << "the settings were not written";
    }

    QString media, markers;
};

TEST_F(StuckShutdown, AltXEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(getStuckInASeek());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("alt+x")));
    expectEndedWithItsFilesWritten();
}

TEST_F(StuckShutdown, ATerminationRequestEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(getStuckInASeek());
    h.terminatePlayer();
    expectEndedWithItsFilesWritten();
}

} // namespace
