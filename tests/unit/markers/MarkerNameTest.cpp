/*
 * Runs typed marker names through checkMarkerName and compares the outcome, the name to store and
 * the message for each.
 */
#include "markers/MarkerName.h"

#include <gtest/gtest.h>

TEST(MarkerName, KeptCutOrRefused) {
    using Outcome = MarkerNameCheck::Outcome;
    const QString thirty(30, QLatin1Char('x'));
    struct Case {
        QString typed;
        Outcome outcome;
        QString stored;
    };
    // The limit is 30 characters, so 31 lose the last one. The accented letters and the euro sign
    // exist in Windows-1252 and are kept, while the snowman does not and refuses the name, leaving
    // the stored text empty.
    const Case cases[] = {
        {QStringLiteral("Intro"), Outcome::Kept, QStringLiteral("Intro")},
        {QString(), Outcome::Kept, QString()},
        {thirty, Outcome::Kept, thirty},
        {thirty + QStringLiteral("y"), Outcome::Cut, thirty},
        {QStringLiteral("Caf\u00e9 \u20ac \u0160"), Outcome::Kept,
         QStringLiteral("Caf\u00e9 \u20ac \u0160")},
        {QStringLiteral("Snow \u2603"), Outcome::Refused, QString()},
        // A character beyond the basic plane counts as one and is refused whole.
        {QStringLiteral("a\U0001F600"), Outcome::Refused, QString()},
    };
    for (const Case &c : cases) {
        const MarkerNameCheck check = checkMarkerName(c.typed);
        EXPECT_EQ(check.outcome, c.outcome) << c.typed.toStdString();
        EXPECT_EQ(check.name, c.stored) << c.typed.toStdString();
        // A cut name needs a message as well as a refused one.
        EXPECT_EQ(check.message.isEmpty(), c.outcome == Outcome::Kept) << c.typed.toStdString();
    }
    EXPECT_TRUE(checkMarkerName(QStringLiteral("Snow \u2603")).message.contains(QChar(0x2603)));
}
