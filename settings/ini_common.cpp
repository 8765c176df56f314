// ini_common: booleans, integers and byte strings. Numbers are read with the C library's scanf
// conversions, so a value is accepted exactly when scanf would accept it, and only when the
// conversion consumed the whole text.
#include "settings/ini_item.h"
#include "text/require.h"
#include "text/text.h"

namespace {

// Scans one value from text starting at offset; true only when the conversion used every
// remaining byte. format is a single conversion followed by "%n".
template <typename T>
bool scan_whole(const std::string& text, size_t offset, const char* format, T& value) {
    T scanned{};
    int consumed = -1;
    if (scan_string(text.c_str() + offset, format, &scanned, &consumed) != 1 || consumed < 0 ||
        offset + static_cast<size_t>(consumed) != text.size()) {
        return false;
    }
    value = scanned;
    return true;
}

bool starts_with_hex_prefix(const std::string& text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

ini_common::ini_common(void* variable, ini_value type, ini_form form)
    : ini_item(variable), value_type_(type), number_form_(form) {
    REQUIRE(form <= ini_form::prefixed_hex);
}

ini_common::ini_common(bool* variable)
    : ini_common(variable, ini_value::boolean, ini_form::automatic) {}
ini_common::ini_common(int32_t* variable)
    : ini_common(variable, ini_value::int32, ini_form::automatic) {}
ini_common::ini_common(uint16_t* variable, ini_form form)
    : ini_common(variable, ini_value::uint16, form) {}
ini_common::ini_common(uint32_t* variable, ini_form form)
    : ini_common(variable, ini_value::uint32, form) {}
ini_common::ini_common(uint64_t* variable, ini_form form)
    : ini_common(variable, ini_value::uint64, form) {}
ini_common::ini_common(std::string* variable)
    : ini_common(variable, ini_value::string, ini_form::automatic) {}

bool ini_common::parse(std::string& text) {
    if (value_type_ == ini_value::string) {
        *static_cast<std::string*>(variable_) = std::move(text);
        return true;
    }
    text = trim_item_text(text);
    switch (value_type_) {
        case ini_value::boolean:
            if (text != "0" && text != "1") {
                return false;
            }
            *static_cast<bool*>(variable_) = text == "1";
            return true;
        case ini_value::int32: {
            int value = 0;
            if (!scan_whole(text, 0, "%d%n", value)) {
                return false;
            }
            *static_cast<int32_t*>(variable_) = value;
            return true;
        }
        default:
            return parse_unsigned(text);
    }
}

bool ini_common::parse_unsigned(const std::string& text) {
    size_t skipped = 0;
    bool hex = true;
    if (number_form_ != ini_form::bare_hex) {
        // The form follows the text even when the number then fails to scan.
        hex = starts_with_hex_prefix(text);
        skipped = hex ? 2 : 0;
        number_form_ = hex ? ini_form::prefixed_hex : ini_form::decimal;
    }
    switch (value_type_) {
        case ini_value::uint16: {
            unsigned short value = 0;
            if (!scan_whole(text, skipped, hex ? "%hx%n" : "%hu%n", value)) {
                return false;
            }
            *static_cast<uint16_t*>(variable_) = value;
            return true;
        }
        case ini_value::uint32: {
            uint32_t value = 0;
            if (!scan_whole(text, skipped, hex ? "%lx%n" : "%lu%n", value)) {
                return false;
            }
            *static_cast<uint32_t*>(variable_) = value;
            return true;
        }
        default: {
            unsigned long long value = 0;
            if (!scan_whole(text, skipped, hex ? "%I64x%n" : "%I64u%n", value)) {
                return false;
            }
            *static_cast<uint64_t*>(variable_) = value;
            return true;
        }
    }
}

bool ini_common::format(int32_t index, std::string& text) {
    if (index != 0) {
        return false;
    }
    const bool bare = number_form_ == ini_form::bare_hex;
    const bool prefixed = number_form_ == ini_form::prefixed_hex;
    switch (value_type_) {
        case ini_value::boolean:
            text.assign(1, *static_cast<const bool*>(variable_) ? '1' : '0');
            break;
        case ini_value::int32:
            text = format_string("%d", *static_cast<const int32_t*>(variable_));
            break;
        case ini_value::uint16:
            text = format_string(bare       ? "%04hx"
                                 : prefixed ? "0x%04hx"
                                            : "%hu",
                                 *static_cast<const uint16_t*>(variable_));
            break;
        case ini_value::uint32:
            text = format_string(bare       ? "%08lx"
                                 : prefixed ? "0x%08lx"
                                            : "%lu",
                                 *static_cast<const uint32_t*>(variable_));
            break;
        case ini_value::uint64:
            text = format_string(
                bare       ? "%016I64x"
                : prefixed ? "0x%016I64x"
                           : "%I64u",
                static_cast<unsigned long long>(*static_cast<const uint64_t*>(variable_)));
            break;
        default:
            text = *static_cast<const std::string*>(variable_);
            break;
    }
    return true;
}
