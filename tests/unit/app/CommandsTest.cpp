/*
 * Checks the command table and the keys bound to it, from the rows themselves up to real key
 * presses in a window. The first tests need no window: they hold ids and default keys to a fixed
 * form and compare the program's key text with Qt's. The parameterised test then presses the keys
 * in force for each id and watches that command's action, and the help tests compare the key map
 * with what the panel shows. The last group writes a [Keys] section, starts a new window over it,
 * and looks at the effect on keys, menus, help and the file itself.
 */
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "WindowFixture.h"
#include "app/CommandTable.h"
#include "core/KeyMap.h"
#include "core/KeyText.h"
#include "panels/KeyHelpPanel.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

std::string text(QKeyCombination key) {
    return KeyText::write(key).toStdString();
}

// In table order; these are also the parameters of the per-command test, so a new row is tested
// without being added here.
QStringList ids() {
    QStringList ids;
    for (const CommandRow &row : MainWindow::commandTable())
        ids << row.id;
    return ids;
}

TEST(CommandTable, RowsHaveUniqueStableIdsAndDefaultsQtReadsAlike) {
    // Lower-case words and digits joined by single hyphens: "play-pause" passes, while "Play",
    // "a--b" and "-a" do not.
    const QRegularExpression form(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    QSet<QString> seen;
    QList<QKeyCombination> keys;
    for (const CommandRow &row : MainWindow::commandTable()) {
        EXPECT_TRUE(form.match(row.id).hasMatch()) << row.id.toStdString();
        EXPECT_FALSE(seen.contains(row.id)) << row.id.toStdString();
        seen << row.id;
        EXPECT_TRUE(row.run) << row.id.toStdString();
        // A row's three key columns are read together. An unreadable one gives no value, and the
        // loop below dereferences the result, hence the ASSERT.
        const auto defaults = KeyMap::defaults(row.keys.program, row.keys.window, row.keys.free);
        ASSERT_TRUE(defaults.has_value()) << row.id.toStdString();
        for (const KeyBinding &binding : *defaults) {
            const QString written = KeyText::write(binding.key);
            // Checked in both directions, so the text written for a default key means the same key
            // to Qt.
            EXPECT_EQ(QKeySequence(binding.key).toString(QKeySequence::PortableText), written);
            EXPECT_EQ(QKeySequence::fromString(written, QKeySequence::PortableText)[0],
                      binding.key);
            // The list spans all rows, so a key used by two commands fails as well as one repeated
            // in a row. Normalizing first makes variants of one key compare equal.
            EXPECT_FALSE(keys.contains(KeyMap::normalized(binding.key))) << text(binding.key);
            keys.append(KeyMap::normalized(binding.key));
        }
    }
}

// Every key Qt names and this program reads is read and written as Qt does (which
// reads some keys back as others: µ as its capital, Greek Mu).
TEST(CommandTable, KeyTextReadsAndWritesAsQtDoes) {
    const QMetaEnum all = QMetaEnum::fromType<Qt::Key>();
    int read = 0;
    for (int i = 0; i < all.keyCount(); ++i)
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::ControlModifier | Qt::ShiftModifier}) {
            const QKeyCombination key(modifiers, Qt::Key(all.value(i)));
            const QString qt = QKeySequence(key).toString(QKeySequence::PortableText);
            const std::optional<QKeyCombination> ours = KeyText::read(qt);
            // Keys this program does not read are no failure; the minimum after the loop keeps the
            // test from passing by reading none.
            if (!ours)
                continue;
            ++read;
            // Compared with Qt's own reading of the text and not with the key it started from,
            // since Qt may read back a different one.
            EXPECT_EQ(ours->toCombined(),
                      QKeySequence::fromString(qt, QKeySequence::PortableText)[0].toCombined())
                << qt.toStdString();
            EXPECT_EQ(KeyText::write(key), qt) << all.key(i);
        }
    // Each key name is tried plain and with Ctrl+Shift, so it can count twice: over 200 readings
    // means at least 101 key names.
    EXPECT_GT(read, 2 * 100);
}

class CommandRowTest : public WindowFixture, public ::testing::WithParamInterface<QString> {};

// Each key in force of each row, pressed as a real key on the video (shortcuts
// included), reaches the row's command.
TEST_P(CommandRowTest, EachKeyInForceReachesItsCommand) {
    const QString id = GetParam();
    openAndPoll(mediaFile(QStringLiteral("a.avi")));
    window->playPauseAction->trigger(); // the colour controls are enabled by the first play
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << "shortcuts need an active window";
    // This command is tried from full screen, the others from the normal window.
    if (id == QLatin1String("leave-full-screen"))
        window->fullScreenAction->trigger();
    // Watching the action rather than its effect lets one test body serve all commands.
    QSignalSpy runs(&window->commands().action(id), &Action::triggered);
    for (const KeyBinding &binding : window->commands().keys().keysOf(id)) {
        EXPECT_EQ(window->commands().keys().commandAt(binding.key), id) << text(binding.key);
        // Cleared for each key so that the count is that key's alone. A key taken both by a
        // shortcut and by the window's key handling would count 2 and fail.
        runs.clear();
        QTest::keyClick(&window->videoWindow(), binding.key.key(), binding.key.keyboardModifiers());
        EXPECT_EQ(runs.count(), 1) << text(binding.key);
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so "play-pause" becomes
// "play_pause". The ids contain no underscores of their own, so distinct ids stay distinct.
INSTANTIATE_TEST_SUITE_P(Table, CommandRowTest, ::testing::ValuesIn(ids()), [](const auto &p) {
    return QString(p.param).replace(u'-', u'_').toStdString();
});

// Both sides become sets of "id key" strings, so a key missing from the help and a key wrongly
// listed there both fail. The panel's two text columns are then compared line by line with the
// same help lines.
TEST_F(WindowFixture, TheKeyHelpListsExactlyTheKeysInForce) {
    QSet<QString> shown;
    const QList<KeyHelpLine> lines = window->commands().help();
    for (const KeyHelpLine &line : lines)
        for (qsizetype i = 0; i < line.ids.size(); ++i)
            for (const QKeyCombination key : line.keys.at(i))
                shown << line.ids.at(i) + u' ' + KeyText::write(key);
    QSet<QString> inForce;
    for (const QString &id : ids())
        for (const QKeyCombination key : window->commands().keys().keyCombinationsOf(id))
            inForce << id + u' ' + KeyText::write(key);
    EXPECT_EQ(shown, inForce);

    pressKey(VK::F1);
    ASSERT_TRUE(window->keyHelpPanel());
    const QStringList keys = window->keyHelpPanel()->keyColumn->text().split(QLatin1Char('\n'));
    const QStringList texts = window->keyHelpPanel()->actionColumn->text().split(QLatin1Char('\n'));
    // The panel may show further lines after those of the key map, so only the first ones are
    // compared.
    ASSERT_GE(keys.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(keys.at(i), lines.at(i).keysText());
        EXPECT_EQ(texts.at(i), lines.at(i).text);
    }
}

TEST_F(WindowFixture, KeyHelpFitsTheVideoWindowScrollsAndLiesOnABackdrop) {
    pressKey(VK::F1);
    KeyHelpPanel *panel = window->keyHelpPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    // In the window's coordinates, and worked out afresh on each call because the resizes below
    // change it.
    const auto videoRect = [this] {
        return QRect(window->videoWindow().mapTo(window.get(), QPoint(0, 0)),
                     window->videoWindow().size());
    };
    EXPECT_TRUE(videoRect().contains(panel->geometry()))
        << "the panel runs over the tool bar or the seek bar";
    // At the fixture's window size the whole list is taller than the panel, so it must scroll; the
    // larger window below takes that need away.
    EXPECT_GT(panel->fullSize().height(), panel->height());
    EXPECT_GT(panel->scroller->verticalScrollBar()->maximum(), 0) << "the lines scroll";

    window->resize(900, 1000);
    EXPECT_EQ(panel->size(), panel->fullSize()) << "room for every line: no scrolling";
    EXPECT_EQ(panel->scroller->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(videoRect().contains(panel->geometry()));
    window->resize(420, 320);
    EXPECT_TRUE(videoRect().contains(panel->geometry()));

    // Not see-through: a dark backdrop, most of the picture beneath dimmed away.
    EXPECT_EQ(panel->color(), KeyHelpPanel::backdrop());
    const QImage image = panel->grab().toImage();
    // Sampled close to the left edge at half height, to meet the backdrop rather than text. An
    // alpha of 216 out of 255 lets at most about 15% of the picture through.
    const QColor beside = image.pixelColor(7, image.height() / 2);
    EXPECT_GE(beside.alpha(), 216);
    EXPECT_LT(beside.lightness(), 40);
}

// [Keys]: the settings file's key bindings.
class KeysSectionTest : public WindowFixture {
protected:
    QString settingsPath() const { return dir.filePath(QStringLiteral("test.INI")); }

    // A window started anew over a settings file holding `settings`.
    void restartWith(const QByteArray &settings) {
        // The old window has to go before the file is written: it saves its settings on
        // destruction and would otherwise change the file under test.
        window.reset();
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(settings);
        file.close();
        auto fake = std::make_unique<FakeMediaGraph>();
        // The window takes ownership of the graph below, so the fixture's plain pointer is set
        // first and is valid only as long as that window.
        graph = fake.get();
        window = std::make_unique<MainWindow>(std::move(fake), settingsPath());
        window->resize(640, 480);
        window->show();
        window->activateWindow();
        // An ASSERT leaves only this helper, not the test, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        openAndPoll(mediaFile(QStringLiteral("a.avi")));
    }
    // How often a key pressed on the video runs the command `id`.
    int runs(const QString &id, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QSignalSpy spy(&window->commands().action(id), &Action::triggered);
        QTest::keyClick(&window->videoWindow(), key, modifiers);
        return static_cast<int>(spy.count());
    }
    // The text of the Control menu's entry for the caption.
    QString controlEntry(const QString &caption) {
        // The caption is compared without the key text that follows the tab, so "Play/Pause\tK" is
        // found as "Play/Pause". An entry that is not found gives an empty string.
        for (QAction *top : window->menuBar()->actions())
            if (top->text() == QStringLiteral("Control"))
                for (QAction *entry : top->menu()->actions())
                    if (entry->text().section(u'\t', 0, 0) == caption)
                        return entry->text();
        return {};
    }
    // The keys the key help shows for the text.
    QString helpKeys(const QString &what) {
        // Empty both for a line without keys and for a text that has no line.
        for (const KeyHelpLine &line : window->commands().help())
            if (line.text == what)
                return line.keysText();
        return {};
    }
};

TEST_F(KeysSectionTest, ABindingReplacesTheDefaultKeysInKeysMenusAndHelp) {
    ASSERT_NO_FATAL_FAILURE(restartWith("[Keys]\nplay-pause=K\nosd=Ctrl+K;F5\n"));
    EXPECT_EQ(runs(QStringLiteral("play-pause"), Qt::Key_K), 1);
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_EQ(runs(QStringLiteral("play-pause"), Qt::Key_Space), 0);
    EXPECT_EQ(runs(QStringLiteral("play-pause"), Qt::Key_P, Qt::ControlModifier), 0);
    // Still running after both old keys, so neither of them toggled playback by some way that
    // bypasses the action.
    EXPECT_EQ(graph->state(), MediaGraph::Running);
    EXPECT_EQ(controlEntry(QStringLiteral("Play/Pause")), QStringLiteral("Play/Pause\tK"));
    EXPECT_EQ(helpKeys(QStringLiteral("Play / Pause")), QStringLiteral("K"));

    EXPECT_EQ(runs(QStringLiteral("osd"), Qt::Key_K, Qt::ControlModifier), 1);
    EXPECT_EQ(runs(QStringLiteral("osd"), Qt::Key_F5), 1);
    EXPECT_EQ(runs(QStringLiteral("osd"), Qt::Key_D, Qt::ControlModifier), 0);
    // The command has two keys, but the menu shows only the first.
    EXPECT_EQ(controlEntry(QStringLiteral("On Screen Display")),
              QStringLiteral("On Screen Display\tCtrl+K"));
}

TEST_F(KeysSectionTest, AnEmptyBindingLeavesTheCommandWithoutKeys) {
    ASSERT_NO_FATAL_FAILURE(restartWith("[Keys]\nstop=\n"));
    EXPECT_EQ(runs(QStringLiteral("stop"), Qt::Key_S, Qt::ControlModifier), 0);
    EXPECT_EQ(controlEntry(QStringLiteral("Stop")), QStringLiteral("Stop"));
    EXPECT_TRUE(helpKeys(QStringLiteral("Stop")).isEmpty());
    EXPECT_TRUE(window->commands().keys().keysOf(QStringLiteral("stop")).isEmpty());
}

TEST_F(KeysSectionTest, UnknownIdsAndUnreadableKeysAreIgnoredAndTheRestLoads) {
    // Three kinds of bad entry: an id that does not exist, a binding with no readable key, and one
    // with a readable key beside an unreadable one. The second falls back to the defaults, the
    // third keeps just F6.
    ASSERT_NO_FATAL_FAILURE(restartWith("[Keys]\nno-such-command=F6\nmarker-loop=Bogus+R\n"
                                        "stop=F6;Hyper+S\n[TfMain]\na_OSD_Checked=True\n"));
    EXPECT_EQ(runs(QStringLiteral("marker-loop"), Qt::Key_R), 1) << "the defaults stay";
    EXPECT_EQ(runs(QStringLiteral("stop"), Qt::Key_F6), 1);
    EXPECT_EQ(window->commands().keys().keyCombinationsOf(QStringLiteral("stop")),
              QList<QKeyCombination>{Qt::Key_F6});
    EXPECT_TRUE(window->osdAction->checked()) << "the rest of the file still loads";
}

TEST_F(KeysSectionTest, AKeyBoundTwiceGoesToTheBinding) {
    // Space and Ctrl+P are the default keys of play-pause. Each is given to another command here,
    // which leaves play-pause with none in the key map, the help and the menu.
    ASSERT_NO_FATAL_FAILURE(restartWith("[Keys]\nscreenshot=Space\nmute=Ctrl+P\n"));
    EXPECT_EQ(runs(QStringLiteral("screenshot"), Qt::Key_Space), 1);
    EXPECT_EQ(runs(QStringLiteral("play-pause"), Qt::Key_Space), 0);
    EXPECT_EQ(runs(QStringLiteral("mute"), Qt::Key_P, Qt::ControlModifier), 1);
    EXPECT_EQ(runs(QStringLiteral("play-pause"), Qt::Key_P, Qt::ControlModifier), 0);
    EXPECT_TRUE(helpKeys(QStringLiteral("Play / Pause")).isEmpty());
    EXPECT_EQ(controlEntry(QStringLiteral("Play/Pause")), QStringLiteral("Play/Pause"));
}

TEST_F(KeysSectionTest, TheSectionIsWrittenBackUnchanged) {
    // Holds what a parse and rewrite would lose: a comment, spaces round the signs, an unknown id,
    // an empty value and an unreadable key.
    const QByteArray keys = "[Keys]\n; my keys\nplay-pause = K ; Space\nno-such-command=F6\n"
                            "stop=\nmarker-loop=Bogus+R\n\n";
    ASSERT_NO_FATAL_FAILURE(restartWith(keys + "[Video]\nDeinterlace=Off\n"));
    window->osdAction->trigger();
    window.reset(); // writes the main window's section
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Compared byte for byte from the start of the file, so the window's own section may only come
    // after the existing ones.
    EXPECT_TRUE(written.startsWith(keys + "[Video]\nDeinterlace=Off\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("[TfMain]"));
}

} // namespace
