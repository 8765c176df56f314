#include "app/program_file.h"

#include "fs/path.h"
#include "text/text.h"

bool module_file_name(std::wstring& path) {
    // Long enough for any path the platform allows; a full buffer would mean a cut path.
    path.assign(65536, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        path.clear();
        return false;
    }
    path.resize(length);
    return true;
}

const VS_FIXEDFILEINFO* get_fixed_version_info(std::string& buffer) {
    std::wstring path;
    if (!module_file_name(path)) {
        return nullptr;
    }
    std::wstring long_path;
    const wchar_t* platform_path = with_long_prefix(path.c_str(), long_path);
    const DWORD size = GetFileVersionInfoSizeW(platform_path, nullptr);
    if (size == 0) {
        return nullptr;
    }
    buffer.assign(size, '\0');
    if (!GetFileVersionInfoW(platform_path, 0, size, buffer.data())) {
        return nullptr;
    }
    void* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buffer.data(), L"\\", &fixed, &length) || length == 0) {
        return nullptr;
    }
    return static_cast<const VS_FIXEDFILEINFO*>(fixed);
}

std::string format_version(const VS_FIXEDFILEINFO& info) {
    const unsigned long major = HIWORD(info.dwFileVersionMS);
    const unsigned long minor = LOWORD(info.dwFileVersionMS);
    const unsigned long third = HIWORD(info.dwFileVersionLS);
    const unsigned long fourth = LOWORD(info.dwFileVersionLS);
    const char* format = fourth != 0 ? "%lu.%lu.%lu.%lu" : third != 0 ? "%lu.%lu.%lu" : "%lu.%lu";
    return format_string(format, major, minor, third, fourth);
}
