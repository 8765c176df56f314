// Frames made from a fuzzer's bytes: k (a byte, modulo 17) and k colours of red, green, blue,
// then with k > 0 one byte a pixel: below 0x20 it keeps the pixel of the frame before, else it
// is colour (byte mod k); with k = 0 three bytes of red, green, blue. The bytes go round again
// when they run out. The ignored fourth byte of a pixel gets junk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/gif/test_frames.h"

class byte_source final {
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

inline std::vector<frame_pixels> make_frames(byte_source& in, uint32_t width_px, uint32_t height_px,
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
