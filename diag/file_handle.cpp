// The parts of file_handle that are the same on every platform.
#include "diag/file_handle.h"

#include "text/require.h"

bool file_handle::write(const void* buffer, uint32_t count) {
    REQUIRE(is_open());
    uint32_t done = 0;
    if (!write_some(buffer, count, done)) {
        return false;
    }
    // A write the system took only partly is reported under CheckFileWrite with no system code,
    // and position is not advanced even by the bytes that did go out.
    if (done != count) {
        report("CheckFileWrite", no_system_code, "%lu", count);
        return false;
    }
    position += count;
    return true;
}

bool file_handle::set_size(uint64_t size) {
    // The seek moves the position to size first, so end_here cuts or extends the file there; a
    // failed seek skips end_here.
    return seek(static_cast<int64_t>(size), file_access::from_begin) && end_here(size);
}

void file_handle::report(const char* operation, uint32_t code, const char* format, ...) {
    if (operation == nullptr) {
        last_error.clear();
        return;
    }
    va_list args;
    va_start(args, format);
    last_error.vset(operation, code, format, args);
    va_end(args);
    if (error_cb != nullptr) {
        error_cb->on_error(last_error);
    }
}
