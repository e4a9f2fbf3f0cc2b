#pragma once

#include <functional>

#include <QAbstractItemView>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>

#include "AwaitRender.h"
#include "core/TimeValues.h"
#include "fakes/FakeMediaGraph.h"
#include "panels/PanelHost.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OpenDialog.h"
#include "widgets/VideoWindow.h"

// The main window as the panels see it: a real video window at (100, 50), 640 x
// 480, on a fake graph, positions the test sets, time texts in `timeFormat`, and
// commands that are recorded in order ("OpenMedia /a.avi", "PlayPause",
// "Fullscreen", "SetPosition 420000000").
class FakePanelHost : public PanelHost {
public:
    // The panels show their errors in `errorBox`.
    explicit FakePanelHost(ErrorBox &errorBox = ErrorBox::standard()) : box(errorBox) {
        video.setGeometry(100, 50, 640, 480);
        video.show();
        video.setFilterGraph(&graph);
    }

    VideoWindow &videoWindow() override { return video; }
    MediaGraph::State graphState() const override { return graph.state(); }
    QString currentFile() const override { return current; }
    void OpenMedia(const QString &path) override {
        calls << QStringLiteral("OpenMedia ") + path;
        if (onOpenMedia)
            onOpenMedia(path);
        current = path;
    }
    void executePlayPause() override { calls << QStringLiteral("PlayPause"); }
    void executeFullscreen() override {
        calls << QStringLiteral("Fullscreen");
        if (onFullscreen)
            onFullscreen();
        video.setFullScreen(!video.fullScreen());
    }
    OpenDialog &openDialog() override { return dialog; }
    ErrorBox &errorBox() const override { return box; }
    RefTime position() const override { return polledPosition; }
    RefTime stopPosition() const override { return polledStop; }
    void SetPosition(RefTime target) override {
        calls << QStringLiteral("SetPosition %1").arg(target);
    }
    QString TimeText(RefTime time) const override {
        return ::TimeText(::RefTimeToTime(time), timeFormat);
    }
    RefTime ReadTimeText(const QString &text) const override {
        return ::TimeToRefTime(::ParseTimeText(text, timeFormat));
    }

    // Renders a 320 x 240 video and plays it showing `color`: the colour key is
    // set and the overlay is shown over the whole window.
    void play(const QColor &color) {
        graph.setActive(true);
        renderAndWait(graph, QStringLiteral("/media/clip.avi"));
        graph.run();
        postFrame(color);
    }
    void postFrame(const QColor &color) {
        QImage frame(320, 240, QImage::Format_RGB32);
        frame.fill(color);
        video.frames().post(frame);
        QCoreApplication::processEvents();
    }
    // The seeks among the recorded commands.
    QStringList seeks() const { return calls.filter(QStringLiteral("SetPosition")); }

    FakeMediaGraph graph;
    VideoWindow video;
    OpenDialog dialog;
    ErrorBox &box;
    QString current;
    RefTime polledPosition = 0;
    RefTime polledStop = 0;
    RegionalTimeFormat timeFormat;
    QStringList calls;
    std::function<void(const QString &)> onOpenMedia;
    std::function<void()> onFullscreen;
};

// Runs the event loop until `done` holds or a second has passed.
template <typename Condition> bool waitFor(Condition done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The number of pixels of `image` inside `rect` that have colour `color`.
inline int countPixels(const QImage &image, const QRect &rect, const QColor &color) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += (image.pixel(x, y) & RGB_MASK) == (color.rgb() & RGB_MASK);
    return n;
}

// Sends `target` a key press as the keyboard would: each press has a later time
// than the one before, which is how the key preview tells presses apart.
inline void pressKey(QWidget *target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    static quint64 time = 0;
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
    event.setTimestamp(++time);
    QCoreApplication::sendEvent(target, &event);
}

// A left-button double click at `at` in the viewport of `list`, with the
// presses and releases a mouse sends around it.
inline void doubleClickAt(QAbstractItemView *list, QPoint at) {
    QWidget *viewport = list->viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    }
}

// The controls of `window` that Tab visits, in order.
inline QList<QWidget *> tabOrder(QWidget *window) {
    QList<QWidget *> order;
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            order << w;
    return order;
}
