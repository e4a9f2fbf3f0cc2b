/*
 * Checks that guarded returns true when its callable finishes and false when it throws, passing
 * the message on to the error box hook unless the exception is EAbort.
 */
#include "platform/ErrorGuard.h"

#include <QStringList>
#include <gtest/gtest.h>

#include "platform/Errors.h"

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
    // Put back before the test ends, since the hook refers to the local list.
    setErrorBoxHook(old);
    EXPECT_EQ(shown, QStringList({QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit"),
                                  QStringLiteral("plain")}));
}

} // namespace
