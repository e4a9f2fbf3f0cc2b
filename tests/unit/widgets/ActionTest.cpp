/*
 * Drives Action as the shared state behind buttons and menu entries: link() hands out QAction
 * objects that follow its caption, enabled and checked state. Triggering a link runs the handler
 * set with setOnTrigger, which the tests count in a local variable. Shortcuts are registered for a
 * window, so that test first has to show and activate one.
 */
#include "widgets/Action.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// An explicit caption given to link() is kept when the action's own caption changes, while the
// enabled state still comes through.
TEST(ActionTest, LinkFollowsStateButKeepsItsOwnCaption) {
    QWidget window;
    Action action(QStringLiteral("a_Play_Pause"), QStringLiteral("Play"), &window);
    QAction *button = action.link(&window);
    QAction *entry = action.link(&window, QStringLiteral("Play/Pause"));
    action.setCaption(QStringLiteral("Pause"));
    action.setEnabled(false);
    EXPECT_EQ(button->iconText(), QStringLiteral("Pause"));
    EXPECT_EQ(entry->iconText(), QStringLiteral("Play/Pause"));
    EXPECT_FALSE(entry->isEnabled());
}

TEST(ActionTest, ClickingACheckedLinkLeavesTheCheckedStateToTheHandler) {
    QWidget window;
    Action action(QStringLiteral("a_OSD"), QStringLiteral("On Screen Display"), &window);
    int runs = 0;
    // The handler flips the state itself. If the click had already set it to true, this line would
    // turn it back to false and the check after the first trigger would fail.
    action.setOnTrigger([&] {
        ++runs;
        action.setChecked(!action.checked());
    });
    QAction *entry = action.link(&window);
    entry->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(action.checked());
    EXPECT_TRUE(entry->isChecked());
    entry->trigger();
    EXPECT_FALSE(action.checked());
    EXPECT_FALSE(entry->isChecked());
}

TEST(ActionTest, DisabledActionDoesNotTrigger) {
    Action action(QStringLiteral("a_ColorControl"), QStringLiteral("Color Control"), nullptr);
    int runs = 0;
    action.setOnTrigger([&] { ++runs; });
    action.setEnabled(false);
    EXPECT_FALSE(action.trigger());
    action.setEnabled(true);
    EXPECT_TRUE(action.trigger());
    EXPECT_EQ(runs, 1);
}

TEST(ActionTest, EveryShortcutExecutesAndMenusShowTheFirst) {
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "shortcuts need an active window";
    Action action(QStringLiteral("a_fullscreen"), QStringLiteral("Full Screen"), &window);
    int runs = 0;
    action.setOnTrigger([&] { ++runs; });
    // Return and the keypad's Enter are different keys to Qt, so both need a sequence; the first
    // one given is what shortcut() and the menu text report.
    action.setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}, &window);
    QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(runs, 1);
    // The keypad's Enter comes with the keypad modifier.
    QTest::keyClick(&window, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(action.shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    QAction *entry = action.link(&window);
    EXPECT_TRUE(entry->text().endsWith(QStringLiteral("\tAlt+Return")))
        << entry->text().toStdString();
}

TEST(ActionTest, MenusShowTheShownKeyAndExecuteAnnouncesItself) {
    QWidget window;
    Action action(QStringLiteral("marker-loop"), QStringLiteral("Loop between markers"), &window);
    int runs = 0;
    action.setOnTrigger([&] { ++runs; });
    QSignalSpy triggered(&action, &Action::triggered);
    QAction *entry = action.link(&window);
    // Set after link(), so the existing entry must be updated. The key is appended to the text
    // behind a tab, which Qt menus draw in the shortcut column, and the entry's own shortcut stays
    // empty.
    action.setShownKey(QKeySequence(Qt::Key_R));
    EXPECT_EQ(entry->text(), QStringLiteral("Loop between markers\tR"));
    EXPECT_TRUE(entry->shortcut().isEmpty()) << "the key is served elsewhere";
    entry->trigger();
    EXPECT_EQ(triggered.count(), 1);
    action.setEnabled(false);
    EXPECT_FALSE(action.trigger());
    // Still 1 from the click above: a disabled action returns false and emits no signal either.
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(runs, 1);
    action.setShownKey(QKeySequence());
    EXPECT_EQ(entry->text(), QStringLiteral("Loop between markers"));
}

} // namespace
