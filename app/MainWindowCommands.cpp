// The command table: a row per command with its handler. The actions, menus, keys
// and key help are made from it by `Commands` (app/CommandTable.h).
#include <utility>

#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "player/MarkerLoop.h"
#include "player/Player.h"
#include "player/PlayerMarkers.h"
#include "player/SpeedControl.h"
#include "player/TrackChoice.h"
#include "player/VolumeControl.h"
#include "widgets/Action.h"
#include "widgets/VideoWindow.h"

namespace {

// Builds the list of what the main window can be told to do, and passes its key presses on to that
// list. Each row pairs texts and keys with a plain function pointer, so a handler holds no state
// of its own: it gets the window and one number when it runs. The list is made on the first call
// of commandTable and stays unchanged from then on. keyDown goes the other way, offering a pressed
// key to m_commands and marking it as used when a command took it.
constexpr RefTime SubtitleStep = 100 * 10'000; // 100 ms in 100 ns units

using Run = void (*)(MainWindow &, int argument);
using When = bool (*)(const MainWindow &);

// A row: id, caption, help, {shortcuts, main-window keys, their further modifiers},
// handler, its argument, its condition, {picture, tool caption, member, action name}.
CommandRow row(QString id, QString caption, QString help, CommandRow::Keys keys, Run run,
               int argument = 0, When when = nullptr, CommandRow::Look look = {}) {
    // Only the first four members are given here, in the order CommandRow declares them; the other
    // four are assigned by name below. A new member placed among the first four would shift these
    // values. The strings came in by value, so they are moved, not copied again.
    CommandRow made{std::move(id), std::move(caption), std::move(help), std::move(keys)};
    made.run = run;
    made.argument = argument;
    // Stays null for a row without a condition, such as "stop", so whoever calls it has to test it
    // first.
    made.when = when;
    // Stays empty for rows such as "speed-slower" that name no picture, tool caption, member or
    // action name.
    made.look = std::move(look);
    return made;
}

} // namespace

// The table is built inside a member function so that its lambdas may use the window's non-public
// members, such as w.m_player, and take the addresses of its action members. The window is passed
// in at each call, so one table serves any MainWindow.
const QList<CommandRow> &MainWindow::commandTable() {
    using W = MainWindow;
    // A lambda called on the spot fills the list, which lets loops add rows while the finished
    // table is still const. It runs once, on the first call.
    static const QList<CommandRow> table = [] {
        constexpr Qt::KeyboardModifiers Any = KeyRule::AnyModifiers;
        constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
        // Ctrl is left out on purpose: the digit keys use this set, and with Ctrl held a digit
        // belongs to the "marker-set" rows instead.
        constexpr Qt::KeyboardModifiers ShiftAlt = Qt::ShiftModifier | Qt::AltModifier;
        // The condition of the subtitle and audio rows: true only while the player has a current
        // file. It is a function pointer too, so it cannot capture anything and asks the window it
        // is given.
        const When loaded = [](const W &w) { return !w.m_player->currentFile().isEmpty(); };
        // In the keys, the first field is the shortcut and the second the window's own keys, each
        // a list parted by semicolons: "stop" has only a shortcut, "frame-forward" only a window
        // key, and "step-forward" has one shortcut and two window keys. A row that fills Look also
        // names the window's action member it belongs to.
        QList<CommandRow> rows{
            row("play-pause", "Play/Pause", "Play / Pause", {"Ctrl+P", "Space", Any},
                [](W &w, int) { w.m_player->playPause(); }, 0, nullptr,
                {3, "Play", &W::playPauseAction, "a_Play_Pause"}),
            row("stop", "Stop", "Stop", {"Ctrl+S"}, [](W &w, int) { w.m_player->stop(); }, 0,
                nullptr, {4, {}, &W::stopAction, "a_stop"}),
            row("step-forward", "Step forward", "30 seconds forward",
                {"Ctrl+Shift+F", "Right;PgUp", Any}, [](W &w, int) { w.m_player->stepForward(); },
                0, nullptr, {5, {}, &W::stepForwardAction, "a_FastForward"}),
            row("step-back", "Step Rewind", "30 seconds back", {"Ctrl+Shift+R", "Left;PgDown", Any},
                [](W &w, int) { w.m_player->stepBack(); }, 0, nullptr,
                {1, {}, &W::stepBackAction, "a_FastRewind"}),
            row("frame-forward", "Next frame", "Next frame (paused)", {{}, ".", Any},
                [](W &w, int) { w.m_player->speed().stepFrame(true); }),
            row("frame-back", "Previous frame", "Previous frame (paused)", {{}, ",", Any},
                [](W &w, int) { w.m_player->speed().stepFrame(false); }),
            row("speed-slower", "Slower", "Slower / faster", {{}, "[", Any},
                [](W &w, int) { w.m_player->speed().change(-1); }),
            row("speed-faster", "Faster", "Slower / faster", {{}, "]", Any},
                [](W &w, int) { w.m_player->speed().change(1); }),
            row("speed-normal", "Normal speed", "Normal speed", {{}, "=", Any},
                [](W &w, int) { w.m_player->speed().set(1); }),
            row("volume-up", "Volume +", "Volume +", {"F8", "Up;Home", Any},
                [](W &w, int) { w.m_player->volume().up(); }, 0, nullptr,
                {13, {}, &W::volumeUpAction, "a_vol_plus"}),
            row("volume-down", "Volume -", "Volume -", {"F7", "Down;End", Any},
                [](W &w, int) { w.m_player->volume().down(); }, 0, nullptr,
                {12, {}, &W::volumeDownAction, "a_vol_minus"}),
            row("mute", "Mute", "Mute", {"F9"},
                [](W &w, int) { w.m_player->volume().toggleMute(); }, 0, nullptr,
                {-1, {}, &W::muteAction, "a_volume_mute"}),
        };
        // The number travels as the row's argument because a lambda that captured n could not
        // become a function pointer. For n = 7 the row is "marker-go-7" with the key 7, and its
        // handler calls goTo(7). Marker 0 is included: it can be recalled though not set by key.
        for (int n = 0; n <= 9; ++n)
            rows << row(
                QStringLiteral("marker-go-%1").arg(n), QStringLiteral("Go to marker %1").arg(n),
                "Go to marker", {{}, QString::number(n), ShiftAlt},
                [](W &w, int number) { w.m_player->markers().goTo(number); }, n);
        // Marker 0 is only ever set by leaving the file: its key does nothing.
        rows << row("marker-set-0", "Set marker 0 (leaving the file sets it)",
                    "Marker 0: where the file was left", {{}, "Ctrl+0", ShiftAlt}, [](W &, int) {});
        // Starts at 1, since the row for 0 above has a handler that does nothing. For n = 4 the
        // row is "marker-set-4" with Ctrl+4, and its handler calls set(4).
        for (int n = 1; n <= 9; ++n)
            rows << row(
                QStringLiteral("marker-set-%1").arg(n), QStringLiteral("Set marker %1").arg(n),
                "Set marker", {{}, QStringLiteral("Ctrl+%1").arg(n), ShiftAlt},
                [](W &w, int number) { w.m_player->markers().set(number); }, n);
        // The three aspect rows share one handler body and differ by argument: 0 is stretched, 1
        // letterbox, 2 crop, so these numbers must agree with setAspectMode. "leave-full-screen"
        // triggers fullScreenAction instead of switching by itself, so Esc takes the same path as
        // the action; its condition keeps it from entering full screen.
        rows << QList<CommandRow>{
            row("marker-loop", "Loop between markers", "Loop between markers", {{}, "R"},
                [](W &w, int) { w.m_player->loop().toggle(); }, 0, nullptr,
                {-1, {}, &W::loopAction, "a_loop_markers"}),
            row("chapter-next", "Next chapter", "Next / previous chapter", {{}, "N"},
                [](W &w, int) { w.m_player->markers().goToChapter(true); }),
            row("chapter-previous", "Previous chapter", "Next / previous chapter", {{}, "P"},
                [](W &w, int) { w.m_player->markers().goToChapter(false); }),
            row("screenshot", "Screenshot", "Screenshot", {{}, "S", Any},
                [](W &w, int) { w.m_player->takeScreenshot(); }),
            row(
                "subtitle-next", "Next subtitle track", "Next subtitle track, off",
                {{}, "V", Shift}, [](W &w, int) { w.m_player->tracks().nextSubtitles(); }, 0,
                loaded),
            row(
                "audio-next", "Next audio track", "Next audio track", {{}, "B", Shift},
                [](W &w, int) { w.m_player->tracks().nextAudio(); }, 0, loaded),
            row(
                "subtitles-earlier", "Subtitles 100 ms earlier", "Subtitles 100 ms earlier / later",
                {{}, "G", Shift},
                [](W &w, int) { w.m_player->tracks().moveSubtitles(-SubtitleStep); }, 0, loaded),
            row(
                "subtitles-later", "Subtitles 100 ms later", "Subtitles 100 ms earlier / later",
                {{}, "H", Shift},
                [](W &w, int) { w.m_player->tracks().moveSubtitles(SubtitleStep); }, 0, loaded),
            row(
                "subtitles-load", "Load subtitle file…", {}, {},
                [](W &w, int) { w.openSubtitleFile(); }, 0, loaded),
            // Alt+Enter arrives as either Return or the keypad's Enter.
            row("full-screen", "Full Screen", "Full screen", {"Alt+Return;Alt+Enter"},
                [](W &w, int) { w.toggleFullScreen(); }, 0, nullptr,
                {8, {}, &W::fullScreenAction, "a_fullscreen"}),
            // Esc only leaves full screen; in the window it passes on.
            row(
                "leave-full-screen", "Leave full screen", "Leave full screen", {{}, "Esc", Any},
                [](W &w, int) { w.fullScreenAction->trigger(); }, 0,
                [](const W &w) { return w.m_videoWindow->fullScreen(); }),
            row("aspect-next", "Next aspect mode", "Next aspect mode", {{}, "Backspace", Any},
                [](W &w, int) { w.cycleAspectRatio(); }),
            row(
                "aspect-stretched", "STRETCHED", {}, {}, [](W &w, int m) { w.setAspectMode(m); },
                0),
            row(
                "aspect-letterbox", "LETTERBOX", {}, {}, [](W &w, int m) { w.setAspectMode(m); },
                1),
            row(
                "aspect-crop", "CROP", {}, {}, [](W &w, int m) { w.setAspectMode(m); }, 2),
            row("open-file", "Open file", "Open file", {"Ctrl+O"}, [](W &w, int) { w.openFile(); },
                0, nullptr, {11, {}, &W::openAction, "a_open"}),
            row("playlist", "Playlist", "Playlist", {"Ctrl+L"}, [](W &w, int) { w.showPlayList(); },
                0, nullptr, {-1, {}, &W::playListAction, "a_PlayList"}),
            row("marker-list", "Markerlist", "Markerlist", {"Ctrl+M"},
                [](W &w, int) { w.showMarkerList(); }, 0, nullptr,
                {-1, {}, &W::markerListAction, "a_Markerlist"}),
            row("goto-position", "Goto Position", "Goto Position", {"Ctrl+G"},
                [](W &w, int) { w.showGotoPosition(); }, 0, nullptr,
                {-1, {}, &W::gotoPositionAction, "a_GotoPos"}),
            row("color-control", "Color Control", "Color Control", {"F10"},
                [](W &w, int) { w.showColorControl(); }, 0, nullptr,
                {10, {}, &W::colorControlAction, "a_ColorControl"}),
            row("osd", "On Screen Display", "On Screen Display", {"Ctrl+D"},
                [](W &w, int) { w.toggleOsd(); }, 0, nullptr, {-1, "OSD", &W::osdAction, "a_OSD"}),
            row("save-markers", "Save Markerlist", {}, {},
                [](W &w, int) {
                    // Held by reference, so the state that is read and the state that is set
                    // belong to the same object.
                    PlayerMarkers &markers = w.m_player->markers();
                    // The action's check mark is not touched here: it follows the savingChanged
                    // signal, which followPlayer connects, so it is also right when saving changes
                    // elsewhere.
                    markers.setSaving(!markers.saving());
                },
                0, nullptr, {-1, {}, &W::saveMarkersAction, "a_save_marker"}),
            row("export-markers", "Export Markers...", {}, {}, [](W &w, int) { w.exportMarkers(); },
                0, nullptr, {-1, {}, &W::exportMarkersAction, "a_export_markers"}),
            row("import-markers", "Import Chapters as Markers...", {}, {},
                [](W &w, int) { w.importMarkers(); }, 0, nullptr,
                {-1, {}, &W::importMarkersAction, "a_import_markers"}),
            row("key-help", "Keys", "This help", {{}, "F1", Any},
                [](W &w, int) { w.showKeyHelp(); }),
            row("about", "About", {}, {}, [](W &w, int) { w.showAbout(); }),
            row("close", "Close", "Close", {"Alt+X"}, [](W &w, int) { w.closePlayer(); }, 0,
                nullptr, {-1, {}, &W::closeAction, "a_Close"}),
        };
        // From here on the list is const, so rows are neither added nor moved, and references to
        // them stay valid.
        return rows;
    }();
    // The table lives until the program ends, so callers may keep the reference.
    return table;
}

// Key is passed by reference so that the result can go back through it: 0 means the key has been
// used up, and an unchanged value leaves it to whatever handles keys next.
void MainWindow::keyDown(std::uint16_t &Key, TShiftState Shift) {
    // The key and its modifiers are joined into one combination before the lookup, since the same
    // key can mean different commands: 3 goes to marker 3 and Ctrl+3 sets it.
    if (m_commands->windowKey(keyCombinationOf(Key, Shift)))
        Key = 0;
}
