#!/bin/sh
# The real uRekko.exe under Wine, driven from outside as a user would: keys through xdotool on
# the X display, message boxes read and answered by msgbox_probe.exe.
#
# Usage: recorder_e2e.sh URekko.exe msgbox_probe.exe [full-disk]
#   without a third argument: a recording from F1 to F1, a second instance on the same folder,
#   the lazy clean-up, and "-c" with a folder that cannot be made;
#   full-disk: a recording into a capture folder on a 1 MiB file system, which keeps what it
#   recorded before the disk filled (exit code 77 when no file system can be mounted here).
set -u
exe=$1
probe=$2
mode=${3:-}

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../../tools/with-xvfb.sh" sh "$0" "$@"
fi
. "$(dirname "$0")/../../tools/wine-env.sh"

work=$(mktemp -d /tmp/rekko-e2e.XXXXXX)
scene_pid=""
cleanup() {
    # A recorder left running by a failed check ends with the test, and so does the scene.
    for started in ${first_pid:-} ${pid:-} ${spy_pid:-} $scene_pid; do
        kill "$started" 2>/dev/null
    done
    wait 2>/dev/null
    mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../../tools/recorder-drive.sh"

# Sum of the GIF's frame delays in hundredths of a second; fails on an invalid file.
gif_delay_cs() {
    identify -format '%T\n' "$1" | awk '{ s += $1 } END { print s + 0 }'
}

# True when a GIF of $1 ms fits the recording's bounds, give or take 50 ms.
fits_recording() {
    [ "$1" -ge $((shortest_ms - 50)) ] && [ "$1" -le $((longest_ms + 50)) ]
}

# Sum of the durations in an index, in microseconds.
index_us() {
    awk '{ s += $2 } END { printf "%d\n", s }' "$1"
}

# A changing scene under the frame: a clock whose second hand moves.
xclock -update 1 -geometry 400x300+300+200 &
scene_pid=$!

if [ "$mode" = full-disk ]; then
    mkdir -p "$work/ini" "$work/full"
    mount -t tmpfs -o size=1m tmpfs "$work/full" 2>/dev/null || { echo "no tmpfs here"; exit 77; }
    {
        printf 'max_fps 10\ncountdown 0\nwindow_rect 300 200 700 500\n'
        printf 'work_folder %s\n' "$(windows_path "$work/full")"
    } >"$work/ini/uRekko.ini"
    start_recorder "$work/ini"
    press "$window" F1
    # Two frames of the area fit into the 1 MiB, the third does not: it goes again, and what
    # was recorded before becomes the GIF before the failure is told.
    text=$(wine "$probe" 60000) || fail "no message box after the disk filled"
    [ "$text" = "Regrettably something somewhere didn't work. Capture failed." ] ||
        fail "message: $text"
    wait_for 30 caption_has "$window" "F1 to record" || fail "not idle: $(caption "$window")"
    frames=$(identify -regard-warnings -format '%n\n' "$work/full/out.gif" | head -n 1) ||
        fail "no valid GIF of what was recorded before the disk filled"
    [ "$frames" -ge 1 ] || fail "a GIF without frames"
    [ "$(ls "$work/full")" = "out.gif" ] || fail "files left: $(ls "$work/full")"
    close_recorder "$window" "$pid"
    echo "full disk: the $frames frames recorded before it filled made the GIF, failure reported"
    exit 0
fi

# 1. F1, a few seconds, F1, close: a GIF as long as the recording, the folder cleaned, and the
# settings written in their own layout whatever the layout read.
mkdir -p "$work/a"
printf '# by hand\nmax_fps 0x14\ncountdown\t0\n\nwindow_rect  300 200 700 500  \nbogus 1\n' \
    >"$work/a/uRekko.ini"
start_recorder "$work/a"
record "$window" "$work/a/Capture" 2.0
delay_ms=$(($(gif_delay_cs "$work/a/Capture/out.gif") * 10))
echo "F1 to F1 ${recording_ms} ms, recording ${shortest_ms} to ${longest_ms} ms, GIF ${delay_ms} ms"
fits_recording "$delay_ms" ||
    fail "GIF lasts ${delay_ms} ms, the recording ${shortest_ms} to ${longest_ms} ms"
[ "$(ls "$work/a/Capture")" = "out.gif" ] || fail "left in the folder: $(ls "$work/a/Capture")"
close_recorder "$window" "$pid"
{
    printf '\357\273\277\r\n'
    printf '%-50s %s\r\n' max_fps 0x00000014 work_folder '' palette 8 dither 0 \
        window_rect '300 200 700 500' countdown 0 lazy_cleanup 0
} >"$work/expected.ini"
cmp "$work/expected.ini" "$work/a/uRekko.ini" || fail "uRekko.ini differs from the expected bytes"
echo "recording: GIF, clean-up and settings as expected"

# 2. A second instance on the same folder cannot start while the first records, and the first
# recording survives it; with lazy_cleanup the frames and the index stay after the GIF.
mkdir -p "$work/b"
printf 'countdown 0\nwindow_rect 300 200 700 500\nlazy_cleanup 1\n' >"$work/b/uRekko.ini"
start_recorder "$work/b"
first=$window
first_pid=$pid
spy_captions "$first" "$work/b/captions.log"
timed_press "$first" F1
t0=$key_ms
wait_for 30 caption_has "$first" "Recording" || fail "first instance not recording"
start_recorder "$work/b"
second=$window
second_pid=$pid
press "$second" F1
text=$(wine "$probe" 60000) || fail "no message box in the second instance"
[ "$text" = "$(printf 'Failed to create a temporary capture file.\nIs another capture already running?')" ] ||
    fail "second instance said: $text"
wait_for 30 caption_has "$second" "F1 to record" || fail "second instance not idle"
close_recorder "$second" "$second_pid"
caption_has "$first" "Recording" || fail "first instance stopped: $(caption "$first")"
wait_for 60 recorded_for "$first" 2.5 || fail "first recording stalled: $(caption "$first")"
timed_press "$first" F1
recording_ms=$((key_ms - t0))
wait_for 120 caption_has "$first" "F1 to record" || fail "first instance not idle after the stop"
take_recording_bounds "$work/b/captions.log" "$t0" "$key_ms"
kill "$spy_pid"
capture="$work/b/Capture"
delay_cs=$(gif_delay_cs "$capture/out.gif")
index_total_us=$(index_us "$capture/index.txt")
echo "F1 to F1 ${recording_ms} ms, recording ${shortest_ms} to ${longest_ms} ms," \
    "index ${index_total_us} us, GIF ${delay_cs} cs"
# The delays add up to the index's total, but a last frame shorter than 2 hundredths is
# shown for 2.
extra_cs=$((delay_cs - index_total_us / 10000))
[ "$extra_cs" -ge 0 ] && [ "$extra_cs" -le 2 ] || fail "GIF delays and index disagree"
fits_recording $((delay_cs * 10)) ||
    fail "GIF lasts ${delay_cs} cs, the recording ${shortest_ms} to ${longest_ms} ms"
frames=$(awk '{ print $1 }' "$capture/index.txt")
[ -n "$frames" ] || fail "empty index"
for frame in $frames; do
    [ -s "$capture/$frame" ] || fail "$frame listed but missing"
done
[ "$(ls "$capture" | grep -c '^frame-')" -eq "$(echo "$frames" | wc -l)" ] ||
    fail "frame files and index disagree"
close_recorder "$first" "$first_pid"
echo "second instance refused, first recording intact, lazy clean-up kept the files"

# 3. "-c" with a folder that cannot be made: the message, then exit code 1.
touch "$work/file"
wine "$exe" -c "$(windows_path "$work/file/sub")" &
pid=$!
text=$(wine "$probe" 60000) || fail "no message box for the folder"
[ "$text" = "Failed to create temporary ini folder." ] || fail "message: $text"
wait_exit "$pid" 60
[ "$exit_code" -eq 1 ] || fail "exit code $exit_code for a folder that cannot be made"
echo "uncreatable folder: message and exit code 1"
