#pragma once

#include <memory>
#include <optional>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "fakes/ErrorBoxRecorder.h"
#include "fakes/FakeMediaGraph.h"
#include "player/Player.h"

// A main window over the fake graph, with media files in a temporary folder,
// the error box replaced by a recorder and the open dialog scripted.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates an (empty) media file in the temporary folder; returns its path.
    QString mediaFile(const QString &name);
    // Opens a file and lets the timer poll once.
    void openAndPoll(const QString &path);
    // Runs the graph's clock forward and polls like the 500 ms tick.
    void playFor(RefTime time);
    void pressKey(std::uint16_t key, TShiftState shift = {});
    Player &player() { return window->player(); }

    QTemporaryDir dir;
    FakeMediaGraph *graph = nullptr;
    // The messages the error box was given, in order.
    ErrorBoxRecorder errorBox;
    QStringList &errors = errorBox.messages;
    std::unique_ptr<MainWindow> window;
    std::optional<QString> dialogAnswer;
    int dialogRuns = 0;
};
