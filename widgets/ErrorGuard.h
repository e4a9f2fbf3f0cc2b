#pragma once

#include <concepts>
#include <functional>
#include <type_traits>

#include <QObject>
#include <QString>

// Where the guard shows the errors it catches. The objects that guard their
// entries are handed one (tests hand in a recorder); each uses the standard box
// until then. GUI thread only.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void show(const QString &message) = 0;
    // A critical message box titled with the application title. It keeps no state.
    static ErrorBox &standard();
};

// The one guard every entry from Qt or GStreamer into the player's code passes
// through (actions, timers, keys, mouse, bus events, show and close handlers):
// EAbort is dropped silently, any other error is shown in `box` and the program
// returns to its event loop. Returns false when something was caught.
bool guarded(ErrorBox &box, const std::function<void()> &handler);

// A slot entered through guarded() with its context's error box as it is when
// the signal arrives. Constrained, so that Qt finds how many of the signal's
// arguments it takes.
template <typename Context, typename Slot> struct GuardedSlot {
    const Context *context;
    Slot slot;

    template <typename... Args>
    requires(std::is_invocable_v<Slot &, const Args &...> || std::is_invocable_v<Slot &>) void
    operator()(const Args &...arguments) {
        guarded(context->errorBox(), [&] {
            if constexpr (std::is_invocable_v<Slot &, const Args &...>)
                slot(arguments...);
            else
                slot();
        });
    }
};

// Connects `signal` of `sender` to `slot` (taking the signal's arguments, or
// none), run in `context`'s thread through guarded() with the context's error
// box: the one way a signal enters the player's code.
template <typename Signal, typename Context, typename Slot>
requires std::derived_from<Context, QObject> && requires(const Context &context) {
    { context.errorBox() } -> std::same_as<ErrorBox &>;
}
QMetaObject::Connection
connectGuarded(const typename QtPrivate::FunctionPointer<Signal>::Object *sender, Signal signal,
               const Context *context, Slot slot) {
    return QObject::connect(sender, signal, context,
                            GuardedSlot<Context, Slot>{context, std::move(slot)});
}
