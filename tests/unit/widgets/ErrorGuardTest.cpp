#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/Errors.h"

namespace {

TEST(ErrorGuardTest, AbortIsSilentAndOtherErrorsReachTheErrorBox) {
    QStringList shown;
    const ErrorBoxHook old = setErrorBoxHook([&](const QString &m) { shown << m; });
    EXPECT_TRUE(guarded([] {}));
    EXPECT_FALSE(guarded([] { throw EAbort(); }));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(guarded([] {
        throw EConvertError(QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"));
    }));
    EXPECT_FALSE(guarded([] { throw std::runtime_error("plain"); }));
    setErrorBoxHook(old);
    EXPECT_EQ(shown, QStringList({QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"),
                                  QStringLiteral("plain")}));
}

TEST(ErrorGuardTest, AGuardedConnectionPassesTheArgumentsAndCatchesErrors) {
    QStringList shown;
    const ErrorBoxHook old = setErrorBoxHook([&](const QString &m) { shown << m; });
    QAction action;
    action.setCheckable(true);
    QObject context;
    QList<bool> states;
    int calls = 0;
    connectGuarded(&action, &QAction::triggered, &context, [&](bool checked) {
        states << checked;
        if (!checked)
            throw EConvertError(QStringLiteral("unchecked"));
    });
    connectGuarded(&action, &QAction::triggered, &context, [&] { ++calls; });
    action.trigger();
    action.trigger();
    setErrorBoxHook(old);
    EXPECT_EQ(states, QList<bool>({true, false}));
    EXPECT_EQ(calls, 2) << "an error in one slot keeps no other from running";
    EXPECT_EQ(shown, QStringList{QStringLiteral("unchecked")});
}

} // namespace
