#include "settings/ini_item.h"

#include <cctype>

#include "text/require.h"

ini_item::ini_item(void* variable) : variable_(variable) {
    REQUIRE(variable != nullptr);
}

std::string trim_item_text(const std::string& text) {
    // The C library's isspace in the "C" locale; NUL is dropped only at the end.
    const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_space(text[begin])) {
        ++begin;
    }
    while (end > begin && (is_space(text[end - 1]) || text[end - 1] == '\0')) {
        --end;
    }
    return text.substr(begin, end - begin);
}
