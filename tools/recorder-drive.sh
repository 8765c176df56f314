# Shell functions that drive the real recorder under Wine from outside, as a user would: keys
# through xdotool, the caption read from the X window. Sourced by the end-to-end test and the
# demo; $exe names uRekko.exe.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Waits up to $1 seconds for the command after it to succeed, trying again every
# $wait_step seconds (default 0.02).
wait_for() {
    limit=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$limit" ] || return 1
        sleep "${wait_step:-0.02}"
    done
}

# Waits up to $2 seconds for the process $1, a child of this shell, to end, and sets exit_code
# to its exit code. One still running then is killed, and the test fails saying so.
wait_exit() {
    # The deadline's own process writes to nowhere, so nothing waits for it once it is stopped.
    (sleep "$2" && kill -9 "$1") >/dev/null 2>&1 &
    deadline_pid=$!
    wait "$1"
    exit_code=$?
    if ! kill "$deadline_pid" 2>/dev/null; then
        fail "process $1 did not end within $2 s"
    fi
}

windows_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}

# The recorder's X window of the process $1, once it shows.
window_of() {
    xdotool search --all --onlyvisible --pid "$1" --name 'Rekko' 2>/dev/null | head -n 1
}

caption() {
    xdotool getwindowname "$1" 2>/dev/null
}

caption_has() {
    caption "$1" | grep -q -- "$2"
}

# True once the recording caption of window $1 shows at least $2 seconds.
recorded_for() {
    caption "$1" | awk -v at_least="$2" \
        '/Recording/ { if ($2 + 0 >= at_least) ok = 1 } END { exit !ok }'
}

press() {
    xdotool windowfocus "$1"
    xdotool key "$2"
}

# press, setting key_ms to the moment between focusing and the key.
timed_press() {
    xdotool windowfocus "$1"
    key_ms=$(now_ms)
    xdotool key "$2"
}

# Sets described to what became of process $1, a child of this shell, and of the windows on
# the display, for a failure message.
describe_windows_of() {
    if kill -0 "$1" 2>/dev/null; then
        state="process $1 running"
    else
        wait "$1"
        state="process $1 ended with exit code $?"
    fi
    windows=$(xdotool search --name '.' 2>/dev/null | while read -r id; do
        printf '%s "%s" pid %s; ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xdotool getwindowpid "$id" 2>/dev/null)"
    done)
    described="$state; windows: $windows; Wine processes: $(pgrep -fa 'wine|\.exe' | tr '\n' ';')"
}

# Starts the recorder with "-c" folder $1; sets pid and window once it is idle. Wine's
# explorer.exe, which a first window starts, now and then fails to start ("The explorer process
# failed to start", seen in about 1 start in 10 right after a tmpfs was mounted), and the
# recorder, given no window, ends with exit code 1: then, and only then, it is started again.
start_recorder() {
    wine_errors=$(mktemp)
    for attempt in 1 2; do
        WINEDEBUG=-all,err+winediag wine "$exe" -c "$(windows_path "$1")" 2>"$wine_errors" &
        pid=$!
        window=""
        # A program that ended shows no window later: no need to wait on.
        wait_for 60 eval 'window=$(window_of $pid); [ -n "$window" ] || ! kill -0 $pid 2>/dev/null'
        if [ -n "$window" ] || [ $attempt = 2 ] ||
            ! grep -q "explorer process failed to start" "$wine_errors"; then
            break
        fi
        wait "$pid"
        echo "Wine's explorer.exe failed to start; the recorder is started again" >&2
    done
    rm -f "$wine_errors"
    if [ -z "$window" ]; then
        describe_windows_of "$pid"
        fail "no recorder window; $described"
    fi
    wait_for 30 caption_has "$window" "F1 to record" || fail "no idle caption: $(caption "$window")"
}

# Logs every caption of window $1 as it is set into file $2, each line led by the time in ms
# (perl stamps the lines as they come, where a date per line would fall behind). Sets spy_pid.
spy_captions() {
    stdbuf -oL xprop -spy -id "$1" _NET_WM_NAME 2>/dev/null |
        perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%d %s", time() * 1000, $_' >"$2" &
    spy_pid=$!
    # xprop prints the current caption first: from then on no change is missed.
    wait_for 30 test -s "$2" || fail "no caption from xprop"
}

# The shortest and the longest the recording can have lasted, in ms, from what was seen of it
# outside: its first frame came after the first key press ($2) and before the spy saw the
# first caption that counts a frame; its stop came after the second key press ($3) and before
# the spy saw the first caption after "Recording..." (the saving progress, or idle). On a busy
# machine keys and captions arrive late, which only widens the two bounds, never crosses them.
recording_bounds() {
    awk -v key1="$2" -v key2="$3" '
        !first && /Recording/ && / [1-9][0-9]* frames/ { first = $1 }
        first && !after && !/Recording/ { after = $1 }
        END { if (first && after) print key2 - first, after - key1 }' "$1"
}

# Sets shortest_ms and longest_ms from caption log $1 and key times $2 and $3, once the spy has
# logged the first caption after the recording.
take_recording_bounds() {
    caption_log=$1 first_key_ms=$2 last_key_ms=$3
    wait_for 30 eval \
        'bounds=$(recording_bounds "$caption_log" $first_key_ms $last_key_ms); [ -n "$bounds" ]' ||
        fail "no caption after the recording in $caption_log"
    shortest_ms=${bounds% *}
    longest_ms=${bounds#* }
}

# F1, at least $3 seconds of recording, F1; waits for out.gif in folder $2. Sets recording_ms,
# the time between the two key presses, and shortest_ms and longest_ms, the recording's bounds.
record() {
    spy_captions "$1" "$2/../captions.log"
    timed_press "$1" F1
    t0=$key_ms
    wait_for 30 caption_has "$1" "Recording" || fail "not recording: $(caption "$1")"
    wait_for 60 recorded_for "$1" "$3" || fail "recording stalled: $(caption "$1")"
    timed_press "$1" F1
    recording_ms=$((key_ms - t0))
    wait_for 120 caption_has "$1" "F1 to record" || fail "not idle after the stop: $(caption "$1")"
    [ -s "$2/out.gif" ] || fail "no out.gif"
    take_recording_bounds "$2/../captions.log" "$t0" "$key_ms"
    kill "$spy_pid"
}

# Closes window $1 with Alt+F4 and expects process $2 to end with exit code 0.
close_recorder() {
    press "$1" alt+F4
    wait_exit "$2" 120
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after closing"
}
