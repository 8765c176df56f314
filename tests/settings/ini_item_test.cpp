/*
 * Tests the typed items that turn one value's text into a variable and back: ini_common for
 * numbers, bools and byte strings, ini_rect for four integers and ini_wstring for wide text. parse
 * takes the caller's string and returns whether it accepted it, and in every refused case the
 * variable keeps its earlier value. format(0, out) writes the value and format(1, out) returns
 * false for each item here. For numbers the form, decimal or hex with or without 0x, shapes both
 * what parse expects and what format writes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/ini_item.h"

namespace {

using namespace std::string_literals;

struct unsigned_case {
    std::string text;
    bool accepted;
    uint32_t value;  // after the parse; 7 when refused
    ini_form form;   // the form the parse leaves behind
};

// An unsigned 32-bit item in form auto, holding 7 before each parse.
const unsigned_case unsigned_cases[] = {
    {"30", true, 30, ini_form::decimal},
    {"0x1E", true, 30, ini_form::prefixed_hex},
    {"0x1e", true, 30, ini_form::prefixed_hex},
    {"0X1E", true, 30, ini_form::prefixed_hex},
    {"+30", true, 30, ini_form::decimal},
    {" \t30\r\n", true, 30, ini_form::decimal},
    {"30\0\0"s, true, 30, ini_form::decimal},  // trailing NUL bytes are trimmed
    {"4294967295", true, 4294967295u, ini_form::decimal},
    {"-5", true, 4294967291u, ini_form::decimal},  // scanf's %u takes a sign
    // %x itself takes leading whitespace and a "0x" of its own.
    {"0x 1e", true, 30, ini_form::prefixed_hex},
    {"0x0x1e", true, 30, ini_form::prefixed_hex},
    {"0xZZ", false, 7, ini_form::prefixed_hex},  // the form switches even so
    {"0x", false, 7, ini_form::prefixed_hex},
    {"30fps", false, 7, ini_form::decimal},
    {"30,", false, 7, ini_form::decimal},
    {"3 0", false, 7, ini_form::decimal},
    {"3\0"s
     "0",
     false, 7, ini_form::decimal},  // an inner NUL ends the scan early
    {"x30", false, 7, ini_form::decimal},
    {"", false, 7, ini_form::decimal},
};

}  // namespace

// Each case starts from 7 in a new item. The form left behind depends only on whether the text
// starts with 0x or 0X, accepted or not: "0xZZ" leaves prefixed_hex, while "x30" and "" leave
// decimal.
TEST(ini_common, unsigned_numbers_in_form_auto_accept_what_scanf_accepts) {
    for (const unsigned_case& c : unsigned_cases) {
        uint32_t value = 7;
        ini_common item(&value, ini_form::automatic);
        std::string text = c.text;
        EXPECT_EQ(item.parse(text), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(item.number_form(), c.form) << '"' << c.text << '"';
    }
}

// The refused text keeps 30 but switches the form, so format writes 30 as 0x1e padded to the 8
// digits of a 32-bit value; an accepted decimal parse then switches back.
TEST(ini_common, a_failed_hex_parse_writes_the_old_value_back_in_hex) {
    uint32_t value = 30;
    ini_common item(&value, ini_form::automatic);
    std::string text = "0xZZ";
    EXPECT_FALSE(item.parse(text));
    std::string out;
    ASSERT_TRUE(item.format(0, out));
    EXPECT_EQ(out, "0x0000001e");
    text = "12";
    EXPECT_TRUE(item.parse(text));
    ASSERT_TRUE(item.format(0, out));
    EXPECT_EQ(out, "12");
}

// In bare_hex the form never switches: "a" and "000a" read as 10, a leading 0x is tolerated, and a
// refused "g" still leaves bare_hex.
TEST(ini_common, bare_hex_reads_without_a_prefix_and_keeps_its_form) {
    uint16_t value = 0;
    ini_common item(&value, ini_form::bare_hex);
    for (const char* text : {"000a", "a", "0x0a"}) {
        std::string t = text;
        value = 0;
        EXPECT_TRUE(item.parse(t)) << text;
        EXPECT_EQ(value, 10) << text;
    }
    std::string t = "g";
    EXPECT_FALSE(item.parse(t));
    EXPECT_EQ(item.number_form(), ini_form::bare_hex);
}

TEST(ini_common, signed_and_wide_numbers) {
    int32_t number = 1;
    ini_common signed_item(&number);
    struct {
        const char* text;
        bool accepted;
        int32_t value;
    } const signed_cases[] = {
        {"-5", true, -5}, {"+7", true, 7},    {"-2147483648", true, INT32_MIN},
        {"5x", false, 1}, {"0x10", false, 1}, {"--5", false, 1}};
    // The signed item is built without a form and reads decimal only: "0x10" stops at the x and is
    // refused, as are a second sign and trailing letters.
    for (const auto& c : signed_cases) {
        number = 1;
        std::string text = c.text;
        EXPECT_EQ(signed_item.parse(text), c.accepted) << c.text;
        EXPECT_EQ(number, c.value) << c.text;
    }

    // 64-bit items reach the full range both in 0x hex and in decimal.
    uint64_t wide = 0;
    ini_common wide_item(&wide, ini_form::automatic);
    std::string text = "0xFFFFFFFFFFFFFFFF";
    EXPECT_TRUE(wide_item.parse(text));
    EXPECT_EQ(wide, UINT64_MAX);
    text = "18446744073709551614";
    EXPECT_TRUE(wide_item.parse(text));
    EXPECT_EQ(wide, UINT64_MAX - 1);
}

TEST(ini_common, bools_accept_only_0_and_1) {
    struct {
        const char* text;
        bool accepted;
    } const cases[] = {{"0", true},     {"1", true},  {" 1\t", true}, {"01", false},
                       {"true", false}, {"2", false}, {"", false},    {"1 1", false}};
    // Each case runs from both starting values, so a refusal can be told apart from a parse that
    // wrote the same value.
    for (const bool start : {false, true}) {
        for (const auto& c : cases) {
            bool value = start;
            ini_common item(&value);
            std::string text = c.text;
            EXPECT_EQ(item.parse(text), c.accepted) << c.text;
            // An accepted text holds exactly one digit, 0 or 1, so finding a '1' gives the parsed
            // value.
            const bool expected =
                c.accepted ? std::string(c.text).find('1') != std::string::npos : start;
            EXPECT_EQ(value, expected) << c.text;
        }
    }
}

// Hex forms pad to the type's full width, 4 digits for 16 bits, 8 for 32 and 16 for 64, while
// automatic writes decimal; the string keeps its blanks and tab.
TEST(ini_common, formats_by_type_and_form) {
    uint16_t u16 = 10;
    uint32_t u32 = 30;
    uint64_t u64 = 0x1234567890abcdefull;
    int32_t i32 = -12;
    bool flag = true;
    std::string bytes = " a\tb ";
    struct {
        std::unique_ptr<ini_common> item;
        const char* expected;
    } cases[] = {
        {std::make_unique<ini_common>(&u16, ini_form::automatic), "10"},
        {std::make_unique<ini_common>(&u16, ini_form::bare_hex), "000a"},
        {std::make_unique<ini_common>(&u16, ini_form::decimal), "10"},
        {std::make_unique<ini_common>(&u16, ini_form::prefixed_hex), "0x000a"},
        {std::make_unique<ini_common>(&u32, ini_form::bare_hex), "0000001e"},
        {std::make_unique<ini_common>(&u32, ini_form::prefixed_hex), "0x0000001e"},
        {std::make_unique<ini_common>(&u32, ini_form::automatic), "30"},
        {std::make_unique<ini_common>(&u64, ini_form::bare_hex), "1234567890abcdef"},
        {std::make_unique<ini_common>(&u64, ini_form::prefixed_hex), "0x1234567890abcdef"},
        {std::make_unique<ini_common>(&u64, ini_form::decimal), "1311768467294899695"},
        {std::make_unique<ini_common>(&i32), "-12"},
        {std::make_unique<ini_common>(&flag), "1"},
        {std::make_unique<ini_common>(&bytes), " a\tb "},
    };
    for (auto& c : cases) {
        // "stale" shows that format replaces out rather than appending to it.
        std::string out = "stale";
        EXPECT_TRUE(c.item->format(0, out));
        EXPECT_EQ(out, c.expected);
        EXPECT_FALSE(c.item->format(1, out));
    }
}

// A number item rewrites the caller's text to the trimmed digits it read, while a string item
// takes the text whole, outer blanks and tab included.
TEST(ini_common, numbers_rewrite_the_callers_text_and_strings_take_it_over) {
    uint32_t number = 0;
    ini_common number_item(&number, ini_form::automatic);
    std::string text = "  42 \t";
    EXPECT_TRUE(number_item.parse(text));
    EXPECT_EQ(text, "42");

    std::string bytes;
    ini_common bytes_item(&bytes);
    text = "  inner  and outer \t";
    EXPECT_TRUE(bytes_item.parse(text));
    EXPECT_EQ(bytes, "  inner  and outer \t");
}

// Exactly four integers separated by blanks or tabs are needed; a minus sign also starts the next
// number, so "1-2-3-4" gives four values, while commas, a fifth number or trailing letters refuse
// the text and leave all four fields.
TEST(ini_rect, parses_four_numbers_or_nothing) {
    struct {
        const char* text;
        bool accepted;
        rect32 value;
    } const cases[] = {
        {"10 20 300 400", true, {10, 20, 300, 400}},
        {"-5 -5 100 100", true, {-5, -5, 100, 100}},
        {"10\t20\t\t300 \t400", true, {10, 20, 300, 400}},
        {"  10 20 300 400\r", true, {10, 20, 300, 400}},
        {"1-2-3-4", true, {1, -2, -3, -4}},
        {"10,20,300,400", false, {1, 2, 3, 4}},
        {"10 20 300", false, {1, 2, 3, 4}},
        {"10 20 300 400 500", false, {1, 2, 3, 4}},
        {"10 20 300 400x", false, {1, 2, 3, 4}},
        {"", false, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        rect32 r{1, 2, 3, 4};
        ini_rect item(&r);
        std::string text = c.text;
        EXPECT_EQ(item.parse(text), c.accepted) << c.text;
        EXPECT_EQ(r.left, c.value.left) << c.text;
        EXPECT_EQ(r.top, c.value.top) << c.text;
        EXPECT_EQ(r.right, c.value.right) << c.text;
        EXPECT_EQ(r.bottom, c.value.bottom) << c.text;
    }
    // Formatting joins the fields in decimal with single blanks, the int32 extremes included.
    rect32 r{-1, 2, INT32_MAX, INT32_MIN};
    ini_rect item(&r);
    std::string out;
    EXPECT_TRUE(item.format(0, out));
    EXPECT_EQ(out, "-1 2 2147483647 -2147483648");
    EXPECT_FALSE(item.format(1, out));
}

// Invalid UTF-8, or a code point above U+10FFFF, empties the value, yet parse still returns true;
// valid text keeps its blanks.
TEST(ini_wstring, decodes_utf8_and_empties_on_anything_else) {
    struct {
        std::string text;
        std::wstring value;
    } const cases[] = {
        {"C:\\Users\\J\xC3\xBCrgen\\\xE6\x8D\x95", L"C:\\Users\\J\u00fcrgen\\\u6355"},
        {"  blanks kept ", L"  blanks kept "},
        {"\xC3(", L""},
        {"\xF4\x90\x80\x80", L""},  // beyond U+10FFFF
        {"", L""},
    };
    for (const auto& c : cases) {
        std::wstring value = L"old";
        ini_wstring item(&value);
        std::string text = c.text;
        EXPECT_TRUE(item.parse(text));
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Any sequence of 16-bit units survives a format and parse, a lone surrogate included.
    const std::wstring units{L'a', 0xE9, 0xD83D, 0xDE00, 0xDC00};
    // The units hold a surrogate pair followed by a lone low surrogate, and format then parse must
    // give back the same five units.
    std::wstring value = units;
    ini_wstring item(&value);
    std::string out;
    EXPECT_TRUE(item.format(0, out));
    value.clear();
    EXPECT_TRUE(item.parse(out));
    EXPECT_EQ(value, units);
    EXPECT_FALSE(item.format(1, out));
}
