// Random frames at a random size and depth, dithered or not, through the GIF encoder. giflib
// must read every stream whole (each code stream to its end code) with the header, loop,
// control and image blocks as written, and drawing the decoded images over each other (disposal
// 1, index 0 transparent) must give the encoder's displayed image after every frame. Without
// dithering, a frame whose changed pixels have no more colours than the palette holds comes
// back exactly.
//
// Input: width, height, then depth (bits 0-2, plus 1), dither (bit 3) and frames (bits 4-5,
// plus 1), then the frames (fuzz_frames.h).
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_frames.h"
#include "tests/fuzz/palette_fit.h"
#include "tests/gif/encoding.h"
#include "tests/gif/memory_sink.h"
#include "tests/support/giflib_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const uint32_t width_px = 1 + data[0] % max_side_px;
    const uint32_t height_px = 1 + data[1] % max_side_px;
    const uint32_t depth = 1 + (data[2] & 7);
    const bool dither = (data[2] & 8) != 0;
    const uint32_t count = 1 + (data[2] >> 4 & 3);
    byte_source in(data + 3, size - 3);
    const std::vector<frame_pixels> frames = make_frames(in, width_px, height_px, count);

    static memory_sink sink;
    sink.reuse_blocks = true;
    const encoded_run run = encode_frames(frames, width_px, height_px, depth, dither, sink);
    FUZZ_CHECK(run.ok && run.shown_after.size() == count);
    FUZZ_CHECK(check_code_streams(run.bytes).empty());
    const decoded_gif gif = read_with_giflib(run.bytes);
    FUZZ_CHECK(gif.ok);
    FUZZ_CHECK(gif.width == static_cast<int>(width_px) &&
               gif.height == static_cast<int>(height_px));
    FUZZ_CHECK(gif.loops_for_ever && gif.images.size() == count);
    for (size_t k = 0; k < count; ++k) {
        const decoded_image& image = gif.images[k];
        FUZZ_CHECK(image.left == 0 && image.top == 0 && !image.interlaced);
        FUZZ_CHECK(image.width == static_cast<int>(width_px) &&
                   image.height == static_cast<int>(height_px));
        FUZZ_CHECK(image.colour_map.size() == (size_t{3} << depth));
        FUZZ_CHECK(image.colour_map[0] == 0 && image.colour_map[1] == 0 &&
                   image.colour_map[2] == 0);
        FUZZ_CHECK(image.disposal == 1 && image.transparent_index == 0);
        FUZZ_CHECK(image.delay_cs == static_cast<int>(k + 1));
    }
    const std::vector<std::vector<uint8_t>> shown = composite_frames(gif);
    for (size_t k = 0; k < count; ++k) {
        FUZZ_CHECK(shown[k] == run.shown_after[k]);
        if (!dither) {
            const std::vector<uint8_t> source = top_down_rgb(frames[k].data(), width_px, height_px);
            const std::vector<uint8_t>* before = k == 0 ? nullptr : &run.shown_after[k - 1];
            if (changed_colours_fit(source, before, depth)) {
                FUZZ_CHECK(run.shown_after[k] == source);
            }
        }
    }
    return 0;
}
