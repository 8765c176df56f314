#!/bin/sh
# Records the bench's capture folders: real X11 programs on a private Xvfb, grabbed by ffmpeg's
# x11grab at the recorder's default 100 grabs per second and turned into capture folders (frame
# files and index.txt) by capture-from-raw, so they are what the recorder would have kept.
#   bench/make-captures.sh BIN_DIR OUT_DIR
# Scenes: "editor" (typing and paging in xedit), "desktop" (a photo-like wallpaper, clocks,
# eyes following the pointer, a calculator in use, a window dragged about), "notepad" (typing in
# Wine's Notepad: the look of a Windows program), "video" (a video player's moving picture,
# every pixel changing), "desktop_720" (a busy photo-like desktop of 1280x720 at 25 grabs a
# second) and "desktop_1080" (the same at 1920x1080 with a video in a corner, 10 grabs a second
# for 36 seconds: over 300 frames). A scene already recorded is kept.
set -e
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# ffmpeg grabs the screen here and is one of the tools compared; the tests do not need it.
"$here/../tools/install-deps.sh" ffmpeg

for scene in editor desktop notepad video desktop_720 desktop_1080; do
    if [ -s "$out/$scene/index.txt" ]; then
        continue
    fi
    rm -rf "${out:?}/$scene" && mkdir -p "$out/$scene"
    echo "recording $scene"
    XVFB_SCREEN=1920x1080x24 "$here/../tools/with-xvfb.sh" sh "$here/scenes.sh" "$scene" "$bin" "$out"
done
