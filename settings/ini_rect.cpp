/*
 * Binds a rect32 to an ini value of four integers, left top right bottom: parse stores them only
 * when the trimmed text holds exactly those, and format writes them back for index 0 only.
 */
#include "settings/ini_item.h"
#include "text/text.h"

ini_rect::ini_rect(rect32* variable) : ini_item(variable) {}

bool ini_rect::parse(std::string& text) {
    text = trim_item_text(text);
    int left = 0, top = 0, right = 0, bottom = 0;
    // Trailing text such as "1 2 3 4 x" leaves consumed at 7 against a size of 9, so it is
    // refused.
    int consumed = -1;
    // A blank in the format matches any run of whitespace, an empty one included.
    if (scan_string(text.c_str(), "%d %d %d %d%n", &left, &top, &right, &bottom, &consumed) != 4 ||
        consumed < 0 || static_cast<size_t>(consumed) != text.size()) {
        return false;
    }
    *static_cast<rect32*>(variable_) = {left, top, right, bottom};
    return true;
}

bool ini_rect::format(int32_t index, std::string& text) {
    if (index != 0) {
        return false;
    }
    const rect32& r = *static_cast<const rect32*>(variable_);
    text = format_string("%d %d %d %d", r.left, r.top, r.right, r.bottom);
    return true;
}
