// Random frames at a random size and depth, dithered or not, with random delays, through the
// compact stream's encoder. giflib must read every stream whole, with one image for each run
// of frames the changed pixels and the delay sums call for, each over the bounding box of its
// changed pixels with the summed delay; unchanged pixels transparent, and without dithering
// every changed pixel coded, and coded exactly where the changed colours fit the palette;
// drawing the images over each other must give the encoder's displayed image.
//
// Input: width, height, then depth (bits 0-2, plus 1), dither (bit 3) and frames (bits 4-6,
// plus 1), then a byte per frame for its delay (below 0x80: byte + 1 hundredths; else
// 65535 - (byte - 0x80), so that sums pass the 16-bit field), then the frames (fuzz_frames.h).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_frames.h"
#include "tests/gif/compact_expectations.h"
#include "tests/gif/encoding.h"
#include "tests/support/giflib_reader.h"

namespace {

// Whether the changed pixels of `now` against `before` (all of them without one) have no more
// colours than the palette holds beside the transparent index.
bool changed_colours_fit(const frame_pixels& now, const frame_pixels* before, uint32_t depth) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < now.size(); i += 4) {
        if (before != nullptr && same_rgb(&now[i], &(*before)[i])) {
            continue;
        }
        const uint32_t colour = static_cast<uint32_t>(now[i] << 16 | now[i + 1] << 8 | now[i + 2]);
        if (std::find(seen.begin(), seen.end(), colour) == seen.end()) {
            seen.push_back(colour);
        }
    }
    return seen.size() <= (size_t{1} << depth) - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const uint32_t width_px = 1 + data[0] % max_side_px;
    const uint32_t height_px = 1 + data[1] % max_side_px;
    const uint32_t depth = 1 + (data[2] & 7);
    const bool dither = (data[2] & 8) != 0;
    const uint32_t count = 1 + (data[2] >> 4 & 7);
    byte_source in(data + 3, size - 3);
    std::vector<uint32_t> delays;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t b = in.next();
        delays.push_back(b < 0x80 ? b + 1u : 65535u - (b - 0x80u));
    }
    const std::vector<frame_pixels> frames = make_frames(in, width_px, height_px, count);

    const encoded_run run = encode_compact(frames, delays, width_px, height_px, depth, dither);
    FUZZ_CHECK(run.ok && run.shown_after.size() == count);
    FUZZ_CHECK(check_code_streams(run.bytes).empty());
    const decoded_gif gif = read_with_giflib(run.bytes);
    FUZZ_CHECK(gif.ok);
    FUZZ_CHECK(gif.width == static_cast<int>(width_px) &&
               gif.height == static_cast<int>(height_px));
    const std::vector<expected_image> expected =
        expected_images(frames, delays, width_px, height_px);
    FUZZ_CHECK(gif.loops_for_ever && gif.images.size() == expected.size());
    const std::vector<std::vector<uint8_t>> shown = composite_frames(gif);
    size_t encoded = 0;  // the frame whose source the next image is compared with
    for (size_t i = 0; i < expected.size(); ++i) {
        const decoded_image& image = gif.images[i];
        const expected_image& e = expected[i];
        FUZZ_CHECK((box{image.left, image.top, image.width, image.height}) == e.area);
        FUZZ_CHECK(image.delay_cs == static_cast<int>(e.delay_cs));
        FUZZ_CHECK(image.disposal == 1 && image.transparent_index == 0 && !image.interlaced);
        const size_t entries = image.colour_map.size() / 3;
        FUZZ_CHECK(entries >= 2 && entries <= (size_t{1} << depth) &&
                   (entries & (entries - 1)) == 0);
        FUZZ_CHECK(image.colour_map[0] == 0 && image.colour_map[1] == 0 &&
                   image.colour_map[2] == 0);
        FUZZ_CHECK(shown[i] == run.shown_after[e.last_frame]);
        if (e.blank) {
            FUZZ_CHECK(image.indices == std::vector<uint8_t>{0});
            continue;
        }
        const frame_pixels& now = frames[e.last_frame];
        const frame_pixels* before = i == 0 ? nullptr : &frames[encoded];
        const bool exact = !dither && changed_colours_fit(now, before, depth);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int px = image.left + x, py = image.top + y;
                const uint8_t* source = pixel_at(now, width_px, height_px, px, py);
                const bool changed =
                    before == nullptr ||
                    !same_rgb(source, pixel_at(*before, width_px, height_px, px, py));
                const uint8_t index = image.indices[static_cast<size_t>(y) * image.width + x];
                FUZZ_CHECK(changed || index == 0);
                FUZZ_CHECK(!changed || dither || index != 0);
                const size_t at = (static_cast<size_t>(py) * width_px + px) * 3;
                FUZZ_CHECK(!changed || !exact || same_rgb(&shown[i][at], source));
            }
        }
        encoded = e.last_frame;
    }
    return 0;
}
