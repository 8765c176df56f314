#include "settings/ini_item.h"

// The wrapped item stands for the variable: ini_item wants one, and it is what this item binds.
ini_optional::ini_optional(ini_item* item) : ini_item(item), item_(item) {
    item_->format(0, default_text_);
}

bool ini_optional::parse(std::string& text) {
    // A value that does not parse still shows the key was wanted: it is written back.
    read_ = true;
    return item_->parse(text);
}

bool ini_optional::format(int32_t index, std::string& text) {
    if (!read_) {
        std::string current;
        item_->format(0, current);
        if (current == default_text_) {
            return false;
        }
    }
    return item_->format(index, text);
}
