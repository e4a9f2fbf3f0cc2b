#!/usr/bin/env bash
# playback_steady.sh [BUILD_DIR]
#
# The cost of playing once start-up is over: CPU time (user + system) spent
# between 5 s and 20 s into a 30 s 1280x720 30 fps H.264 + AAC clip, on a
# private Xvfb display (1280x800), in these ways taken in turn, rounds
# alternated (QIMS_BENCH_ROUNDS, 5 by default):
#   windowed    qimsplayer, its main window at its design size, started with the
#               clip and given Ctrl+P; the window counts from that key
#   playbin     gst-launch-1.0 playbin with fake sinks synchronised to the clock:
#               the decode floor
#   mpv         mpv --vo=x11 --ao=null in a window as large as the player's video
#               area, a reference player
#   colours     qimsplayer windowed with the colour controls moved (saturation 0)
# With QIMS_BASELINE naming another build of the program, each round also plays
# that one windowed (base-windowed), so before and after a change are measured
# in turn under the same load. It prints the medians, the ratios of the
# player's to the floor's and to mpv's, every round's figures, the load average
# before and after, the player's GUI thread in every round (where the colour
# controls' cost lies), and, from the last round, each way's CPU time per thread
# (threads of one name added up) over the same window.
# A benchmark, not a test: it prints numbers and fails only when something
# cannot run.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
rounds=${QIMS_BENCH_ROUNDS:-5}
mpv_geometry=848x390
from=5
to=20
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }
here=$(dirname "${BASH_SOURCE[0]}")
"$here/../scripts/install-deps" bench

# shellcheck source-path=SCRIPTDIR source=lib/clips.sh
. "$here/lib/clips.sh"
clip=$(steady_clip "$build")

# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$here/lib/xvfb-player.sh"
start_display || exit 1
mkdir -p "$work/player" "$work/base"
cp "$player" "$work/player/qimsplayer"
ways=(windowed playbin mpv colours)
if [ -n "${QIMS_BASELINE:-}" ]; then
  cp "$QIMS_BASELINE" "$work/base/qimsplayer"
  ways+=(base-windowed)
fi

# thread_ticks PID: "NAME TICKS" for each thread of PID, its CPU clock ticks so far.
thread_ticks() {
  for task in /proc/"$1"/task/*; do
    awk '{ name = $0; sub(/^[^(]*\(/, "", name); sub(/\) .*$/, "", name)
           sub(/^.*\) /, ""); print name "\t" $12 + $13 }' "$task/stat" 2>/dev/null || true
  done
}

# window_cost PID WAY: waits until $from s, then until $to s from now-$from, and
# prints the CPU seconds PID spent in between; the threads' share goes to
# $work/threads.WAY. Threads that start and end inside the window are missed.
window_cost() {
  sleep "$from"
  local before after
  before=$(cpu_seconds "$1")
  thread_ticks "$1" >"$work/ticks.before"
  sleep $((to - from))
  after=$(cpu_seconds "$1")
  thread_ticks "$1" >"$work/ticks.after"
  # By file name, not NR == FNR: an empty "before" would swallow "after".
  awk -F'\t' -v hz="$(getconf CLK_TCK)" 'FILENAME == ARGV[1] { b[$1] += $2; next } { a[$1] += $2 }
    END { for (n in a) printf "%6.2f  %s\n", (a[n] - b[n]) / hz, n }' \
    "$work/ticks.before" "$work/ticks.after" | sort -rn >"$work/threads.$2"
  awk '$2 == "qimsplayer" { print $1 }' "$work/threads.$2" >>"$work/gui.$2"
  awk -v b="$before" -v a="$after" 'BEGIN { printf "%.2f\n", a - b }'
}

# player PROGRAM_FOLDER WAY [colours]: once more when the program does not come up.
player() {
  play_once "$@" || play_once "$@"
}

play_once() {
  local program=$1 way=$2
  rm -f "$program/qimsplayer.INI"
  start_player "$program/qimsplayer" "$clip"
  local window
  window=$(main_window) || { player_pid=""; return 1; }
  xdotool key ctrl+p
  if [ "${3:-}" = colours ]; then
    move_colour_controls "$window"
  fi
  window_cost "$player_pid" "$way"
  close_player "$window" || echo "the player did not end on Alt+X" >&2
}

# command_window WAY COMMAND…: the window's cost of a command that plays the clip.
command_window() {
  local way=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  window_cost "$pid" "$way"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq "$rounds"); do
  player "$work/player" windowed >>"$work/cpu.windowed"
  command_window playbin gst-launch-1.0 -q playbin uri="file://${clip// /%20}" \
    video-sink="fakesink sync=true" audio-sink="fakesink sync=true" >>"$work/cpu.playbin"
  command_window mpv mpv --no-config --vo=x11 --ao=null --geometry="$mpv_geometry+0+0" \
    --really-quiet "$clip" >>"$work/cpu.mpv"
  player "$work/player" colours colours >>"$work/cpu.colours"
  if [ -n "${QIMS_BASELINE:-}" ]; then
    player "$work/base" base-windowed >>"$work/cpu.base-windowed"
  fi
  echo "round $round done (load $(cut -d' ' -f1 /proc/loadavg))" >&2
done

echo "CPU seconds from ${from} s to ${to} s of a 30 s 720p clip, medians of $rounds rounds"
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
for way in "${ways[@]}"; do
  median <"$work/cpu.$way" >"$work/median.$way"
  printf '  %-14s %6.2f s  (runs: %s)\n' "$way" "$(cat "$work/median.$way")" \
    "$(paste -sd' ' "$work/cpu.$way")"
done
for way in "${ways[@]}"; do
  case $way in playbin | mpv) continue ;; esac
  awk -v w="$way" -v p="$(cat "$work/median.$way")" -v f="$(cat "$work/median.playbin")" \
    -v m="$(cat "$work/median.mpv")" \
    'BEGIN { printf "  %-14s / playbin %.2f, / mpv %.2f\n", w, p / f, p / m }'
done
awk -v c="$(cat "$work/median.colours")" -v w="$(cat "$work/median.windowed")" \
  'BEGIN { printf "  colour controls moved / untouched: %.2f\n", c / w }'
# The colour controls change the GUI thread's work alone (the conversion), while
# the decoder's threads, the same work either way, spread most from round to round.
echo "the player's GUI thread (conversion and paint), medians:"
for way in "${ways[@]}"; do
  case $way in playbin | mpv) continue ;; esac
  printf '  %-14s %6.2f s  (runs: %s)\n' "$way" "$(median <"$work/gui.$way")" \
    "$(paste -sd' ' "$work/gui.$way")"
done
awk -v c="$(median <"$work/gui.colours")" -v w="$(median <"$work/gui.windowed")" \
  -v p="$(cat "$work/median.windowed")" \
  'BEGIN { printf "  colour controls moved - untouched: %+.2f s, %+.1f %% of the player\n", c - w, 100 * (c - w) / p }'
for way in "${ways[@]}"; do
  echo "threads of $way, last round (CPU seconds):"
  sed 's/^/  /' "$work/threads.$way"
done
