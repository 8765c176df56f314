// Long-path forms: "\\?\" in front of a drive path, "\\?\UNC\" in place of the two leading
// backslashes of a UNC path. Behind the prefix the platform takes the text as it is, so the
// normalizing it does for short paths (slashes, doubled separators, "." and "..") is done here.
#include "diag/require.h"
#include "fs/path.h"

namespace {

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Position of the first separator at or after `from`, or the end of the text.
size_t name_end(std::wstring_view text, size_t from) {
    while (from < text.size() && !is_separator(text[from])) {
        ++from;
    }
    return from;
}

// Appends the names of `rest` to `out`, which holds the root without a final separator, each
// after one backslash. "." is dropped and ".." removes the name before it, never the root. A
// drive root keeps its backslash; otherwise a final separator is kept only where `rest` has one.
void append_names(std::wstring& out, std::wstring_view rest, bool drive) {
    const size_t root_size = out.size();
    size_t at = 0;
    while (at < rest.size()) {
        const size_t end = name_end(rest, at);
        const std::wstring_view name = rest.substr(at, end - at);
        if (name == L"..") {
            if (out.size() > root_size) {
                out.erase(out.rfind(L'\\'));
            }
        } else if (!name.empty() && name != L".") {
            out += L'\\';
            out += name;
        }
        at = end + 1;
    }
    if ((!rest.empty() && is_separator(rest.back())) || (drive && out.size() == root_size)) {
        out += L'\\';
    }
}

}  // namespace

bool has_long_prefix(std::wstring_view path) {
    return starts_with_at(path, L"\\\\.\\", 0, false) || starts_with_at(path, L"\\\\?\\", 0, false);
}

bool to_long_path(std::wstring_view path, std::wstring& out) {
    if (has_long_prefix(path)) {
        return false;
    }
    std::wstring result;
    size_t root_begin;  // the root's characters that follow the prefix
    size_t root_end;
    bool drive = false;
    if (starts_with_at(path, L"\\\\", 0, false)) {
        // Server and share are the root: ".." never climbs above the share.
        result = L"\\\\?\\UNC\\";
        root_begin = 2;
        const size_t server_end = name_end(path, root_begin);
        root_end = server_end < path.size() ? name_end(path, server_end + 1) : server_end;
    } else if (starts_with_at(path, L":\\", 1, false) || starts_with_at(path, L":/", 1, false)) {
        result = L"\\\\?\\";
        root_begin = 0;
        root_end = 2;
        drive = true;
    } else {
        return false;
    }
    result += path.substr(root_begin, root_end - root_begin);
    slashes_to_backslashes(result);
    append_names(result, path.substr(root_end), drive);
    out = std::move(result);
    return true;
}

const wchar_t* with_long_prefix(const wchar_t* path, std::wstring& buffer) {
    REQUIRE(path != nullptr);
    const std::wstring_view text(path);
    if (has_long_prefix(text)) {
        return path;
    }
    // Built aside first: `path` may point into `buffer`.
    std::wstring result;
    if (!to_long_path(text, result)) {
        result.assign(text);
    }
    buffer = std::move(result);
    return buffer.c_str();
}

std::wstring with_trailing_slash(const std::wstring& path) {
    if (path.empty() || is_separator(path.back())) {
        return path;
    }
    return path + L'\\';
}
