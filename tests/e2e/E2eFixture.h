#pragma once

#include <functional>

#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "e2e/E2eHarness.h"

// The steps the end-to-end tests share, over one harness `h`. A step that does not
// succeed ends in a fatal failure carrying the harness's error, so tests call the
// steps inside ASSERT_NO_FATAL_FAILURE.
class E2eFixture : public ::testing::Test {
protected:
    // Starts the player with `arguments` (the private display first, when it is not up
    // yet) and reads the main window's place on the screen into `main`.
    void startPlayer(const QStringList &arguments);
    // Types `keys` (xdotool syntax: "ctrl+p", "Escape") into `window`, or into the main
    // window.
    void press(const QString &window, const QString &keys);
    void press(const QString &keys) { press(h.mainWindow(), keys); }
    // Ctrl+P on the main window, then waits up to 5 s until more than `pixels` of the
    // 100 x 60 pixels in its middle pass `isPicture`; reads the video window into
    // `video`, which must hold the letter-box bar E2eHarness::videoArea looks for.
    void playUntilThePictureShows(
        const std::function<bool(QRgb)> &isPicture = [](QRgb p) { return E2eHarness::nonBlack(p); },
        int pixels = 5000);
    // Ends the program with Alt+X; it must exit with code 0.
    void exitWithAltX();
    // Writes the settings file `path`, and the folders it needs, so that the program
    // saves the markers of the files it plays.
    void switchOnMarkerSaving(const QString &path);

    E2eHarness h;
    QRect main;  // the main window on the screen, once started
    QRect video; // the video window on the screen, once playing
};
