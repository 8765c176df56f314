#!/bin/sh
# Installs Debian packages when any is missing: those named, without the packages they
# recommend, or with no name the ones the build, the tests and the demo need.
#   tools/install-deps.sh [PACKAGE...]
set -e
recommends=""
if [ $# -gt 0 ]; then
    packages="$*"
    recommends="--no-install-recommends"
else
    packages="cmake make g++ clang libclang-rt-14-dev lld llvm-14
g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
python3 python3-pefile
wine wine64 xvfb xdotool x11-apps x11-utils imagemagick
googletest libgtest-dev libbenchmark-dev libgif-dev"
fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $recommends $missing
