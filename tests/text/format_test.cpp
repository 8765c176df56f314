/*
 * Checks format_string and format_wstring against fixed texts: Microsoft length prefixes such as
 * I64, l and h read with their Windows sizes, strings of the other width converted between UTF-8
 * and wide, a 1024-character limit on results, and unknown conversions stopping the program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/text.h"

TEST(format_string, microsoft_length_prefixes_give_the_same_text_everywhere) {
    EXPECT_EQ(format_string("frame-%04u.bmp", 7u), "frame-0007.bmp");
    // The width is a minimum: five digits are kept in full.
    EXPECT_EQ(format_string("frame-%04u.bmp", 10000u), "frame-10000.bmp");
    EXPECT_EQ(format_string("  %I64u\n", uint64_t{33400}), "  33400\n");
    EXPECT_EQ(format_string("%I64u", uint64_t{18446744073709551615u}), "18446744073709551615");
    EXPECT_EQ(format_string("%016I64x", uint64_t{0x1e}), "000000000000001e");
    EXPECT_EQ(format_string("0x%08lx", uint32_t{0x1e}), "0x0000001e");
    // Here l takes 32 bits, as on Windows, even where long has 64.
    EXPECT_EQ(format_string("%lu", uint32_t{4294967295u}), "4294967295");
    EXPECT_EQ(format_string("%04hx", uint16_t{10}), "000a");
    EXPECT_EQ(format_string("%hu", 70000u), "4464");  // h takes the low 16 bits
    EXPECT_EQ(format_string("%d %d %d %d", 1, -2, 300, -400), "1 -2 300 -400");
    // 29.96 to one decimal rounds up to 30.0.
    EXPECT_EQ(format_string("%.1lf fps", 29.96), "30.0 fps");
    EXPECT_EQ(format_string("%08x %s", 0x80000000u, "p"), "80000000 p");
    EXPECT_EQ(format_string("%lu.%lu", 1u, 2u), "1.2");
    EXPECT_EQ(format_string("100%%"), "100%");
    EXPECT_EQ(format_string("%d%%", 5), "5%");
}

TEST(format_string, strings_of_the_other_width_are_converted) {
    // In a narrow format %S takes a wide string and writes it as UTF-8; the wide format below
    // turns this around, with %s wide and %S narrow UTF-8.
    EXPECT_EQ(format_string("[%S]", L"\u00e9t\u00e9"), "[\xC3\xA9t\xC3\xA9]");
    EXPECT_EQ(format_string("[%ls]", L"x"), "[x]");
    EXPECT_EQ(format_string("[%5s|%-3s|%.2s]", "ab", "c", "xyz"), "[   ab|c  |xy]");
    EXPECT_EQ(format_wstring(L"%s - %S", L"\u03bcRekko", "caf\xC3\xA9"),
              L"\u03bcRekko - caf\u00e9");
    EXPECT_EQ(format_wstring(L"[ %u x %u ]", 400u, 300u), L"[ 400 x 300 ]");
    EXPECT_EQ(format_wstring(L"Starting in %.1lf ...", 2.96), L"Starting in 3.0 ...");
}

// Results are limited to 1024 characters, and a longer one gives an empty string: 1023 a's and "!"
// make 1024 and pass, 1024 a's and "!" make 1025 and give "".
TEST(format_string, the_1024_character_buffer_rule) {
    const std::string long_text(5000, 'x');
    // A format that is "%s" alone, or one with no conversion, passes its text through at any
    // length.
    EXPECT_EQ(format_string("%s", long_text.c_str()), long_text);
    EXPECT_EQ(format_string("%s!", long_text.c_str()), "");
    EXPECT_EQ(format_string("%s", std::string(1023, 'a').c_str()).size(), 1023u);
    EXPECT_EQ(format_string("%s!", std::string(1023, 'a').c_str()).size(), 1024u);
    EXPECT_EQ(format_string("%s!", std::string(1024, 'a').c_str()), "");
    // A padded width counts the same way: 1024 fits, 1025 does not.
    EXPECT_EQ(format_string("%1024d", 1).size(), 1024u);
    EXPECT_EQ(format_string("%1025d", 1), "");
    const std::string no_conversion(3000, 'y');
    EXPECT_EQ(format_string(no_conversion.c_str()), no_conversion);

    const std::wstring wide(2000, L'w');
    EXPECT_EQ(format_wstring(L"%s", wide.c_str()), wide);
    EXPECT_EQ(format_wstring(L"%s.", wide.c_str()), L"");
    // In wide formats the limit holds even without a conversion.
    EXPECT_EQ(format_wstring(std::wstring(1024, L'z').c_str()).size(), 1024u);
    EXPECT_EQ(format_wstring(std::wstring(1025, L'z').c_str()), L"") << "no shortcut for wide";
}

// "%n" writes through its argument, which no format of the program needs: it stops the program
// like any other conversion the formatter does not know, before anything is written.
TEST(format_string, n_and_unknown_conversions_stop_the_program) {
    int n = -1;
    EXPECT_DEATH(format_string("abc%n!", &n), "unsupported conversion");
    EXPECT_DEATH(format_wstring(L"abc%n!", &n), "unsupported conversion");
    EXPECT_DEATH(format_string("%k", 1), "unsupported conversion");
}
