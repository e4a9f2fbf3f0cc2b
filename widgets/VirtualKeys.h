#pragma once

#include <cstdint>

#include <QFlags>
#include <QKeyCombination>

class QKeyEvent;

// Windows virtual-key codes: the key vocabulary of the player's key handlers.
namespace VK {
enum : std::uint16_t {
    Back = 0x08,
    Return = 0x0D,
    Escape = 0x1B,
    Space = 0x20,
    Prior = 0x21, // Page Up
    Next = 0x22,  // Page Down
    End = 0x23,
    Home = 0x24,
    Left = 0x25,
    Up = 0x26,
    Right = 0x27,
    Down = 0x28,
    Delete = 0x2E,
    Key0 = 0x30, // main keyboard digits 0x30..0x39
    Key9 = 0x39,
    Numpad0 = 0x60, // keypad digits 0x60..0x69
    Numpad9 = 0x69,
    F1 = 0x70,
    F7 = 0x76,
    F8 = 0x77,
    F9 = 0x78,
    OemPlus = 0xBB,   // = on the main keyboard
    OemComma = 0xBC,  // ,
    OemPeriod = 0xBE, // .
    Oem4 = 0xDB,      // [ on a US keyboard
    Oem6 = 0xDD,      // ] on a US keyboard
};
} // namespace VK

enum class ShiftKey { Shift = 1, Alt = 2, Ctrl = 4 };
Q_DECLARE_FLAGS(TShiftState, ShiftKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// Translates a Qt key event into a virtual-key code; 0 for keys the player has no
// code for. Keypad digits (with Num Lock) give the keypad codes, not the main ones.
std::uint16_t virtualKeyOf(const QKeyEvent &event);
TShiftState shiftStateOf(const QKeyEvent &event);
// The Qt key of a virtual-key code with the shift state; keypad digits come with the
// keypad modifier. Qt::Key_unknown for a code virtualKeyOf never gives.
QKeyCombination keyCombinationOf(std::uint16_t key, TShiftState shift);
