# Sourced by the scripts that run a Windows program (path in $exe) under Wine: no debug
# output, no Mono or Gecko prompts, and the Wine prefix beside the program's build folder
# unless one is given.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${WINEPREFIX:=$(cd "$(dirname "$exe")/.." && pwd)/wineprefix}"
export WINEPREFIX
