// POSIX back end. file_handle emulates Windows sharing with advisory locks, so a target that
// someone holds open without sharing shows up as a lock we cannot take; rename(2) itself would
// not care.
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "diag/file_handle.h"
#include "diag/replace_file.h"

namespace {

// std::filesystem joins surrogate pairs into real UTF-8 for us, but throws on a lone
// surrogate, which no file name we create holds.
bool has_lone_surrogate(const std::wstring& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const uint32_t unit = static_cast<uint16_t>(path[i]);
        if (unit >= 0xDC00 && unit < 0xE000) {
            return true;
        }
        if (unit >= 0xD800 && unit < 0xDC00) {
            const uint32_t next = i + 1 < path.size() ? static_cast<uint16_t>(path[i + 1]) : 0;
            if (next < 0xDC00 || next >= 0xE000) {
                return true;
            }
            ++i;
        }
    }
    return false;
}

std::filesystem::path system_path_of(const std::wstring& path) {
    return std::filesystem::path(std::u16string(path.begin(), path.end()));
}

}  // namespace

bool replace_file(const std::wstring& source, const std::wstring& target, api_error_cb* errors) {
    const auto fail = [&](int error) {
        if (errors != nullptr) {
            errors->report("MoveFileEx", static_cast<uint32_t>(error), "%S", target.c_str());
        }
        return false;
    };
    if (has_lone_surrogate(source) || has_lone_surrogate(target)) {
        return fail(EILSEQ);
    }
    // Held for the rename, so that nobody who honours the locks opens the old file meanwhile.
    file_handle old_file;
    if (!old_file.open(target, file_access::generic_read, file_access::share_none,
                       file_access::open_existing, 0) &&
        old_file.last_error.code != ENOENT) {
        return fail(static_cast<int>(old_file.last_error.code));
    }
    std::error_code error;
    std::filesystem::rename(system_path_of(source), system_path_of(target), error);
    return error ? fail(error.value()) : true;
}

void remove_file(const std::wstring& path) {
    std::error_code ignored;
    if (!has_lone_surrogate(path)) {
        std::filesystem::remove(system_path_of(path), ignored);
    }
}
