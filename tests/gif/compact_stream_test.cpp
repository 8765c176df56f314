#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/compact_encoder.h"
#include "tests/gif/memory_sink.h"

TEST(compact_stream, a_tiny_stream_byte_for_byte) {
    // 3 × 2 at depth 8: white, then the top right pixel red, then that again. Rows bottom-up:
    // the top right pixel is the last in memory.
    std::vector<uint8_t> white(3 * 2 * 4, 0xFF);
    std::vector<uint8_t> red_corner = white;
    red_corner[5 * 4 + 1] = 0;
    red_corner[5 * 4 + 2] = 0;
    memory_sink sink;
    {
        compact_encoder encoder;
        ASSERT_TRUE(start_compact_stream(encoder, sink, 3, 2));
        add_compact_frame(encoder, white.data(), 5, 8, false);
        add_compact_frame(encoder, red_corner.data(), 7, 8, false);
        add_compact_frame(encoder, red_corner.data(), 4, 8, false);
        finish_compact_stream(encoder);
    }
    const std::vector<uint8_t> expected = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00,  // GIF89a, 3 × 2
        0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,        // screen, global table
        0x21, 0xFF, 0x0B, 'N',  'E',  'T',  'S',  'C',  'A',  'P',
        'E',  '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00,  // loop for ever
        0x21, 0xF9, 0x04, 0x05, 0x05, 0x00, 0x00, 0x00,        // delay 5
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00,  // the whole frame
        0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,              // two entries: 0 and white
        0x02, 0x03, 0x8C, 0x4F, 0x05, 0x00,                    // codes 4 1 6 7, 4 (4 bits), 5
        0x21, 0xF9, 0x04, 0x05, 0x0B, 0x00, 0x00, 0x00,        // delay 7 + 4
        0x2C, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,  // 1 × 1 at (2, 0)
        0x80, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00,              // two entries: 0 and red
        0x02, 0x02, 0x0C, 0x0B, 0x00,                          // codes 4 1 4 5
        0x3B};
    EXPECT_EQ(sink.bytes, expected);
    EXPECT_TRUE(sink.ok);
    EXPECT_EQ(sink.live_blocks, 0);
}

TEST(compact_stream, colour_tables_hold_the_entries_made_and_no_more) {
    struct {
        uint64_t entries;
        uint32_t bits;
    } const cases[] = {{0, 1}, {1, 1}, {2, 2},   {3, 2},   {4, 3},
                       {7, 3}, {8, 4}, {127, 7}, {128, 8}, {255, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(compact_table_bits(c.entries), c.bits) << c.entries;
    }
}
