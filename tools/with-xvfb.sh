#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb on a free display number;
# the server is stopped by its PID when the command ends, also on failure.
# XVFB_SCREEN sets the screen (default 1280x1024x24).
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null' EXIT INT TERM
i=0
until [ -e "/tmp/.X11-unix/X$n" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 $xvfb_pid 2>/dev/null; then
        echo "Xvfb did not start on :$n" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=":$n" "$@"
