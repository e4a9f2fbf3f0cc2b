#!/usr/bin/env bash
# soak.sh [--files N] [--seeks N] [BUILD_DIR]
#
# Long runs of the real program, not a test of behaviour: a playlist of N
# one-second clips of mixed formats (MJPEG AVI with PCM sound, MPEG-4 AVI with
# MP3, MPEG-2 program stream, MP3, WAV; default 300) auto-advancing on a private
# Xvfb display with the on-screen display on and the playlist panel opened
# (Ctrl+L) at every tenth file; then seek_storm's rapid seeks and play/pause
# toggles (default 1000) on the 720p clip. At each new file the player's
# resident memory, open descriptors and threads are sampled.
# Fails when the player crashes or stops advancing, when resident memory grows by
# 10 MB or more from file 20 to the last, when descriptors or threads grow (the
# median of the last 20 samples against that of files 20..39, two allowed for
# jitter), or when the seek storm finds a fault. Prints the figures, the RSS
# slope (least squares, KB per file) included.
set -euo pipefail

files=300
seeks=1000
while [ $# -gt 0 ]; do
  case $1 in
  --files) files=$2 && shift 2 ;;
  --seeks) seeks=$2 && shift 2 ;;
  *) break ;;
  esac
done
build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
storm=$build/tests/integration/soak/seek_storm
media=$build/media
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 2; }
[ -x "$storm" ] || { echo "no seek_storm in $build: build the 'seek_storm' target" >&2; exit 2; }
[ "$files" -ge 40 ] || { echo "--files must be 40 or more" >&2; exit 2; }

# The scratch folder $work, the private display and the player's start.
# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb-player.sh"

# One clip of each kind, one second long; the playlist holds copies (it lists
# each path once).
lavfi_video="smptebars=size=320x240:rate=25"
lavfi_audio="sine=frequency=440:sample_rate=44100"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
ff -f lavfi -i "$lavfi_video" -f lavfi -i "$lavfi_audio" -t 1 -c:v mjpeg -q:v 5 -c:a pcm_s16le \
  "$work/src-mjpeg.avi"
ff -f lavfi -i "$lavfi_video" -f lavfi -i "$lavfi_audio" -t 1 -c:v mpeg4 -c:a libmp3lame \
  "$work/src-mpeg4.avi"
ff -f lavfi -i "$lavfi_video" -f lavfi -i "$lavfi_audio" -t 1 -c:v mpeg2video -c:a mp2 -f vob \
  "$work/src-ps.mpg"
ff -f lavfi -i "$lavfi_audio" -t 1 -c:a libmp3lame "$work/src-tone.mp3"
ff -f lavfi -i "$lavfi_audio" -t 1 -c:a pcm_s16le "$work/src-tone.wav"
sources=("$work/src-mjpeg.avi" "$work/src-mpeg4.avi" "$work/src-ps.mpg" "$work/src-tone.mp3"
  "$work/src-tone.wav")
mkdir -p "$work/clips"
playlist=()
for ((i = 0; i < files; i++)); do
  src=${sources[$((i % ${#sources[@]}))]}
  clip=$(printf '%s/clips/clip-%03d.%s' "$work" "$i" "${src##*.}")
  cp "$src" "$clip"
  playlist+=("$clip")
done

start_display || exit 2
cp "$player" "$work/qimsplayer"
start_player "$work/qimsplayer" "${playlist[@]}"
main=$(find_window "^qim's Mediaplayer$")
[ -n "$main" ] || { echo "no main window" >&2; exit 1; }
xdotool windowfocus --sync "$main" key ctrl+d
# The playlist panel lies in the main window and holds the focus there: Enter (its
# OK) plays the first entry; the list advances by itself from there.
xdotool windowfocus --sync "$main" key Return

# The clip the player has open now (its descriptor), as a number; -1 for none.
current_clip() {
  local name
  name=$(find "/proc/$player_pid/fd" -lname "$work/clips/*" -printf '%l\n' 2>/dev/null |
    head -n 1)
  [ -n "$name" ] || { echo -1 && return; }
  name=${name##*/clip-}
  echo $((10#${name%%.*}))
}
# Resident KB, descriptors (the open clip not counted) and threads of the player.
sample() {
  local rss threads fds
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$player_pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$player_pid/status")
  fds=$(find "/proc/$player_pid/fd" -mindepth 1 -not -lname "$work/clips/*" 2>/dev/null | wc -l)
  echo "$rss $fds $threads"
}

: >"$work/samples"
last=-1
idle_since=$SECONDS
deadline=$((SECONDS + files * 6 + 60))
while [ "$last" -lt $((files - 1)) ]; do
  kill -0 "$player_pid" 2>/dev/null || { echo "the player ended (crash?) after file $last" >&2 && exit 1; }
  [ $SECONDS -lt $deadline ] || { echo "out of time at file $last" >&2 && exit 1; }
  now=$(current_clip)
  if [ "$now" -gt "$last" ]; then
    last=$now
    idle_since=$SECONDS
    echo "$now $(sample)" >>"$work/samples"
    if [ $((now % 10)) -eq 0 ]; then
      xdotool windowfocus --sync "$main" key ctrl+l 2>/dev/null || true
    fi
  elif [ $((SECONDS - idle_since)) -gt 20 ]; then
    echo "stuck at file $last: no new file for 20 s" >&2
    exit 1
  fi
  sleep 0.1
done
sleep 2
kill -0 "$player_pid" 2>/dev/null || { echo "the player ended after the last file" >&2 && exit 1; }
xdotool windowfocus --sync "$main" key alt+x 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
wait "$player_pid" 2>/dev/null || true
player_pid=""

status=0
awk -v files="$files" '
  $1 >= 20 { n++; x[n] = $1; rss[n] = $2; fds[n] = $3; thr[n] = $4 }
  function median(a, from, to,    m, i, j, t, v) {
    m = 0
    for (i = from; i <= to; i++) v[++m] = a[i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return v[int((m + 1) / 2)]
  }
  END {
    if (n < 20) { print "too few samples: " n; exit 1 }
    for (i = 1; i <= n; i++) { sx += x[i]; sy += rss[i]; sxx += x[i] * x[i]; sxy += x[i] * rss[i] }
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
    growth = rss[n] - rss[1]
    early_fds = median(fds, 1, 20); late_fds = median(fds, n - 19, n)
    early_thr = median(thr, 1, 20); late_thr = median(thr, n - 19, n)
    printf "files sampled: %d (file %d to %d)\n", n, x[1], x[n]
    printf "RSS: %d KB at file %d, %d KB at file %d: growth %d KB, slope %.1f KB per file\n", rss[1], x[1], rss[n], x[n], growth, slope
    printf "descriptors: median %d early, %d late; threads: median %d early, %d late\n", early_fds, late_fds, early_thr, late_thr
    bad = 0
    if (growth >= 10240) { print "FAIL: resident memory grew by 10 MB or more"; bad = 1 }
    if (late_fds > early_fds + 2) { print "FAIL: descriptors grow"; bad = 1 }
    if (late_thr > early_thr + 2) { print "FAIL: threads grow"; bad = 1 }
    exit bad
  }' "$work/samples" || status=1

QIMS_AUDIO_SINK=fakesink "$storm" "$media/bench-720p.avi" "$seeks" || status=1
exit $status
