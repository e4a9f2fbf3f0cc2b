# shellcheck shell=bash
# Sourced by the benchmarks that run the real program on a private display.
#
# Sourcing makes a scratch folder, $work, and sets a trap that at exit ends the
# player ($player_pid) and the display server and removes the folder. Then:
#   start_display               starts Xvfb (1280x800) on a free display and
#                               exports DISPLAY; fails when it does not come up
#   start_player PROGRAM ARGS…  starts a copy of the program in the background on
#                               that display with a private home in $work/home, no
#                               session bus and a fake audio sink; its output goes
#                               to $work/player.log, its id to $player_pid
#   find_window TITLE_REGEX [TRIES]
#                               the player's first visible window so titled,
#                               looked for every 0.1 s, TRIES times (default 200);
#                               empty when none shows
#   cpu_seconds PID             user + system CPU seconds PID has spent so far
#   close_player WINDOW         Alt+X on WINDOW, then waits up to 10 s for the
#                               player to end; kills it and fails when it does not
#   move_colour_controls WINDOW moves the saturation bar of the colour control
#                               panel (F10) of the main window WINDOW to 0 and
#                               closes the panel

work=$(mktemp -d)
xvfb_pid=""
player_pid=""
cleanup() {
  if [ -n "$player_pid" ]; then kill "$player_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  # Xvfb picks a free number and writes it once it takes clients.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -br 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb does not start" >&2; return 1; }
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

start_player() {
  mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb \
    QIMS_AUDIO_SINK=fakesink DBUS_SESSION_BUS_ADDRESS="" "$@" >"$work/player.log" 2>&1 &
  player_pid=$!
}

find_window() {
  local window=""
  for _ in $(seq "${2:-200}"); do
    window=$(xdotool search --all --onlyvisible --pid "$player_pid" --name "$1" 2>/dev/null |
      head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# main_window: the started player's main window, focused. Without one it says so,
# ends the player and fails.
main_window() {
  local window
  window=$(find_window "^qim's Mediaplayer$")
  if [ -z "$window" ]; then
    echo "the player shows no main window: $(tail -n 1 "$work/player.log")" >&2
    kill "$player_pid" 2>/dev/null || true
    return 1
  fi
  xdotool windowfocus --sync "$window"
  echo "$window"
}

cpu_seconds() {
  # Fields 14 and 15 of stat, counted after the command name, which may hold spaces.
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f\n", ($12 + $13) / hz }' \
    "/proc/$1/stat"
}

close_player() {
  local ended=0
  xdotool windowfocus --sync "$1"
  xdotool key alt+x
  for _ in $(seq 100); do kill -0 "$player_pid" 2>/dev/null || { ended=1 && break; }; sleep 0.1; done
  [ "$ended" = 1 ] || kill "$player_pid" 2>/dev/null || true
  wait "$player_pid" 2>/dev/null || true
  player_pid=""
  [ "$ended" = 1 ]
}

# The panel is a child of the main window WINDOW, at the middle of the video: a
# click on the saturation bar's thumb gives it the focus, Home takes it to its
# minimum, Escape closes the panel.
move_colour_controls() {
  xdotool key F10
  sleep 0.5
  # shellcheck disable=SC2034 # all of them set by the eval, not all used
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + 424)) $((Y + 291)) click 1
  xdotool key Home Escape
}
