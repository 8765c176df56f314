/*
 * Makes and removes per-test folders under the system temporary folder. The constructor names a
 * folder from the test's name, the process id and a counter, clears anything already at that path
 * and creates it; the destructor removes it with remove_tree. Paths are kept in std::filesystem
 * and handed out as wide strings through UTF-8. On Windows remove_tree walks the tree itself
 * through long-form paths.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>

#include "diag/file_handle.h"
#include "text/text.h"
#ifdef _WIN32
#include <windows.h>

#include "fs/folder.h"
#include "fs/path.h"
#else
#include <unistd.h>
#endif

namespace {

std::wstring wide_of(const std::filesystem::path& p) {
    // u8string gives UTF-8 whatever the narrow locale encoding is, which is what utf8_to_wide
    // expects.
    const std::u8string u8 = p.u8string();
    return utf8_to_wide(std::string(u8.begin(), u8.end()));
}

uint64_t process_id() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<uint64_t>(getpid());
#endif
}

}  // namespace

temp_folder::temp_folder(const std::string& name) {
    // Shared by every temp_folder of the process, so two made with one name still differ: a folder
    // ending in -0, then one ending in -1.
    static std::atomic<uint32_t> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("rekko-" + name + "-" + std::to_string(process_id()) + "-" + std::to_string(serial++));
    // A folder left by an earlier process that had the same id is cleared first.
    remove_tree(folder());
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    if (error) {
        // ADD_FAILURE marks the test failed but lets it go on.
        ADD_FAILURE() << "cannot make " << wide_to_utf8(folder()) << ": " << error.message();
    }
}

temp_folder::~temp_folder() {
    remove_tree(folder());
}

std::wstring temp_folder::path_of(const std::string& name) const {
    return wide_of(dir_ / std::filesystem::u8path(name));
}

std::wstring temp_folder::folder() const {
    // Appending an empty element adds the trailing separator.
    return wide_of(dir_ / "");
}

std::string temp_folder::folder_name() const {
    return wide_to_utf8(wide_of(dir_.filename()));
}

std::wstring temp_folder::write(const std::string& name, const std::string& text) const {
    file_handle file;
    const std::wstring path = path_of(name);
    // An empty text writes nothing; the file is still created, or truncated, empty.
    if (!file.open(path, file_access::generic_write, file_access::share_none,
                   file_access::create_always, 0) ||
        (!text.empty() && !file.write(text.data(), static_cast<uint32_t>(text.size())))) {
        ADD_FAILURE() << "cannot write " << name;
    }
    // The path is returned even after a failure, which is already reported.
    return path;
}

std::wstring temp_folder::make_deep_folder(size_t min_chars) const {
    std::filesystem::path deep = dir_;
    // Each round adds a separator and 50 characters: from a 40-character folder and min_chars 300,
    // the path grows to 91, 142, 193, 244, 295 and stops at 346.
    while (wide_of(deep).size() < min_chars) {
        deep /= std::string(50, 'd');
    }
    const std::wstring path = wide_of(deep / "");
#ifdef _WIN32
    const bool made = create_folder(path);
#else
    std::error_code error;
    const bool made = std::filesystem::create_directories(deep, error);
#endif
    if (!made) {
        ADD_FAILURE() << "cannot make " << wide_to_utf8(path);
    }
    return path;
}

#ifdef _WIN32
// Through the long form: std::filesystem stops at 260 characters here, and a read-only file
// would stay.
void remove_tree(const std::wstring& folder) {
    const std::wstring root = with_trailing_slash(folder);
    std::wstring buffer;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(with_long_prefix((root + L"*").c_str(), buffer), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // The listing names the folder itself and its parent; descending into them would never
            // end or would remove too much.
            if (name == L"." || name == L"..") {
                continue;
            }
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Depth first, so each folder is empty by the time RemoveDirectoryW reaches it.
                remove_tree(root + name);
            } else {
                delete_file(root + name);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Its failure is ignored: for a missing folder FindFirstFileW and RemoveDirectoryW both fail
    // quietly.
    RemoveDirectoryW(with_long_prefix(root.c_str(), buffer));
}
#else
void remove_tree(const std::wstring& folder) {
    std::error_code ignored;
    // The error-code form never throws; a missing folder simply removes nothing.
    std::filesystem::remove_all(std::filesystem::u8path(wide_to_utf8(folder)), ignored);
}
#endif
