#!/bin/sh
# One bench scene, run by make-captures.sh with DISPLAY set: scenes.sh SCENE BIN_DIR OUT_DIR
set -e
scene=$1 bin=$2 out=$3
pids=""

start() {
    "$@" &
    pids="$pids $!"
}

# record [WIDTH HEIGHT FPS SECONDS]: grabs the top-left WIDTH x HEIGHT of the screen, FPS times a
# second, into OUT_DIR/SCENE; by default 640 x 480 at 100 grabs a second for 10 seconds.
record() {
    ffmpeg -nostdin -loglevel error -f x11grab -framerate "${3:-100}" \
        -video_size "${1:-640}x${2:-480}" -t "${4:-10}" -i "$DISPLAY+0,0" \
        -fps_mode cfr -r "${3:-100}" -f rawvideo -pix_fmt bgra - |
        "$bin/capture-from-raw" "${1:-640}" "${2:-480}" "${3:-100}" "$out/$scene"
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

# Moving pictures as a video player shows them: soft gradients drifting under film grain, so
# every pixel changes in every frame, played by ffplay at (X, Y) in a W x H window.
play_video() {  # play_video X Y W H
    SDL_AUDIODRIVER=dummy start ffplay -loglevel error -an -noborder -window_title video \
        -left "$1" -top "$2" -x "$3" -y "$4" \
        -f lavfi "gradients=s=${3}x${4}:r=25:speed=0.02:nb_colors=4:c0=0x1a3d6b:c1=0xe8c89a:c2=0x4f7a3a:c3=0xb84a3a,format=yuv420p,noise=alls=8:allf=t"
    window_named video >/dev/null
}

video() {
    play_video 0 0 640 480
    sleep 1
    xdotool mousemove 700 500  # the pointer out of the picture
    record
}

# A photo-like wallpaper with clocks, eyes and a calculator spread over W x H, a window dragged
# about and the pointer moving for the whole recording; with a video playing in a corner when
# asked. busy_desktop W H FPS SECONDS [video]
busy_desktop() {
    /usr/bin/convert -seed 11 -size "${1}x${2}" plasma:steelblue-khaki -blur 0x3 "$out/wallpaper.png"
    display -window root "$out/wallpaper.png" || true  # sets the background, then exits with 1
    start xclock -update 1 -geometry 200x200+$(($1 / 20))+$(($2 / 20))
    start xeyes -geometry 240x160+$(($1 / 3))+$(($2 / 12))
    start xcalc -geometry +$(($1 * 2 / 3))+$(($2 / 5))
    start xlogo -geometry 160x160+$(($1 / 20))+$(($2 / 2))
    logo=$(window_named xlogo)
    window_named Calculator >/dev/null
    if [ "$5" = video ]; then
        play_video $(($1 - 500)) $(($2 - 300)) 480 270
    fi
    sleep 1
    record "$1" "$2" "$3" "$4" &
    rec=$!
    x=$(($1 / 20))
    step=12
    while kill -0 $rec 2>/dev/null; do
        glide $((x + 80)) $(($2 / 2 + 80)) $(($1 / 2)) $(($2 / 6))
        glide $(($1 / 2)) $(($2 / 6)) $((x + 80)) $(($2 / 2 + 80))
        for k in 1 2 3 4 5 6 7 8 9 10; do  # the window dragged to and fro
            x=$((x + step))
            if [ $x -gt $(($1 / 2)) ] || [ $x -lt $(($1 / 20)) ]; then
                step=$((-step))
            fi
            xdotool windowmove "$logo" $x $(($2 / 2)) mousemove --sync $((x + 80)) $(($2 / 2 + 80))
            sleep 0.03
        done
    done
    wait $rec
}

desktop_720() {
    busy_desktop 1280 720 25 12
}

desktop_1080() {
    busy_desktop 1920 1080 10 36 video
}

trap 'kill $pids 2>/dev/null || true' EXIT
$scene
