/*
 * Binds a std::wstring to an ini value kept as UTF-8: parse converts and accepts any text, format
 * converts back for index 0 only.
 */
#include "settings/ini_item.h"
#include "text/text.h"

ini_wstring::ini_wstring(std::wstring* variable) : ini_item(variable) {}

bool ini_wstring::parse(std::string& text) {
    *static_cast<std::wstring*>(variable_) = utf8_to_wide(text);
    return true;
}

bool ini_wstring::format(int32_t index, std::string& text) {
    if (index != 0) {
        return false;
    }
    text = wide_to_utf8(*static_cast<const std::wstring*>(variable_));
    return true;
}
