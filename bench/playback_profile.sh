#!/usr/bin/env bash
# playback_profile.sh [BUILD_DIR]
#
# Where the cost of playing goes: perf samples (999 a second, all threads) of
# the player playing the 30 s 1280x720 H.264 + AAC clip of playback_steady.sh
# in its window, from 5 s to 20 s after Ctrl+P, and of gst-launch-1.0 playbin
# with fake sinks synchronised to the clock (the decode floor) and of mpv
# (--vo=x11 --ao=null, as large as the player's video area) over the same
# window. For each it prints the samples by thread, by library and by thread
# and function (the 40 largest), and then where its resident memory lies: peak (VmHWM) and
# present RSS, and the present RSS by mapping (anonymous memory, the heap, the
# thread stacks, each library and file), the largest 25. Build the player with symbols (RelWithDebInfo) for the
# functions to have names. A benchmark, not a test.
set -euo pipefail

build=${1:-build}
player=${QIMS_PLAYER:-$build/app/qimsplayer}
[ -x "$player" ] || { echo "no player at $player: build the 'qimsplayer' target" >&2; exit 1; }
here=$(dirname "${BASH_SOURCE[0]}")
"$here/../scripts/install-deps" bench

# shellcheck source-path=SCRIPTDIR source=lib/clips.sh
. "$here/lib/clips.sh"
clip=$(steady_clip "$build")

# shellcheck source-path=SCRIPTDIR source=lib/xvfb-player.sh
. "$here/lib/xvfb-player.sh"
start_display || exit 1

# profile PID NAME: 15 s of samples of PID after 5 s. (head ends the reports early.)
profile() {
  set +o pipefail
  sleep 5
  perf record -q -F 999 -p "$1" -o "$work/perf.$2" -- sleep 15 >/dev/null 2>&1
  echo "== $2: samples by thread"
  perf report -q -i "$work/perf.$2" --stdio --sort comm 2>/dev/null | grep -v '^$' | head -n 20
  echo "== $2: samples by library"
  perf report -q -i "$work/perf.$2" --stdio --sort dso 2>/dev/null | grep -v '^$' | head -n 20
  echo "== $2: samples by thread and function"
  perf report -q -i "$work/perf.$2" --stdio --sort comm,dso,sym 2>/dev/null | grep -v '^$' |
    head -n 40
  echo "== $2: resident memory (MB)"
  grep -E '^(VmHWM|VmRSS|RssAnon|RssFile|RssShmem)' "/proc/$1/status"
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]" }
       /^Rss:/ { rss[name] += $2 }
       END { for (n in rss) if (rss[n] >= 256) printf "%8.1f  %s\n", rss[n] / 1024, n }' \
    "/proc/$1/smaps" | sort -rn | head -n 25
  set -o pipefail
}

mkdir -p "$work/player"
cp "$player" "$work/player/qimsplayer"
start_player "$work/player/qimsplayer" "$clip"
window=$(find_window "^qim's Mediaplayer$")
[ -n "$window" ] || { echo "the player shows no main window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
xdotool key ctrl+p
profile "$player_pid" player
close_player "$window" || true

gst-launch-1.0 -q playbin uri="file://${clip// /%20}" video-sink="fakesink sync=true" \
  audio-sink="fakesink sync=true" >/dev/null 2>&1 &
floor=$!
profile "$floor" playbin
kill "$floor" 2>/dev/null || true
wait "$floor" 2>/dev/null || true

mpv --no-config --vo=x11 --ao=null --geometry=848x390+0+0 --really-quiet "$clip" \
  >/dev/null 2>&1 &
reference=$!
profile "$reference" mpv
kill "$reference" 2>/dev/null || true
wait "$reference" 2>/dev/null || true
