#!/usr/bin/env bash
# playback_cpu_player.sh [BUILD_DIR]
#
# Whole-process CPU cost (user + system seconds) of qimsplayer playing the 720p
# benchmark clip to its end on a private Xvfb display, in the main window and in
# full screen, and in the main window with the colour controls moved (saturation 0,
# set on the colour control panel, which is then closed), against gst-launch-1.0
# playbin with fake sinks synchronised to the clock on the same file. The player is
# started with the clip, given Ctrl+P (after Alt+Return for full screen) and, once
# the clip's duration and 3 s have passed,
# Alt+X; its CPU time is read from /proc just before Alt+X, so start-up counts as
# it does for gst-launch. A benchmark, not a test: it prints numbers and fails only
# when something cannot run. QIMS_PLAYER names another build of the program.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
clip=$(realpath "$build/media/bench-720p.avi" 2>/dev/null || true)
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }
[ -f "$clip" ] || { echo "no bench-720p.avi in $build/media: build the 'media' target" >&2; exit 1; }

duration=$(gst-discoverer-1.0 "$clip" | awk '/Duration:/ {
  split($2, t, ":"); printf "%d\n", t[1] * 3600 + t[2] * 60 + t[3] + 0.999 }')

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

# A private display: Xvfb picks a free number and writes it once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -br 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb does not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The program copy keeps its settings file in the scratch folder.
cp "$player" "$work/qimsplayer"
mkdir -p "$work/home"
ticks=$(getconf CLK_TCK)

# User + system seconds of a running process (fields 14 and 15 of its stat,
# counted after the command name, which may hold spaces).
process_cpu() {
  awk -v hz="$ticks" '{ sub(/^.*\) /, ""); printf "%.2f\n", ($12 + $13) / hz }' "/proc/$1/stat"
}

# Moves the saturation bar of the colour control panel (F10) to 0 and closes the panel:
# a click on the bar's thumb gives it the focus, Home takes it to its minimum.
move_colour_controls() {
  xdotool key F10
  local panel=""
  for _ in $(seq 50); do
    panel=$(xdotool search --all --onlyvisible --pid "$player_pid" --name "^Color Control$" \
      2>/dev/null | head -n 1) || true
    [ -n "$panel" ] && break
    sleep 0.1
  done
  [ -n "$panel" ] || { echo "F10 shows no colour control panel" >&2; return 1; }
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  xdotool mousemove --sync $((X + 83)) $((Y + 156)) click 1
  xdotool windowfocus --sync "$panel"
  xdotool key Home Escape
}

# play_in_player [fullscreen|colours]: prints the player's CPU seconds for one playback.
play_in_player() {
  rm -f "$work/qimsplayer.INI"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb \
    QIMS_AUDIO_SINK=fakesink DBUS_SESSION_BUS_ADDRESS="" "$work/qimsplayer" "$clip" \
    >"$work/player.log" 2>&1 &
  player_pid=$!
  local window=""
  for _ in $(seq 200); do
    window=$(xdotool search --all --onlyvisible --pid "$player_pid" --name "^qim's Mediaplayer$" \
      2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the player shows no main window" >&2; return 1; }
  xdotool windowfocus --sync "$window"
  if [ "${1:-}" = fullscreen ]; then
    xdotool key alt+Return
    sleep 1
  fi
  xdotool key ctrl+p
  if [ "${1:-}" = colours ]; then
    move_colour_controls
  fi
  sleep $((duration + 3))
  process_cpu "$player_pid"
  xdotool windowfocus --sync "$window"
  xdotool key alt+x
  for _ in $(seq 100); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$player_pid" 2>/dev/null && echo "the player did not end on Alt+X" >&2
  wait "$player_pid" 2>/dev/null || true
  player_pid=""
}

reference_cpu() {
  local TIMEFORMAT='%U %S'
  { time gst-launch-1.0 -q playbin uri="file://${clip// /%20}" \
    video-sink="fakesink sync=true" audio-sink="fakesink sync=true" >/dev/null 2>&1; } 2>&1 |
    awk '{ printf "%.2f\n", $1 + $2 }'
}

# Run in this shell (not in a command substitution) so cleanup sees the player.
# Untouched and moved colour controls alternate, QIMS_BENCH_RUNS times each (default
# 3), and count by their medians, so that a busy moment of the machine weighs little.
runs=${QIMS_BENCH_RUNS:-3}
: >"$work/windowed"
: >"$work/colours"
for _ in $(seq "$runs"); do
  play_in_player >>"$work/windowed"
  play_in_player colours >>"$work/colours"
done
play_in_player fullscreen >"$work/fullscreen"
reference=$(reference_cpu)

median() {
  sort -n "$1" | awk '{ v[NR] = $1 }
    END { printf "%.2f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "clip: $clip (${duration} s)"
echo "gst-launch-1.0 playbin, fake sinks: ${reference} s CPU"
for mode in windowed fullscreen colours; do
  awk -v m="$mode" -v c="$(median "$work/$mode")" -v r="$reference" -v all="$(paste -sd' ' "$work/$mode")" \
    'BEGIN { printf "qimsplayer %s: %s s CPU (runs: %s), ratio %.2f\n", m, c, all, c / r }'
done
awk -v c="$(median "$work/colours")" -v w="$(median "$work/windowed")" \
  'BEGIN { printf "colour controls moved / untouched: %.2f\n", c / w }'
