// Every short path over an alphabet of the characters that steer the parser, and random longer
// ones, through every path function. Run under the sanitizers, where each path sits in a heap
// block of its exact size and string indexing is bounds-checked, this shows that no input makes
// them read past the text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "fs/path.h"

namespace {

const std::wstring alphabet = std::wstring(L"\\/?:. CUNcx|\u00e9") + L'\0';

void expect_range_inside(const parsed_path& p, path_range r) {
    ASSERT_LE(r.begin, r.end);
    ASSERT_LE(r.end, p.text.size());
    const std::wstring_view name = p.view(r);
    EXPECT_EQ(name.find_first_of(L"\\/"), std::wstring_view::npos);
}

void check_path(const std::wstring& path) {
    SCOPED_TRACE(testing::Message() << "path of " << path.size() << " units");
    parsed_path p;
    if (parse_path(path, p)) {
        ASSERT_NE(p.kind, path_kind::invalid);
        EXPECT_EQ(p.text.data(), path.data());
        expect_range_inside(p, p.drive);
        expect_range_inside(p, p.server);
        expect_range_inside(p, p.share);
        for (const path_range& r : p.components) {
            expect_range_inside(p, r);
            EXPECT_FALSE(r.empty());
        }
        // The normal form is a fixed point.
        const std::wstring formatted = format_path(p);
        parsed_path again;
        ASSERT_TRUE(parse_path(formatted, again));
        EXPECT_EQ(format_path(again), formatted);
    } else {
        EXPECT_EQ(p.kind, path_kind::invalid);
    }

    // The pointer form, in a block that ends right after the terminating zero.
    const std::unique_ptr<wchar_t[]> exact(new wchar_t[path.size() + 1]);
    std::copy(path.begin(), path.end(), exact.get());
    exact[path.size()] = L'\0';
    std::wstring buffer;
    const wchar_t* handed = with_long_prefix(exact.get(), buffer);
    std::wstring converted;
    if (to_long_path(path, converted)) {
        EXPECT_EQ(converted.find(L'/'), std::wstring::npos);
        EXPECT_TRUE(converted.starts_with(L"\\\\?\\"));
    }
    // The pointer form ends at the first zero.
    const std::wstring terminated = path.substr(0, path.find(L'\0'));
    if (to_long_path(terminated, converted)) {
        EXPECT_EQ(std::wstring(handed), converted);
    } else if (handed != exact.get()) {
        EXPECT_EQ(std::wstring(handed), terminated);
    }
    // Trimmed, a path names what its long form names, and trimming again changes nothing.
    const std::wstring trimmed = trim_name_ends(path);
    EXPECT_EQ(trim_name_ends(trimmed), trimmed);
    std::wstring from_trimmed;
    const bool converts = to_long_path(path, converted);
    EXPECT_EQ(to_long_path(trimmed, from_trimmed), converts);
    if (converts) {
        EXPECT_EQ(from_trimmed, converted);
    }
    EXPECT_EQ(with_trailing_slash(path).size() - path.size(),
              (path.empty() || path.back() == L'\\' || path.back() == L'/') ? 0u : 1u);
}

// Calls `f` with every text of exactly `length` characters from the alphabet after `prefix`.
template <typename F>
void for_each_text(const std::wstring& prefix, size_t length, F f) {
    std::wstring text = prefix + std::wstring(length, alphabet[0]);
    std::vector<size_t> digits(length, 0);
    for (;;) {
        f(text);
        size_t i = 0;
        while (i < length && ++digits[i] == alphabet.size()) {
            digits[i] = 0;
            text[prefix.size() + i] = alphabet[0];
            ++i;
        }
        if (i == length) {
            return;
        }
        text[prefix.size() + i] = alphabet[digits[i]];
    }
}

}  // namespace

TEST(path_sweep, every_short_path_stays_inside_its_text) {
    // Each prefix leads the parser into another branch; every short text follows it.
    for (const std::wstring prefix :
         {L"", L"\\\\", L"\\\\?\\", L"\\\\?\\UNC\\", L"\\\\s\\h", L"C:"}) {
        for (size_t length = 0; length <= 4; ++length) {
            for_each_text(prefix, length, check_path);
        }
    }
}

TEST(path_sweep, random_long_paths_stay_inside_their_text) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> length(0, 48);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() + 3);
    for (int i = 0; i < 20000; ++i) {
        std::wstring path(length(random), L'a');
        for (wchar_t& c : path) {
            const size_t k = pick(random);
            if (k < alphabet.size()) {
                c = alphabet[k];
            }
        }
        check_path(path);
    }
}
