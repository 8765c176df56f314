#!/bin/sh
# Our GIFs as other programs show them: each capture folder compiled by rekko-gif in default,
# dithered and compact mode, then decoded frame by frame by Chromium (headless, its own GIF
# decoder), ImageMagick and ffmpeg, and compared with giflib's decoding (frame_hashes): the same
# pixels in every frame and, in Chromium, the same delays. Exits 1 when any differs.
#   tests/decoders/check-decoders.sh BIN_DIR FOLDER...
# ImageMagick is left out for a GIF of over 60 million pixels in all: Debian's policy gives its
# pixel cache 1 GiB of disk, and it fails part-way beyond that.
set -e
bin=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
work="$here/../../build/decoders"

"$here/../../tools/install-deps.sh" chromium ffmpeg imagemagick

rm -rf "$work" && mkdir -p "$work/gifs"
for folder in "$@"; do
    for mode in default dither compact; do
        options=""
        [ "$mode" = default ] || options="--$mode"
        "$bin/rekko-gif" $options -o "$work/gifs/$(basename "$folder")_$mode.gif" "$folder" 2>/dev/null
    done
done
cd "$work"
ls gifs > gifs.txt
cp "$here/decode_page.html" .

python3 "$here/page_server.py" > port.txt &
server=$!
deadline=$(($(date +%s) + 10))
while [ ! -s port.txt ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.2; done
# The sandbox cannot start as root; the page only reads files of this folder.
chromium --headless=new --no-sandbox --disable-gpu --user-data-dir="$work/chromium-profile" \
    "http://127.0.0.1:$(cat port.txt)/decode_page.html" > chromium.log 2>&1 &
browser=$!
deadline=$(($(date +%s) + 1800))
while [ ! -f results/all-done.txt ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 1; done
kill "$browser" "$server" 2>/dev/null || true

verdict() {  # verdict EXPECTED ACTUAL
    if cmp -s "$1" "$2"; then echo same; else echo DIFFERS; fi
}
failed=0
for gif in $(cat gifs.txt); do
    "$bin/frame_hashes" "gifs/$gif" > giflib.txt
    read -r width height frames < giflib.txt
    tail -n +2 giflib.txt | cut -d' ' -f2 > giflib_pixels.txt
    chromium_said=$(verdict giflib.txt "results/$gif.txt")
    ffmpeg -v error -i "gifs/$gif" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -y frames.rgb
    "$bin/frame_hashes" --raw "$width" "$height" frames.rgb > ffmpeg.txt
    ffmpeg_said=$(verdict giflib_pixels.txt ffmpeg.txt)
    if [ $((width * height * frames)) -le 60000000 ]; then
        convert "gifs/$gif" -coalesce -background black -alpha remove -depth 8 rgb:frames.rgb
        "$bin/frame_hashes" --raw "$width" "$height" frames.rgb > imagemagick.txt
        imagemagick_said=$(verdict giflib_pixels.txt imagemagick.txt)
    else
        imagemagick_said="left out"
    fi
    rm -f frames.rgb
    echo "$gif ($width x $height, $frames frames): chromium $chromium_said, ffmpeg $ffmpeg_said, imagemagick $imagemagick_said"
    case "$chromium_said $ffmpeg_said $imagemagick_said" in *DIFFERS*) failed=1 ;; esac
done
exit $failed
