/*
 * Covers the two ways of running code under an error guard: guarded() calls a function at once and
 * returns whether it finished, connectGuarded() wraps a slot. In both, an exception ends up as a
 * message in an ErrorBox instead of reaching the caller; the tests collect these messages in
 * recorders. EAbort is the exception that ends the work without a message.
 */
#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "fakes/ErrorBoxRecorder.h"

namespace {

TEST(ErrorGuardTest, AbortIsSilentAndOtherErrorsReachTheErrorBox) {
    ErrorBoxRecorder box;
    EXPECT_TRUE(guarded(box, [] {}));
    EXPECT_FALSE(guarded(box, [] { throw EAbort(); }));
    EXPECT_TRUE(box.messages.isEmpty());
    EXPECT_FALSE(guarded(box, [] {
        throw EConvertError(QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"));
    }));
    // A standard exception is caught as well, and its what() text becomes the message.
    EXPECT_FALSE(guarded(box, [] { throw std::runtime_error("plain"); }));
    EXPECT_EQ(box.messages,
              QStringList({QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"),
                           QStringLiteral("plain")}));
}

// A receiver whose error box can be swapped after it is connected.
class Receiver : public QObject {
public:
    ErrorBox &errorBox() const { return *box; }
    ErrorBox *box = nullptr;
};

TEST(ErrorGuardTest, AGuardedConnectionPassesTheArgumentsAndShowsErrorsInTheReceiversBox) {
    ErrorBoxRecorder first;
    ErrorBoxRecorder second;
    QAction action;
    action.setCheckable(true);
    Receiver context;
    context.box = &first;
    QList<bool> states;
    int calls = 0;
    // The first trigger checks the action and the second unchecks it, so the text of each error
    // tells which signal caused it and in which box it must appear.
    connectGuarded(&action, &QAction::triggered, &context, [&](bool checked) {
        states << checked;
        throw EConvertError(checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    });
    // A slot without parameters must be accepted too, although the signal carries a bool.
    connectGuarded(&action, &QAction::triggered, &context, [&] { ++calls; });
    action.trigger();
    context.box = &second;
    action.trigger();
    EXPECT_EQ(states, QList<bool>({true, false}));
    EXPECT_EQ(calls, 2) << "an error in one slot keeps no other from running";
    EXPECT_EQ(first.messages, QStringList{QStringLiteral("checked")});
    EXPECT_EQ(second.messages, QStringList{QStringLiteral("unchecked")})
        << "the box is the one the receiver has when the signal arrives";
}

} // namespace
