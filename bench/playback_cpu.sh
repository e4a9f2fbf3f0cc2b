#!/usr/bin/env bash
# playback_cpu.sh BUILD_DIR [COMMAND ARGS...]
#
# Whole-process CPU cost (user + system seconds) of playing the 720p benchmark
# clip to its end. Always measures the reference, gst-launch-1.0 playbin with
# fake sinks synchronised to the clock (so it plays in real time, as a player
# does); with COMMAND, measures that too (each argument "{}" becomes the clip's
# path) and prints the ratio COMMAND / reference. COMMAND must play the clip to
# its end and exit.
set -euo pipefail

build=${1:?usage: playback_cpu.sh BUILD_DIR [COMMAND ARGS...]}
shift
clip=$(realpath "$build/media/bench-720p.avi" 2>/dev/null || true)
if [ ! -f "$clip" ]; then
  echo "no bench-720p.avi in $build/media: build the 'media' target first" >&2
  exit 1
fi

# CPU seconds of a command and everything it started, from the child times of a
# fresh shell (bash's `times`: second line, "XmY.YYYs XmY.YYYs").
cpu_seconds() {
  local times
  times=$(bash -c '"$@" >/dev/null 2>&1 || exit 1; times' _ "$@") || {
    echo "failed: $*" >&2
    return 1
  }
  awk 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%.2f\n", u[1] * 60 + u[2] + s[1] * 60 + s[2]
  }' <<<"$times"
}

uri="file://${clip// /%20}"
reference=$(cpu_seconds gst-launch-1.0 -q playbin uri="$uri" \
  video-sink="fakesink sync=true" audio-sink="fakesink sync=true")
echo "gst-launch-1.0 playbin, fake sinks: ${reference} s CPU"

[ $# -eq 0 ] && exit 0
args=()
for arg in "$@"; do args+=("${arg//\{\}/$clip}"); done
measured=$(cpu_seconds "${args[@]}")
echo "${args[*]}: ${measured} s CPU"
awk -v m="$measured" -v r="$reference" 'BEGIN { printf "ratio: %.2f\n", m / r }'
