/*
 * Follows the panel that picks a time by scroll bar or by text and seeks there. Opening reads the
 * host's position and stop position and turns them into a range of whole seconds. From then on the
 * scroll bar holds the chosen second: typed text moves it, and its own steps rewrite the text. OK
 * and Enter seek to its value and close, while Esc or loss of activation closes without a seek.
 * Since focus and activation matter, the tests show the panel through open(), which waits for both
 * windows to become active in turn.
 */
#include "panels/GotoPositionPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "TestTimes.h"
#include "fakes/ErrorBoxRecorder.h"
#include "panels/FlatButton.h"
#include "unit/panels/FakePanelHost.h"

namespace {

const QColor key(16, 0, 16);

// A file of 95.7 s standing at 42.9 s, time texts as "0:00:42".
class GotoPositionPanelTest : public ::testing::Test {
protected:
    GotoPositionPanelTest() {
        host.play(Qt::blue);
        // Multiplying before dividing keeps the tenth in integer arithmetic: 957 / 10 alone would
        // give 95.
        host.polledStop = 957 * Second / 10;
        host.polledPosition = 429 * Second / 10;
        host.timeFormat.hourLeadingZero = false;
    }

    void open() {
        // The offscreen platform keeps a hidden window as its focus window and would
        // not activate it again: the video window takes the activation first.
        host.video.activateWindow();
        // An ASSERT only leaves this function, so callers wrap open() in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_TRUE(waitFor([&] { return host.video.isActiveWindow(); }));
        form.showPanel();
        ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }));
    }

    ErrorBoxRecorder boxes;
    FakePanelHost host{boxes};
    GotoPositionPanel form{host};
};

TEST_F(GotoPositionPanelTest, ControlsSitWhereTheLayoutPutsThem) {
    EXPECT_EQ(form.size(), QSize(164, 112));
    EXPECT_EQ(form.title->text(), QStringLiteral("Goto Position"));
    EXPECT_EQ(form.title->pos(), QPoint(56, 8));
    EXPECT_EQ(form.timeEdit->geometry(), QRect(19, 25, 122, 21));
    EXPECT_TRUE(form.timeEdit->text().isEmpty());
    EXPECT_EQ(form.timeBar->geometry(), QRect(18, 49, 121, 16));
    EXPECT_EQ(form.timeBar->orientation(), Qt::Horizontal);
    EXPECT_EQ(form.timeBar->maximum(), 100);
    EXPECT_EQ(form.timeBar->singleStep(), 1);
    EXPECT_EQ(form.timeBar->pageStep(), 1);
    EXPECT_EQ(tabOrder(&form), (QList<QWidget *>{form.timeBar, form.timeEdit}));
    EXPECT_EQ(form.okButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.okButton->geometry(), QRect(20, 70, 121, 25));
}

TEST_F(GotoPositionPanelTest, OpeningSpansTheFileInWholeSecondsAndEnterSeeksToTheSecondShown) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(form.screenPos(), QPoint(100 + 320 - 82, 50 + 240 - 56));
    EXPECT_EQ(form.color(), key);
    EXPECT_EQ(form.timeEdit->palette().color(QPalette::Base), key);
    EXPECT_EQ(form.timeBar->minimum(), 0);
    EXPECT_EQ(form.timeBar->maximum(), 95);
    EXPECT_EQ(form.timeBar->value(), 42);
    EXPECT_EQ(form.timeEdit->text(), QStringLiteral("0:00:42"));
    EXPECT_TRUE(form.timeBar->hasFocus()) << "the first opening focuses the scroll bar";

    pressKey(form.timeBar, Qt::Key_Return);
    // Times are in units of 100 ns, so 42 s is 420000000; the fraction of the 42.9 s position is
    // gone.
    EXPECT_EQ(host.seeks(), QStringList{"SetPosition 420000000"});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(GotoPositionPanelTest, TypingMovesTheScrollBarCharacterByCharacter) {
    ASSERT_NO_FATAL_FAILURE(open());
    form.timeEdit->setFocus();
    form.timeEdit->clear();
    // `0:01` reads as one minute and `0:01:3` as 63 s. Text that does not parse, such as `abc`,
    // and the empty text leave the bar where it was. `0:05` is 300 s and stops at the maximum 95.
    const struct {
        const char *text;
        int second;
    } typed[] = {{"0", 0},       {"0:", 0},          {"0:0", 0},       {"0:01", 60}, {"0:01:", 60},
                 {"0:01:3", 63}, {"0:01:30", 90},    {"0:01:30x", 90}, {"abc", 90},  {"0:05", 95},
                 {"1", 95},      {"0:00:07.250", 7}, {"0:00:08 ", 8},  {"", 8}};
    for (const auto &t : typed) {
        form.timeEdit->setText(QLatin1String(t.text));
        EXPECT_EQ(form.timeBar->value(), t.second) << '"' << t.text << '"';
    }
    EXPECT_EQ(form.timeEdit->text(), QString()) << "typing never rewrites the edit field";
    // The field is empty at this point, so the seek to 8 s must come from the scroll bar.
    form.okButton->click();
    EXPECT_EQ(host.seeks(), QStringList{"SetPosition 80000000"});
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(GotoPositionPanelTest, EachStepOfTheFocusedScrollBarRewritesTheEditField) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The bar starts at 42. Its page step is 1, so PageUp and PageDown move as far as the arrow
    // keys.
    const struct {
        int qtKey;
        int second;
        const char *text;
    } steps[] = {{Qt::Key_Right, 43, "0:00:43"},    {Qt::Key_PageUp, 44, "0:00:44"},
                 {Qt::Key_PageDown, 43, "0:00:43"}, {Qt::Key_Left, 42, "0:00:42"},
                 {Qt::Key_End, 95, "0:01:35"},      {Qt::Key_Home, 0, "0:00:00"}};
    for (const auto &s : steps) {
        pressKey(form.timeBar, s.qtKey);
        EXPECT_EQ(form.timeBar->value(), s.second);
        EXPECT_EQ(form.timeEdit->text(), QLatin1String(s.text));
    }
}

TEST_F(GotoPositionPanelTest, EscAndLosingActivationCloseWithoutSeeking) {
    ASSERT_NO_FATAL_FAILURE(open());
    form.timeEdit->setText(QStringLiteral("0:00:10"));
    pressKey(form.timeEdit, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());

    ASSERT_NO_FATAL_FAILURE(open());
    form.timeEdit->setText(QStringLiteral("0:00:10"));
    host.video.setFocus(); // the focus leaves the panel
    // Closing may need the event loop to run, so the check waits for it.
    EXPECT_TRUE(waitFor([&] { return !form.isVisible(); }));
    EXPECT_TRUE(host.seeks().isEmpty());
}

TEST_F(GotoPositionPanelTest, TheFocusReturnsToTheControlThatHadItAtClosing) {
    ASSERT_NO_FATAL_FAILURE(open());
    form.timeEdit->setFocus();
    pressKey(form.timeEdit, Qt::Key_Escape);
    // A new position shows that the text is read afresh while only the focus is remembered.
    host.polledPosition = 30 * Second;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(form.timeEdit->hasFocus());
    EXPECT_EQ(form.timeEdit->text(), QStringLiteral("0:00:30"));
    form.timeBar->setFocus();
    pressKey(form.timeBar, Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(form.timeBar->hasFocus());
}

TEST_F(GotoPositionPanelTest, APositionWithoutATimeTextIsReportedAndThePanelStillOpens) {
    // At 24 h the conversion to text fails, while the scroll bar needs only the seconds and
    // reaches 86400.
    host.polledStop = 25 * 3600 * Second;
    host.polledPosition = 24 * 3600 * Second;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(boxes.messages, QStringList{"Ungültiges Argument zum Codieren der Uhrzeit"});
    EXPECT_EQ(form.timeBar->maximum(), 25 * 3600);
    EXPECT_EQ(form.timeBar->value(), 24 * 3600) << "set before the failing step";
    EXPECT_TRUE(form.timeBar->hasFocus());

    pressKey(form.timeBar, Qt::Key_Right);
    // The step to 86401 is past 24 h too, so the text fails again and a second message follows,
    // yet the bar has moved.
    EXPECT_EQ(boxes.messages.size(), 2);
    EXPECT_EQ(form.timeBar->value(), 24 * 3600 + 1);
}

} // namespace
