#!/usr/bin/env bash
# step_latency.sh [BUILD_DIR]
#
# How soon a jump shows its picture: key press -> the new picture on screen, read
# from the X server (lib/key_to_picture.c) in a rectangle at the middle of the
# picture, where the clip shows its running time. The clip: 90 s of 1280x720
# 30 fps H.264 + AAC with a keyframe every 250 frames (8.3 s). On a private
# Xvfb display, each round (QIMS_BENCH_ROUNDS, 5 by default), in turn:
#   player        qimsplayer, paused 4 s into the clip: Right (a 30 s step); then
#                 Ctrl+1 there, Left back, and 1 (the jump to marker 1); then
#                 Right twice 100 ms apart (two steps in a row)
#   mpv-keyframe  mpv paused at 4 s, the same keys bound to seeks to the nearest
#                 keyframe (Right: seek 30 relative+keyframes, 1: seek 34
#                 absolute+keyframes)
#   mpv-exact     the same with exact seeks
# For each it prints the medians of the time to the first new picture and to the
# last one (the exact frame: the picture that stays), and for the player the
# ratios of the first to mpv's keyframe seek and of the last to mpv's exact
# seek; for the two steps in a row, the time from the second press to the last
# picture and how many pictures showed. A benchmark, not a test.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
rounds=${QIMS_BENCH_ROUNDS:-5}
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }
here=$(dirname "${BASH_SOURCE[0]}")
"$here/../scripts/install-deps" bench

# shellcheck source-path=SCRIPTDIR source=lib/clips.sh
. "$here/lib/clips.sh"
mkdir -p "$build/media/bench"
make_clip "$build/media/bench/h264-720p-90s-clock.mp4" 1280 720 90 250 clock

# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$here/lib/xvfb-player.sh"
start_display || exit 1
cc -O2 -o "$work/key_to_picture" "$here/lib/key_to_picture.c" -lX11 -lXtst
# The player writes its marker file beside the clip: a copy of its own.
mkdir -p "$work/player" "$work/clip"
cp "$player" "$work/player/qimsplayer"
cp "$build/media/bench/h264-720p-90s-clock.mp4" "$work/clip/clock.mp4"
clip=$work/clip/clock.mp4

# watch WINDOW VIDEO_TOP KEY [PRESSES]: key_to_picture on a 200x40 rectangle
# just above the middle of the 390 rows from VIDEO_TOP in the window (the video
# area of both players), where the running time is drawn.
watch() {
  # shellcheck disable=SC2034 # all of them set by the eval, not all used
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  "$work/key_to_picture" "$3" $((X + WIDTH / 2 - 100)) $((Y + $2 + 195 - 35)) 200 40 1500 "${4:-1}"
}

player_round() {
  rm -f "$work/player/qimsplayer.INI" "$clip".*
  start_player "$work/player/qimsplayer" "$clip"
  local window
  window=$(main_window) || { echo "round left out" >&2; player_pid=""; return 0; }
  xdotool key ctrl+p
  sleep 4
  xdotool key space
  sleep 1.5
  watch "$window" 57 Right >>"$work/step.player"
  xdotool key ctrl+1 Left
  sleep 2
  watch "$window" 57 1 >>"$work/marker.player"
  xdotool key Left
  sleep 2
  watch "$window" 57 Right 2 >>"$work/twice.player"
  close_player "$window" || echo "the player did not end on Alt+X" >&2
}

# mpv_round WAY FLAG: mpv with Right, Left and 1 bound to seeks with FLAG.
mpv_round() {
  printf 'RIGHT seek 30 relative+%s\nLEFT seek -30 relative+exact\n1 seek 34 absolute+%s\n' \
    "$2" "$2" >"$work/input.$1"
  mpv --no-config --vo=x11 --ao=null --geometry=848x390+0+0 --osd-level=0 --start=4 --pause \
    --input-conf="$work/input.$1" --really-quiet "$clip" >/dev/null 2>&1 &
  player_pid=$!
  local window
  window=$(find_window "")
  if [ -z "$window" ]; then
    echo "mpv shows no window: round left out" >&2
    kill "$player_pid" 2>/dev/null || true
    wait "$player_pid" 2>/dev/null || true
    player_pid=""
    return 0
  fi
  xdotool windowfocus --sync "$window"
  sleep 1.5
  watch "$window" 0 Right >>"$work/step.$1"
  xdotool key Left
  sleep 2
  watch "$window" 0 1 >>"$work/marker.$1"
  kill "$player_pid"
  wait "$player_pid" 2>/dev/null || true
  player_pid=""
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq "$rounds"); do
  player_round
  mpv_round mpv-keyframe keyframes
  mpv_round mpv-exact exact
  echo "round $round done (load $(cut -d' ' -f1 /proc/loadavg))" >&2
done

echo "key press -> picture on screen (ms), medians of $rounds rounds"
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
for jump in step marker; do
  for way in player mpv-keyframe mpv-exact; do
    f=$work/$jump.$way
    printf '  %-6s %-13s first %5s  last %5s  (first, last, pictures: %s)\n' "$jump" "$way" \
      "$(cut -d' ' -f1 "$f" | median)" "$(cut -d' ' -f2 "$f" | median)" \
      "$(tr ' ' ',' <"$f" | paste -sd' ')"
  done
  awk -v j="$jump" -v f="$(cut -d' ' -f1 "$work/$jump.player" | median)" \
    -v l="$(cut -d' ' -f2 "$work/$jump.player" | median)" \
    -v k="$(cut -d' ' -f1 "$work/$jump.mpv-keyframe" | median)" \
    -v e="$(cut -d' ' -f2 "$work/$jump.mpv-exact" | median)" \
    'BEGIN { printf "  %-6s player first / mpv keyframe %.2f, last / mpv exact %.2f\n",
             j, f / k, l / e }'
done
printf '  two steps in a row: second press -> last picture %s ms, pictures %s\n' \
  "$(cut -d' ' -f2 "$work/twice.player" | median)" "$(cut -d' ' -f3 "$work/twice.player" | paste -sd' ')"
