// Win32 back end of file_handle.
#include <windows.h>

#include "diag/file_handle.h"
#include "fs/path.h"
#include "text/require.h"
#include "text/text.h"

// These constants go straight to the Win32 calls unmapped, so each mirrored value must equal its
// Windows macro.
static_assert(file_access::generic_read == GENERIC_READ);
static_assert(file_access::generic_write == GENERIC_WRITE);
static_assert(file_access::share_read == FILE_SHARE_READ);
static_assert(file_access::create_always == CREATE_ALWAYS);
static_assert(file_access::open_existing == OPEN_EXISTING);
static_assert(file_access::attribute_normal == FILE_ATTRIBUTE_NORMAL);
static_assert(file_access::from_begin == FILE_BEGIN);

namespace {

HANDLE as_handle(intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

}  // namespace

bool file_handle::is_open() const {
    return as_handle(handle_) != INVALID_HANDLE_VALUE;
}

bool file_handle::open(const std::wstring& file_path, uint32_t access, uint32_t share_mode,
                       uint32_t disposition, uint32_t flags, api_error_cb* callback) {
    REQUIRE(!is_open());
    path = file_path;
    path_utf8 = wide_to_utf8(file_path);
    error_cb = callback;
    std::wstring buffer;
    const HANDLE h = CreateFileW(with_long_prefix(path.c_str(), buffer), access, share_mode,
                                 nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        report("CreateFile", GetLastError(), "%s %08x %08x %08x %08x", path_utf8.c_str(), access,
               share_mode, disposition, flags);
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
}

void file_handle::close() {
    if (is_open()) {
        CloseHandle(as_handle(handle_));
        // -1 reinterpreted as a HANDLE is INVALID_HANDLE_VALUE, so is_open now reads false; report
        // with no operation then clears last_error.
        handle_ = -1;
        report(nullptr, 0, nullptr);
    }
}

bool file_handle::size(uint64_t& out) {
    REQUIRE(is_open());
    LARGE_INTEGER value;
    if (!GetFileSizeEx(as_handle(handle_), &value)) {
        report("GetFileSize", GetLastError(), nullptr);
        return false;
    }
    out = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool file_handle::read(void* buffer, uint32_t count) {
    REQUIRE(is_open());
    DWORD done = 0;
    // A single ReadFile call: a short count is not reported, only returned as false, and position
    // still advances by the bytes actually read.
    if (!ReadFile(as_handle(handle_), buffer, count, &done, nullptr)) {
        report("ReadFile", GetLastError(), nullptr);
        return false;
    }
    position += done;
    return done == count;
}

bool file_handle::write_some(const void* buffer, uint32_t count, uint32_t& done) {
    DWORD written = 0;
    const bool ok = WriteFile(as_handle(handle_), buffer, count, &written, nullptr);
    // done is handed back even on failure; write relies on it to tell a short write from a full
    // one.
    done = written;
    if (!ok) {
        report("WriteFile", GetLastError(), "%lu", count);
    }
    return ok;
}

bool file_handle::seek(int64_t distance, uint32_t move_method) {
    REQUIRE(is_open());
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER now;
    // On failure position keeps its old value, and that value goes into the report.
    if (!SetFilePointerEx(as_handle(handle_), move, &now, move_method)) {
        report("SetFilePointerEx", GetLastError(), "%d %I64u", move_method, position);
        return false;
    }
    position = static_cast<uint64_t>(now.QuadPart);
    return true;
}

bool file_handle::end_here(uint64_t size) {
    // SetEndOfFile cuts at the current file pointer, which set_size has already moved to size;
    // size itself appears only in the report.
    if (!SetEndOfFile(as_handle(handle_))) {
        report("SetEndOfFile", GetLastError(), "%I64u", size);
        return false;
    }
    return true;
}

bool file_handle::flush() {
    REQUIRE(is_open());
    if (!FlushFileBuffers(as_handle(handle_))) {
        report("FlushFileBuffer", GetLastError(), nullptr);
        return false;
    }
    return true;
}
