#!/bin/sh
# Runs a Windows program under Wine without Mono or Gecko prompts.
# WINEPREFIX defaults to a prefix inside the build folder of the program.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "$WINEPREFIX" ]; then
    dir=$(cd "$(dirname "$1")/.." && pwd)
    export WINEPREFIX="$dir/wineprefix"
fi
exec wine "$@"
