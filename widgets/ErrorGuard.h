#pragma once

#include <functional>
#include <type_traits>

#include <QObject>
#include <QString>

class Exception;

// The one guard every entry from Qt or GStreamer into the player's code passes
// through (actions, timers, keys, mouse, bus events, show and close handlers):
// EAbort is dropped silently, any other error is shown in the standard error box
// and the program returns to its event loop. Returns false when something was
// caught. GUI thread only.
bool guarded(const std::function<void()> &handler);

// Connects `signal` of `sender` to `slot` (taking the signal's arguments, or
// none), run in `context`'s thread through guarded(): the one way a signal
// enters the player's code.
template <typename Signal, typename Slot>
QMetaObject::Connection
connectGuarded(const typename QtPrivate::FunctionPointer<Signal>::Object *sender, Signal signal,
               const QObject *context, Slot slot) {
    // Constrained, so that Qt finds how many of the signal's arguments it takes.
    return QObject::connect(
        sender, signal, context,
        [slot = std::move(slot)]<typename... Args>(const Args &...arguments) mutable requires(
            std::is_invocable_v<Slot &, const Args &...> || std::is_invocable_v<Slot &>) {
            guarded([&] {
                if constexpr (std::is_invocable_v<Slot &, const Args &...>)
                    slot(arguments...);
                else
                    slot();
            });
        });
}

// Shows `message` in the standard error box: a critical message box titled with
// the application title. Tests replace the box with a recorder.
void showErrorBox(const QString &message);
using ErrorBoxHook = std::function<void(const QString &message)>;
// Replaces the error box (an empty hook restores the real one); returns the old hook.
ErrorBoxHook setErrorBoxHook(ErrorBoxHook hook);
