#!/bin/sh
# make soak: a ten-minute recording of a changing scene by the real uRekko.exe under Wine,
# driven from outside as a user would, with the recorder's memory, handles and GDI and USER
# objects sampled over the run and the drift of the GIF's total delay against the time the
# recording lasted. Fails when the GIF is missing or invalid, when its delays drift from the
# recording's length, or when memory or objects keep growing.
#
# Usage: recorder_soak.sh uRekko.exe process_counts.exe
#   SOAK_SECONDS  length of the recording (default 600)
# The samples stay in build/windows/soak/ for a closer look.
set -u
exe=$1
counts=$2
seconds=${SOAK_SECONDS:-600}

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../../tools/with-xvfb.sh" sh "$0" "$@"
fi
. "$(dirname "$0")/../../tools/wine-env.sh"

out=$(cd "$(dirname "$exe")/.." && pwd)/soak
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d /tmp/rekko-soak.XXXXXX)
cleanup() {
    for started in ${pid:-} ${counts_pid:-} ${rss_pid:-} ${spy_pid:-} ${scene_pid:-}; do
        kill "$started" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../../tools/recorder-drive.sh"

# wait_for, trying once a second: for waits of minutes.
wait_long() {
    wait_step=1
    wait_for "$@"
    result=$?
    wait_step=
    return $result
}

# Samples the resident memory of Linux process $1 (the Wine process that runs the recorder)
# every 5 seconds into file $2 as "seconds kib", the seconds counted from $3 ms, until it ends.
sample_rss() {
    while [ -r "/proc/$1/status" ]; do
        kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
        [ -n "$kib" ] && echo "$((($(now_ms) - $3) / 1000)) $kib" >>"$2"
        sleep 5
    done
}

# "first max last" of column $2 of the samples in file $1 from second $3 to second $4.
span() {
    awk -v c="$2" -v from="$3" -v to="$4" '
        $1 >= from && $1 <= to {
            if (n++ == 0) first = $c
            if ($c > max) max = $c
            last = $c
        }
        END { print first + 0, max + 0, last + 0 }' "$1"
}

# A scene that changes every second under the frame; the recording runs at 20 grabs a second,
# so the grab counter passes 10000 (five-digit frame names) in a ten-minute run.
xclock -update 1 -geometry 400x300+300+200 &
scene_pid=$!
mkdir -p "$work/ini"
printf 'max_fps 20\ncountdown 0\nwindow_rect 320 220 680 480\n' >"$work/ini/uRekko.ini"
start_recorder "$work/ini"
rekko_unix_pid=$(xdotool getwindowpid "$window")
wine "$counts" 5000 >"$out/process.txt" 2>"$out/process.err" &
counts_pid=$!
wait_for 60 test -s "$out/process.txt" || fail "no samples: $(cat "$out/process.err")"
# The sampler's clock starts with its first sample, seen here within a few hundredths.
samples_from_ms=$(now_ms)
sample_rss "$rekko_unix_pid" "$out/rss.txt" "$samples_from_ms" &
rss_pid=$!

spy_captions "$window" "$out/captions.log"
timed_press "$window" F1
t0=$key_ms
wait_for 30 caption_has "$window" "Recording" || fail "not recording: $(caption "$window")"
echo "recording for $seconds s"
wait_long $((seconds + 300)) recorded_for "$window" "$seconds" ||
    fail "recording stalled: $(caption "$window")"
timed_press "$window" F1
stop_ms=$key_ms
wait_long 1800 caption_has "$window" "F1 to record" || fail "not idle: $(caption "$window")"
saved_ms=$(($(now_ms) - stop_ms))
take_recording_bounds "$out/captions.log" "$t0" "$stop_ms"
kill "$spy_pid"

gif="$work/ini/Capture/out.gif"
identify -regard-warnings -format '%T\n' "$gif" >"$out/delays.txt" 2>"$out/identify.err" ||
    fail "no valid GIF: $(cat "$out/identify.err")"
frames=$(wc -l <"$out/delays.txt")
delay_ms=$(awk '{ s += $1 } END { print s * 10 }' "$out/delays.txt")
close_recorder "$window" "$pid"
wait_exit "$counts_pid" 60

# Memory and objects from a minute into the recording (start-up and the first frames past)
# to its stop, in the samples' seconds; the save after it has its own peak.
from_s=$(((t0 - samples_from_ms) / 1000 + 60))
to_s=$(((stop_ms - samples_from_ms) / 1000))
echo "recording: F1 to F1 $((stop_ms - t0)) ms, lasted ${shortest_ms} to ${longest_ms} ms"
echo "GIF: $frames frames, total delay ${delay_ms} ms," \
    "drift $((delay_ms - (shortest_ms + longest_ms) / 2)) ms against the middle of those bounds"
echo "save after the stop: ${saved_ms} ms"
echo "samples, first max last, from ${from_s} s to the stop at ${to_s} s (samples in $out):"
for column in 2:working_set_kib 3:private_kib 4:handles 5:gdi_objects 6:user_objects; do
    values=$(span "$out/process.txt" "${column%%:*}" "$from_s" "$to_s")
    # Wine tells some of these as 0 throughout.
    [ "$values" = "0 0 0" ] && values="0 (not told by this platform)"
    echo "  ${column#*:}: $values"
done
echo "  linux_rss_kib: $(span "$out/rss.txt" 2 "$from_s" "$to_s")"
echo "  peak during the save: private_kib $(span "$out/process.txt" 3 "$to_s" 1000000 |
    cut -d' ' -f2), linux_rss_kib $(span "$out/rss.txt" 2 "$to_s" 1000000 | cut -d' ' -f2)"

fits=$([ "$delay_ms" -ge $((shortest_ms - 50)) ] && [ "$delay_ms" -le $((longest_ms + 50)) ] &&
    echo yes)
[ -n "$fits" ] || fail "GIF lasts ${delay_ms} ms, the recording ${shortest_ms} to ${longest_ms} ms"
for column in 2:working_set_kib 3:private_kib 4:handles 5:gdi_objects 6:user_objects; do
    set -- $(span "$out/process.txt" "${column%%:*}" "$from_s" "$to_s")
    # A little slack for the allocator's pools and the pages a grab touches; what grows with
    # the length of the recording is far more over ten minutes.
    case ${column#*:} in
    *_kib) slack=8192 ;;
    *) slack=8 ;;
    esac
    [ "$3" -le $(($1 + slack)) ] || fail "${column#*:} grew from $1 to $3 during the recording"
done
echo "soak: held"
