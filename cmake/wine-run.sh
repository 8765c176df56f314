#!/bin/sh
# Runs a Windows program under Wine, in the environment of tools/wine-env.sh.
exe=$1
. "$(dirname "$0")/../tools/wine-env.sh"
exec wine "$@"
