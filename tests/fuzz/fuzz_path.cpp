// Any 16-bit units as a path:
// - a path that parses formats to a normal form that parses again to the same parts and formats
//   to itself, and every part lies inside the text and holds no refused character;
// - to_long_path gives a prefixed path that it would not convert again and that comes out the
//   same when its prefix is taken off and put back (the normalizing is done once and for all);
//   for a drive path that parses and names no "." or ".." and no name ending in a dot or a
//   space, it is the normal form behind "\\?\";
// - trim_name_ends gives a path that it leaves as it is and whose long form is the path's own;
// - with_long_prefix hands over the path itself, the long form or a copy, also when the path
//   lies in its own buffer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/path.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct parts {
    path_kind kind;
    bool long_prefix;
    std::wstring drive, server, share;
    std::vector<std::wstring> components;
    bool trailing_separator;

    bool operator==(const parts&) const = default;
};

bool name_is_clean(std::wstring_view name) {
    for (const wchar_t c : name) {
        if (is_invalid_name_char(c)) {
            return false;
        }
    }
    return true;
}

bool inside(const parsed_path& p, path_range range) {
    return range.begin <= range.end && range.end <= p.text.size();
}

// The parts a parse found, checked to lie in the text; the trailing separator counts only
// where the normal form shows it, after a component.
parts parts_of(const parsed_path& p) {
    parts out{p.kind, p.long_prefix, {}, {}, {}, {}, false};
    for (const path_range range : {p.drive, p.server, p.share}) {
        FUZZ_CHECK(inside(p, range) && name_is_clean(p.view(range)));
    }
    out.drive = p.view(p.drive);
    out.server = p.view(p.server);
    out.share = p.view(p.share);
    for (const path_range range : p.components) {
        FUZZ_CHECK(inside(p, range) && !range.empty() && name_is_clean(p.view(range)));
        out.components.emplace_back(p.view(range));
    }
    out.trailing_separator = p.trailing_separator && !p.components.empty();
    return out;
}

void check_parse_and_format(const std::wstring& text) {
    parsed_path first;
    if (!parse_path(text, first)) {
        FUZZ_CHECK(first.kind == path_kind::invalid && first.components.empty());
        return;
    }
    FUZZ_CHECK(first.kind != path_kind::invalid);
    const parts found = parts_of(first);
    const std::wstring normal = format_path(first);
    FUZZ_CHECK(normal.find(L'/') == std::wstring::npos);
    parsed_path again;
    FUZZ_CHECK(parse_path(normal, again));
    FUZZ_CHECK(parts_of(again) == found);
    FUZZ_CHECK(format_path(again) == normal);
}

// Names that the long form resolves or trims.
bool names_changed(const parsed_path& p) {
    for (const path_range range : p.components) {
        const std::wstring_view name = p.view(range);
        if (name == L"." || name == L".." || trim_name_end(name) != name) {
            return true;
        }
    }
    return false;
}

void check_long_path(const std::wstring& text) {
    std::wstring long_form = L"untouched";
    const bool converts = to_long_path(text, long_form);
    if (!converts) {
        FUZZ_CHECK(long_form == L"untouched");
    } else {
        FUZZ_CHECK(has_long_prefix(long_form) && long_form.find(L'/') == std::wstring::npos);
        std::wstring twice;
        FUZZ_CHECK(!to_long_path(long_form, twice));
        const bool unc = long_form.starts_with(L"\\\\?\\UNC\\");
        const std::wstring short_form = unc ? L"\\\\" + long_form.substr(8) : long_form.substr(4);
        // A server named "?" or "." makes the short form read as prefixed (\\?/x gives
        // \\?\UNC\?\x, whose short form is \\?\x): the platform takes neither.
        std::wstring again;
        FUZZ_CHECK(has_long_prefix(short_form) ||
                   (to_long_path(short_form, again) && again == long_form));

        parsed_path p;
        if (parse_path(text, p) && p.kind == path_kind::drive && !p.long_prefix &&
            !names_changed(p)) {
            FUZZ_CHECK(long_form == L"\\\\?\\" + format_path(p));
        }
    }

    const std::wstring trimmed = trim_name_ends(text);
    FUZZ_CHECK(trim_name_ends(trimmed) == trimmed);
    std::wstring from_trimmed;
    FUZZ_CHECK(to_long_path(trimmed, from_trimmed) == converts);
    FUZZ_CHECK(!converts || from_trimmed == long_form);

    // The platform takes zero-terminated text, so a path ends at its first zero unit.
    const std::wstring path(text.c_str());
    std::wstring buffer;
    const wchar_t* handed = with_long_prefix(path.c_str(), buffer);
    std::wstring expected;
    if (has_long_prefix(path)) {
        FUZZ_CHECK(handed == path.c_str());
    } else {
        FUZZ_CHECK(handed == buffer.c_str());
        FUZZ_CHECK(buffer == (to_long_path(path, expected) ? expected : path));
    }
    std::wstring own = path;
    FUZZ_CHECK(std::wstring(with_long_prefix(own.c_str(), own)) == std::wstring(handed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each byte is a unit, so seeds read as text; 0xFF brings in any unit from the two bytes
    // after it (little-endian).
    std::wstring text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 2 < size) {
            text.push_back(static_cast<wchar_t>(data[i + 1] | data[i + 2] << 8));
            i += 2;
        } else {
            text.push_back(static_cast<wchar_t>(data[i]));
        }
    }
    check_parse_and_format(text);
    check_long_path(text);
    return 0;
}
