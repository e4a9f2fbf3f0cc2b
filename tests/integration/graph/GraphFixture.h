#pragma once

#include <functional>

#include <QString>
#include <gtest/gtest.h>

#include "gst/GstMediaGraph.h"
#include "video/FrameMailbox.h"

constexpr RefTime kSecond = 10'000'000;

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
