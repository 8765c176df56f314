#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
set -e
packages="cmake make g++ clang libclang-rt-14-dev lld llvm-14
g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
python3 python3-pefile
wine wine64 xvfb xdotool x11-apps x11-utils imagemagick
googletest libgtest-dev libbenchmark-dev libgif-dev"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
