#!/bin/sh
# make run. With a display: the recorder under Wine on it, until its window is closed.
# Without one: a scripted demo on a private Xvfb that finishes by itself: a ticking clock and a
# bouncing icosahedron, the frame over them, F1, a few seconds, F1, and the path of the GIF.
# Usage: tools/demo.sh path/to/uRekko.exe
set -u
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/wine-env.sh"

if [ -n "${DISPLAY:-}" ] && [ -z "${REKKO_DEMO_HEADLESS:-}" ]; then
    exec wine "$exe"
fi
if [ -z "${DISPLAY:-}" ]; then
    REKKO_DEMO_HEADLESS=1 exec "$(dirname "$0")/with-xvfb.sh" sh "$0" "$exe"
fi

. "$(dirname "$0")/recorder-drive.sh"
folder=$(cd "$(dirname "$exe")/.." && pwd)/demo
rm -rf "$folder"
mkdir -p "$folder"
printf 'max_fps 25\ncountdown 0\nwindow_rect 40 40 460 360\n' >"$folder/uRekko.ini"

xclock -update 1 -geometry 200x200+50+80 &
clock_pid=$!
ico -geometry 200x200+250+80 &
ico_pid=$!
trap 'kill $clock_pid $ico_pid ${spy_pid:-} 2>/dev/null' EXIT

echo "starting the recorder (the first start of a Wine prefix takes a while)"
start_recorder "$folder"
record "$window" "$folder/Capture" 3.0
close_recorder "$window" "$pid"
echo "recorded ${shortest_ms} to ${longest_ms} ms; the GIF:"
echo "$folder/Capture/out.gif"
