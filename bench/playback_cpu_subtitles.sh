#!/usr/bin/env bash
# playback_cpu_subtitles.sh [BUILD_DIR]
#
# Whole-process cost of subtitles: the 10 s 720p clip with a SubRip file beside
# it holding a cue every second (BUILD_DIR/media/bench-720p-cues.*, made by
# scripts/make-media), played by qimsplayer in its main window on a private
# Xvfb display in three ways taken in turn, QIMS_BENCH_ROUNDS rounds (default 5):
#   on    the cues shown, as the file opens
#   off   the same file with the subtitles turned off (V) before playing
#   none  the same clip with no subtitle file beside it
# It prints the medians of CPU time (user + system), the ratios of the medians
# and the medians of the ratios taken round by round: on / off
# (the cost of drawing cues; target at most 1.05) and off / none (the cost of
# a silenced overlay). With QIMS_BASELINE naming another build of the player,
# each round also plays the clip without subtitles with that one (base), and
# none / base is printed: what this build costs more on a file without
# subtitles, measured in turn under the same load. A benchmark, not a test: it
# prints numbers and fails only when something cannot run.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
rounds=${QIMS_BENCH_ROUNDS:-5}
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }
cues=$(realpath "$build/media/bench-720p-cues.avi")
plain=$(realpath "$build/media/bench-720p.avi")
[ -s "$cues" ] && [ -s "$build/media/bench-720p-cues.srt" ] ||
  { echo "no $cues: build the 'media' target" >&2; exit 1; }

# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb-player.sh"
start_display || exit 1
mkdir -p "$work/player" "$work/baseline"
cp "$player" "$work/player/qimsplayer"
baseline=${QIMS_BASELINE:-}
[ -z "$baseline" ] || cp "$baseline" "$work/baseline/qimsplayer"
duration=10

# play CLIP [off|base]: prints the player's CPU seconds once the clip has played.
play() {
  local folder=$work/player
  [ "${2:-}" = base ] && folder=$work/baseline
  rm -f "$folder/qimsplayer.INI"
  start_player "$folder/qimsplayer" "$1"
  local window
  window=$(main_window) || { player_pid=""; return 1; }
  [ "${2:-}" = off ] && xdotool key v
  xdotool key ctrl+p
  sleep $((duration + 3))
  cpu_seconds "$player_pid"
  close_player "$window" || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for round in $(seq "$rounds"); do
  play "$cues" >>"$work/on"
  play "$cues" off >>"$work/off"
  play "$plain" >>"$work/none"
  [ -z "$baseline" ] || play "$plain" base >>"$work/base"
  echo "round $round done" >&2
done
echo "720p clip, ${duration} s, medians of $rounds rounds"
ways="on off none"
[ -z "$baseline" ] || ways="$ways base"
for way in $ways; do
  median <"$work/$way" >"$work/median.$way"
  printf '  %-5s CPU %6.2f s  (runs: %s)\n' "$way" "$(cat "$work/median.$way")" \
    "$(paste -sd' ' "$work/$way")"
done
awk -v on="$(cat "$work/median.on")" -v off="$(cat "$work/median.off")" \
  -v none="$(cat "$work/median.none")" \
  'BEGIN { printf "  subtitles on / off: CPU %.3f (target <= 1.05)\n  off / no subtitle file: CPU %.3f\n", on / off, off / none }'
# The same ratios taken round by round (the two runs of a round are next to each
# other, so a load that drifts over the rounds cancels), their medians.
paired() { paste "$work/$1" "$work/$2" | awk '{ print $1 / $2 }' | median; }
printf '  round by round: on / off %.3f, off / none %.3f' "$(paired on off)" "$(paired off none)"
[ -z "$baseline" ] || printf ', none / base %.3f' "$(paired none base)"
echo
[ -z "$baseline" ] || awk -v none="$(cat "$work/median.none")" -v base="$(cat "$work/median.base")" \
  'BEGIN { printf "  no subtitle file, this build / baseline: CPU %.3f\n", none / base }'
