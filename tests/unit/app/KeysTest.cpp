/*
 * Checks what key presses do, at two levels. The table test calls the main window's keyDown
 * directly and reads the outcome from two places: the key variable, which comes back as 0 when the
 * key was consumed, and the fake graph's call log. The other test sends Qt key events to an edit
 * field in a panel and then to the video, since the receiving widget decides what Space and Escape
 * mean. Both open and poll a file first and clear the log before the key press.
 */
#include <QLineEdit>
#include <QTest>

#include "TestTimes.h"
#include "WindowFixture.h"
#include "panels/OverlayPanel.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// Each key of the main window's handler, with and without modifiers: consumed or not,
// and the seek it causes at a polled position of 60 s.
struct KeyCase {
    const char *name;
    std::uint16_t key;
    TShiftState shift;
    bool consumed;
    QString firstCall; // empty: no graph call
};

class KeyTableTest : public WindowFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, KeyActsAndIsConsumedAsTheTableSays) {
    const KeyCase &c = GetParam();
    graph->setDuration(600 * Second);
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    playFor(60 * Second);
    // Opening and playing may leave calls of their own in the log, and first() would then return
    // one of those instead of the key's.
    graph->clearCalls();
    // keyDown takes the key by reference and reports consumption by zeroing it, so it gets a copy;
    // the case itself is const.
    std::uint16_t key = c.key;
    window->keyDown(key, c.shift);
    EXPECT_EQ(key == 0, c.consumed);
    if (c.firstCall.isEmpty()) {
        EXPECT_TRUE(graph->calls().isEmpty()) << graph->calls().join(", ").toStdString();
    } else {
        ASSERT_FALSE(graph->calls().isEmpty());
        EXPECT_EQ(graph->calls().first(), c.firstCall);
    }
}

// Positions count 10,000,000 units a second: from 60 s, forward lands on 90 s and back on 30 s, a
// step of 30 s either way.
const QString forward = QStringLiteral("seek 900000000");
const QString back = QStringLiteral("seek 300000000");
const QString pause = QStringLiteral("pause");

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(KeyCase{"PageUp", VK::Prior, {}, true, forward},
                      KeyCase{"Right", VK::Right, {}, true, forward},
                      KeyCase{"RightWithCtrlAlt", VK::Right, ShiftKey::Ctrl | ShiftKey::Alt, true,
                              forward},
                      KeyCase{"PageDown", VK::Next, {}, true, back},
                      KeyCase{"LeftWithShift", VK::Left, ShiftKey::Shift, true, back},
                      KeyCase{"Home", VK::Home, {}, true, QStringLiteral("volume 0")},
                      KeyCase{"Up", VK::Up, {}, true, QStringLiteral("volume 0")},
                      KeyCase{"End", VK::End, {}, true, QStringLiteral("volume -500")},
                      KeyCase{"Down", VK::Down, {}, true, QStringLiteral("volume -500")},
                      KeyCase{"Backspace", VK::Back, {}, true, QString()},
                      KeyCase{"DigitWithoutMarker", VK::Key0 + 5, {}, true, QString()},
                      KeyCase{"KeypadDigit", VK::Numpad0 + 5, {}, false, QString()},
                      KeyCase{"Letter", 0x41, {}, false, QString()},
                      KeyCase{"Space", VK::Space, {}, true, pause},
                      KeyCase{"SpaceWithShift", VK::Space, ShiftKey::Shift, true, pause},
                      KeyCase{"EscapeInTheWindow", VK::Escape, {}, false, QString()}),
    [](const auto &p) { return std::string(p.param.name); });

// A panel with an edit field, as the goto-position panel has.
class EditPanel : public OverlayPanel {
public:
    explicit EditPanel(PanelHost &host) : OverlayPanel(host, style()) {
        // Built after the base constructor, which surface() needs; as the parent, the surface also
        // deletes the field.
        edit = new QLineEdit(surface());
        edit->setGeometry(10, 10, 180, 24);
    }
    QLineEdit *edit = nullptr;

private:
    // Static because it runs as an argument to the base constructor, before any part of the panel
    // exists.
    static Style style() {
        Style style;
        style.clientSize = QSize(200, 60);
        // With this off, losing activation does not close the panel, so its closing in the test
        // can be put down to Escape.
        style.closesOnDeactivation = false;
        return style;
    }
};

TEST_F(WindowFixture, SpaceAndEscActOnTheVideoButStayInsideAPanel) {
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger();
    window->fullScreenAction->trigger();
    ASSERT_TRUE(window->videoWindow().fullScreen());

    EditPanel panel(*window);
    panel.showPanel();
    panel.edit->setFocus();
    graph->clearCalls();
    QTest::keyClick(panel.edit, Qt::Key_Space);
    // The blank in the text shows that the field got the key; the empty call log shows that the
    // window did not also pause on it.
    EXPECT_EQ(panel.edit->text(), QStringLiteral(" "));
    EXPECT_TRUE(graph->calls().isEmpty()) << graph->calls().join(", ").toStdString();
    QTest::keyClick(panel.edit, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible()) << "Esc closes the panel first";
    EXPECT_TRUE(window->videoWindow().fullScreen());

    // On the full-screen video the same keys pause and leave full screen.
    QTest::keyClick(&window->videoWindow(), Qt::Key_Space);
    EXPECT_EQ(graph->state(), MediaGraph::Paused);
    QTest::keyClick(&window->videoWindow(), Qt::Key_Escape);
    EXPECT_FALSE(window->videoWindow().fullScreen());
    EXPECT_FALSE(window->fullScreenAction->checked());
}

} // namespace
