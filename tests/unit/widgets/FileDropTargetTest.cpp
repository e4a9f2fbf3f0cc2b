/*
 * Tests how FileDropTarget turns drags over a control into a list of local files for a handler.
 * The fixture sends hand-made drag events to a list widget's viewport and reads back whether they
 * were accepted and with which action. An accepted drop is answered first and its handler runs
 * later from the event loop, so tests must process events before looking at the result. Further
 * tests cover errors thrown by the handler, changing the control, and scrolling while a drag rests
 * near an edge.
 */
#include "widgets/FileDropTarget.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "e2e/Printers.h"
#include "fakes/ErrorBoxRecorder.h"
#include "widgets/ErrorGuard.h"

namespace {

TEST(FileDropTargetTest, UriListsBecomeTheLocalFilesTheyNameInOrder) {
    // A file URI may name the machine it is on, so the expected host has to be read at run time.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char *what;
        QByteArray list;
        QStringList paths;
    } cases[] = {
        {"plain, CRLF ends",
         "file:///tmp/a.avi\r\nfile:///tmp/b.avi\r\n",
         {"/tmp/a.avi", "/tmp/b.avi"}},
        {"space, hash, percent",
         "file:///tmp/My%20Clip%20%231%20100%25.avi",
         {"/tmp/My Clip #1 100%.avi"}},
        {"non-ASCII letters",
         "file:///tmp/K%C3%A4se%20%E6%97%A5%E6%9C%AC.mpg",
         {QStringLiteral("/tmp/Käse 日本.mpg")}},
        {"comment lines and blank lines",
         "# from a file manager\n\nfile:///tmp/a.avi\n",
         {"/tmp/a.avi"}},
        {"localhost and this machine are local",
         "file://localhost/tmp/a.avi\nfile://" + host + "/tmp/b.avi",
         {"/tmp/a.avi", "/tmp/b.avi"}},
        {"other hosts and schemes are not",
         "file://fileserver/share/a.avi\nhttp://example.com/b.avi\nsmb://nas/c.avi\n"
         "file:///tmp/d.avi",
         {"/tmp/d.avi"}},
        {"a folder stays in the list (the caller decides)", "file:///tmp/", {"/tmp/"}},
        {"nothing", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileDropTarget::localFiles(c.list), c.paths) << c.what;
}

// Holds a shown list registered as the drop target, and a log with one entry of paths for each run
// of the handler.
class DropFixture : public ::testing::Test {
protected:
    DropFixture() {
        // Far too low for 100 rows, so the scroll bar has room to move both ways from the middle.
        list.resize(200, 130);
        for (int i = 0; i < 100; ++i)
            list.addItem(QString::number(i));
        list.show();
        target.setTarget(&list);
        target.setOnDrop([this](const QStringList &paths) { drops << paths; });
    }

    // Sends a drag event of `type` at `at` to the list's viewport and returns whether it
    // was accepted, with the action the target chose.
    std::pair<bool, Qt::DropAction> send(QEvent::Type type, QPoint at, Qt::DropActions actions,
                                         const QByteArray &uris = "file:///tmp/a.avi",
                                         const QString &format = QStringLiteral("text/uri-list"),
                                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Lives only until send() returns, and the events hold just a pointer to it. A handler
        // that runs later therefore depends on the paths having been read during the drop event.
        QMimeData data;
        data.setData(format, uris);
        QWidget *viewport = list.viewport();
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(at, actions, &data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(viewport, &event);
            return {event.isAccepted(), event.dropAction()};
        }
        // QDragMoveEvent derives from QDropEvent, so one reference can stand for either. Both are
        // built, but only the one that fits the type is sent.
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers, type);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, modifiers);
        QDropEvent &event = type == QEvent::Drop ? drop : move;
        QApplication::sendEvent(viewport, &event);
        return {event.isAccepted(), event.dropAction()};
    }

    QListWidget list;
    FileDropTarget target;
    QList<QStringList> drops;
};

// Acceptance needs the URI list format and a copy among the offered actions. The action must be a
// copy even with Shift held and a move on offer, since a move would allow the source to delete its
// files.
TEST_F(DropFixture, OnlyFileListsThatMayBeCopiedAreAcceptedAndAlwaysAsACopy) {
    const QPoint middle(100, 60);
    const struct {
        const char *what;
        Qt::DropActions actions;
        QString format;
        Qt::KeyboardModifiers modifiers;
        bool accepted;
    } cases[] = {
        {"copy offered", Qt::CopyAction, "text/uri-list", Qt::NoModifier, true},
        {"copy or move, Shift held", Qt::CopyAction | Qt::MoveAction, "text/uri-list",
         Qt::ShiftModifier, true},
        {"move only", Qt::MoveAction, "text/uri-list", Qt::NoModifier, false},
        {"link only", Qt::LinkAction, "text/uri-list", Qt::NoModifier, false},
        {"plain text", Qt::CopyAction, "text/plain", Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        // The same answer is expected at each stage of a drag, not just at the drop.
        for (const QEvent::Type type : {QEvent::DragEnter, QEvent::DragMove, QEvent::Drop}) {
            const auto [accepted, action] =
                send(type, middle, c.actions, "file:///tmp/a.avi", c.format, c.modifiers);
            EXPECT_EQ(accepted, c.accepted) << c.what << ", event " << type;
            if (accepted) {
                EXPECT_EQ(action, Qt::CopyAction) << c.what << ", event " << type;
            }
        }
    }
    QCoreApplication::processEvents();
    // Of the events sent, the first two cases each contribute one accepted drop; enter and move
    // events do not call the handler.
    EXPECT_EQ(drops.size(), 2) << "the two accepted drops reach the handler";
}

TEST_F(DropFixture, TheHandlerGetsTheDroppedFilesAfterTheDropIsAnswered) {
    send(QEvent::DragEnter, QPoint(50, 50), Qt::CopyAction);
    // The web address in the middle is left out, and the two files keep the order of the list, b
    // before a.
    const auto [accepted, action] =
        send(QEvent::Drop, QPoint(50, 50), Qt::CopyAction,
             "file:///tmp/b.avi\r\nhttp://x/y.avi\r\nfile:///tmp/a.avi");
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(drops.isEmpty()) << "the handler runs after the drop event";
    QCoreApplication::processEvents();
    EXPECT_EQ(drops, QList<QStringList>{QStringList({"/tmp/b.avi", "/tmp/a.avi"})});
}

TEST_F(DropFixture, AFailingHandlerIsReportedByTheErrorGuard) {
    ErrorBoxRecorder boxes;
    target.setErrorBox(boxes);
    // This throws from the event loop, after send() has returned, so the test could not catch it
    // around the drop. The error box is where it has to arrive.
    target.setOnDrop([](const QStringList &) { throw EInOutError(QStringLiteral("E/A"), 5); });
    send(QEvent::DragEnter, QPoint(50, 50), Qt::CopyAction);
    send(QEvent::Drop, QPoint(50, 50), Qt::CopyAction);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.messages, QStringList{"E/A"});
}

// A target serves one control at a time: setTarget() takes drops away from the previous control
// before or while it enables them on the new one.
TEST_F(DropFixture, RegisteringAnotherControlWithdrawsTheFirst) {
    QListWidget other;
    target.setTarget(&other);
    // For a scrolling control, drops are enabled on the viewport, the child widget that receives
    // the drag events.
    EXPECT_FALSE(list.viewport()->acceptDrops());
    EXPECT_TRUE(other.viewport()->acceptDrops());
    EXPECT_FALSE(send(QEvent::DragEnter, QPoint(50, 50), Qt::CopyAction).first);
    QWidget plain;
    target.setTarget(&plain);
    EXPECT_TRUE(plain.acceptDrops()) << "a control that does not scroll takes the drops itself";
    EXPECT_FALSE(other.viewport()->acceptDrops());
}

// The scrolling zones are one text line high at the top and bottom of the viewport. The points
// used are the ones at their limits: y = height - lineHeight is the first row of the bottom zone,
// y = lineHeight - 1 the last row of the top zone, and y = lineHeight already lies outside.
TEST_F(DropFixture, ADragAtAnEdgeScrollsOneLineEvery100Ms) {
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(50);
    const int lineHeight = list.fontMetrics().height();
    const int height = list.viewport()->height();
    // Enters the drag once at the given point and follows three ticks without sending further
    // events, so the scrolling has to be kept up by a timer. Returns false if a tick does not come
    // within two seconds.
    const auto scrollsFrom = [&](QPoint at, int direction) {
        const int start = bar->value();
        QElapsedTimer clock;
        clock.start();
        send(QEvent::DragEnter, at, Qt::CopyAction);
        for (int line = 1; line <= 3; ++line) {
            // Waits for the value to leave that of the previous tick. With start 50 and direction
            // 1, the second round waits until it is no longer 51 and then expects 52.
            if (!QTest::qWaitFor([&] { return bar->value() != start + (line - 1) * direction; },
                                 2000))
                return false;
            EXPECT_EQ(bar->value(), start + line * direction) << "one line a tick";
            // Timers may fire a little early after a late tick; a timer much faster
            // than 100 ms would still show.
            EXPECT_GE(clock.elapsed(), line * FileDropTarget::ScrollIntervalMs * 8 / 10);
        }
        return true;
    };
    EXPECT_TRUE(scrollsFrom(QPoint(100, height - lineHeight), 1)) << "bottom edge";
    EXPECT_TRUE(scrollsFrom(QPoint(100, lineHeight - 1), -1)) << "top edge";

    // Away from the edges, and after the drag has left, nothing scrolls.
    send(QEvent::DragMove, QPoint(100, lineHeight), Qt::CopyAction);
    // Read after the move out of the zone; the wait of three intervals gives a timer still running
    // time to show.
    int value = bar->value();
    QTest::qWait(3 * FileDropTarget::ScrollIntervalMs);
    EXPECT_EQ(bar->value(), value);
    // Starts scrolling again at the top row, so that the leave event has something to stop.
    send(QEvent::DragMove, QPoint(100, 0), Qt::CopyAction);
    QDragLeaveEvent leave;
    QApplication::sendEvent(list.viewport(), &leave);
    // Read again after the leave event, as the value to be held from here on.
    value = bar->value();
    QTest::qWait(3 * FileDropTarget::ScrollIntervalMs);
    EXPECT_EQ(bar->value(), value);
}

} // namespace
