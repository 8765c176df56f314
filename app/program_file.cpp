#include "app/program_file.h"

#include <cstring>

#include "text/text.h"

namespace {

// A VS_VERSIONINFO block starts with its length, the length of its value, its type and the
// key "VS_VERSION_INFO" with its terminating zero, padded to a 4-byte boundary; the value,
// VS_FIXEDFILEINFO, follows.
constexpr size_t length_offset = 0;
constexpr size_t value_length_offset = 2;
constexpr size_t key_offset = 6;
constexpr wchar_t version_key[] = L"VS_VERSION_INFO";
constexpr size_t key_bytes = sizeof version_key;  // the zero included
constexpr size_t value_offset = (key_offset + key_bytes + 3) / 4 * 4;
constexpr DWORD fixed_info_signature = 0xFEEF04BD;

uint16_t read_u16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace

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

bool parse_fixed_version_info(std::span<const uint8_t> resource, VS_FIXEDFILEINFO& info) {
    constexpr size_t needed = value_offset + sizeof(VS_FIXEDFILEINFO);
    if (resource.size() < needed) {
        return false;
    }
    const uint16_t length = read_u16(resource, length_offset);
    if (length < needed || length > resource.size() ||
        read_u16(resource, value_length_offset) != sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    for (size_t i = 0; i < key_bytes / 2; ++i) {
        if (read_u16(resource, key_offset + 2 * i) != static_cast<uint16_t>(version_key[i])) {
            return false;
        }
    }
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, resource.data() + value_offset, sizeof fixed);
    if (fixed.dwSignature != fixed_info_signature) {
        return false;
    }
    info = fixed;
    return true;
}

bool get_fixed_version_info(VS_FIXEDFILEINFO& info) {
    // The program's own module: its resources stay mapped for the life of the process, and a
    // loaded resource needs no freeing.
    const HMODULE self = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    if (found == nullptr) {
        return false;
    }
    const HGLOBAL loaded = LoadResource(self, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return false;
    }
    return parse_fixed_version_info(
        {static_cast<const uint8_t*>(data), static_cast<size_t>(SizeofResource(self, found))},
        info);
}

std::string format_version(const VS_FIXEDFILEINFO& info) {
    const unsigned long major = HIWORD(info.dwFileVersionMS);
    const unsigned long minor = LOWORD(info.dwFileVersionMS);
    const unsigned long third = HIWORD(info.dwFileVersionLS);
    const unsigned long fourth = LOWORD(info.dwFileVersionLS);
    const char* format = fourth != 0 ? "%lu.%lu.%lu.%lu" : third != 0 ? "%lu.%lu.%lu" : "%lu.%lu";
    return format_string(format, major, minor, third, fourth);
}
