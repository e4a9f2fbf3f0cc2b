#!/usr/bin/env bash
# seek_preview.sh [BUILD_DIR]
#
# What seek-bar previews cost, on 720p MPEG-4 Part 2 clips:
#   latency   bench_seek_preview on the 10 s benchmark clip (media/bench-720p.avi):
#             hover to preview painted, median over 20 positions, and the first
#             preview after a release (see bench_seek_preview.cpp)
#   playback  the player playing a 2-minute 720p clip on a private Xvfb display for
#             12 s, in turn with the pointer resting beside the window ("still")
#             and with it moved to another place on the seek bar every 0.1 s
#             ("hovering": 120 places, each a picture not yet made; to the previewer
#             that is a sweep, of which it makes one picture a second), QIMS_BENCH_ROUNDS
#             rounds each (default 3). Prints the medians of the player's CPU time
#             per second over those 12 s, their ratio (the target is 1.15 at most), and the
#             playback frames dropped in each round: the QoS messages the playback
#             pipeline posts for every late frame a sink or decoder drops (the
#             preview pipeline posts none: it has no clock to be late against).
#             Start-up is left out: the count starts 1.5 s after the first hover,
#             when the previewer's pipeline stands (see play_round).
# With QIMS_BASELINE naming another build of the program, each round also plays
# that one both ways (base-still, base-hovering), so before and after a change
# are measured in turn under the same load.
# A benchmark, not a test: it prints numbers and fails only when something cannot run.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
rounds=${QIMS_BENCH_ROUNDS:-3}
seconds=12
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }
[ -x "$build/bench/bench_seek_preview" ] || {
  echo "build the 'bench_seek_preview' target" >&2
  exit 1
}

echo "latency (ms), media/bench-720p.avi:"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_seek_preview" \
  "$(realpath "$build/media/bench-720p.avi")" 10 | sed 's/^/  /'

clips=$build/media/bench
mkdir -p "$clips"
clip=$clips/preview-720p.avi
if [ ! -s "$clip" ]; then
  gst-launch-1.0 -q videotestsrc num-buffers=3600 pattern=smpte horizontal-speed=3 \
    ! video/x-raw,width=1280,height=720,framerate=30/1 ! videoconvert \
    ! avenc_mpeg4 bitrate=4000000 ! mpeg4videoparse ! queue ! avimux name=mux \
    ! filesink location="$clip.part" \
    audiotestsrc num-buffers=1200 samplesperbuffer=4410 freq=440 volume=0.3 \
    ! audio/x-raw,rate=44100,channels=2 ! lamemp3enc ! mpegaudioparse ! queue ! mux. >/dev/null
  mv "$clip.part" "$clip"
fi
clip=$(realpath "$clip")

# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb-player.sh"
start_display || exit 1
mkdir -p "$work/player" "$work/base"
cp "$player" "$work/player/qimsplayer"
builds=(player)
if [ -n "${QIMS_BASELINE:-}" ]; then
  cp "$QIMS_BASELINE" "$work/base/qimsplayer"
  builds+=(base)
fi
# play_round player|base still|hovering: prints "CPU_SECONDS_PER_SECOND
# DROPPED_FRAMES" (the moves take a little longer than the plain wait, so CPU time
# is taken per second).
play_round() {
  local build=$1
  shift
  rm -f "$work/$build/qimsplayer.INI"
  GST_DEBUG=GST_MESSAGE:6 GST_DEBUG_NO_COLOR=1 start_player "$work/$build/qimsplayer" "$clip"
  local window
  window=$(main_window) || { player_pid=""; return 1; }
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The seek bar fills the lowest 31 pixels of the window.
  local bar_y=$((Y + HEIGHT - 16)) left=$((X + 12)) span=$((WIDTH - 24))
  xdotool mousemove $((X + WIDTH + 40)) $((Y + 100))
  xdotool key ctrl+p
  sleep 1
  # The previewer's pipeline is built at the first hover. Like the player's own
  # start-up it is left out of the figure: hovering rounds rest on the first
  # place for 1.5 s (its picture is made) before the count starts.
  if [ "$1" = hovering ]; then xdotool mousemove "$left" "$bar_y"; fi
  sleep 1.5
  local before start
  before=$(cpu_seconds "$player_pid")
  start=$(date +%s.%N)
  if [ "$1" = hovering ]; then
    # One xdotool for all the moves: starting a process for each move costs the
    # machine more than the player's hovering does, and slows the player's
    # decoder threads along with everything else.
    local moves=()
    for i in $(seq 0 $((seconds * 10 - 1))); do
      moves+=(mousemove $((left + (i * 37 % 120) * span / 120)) "$bar_y" sleep 0.1)
    done
    xdotool "${moves[@]}"
  else
    sleep "$seconds"
  fi
  local after end
  after=$(cpu_seconds "$player_pid")
  end=$(date +%s.%N)
  xdotool mousemove $((X + WIDTH + 40)) $((Y + 100))
  close_player "$window" || true
  local dropped
  dropped=$(grep -c 'creating new message .* qos$' "$work/player.log" || true)
  awk -v a="$after" -v b="$before" -v s="$start" -v e="$end" -v d="$dropped" \
    'BEGIN { printf "%.3f %d\n", (a - b) / (e - s), d }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for round in $(seq "$rounds"); do
  for build in "${builds[@]}"; do
    prefix=${build#player}
    play_round "$build" still >>"$work/${prefix:+$prefix-}still"
    play_round "$build" hovering >>"$work/${prefix:+$prefix-}hovering"
  done
  echo "round $round done" >&2
done
echo "playback of a 720p clip for $seconds s, medians of $rounds rounds:"
for build in "${builds[@]}"; do
  prefix=${build#player}
  prefix=${prefix:+$prefix-}
  for way in still hovering; do
    printf '  %-14s CPU %5.3f s/s  (runs: %s; frames dropped: %s)\n' "$prefix$way" \
      "$(cut -d' ' -f1 "$work/$prefix$way" | median)" \
      "$(cut -d' ' -f1 "$work/$prefix$way" | paste -sd' ')" \
      "$(cut -d' ' -f2 "$work/$prefix$way" | paste -sd' ')"
  done
  awk -v h="$(cut -d' ' -f1 "$work/${prefix}hovering" | median)" \
    -v s="$(cut -d' ' -f1 "$work/${prefix}still" | median)" -v name="$prefix" \
    'BEGIN { printf "  %shovering / %sstill: CPU %.2f (target 1.15 at most)\n", name, name, h / s }'
done
