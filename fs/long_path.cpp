// Long-path forms: "\\?\" in front of a drive path, "\\?\UNC\" in place of the two leading
// backslashes of a UNC path. Behind the prefix the platform takes the text as it is, so the
// normalizing it does for short paths (slashes, doubled separators, "." and "..", dots and
// spaces at the end of a name) is done here.
//
// The platform drops all the dots and spaces that end the last name of a short path, but only
// one dot from each other name, and nothing from a name followed by a separator, as
// create_folder writes every level. Here every name loses them all: a name that ends in a dot
// or a space, once made behind the prefix, is one that Explorer and most programs can neither
// open nor delete.
#include "fs/path.h"
#include "text/require.h"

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

// End of the root of a path that begins with two separators: after the server and the share,
// whose names stay as they are.
size_t unc_root_end(std::wstring_view path) {
    const size_t server_end = name_end(path, 2);
    return server_end < path.size() ? name_end(path, server_end + 1) : server_end;
}

// Appends the names of `rest` to `out`, which holds the root without a final separator, each
// after one backslash and trimmed. "." is dropped and ".." removes the name before it, never the
// root. A drive root keeps its backslash; otherwise a final separator is kept only where `rest`
// has one.
void append_names(std::wstring& out, std::wstring_view rest, bool drive) {
    const size_t root_size = out.size();
    size_t at = 0;
    while (at < rest.size()) {
        const size_t end = name_end(rest, at);
        const std::wstring_view name = rest.substr(at, end - at);
        const std::wstring_view kept = trim_name_end(name);
        if (name == L"..") {
            if (out.size() > root_size) {
                out.erase(out.rfind(L'\\'));
            }
        } else if (!kept.empty() && kept != L".") {
            out += L'\\';
            out += kept;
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
        root_end = unc_root_end(path);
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

std::wstring_view trim_name_end(std::wstring_view name) {
    if (name == L"." || name == L"..") {
        return name;
    }
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) {
        name.remove_suffix(1);
    }
    return name;
}

std::wstring trim_name_ends(std::wstring_view path) {
    if (has_long_prefix(path)) {
        return std::wstring(path);
    }
    size_t at = 0;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        at = unc_root_end(path);
    } else if (path.size() >= 2 && path[1] == L':') {
        at = 2;  // a drive letter, which a trimmed name after it must not seem to become
    }
    std::wstring out(path.substr(0, at));
    while (at < path.size()) {
        const size_t end = name_end(path, at);
        const std::wstring_view name = path.substr(at, end - at);
        const std::wstring_view kept = trim_name_end(name);
        // A name of dots and spaces alone names the folder it stands in. Left out, it could turn
        // the separators around it into the two that begin a UNC path.
        out += kept.empty() && !name.empty() ? std::wstring_view(L".") : kept;
        if (end < path.size()) {
            out += path[end];
        }
        at = end + 1;
    }
    return out;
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
