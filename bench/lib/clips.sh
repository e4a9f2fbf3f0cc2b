# shellcheck shell=bash
# Sourced by the benchmarks that play generated clips.
#
#   make_clip FILE WIDTH HEIGHT SECONDS [KEYFRAME_INTERVAL [CLOCK]]
#       moving colour bars at 30 fps, H.264 with AAC sound in MP4, as cameras
#       and downloads come, made once (kept while FILE exists). A keyframe at
#       most every KEYFRAME_INTERVAL frames (x264's default, 250, when not
#       given); CLOCK "clock" burns the running time into the picture, so that
#       a picture on screen tells which frame it is.
make_clip() {
  [ -s "$1" ] && return 0
  local frames=$(($4 * 30)) overlay=""
  [ "${6:-}" = clock ] && overlay='! timeoverlay font-desc="Sans 48" halignment=center valignment=center'
  eval gst-launch-1.0 -q videotestsrc num-buffers=$frames pattern=smpte horizontal-speed=3 \
    ! "video/x-raw,width=$2,height=$3,framerate=30/1" "$overlay" ! videoconvert \
    ! video/x-raw,format=I420 ! x264enc speed-preset=veryfast key-int-max="${5:-250}" \
    bitrate=$(($2 * $3 * 30 / 10000)) ! h264parse ! queue \
    ! mp4mux name=mux ! filesink location="'$1.part'" \
    audiotestsrc num-buffers=$(($4 * 44100 / 1024 + 1)) samplesperbuffer=1024 freq=440 \
    volume=0.3 ! audioconvert ! avenc_aac ! aacparse ! queue ! mux. >/dev/null
  mv "$1.part" "$1"
}

# steady_clip BUILD_DIR: prints the path of the 30 s 720p clip that the steady
# playing benchmarks share, made once under BUILD_DIR/media/bench.
steady_clip() {
  mkdir -p "$1/media/bench"
  make_clip "$1/media/bench/h264-720p-30s.mp4" 1280 720 30
  realpath "$1/media/bench/h264-720p-30s.mp4"
}

# clip_seconds FILE: the clip's duration in whole seconds, rounded up.
clip_seconds() {
  gst-discoverer-1.0 "$1" | awk '/Duration:/ {
    split($2, t, ":"); printf "%d\n", t[1] * 3600 + t[2] * 60 + t[3] + 0.999 }'
}

# median: the middle of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
