/*
 * Tests for whitespace, and copies or trims character ranges; trimming only moves the two pointers
 * and never copies.
 */
#include <cstring>

#include "text/text.h"

bool is_whitespace(char c) {
    // strchr would find the terminating NUL for '\0', so that byte is excluded first.
    return c != '\0' && std::strchr(whitespace_chars, c) != nullptr;
}

std::string string_from_range(char_range range) {
    if (range.begin == nullptr) {
        return {};
    }
    return std::string(range.begin, range.end);
}

char_range trim_whitespace(char_range range) {
    while (range.begin != range.end && is_whitespace(*range.begin)) {
        ++range.begin;
    }
    while (range.end != range.begin && is_whitespace(range.end[-1])) {
        --range.end;
    }
    return range;
}
