/*
 * Helpers for tests: a logger that keeps lines tagged with their level, and a picker of the last
 * line of a text.
 */
#include "tests/support/lines.h"

#include <cstdarg>

#include "text/text.h"

line_logger::~line_logger() {
    if (destroyed_ != nullptr) {
        ++*destroyed_;
    }
}

void line_logger::print(int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Level 2 with "done" is kept as "2:done".
    lines.push_back(std::to_string(level) + ":" + vformat_string(format, args));
    va_end(args);
}

std::string last_line(const std::string& text) {
    // Trailing CR and LF are cut first, so "a\nb\r\n" gives "b" and a text made only of line ends
    // gives "".
    const std::string kept = text.substr(0, text.find_last_not_of("\r\n") + 1);
    return kept.substr(kept.find_last_of('\n') + 1);
}
