#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gif/lzw_coder.h"
#include "tests/gif/memory_sink.h"
#include "tests/gif/reference_gif.h"

namespace {

using code_list = std::vector<std::pair<uint32_t, uint32_t>>;  // code, width in bits

// The data bytes of the sub-blocks; checks that every sub-block but the last is full and
// that the terminator ends the data.
std::vector<uint8_t> join_sub_blocks(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> data;
    size_t at = 0;
    while (at < stream.size() && stream[at] != 0) {
        const size_t length = stream[at];
        EXPECT_LE(at + 1 + length, stream.size());
        data.insert(data.end(), stream.begin() + at + 1, stream.begin() + at + 1 + length);
        at += 1 + length;
        if (at < stream.size() && stream[at] != 0) {
            EXPECT_EQ(length, 255u) << "a short sub-block before the last";
        }
    }
    EXPECT_EQ(at + 1, stream.size()) << "the terminator must end the data";
    return data;
}

// Reads the data as the given widths say, least significant bit first; the bits after the
// last code must be zero padding to the byte boundary.
code_list read_codes(const std::vector<uint8_t>& data, const code_list& widths_from) {
    code_list codes;
    uint64_t bit = 0;
    for (const auto& [expected, width] : widths_from) {
        uint32_t code = 0;
        for (uint32_t k = 0; k < width && bit / 8 < data.size(); ++k, ++bit) {
            code |= ((data[bit / 8] >> (bit % 8)) & 1u) << k;
        }
        codes.emplace_back(code, width);
    }
    EXPECT_EQ((bit + 7) / 8, data.size()) << "bytes beyond the end code";
    if (bit % 8 != 0) {
        EXPECT_EQ(data.back() >> (bit % 8), 0) << "padding bits must be zero";
    }
    return codes;
}

// One row per index, coded top row first: row 0 of `top_down` goes last in memory.
std::vector<uint8_t> coded_stream(const std::vector<std::vector<uint8_t>>& top_down,
                                  uint32_t depth) {
    const uint64_t height = top_down.size();
    const uint64_t width = top_down[0].size();
    std::vector<uint8_t> image(width * height);
    for (uint64_t y = 0; y < height; ++y) {
        for (uint64_t x = 0; x < width; ++x) {
            image[(height - 1 - y) * width + x] = top_down[y][x];
        }
    }
    memory_sink sink;
    lzw_dictionary dictionary;
    dictionary.obtain(sink);
    write_image_data(sink, dictionary, image.data(), width, width, height, depth);
    return sink.bytes;
}

// Indices in which no two neighbours form the same pair twice: a, a+1, a, a+2, ..., a, 255,
// a+1, a+2, ... So every step adds a dictionary entry and sends one index as its code.
std::vector<uint8_t> unrepeated_pairs(size_t count) {
    std::vector<uint8_t> indices;
    for (int a = 0; a < 256 && indices.size() < count; ++a) {
        for (int b = a + 1; b < 256 && indices.size() < count; ++b) {
            indices.push_back(static_cast<uint8_t>(a));
            if (indices.size() < count) {
                indices.push_back(static_cast<uint8_t>(b));
            }
        }
    }
    return indices;
}

code_list with_width(const std::vector<uint8_t>& codes, uint32_t width) {
    code_list list;
    for (uint8_t code : codes) {
        list.emplace_back(code, width);
    }
    return list;
}

code_list operator+(code_list a, const code_list& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct lzw_case {
    std::string name;
    uint32_t depth;
    std::vector<std::vector<uint8_t>> rows;  // top row first
    code_list codes;
};

}  // namespace

TEST(lzw_coder, small_code_streams) {
    const std::vector<uint8_t> run_of_255 = unrepeated_pairs(255);
    std::vector<uint8_t> first_254(run_of_255.begin(), run_of_255.end() - 1);
    const lzw_case cases[] = {
        {"depth 1 codes as depth 2: clear 4, end 5, 3 bits",
         1,
         {{1, 1}},
         {{4, 3}, {1, 3}, {1, 3}, {4, 3}, {5, 3}}},
        {"closing clear one bit wider once the decoder's next code reaches 2^s",
         1,
         {{1, 0, 1}},
         {{4, 3}, {1, 3}, {0, 3}, {1, 3}, {4, 4}, {5, 3}}},
        {"a repeated pair goes out as one code",
         2,
         {{1, 2, 1, 2}},
         {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {4, 4}, {5, 3}}},
        {"top row first; 4 bits right after code 8 is assigned",
         2,
         {{3, 0}, {1, 2}},
         {{4, 3}, {3, 3}, {0, 3}, {1, 3}, {2, 4}, {4, 4}, {5, 3}}},
        {"one pixel at depth 8", 8, {{7}}, {{256, 9}, {7, 9}, {256, 9}, {257, 9}}},
        {"depth 8: after code 511, the closing clear is 10 bits",
         8,
         {run_of_255},
         code_list{{256, 9}} + with_width(run_of_255, 9) + code_list{{256, 10}, {257, 9}}},
        {"depth 8: after code 510, it stays 9 bits",
         8,
         {first_254},
         code_list{{256, 9}} + with_width(first_254, 9) + code_list{{256, 9}, {257, 9}}},
    };
    for (const lzw_case& c : cases) {
        const std::vector<uint8_t> data = join_sub_blocks(coded_stream(c.rows, c.depth));
        EXPECT_EQ(read_codes(data, c.codes), c.codes) << c.name;
    }
}

TEST(lzw_coder, code_widths_grow_after_512_and_the_dictionary_restarts_after_4095) {
    // Emission j sends index j and assigns code 257 + j: 9 bits up to j = 255 (code 512),
    // then 10, 11 from j = 768, 12 from j = 1792; j = 3838 assigns 4095, and a 12-bit clear
    // code follows at once. Then 9 bits again.
    const size_t count = 3838 + 300;
    const std::vector<uint8_t> indices = unrepeated_pairs(count);
    code_list expected = {{256, 9}};
    for (size_t j = 1; j <= 3838; ++j) {
        const uint32_t width = j <= 255 ? 9 : j <= 767 ? 10 : j <= 1791 ? 11 : 12;
        expected.emplace_back(indices[j - 1], width);
    }
    expected.emplace_back(256, 12);
    for (size_t j = 1; j <= 300; ++j) {  // 299 more emissions, then the pending index
        expected.emplace_back(indices[3838 + j - 1], j <= 255 ? 9 : 10);
    }
    expected.emplace_back(256, 10);
    expected.emplace_back(257, 9);

    const std::vector<uint8_t> stream = coded_stream({indices}, 8);
    EXPECT_EQ(read_codes(join_sub_blocks(stream), expected), expected);
}

TEST(lzw_coder, restarted_dictionaries_forget_old_strings) {
    // The same frame coded 40 times through one dictionary comes out the same every time.
    const std::vector<std::vector<uint8_t>> rows = {{1, 2, 1, 2, 1, 2, 1, 2},
                                                    {2, 1, 2, 1, 1, 1, 1, 1}};
    std::vector<uint8_t> image(8 * 2);
    for (size_t i = 0; i < 16; ++i) {
        image[i] = rows[1 - i / 8][i % 8];
    }
    memory_sink first;
    lzw_dictionary dictionary;
    dictionary.obtain(first);
    write_image_data(first, dictionary, image.data(), 8, 8, 2, 2);
    for (int k = 0; k < 40; ++k) {
        memory_sink again;
        write_image_data(again, dictionary, image.data(), 8, 8, 2, 2);
        ASSERT_EQ(again.bytes, first.bytes) << k;
    }
    EXPECT_EQ(first.bytes, coded_stream(rows, 2));
}

TEST(lzw_coder, runs_of_zeros_code_as_the_plain_coder_does) {
    // Bursts of noise between runs of index 0 of all lengths, across rows: dictionaries fill
    // up and start again inside runs as well as outside.
    std::mt19937 random(12345);
    for (uint32_t depth : {1u, 2u, 5u, 8u}) {
        for (int round = 0; round < 3; ++round) {
            std::vector<uint8_t> indices;
            while (indices.size() < 150000) {
                const uint32_t noise = random() % 3000;
                for (uint32_t i = 0; i < noise; ++i) {
                    indices.push_back(static_cast<uint8_t>(random() % (1u << depth)));
                }
                const uint32_t zeros = 1u << (random() % 16);
                indices.insert(indices.end(), zeros + random() % zeros, 0);
            }
            const size_t width = 257;
            std::vector<std::vector<uint8_t>> rows;
            for (size_t at = 0; at + width <= indices.size(); at += width) {
                rows.emplace_back(indices.begin() + at, indices.begin() + at + width);
            }
            indices.resize(rows.size() * width);
            EXPECT_TRUE(coded_stream(rows, depth) == reference_image_data(indices, depth))
                << "depth " << depth << " round " << round;
        }
    }
}
