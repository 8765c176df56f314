// Folder and file operations over Win32.
#include <windows.h>

#include <vector>

#include "fs/folder.h"
#include "fs/path.h"

namespace {

// `result` of GetFileAttributesW as the outcome of a query.
bool take_attributes(DWORD result, uint32_t& attributes) {
    if (result == INVALID_FILE_ATTRIBUTES) {
        attributes = 0;
        return false;
    }
    attributes = result;
    return true;
}

bool is_folder(uint32_t attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file has the name the folder should get.
bool file_in_the_way() {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
}

// Makes one level, `level` ending with a backslash, unless a folder is there already.
bool make_level(const std::wstring& level) {
    uint32_t attributes;
    if (query_attributes(level, attributes) && is_folder(attributes)) {
        return true;
    }
    std::wstring buffer;
    if (CreateDirectoryW(with_long_prefix(level.c_str(), buffer), nullptr)) {
        return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    // Another process may have made it since the query; only a file is a failure.
    if (query_attributes(level, attributes) && !is_folder(attributes)) {
        return file_in_the_way();
    }
    return true;
}

}  // namespace

uint32_t get_attributes(const std::wstring& path) {
    std::wstring buffer;
    return GetFileAttributesW(with_long_prefix(path.c_str(), buffer));
}

bool set_attributes(const std::wstring& path, uint32_t attributes) {
    std::wstring buffer;
    return SetFileAttributesW(with_long_prefix(path.c_str(), buffer), attributes) != 0;
}

bool query_attributes(const std::wstring& path, uint32_t& attributes) {
    parsed_path p;
    if (!parse_path(path, p) || p.kind == path_kind::relative || p.kind == path_kind::rooted) {
        return take_attributes(get_attributes(path), attributes);
    }
    if (!p.components.empty()) {
        p.trailing_separator = false;
        return take_attributes(get_attributes(format_path(p)), attributes);
    }
    // A drive root, a server or a share root: only its drive type is asked, and the medium of a
    // local drive is left alone (no wait for a CD or a sleeping disk).
    switch (GetDriveTypeW(format_path(p).c_str())) {
        case DRIVE_REMOTE: {
            // A share answers for its root folder as "\\srv\sh\." or "Z:\.", without the prefix.
            p.long_prefix = false;
            const std::wstring root = format_path(p) + L".";
            return take_attributes(GetFileAttributesW(root.c_str()), attributes);
        }
        case DRIVE_UNKNOWN:
        case DRIVE_NO_ROOT_DIR:
            attributes = 0;
            SetLastError(p.kind == path_kind::drive ? ERROR_NOT_READY : ERROR_DEV_NOT_EXIST);
            return false;
        default:
            attributes = FILE_ATTRIBUTE_DIRECTORY;
            return true;
    }
}

bool create_folder(const std::wstring& path) {
    uint32_t attributes;
    if (query_attributes(path, attributes)) {
        return is_folder(attributes) || file_in_the_way();
    }
    parsed_path p;
    if (!parse_path(path, p)) {
        return false;
    }
    // The root, without any long prefix: with_long_prefix gives it back to each level.
    std::wstring level;
    if (p.kind == path_kind::drive) {
        level.append(p.view(p.drive)).append(L":\\");
    } else if (p.kind == path_kind::unc && !p.share.empty()) {
        level.append(L"\\\\").append(p.view(p.server)).append(L"\\");
        level.append(p.view(p.share)).append(L"\\");
    } else {
        return false;  // relative and rooted paths are never created
    }
    // "." and ".." resolved as the platform resolves them, so that a level the path only passes
    // through ("C:\a\..\b") is not made.
    std::vector<std::wstring_view> names;
    for (const path_range& component : p.components) {
        const std::wstring_view name = p.view(component);
        if (name == L"..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (name != L".") {
            names.push_back(name);
        }
    }
    // No level to make, and the query found no root: the drive or share does not exist.
    if (names.empty()) {
        return false;
    }
    for (const std::wstring_view name : names) {
        level.append(name).append(L"\\");
        if (!make_level(level)) {
            return false;
        }
    }
    return true;
}

bool delete_file(const std::wstring& path) {
    const uint32_t attributes = get_attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) {
        set_attributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    std::wstring buffer;
    if (DeleteFileW(with_long_prefix(path.c_str(), buffer))) {
        return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
        return true;  // gone since the check: what was wanted
    }
    if (read_only) {
        // The file stays, so it gets its protection back.
        set_attributes(path, attributes);
        SetLastError(error);
    }
    return false;
}
