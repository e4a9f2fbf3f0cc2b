#!/usr/bin/env bash
# playback_cpu_pictures.sh [BUILD_DIR]
#
# Steady playing cost of the pictures the frame sink takes without GStreamer's
# converter: 10-bit HEVC at 1080p and 10-bit H.264 at 720p (with the same
# clip in 8 bits beside them), and a 576i MPEG-2 (interlaced, moving bars)
# deinterlaced. Every clip is 12 s long with sound;
# the CPU time (user + system) of each process is read from /proc 3 s after
# playing starts and again 8 s later, so start-up is left out. Ways, taken in
# turn, three rounds each (QIMS_BENCH_ROUNDS):
#   player        qimsplayer windowed on a private Xvfb display (1280x800),
#                 deinterlacing Automatic (the default)
#   player-off    the same with Control -> Deinterlace Off (576i only)
#   floor         gst-launch-1.0 playbin with fake sinks synchronised to the
#                 clock: the decode floor (which deinterlaces interlaced video
#                 itself, with its default flags: method linear, every field)
#   floor-woven   the floor without playbin's deinterlacing (576i only)
#   floor-fields  floor-woven with deinterlace method=greedyl fields=all as
#                 playbin's video filter: 50 pictures a second from 25i (576i only)
#   floor-frames  the same with fields=top: 25 pictures a second, as the player
#                 does (576i only)
#   baseline      with QIMS_BASELINE naming another build of the program, that
#                 build as `player` plays it, alternated with the others
# It prints per clip the median CPU seconds of the 8 s and their ratios to the
# floor; QIMS_BENCH_CLIPS names fewer clips. A benchmark, not a test: it prints
# numbers and fails only when something cannot run. The clips are made into
# BUILD_DIR/media/bench once.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
rounds=${QIMS_BENCH_ROUNDS:-3}
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }

clips=$build/media/bench
mkdir -p "$clips"
# make_clip FILE FFMPEG_VIDEO_SOURCE FFMPEG_OPTIONS...: 12 s of the source with a
# tone, as files come.
make_clip() {
  local file=$1 source=$2
  shift 2
  [ -s "$clips/$file" ] && return 0
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "$source" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 12 "$@" "$clips/$file.part.${file##*.}"
  mv "$clips/$file.part.${file##*.}" "$clips/$file"
}
make_clip hevc10-1080p.mkv "smptebars=size=1920x1080:rate=30,scroll=horizontal=0.002" \
  -pix_fmt yuv420p10le -c:v libx265 -preset fast -crf 24 -x265-params log-level=error \
  -c:a aac -b:a 128k
make_clip h264-10-720p.mkv "smptebars=size=1280x720:rate=30,scroll=horizontal=0.002" \
  -pix_fmt yuv420p10le -c:v libx264 -preset veryfast -crf 20 -c:a aac -b:a 128k
make_clip h264-8-720p.mkv "smptebars=size=1280x720:rate=30,scroll=horizontal=0.002" \
  -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 20 -c:a aac -b:a 128k
make_clip mpeg2-576i.mpg \
  "smptebars=size=720x576:rate=50,scroll=horizontal=0.01,tinterlace=interleave_top,setfield=tff" \
  -c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 6000k -c:a mp2 -b:a 192k -f vob

# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb-player.sh"
start_display || exit 1
mkdir -p "$work/player" "$work/base"
cp "$player" "$work/player/qimsplayer"
[ -n "${QIMS_BASELINE:-}" ] && cp "$QIMS_BASELINE" "$work/base/qimsplayer"
# steady PID: the CPU seconds PID spends from 3 s to 11 s from now.
steady() {
  sleep 3
  local first
  first=$(cpu_seconds "$1")
  sleep 8
  awk -v a="$first" -v b="$(cpu_seconds "$1")" 'BEGIN { printf "%.2f\n", b - a }'
}

# player FOLDER CLIP [DEINTERLACE]: the build copied to FOLDER playing CLIP, with
# [Video] Deinterlace set in its settings file when given.
player() {
  rm -f "$1/qimsplayer.INI"
  [ -n "${3:-}" ] && printf '[Video]\r\nDeinterlace=%s\r\n' "$3" >"$1/qimsplayer.INI"
  start_player "$1/qimsplayer" "$2"
  local window
  window=$(main_window) || { player_pid=""; return 1; }
  xdotool key ctrl+p
  steady "$player_pid"
  kill "$player_pid"
  wait "$player_pid" 2>/dev/null || true
  player_pid=""
}

# floor CLIP [VIDEO_FILTER]: with a filter, playbin's own deinterlacing is off.
floor() {
  gst-launch-1.0 -q playbin uri="file://${1// /%20}" video-sink="fakesink sync=true" \
    audio-sink="fakesink sync=true" \
    ${2:+video-filter="$2" flags=video+audio+text+soft-volume+soft-colorbalance} \
    >/dev/null 2>&1 &
  local pid=$!
  steady "$pid"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for name in ${QIMS_BENCH_CLIPS:-hevc10-1080p.mkv h264-10-720p.mkv h264-8-720p.mkv mpeg2-576i.mpg}; do
  clip=$(realpath "$clips/$name")
  ways=(player floor)
  [ -n "${QIMS_BASELINE:-}" ] && ways+=(baseline)
  [ "$name" = mpeg2-576i.mpg ] && ways+=(player-off floor-woven floor-fields floor-frames)
  for round in $(seq "$rounds"); do
    for way in "${ways[@]}"; do
      case $way in
        player) player "$work/player" "$clip" ;;
        baseline) player "$work/base" "$clip" ;;
        player-off) player "$work/player" "$clip" Off ;;
        floor) floor "$clip" ;;
        floor-woven) floor "$clip" identity ;;
        floor-fields) floor "$clip" "deinterlace method=greedyl fields=all" ;;
        floor-frames) floor "$clip" "deinterlace method=greedyl fields=top" ;;
      esac >>"$work/$name.$way"
    done
    echo "$name round $round done" >&2
  done
  echo "clip: $name, CPU seconds from 3 s to 11 s of playing, medians of $rounds rounds"
  floor_cpu=$(median <"$work/$name.floor")
  for way in "${ways[@]}"; do
    cpu=$(median <"$work/$name.$way")
    printf '  %-13s CPU %5.2f s  / floor %.2f  (runs: %s)\n' "$way" "$cpu" \
      "$(awk -v c="$cpu" -v f="$floor_cpu" 'BEGIN { print c / f }')" \
      "$(paste -sd' ' "$work/$name.$way")"
  done
done
