#!/bin/sh
# Builds the compilation as it was before the speed work: rekko-gif (natively) and rekko-gif.exe
# (MinGW-w64) from the commit below, into build/baseline/, for bench/compile_speed to time the
# current build against it in the same run. A baseline already built is kept.
#   bench/build-baseline.sh [native|windows]...   (default: both)
set -e
commit=d172bdd1ca0155121b9eb1c43c8dcff532099b61
root=$(cd "$(dirname "$0")/.." && pwd)
base="$root/build/baseline"
if [ ! -f "$base/src/CMakeLists.txt" ]; then
    rm -rf "$base/src" && mkdir -p "$base/src"
    git -C "$root" archive "$commit" | tar -x -C "$base/src"
fi
for kind in ${*:-native windows}; do
    case $kind in
    native) program=rekko-gif toolchain="" ;;
    windows) program=rekko-gif.exe toolchain="-DCMAKE_TOOLCHAIN_FILE=$base/src/cmake/mingw-w64-x86_64.cmake" ;;
    *) echo "build-baseline.sh: native or windows, not $kind" >&2; exit 2 ;;
    esac
    [ -x "$base/$kind/bin/$program" ] && continue
    cmake -S "$base/src" -B "$base/$kind" -DCMAKE_BUILD_TYPE=RelWithDebInfo $toolchain >/dev/null
    cmake --build "$base/$kind" --target rekko-gif -j "$(nproc)"
done
