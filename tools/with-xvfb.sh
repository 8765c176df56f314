#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb on a free display number;
# the server is stopped by its PID when the command ends, also on failure.
# XVFB_SCREEN sets the screen (default 1280x1024x24).
# Xvfb picks the number itself (-displayfd) and writes it once it accepts clients, so two runs
# started at the same moment never share a display.
number_file=$(mktemp)
trap 'rm -f "$number_file"' EXIT
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$number_file" \
    >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; rm -f "$number_file"' EXIT INT TERM
i=0
until [ -s "$number_file" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 $xvfb_pid 2>/dev/null; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$number_file")" "$@"
