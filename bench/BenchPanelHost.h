#pragma once

#include <QCoreApplication>
#include <QImage>

#include "AwaitRender.h"
#include "fakes/FakeMediaGraph.h"
#include "panels/PanelHost.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OpenDialog.h"
#include "widgets/VideoWindow.h"

// The main window as the panels see it in the benchmarks: a video window at (100, 50),
// 640 x 480, over a fake graph holding one paused 320 x 240 picture.
class BenchPanelHost : public PanelHost {
public:
    BenchPanelHost() {
        video.setGeometry(100, 50, 640, 480);
        // One paused 320 x 240 picture.
        graph.setVideoSize(QSize(320, 240));
        graph.setActive(true);
        renderAndWait(graph, QStringLiteral("/still.avi"));
        graph.run();
        graph.pause();
    }
    // Shows a still picture: the colour key is set and the overlay shown.
    void showPicture() {
        video.setFilterGraph(&graph);
        QImage frame(320, 240, QImage::Format_RGB32);
        frame.fill(Qt::blue);
        video.frames().post(frame);
        QCoreApplication::processEvents();
    }
    VideoWindow &videoWindow() override { return video; }
    MediaGraph::State graphState() const override { return graph.state(); }
    QString currentFile() const override { return current; }
    void OpenMedia(const QString &) override {}
    void executePlayPause() override {}
    void executeFullscreen() override {}
    OpenDialog &openDialog() override { return dialog; }
    ErrorBox &errorBox() const override { return ErrorBox::standard(); }
    RefTime position() const override { return 0; }
    RefTime stopPosition() const override { return 0; }
    void SetPosition(RefTime) override {}
    QString TimeText(RefTime) const override { return {}; }
    RefTime ReadTimeText(const QString &) const override { return 0; }

    FakeMediaGraph graph;
    VideoWindow video;
    OpenDialog dialog;
    QString current;
};
