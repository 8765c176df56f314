#!/bin/sh
# One bench scene, run by make-captures.sh with DISPLAY set: scenes.sh SCENE BIN_DIR OUT_DIR
set -e
scene=$1 bin=$2 out=$3
size=640x480
pids=""

start() {
    "$@" &
    pids="$pids $!"
}

# Grabs the top-left 640x480 of the screen for 10 seconds into OUT_DIR/SCENE.
record() {
    ffmpeg -nostdin -loglevel error -f x11grab -framerate 100 -video_size $size \
        -t 10 -i "$DISPLAY+0,0" -fps_mode cfr -r 100 -f rawvideo -pix_fmt bgra - |
        "$bin/capture-from-raw" 640 480 100 "$out/$scene"
}

# Moves the pointer from (x1, y1) to (x2, y2) in 25 steps, as a hand does.
glide() {
    i=1
    while [ $i -le 25 ]; do
        xdotool mousemove $(($1 + ($3 - $1) * i / 25)) $(($2 + ($4 - $2) * i / 25))
        sleep 0.02
        i=$((i + 1))
    done
}

# Waits until a window with this name is mapped; prints its id.
window_named() {
    i=0
    until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
        i=$((i + 1))
        [ $i -lt 600 ] || { echo "no window $1" >&2; exit 1; }
        sleep 0.1
    done
    echo "$id"
}

editor() {
    start xedit -geometry 640x480+0+0 /usr/share/common-licenses/GPL-3
    window_named xedit >/dev/null
    sleep 1
    xdotool mousemove 320 300
    record &
    rec=$!
    sleep 0.5
    xdotool type --delay 70 "Most screen recordings are text, menus and a pointer. "
    xdotool key --delay 250 Next Next Next
    xdotool type --delay 70 "Paging down, then typing again."
    xdotool key --delay 120 Up Up Up Up Up Home
    xdotool mousemove --sync 200 200 mousemove --sync 400 350
    wait $rec
}

desktop() {
    /usr/bin/convert -seed 7 -size 1280x1024 plasma:steelblue-khaki -blur 0x3 "$out/wallpaper.png"
    display -window root "$out/wallpaper.png" || true  # sets the background, then exits with 1
    start xclock -update 1 -geometry 180x180+20+20
    start xeyes -geometry 180x120+230+30
    start xcalc -geometry +430+110
    start xlogo -geometry 140x140+40+280
    logo=$(window_named xlogo)
    window_named Calculator >/dev/null
    sleep 1
    record &
    rec=$!
    glide 100 100 300 90
    glide 300 90 520 260
    glide 520 260 200 400
    glide 200 400 110 350
    x=40
    while [ $x -lt 300 ]; do  # a window dragged across the wallpaper
        xdotool windowmove "$logo" $x 280 mousemove --sync $((x + 70)) 350
        x=$((x + 8))
        sleep 0.03
    done
    for key in 470,300 510,300 550,300 470,340 510,340 550,340; do  # calculator keys
        xdotool mousemove --sync "${key%,*}" "${key#*,}" click 1
        sleep 0.4
    done
    wait $rec
}

notepad() {
    export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    start wine notepad
    pad=$(window_named Notepad)
    sleep 2
    xdotool windowmove "$pad" 0 0 windowsize "$pad" 640 480
    sleep 1
    xdotool mousemove 320 240
    record &
    rec=$!
    sleep 0.5
    xdotool type --delay 60 "A recorder for 64-bit Windows turns a rectangle of the screen into an animated GIF."
    xdotool key Return Return
    xdotool type --delay 60 "Frames that do not change cost only the transparent index."
    xdotool key --delay 200 ctrl+a
    xdotool mousemove --sync 100 60 mousemove --sync 500 300
    wait $rec
    wineserver -k || true
}

trap 'kill $pids 2>/dev/null || true' EXIT
$scene
