#pragma once

#include <cctype>
#include <functional>
#include <string>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "TestTimes.h"
#include "gst/GstMediaGraph.h"
#include "video/FrameMailbox.h"

// A test's name made of the media file it plays: its letters and digits, '_'
// for the rest.
inline std::string testNameOf(std::string file) {
    for (char &c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return file;
}

// A real graph on generated media (QIMS_MEDIA_DIR), its pictures going to a
// mailbox and its completions counted. The bus reaches the graph only through
// the event loop, so every wait here spins it, against a generous deadline.
class GraphFixture : public ::testing::Test {
protected:
    void SetUp() override;

    static QString media(const QString &name);
    // Spins the event loop until `done` holds; false after `timeoutMs`.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20'000);
    // Spins the event loop for `ms` whatever happens.
    static void spin(int ms);

    RefTime position() const;
    RefTime duration() const;
    bool waitForCompletion() {
        return waitUntil([this] { return completions > 0; });
    }

    FrameMailbox mailbox;
    GstMediaGraph graph;
    int completions = 0;
    MediaGraph::State stateAtCompletion = MediaGraph::NoGraph;
    bool completedOnGuiThread = false;
    QSize renderedSize;
};

// The generated stripe clips show red, green and blue thirds; each third's middle
// pixel, on rows near the top, middle and bottom of `picture`, must be within
// `tolerance` levels of its colour.
inline void expectStripes(const QImage &picture, int tolerance) {
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // Rows near the top and bottom too: a wrong stride shifts rows more the lower they lie.
    for (const int row : {picture.height() / 8, picture.height() / 2, picture.height() * 7 / 8}) {
        for (int stripe = 0; stripe < 3; ++stripe) {
            const QPoint at(picture.width() * (2 * stripe + 1) / 6, row);
            const QRgb got = picture.pixel(at);
            const QRgb want = colours[stripe];
            EXPECT_NEAR(qRed(got), qRed(want), tolerance) << "stripe " << stripe << " row " << row;
            EXPECT_NEAR(qGreen(got), qGreen(want), tolerance)
                << "stripe " << stripe << " row " << row;
            EXPECT_NEAR(qBlue(got), qBlue(want), tolerance)
                << "stripe " << stripe << " row " << row;
        }
    }
}
