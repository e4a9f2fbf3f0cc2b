/*
 * Translates between Qt key events and Windows virtual-key codes in both directions, with the
 * shift state carried separately from the key. Digits, letters and function keys are mapped by
 * their offset within a consecutive range, the remaining keys one by one: from a lookup table
 * towards Qt, from a switch towards the virtual code. The table and the switch must agree, so a
 * new key belongs in both, or a code made from an event will not turn back into its key. The
 * functions keep no state and can be called in any order.
 */
#include "widgets/VirtualKeys.h"

#include <utility>

#include <QKeyEvent>

namespace {

// The keys that are not digits, letters or function keys.
constexpr std::pair<int, std::uint16_t> OtherKeys[] = {{Qt::Key_Equal, VK::OemPlus},
                                                       {Qt::Key_Comma, VK::OemComma},
                                                       {Qt::Key_Period, VK::OemPeriod},
                                                       {Qt::Key_BracketLeft, VK::Oem4},
                                                       {Qt::Key_BracketRight, VK::Oem6},
                                                       {Qt::Key_Backspace, VK::Back},
                                                       {Qt::Key_Return, VK::Return},
                                                       {Qt::Key_Escape, VK::Escape},
                                                       {Qt::Key_Space, VK::Space},
                                                       {Qt::Key_PageUp, VK::Prior},
                                                       {Qt::Key_PageDown, VK::Next},
                                                       {Qt::Key_End, VK::End},
                                                       {Qt::Key_Home, VK::Home},
                                                       {Qt::Key_Left, VK::Left},
                                                       {Qt::Key_Up, VK::Up},
                                                       {Qt::Key_Right, VK::Right},
                                                       {Qt::Key_Down, VK::Down},
                                                       {Qt::Key_Insert, 0x2D},
                                                       {Qt::Key_Delete, VK::Delete},
                                                       {Qt::Key_Tab, 0x09}};

} // namespace

QKeyCombination keyCombinationOf(std::uint16_t key, TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift.testFlag(ShiftKey::Shift))
        modifiers |= Qt::ShiftModifier;
    if (shift.testFlag(ShiftKey::Alt))
        modifiers |= Qt::AltModifier;
    if (shift.testFlag(ShiftKey::Ctrl))
        modifiers |= Qt::ControlModifier;
    // Stays in force when neither a range nor the table knows the code; the modifiers gathered
    // above are still returned with it.
    int code = Qt::Key_unknown;
    if (key >= VK::Key0 && key <= VK::Key9)
        code = Qt::Key_0 + (key - VK::Key0);
    else if (key >= VK::Numpad0 && key <= VK::Numpad9) {
        // Both digit rows share Qt's digit keys, so the keypad modifier alone tells them apart:
        // 0x65 becomes Key_5 with the modifier, 0x35 becomes Key_5 without it.
        code = Qt::Key_0 + (key - VK::Numpad0);
        modifiers |= Qt::KeypadModifier;
    } else if (key >= 0x41 && key <= 0x5A)
        code = Qt::Key_A + (key - 0x41);
    else if (key >= VK::F1 && key < VK::F1 + 24)
        code = Qt::Key_F1 + (key - VK::F1);
    // Runs after the ranges and would override their result, but no code in the table lies inside
    // one of them.
    for (const auto &[qtKey, virtualKey] : OtherKeys)
        if (virtualKey == key)
            code = qtKey;
    return QKeyCombination(modifiers, Qt::Key(code));
}

std::uint16_t virtualKeyOf(const QKeyEvent &event) {
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // With the keypad modifier Key_7 gives 0x67, without it 0x37. Keys outside the digits ignore
    // the modifier, so a keypad arrow gives the same code as a main one.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint16_t>((keypad ? VK::Numpad0 : VK::Key0) + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint16_t>(0x41 + (key - Qt::Key_A));
    // Qt's function key values do not fit in 16 bits, so the offset is taken before the cast:
    // Key_F7 gives 0x70 + 6 = 0x76.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Equal:
        return VK::OemPlus;
    case Qt::Key_Comma:
    // On a US layout Shift changes the key Qt reports, so the shifted symbol shares the code of
    // its unshifted key; the same holds for the period and the brackets.
    case Qt::Key_Less:
        return VK::OemComma;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK::OemPeriod;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK::Oem4;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK::Oem6;
    case Qt::Key_Backspace:
        return VK::Back;
    case Qt::Key_Return:
    // The keypad's Enter merges with Return, so the way back yields Key_Return for both.
    case Qt::Key_Enter:
        return VK::Return;
    case Qt::Key_Escape:
        return VK::Escape;
    case Qt::Key_Space:
        return VK::Space;
    case Qt::Key_PageUp:
        return VK::Prior;
    case Qt::Key_PageDown:
        return VK::Next;
    case Qt::Key_End:
        return VK::End;
    case Qt::Key_Home:
        return VK::Home;
    case Qt::Key_Left:
        return VK::Left;
    case Qt::Key_Up:
        return VK::Up;
    case Qt::Key_Right:
        return VK::Right;
    case Qt::Key_Down:
        return VK::Down;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return VK::Delete;
    case Qt::Key_Tab:
        return 0x09;
    default:
        return 0;
    }
}

// Copies Shift, Alt and Ctrl; other modifiers, such as Meta and the keypad flag, are dropped.
TShiftState shiftStateOf(const QKeyEvent &event) {
    TShiftState state;
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods.testFlag(Qt::ShiftModifier))
        state |= ShiftKey::Shift;
    if (mods.testFlag(Qt::AltModifier))
        state |= ShiftKey::Alt;
    if (mods.testFlag(Qt::ControlModifier))
        state |= ShiftKey::Ctrl;
    return state;
}
