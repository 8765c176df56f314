// Paths in Windows form, held as wide strings of UTF-16 units: a parser that splits a path into
// its root and names and refuses names the platform cannot store, a formatter that writes a
// parsed path back in one normal form, and the long-path forms ("\\?\C:\..." and
// "\\?\UNC\server\share\...") that lift the 260-character limit off every file-system call.
// Nothing here touches the disk.
//
//   C:\dir\sub\            drive, components "dir" "sub", trailing separator
//   \\?\UNC\srv\sh\x       unc with long prefix, server "srv", share "sh", component "x"
//   \dir                   rooted          dir\name   relative
//
// "/" separates like "\" everywhere; "." and ".." are ordinary names to the parser.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Positions [begin, end) in the text that was parsed; an absent item is an empty range.
struct path_range {
    size_t begin = 0;
    size_t end = 0;

    bool empty() const { return begin == end; }
};

enum class path_kind {
    invalid = 0,
    relative = 1,
    rooted = 2,  // begins with a single backslash
    drive = 3,   // a drive letter, a colon and a backslash
    unc = 4,     // a server and a share
};

// The result of parse_path. Its ranges point into the parsed text, which is borrowed: the
// parsed_path is valid only while that text lives unchanged.
struct parsed_path {
    std::wstring_view text;  // borrowed from the caller of parse_path
    path_kind kind = path_kind::invalid;
    bool long_prefix = false;            // the text began with "\\?\" or "\\?\UNC\"
    path_range drive;                    // the letter; kind drive only
    path_range server;                   // kind unc only
    path_range share;                    // kind unc only; may be empty
    std::vector<path_range> components;  // the non-empty names between separators
    bool trailing_separator = false;     // the text ended with a separator after the root

    std::wstring_view view(path_range range) const {
        return text.substr(range.begin, range.end - range.begin);
    }
};

// Characters 0 to 126 refused inside a server, share or component name: the control characters
// and < > : " / \ | ? *. Code points from 127 up are never refused. Built at compile time, so
// threads share it without any first-use race.
inline constexpr size_t invalid_name_chars_size = 127;
inline constexpr std::array<bool, invalid_name_chars_size> invalid_name_chars = [] {
    std::array<bool, invalid_name_chars_size> table{};
    for (size_t c = 0; c < 32; ++c) {
        table[c] = true;
    }
    for (char c : std::string_view("<>:\"/\\|?*")) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();
bool is_invalid_name_char(wchar_t c);

// A cursor walking the names of a text.
struct path_cursor {
    std::wstring_view text;
    size_t position = 0;

    bool at_end() const { return position >= text.size(); }
};

// True when the path is well formed; `out` then describes it and borrows `path`.
bool parse_path(const std::wstring& path, parsed_path& out);

// The normal form: backslashes only, no doubled separators. The kind must not be invalid.
std::wstring format_path(const parsed_path& p);

// The components joined with single backslashes, plus a final backslash when the path has a
// trailing separator and at least one component.
std::wstring join_components(const parsed_path& p);

// Whether `literal` stands in `text` at `offset`. With `ignore_case`, ASCII letters match
// either case.
bool starts_with_at(std::wstring_view text, std::wstring_view literal, size_t offset,
                    bool ignore_case);

// Cuts the name from the cursor to the next backslash (or the end) into `out`, moves the cursor
// past that backslash, and returns false when the name holds a refused character. The cursor
// must not be at the end.
bool next_component(path_cursor& cursor, path_range& out);

void slashes_to_backslashes(std::wstring& path);

// The path begins with "\\.\" or "\\?\".
bool has_long_prefix(std::wstring_view path);

// The long form of an absolute drive ("C:\", "C:/") or UNC ("\\server") path, with "/" turned
// into "\", doubled separators collapsed, "." and ".." resolved below the root and every name
// trimmed (trim_name_end), as the platform does for short paths (it leaves them alone behind
// the prefix). False, with `out` untouched, for anything else: paths already prefixed,
// relative, rooted, drive-relative.
bool to_long_path(std::wstring_view path, std::wstring& out);

// The name without the dots and spaces that end it, which the platform drops from a short
// path; "." and ".." keep their meaning and stay.
std::wstring_view trim_name_end(std::wstring_view name);

// The path with every name after the root trimmed (trim_name_end), a name of dots and spaces
// alone turned into ".": the folder that the long form, and Explorer, reach. Separators, "."
// and "..", drive, server and share stay as they are; a prefixed path is taken as written.
std::wstring trim_name_ends(std::wstring_view path);

// The text to hand to a file-system call: `path` itself when it already has a prefix, else the
// long form or a plain copy in `buffer`, returned as buffer.c_str(). `path` must not be null.
const wchar_t* with_long_prefix(const wchar_t* path, std::wstring& buffer);

// A copy that ends with a separator; the empty string stays empty.
std::wstring with_trailing_slash(const std::wstring& path);
