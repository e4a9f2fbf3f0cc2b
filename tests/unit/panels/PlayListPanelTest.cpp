/*
 * Exercises the playlist panel: its layout, docking, colours, storage steps, list keys and the
 * commands that open an entry. The fixture creates three real files and a fake host that records
 * the calls made to it, and replaces the panel's restore and save steps with counters. Tests fill
 * the list, show the panel, act through buttons, keys or direct handler calls, and compare the
 * entries, the selection, the recorded calls and grabbed pixels. Showing runs the restore step
 * before selecting the first entry; closing hides the panel before the save step.
 */
#include "panels/PlayListPanel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "fakes/ErrorBoxRecorder.h"
#include "panels/FlatButton.h"
#include "panels/PanelListBox.h"
#include "playlist/PlayListModel.h"
#include "unit/panels/FakePanelHost.h"

namespace {

const QColor lime(0, 255, 0);
const QColor yellow(255, 255, 0);
// Expected as the background once the host plays; before that the panel is black.
const QColor key(16, 0, 16);

class PlayListPanelTest : public ::testing::Test {
protected:
    // The files exist, though empty, so that purging missing entries keeps them. A constructor
    // cannot use gtest's ASSERT macros, hence EXPECT.
    PlayListPanelTest() {
        EXPECT_TRUE(m_dir.isValid());
        for (const char *name : {"a.avi", "b.avi", "c.avi"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            files << file.fileName();
        }
        // Both steps run later, when the panel is shown or closed, so they may use counters that
        // are declared after form.
        form.setStorageSteps([this] { ++restores; }, [this] { saves << form.isVisible(); });
    }

    void fill() {
        for (const QString &file : files)
            form.AddFile(file);
    }
    // Grabs the list alone, so row 0 starts at (0, 0). Its background then appears in the panel's
    // colour, not as video.
    QImage listShot() {
        return form.fileList->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The order of the members matters: host refers to boxes and form refers to host, and they are
    // destroyed in reverse.
    ErrorBoxRecorder boxes;
    QTemporaryDir m_dir;
    QStringList files;
    FakePanelHost host{boxes};
    PlayListPanel form{host};
    int restores = 0;
    QList<bool> saves; // visibility at each save
};

// Nothing has been played or shown yet, so these are the values the panel has straight after
// construction.
TEST_F(PlayListPanelTest, ControlsSitWhereTheLayoutPutsThem) {
    EXPECT_EQ(form.size(), QSize(412, 378));
    EXPECT_EQ(form.title->text(), QStringLiteral("Playlist"));
    EXPECT_EQ(form.title->pos(), QPoint(182, 10));
    EXPECT_EQ(form.title->font().pixelSize(), 16);
    EXPECT_EQ(form.addButton->text(), QStringLiteral("Add Video"));
    EXPECT_EQ(form.addButton->geometry(), QRect(21, 10, 79, 25));
    EXPECT_EQ(form.closeButton->text(), QStringLiteral("X"));
    EXPECT_EQ(form.closeButton->geometry(), QRect(374, 14, 19, 16));
    EXPECT_EQ(form.fileList->geometry(), QRect(19, 35, 382, 280));
    EXPECT_EQ(form.fileList->font().pixelSize(), 13);
    EXPECT_EQ(form.fileList->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(form.okButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.okButton->geometry(), QRect(158, 330, 121, 25));
    EXPECT_EQ(form.color(), QColor(Qt::black));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PlayListPanelTest, ShowingBeforeAnyGraphStaysBlackSelectsTheFirstAndDocksRight) {
    fill();
    form.showPanel();
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(form.fileList->itemIndex(), 0);
    EXPECT_EQ(form.color(), QColor(Qt::black));
    EXPECT_EQ(form.fileList->palette().color(QPalette::Base), QColor(Qt::black));
    // Flush right and centred in height: 100 + 640 - 412 = 328 and 50 + 240 - 189 = 101.
    EXPECT_EQ(form.screenPos(), QPoint(328, 101));
}

TEST_F(PlayListPanelTest, ShowingWithAGraphTakesTheColourKeyAndKeepsItAfterwards) {
    host.play(Qt::blue);
    form.showPanel();
    EXPECT_EQ(form.color(), key);
    EXPECT_EQ(form.fileList->palette().color(QPalette::Base), key);
    form.closePanel();

    // Without a graph the next showing has no key to take, and the panel must not fall back to
    // black.
    host.graph.setActive(false);
    ASSERT_EQ(host.graphState(), MediaGraph::NoGraph);
    form.showPanel();
    EXPECT_EQ(form.color(), key) << "in state 0 the colours are left as they were";
}

TEST_F(PlayListPanelTest, ShowingAVisiblePanelOnlyBringsItToTheFront) {
    fill();
    form.showPanel();
    // The cleared selection and the odd position serve as markers: running the opening steps again
    // would overwrite both.
    form.fileList->setItemIndex(-1);
    form.move(5, 5);
    form.showPanel();
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(form.fileList->itemIndex(), -1);
    EXPECT_EQ(form.pos(), QPoint(5, 5));
}

TEST_F(PlayListPanelTest, RestoreStepRunsBeforeTheSelectionStep) {
    form.setStorageSteps(
        [this] {
            // The list is empty before this step, so the first entry can be selected only if
            // restoring and purging come first. The save step is left empty.
            form.items().setEntries({files[2], QStringLiteral("/gone.avi"), files[0]});
            form.PurgeMissing();
        },
        {});
    form.showPanel();
    EXPECT_EQ(form.items().entries(), QStringList({files[2], files[0]}));
    EXPECT_EQ(form.fileList->itemIndex(), 0);
}

TEST_F(PlayListPanelTest, DockFollowsTheVideoWindow) {
    form.showPanel();
    host.video.setGeometry(0, 0, 801, 601);
    form.Dock();
    // The window is now at (0, 0), and 601 / 2 is rounded down to 300, which gives (389, 111).
    EXPECT_EQ(form.pos(), QPoint(801 - 412, 300 - 189));
}

TEST_F(PlayListPanelTest, OkOpensAndPlaysTheSelectedEntryAndCloses) {
    fill();
    form.showPanel();
    form.fileList->setItemIndex(1);
    form.okButton->click();
    EXPECT_EQ(host.calls, QStringList({"OpenMedia " + files[1], "PlayPause"}));
    EXPECT_FALSE(form.isVisible());
    // The list holds the panel's visibility at each save, so a single false shows both the count
    // and the order.
    EXPECT_EQ(saves, QList<bool>{false}) << "saved once, after hiding";
}

TEST_F(PlayListPanelTest, OkWithoutSelectionOnlyCloses) {
    form.showPanel();
    form.okButton->click();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_FALSE(form.isVisible());
    // Closing saves even when no entry was opened.
    EXPECT_EQ(saves.size(), 1);
}

TEST_F(PlayListPanelTest, AFailedOpenEndsTheCommandAndThePanelStaysOpen) {
    fill();
    form.showPanel();
    // The fake records the call before the exception ends the command, so OpenMedia is listed but
    // PlayPause does not follow.
    host.onOpenMedia = [](const QString &) { throw EAbort(); };
    form.okButton->click();
    EXPECT_EQ(host.calls, QStringList({"OpenMedia " + files[0]}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(boxes.messages.isEmpty()) << "a silent abort shows nothing";

    // An ordinary error ends the command in the same way, but its message is shown.
    host.onOpenMedia = [](const QString &) { throw EInOutError(QStringLiteral("E/A-Fehler"), 5); };
    form.okButton->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.messages, QStringList{"E/A-Fehler"});
    // The panel did not close in either case, so nothing was saved.
    EXPECT_TRUE(saves.isEmpty());
}

TEST_F(PlayListPanelTest, EnterOpensAndEscCloses) {
    fill();
    form.showPanel();
    pressKey(form.fileList, Qt::Key_Return);
    EXPECT_EQ(host.calls, QStringList({"OpenMedia " + files[0], "PlayPause"}));
    EXPECT_FALSE(form.isVisible());

    form.showPanel();
    pressKey(form.fileList, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // Still the two calls made by Enter: Esc opens nothing, though closing saves a second time.
    EXPECT_EQ(host.calls.size(), 2);
    EXPECT_EQ(saves.size(), 2);
}

TEST_F(PlayListPanelTest, TheCloseButtonCloses) {
    form.showPanel();
    form.closeButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(saves.size(), 1);
}

TEST_F(PlayListPanelTest, DoubleClickOpensOnlyWithASelection) {
    form.items().setEntries(files);
    form.showPanel(); // selects the first entry
    // Showing has selected the first entry, so the selection is cleared to reach the case without
    // one.
    form.fileList->setItemIndex(-1);
    form.fileListDoubleClicked();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(form.isVisible());

    // Rows are 13 pixels high, so y = 19 falls in the second one, which covers 13 to 25. The click
    // itself has to select the row before it is opened.
    doubleClickAt(form.fileList, QPoint(20, 13 + 6)); // the second row
    EXPECT_EQ(host.calls, QStringList({"OpenMedia " + files[1], "PlayPause"}));
    EXPECT_FALSE(form.isVisible());
}

// Which entry comes next is the player's (tests/unit/player/PlayListStepsTest.cpp); after
// the last one the panel leaves full screen, then shows itself.
TEST_F(PlayListPanelTest, AfterTheLastEntryFullScreenIsLeftBeforeThePanelShows) {
    fill();
    host.current = files[2];
    host.video.setFullScreen(true);
    // Starts as true so that the check below also fails if the callback never runs.
    bool visibleWhenLeaving = true;
    host.onFullscreen = [&] { visibleWhenLeaving = form.isVisible(); };
    form.showAtEnd();
    // Leaving full screen is the one call made; no entry is opened again.
    EXPECT_EQ(host.calls, QStringList{"Fullscreen"});
    EXPECT_FALSE(visibleWhenLeaving);
    EXPECT_FALSE(host.video.fullScreen());
    EXPECT_TRUE(form.isVisible());
}

// Calls the key handler directly, without showing the panel, to see both its effect on the list
// and whether it consumes the key.
TEST_F(PlayListPanelTest, ListKeysMoveAndRemoveTheSelectedEntry) {
    constexpr auto Ctrl = TShiftState(ShiftKey::Ctrl);
    const auto ShiftCtrlAlt = ShiftKey::Ctrl | ShiftKey::Shift | ShiftKey::Alt;
    const struct {
        const char *what;
        std::uint16_t key;
        TShiftState shift;
        int selected;
        // Indices into files: {1, 0, 2} stands for b, a, c, and an empty list means that all
        // entries are gone.
        QList<int> order; // of the original entries
        int selectedAfter;
        // A key that changes nothing, such as Ctrl+Up on the first entry, is not consumed.
        bool consumed;
    } cases[] = {
        {"Ctrl+Up", VK::Up, Ctrl, 1, {1, 0, 2}, 0, true},
        {"Ctrl+Up on the first", VK::Up, Ctrl, 0, {0, 1, 2}, 0, false},
        {"Ctrl+Down", VK::Down, Ctrl, 0, {1, 0, 2}, 1, true},
        {"Ctrl+Down on the last", VK::Down, Ctrl, 2, {0, 1, 2}, 2, false},
        {"Shift and Alt make no difference", VK::Down, ShiftCtrlAlt, 1, {0, 2, 1}, 2, true},
        {"plain Up", VK::Up, {}, 1, {0, 1, 2}, 1, false},
        {"Delete", VK::Delete, {}, 1, {0, 2}, 1, true},
        {"Delete the last", VK::Delete, {}, 2, {0, 1}, 1, true},
        {"Ctrl+Delete", VK::Delete, Ctrl, 1, {}, -1, true},
        {"Delete without a selection", VK::Delete, {}, -1, {0, 1, 2}, -1, false},
        {"Ctrl+Delete without a selection", VK::Delete, Ctrl, -1, {0, 1, 2}, -1, false},
        {"another key", VK::Home, Ctrl, 1, {0, 1, 2}, 1, false},
    };
    for (const auto &c : cases) {
        // The entries are set before the selection, since an index is only meaningful for the list
        // it points into.
        form.items().setEntries(files);
        form.fileList->setItemIndex(c.selected);
        // The handler takes the key by reference and sets it to 0 when it has used it, so it needs
        // a variable of its own.
        std::uint16_t pressed = c.key;
        form.fileListKeyDown(pressed, c.shift);
        QStringList expected;
        for (int i : c.order)
            expected << files[i];
        EXPECT_EQ(form.items().entries(), expected) << c.what;
        // After a deletion the selection stays at the same index, now the following entry, or
        // moves to the new last one: deleting index 2 of three leaves 1.
        EXPECT_EQ(form.fileList->itemIndex(), c.selectedAfter) << c.what;
        EXPECT_EQ(pressed == 0, c.consumed) << c.what;
    }
}

// Sends real key events, so keys that the panel's handler leaves alone reach the list. The steps
// build on each other: b is selected and moved down, giving a, c, b; Up then selects c, and Delete
// removes it, leaving a, b.
TEST_F(PlayListPanelTest, KeysTheListDoesNotUseGoOnToTheList) {
    fill();
    form.showPanel();
    form.fileList->setItemIndex(0);
    pressKey(form.fileList, Qt::Key_Down);
    EXPECT_EQ(form.fileList->itemIndex(), 1) << "plain Down moves the selection";
    pressKey(form.fileList, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form.items().at(2), files[1]);
    EXPECT_EQ(form.fileList->itemIndex(), 2);
    pressKey(form.fileList, Qt::Key_Down, Qt::ControlModifier); // on the last: not consumed
    EXPECT_EQ(form.fileList->itemIndex(), 2);
    pressKey(form.fileList, Qt::Key_Up);
    EXPECT_EQ(form.fileList->itemIndex(), 1);
    pressKey(form.fileList, Qt::Key_Delete);
    EXPECT_EQ(form.items().entries(), QStringList({files[0], files[1]}));
}

TEST_F(PlayListPanelTest, AddVideoAddsTheChosenFileAndRemembersItsFolder) {
    host.dialog.setScript([this](const OpenDialog &) { return std::optional(files[1]); });
    form.addButton->click();
    EXPECT_EQ(form.items().entries(), QStringList{files[1]});
    // The remembered folder ends with a slash.
    EXPECT_EQ(host.dialog.initialFolder, m_dir.path() + "/");

    host.dialog.initialFolder = QStringLiteral("/somewhere/");
    // An empty optional stands for a cancelled dialog. The folder was changed beforehand so that
    // an unwanted overwrite would show.
    host.dialog.setScript([](const OpenDialog &) { return std::optional<QString>(); });
    form.addButton->click();
    EXPECT_EQ(form.items().count(), 1);
    EXPECT_EQ(host.dialog.initialFolder, QStringLiteral("/somewhere/")) << "Cancel changes nothing";
}

// Rows: the loaded file's entry in bold yellow, the others lime, all on the
// panel's background; the selected row has no highlight fill, only the focus
// rectangle while the list has the focus.
TEST_F(PlayListPanelTest, RowsShowTheLoadedFileInBoldYellow) {
    QDir(m_dir.path()).mkdir(QStringLiteral("other"));
    // The second entry has the same file name in another folder, so matching by name alone would
    // mark it as loaded too.
    form.items().setEntries({files[0], m_dir.filePath(QStringLiteral("other/a.avi")), files[1]});
    // Upper case checks that the loaded file is matched without regard to case.
    host.current = files[0].toUpper();
    // The round without the key has to come first, since the panel keeps the key's colour once it
    // has taken it.
    for (const bool keyed : {false, true}) {
        if (keyed)
            host.play(Qt::blue);
        form.showPanel();
        // Selects the row that is not loaded, so that the highlight check does not fall on the
        // yellow one.
        form.fileList->setItemIndex(1);
        const QColor background = keyed ? key : QColor(Qt::black);
        const QImage image = listShot();
        const QRect row0(0, 0, image.width(), 13), row1(0, 13, image.width(), 13);
        // Leaves out the row's top and bottom lines and its left edge, where the focus rectangle
        // would add to the count of text pixels.
        const QRect text0 = row0.adjusted(2, 1, 0, -1), text1 = row1.adjusted(2, 1, 0, -1);
        const int yellow0 = countPixels(image, text0, yellow);
        const int lime1 = countPixels(image, text1, lime);
        EXPECT_GT(yellow0, 0);
        EXPECT_EQ(countPixels(image, text0, lime), 0);
        EXPECT_EQ(countPixels(image, text1, yellow), 0);
        EXPECT_GT(yellow0, lime1) << "the same name, bold";
        // To the right of the short file names, so only background may be found here.
        EXPECT_EQ(countPixels(image, QRect(200, 0, 100, 13), background), 100 * 13);
        // Inside the focus rectangle that marks the selected row.
        EXPECT_EQ(countPixels(image, QRect(200, 14, 100, 11), background), 100 * 11)
            << "no highlight behind the selected row";
        // Three rows end at 39, so the list's remaining 240 of 280 lines must be plain background
        // across the full width.
        EXPECT_EQ(countPixels(image, QRect(0, 40, 382, 240), background), 382 * 240);
        form.closePanel();
    }
}

TEST_F(PlayListPanelTest, PanelShowsTheVideoAroundItsRowsWhenKeyed) {
    fill();
    host.play(Qt::blue);
    form.showPanel();
    // What the window shows where the panel lies.
    const QImage image =
        host.video.grab(form.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    // The list starts at y = 35 and its three rows end at 74, well above this point.
    EXPECT_EQ(QColor(image.pixel(200, 250)), QColor(Qt::blue)) << "below the rows";
    EXPECT_EQ(QColor(image.pixel(10, 200)), QColor(Qt::blue)) << "beside the list";
    // The middle of the left border, at half the height of 378.
    EXPECT_EQ(QColor(image.pixel(1, 189)), lime);
    // The first row's text area in panel coordinates: the list's corner (19, 35) plus an inset of
    // (2, 1).
    EXPECT_GT(countPixels(image, QRect(21, 36, 300, 12), lime), 0) << "row texts stand over it";
    EXPECT_EQ(countPixels(image, image.rect(), key), 0);
}

} // namespace

namespace {

// Scrolling must not carry the video seen through the list along with the rows.
TEST_F(PlayListPanelTest, ScrollingKeepsTheVideoBehindTheListInPlace) {
    // Far more entries than fit into the list's 280 pixels at 13 each, so there is something to
    // scroll.
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << files[i % 3];
    form.items().setEntries(many);
    host.play(Qt::blue);
    QImage frame(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            frame.setPixel(x, y, qRgb(0, 0, y)); // a different colour on every line
    host.video.frames().post(frame);
    QCoreApplication::processEvents();
    form.showPanel();
    // Reads what is really on the screen. Rendering the window anew would hide pixels that
    // scrolling had moved along.
    auto onScreen = [&] {
        return host.video.screen()
            ->grabWindow(host.video.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(form.geometry());
    };
    // A failed grab gives an image of another size, so this waits until the window can be read
    // from the screen.
    ASSERT_TRUE(waitFor([&] { return onScreen().size() == form.size(); }));
    form.fileList->verticalScrollBar()->setValue(7);
    QCoreApplication::processEvents();
    // A fresh rendering after scrolling shows the rows in their new places over an unmoved video.
    // The screen has to match it exactly; a video shifted by even one line of the frame would
    // differ in colour.
    const QImage expected =
        host.video.grab(form.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(waitFor([&] { return onScreen() == expected; }));
}

} // namespace
