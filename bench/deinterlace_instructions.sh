#!/usr/bin/env bash
# deinterlace_instructions.sh [BUILD_DIR]
#
# What each method of GStreamer's deinterlace element costs, in instructions
# counted by valgrind (callgrind), so that the figures hold on a busy machine.
# A 576i MPEG-2 of moving bars (12 and 24 frames) is decoded to a fake sink
# woven (identity) and through each method at field rate (fields=all, 50
# pictures a second) and frame rate (fields=top). The decoder's own cost per 12
# frames is the difference of the two woven runs (start-up cancels); each
# method's extra is its 12-frame run less the woven one. Slow: minutes a run.
set -euo pipefail

build=${1:-build}
clips=$build/media/bench
mkdir -p "$clips"
bars="smptebars=size=720x576:rate=50,scroll=horizontal=0.01,tinterlace=interleave_top,setfield=tff"
for frames in 12 24; do
  [ -s "$clips/576i-$frames.mpg" ] ||
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "$bars" -frames:v "$frames" \
      -c:v mpeg2video -flags +ilme+ildct -top 1 -q:v 3 -f vob "$clips/576i-$frames.mpg"
done

# instructions CLIP FILTER...: the instructions of decoding CLIP through FILTER.
instructions() {
  local clip=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    gst-launch-1.0 -q filesrc location="$clip" ! decodebin ! "$@" ! fakesink sync=false 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

woven12=$(instructions "$clips/576i-12.mpg" identity)
woven24=$(instructions "$clips/576i-24.mpg" identity)
decode=$((woven24 - woven12))
echo "decoding 12 frames: $decode instructions"
for method in greedyl linear yadif greedyh; do
  for fields in all top; do
    extra=$(($(instructions "$clips/576i-12.mpg" deinterlace method=$method fields=$fields) - woven12))
    printf '  %-8s fields=%-3s  extra %11d  / decoding %.2f\n' "$method" "$fields" "$extra" \
      "$(awk -v e="$extra" -v d="$decode" 'BEGIN { print e / d }')"
  done
done
