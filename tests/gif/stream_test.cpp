#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_encoder.h"
#include "gif/sink_block.h"
#include "tests/gif/memory_sink.h"
#include "tests/gif/test_frames.h"

namespace {

std::vector<uint8_t> header_bytes(uint8_t width_lo, uint8_t width_hi, uint8_t height_lo,
                                  uint8_t height_hi) {
    return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, width_lo, width_hi, height_lo, height_hi,
            0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,     0x00,     0x00,      0x21,
            0xFF, 0x0B, 'N',  'E',  'T',  'S',  'C',      'A',      'P',       'E',
            '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00,     0x00};
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + from + count);
}

}  // namespace

TEST(gif_stream, a_tiny_gif_byte_for_byte) {
    // 2 × 1 at depth 1, one colour. The two-entry table keeps its packed byte 0x80, but the
    // minimum code size is 2: clear 4, index 1, index 1, clear 4, end 5, three bits each.
    const uint8_t pixels[] = {0x10, 0x20, 0x30, 0xEE, 0x10, 0x20, 0x30, 0x77};
    memory_sink sink;
    {
        gif_encoder encoder;
        ASSERT_TRUE(start_stream(encoder, sink, 2, 1));
        add_frame(encoder, pixels, 7, 1, false);
        finish_stream(encoder);
    }
    std::vector<uint8_t> expected = header_bytes(2, 0, 1, 0);
    const std::vector<uint8_t> frame = {
        0x21, 0xF9, 0x04, 0x05, 0x07, 0x00, 0x00, 0x00,        // graphic control, delay 7
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00,  // image at 0,0 size 2 × 1
        0x80,                                                  // local table of 2 entries
        0x00, 0x00, 0x00, 0x10, 0x20, 0x30,                    // entry 0 black, entry 1
        0x02, 0x02, 0x4C, 0x58, 0x00,                          // code size 2, one sub-block
        0x3B};
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(sink.bytes, expected);
    EXPECT_TRUE(sink.ok);
    EXPECT_EQ(sink.live_blocks, 0);
}

TEST(gif_stream, two_by_one_at_depth_8_starts_as_laid_out) {
    const uint8_t pixels[] = {255, 0, 0, 0, 0, 0, 255, 0};  // red, blue
    memory_sink sink;
    gif_encoder encoder;
    ASSERT_TRUE(start_stream(encoder, sink, 2, 1));
    add_frame(encoder, pixels, 0x1234, 8, false);
    finish_stream(encoder);

    ASSERT_GT(sink.bytes.size(), 38u + 18 + 768 + 1);
    EXPECT_EQ(slice(sink.bytes, 0, 38), header_bytes(2, 0, 1, 0));
    const std::vector<uint8_t> blocks = {0x21, 0xF9, 0x04, 0x05, 0x34, 0x12, 0x00, 0x00, 0x2C,
                                         0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x87};
    EXPECT_EQ(slice(sink.bytes, 38, 18), blocks);
    const std::vector<uint8_t> table = slice(sink.bytes, 56, 768);
    EXPECT_EQ(slice(table, 0, 3), (std::vector<uint8_t>{0, 0, 0}));
    // Two leaves: the lower one on the split channel (blue) is red and comes first.
    EXPECT_EQ(slice(table, 3, 6), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
    EXPECT_EQ(slice(table, 9, 759), std::vector<uint8_t>(759, 0));  // entries no leaf got
    EXPECT_EQ(sink.bytes[56 + 768], 0x08);
    EXPECT_EQ(sink.bytes.back(), 0x3B);
}

TEST(gif_stream, without_frames_it_is_the_header_and_the_trailer) {
    memory_sink sink;
    gif_encoder encoder;
    ASSERT_TRUE(start_stream(encoder, sink, 0x0123, 0x0201));
    finish_stream(encoder);
    std::vector<uint8_t> expected = header_bytes(0x23, 0x01, 0x01, 0x02);
    expected.push_back(0x3B);
    EXPECT_EQ(sink.bytes, expected);
}

TEST(gif_stream, the_delay_keeps_its_low_16_bits) {
    struct delay_case {
        uint32_t delay_cs;
        uint8_t low, high;
    };
    const delay_case cases[] = {{0, 0, 0}, {65535, 0xFF, 0xFF}, {65536, 0, 0}, {70000, 0x70, 0x11}};
    const uint8_t pixel[] = {1, 2, 3, 0};
    for (const delay_case& c : cases) {
        memory_sink sink;
        gif_encoder encoder;
        ASSERT_TRUE(start_stream(encoder, sink, 1, 1));
        add_frame(encoder, pixel, c.delay_cs, 4, false);
        EXPECT_EQ(sink.bytes[42], c.low) << c.delay_cs;
        EXPECT_EQ(sink.bytes[43], c.high) << c.delay_cs;
    }
}

TEST(gif_stream, sizes_a_gif_cannot_hold_are_refused_before_any_byte) {
    struct size_case {
        uint64_t width_px, height_px;
    };
    const size_case refused[] = {
        {0, 1}, {1, 0}, {0, 0}, {65536, 1}, {1, 65536}, {uint64_t{1} << 32, 1}, {65535, 65535}};
    for (const size_case& c : refused) {
        memory_sink sink;
        gif_encoder encoder;
        EXPECT_FALSE(start_stream(encoder, sink, c.width_px, c.height_px));
        EXPECT_TRUE(sink.bytes.empty());
        EXPECT_EQ(sink.live_blocks, 0);
    }
    memory_sink sink;
    gif_encoder encoder;
    EXPECT_FALSE(start_stream(encoder, sink, 0, 5));
    EXPECT_TRUE(start_stream(encoder, sink, 5, 5));  // a refused start leaves the encoder unused
    EXPECT_EQ(sink.bytes.size(), 38u);
}

TEST(gif_stream, every_buffer_goes_back_to_the_sink) {
    const frame_pixels frame = photo_frame(9, 7, 0);
    memory_sink sink;
    {
        gif_encoder encoder;
        ASSERT_TRUE(start_stream(encoder, sink, 9, 7));
        const int after_start = sink.live_blocks;
        EXPECT_GT(after_start, 0);
        add_frame(encoder, frame.data(), 1, 8, true);
        // The error buffer and the index plane, made once.
        EXPECT_EQ(sink.live_blocks, after_start + 2);
        add_frame(encoder, frame.data(), 1, 8, true);
        EXPECT_EQ(sink.live_blocks, after_start + 2);
    }  // not finished: still gives everything back
    EXPECT_EQ(sink.live_blocks, 0);
}

TEST(gif_stream, an_aligned_block_starts_at_its_alignment_and_goes_back_whole) {
    memory_sink sink;  // frees what it is given back: an address inside the block would fail
    for (const size_t alignment : {size_t{1}, size_t{16}, size_t{4096}}) {
        for (const size_t count : {size_t{1}, size_t{7}, size_t{10000}}) {
            SCOPED_TRACE(std::to_string(count) + " aligned to " + std::to_string(alignment));
            sink_block<uint8_t> block;
            block.obtain(sink, count, alignment);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % alignment, 0u);
            EXPECT_EQ(std::count(block.get(), block.get() + count, 0), static_cast<long>(count));
            std::memset(block.get(), 0xEE, count);  // all of it is the holder's (ASan checks)
            block.release();
            EXPECT_EQ(sink.live_blocks, 0);
        }
    }
}

TEST(gif_stream, after_a_failed_write_no_further_byte_reaches_the_sink) {
    const uint32_t w = 23, h = 17;
    std::vector<frame_pixels> frames;
    for (uint32_t t = 0; t < 3; ++t) {
        frames.push_back(photo_frame(w, h, t));
    }
    auto encode = [&](memory_sink& sink) {
        gif_encoder encoder;
        ASSERT_TRUE(start_stream(encoder, sink, w, h));
        for (const frame_pixels& frame : frames) {
            add_frame(encoder, frame.data(), 5, 6, false);
        }
        finish_stream(encoder);
    };
    memory_sink whole;
    encode(whole);
    const uint64_t size = whole.bytes.size();
    // Inside the signature, inside the header, in a colour table, in the image data, at the
    // trailer.
    for (uint64_t limit :
         {uint64_t{0}, uint64_t{5}, uint64_t{20}, uint64_t{100}, size / 2, size - 2, size - 1}) {
        memory_sink sink;
        sink.byte_limit = limit;
        encode(sink);
        EXPECT_FALSE(sink.ok) << limit;
        EXPECT_LE(sink.bytes.size(), limit);
        EXPECT_EQ(sink.bytes, slice(whole.bytes, 0, sink.bytes.size())) << limit;
        EXPECT_EQ(sink.live_blocks, 0);
    }
}

TEST(gif_stream, bytes_reach_the_sink_once_a_frame_or_64_kib) {
    // A file write costs a system call whatever its size: the header, each frame and the
    // trailer go out in one write each, a frame longer than 64 KiB in 64 KiB pieces.
    const uint32_t w = 400, h = 300;  // noise at depth 8: over 64 KiB a frame
    memory_sink sink;
    gif_encoder encoder;
    ASSERT_TRUE(start_stream(encoder, sink, w, h));
    EXPECT_EQ(sink.write_calls, 1u);
    const frame_pixels small = screen_frame(w, h, 1);
    for (const frame_pixels* frame : {&small, &small}) {
        const uint64_t calls = sink.write_calls;
        const uint64_t bytes = sink.written;
        add_frame(encoder, frame->data(), 5, 8, false);
        EXPECT_LT(sink.written - bytes, 65536u);
        EXPECT_EQ(sink.write_calls - calls, 1u);
    }
    const uint64_t calls = sink.write_calls;
    const uint64_t bytes = sink.written;
    add_frame(encoder, photo_frame(w, h, 1).data(), 5, 8, false);
    EXPECT_GT(sink.written - bytes, 65536u);
    EXPECT_EQ(sink.write_calls - calls, (sink.written - bytes + 65535) / 65536);
    finish_stream(encoder);
    EXPECT_EQ(sink.write_calls - calls, (sink.written - bytes - 1 + 65535) / 65536 + 1);
    EXPECT_TRUE(sink.ok);
}
