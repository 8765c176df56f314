#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gif/capture_format.h"

namespace {

uint32_t u32_at(const std::string& image, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, image.data() + at, 4);  // little-endian hosts only
    return value;
}

std::vector<index_line> read_all(const std::string& text) {
    std::vector<index_line> lines;
    index_reader reader(text);
    index_line line;
    while (reader.next(line)) {
        lines.push_back(line);
    }
    EXPECT_TRUE(reader.at_end());
    return lines;
}

}  // namespace

TEST(capture_format, frame_names_grow_a_fifth_digit_past_9999) {
    EXPECT_EQ(frame_file_name(0), "frame-0000.bmp");
    EXPECT_EQ(frame_file_name(42), "frame-0042.bmp");
    EXPECT_EQ(frame_file_name(9999), "frame-9999.bmp");
    EXPECT_EQ(frame_file_name(10000), "frame-10000.bmp");
}

TEST(capture_format, index_tail_is_two_spaces_the_microseconds_and_lf) {
    EXPECT_EQ(index_tail(33400), "  33400\n");
    EXPECT_EQ(index_tail(0), "  0\n");
    EXPECT_EQ(index_tail(5000000000u), "  5000000000\n");
}

TEST(capture_format, frame_image_has_the_grabbers_54_byte_header) {
    std::string image;
    prepare_frame_image(image, 3, 2);
    ASSERT_EQ(image.size(), 54u + 3 * 2 * 4);
    const std::string expected_header(
        "BM"
        "\x4E\x00\x00\x00"   // file size 78
        "\x00\x00\x00\x00"   // reserved
        "\x36\x00\x00\x00"   // pixel offset 54
        "\x28\x00\x00\x00"   // info header size 40
        "\x03\x00\x00\x00"   // width 3
        "\x02\x00\x00\x00"   // height 2: bottom-up
        "\x01\x00\x20\x00"   // 1 plane, 32 bits
        "\x00\x00\x00\x00",  // BI_RGB
        34);
    EXPECT_EQ(image.substr(0, 34), expected_header);
    EXPECT_EQ(image.substr(34), std::string(20 + 24, '\0'));

    int32_t width = 0, height = 0;
    EXPECT_TRUE(frame_size_from_header(image.substr(0, 54), width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

TEST(capture_format, an_equal_size_keeps_the_buffer_and_growth_is_zero_filled) {
    std::string image;
    prepare_frame_image(image, 2, 2);
    image[60] = 'p';  // a pixel GetDIBits filled
    const char* buffer = image.data();
    prepare_frame_image(image, 2, 2);
    EXPECT_EQ(image.data(), buffer);
    EXPECT_EQ(image[60], 'p');

    prepare_frame_image(image, 4, 3);
    EXPECT_EQ(u32_at(image, 2), 54u + 4 * 3 * 4);
    EXPECT_EQ(u32_at(image, 18), 4u);
    EXPECT_EQ(image.substr(54 + 16), std::string(4 * 3 * 4 - 16, '\0'));
}

TEST(capture_format, only_the_grabbers_kind_of_header_gives_a_frame_size) {
    std::string good;
    prepare_frame_image(good, 5, 7);
    good.resize(54);
    struct {
        size_t at;
        char value;
    } const breaks[] = {
        {0, 'X'},      // signature
        {10, 0x37},    // pixel offset
        {14, 0x0C},    // info header size
        {28, 0x18},    // 24 bits
        {30, 0x03},    // BI_BITFIELDS
        {25, '\xFF'},  // negative height: top-down
    };
    for (const auto& b : breaks) {
        std::string header = good;
        header[b.at] = b.value;
        int32_t width = 0, height = 0;
        EXPECT_FALSE(frame_size_from_header(header, width, height)) << "byte " << b.at;
    }
    int32_t width = 0, height = 0;
    EXPECT_FALSE(frame_size_from_header(good.substr(0, 53), width, height));
}

TEST(capture_format, index_lines_read_alike_with_lf_crlf_blanks_and_no_final_lf) {
    const std::vector<index_line> plain =
        read_all("frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0004.bmp  100100\n");
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[2].name, "frame-0004.bmp");
    EXPECT_EQ(plain[2].duration_us, 100100u);

    const char* const variants[] = {
        "frame-0000.bmp  33400\r\nframe-0001.bmp  33300\r\nframe-0004.bmp  100100\r\n",
        "   frame-0000.bmp   33400\n\tframe-0001.bmp\t33300 \nframe-0004.bmp  100100",
        "frame-0000.bmp 33400\v\f\nframe-0001.bmp  33300\nframe-0004.bmp  100100\r",
    };
    for (const char* text : variants) {
        const std::vector<index_line> lines = read_all(text);
        ASSERT_EQ(lines.size(), plain.size()) << text;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].name, plain[i].name) << text;
            EXPECT_EQ(lines[i].duration_us, plain[i].duration_us) << text;
        }
    }
}

TEST(capture_format, lines_without_a_number_or_a_name) {
    struct {
        const char* text;
        size_t lines;
        const char* name;  // of the last line
        uint64_t duration_us;
    } const cases[] = {
        {"", 0, "", 0},
        {"frame-0000.bmp  40\nframe-0001.bmp", 2, "frame-0001.bmp", 0},  // cut short
        {"frame-0000.bmp  40\nframe-0001.bmp  x7", 2, "frame-0001.bmp", 0},
        {"  1200\n", 1, "1200", 0},  // only a tail: the number is taken as the name
        {"\n", 1, "", 0},
        {"frame-0000.bmp  40\n\n", 2, "", 0},
        {"frame-0003.bmp  5000000000 extra\n", 1, "frame-0003.bmp", 5000000000u},
    };
    for (const auto& c : cases) {
        const std::vector<index_line> lines = read_all(c.text);
        ASSERT_EQ(lines.size(), c.lines) << c.text;
        if (!lines.empty()) {
            EXPECT_EQ(lines.back().name, c.name) << c.text;
            EXPECT_EQ(lines.back().duration_us, c.duration_us) << c.text;
        }
    }
}

TEST(capture_format, a_reused_line_gets_no_duration_from_the_line_before) {
    const std::string text = "frame-0000.bmp  40000\nframe-0001.bmp\n";
    index_reader reader(text);
    index_line line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_FALSE(reader.at_end());
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.duration_us, 0u);
    EXPECT_TRUE(reader.at_end());
    EXPECT_FALSE(reader.next(line));
}
