/*
 * Turns the harness's return values into fatal test failures, one step per method. startPlayer()
 * has to come first: it reads the main window's rectangle, from which playUntilThePictureShows()
 * derives the area it samples.
 */
#include "e2e/E2eFixture.h"

#include <chrono>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

void E2eFixture::startPlayer(const QStringList &arguments) {
    // A second start within the same test reuses the display that is already up.
    if (h.displayName().isEmpty()) {
        ASSERT_TRUE(h.startDisplay()) << h.error().toStdString();
    }
    ASSERT_TRUE(h.startPlayer(arguments)) << h.error().toStdString();
    main = h.windowGeometry(h.mainWindow());
    ASSERT_FALSE(main.isEmpty());
}

void E2eFixture::press(const QString &window, const QString &keys) {
    ASSERT_TRUE(h.sendKeys(window, keys)) << h.error().toStdString();
}

void E2eFixture::playUntilThePictureShows(const std::function<bool(QRgb)> &isPicture, int pixels) {
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+p")));
    // The sample is 100 x 60 = 6000 pixels, so the default limit of 5000 asks for more than five
    // sixths of it to pass.
    const QRect middle(main.center() - QPoint(50, 30), QSize(100, 60));
    ASSERT_TRUE(E2eHarness::waitUntil(
        [&] { return E2eHarness::countPixels(h.screenshot(), middle, isPicture) > pixels; }, 5s))
        << "no picture after Ctrl+P";
    video = E2eHarness::videoArea(h.screenshot(), main);
    ASSERT_GT(video.height(), 100) << "no letter-box bar at the main window's left edge";
}

void E2eFixture::exitWithAltX() {
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("alt+x")));
    ASSERT_EQ(h.waitForExit(), std::optional<int>(0)) << h.error().toStdString();
}

void E2eFixture::switchOnMarkerSaving(const QString &path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile settings(path);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[TfMain]\na_save_marker_Checked=True\n");
}
