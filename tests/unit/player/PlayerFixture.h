#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fakes/FakeMediaGraph.h"
#include "player/Player.h"

// The player core over the fake graph, without a window: media files in a temporary
// folder, the settings file beside them, the errors its guard catches and the notices
// it asks to draw recorded.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A core over a new fake graph and the fixture's settings file, as at a new start.
    void start();
    QString settingsPath() const;
    // Creates an (empty) media file in the temporary folder; returns its path.
    QString mediaFile(const QString &name);
    // Opens a file and lets the timer poll once.
    void openAndPoll(const QString &path);
    // Runs the graph's clock forward and polls like the 500 ms tick.
    void playFor(RefTime time);
    // Runs `handler` as the main window's guard does: EAbort quietly, other errors
    // recorded; false when something was caught.
    bool guard(const std::function<void()> &handler);

    QTemporaryDir dir;
    FakeMediaGraph *graph = nullptr;
    std::unique_ptr<Player> player;
    // The messages of the errors caught, in order.
    QStringList errors;
    // The notices the player asked to draw, in order.
    QStringList notices;
};
