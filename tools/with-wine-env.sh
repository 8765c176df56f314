#!/bin/sh
# Runs a command (wineboot, wineserver, ctest, wine PROGRAM ...) in the Wine environment of
# tools/wine-env.sh, with the build's Wine prefix, build/windows/wineprefix, unless WINEPREFIX
# is set.
: "${WINEPREFIX:=$(cd "$(dirname "$0")/.." && pwd)/build/windows/wineprefix}"
. "$(dirname "$0")/wine-env.sh"
exec "$@"
