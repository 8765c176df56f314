// Random frames at a random size and depth, dithered or not, through the GIF encoder. giflib
// must read every stream whole (each code stream to its end code) with the header, loop,
// control and image blocks as written, and drawing the decoded images over each other (disposal
// 1, index 0 transparent) must give the encoder's displayed image after every frame. Without
// dithering, a frame whose changed pixels have no more colours than the palette holds comes
// back exactly.
//
// Input: width, height, then depth (bits 0-2, plus 1), dither (bit 3) and frames (bits 4-5,
// plus 1), then k (a byte, modulo 17) and k colours of red, green, blue. With k > 0 every pixel
// takes one byte: below 0x20 it keeps the pixel of the frame before, else it is colour
// (byte mod k); with k = 0 it takes three bytes of red, green, blue. The bytes go round again
// when they run out. The ignored fourth byte of a pixel gets junk.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/palette_fit.h"
#include "tests/gif/encoding.h"
#include "tests/gif/giflib_reader.h"
#include "tests/gif/memory_sink.h"

namespace {

class byte_source {
  public:
    byte_source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next() {
        if (size_ == 0) {
            return 0;
        }
        if (at_ == size_) {
            at_ = 0;
        }
        return data_[at_++];
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr uint32_t max_side_px = 16;  // small frames keep the runs many

std::vector<frame_pixels> make_frames(byte_source& in, uint32_t width_px, uint32_t height_px,
                                      uint32_t count) {
    const uint32_t k = in.next() % 17;
    std::vector<uint8_t> colours;
    for (uint32_t i = 0; i < k * 3; ++i) {
        colours.push_back(in.next());
    }
    const size_t pixels = static_cast<size_t>(width_px) * height_px;
    std::vector<frame_pixels> frames;
    for (uint32_t f = 0; f < count; ++f) {
        frame_pixels frame(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            uint8_t* p = &frame[i * 4];
            const uint8_t b = in.next();
            if (k == 0) {
                p[0] = b;
                p[1] = in.next();
                p[2] = in.next();
            } else if (b < 0x20 && f > 0) {
                std::memcpy(p, &frames.back()[i * 4], 3);
            } else {
                std::memcpy(p, &colours[(b % k) * 3], 3);
            }
            p[3] = static_cast<uint8_t>(b * 7 + 1);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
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
