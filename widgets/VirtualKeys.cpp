#include "widgets/VirtualKeys.h"

#include <QKeyEvent>

std::uint16_t virtualKeyOf(const QKeyEvent &event) {
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint16_t>((keypad ? VK::Numpad0 : VK::Key0) + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint16_t>(0x41 + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Equal:
        return VK::OemPlus;
    case Qt::Key_Comma:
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
