#!/bin/sh
# The Windows programs in one folder, started under Wine as a user starts them: rekko-gif.exe
# tells its version, and uRekko.exe, started from another current folder, shows its idle frame
# and ends with exit code 0 when closed.
#
# Usage: start_programs.sh FOLDER VERSION
set -u
folder=$(cd "$1" && pwd)
version=$2

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../../tools/with-xvfb.sh" sh "$0" "$@"
fi
exe=$folder/uRekko.exe
. "$(dirname "$0")/../../tools/wine-env.sh"
. "$(dirname "$0")/../../tools/recorder-drive.sh"

work=$(mktemp -d /tmp/rekko-start.XXXXXX)
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

said=$(wine "$folder/rekko-gif.exe" --version | tr -d '\r')
[ "$said" = "rekko-gif $version" ] || fail "rekko-gif --version said: $said"

mkdir -p "$work/elsewhere" "$work/ini"
cd "$work/elsewhere" || fail "no folder to start from"
start_recorder "$work/ini"
close_recorder "$window" "$pid"
pid=""
[ -s "$work/ini/uRekko.ini" ] || fail "no settings written on closing"
echo "started from $folder: rekko-gif $version, uRekko idle and closed with exit code 0"
