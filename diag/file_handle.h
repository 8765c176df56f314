// Owner of one open file. Every operation returns bool; a failed platform call is kept in
// last_error (operation name, error code, details) and passed to the optional error callback.
// Win32 back end on Windows; a POSIX back end natively, with errno in place of GetLastError.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "diag/api_error.h"

// The Win32 values of the open arguments the program uses; the POSIX back end maps them.
namespace file_access {
inline constexpr uint32_t generic_read = 0x80000000u;
inline constexpr uint32_t generic_write = 0x40000000u;
inline constexpr uint32_t share_none = 0;
inline constexpr uint32_t share_read = 1;
inline constexpr uint32_t share_write = 2;
inline constexpr uint32_t create_new = 1;
inline constexpr uint32_t create_always = 2;
inline constexpr uint32_t open_existing = 3;
inline constexpr uint32_t open_always = 4;
inline constexpr uint32_t attribute_normal = 0x80;
inline constexpr uint32_t from_begin = 0;
}  // namespace file_access

class file_handle {
  public:
    file_handle() = default;
    ~file_handle() { close(); }
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;

    bool open(const std::wstring& file_path, uint32_t access, uint32_t share_mode,
              uint32_t disposition, uint32_t flags, api_error_cb* callback = nullptr);
    bool size(uint64_t& out);
    // False on a platform failure (reported) and on a short read (not reported).
    bool read(void* buffer, uint32_t count);
    // False on a platform failure and on a short write ("CheckFileWrite"), both reported.
    bool write(const void* buffer, uint32_t count);
    bool seek(int64_t distance, uint32_t move_method);
    // Cuts (or extends) the file to size bytes and leaves the position there.
    bool set_size(uint64_t size);
    bool flush();
    void close();
    bool is_open() const;

    // With an operation: set last_error and pass it to the callback; without: clear last_error.
    void report(const char* operation, uint32_t code, const char* format, ...);

    std::string path_utf8;
    std::wstring path;
    uint64_t position = 0;  // bytes moved by read and write, or the position the last seek set
    api_error_cb* error_cb = nullptr;  // borrowed; must outlive every report
    api_error last_error;

  private:
    // The platform's part of write: as much of count as the system takes, in done; false
    // (reported) only when it took nothing.
    bool write_some(const void* buffer, uint32_t count, uint32_t& done);
    // The platform's part of set_size, at a position already moved to size.
    bool end_here(uint64_t size);

    // Win32: a HANDLE; POSIX: a descriptor. -1 (INVALID_HANDLE_VALUE) while closed.
    intptr_t handle_ = -1;
};
