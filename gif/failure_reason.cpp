#include "gif/failure_reason.h"

#include "text/text.h"

void set_reason(std::string* reason, const std::wstring& path, const std::string& what) {
    if (reason != nullptr) {
        *reason = wide_to_utf8(path) + ": " + what;
    }
}

std::string open_failure(const api_error& error) {
    // File and path not found are 2 and 3 on Windows; ENOENT is 2 as well.
    if (error.code == 2 || error.code == 3) {
        return "not found";
    }
    return format_string("cannot be opened (%s() failed with %lu)", error.operation.c_str(),
                         error.code);
}
