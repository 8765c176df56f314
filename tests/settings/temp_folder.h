// A fresh folder under the temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "diag/file_handle.h"
#include "text/text.h"
#ifdef _WIN32
#include <windows.h>

#include "fs/folder.h"
#include "fs/path.h"
#endif

class temp_folder {
  public:
    explicit temp_folder(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("rekko-" + name)) {
        remove();
        std::filesystem::create_directories(dir_);
    }
    ~temp_folder() { remove(); }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    std::wstring path_of(const std::string& name) const { return wide_of(dir_ / name); }
    std::wstring folder() const { return wide_of(dir_ / ""); }
    // The last part of the folder's path, in UTF-8.
    std::string folder_name() const { return wide_to_utf8(wide_of(dir_.filename())); }

    // Writes text as the whole file name and returns its path.
    std::wstring write(const std::string& name, const std::string& text) const {
        file_handle file;
        const std::wstring path = path_of(name);
        if (!file.open(path, file_access::generic_write, file_access::share_none,
                       file_access::create_always, 0) ||
            (!text.empty() && !file.write(text.data(), static_cast<uint32_t>(text.size())))) {
            ADD_FAILURE() << "cannot write " << name;
        }
        return path;
    }

    // Makes nested folders inside this one until the path is at least min_chars long and
    // returns it with a separator at the end. The test removes what it puts there.
    std::wstring make_deep_folder(size_t min_chars) {
        std::filesystem::path deep = dir_;
        while (wide_of(deep).size() < min_chars) {
            deep /= std::string(50, 'd');
            deep_levels_.push_back(wide_of(deep));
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

  private:
    void remove() const {
#ifdef _WIN32
        // Levels beyond 260 characters are reachable only in the long-path form, which
        // std::filesystem does not use here; the test empties them, they go deepest first.
        for (auto level = deep_levels_.rbegin(); level != deep_levels_.rend(); ++level) {
            std::wstring buffer;
            RemoveDirectoryW(with_long_prefix(level->c_str(), buffer));
        }
#endif
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static std::wstring wide_of(const std::filesystem::path& p) {
        const std::u8string u8 = p.u8string();
        return utf8_to_wide(std::string(u8.begin(), u8.end()));
    }

    std::filesystem::path dir_;
    std::vector<std::wstring> deep_levels_;
};
