#!/usr/bin/env bash
# The GUI thread's worst stall while the real graph loads a large Matroska file,
# loads a file read through a slow pipe, and changes the deinterlacing of a
# playing interlaced file: the worst lateness (ms) of a timer due every 10 ms
# (bench/gui_stall.cpp). Runs alternate between the cases and the programs
# given (say, one built from an earlier commit); each figure is a median.
#   bench/gui_stall.sh [--runs N] GUI_STALL...
set -euo pipefail
runs=5
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi
[ $# -ge 1 ] || { echo "usage: $0 [--runs N] GUI_STALL..." >&2; exit 2; }
export QIMS_AUDIO_SINK=${QIMS_AUDIO_SINK:-fakesink}

work=$(mktemp -d)
writer=
cleanup() {
  [ -n "$writer" ] && kill "$writer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Two minutes of 1080p H.264 with sound; 576i MPEG-2 whose fields move.
ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -f lavfi -i sine=frequency=440 \
  -t 120 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$work/large.mkv"
ffmpeg -v error -f lavfi -i testsrc2=size=720x576:rate=50 -t 20 \
  -vf tinterlace=interleave_top,fieldorder=tff -c:v mpeg2video -flags +ilme+ildct -q:v 4 \
  "$work/interlaced.mpg"

# Feeds the pipe 256 KiB every 50 ms, after a second with no writer at all.
start_slow_writer() {
  rm -f "$work/pipe.mkv"
  mkfifo "$work/pipe.mkv"
  (sleep 1
   chunks=$(($(stat -c %s "$work/large.mkv") / 262144 + 1))
   for ((i = 0; i < chunks; i++)); do
     dd if="$work/large.mkv" bs=262144 skip=$i count=1 status=none || exit 0
     sleep 0.05
   done) >"$work/pipe.mkv" 2>/dev/null &
  writer=$!
}

declare -A figures
for ((run = 0; run < runs; run++)); do
  for program in "$@"; do
    figures[$program,large]+=" $("$program" load "$work/large.mkv" | awk '{print $2}')"
    start_slow_writer
    figures[$program,pipe]+=" $("$program" load "$work/pipe.mkv" | awk '{print $2}')"
    kill "$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
    writer=
    figures[$program,deinterlace]+=" $("$program" deinterlace "$work/interlaced.mpg" | awk '{print $2}')"
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-12s %-14s %s\n' case median_ms runs_ms
for program in "$@"; do
  echo "$program"
  for case in large pipe deinterlace; do
    printf '%-12s %-14s %s\n' "$case" "$(median <<<"${figures[$program,$case]}")" \
      "${figures[$program,$case]# }"
  done
done
