// The parts of file_handle that are the same on every platform.
#include "diag/file_handle.h"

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
