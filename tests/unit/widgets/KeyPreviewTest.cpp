/*
 * Tests KeyPreview, which shows key presses in a window to a handler before the focused control
 * gets them. One kind of handler receives a virtual key code and shift state and consumes the key
 * by setting the code to 0; the other receives the whole QKeyEvent and consumes it by returning
 * true. The last test checks the translation between Qt keys and virtual key codes in both
 * directions.
 */
#include "widgets/KeyPreview.h"

#include <algorithm>
#include <vector>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class KeyPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        // The preview is a child of the window, which deletes it. The handler logs the key before
        // it may clear it, so consumed keys appear in the log too; the digit 5 and the right arrow
        // are the consumed ones.
        preview = new KeyPreview(&window, [this](std::uint16_t &key, TShiftState shift) {
            seen.push_back({key, shift});
            if (key == VK::Right || key == VK::Key0 + 5)
                key = 0;
        });
        window.show();
        edit->setFocus();
    }
    struct Seen {
        std::uint16_t key;
        TShiftState shift;
    };
    QWidget window;
    QLineEdit *edit = nullptr;
    KeyPreview *preview = nullptr;
    std::vector<Seen> seen;
};

TEST_F(KeyPreviewTest, HandlerSeesKeysBeforeTheFocusedControlAndConsumesThem) {
    QTest::keyClick(edit, Qt::Key_5);
    QTest::keyClick(edit, Qt::Key_6);
    EXPECT_EQ(edit->text(), QStringLiteral("6")) << "5 was consumed, 6 passed on";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].key, VK::Key0 + 5);
}

TEST_F(KeyPreviewTest, KeypadDigitsAndModifiersAreTranslated) {
    // The keypad's 5 has a code of its own, Numpad0 + 5 rather than Key0 + 5, so a handler can
    // tell the two apart.
    QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].key, VK::Numpad0 + 5);
    EXPECT_EQ(seen[1].key, VK::Right);
    EXPECT_EQ(seen[1].shift, ShiftKey::Ctrl | ShiftKey::Shift);
    EXPECT_EQ(seen[2].key, VK::Back);
}

TEST_F(KeyPreviewTest, PunctuationKeysGetTheirVirtualKeyCodes) {
    const std::pair<Qt::Key, std::uint16_t> keys[] = {
        {Qt::Key_BracketLeft, VK::Oem4}, {Qt::Key_BracketRight, VK::Oem6},
        {Qt::Key_Equal, VK::OemPlus},    {Qt::Key_Period, VK::OemPeriod},
        {Qt::Key_Comma, VK::OemComma},   {Qt::Key_F1, VK::F1}};
    for (const auto &[key, code] : keys) {
        // Emptied for every key, so that exactly one entry per key press can be required.
        seen.clear();
        QTest::keyClick(edit, key);
        ASSERT_EQ(seen.size(), 1u) << code;
        EXPECT_EQ(seen[0].key, code);
    }
}

TEST_F(KeyPreviewTest, KeysOfOtherWindowsAreNotPreviewed) {
    // Has no parent and is thus a window of its own, outside the previewed one.
    QLineEdit other;
    other.show();
    QTest::keyClick(&other, Qt::Key_5);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(other.text(), QStringLiteral("5"));
}

TEST(KeyPreviewEvents, AHandlerOfWholeEventsSeesEveryKeyAndConsumesByReturningTrue) {
    QWidget window;
    auto *edit = new QLineEdit(&window);
    std::vector<QKeyCombination> seen;
    // Keys without a virtual key code, or modifiers pressed alone, can reach this kind of handler,
    // hence the search through the log below instead of fixed positions.
    new KeyPreview(&window, [&](const QKeyEvent &event) {
        seen.push_back(event.keyCombination());
        return event.key() == Qt::Key_Plus;
    });
    window.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Plus, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-")) << "+ was consumed, - passed on";
    // The test presses Shift as a key of its own first.
    EXPECT_NE(std::find(seen.begin(), seen.end(), QKeyCombination(Qt::ShiftModifier, Qt::Key_Plus)),
              seen.end());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), QKeyCombination(Qt::Key_Minus));
}

// Each pair is checked both ways: code and shift state to the Qt combination, then a key event
// made from that combination back to the code.
TEST(VirtualKeys, AVirtualKeyTurnsBackIntoTheQtKeyItCameFrom) {
    const std::pair<QKeyCombination, std::uint16_t> keys[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_3), VK::Key0 + 3},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_5), VK::Numpad0 + 5},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_V), 'V'},
        {QKeyCombination(Qt::Key_F10), VK::F1 + 9},
        {QKeyCombination(Qt::Key_BracketLeft), VK::Oem4},
        {QKeyCombination(Qt::AltModifier, Qt::Key_PageUp), VK::Prior},
        {QKeyCombination(Qt::Key_Backspace), VK::Back}};
    for (const auto &[key, code] : keys) {
        // The shift state built here carries Shift, Ctrl and Alt but not the keypad modifier. For
        // Numpad0 + 5 that modifier must therefore come back from the code itself.
        TShiftState shift;
        if (key.keyboardModifiers().testFlag(Qt::ShiftModifier))
            shift |= ShiftKey::Shift;
        if (key.keyboardModifiers().testFlag(Qt::ControlModifier))
            shift |= ShiftKey::Ctrl;
        if (key.keyboardModifiers().testFlag(Qt::AltModifier))
            shift |= ShiftKey::Alt;
        EXPECT_EQ(keyCombinationOf(code, shift), key) << code;
        const QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        EXPECT_EQ(virtualKeyOf(event), code);
    }
    // A code with no Qt counterpart gives Key_unknown.
    EXPECT_EQ(keyCombinationOf(0xFF, {}).key(), Qt::Key_unknown);
}

} // namespace
