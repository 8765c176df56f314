#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/rekko-gif/arguments.h"

TEST(rekko_gif_arguments, options_in_any_order) {
    struct {
        std::vector<std::wstring> args;
        rekko_gif_arguments expected;
    } const cases[] = {
        {{L"cap"}, {L"cap", L"", 8, false, 0, 0, false}},
        {{L"--dither", L"cap", L"--palette", L"1"}, {L"cap", L"", 1, true, 0, 0, false}},
        {{L"--size", L"640x480", L"-o", L"a.gif", L"cap"},
         {L"cap", L"a.gif", 8, false, 640, 480, false}},
        {{L"--size", L"65535X1", L"--", L"-cap"}, {L"-cap", L"", 8, false, 65535, 1, false}},
        {{L"cap", L"--compact", L"--dither"}, {L"cap", L"", 8, true, 0, 0, false, true}},
    };
    for (const auto& c : cases) {
        rekko_gif_arguments got;
        std::string error;
        ASSERT_TRUE(parse_arguments(c.args, got, error)) << error;
        EXPECT_EQ(got.folder, c.expected.folder);
        EXPECT_EQ(got.output, c.expected.output);
        EXPECT_EQ(got.palette, c.expected.palette);
        EXPECT_EQ(got.dither, c.expected.dither);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.compact, c.expected.compact);
    }
    // --help and --version end the reading; what stands before them is still checked.
    rekko_gif_arguments got;
    std::string error;
    EXPECT_TRUE(parse_arguments({L"--help", L"--bogus"}, got, error));
    EXPECT_TRUE(got.help);
    EXPECT_FALSE(parse_arguments({L"--bogus", L"--help"}, got, error));
    EXPECT_TRUE(parse_arguments({L"--version", L"--bogus"}, got, error));
    EXPECT_TRUE(got.version);
    EXPECT_FALSE(got.help);
}

TEST(rekko_gif_arguments, what_is_refused_and_why) {
    struct {
        std::vector<std::wstring> args;
        const char* error;
    } const cases[] = {
        {{}, "no capture folder given"},
        {{L"a", L"b"}, "one folder only, got a second: b"},
        {{L"--palette"}, "--palette needs a value"},
        {{L"--palette", L"0", L"a"}, "--palette takes 1 to 8, not 0"},
        {{L"--palette", L"9", L"a"}, "--palette takes 1 to 8, not 9"},
        {{L"--palette", L"+4", L"a"}, "--palette takes 1 to 8, not +4"},
        {{L"--size", L"640", L"a"}, "--size takes WxH, each 1 to 65535, not 640"},
        {{L"--size", L"0x10", L"a"}, "--size takes WxH, each 1 to 65535, not 0x10"},
        {{L"--size", L"65536x10", L"a"}, "--size takes WxH, each 1 to 65535, not 65536x10"},
        {{L"--size", L"10x 10", L"a"}, "--size takes WxH, each 1 to 65535, not 10x 10"},
        {{L"--size", L"99999999999x1", L"a"},
         "--size takes WxH, each 1 to 65535, not 99999999999x1"},
        {{L"-o", L"", L"a"}, "-o needs a file name"},
        {{L"-x", L"a"}, "unknown option -x"},
    };
    for (const auto& c : cases) {
        rekko_gif_arguments got;
        std::string error;
        EXPECT_FALSE(parse_arguments(c.args, got, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}
