#!/bin/sh
# The real uRekko.exe under Wine on Xvfb, driven from outside, through faults: each mode ends
# with a clear result and loses nothing that was already safe.
#
# Usage: recorder_faults.sh uRekko.exe msgbox_probe.exe rekko-gif.exe press_f1_idle.exe MODE
#   gif-full-disk  "out.gif" on a full disk: "Failed to create the final GIF file" and where the
#                  frames are kept, which stay; rekko-gif makes the GIF from them once there is
#                  room, and the recorder, Idle, records again
#   read-only      a capture folder on a read-only file system: refused with a message, Idle
#   folder-is-file a capture folder that is a file: the start-up message and exit code 1
#   long-names     an ini folder deeper than 260 characters with non-ASCII and emoji names:
#                  a recording and the settings work there as anywhere
#   second-first   two instances on one folder, the one started second recording first: the
#                  first is refused and the recording survives it
#   killed         a recorder killed while recording, then started again: the new recording
#                  works, and the old frames go only with a clean-up of a recorder that owns
#                  the folder
# Exit code 77 (a skip) where a file system cannot be mounted here.
set -u
exe=$1
probe=$2
rekko_gif=$3
press_f1_idle=$4
mode=$5

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../../tools/with-xvfb.sh" sh "$0" "$@"
fi
. "$(dirname "$0")/../../tools/wine-env.sh"
# Paths with non-ASCII names reach Wine in UTF-8.
export LC_ALL=C.UTF-8

work=$(mktemp -d /tmp/rekko-faults.XXXXXX)
cleanup() {
    # A recorder left running by a failed check ends with the test.
    for started in ${pid:-} ${first_pid:-} ${second_pid:-} ${scene_pid:-}; do
        kill "$started" 2>/dev/null
    done
    wait 2>/dev/null
    mountpoint -q "$work/disk" 2>/dev/null && umount "$work/disk"
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../../tools/recorder-drive.sh"

# Mounts a tmpfs of $1 at $work/disk, or ends the test as skipped.
mount_disk() {
    mkdir -p "$work/disk"
    mount -t tmpfs -o "size=$1" tmpfs "$work/disk" 2>/dev/null ||
        { echo "skipped: no tmpfs can be mounted here (needs root or CAP_SYS_ADMIN)"; exit 77; }
}

# Settings for a recording at once of the area at 300,200 (400 x 300) plus the lines given.
write_ini() {
    folder=$1
    shift
    mkdir -p "$folder"
    {
        printf 'countdown 0\nmax_fps 20\nwindow_rect 300 200 700 500\n'
        for line in "$@"; do printf '%s\n' "$line"; done
    } >"$folder/uRekko.ini"
}

# The number of frames of GIF $1; fails when ImageMagick cannot read it whole.
gif_frames() {
    identify -regard-warnings -format '%n\n' "$1" | head -n 1
}

# The frames stored so far, as the caption of window $1 counts them.
frames_counted() {
    caption "$1" | sed -n 's/.* \([0-9][0-9]*\) frames.*/\1/p'
}

# F1; waits until window $1 records and has stored at least one frame.
start_recording() {
    press "$1" F1
    wait_for 30 caption_has "$1" "Recording" || fail "not recording: $(caption "$1")"
    wait_for 30 eval '[ "$(frames_counted '"$1"')" -ge 1 ] 2>/dev/null' ||
        fail "no frame stored: $(caption "$1")"
}

# The Windows process id of the recorder, as Wine gives it to its X window.
unix_pid_of() {
    xdotool getwindowpid "$1"
}

case "$mode" in
gif-full-disk)
    mount_disk 4m
    write_ini "$work/ini" "work_folder $(windows_path "$work/disk")"
    start_recorder "$work/ini"
    # Nothing moves under the frame, so the first grab is the only frame file; the disk is
    # then filled, and the index's last tail still fits the page it has.
    start_recording "$window"
    dd if=/dev/zero of="$work/disk/filler" bs=64k 2>/dev/null
    press "$window" F1
    text=$(wine "$probe" 120000) || fail "no message box after the GIF could not be written"
    [ "$(printf '%s\n' "$text" | head -n 1)" = "Failed to create the final GIF file" ] ||
        fail "message: $text"
    kept="The frames are kept in $(windows_path "$work/disk")\\"
    [ "$(printf '%s\n' "$text" | tail -n 1)" = "$kept" ] || fail "message: $text"
    wait_for 30 caption_has "$window" "F1 to record" || fail "not idle: $(caption "$window")"
    [ -s "$work/disk/index.txt" ] || fail "the index went"
    for frame in $(awk '{ print $1 }' "$work/disk/index.txt"); do
        [ -s "$work/disk/$frame" ] || fail "$frame listed but gone"
    done
    rm "$work/disk/filler"
    wine "$rekko_gif" "$(windows_path "$work/disk")" 2>"$work/rekko-gif.err" ||
        fail "rekko-gif on the kept frames: $(cat "$work/rekko-gif.err")"
    gif_frames "$work/disk/out.gif" >/dev/null || fail "rekko-gif wrote no valid GIF"
    # Usable again: a recording with room makes its GIF.
    rm "$work/disk/out.gif"
    start_recording "$window"
    press "$window" F1
    wait_for 120 caption_has "$window" "F1 to record" || fail "not idle: $(caption "$window")"
    gif_frames "$work/disk/out.gif" >/dev/null || fail "no valid GIF from the next recording"
    close_recorder "$window" "$pid"
    echo "GIF on a full disk: reported, frames kept, rekko-gif made it, recorder usable"
    ;;
read-only)
    mount_disk 1m
    mount -o remount,ro "$work/disk" || fail "cannot remount read-only"
    write_ini "$work/ini" "work_folder $(windows_path "$work/disk")"
    start_recorder "$work/ini"
    press "$window" F1
    text=$(wine "$probe" 60000) || fail "no message box for a read-only folder"
    [ "$text" = "$(printf 'Failed to create a temporary capture file.\nIs another capture already running?')" ] ||
        fail "message: $text"
    wait_for 30 caption_has "$window" "F1 to record" || fail "not idle: $(caption "$window")"
    [ -z "$(ls "$work/disk")" ] || fail "files on a read-only disk: $(ls "$work/disk")"
    close_recorder "$window" "$pid"
    echo "read-only capture folder: refused with a message, Idle"
    ;;
folder-is-file)
    touch "$work/a-file"
    write_ini "$work/ini" "work_folder $(windows_path "$work/a-file")"
    wine "$exe" -c "$(windows_path "$work/ini")" &
    pid=$!
    text=$(wine "$probe" 60000) || fail "no message box for a capture folder that is a file"
    [ "$text" = "Failed to create temporary work folder." ] || fail "message: $text"
    wait_exit "$pid" 60
    pid=""
    [ "$exit_code" -eq 1 ] || fail "exit code $exit_code"
    [ -f "$work/a-file" ] && [ ! -s "$work/a-file" ] || fail "the file was touched"
    echo "capture folder that is a file: message and exit code 1"
    ;;
long-names)
    deep="$work"
    while [ ${#deep} -lt 300 ]; do
        deep="$deep/μRekko 😀 ordner-ünïcödé"
    done
    write_ini "$deep/ini"
    start_recorder "$deep/ini"
    start_recording "$window"
    press "$window" F1
    wait_for 120 caption_has "$window" "F1 to record" || fail "not idle: $(caption "$window")"
    gif_frames "$deep/ini/Capture/out.gif" >/dev/null || fail "no valid GIF in the deep folder"
    [ "$(ls "$deep/ini/Capture")" = "out.gif" ] || fail "left: $(ls "$deep/ini/Capture")"
    # Closing saves the settings, in the written layout: keys padded to 50 bytes.
    close_recorder "$window" "$pid"
    grep -q "^max_fps \{44\}20" "$deep/ini/uRekko.ini" ||
        fail "settings not saved: $(cat "$deep/ini/uRekko.ini")"
    echo "ini folder of ${#deep} characters with emoji: recording and settings work"
    ;;
second-first)
    write_ini "$work/ini" lazy_cleanup\ 1
    start_recorder "$work/ini"
    first=$window
    first_pid=$pid
    start_recorder "$work/ini"
    second=$window
    second_pid=$pid
    start_recording "$second"
    # The first window lies under the second and cannot get the focus back: the key is posted.
    wine "$press_f1_idle" || fail "no idle recorder to press F1 in"
    text=$(wine "$probe" 60000) || fail "no message box in the first instance"
    [ "$text" = "$(printf 'Failed to create a temporary capture file.\nIs another capture already running?')" ] ||
        fail "first instance said: $text"
    wait_for 30 caption_has "$first" "F1 to record" || fail "first instance not idle"
    close_recorder "$first" "$first_pid"
    first_pid=""
    caption_has "$second" "Recording" || fail "second instance stopped: $(caption "$second")"
    press "$second" F1
    wait_for 120 caption_has "$second" "F1 to record" || fail "second instance not idle"
    capture="$work/ini/Capture"
    gif_frames "$capture/out.gif" >/dev/null || fail "no valid GIF"
    for frame in $(awk '{ print $1 }' "$capture/index.txt"); do
        [ -s "$capture/$frame" ] || fail "$frame listed but gone"
    done
    close_recorder "$second" "$second_pid"
    second_pid=""
    echo "second instance recording first: the first refused, the recording intact"
    ;;
killed)
    write_ini "$work/ini"
    start_recorder "$work/ini"
    xclock -update 1 -geometry 400x300+300+200 &
    scene_pid=$!
    start_recording "$window"
    wait_for 30 eval '[ "$(frames_counted '"$window"')" -ge 2 ] 2>/dev/null' ||
        fail "no second frame: $(caption "$window")"
    kill -9 "$(unix_pid_of "$window")" || fail "cannot kill the recorder"
    wait_exit "$pid" 60
    pid=""
    kill "$scene_pid"
    capture="$work/ini/Capture"
    left=$(ls "$capture" | grep -c '^frame-')
    [ "$left" -ge 2 ] || fail "the killed recording left $left frames"
    # A high-numbered frame that the next recording will not write over.
    cp "$capture/frame-0000.bmp" "$capture/frame-9999.bmp"
    start_recorder "$work/ini"
    [ -e "$capture/frame-9999.bmp" ] || fail "a start-up without clean-up removed old frames"
    start_recording "$window"
    press "$window" F1
    wait_for 120 caption_has "$window" "F1 to record" || fail "not idle: $(caption "$window")"
    frames=$(gif_frames "$capture/out.gif") || fail "no valid GIF after the restart"
    [ "$(ls "$capture")" = "out.gif" ] || fail "left after the clean-up: $(ls "$capture")"
    close_recorder "$window" "$pid"
    echo "killed and started again: a new GIF of $frames frames, old frames cleaned with it"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
