// Parsing and formatting of paths.
#include "fs/path.h"

#include <algorithm>
#include <type_traits>

#include "text/require.h"

namespace {

wchar_t ascii_lower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool is_ascii_letter(wchar_t c) {
    return ascii_lower(c) >= L'a' && ascii_lower(c) <= L'z';
}

// The names after the root, from the cursor to the end; empty names (doubled separators, the
// separator right after a drive) are dropped.
bool parse_components(path_cursor& cursor, parsed_path& out) {
    out.trailing_separator = !cursor.at_end() && cursor.text.back() == L'\\';
    while (!cursor.at_end()) {
        path_range name;
        if (!next_component(cursor, name)) {
            return false;
        }
        if (!name.empty()) {
            out.components.push_back(name);
        }
    }
    return true;
}

// The cursor stands on a drive letter that must be followed by ":\".
bool parse_drive(path_cursor& cursor, parsed_path& out) {
    const size_t at = cursor.position;
    if (!starts_with_at(cursor.text, L":\\", at + 1, false) || !is_ascii_letter(cursor.text[at])) {
        return false;
    }
    out.drive = {at, at + 1};
    cursor.position = at + 2;
    return parse_components(cursor, out);
}

// The cursor stands on the server name; the share is optional, names need a share.
bool parse_unc(path_cursor& cursor, parsed_path& out) {
    if (cursor.at_end() || !next_component(cursor, out.server) || out.server.empty()) {
        return false;
    }
    if (cursor.at_end()) {
        return true;
    }
    if (!next_component(cursor, out.share) || out.share.empty()) {
        return false;
    }
    return parse_components(cursor, out);
}

// `text` has only backslashes as separators.
bool parse_text(std::wstring_view text, parsed_path& out) {
    path_cursor cursor{text, 0};
    if (starts_with_at(text, L"\\\\?\\UNC\\", 0, true)) {
        out.kind = path_kind::unc;
        out.long_prefix = true;
        cursor.position = 8;
        return parse_unc(cursor, out);
    }
    if (starts_with_at(text, L"\\\\?\\", 0, false)) {
        out.kind = path_kind::drive;
        out.long_prefix = true;
        cursor.position = 4;
        return parse_drive(cursor, out);
    }
    if (starts_with_at(text, L"\\\\", 0, false)) {
        out.kind = path_kind::unc;
        cursor.position = 2;
        return parse_unc(cursor, out);
    }
    if (starts_with_at(text, L":\\", 1, false)) {
        out.kind = path_kind::drive;
        return parse_drive(cursor, out);
    }
    if (starts_with_at(text, L":", 1, false)) {
        return false;  // drive-relative, such as "C:" or "C:x"
    }
    if (starts_with_at(text, L"\\", 0, false)) {
        out.kind = path_kind::rooted;
        cursor.position = 1;
        return parse_components(cursor, out);
    }
    out.kind = path_kind::relative;
    return parse_components(cursor, out);
}

}  // namespace

bool is_invalid_name_char(wchar_t c) {
    const auto code = static_cast<std::make_unsigned_t<wchar_t>>(c);
    return code < invalid_name_chars.size() && invalid_name_chars[code];
}

bool parse_path(const std::wstring& path, parsed_path& out) {
    out = parsed_path{};
    out.text = path;
    bool ok;
    if (path.find(L'/') == std::wstring::npos) {
        ok = parse_text(path, out);
    } else {
        // Positions in the copy are positions in the caller's text, so the ranges stay valid.
        std::wstring copy = path;
        slashes_to_backslashes(copy);
        ok = parse_text(copy, out);
    }
    if (!ok) {
        out = parsed_path{};
        out.text = path;
    }
    return ok;
}

std::wstring join_components(const parsed_path& p) {
    std::wstring joined;
    for (const path_range& name : p.components) {
        if (!joined.empty()) {
            joined += L'\\';
        }
        joined += p.view(name);
    }
    if (p.trailing_separator && !p.components.empty()) {
        joined += L'\\';
    }
    return joined;
}

std::wstring format_path(const parsed_path& p) {
    REQUIRE(p.kind != path_kind::invalid);
    std::wstring text;
    switch (p.kind) {
        case path_kind::relative:
            break;
        case path_kind::rooted:
            text = L"\\";
            break;
        case path_kind::drive:
            text = p.long_prefix ? L"\\\\?\\" : L"";
            text += p.view(p.drive);
            text += L":\\";
            break;
        case path_kind::unc:
            text = p.long_prefix ? L"\\\\?\\UNC\\" : L"\\\\";
            text += p.view(p.server);
            if (p.share.empty()) {
                return text;
            }
            text += L'\\';
            text += p.view(p.share);
            text += L'\\';
            break;
        case path_kind::invalid:
            break;
    }
    return text + join_components(p);
}

bool starts_with_at(std::wstring_view text, std::wstring_view literal, size_t offset,
                    bool ignore_case) {
    if (offset > text.size() || literal.size() > text.size() - offset) {
        return false;
    }
    for (size_t i = 0; i < literal.size(); ++i) {
        wchar_t a = text[offset + i];
        wchar_t b = literal[i];
        if (ignore_case) {
            a = ascii_lower(a);
            b = ascii_lower(b);
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

bool next_component(path_cursor& cursor, path_range& out) {
    REQUIRE(!cursor.at_end());
    const std::wstring_view text = cursor.text;
    const size_t separator = text.find(L'\\', cursor.position);
    const size_t end = separator == std::wstring_view::npos ? text.size() : separator;
    out = {cursor.position, end};
    cursor.position = separator == std::wstring_view::npos ? end : separator + 1;
    const std::wstring_view name = text.substr(out.begin, out.end - out.begin);
    return std::none_of(name.begin(), name.end(), is_invalid_name_char);
}

void slashes_to_backslashes(std::wstring& path) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
}
