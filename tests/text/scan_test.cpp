/*
 * Checks scan_string on the forms the INI items read: Microsoft width prefixes read into values of
 * the matching size, a whole text consumed as %n shows, and blanks in the format matching runs of
 * whitespace, an empty run included.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "text/text.h"

namespace {

// Scans text with one conversion followed by "%n"; true when it converted one value and consumed
// the whole text, as the INI items use it.
template <class T>
bool scan_whole(const char* text, const char* format, T& value) {
    int consumed = -1;
    // "%n" is not counted among the returned conversions, so 1 means the value was read; consumed
    // equal to the text's length means nothing trailed it.
    return scan_string(text, format, &value, &consumed) == 1 &&
           consumed == static_cast<int>(std::strlen(text));
}

}  // namespace

TEST(scan_string, microsoft_widths_read_the_same_everywhere) {
    uint64_t u64 = 0;
    EXPECT_TRUE(scan_whole("18446744073709551615", "%I64u%n", u64));
    EXPECT_EQ(u64, 18446744073709551615u);
    EXPECT_TRUE(scan_whole("00000000deadbeef", "%I64x%n", u64));
    EXPECT_EQ(u64, 0xdeadbeefu);

    uint32_t u32 = 0;
    EXPECT_TRUE(scan_whole("30", "%lu%n", u32));
    EXPECT_EQ(u32, 30u);
    EXPECT_TRUE(scan_whole("1E", "%lx%n", u32));
    EXPECT_EQ(u32, 0x1eu);
    // A leading plus sign is accepted for an unsigned value.
    EXPECT_TRUE(scan_whole("+7", "%lu%n", u32));
    EXPECT_EQ(u32, 7u);
    // The number converts, but consumed stops at 2 of 5 characters, so the text is refused.
    EXPECT_FALSE(scan_whole("30fps", "%lu%n", u32));
    EXPECT_FALSE(scan_whole("30,", "%lu%n", u32));

    uint16_t u16 = 0;
    EXPECT_TRUE(scan_whole("ffff", "%hx%n", u16));
    EXPECT_EQ(u16, 0xffffu);

    int32_t i32 = 0;
    EXPECT_TRUE(scan_whole("-5", "%d%n", i32));
    EXPECT_EQ(i32, -5);
}

TEST(scan_string, blanks_match_any_run_of_whitespace) {
    int32_t r[4] = {};
    int consumed = 0;
    const char* text = "1-2-3-4";
    // A blank matches no whitespace too, so "-2" is read as the next signed number; the four
    // values use all seven characters.
    EXPECT_EQ(scan_string(text, "%d %d %d %d%n", &r[0], &r[1], &r[2], &r[3], &consumed), 4);
    EXPECT_EQ(consumed, 7);
    EXPECT_EQ(r[1], -2);
    EXPECT_EQ(r[3], -4);
    EXPECT_EQ(
        scan_string("10\t20  300 400", "%d %d %d %d%n", &r[0], &r[1], &r[2], &r[3], &consumed), 4);
    EXPECT_EQ(r[2], 300);

    unsigned duration = 99;
    // Without %n the trailing " rest" is left unread and one value still counts.
    EXPECT_EQ(scan_string("40000 rest", "%u", &duration), 1);
    EXPECT_EQ(duration, 40000u);
    // Input that ends before the first conversion returns -1, not 0.
    EXPECT_EQ(scan_string("", "%u", &duration), -1);
}
