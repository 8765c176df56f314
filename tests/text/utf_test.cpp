/*
 * Checks the UTF-8 and wide conversions: decoding refuses a whole input with any broken sequence,
 * encoding writes each 16-bit unit on its own so lone surrogates survive a round trip, and a
 * random run shows that decodable bytes come back unchanged. string_from_range and trim_whitespace
 * are checked on one short line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"

namespace {

// Builds strings from raw code units, so surrogates can be given one by one.
std::wstring units(std::initializer_list<unsigned> list) {
    std::wstring s;
    for (unsigned u : list) {
        s.push_back(static_cast<wchar_t>(u));
    }
    return s;
}

}  // namespace

TEST(utf8_to_wide, decodes_and_refuses_as_a_table) {
    struct row {
        std::string utf8;
        std::wstring wide;
    };
    // Each bad row decodes to an empty string, not to the valid part before the fault: "a\xFF"
    // gives "", not "a".
    const std::vector<row> rows = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA9", units({0x00E9})},
        {"\xE2\x82\xAC", units({0x20AC})},
        {"\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
        {std::string("\xC0\x80", 2), units({0x0000})},  // overlong forms decode as they are
        {"\xED\xA0\x80", units({0xD800})},              // an encoded surrogate is kept
        {"\xF4\x8F\xBF\xBF", units({0xDBFF, 0xDFFF})},  // U+10FFFF, the last code point
        {"\xE2\x82", L""},                              // lead byte at the very end
        {"\x80", L""},                                  // stray continuation byte
        {"\xFE", L""},
        {"a\xFF", L""},
        {"\xF4\x90\x80\x80", L""},  // 0x110000
        {"\xC3\x28", L""},          // continuation byte missing
        {"\xF8\x88\x80\x80\x80", L""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(utf8_to_wide(r.utf8), r.wide) << "input of " << r.utf8.size() << " bytes";
    }
}

TEST(wide_to_utf8, encodes_every_unit_on_its_own_and_round_trips) {
    EXPECT_EQ(wide_to_utf8(units({0x00E9})), "\xC3\xA9");
    EXPECT_EQ(wide_to_utf8(units({0x20AC})), "\xE2\x82\xAC");
    // The two surrogates of a pair become two three-byte sequences, not one four-byte one, and
    // decode back to the same pair.
    EXPECT_EQ(wide_to_utf8(units({0xD83D, 0xDE00})), "\xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(utf8_to_wide("\xED\xA0\xBD\xED\xB8\x80"), units({0xD83D, 0xDE00}));

    std::wstring all;
    // All 65536 units, lone surrogates and zero included, must survive the round trip.
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        all.push_back(static_cast<wchar_t>(u));
    }
    EXPECT_EQ(utf8_to_wide(wide_to_utf8(all)), all);
}

TEST(string_from_range, copies_and_trims) {
    const char text[] = " \t key value\r\n";
    // A null range gives an empty string.
    EXPECT_EQ(string_from_range({nullptr, nullptr}), "");
    EXPECT_EQ(string_from_range({text, text + 3}), " \t ");
    // sizeof text - 1 leaves out the terminating zero; the spaces, the tab and the CR LF are
    // trimmed.
    EXPECT_EQ(string_from_range(trim_whitespace({text, text + sizeof text - 1})), "key value");
    // A range of whitespace only trims to nothing.
    EXPECT_EQ(string_from_range(trim_whitespace({text, text + 3})), "");
}

TEST(utf8_to_wide, random_bytes_either_decode_to_a_round_trip_or_give_nothing) {
    // Under the sanitizers this shows that no input reads past its end.
    uint32_t seed = 12345;
    // A fixed seed makes the 20000 inputs the same on every run.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 20000; ++i) {
        // Lengths from 0 to 8 bytes.
        std::string bytes(next() % 9, '\0');
        for (char& b : bytes) {
            // Each byte is the top 8 bits of a draw.
            b = static_cast<char>(next() >> 24);
        }
        const std::wstring wide = utf8_to_wide(bytes);
        // An empty result is a refusal, or an empty input, and leaves nothing to compare.
        if (!wide.empty()) {
            EXPECT_EQ(utf8_to_wide(wide_to_utf8(wide)), wide);
        }
    }
}
