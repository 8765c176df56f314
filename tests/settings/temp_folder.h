// A fresh folder under the temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

#include "diag/file_handle.h"
#include "text/text.h"

class temp_folder {
  public:
    explicit temp_folder(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("rekko-" + name)) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~temp_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    std::wstring path_of(const std::string& name) const { return wide_of(dir_ / name); }
    std::wstring folder() const { return wide_of(dir_) + L"/"; }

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

  private:
    static std::wstring wide_of(const std::filesystem::path& p) {
        const std::u8string u8 = p.u8string();
        return utf8_to_wide(std::string(u8.begin(), u8.end()));
    }

    std::filesystem::path dir_;
};
