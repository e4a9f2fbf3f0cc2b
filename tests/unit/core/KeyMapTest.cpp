/*
 * Checks the reading and writing of key names, then a table of commands that looks a pressed key
 * up. Text becomes key combinations through KeyText, and KeyMap::defaults() and bind() turn such
 * text into bindings with a reach and a modifier rule. windowCommandAt() asks the window's keys
 * alone, while commandAt() tries program shortcuts first and falls back to the window's keys. The
 * KeyMap tests each build a fresh smallMap(), so a binding made in one does not reach another.
 */
#include "core/KeyMap.h"

#include <gtest/gtest.h>

#include "core/KeyText.h"

namespace {

QKeyCombination key(Qt::KeyboardModifiers modifiers, Qt::Key code) {
    return QKeyCombination(modifiers, code);
}

TEST(KeyText, ReadsQtPortableTextWhateverTheCaseAndWritesItBack) {
    const std::pair<const char *, QKeyCombination> cases[] = {
        {"Ctrl+Shift+F", key(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F)},
        {"shift+ctrl+r", key(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R)},
        {"Space", Qt::Key_Space},
        {"pgup", Qt::Key_PageUp},
        {"Page Down", Qt::Key_PageDown},
        {"Escape", Qt::Key_Escape},
        {" F35 ", Qt::Key_F35},
        {"a", Qt::Key_A},
        {"[", Qt::Key_BracketLeft},
        {"Ctrl++", key(Qt::ControlModifier, Qt::Key_Plus)},
        {"Alt+Num+Enter", key(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Enter)},
        {"Media Play", Qt::Key_MediaPlay},
        {"Ctrl+ä", key(Qt::ControlModifier, Qt::Key_Adiaeresis)},
    };
    // Each text is read, then written and read again, so the written form may differ from the
    // input ("pgup" comes back as "PgUp") as long as it means the same key. The ASSERT guards the
    // dereferences below it.
    for (const auto &[text, expected] : cases) {
        const std::optional<QKeyCombination> read = KeyText::read(QString::fromUtf8(text));
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(read->toCombined(), expected.toCombined()) << text;
        EXPECT_EQ(KeyText::read(KeyText::write(*read))->toCombined(), expected.toCombined())
            << text;
    }
    // The modifiers are passed in another order than they are written: the text has the fixed
    // order Meta, Ctrl, Alt, Shift.
    EXPECT_EQ(KeyText::write(
                  key(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier,
                      Qt::Key_X)),
              QStringLiteral("Meta+Ctrl+Alt+Shift+X"));
    EXPECT_EQ(KeyText::write(Qt::Key_PageUp), QStringLiteral("PgUp"));
    // F0 and F36 lie just outside the readable range F1 to F35. Blanks around a whole text are
    // accepted, as " F35 " above shows, but not around the plus sign.
    for (const char *text : {"", "Ctrl+", "Ctrl + P", "F36", "F0", "Bogus", "A+B", "Hyper+P"})
        EXPECT_FALSE(KeyText::read(QString::fromLatin1(text)).has_value()) << text;
}

TEST(KeyText, ListsSeparateAtSemicolonsWhereTheSemicolonIsNoKey) {
    // Starts at a value no count can have, so the check fails if readList() leaves it untouched.
    int unreadable = -1;
    // Of the four semicolons in a row, the first is the key of "Ctrl+;", the second separates, the
    // third is a key by itself and the fourth separates again. "Bogus" is counted and skipped, and
    // the trailing semicolon adds neither a key nor an error.
    const QList<QKeyCombination> keys =
        KeyText::readList(u" Space ; Ctrl+;;;;Bogus;F1;", &unreadable);
    EXPECT_EQ(unreadable, 1);
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys[0], QKeyCombination(Qt::Key_Space));
    EXPECT_EQ(keys[1], key(Qt::ControlModifier, Qt::Key_Semicolon));
    EXPECT_EQ(keys[2], QKeyCombination(Qt::Key_Semicolon));
    EXPECT_EQ(keys[3], QKeyCombination(Qt::Key_F1));
    // The list holds two semicolon keys, so this also shows that writeList() output stays
    // unambiguous for readList().
    EXPECT_EQ(KeyText::readList(KeyText::writeList(keys)), keys);
    // An empty text is an empty list, not an unreadable key, and the count from the call before is
    // reset.
    EXPECT_TRUE(KeyText::readList(u"", &unreadable).isEmpty());
    EXPECT_EQ(unreadable, 0);
}

TEST(KeyText, HelpTextJoinsTheKeysOfCommandsSharingALine) {
    using Keys = QList<QList<QKeyCombination>>;
    // The outer list has one entry for each command, the inner one holds that command's keys. Keys
    // of one command are joined by a comma, keys of different commands by two spaces.
    EXPECT_EQ(KeyText::helpText(Keys{{Qt::Key_Space, key(Qt::ControlModifier, Qt::Key_P)}}),
              QStringLiteral("Space, Ctrl+P"));
    EXPECT_EQ(KeyText::helpText(Keys{{Qt::Key_BracketLeft}, {Qt::Key_BracketRight}}),
              QStringLiteral("[  ]"));
    Keys digits;
    Keys ctrlDigits;
    for (int n = 0; n <= 9; ++n) {
        digits.append(QList<QKeyCombination>{Qt::Key(Qt::Key_0 + n)});
        // Zero is left out here, so the second list runs from Ctrl+1 to Ctrl+9.
        if (n > 0)
            ctrlDigits.append(
                QList<QKeyCombination>{key(Qt::ControlModifier, Qt::Key(Qt::Key_0 + n))});
    }
    EXPECT_EQ(KeyText::helpText(digits), QStringLiteral("0 - 9"));
    EXPECT_EQ(KeyText::helpText(ctrlDigits), QStringLiteral("Ctrl+1 - Ctrl+9"));
    // A foreign key in the run and a command without keys break the short form: each key is
    // spelled out, even the neighbours 6 to 9, and the empty entry leaves no gap.
    digits[3] = QList<QKeyCombination>{Qt::Key_F3};
    digits[5] = {};
    EXPECT_EQ(KeyText::helpText(digits), QStringLiteral("0  1  2  F3  4  6  7  8  9"));
}

// A small table as the player's: rules of each kind.
KeyMap smallMap() {
    // Builds one row from the text of its program shortcuts, the text of its window keys and the
    // modifiers that may be held without spoiling a match. Unreadable default text fails the test
    // by id, and the row then gets no keys, so the map can still be built.
    const auto row = [](const char *id, const char *program, const char *window,
                        Qt::KeyboardModifiers free) {
        const auto defaults =
            KeyMap::defaults(QString::fromLatin1(program), QString::fromLatin1(window), free);
        EXPECT_TRUE(defaults.has_value()) << id;
        return KeyMap::Command{QLatin1String(id), defaults.value_or(QList<KeyBinding>())};
    };
    // Row order matters: when two commands are bound to one key, the earlier row keeps it. The
    // tests below rely on play-pause standing before screenshot, and screenshot before volume-up.
    return KeyMap({row("play-pause", "Ctrl+P", "Space", KeyRule::AnyModifiers),
                   row("stop", "Ctrl+S", "", KeyRule::Exact),
                   row("frame-back", "", ",", KeyRule::AnyModifiers),
                   row("marker-go-3", "", "3", Qt::ShiftModifier | Qt::AltModifier),
                   row("marker-set-3", "", "Ctrl+3", Qt::ShiftModifier | Qt::AltModifier),
                   row("marker-loop", "", "R", KeyRule::Exact),
                   row("subtitle-next", "", "V", Qt::ShiftModifier),
                   row("screenshot", "", "S", KeyRule::AnyModifiers),
                   row("volume-up", "F8", "Up", KeyRule::AnyModifiers),
                   row("about", "", "", KeyRule::Exact)});
}

TEST(KeyMap, DefaultKeysFollowTheirModifierRules) {
    const KeyMap keys = smallMap();
    // Asks for window keys only, so a program shortcut such as Ctrl+S does not hide the window
    // command behind it.
    const auto at = [&](Qt::KeyboardModifiers modifiers, Qt::Key code) {
        return keys.windowCommandAt(key(modifiers, code));
    };
    EXPECT_EQ(at({}, Qt::Key_Space), "play-pause");
    EXPECT_EQ(at(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Space), "play-pause");
    EXPECT_EQ(at({}, Qt::Key_Comma), "frame-back");
    EXPECT_EQ(at(Qt::ShiftModifier, Qt::Key_Less), "frame-back") << "Shift+, arrives as <";
    EXPECT_EQ(at({}, Qt::Key_3), "marker-go-3");
    EXPECT_EQ(at(Qt::AltModifier, Qt::Key_3), "marker-go-3");
    EXPECT_EQ(at(Qt::KeypadModifier, Qt::Key_3), "") << "keypad digits are keys of their own";
    // Shift and Alt are free for both marker rows, but Ctrl is not. Ctrl+Shift+3 therefore misses
    // the plain 3 of marker-go-3 and matches Ctrl+3 with Shift ignored.
    EXPECT_EQ(at(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_3), "marker-set-3");
    EXPECT_EQ(at({}, Qt::Key_R), "marker-loop");
    EXPECT_EQ(at(Qt::MetaModifier, Qt::Key_R), "marker-loop") << "the window knows no Meta";
    EXPECT_EQ(at(Qt::ShiftModifier, Qt::Key_R), "");
    EXPECT_EQ(at(Qt::ShiftModifier, Qt::Key_V), "subtitle-next");
    // Only Shift is free for this row, so Ctrl spoils the match.
    EXPECT_EQ(at(Qt::ControlModifier, Qt::Key_V), "");
    EXPECT_EQ(at(Qt::KeypadModifier, Qt::Key_Up), "volume-up") << "keypad arrows are arrows";
    // Shortcuts are served before the window's keys, and exactly.
    EXPECT_EQ(at(Qt::ControlModifier, Qt::Key_S), "screenshot");
    // Ctrl+S belongs to the shortcut of stop. With Shift added that exact shortcut no longer
    // matches, and the lookup falls through to the S of screenshot, which takes any modifiers.
    EXPECT_EQ(keys.commandAt(key(Qt::ControlModifier, Qt::Key_S)), "stop");
    EXPECT_EQ(keys.commandAt(key(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S)),
              "screenshot");
    EXPECT_EQ(keys.commandAt(Qt::Key_F8), "volume-up");
    // F8 is a program shortcut of volume-up, so the window lookup does not know it.
    EXPECT_EQ(keys.windowCommandAt(Qt::Key_F8), "");
    // Menus show a shortcut first.
    EXPECT_EQ(keys.shownKey("play-pause")->toCombined(),
              key(Qt::ControlModifier, Qt::Key_P).toCombined());
    EXPECT_EQ(keys.shownKey("marker-loop")->toCombined(), QKeyCombination(Qt::Key_R).toCombined());
    EXPECT_FALSE(keys.shownKey("about").has_value());
}

TEST(KeyMap, ABindingReplacesTheDefaultsAndKeepsTheRuleOfADefaultItNames) {
    KeyMap keys = smallMap();
    // The new list replaces both defaults, so Ctrl+P goes dead. Space was a default of this
    // command and keeps its free modifiers, while K was not and matches exactly.
    ASSERT_TRUE(keys.bind("play-pause", u"K;Space"));
    EXPECT_EQ(keys.keyCombinationsOf("play-pause"),
              (QList<QKeyCombination>{Qt::Key_K, Qt::Key_Space}));
    EXPECT_EQ(keys.commandAt(key(Qt::ControlModifier, Qt::Key_P)), "");
    EXPECT_EQ(keys.windowCommandAt(Qt::Key_K), "play-pause");
    EXPECT_EQ(keys.windowCommandAt(key(Qt::ShiftModifier, Qt::Key_K)), "") << "a new key: exact";
    EXPECT_EQ(keys.windowCommandAt(key(Qt::ShiftModifier, Qt::Key_Space)), "play-pause")
        << "Space keeps its rule";
    // Ctrl or Alt make a new key a shortcut; a character taking Shift matches either way.
    ASSERT_TRUE(keys.bind("about", u"Alt+A;+"));
    EXPECT_EQ(keys.keysOf("about").at(0).reach, KeyReach::Program);
    EXPECT_EQ(keys.keysOf("about").at(1).reach, KeyReach::Window);
    EXPECT_EQ(keys.windowCommandAt(key(Qt::ShiftModifier, Qt::Key_Plus)), "about");
}

TEST(KeyMap, EmptyUnbindsUnknownIdsAndUnreadableKeysAreIgnored) {
    KeyMap keys = smallMap();
    // An empty text is a valid binding to nothing. With the shortcut of stop gone, Ctrl+S reaches
    // the any-modifier S of screenshot.
    EXPECT_TRUE(keys.bind("stop", u""));
    EXPECT_TRUE(keys.keysOf("stop").isEmpty());
    EXPECT_EQ(keys.commandAt(key(Qt::ControlModifier, Qt::Key_S)), "screenshot");
    EXPECT_FALSE(keys.bind("no-such-command", u"F5"));
    EXPECT_TRUE(keys.keysOf("no-such-command").isEmpty());
    // When no key of the text can be read, bind() returns false and the defaults stay. One
    // readable key is enough for success: below, L alone replaces R.
    EXPECT_FALSE(keys.bind("marker-loop", u"Bogus+R"));
    EXPECT_EQ(keys.windowCommandAt(Qt::Key_R), "marker-loop");
    EXPECT_TRUE(keys.bind("marker-loop", u"Bogus+R;L"));
    EXPECT_EQ(keys.keyCombinationsOf("marker-loop"), QList<QKeyCombination>{Qt::Key_L});
}

TEST(KeyMap, AKeyBoundTwiceGoesToTheBindingAndToTheFirstBindingInTheTable) {
    KeyMap keys = smallMap();
    // Both keys are defaults of other commands, and an explicit binding takes them away.
    // play-pause is left with Ctrl+P and marker-set-3 with nothing.
    ASSERT_TRUE(keys.bind("screenshot", u"Space;Ctrl+3"));
    EXPECT_EQ(keys.windowCommandAt(Qt::Key_Space), "screenshot");
    EXPECT_EQ(keys.windowCommandAt(key(Qt::ShiftModifier, Qt::Key_Space)), "")
        << "the default that named the key is gone, with its rule";
    EXPECT_EQ(keys.keyCombinationsOf("play-pause"),
              QList<QKeyCombination>{key(Qt::ControlModifier, Qt::Key_P)});
    EXPECT_TRUE(keys.keysOf("marker-set-3").isEmpty());
    EXPECT_EQ(keys.commandAt(key(Qt::ControlModifier, Qt::Key_3)), "screenshot");
    // Two bindings of one key: the first row in the table keeps it.
    ASSERT_TRUE(keys.bind("volume-up", u"Space"));
    EXPECT_TRUE(keys.keysOf("volume-up").isEmpty());
    EXPECT_EQ(keys.windowCommandAt(Qt::Key_Space), "screenshot");
    // The earliest row now claims Space as well, so screenshot loses it and keeps only Ctrl+3.
    ASSERT_TRUE(keys.bind("play-pause", u"Space"));
    EXPECT_EQ(keys.windowCommandAt(Qt::Key_Space), "play-pause");
    EXPECT_EQ(keys.keyCombinationsOf("screenshot"),
              QList<QKeyCombination>{key(Qt::ControlModifier, Qt::Key_3)});
    // A binding's key before a default that would match it by its rule.
    ASSERT_TRUE(keys.bind("volume-up", u"Up"));
    // Shift alone does not make a program shortcut, so this stays a window key. It has to win over
    // the Up of volume-up, whose rule ignores Shift.
    ASSERT_TRUE(keys.bind("marker-loop", u"Shift+Up"));
    EXPECT_EQ(keys.windowCommandAt(key(Qt::ShiftModifier, Qt::Key_Up)), "marker-loop");
    EXPECT_EQ(keys.windowCommandAt(Qt::Key_Up), "volume-up");
    // Ctrl makes this a program shortcut, which is why the two lookups below give different
    // answers for the same key.
    ASSERT_TRUE(keys.bind("about", u"Ctrl+Up"));
    EXPECT_EQ(keys.windowCommandAt(key(Qt::ControlModifier, Qt::Key_Up)), "volume-up");
    EXPECT_EQ(keys.commandAt(key(Qt::ControlModifier, Qt::Key_Up)), "about")
        << "its shortcut comes first";
}

TEST(KeyMap, HelpLinesGroupNeighboursWithOneTextAndLeaveOutCommandsWithoutKeys) {
    KeyMap keys = smallMap();
    keys.bind("stop", u"");
    // stop was just unbound and about has no default key, so five entries shrink to two lines. The
    // two neighbouring "Marker" entries share one line that carries both ids.
    const QList<KeyHelpLine> lines = keys.help({{"play-pause", "Play / Pause"},
                                                {"stop", "Stop"},
                                                {"marker-go-3", "Marker"},
                                                {"marker-set-3", "Marker"},
                                                {"about", "About"}});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].keysText(), QStringLiteral("Space, Ctrl+P"));
    EXPECT_EQ(lines[1].text, QStringLiteral("Marker"));
    EXPECT_EQ(lines[1].ids, (QStringList{"marker-go-3", "marker-set-3"}));
    EXPECT_EQ(lines[1].keysText(), QStringLiteral("3  Ctrl+3"));
}

} // namespace
