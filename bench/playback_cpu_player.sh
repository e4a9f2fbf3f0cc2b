#!/usr/bin/env bash
# playback_cpu_player.sh [BUILD_DIR]
#
# Whole-process cost of playing a 10 s H.264 + AAC clip, at 720p and at 1080p,
# on a private Xvfb display (1280x800), in four ways taken in turn, three rounds
# each:
#   windowed    qimsplayer, its main window at its design size
#   fullscreen  qimsplayer in full screen
#   playbin     gst-launch-1.0 playbin with fake sinks synchronised to the clock:
#               the decode floor
#   mpv         mpv drawing into an X11 window as large as the player's video
#               area (--vo=x11 --ao=null), a reference player
#   colours     qimsplayer windowed with the colour controls moved (saturation 0,
#               set on the colour control panel, which is then closed)
# It prints, per clip and way, the medians of CPU time (user + system) and of
# peak resident memory, and the ratios of the player's CPU time to the floor's
# and to mpv's. The player is started with the clip, given Ctrl+P (after
# Alt+Return for full screen) and, once the clip's duration and 3 s have passed,
# Alt+X; its CPU time and peak memory are read from /proc just before, so
# start-up counts as it does for the others. A benchmark, not a test: it prints
# numbers and fails only when something cannot run.
#
# The clips are made into BUILD_DIR/media/bench on first use. mpv is installed
# from Debian when missing (scripts/install-deps bench): a reference for the
# benchmarks only, not something the player needs. QIMS_PLAYER names another build of the program; with
# QIMS_BASELINE naming a second one, each round also plays that one windowed and
# full screen (base-windowed, base-fullscreen), so before and after a change are
# measured in turn under the same load.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
rounds=${QIMS_BENCH_ROUNDS:-3}
# The video area of the main window at its design size (848 x 478).
mpv_geometry=848x390
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }

"$(dirname "${BASH_SOURCE[0]}")/../scripts/install-deps" bench

# shellcheck source-path=SCRIPTDIR source=lib/clips.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/clips.sh"
clips=$build/media/bench
mkdir -p "$clips"
make_clip "$clips/h264-720p.mp4" 1280 720 10
make_clip "$clips/h264-1080p.mp4" 1920 1080 10

# The scratch folder $work, the private display and the player's start.
# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb-player.sh"
start_display || exit 1

# The program copies keep their settings files in scratch folders.
mkdir -p "$work/player" "$work/base"
cp "$player" "$work/player/qimsplayer"
ways=(windowed fullscreen playbin mpv colours)
if [ -n "${QIMS_BASELINE:-}" ]; then
  cp "$QIMS_BASELINE" "$work/base/qimsplayer"
  ways+=(base-windowed base-fullscreen)
fi

# "CPU_SECONDS PEAK_KB" of a running process: user + system time and VmHWM.
process_cost() {
  local cpu rss
  cpu=$(cpu_seconds "$1")
  rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$1/status")
  echo "$cpu $rss"
}

# "CPU_SECONDS PEAK_KB" of a command that plays the clip to its end and exits.
command_cost() {
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || {
    echo "failed: $*" >&2
    return 1
  }
  awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"
}

# player PROGRAM_FOLDER CLIP DURATION [fullscreen|colours]: once more when the program
# does not come up (a loaded X server may turn a connection away).
player() {
  play_once "$@" || play_once "$@"
}

play_once() {
  local program=$1
  shift
  rm -f "$program/qimsplayer.INI"
  start_player "$program/qimsplayer" "$1"
  local window
  window=$(main_window) || { player_pid=""; return 1; }
  if [ "${3:-}" = fullscreen ]; then
    xdotool key alt+Return
    sleep 1
  fi
  xdotool key ctrl+p
  if [ "${3:-}" = colours ]; then
    move_colour_controls "$window"
  fi
  sleep $(($2 + 3))
  process_cost "$player_pid"
  close_player "$window" || echo "the player did not end on Alt+X" >&2
}

playbin() {
  command_cost gst-launch-1.0 -q playbin uri="file://${1// /%20}" \
    video-sink="fakesink sync=true" audio-sink="fakesink sync=true"
}

reference_player() {
  command_cost mpv --no-config --vo=x11 --ao=null --geometry="$mpv_geometry+0+0" \
    --really-quiet "$1"
}

for name in h264-720p.mp4 h264-1080p.mp4; do
  clip=$(realpath "$clips/$name")
  duration=$(clip_seconds "$clip")
  for round in $(seq "$rounds"); do
    # Run in this shell (not in a command substitution) so cleanup sees the player.
    player "$work/player" "$clip" "$duration" >>"$work/$name.windowed"
    player "$work/player" "$clip" "$duration" fullscreen >>"$work/$name.fullscreen"
    playbin "$clip" >>"$work/$name.playbin"
    reference_player "$clip" >>"$work/$name.mpv"
    player "$work/player" "$clip" "$duration" colours >>"$work/$name.colours"
    if [ -n "${QIMS_BASELINE:-}" ]; then
      player "$work/base" "$clip" "$duration" >>"$work/$name.base-windowed"
      player "$work/base" "$clip" "$duration" fullscreen >>"$work/$name.base-fullscreen"
    fi
    echo "$name round $round done" >&2
  done
  echo "clip: $name (${duration} s), medians of $rounds rounds"
  for way in "${ways[@]}"; do
    cut -d' ' -f1 "$work/$name.$way" | median >"$work/cpu.$way"
    cut -d' ' -f2 "$work/$name.$way" | median >"$work/rss.$way"
    printf '  %-15s CPU %6.2f s  peak RSS %4d MB  (CPU runs: %s)\n' "$way" "$(cat "$work/cpu.$way")" \
      $(($(cat "$work/rss.$way") / 1024)) "$(cut -d' ' -f1 "$work/$name.$way" | paste -sd' ')"
  done
  for way in "${ways[@]}"; do
    case $way in playbin | mpv) continue ;; esac
    awk -v w="$way" -v p="$(cat "$work/cpu.$way")" -v f="$(cat "$work/cpu.playbin")" \
      -v m="$(cat "$work/cpu.mpv")" -v pr="$(cat "$work/rss.$way")" \
      -v fr="$(cat "$work/rss.playbin")" -v mr="$(cat "$work/rss.mpv")" \
      'BEGIN { printf "  %-15s CPU / playbin %.2f, CPU / mpv %.2f, RSS / playbin %.2f, RSS / mpv %.2f\n",
               w, p / f, p / m, pr / fr, pr / mr }'
  done
  awk -v c="$(cat "$work/cpu.colours")" -v w="$(cat "$work/cpu.windowed")" \
    'BEGIN { printf "  colour controls moved / untouched: CPU %.2f\n", c / w }'
done
