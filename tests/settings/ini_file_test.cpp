/*
 * Tests ini_file's reading and composing through two_keys, which registers a number and a byte
 * string starting at 100 and "old". The read table checks which texts change max_fps: any
 * whitespace ends the key, a line feed with or without CR ends a line, keys are case-sensitive,
 * and a later valid line overrides an earlier one while an unparsable one leaves it. Composed text
 * is checked byte for byte and read back, and registering a key twice must end the process.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file.h"

namespace {

using namespace std::string_literals;

// A number and a byte string under their keys, starting at 100 and "old".
struct two_keys {
    // Each item points at a member below, so parsing writes straight into max_fps and name.
    two_keys() {
        file.add_item("max_fps", new ini_common(&max_fps, ini_form::automatic));
        file.add_item("name", new ini_common(&name));
    }
    uint32_t max_fps = 100;
    std::string name = "old";
    ini_file file;
};

struct read_case {
    std::string text;
    uint32_t max_fps;
};

// Each text goes into a fresh fixture; 100 means nothing the text held was taken as max_fps.
const read_case read_cases[] = {
    {"max_fps 30", 30},
    {"max_fps\t\t30", 30},
    {"max_fps=30", 100},            // the key is "max_fps=30"
    {"[general]\nmax_fps 30", 30},  // no sections: an unknown key
    {"MAX_FPS 30", 100},            // keys are case-sensitive
    {"   # max_fps 30", 100},
    {"max_fps 30 # note", 100},  // the item gets "30 # note"
    {"max_fps \"30\"", 30},
    {"max_fps", 100},
    {"\xEF\xBB\xBFmax_fps 30", 30},
    {"\xEF\xBB\xBF\r\nmax_fps 30", 30},
    {"\xEF\xBB\xBF\r\n\xEF\xBB\xBFmax_fps 30", 100},  // a second mark belongs to the key
    {"name x\nmax_fps 30\n", 30},
    {"name x\r\nmax_fps 30\r\n", 30},
    {"max_fps 30\rname x", 100},  // CR alone ends no line: the value is "30\rname x"
    {"name x\rmax_fps 30", 100},
    {"max_fps 10\nmax_fps 20", 20},
    {"max_fps 10\nmax_fps twenty", 10},
    {"max_fps 10\n\n \t\n\0\nmax_fps\v20\f"s, 20},
    {"max_fps 30\0 trailing"s, 100},
};

}  // namespace

TEST(ini_file, reads_each_line_on_its_own) {
    for (const read_case& c : read_cases) {
        two_keys keys;
        keys.file.parse_text(c.text);
        EXPECT_EQ(keys.max_fps, c.max_fps) << c.text;
    }
}

TEST(ini_file, removes_one_pair_of_enclosing_quotes_and_nothing_else) {
    struct {
        const char* line;
        const char* value;
    } const cases[] = {
        {"name \"  x  \"", "  x  "},
        {"name \"x", "\"x"},
        {"name x\"", "x\""},
        {"name \"", ""},
        {"name \"\"", ""},
        {"name \"\"x\"\"", "\"x\""},
        {"name \"a\\\"b\"", "a\\\"b"},
        {"name", ""},
        {"name \t a  b \t", "a  b"},
    };
    for (const auto& c : cases) {
        two_keys keys;
        keys.file.parse_text(c.line);
        EXPECT_EQ(keys.name, c.value) << c.line;
    }
}

TEST(ini_file, composes_the_exact_text) {
    two_keys keys;
    keys.name = "";
    std::string text = "kept:";
    keys.file.compose_text(text);
    // Composing appends after the existing "kept:", starts with the three-byte mark and CR LF, and
    // pads each key to 51 bytes: 7 + 44 for max_fps, 4 + 47 for name; an empty value still gets
    // its padding and CR LF.
    EXPECT_EQ(text, "kept:\xEF\xBB\xBF\r\n"s + "max_fps" + std::string(44, ' ') + "100\r\n" +
                        "name" + std::string(47, ' ') + "\r\n");
}

TEST(ini_file, quotes_what_would_not_read_back_and_every_value_round_trips) {
    struct {
        std::string value;
        std::string written;
    } const cases[] = {
        {" a", "\" a\""},
        {"a\t", "\"a\t\""},
        {"\"a", "\"\"a\""},
        {"\"", "\"\"\""},
        {"\"a\"", "\"\"a\"\""},
        {"a\"b", "a\"b"},
        {"a \" b", "a \" b"},
        {"a\"", "a\""},
        {"C:\\dir with blanks\\", "C:\\dir with blanks\\"},
        {"", ""},
        {"x\0y"s, "x"},         // cut at the first NUL
        {"x\nmax_fps 5", "x"},  // or line feed, so no line of its own comes out of it
    };
    for (const auto& c : cases) {
        two_keys keys;
        keys.name = c.value;
        std::string text;
        keys.file.compose_text(text);
        // The line is searched for, not compared whole, since the max_fps line is composed too.
        const std::string line = "name" + std::string(47, ' ') + c.written + "\r\n";
        EXPECT_NE(text.find(line), std::string::npos) << c.value;

        two_keys reread;
        reread.file.parse_text(text);
        // Reading back yields the value only up to its first line feed or NUL, where composing cut
        // it; max_fps staying 100 shows the cut-off "max_fps 5" never became a line.
        EXPECT_EQ(reread.name, c.value.substr(0, c.value.find_first_of("\n\0"s))) << c.value;
        EXPECT_EQ(reread.max_fps, 100u);
    }
}

TEST(ini_file, pads_keys_to_fifty_bytes_plus_one_blank) {
    for (const size_t key_bytes : {1u, 49u, 50u, 51u, 60u}) {
        const std::string key(key_bytes, 'k');
        std::string value = "v";
        ini_file file;
        file.add_item(key.c_str(), new ini_common(&value));
        std::string text;
        file.compose_text(text);
        // Keys under 50 bytes pad to 51, longer ones get one blank: 49 gives 2 blanks, 50 and 60
        // give 1.
        const size_t blanks = key_bytes < 50 ? 51 - key_bytes : 1;
        EXPECT_EQ(text, "\xEF\xBB\xBF\r\n" + key + std::string(blanks, ' ') + "v\r\n") << key_bytes;

        // Clearing first shows the parse itself restores "v", with the leading mark skipped and
        // the padding trimmed.
        value.clear();
        file.parse_text(text);
        EXPECT_EQ(value, "v");
    }
}

TEST(ini_file, a_duplicate_key_stops_the_program) {
    uint32_t a = 0;
    uint32_t b = 0;
    // The death message must contain "added".
    EXPECT_DEATH(
        {
            ini_file file;
            file.add_item("max_fps", new ini_common(&a, ini_form::automatic));
            file.add_item("max_fps", new ini_common(&b, ini_form::automatic));
        },
        "added");
}
