#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/path.h"

namespace {

// One line for a parse: kind, long prefix, [drive] [server] [share] [components] trailing.
std::wstring describe(const parsed_path& p) {
    static const wchar_t* const kinds[] = {L"invalid", L"relative", L"rooted", L"drive", L"unc"};
    std::wstring names;
    for (const path_range& r : p.components) {
        names += (names.empty() ? L"" : L"|");
        names += p.view(r);
    }
    return std::wstring(kinds[static_cast<int>(p.kind)]) + (p.long_prefix ? L" long" : L"") +
           L" [" + std::wstring(p.view(p.drive)) + L"] [" + std::wstring(p.view(p.server)) +
           L"] [" + std::wstring(p.view(p.share)) + L"] [" + names + L"]" +
           (p.trailing_separator ? L" trailing" : L"");
}

}  // namespace

TEST(parse_path, splits_and_formats_as_a_table) {
    struct row {
        std::wstring path;
        std::wstring parsed;  // as describe() writes it
        std::wstring formatted;
    };
    const std::vector<row> rows = {
        {L"C:/a//b/", L"drive [C] [] [] [a|b] trailing", L"C:\\a\\b\\"},
        {L"\\\\?\\unc\\srv\\sh\\x", L"unc long [] [srv] [sh] [x]", L"\\\\?\\UNC\\srv\\sh\\x"},
        {L"\\\\?\\C:\\x\\", L"drive long [C] [] [] [x] trailing", L"\\\\?\\C:\\x\\"},
        {L"\\\\srv\\sh", L"unc [] [srv] [sh] []", L"\\\\srv\\sh\\"},
        {L"\\\\srv", L"unc [] [srv] [] []", L"\\\\srv"},
        {L"\\\\srv\\", L"unc [] [srv] [] []", L"\\\\srv"},
        {L"//srv/sh//x", L"unc [] [srv] [sh] [x]", L"\\\\srv\\sh\\x"},
        {L"C:\\", L"drive [C] [] [] [] trailing", L"C:\\"},
        {L"z:\\\\", L"drive [z] [] [] [] trailing", L"z:\\"},
        {L"", L"relative [] [] [] []", L""},
        {L"\\", L"rooted [] [] [] []", L"\\"},
        {L"\\a\\\\b\\", L"rooted [] [] [] [a|b] trailing", L"\\a\\b\\"},
        {L"a\\.\\..\\b", L"relative [] [] [] [a|.|..|b]", L"a\\.\\..\\b"},
        {L"x\\\u00e9\u20ac\x7f", L"relative [] [] [] [x|\u00e9\u20ac\x7f]", L"x\\\u00e9\u20ac\x7f"},
    };
    for (const row& r : rows) {
        parsed_path p;
        ASSERT_TRUE(parse_path(r.path, p)) << "expected " << testing::PrintToString(r.parsed);
        EXPECT_EQ(describe(p), r.parsed);
        EXPECT_EQ(format_path(p), r.formatted);
    }
}

TEST(parse_path, ranges_point_into_the_callers_text_even_with_slashes) {
    const std::wstring path = L"C:/dir/name";
    parsed_path p;
    ASSERT_TRUE(parse_path(path, p));
    EXPECT_EQ(p.text.data(), path.data());
    ASSERT_EQ(p.components.size(), 2u);
    EXPECT_EQ(p.components[1].begin, 7u);
    EXPECT_EQ(p.components[1].end, 11u);
}

TEST(parse_path, refuses_malformed_paths) {
    const std::vector<std::wstring> rows = {
        L"C:",
        L"C:x",
        L"1:\\x",
        L"\\\\",
        L"\\\\\\srv",
        L"\\\\srv\\\\sh",
        L"C:\\a|b",
        L"\\\\?\\Volume{b75e2c83-0000-0000-0000-602f00000000}\\x",
        L"\\\\?\\C:",
        L"\\\\?\\UNC\\",
        L"\\\\?\\UNC\\\\sh",
        L"\\\\srv\\sh\\a:b",
        L"a?",
        L"a*b",
        L"\"a\"",
        L"<a>",
        std::wstring(L"a\0b", 3),
        L"a\x1f",
    };
    for (const std::wstring& path : rows) {
        parsed_path p;
        EXPECT_FALSE(parse_path(path, p)) << "row of " << path.size() << " units";
        EXPECT_EQ(p.kind, path_kind::invalid);
        EXPECT_TRUE(p.components.empty());
    }
}

TEST(invalid_name_chars, refuses_controls_and_the_nine_reserved_characters_only) {
    const std::wstring reserved = L"<>:\"/\\|?*";
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const bool expected =
            c < 32 || reserved.find(static_cast<wchar_t>(c)) != std::wstring::npos;
        ASSERT_EQ(is_invalid_name_char(static_cast<wchar_t>(c)), expected) << "code " << c;
    }
    if constexpr (sizeof(wchar_t) > 2) {
        EXPECT_FALSE(is_invalid_name_char(static_cast<wchar_t>(-1)));
        EXPECT_FALSE(is_invalid_name_char(static_cast<wchar_t>(0x10000 + '<')));
    }
}

TEST(starts_with_at, compares_within_the_text_only) {
    EXPECT_TRUE(starts_with_at(L"\\\\?\\unc\\", L"\\\\?\\UNC\\", 0, true));
    EXPECT_FALSE(starts_with_at(L"\\\\?\\unc\\", L"\\\\?\\UNC\\", 0, false));
    EXPECT_TRUE(starts_with_at(L"C:\\", L":\\", 1, false));
    EXPECT_FALSE(starts_with_at(L"C:", L":\\", 1, false));
    EXPECT_FALSE(starts_with_at(L"C:", L"", 3, false));
    EXPECT_TRUE(starts_with_at(L"C:", L"", 2, false));
    EXPECT_FALSE(starts_with_at(L"ab", L"b", static_cast<size_t>(-1), false));
    EXPECT_FALSE(starts_with_at(L"[", L"{", 0, true));  // only letters fold
}

TEST(next_component, cuts_at_backslashes_and_reports_refused_names) {
    path_cursor cursor{L"ab\\\\c|d", 0};
    path_range name;
    EXPECT_TRUE(next_component(cursor, name));
    EXPECT_EQ(name.begin, 0u);
    EXPECT_EQ(name.end, 2u);
    EXPECT_EQ(cursor.position, 3u);
    EXPECT_TRUE(next_component(cursor, name));
    EXPECT_TRUE(name.empty());
    EXPECT_FALSE(next_component(cursor, name));
    EXPECT_EQ(name.begin, 4u);
    EXPECT_EQ(name.end, 7u);
    EXPECT_TRUE(cursor.at_end());
}

TEST(long_path, converts_absolute_paths_only_as_a_table) {
    struct row {
        std::wstring path;
        bool converts;
        std::wstring handed;  // what with_long_prefix gives the platform
    };
    const std::vector<row> rows = {
        {L"\\\\srv\\sh\\x", true, L"\\\\?\\UNC\\srv\\sh\\x"},
        {L"\\\\srv/sh/x/", true, L"\\\\?\\UNC\\srv\\sh\\x\\"},
        {L"\\\\srv", true, L"\\\\?\\UNC\\srv"},
        {L"c:/x/y", true, L"\\\\?\\c:\\x\\y"},
        {L"C:\\", true, L"\\\\?\\C:\\"},
        {L"1:\\x", true, L"\\\\?\\1:\\x"},
        {L"\\\\?\\C:\\x", false, L"\\\\?\\C:\\x"},
        {L"\\\\.\\pipe\\x", false, L"\\\\.\\pipe\\x"},
        {L"x\\y", false, L"x\\y"},
        {L"//srv/sh", false, L"//srv/sh"},
        {L"\\x", false, L"\\x"},
        {L"C:x", false, L"C:x"},
        {L"C:", false, L"C:"},
        {L"", false, L""},
        // Behind the prefix the platform resolves nothing, so what it would resolve in a short
        // path is resolved here.
        {L"C:\\a\\..\\b", true, L"\\\\?\\C:\\b"},
        {L"C:\\a\\.\\b\\", true, L"\\\\?\\C:\\a\\b\\"},
        {L"C:\\a\\\\b", true, L"\\\\?\\C:\\a\\b"},
        {L"C:\\..\\..\\x", true, L"\\\\?\\C:\\x"},
        {L"C:\\a\\..", true, L"\\\\?\\C:\\"},
        {L"\\\\srv\\sh\\..\\..\\x", true, L"\\\\?\\UNC\\srv\\sh\\x"},
        {L"\\\\srv\\sh\\a..b\\.b", true, L"\\\\?\\UNC\\srv\\sh\\a..b\\.b"},
        // So are the dots and spaces that end a name; behind the prefix they would make names
        // that plain paths cannot reach.
        {L"C:\\a. \\b.", true, L"\\\\?\\C:\\a\\b"},
        {L"C:\\a. \\", true, L"\\\\?\\C:\\a\\"},
        {L"C:\\a\\. .\\b\\ ", true, L"\\\\?\\C:\\a\\b"},
        {L"C:\\a\\.. \\b", true, L"\\\\?\\C:\\a\\b"},
        {L"C:\\a\\...\\..", true, L"\\\\?\\C:\\"},
        {L"\\\\srv.\\sh \\x. ", true, L"\\\\?\\UNC\\srv.\\sh \\x"},
        {L"\\\\?\\C:\\x.", false, L"\\\\?\\C:\\x."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "path of " << r.path.size() << " units");
        std::wstring converted = L"untouched";
        EXPECT_EQ(to_long_path(r.path, converted), r.converts);
        EXPECT_EQ(converted, r.converts ? r.handed : L"untouched");
        EXPECT_EQ(has_long_prefix(r.path),
                  r.path.starts_with(L"\\\\?\\") || r.path.starts_with(L"\\\\.\\"));
        std::wstring buffer;
        const wchar_t* handed = with_long_prefix(r.path.c_str(), buffer);
        EXPECT_EQ(std::wstring(handed), r.handed);
        // Prefixed paths go through as they are; everything else is a copy in the buffer.
        EXPECT_EQ(handed == r.path.c_str(), has_long_prefix(r.path));
    }
}

TEST(trim_name_ends, trims_every_name_after_the_root_as_a_table) {
    struct row {
        std::wstring path;
        std::wstring trimmed;
    };
    const std::vector<row> rows = {
        {L"C:\\Captures.", L"C:\\Captures"},
        {L"C:/my gifs /sub. ./", L"C:/my gifs/sub/"},
        {L"C:\\a\\\\b.c", L"C:\\a\\\\b.c"},
        {L"\\a.b.\\ .c", L"\\a.b\\ .c"},
        {L"..\\x.\\.", L"..\\x\\."},
        {L"rel .", L"rel"},
        // A name of dots and spaces alone stays a name, so no UNC path appears.
        {L"C:\\a\\...\\b", L"C:\\a\\.\\b"},
        {L"\\ \\\\x", L"\\.\\\\x"},
        {L"C:. \\x", L"C:.\\x"},
        {L"\\\\srv.\\sh \\x. ", L"\\\\srv.\\sh \\x"},
        {L"\\\\srv.", L"\\\\srv."},
        {L"\\\\?\\C:\\x. ", L"\\\\?\\C:\\x. "},
        {L"", L""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(trim_name_ends(r.path), r.trimmed) << testing::PrintToString(r.path);
    }
}

TEST(with_long_prefix, takes_a_path_held_in_its_own_buffer) {
    std::wstring buffer = L"C:/x";
    const wchar_t* handed = with_long_prefix(buffer.c_str(), buffer);
    EXPECT_EQ(std::wstring(handed), L"\\\\?\\C:\\x");
    EXPECT_EQ(handed, buffer.c_str());
}

TEST(with_trailing_slash, appends_a_backslash_unless_one_ends_the_path) {
    EXPECT_EQ(with_trailing_slash(L""), L"");
    EXPECT_EQ(with_trailing_slash(L"C:\\t"), L"C:\\t\\");
    EXPECT_EQ(with_trailing_slash(L"C:\\t/"), L"C:\\t/");
    EXPECT_EQ(with_trailing_slash(L"C:\\t\\"), L"C:\\t\\");
}
