// printf-style formatting with the Microsoft C library's length conventions, the same text on
// any platform. Each conversion is read here, its argument fetched at the Microsoft width, and
// numbers are handed one at a time to the C library in their C99 spelling; strings of either
// width are copied here, converted between UTF-8 and UTF-16 when the widths differ.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/require.h"
#include "text/text.h"

namespace {

// The legacy counted formatter writes into a buffer of this many characters and reports
// failure when the text does not fit.
constexpr size_t format_buffer_chars = 1024;

enum class length_kind { none, hh, h, l, ll, i64, i32, size, wide };

struct conversion {
    std::string flags;  // the C99 spelling of flags, width and precision, "*" already resolved
    length_kind length = length_kind::none;
    // The conversion character, or 0 when the format ends right after '%'.
    char type = 0;
    // -1 means no precision; a negative '*' precision is reset to -1.
    int precision = -1;
    // Never negative: a negative '*' width becomes the '-' flag and a positive width.
    int width = 0;
    bool left = false;
};

template <class Char>
bool is_digit(Char c) {
    return c >= '0' && c <= '9';
}

// Reads flags, width, precision and length at *p (just after '%'); leaves *p on the type.
template <class Char>
conversion read_conversion(const Char*& p, va_list& args) {
    conversion c;
    // Flags are copied as written; left is also recorded because strings, characters and pointers
    // are padded here, not by snprintf.
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
        c.left = c.left || *p == '-';
        c.flags.push_back(static_cast<char>(*p++));
    }
    if (*p == '*') {
        ++p;
        c.width = va_arg(args, int);
        if (c.width < 0) {
            c.left = true;
            c.flags.push_back('-');
            c.width = -c.width;
        }
        // The width goes into flags as a literal so snprintf never sees '*'. For example, %*d with
        // -5 yields flags "-5".
        c.flags += std::to_string(c.width);
    } else {
        while (is_digit(*p)) {
            c.width = c.width * 10 + (*p - '0');
            c.flags.push_back(static_cast<char>(*p++));
        }
    }
    if (*p == '.') {
        ++p;
        // A '.' with no digits means precision 0.
        c.precision = 0;
        if (*p == '*') {
            ++p;
            c.precision = va_arg(args, int);
        } else {
            while (is_digit(*p)) {
                c.precision = c.precision * 10 + (*p++ - '0');
            }
        }
        // A negative '*' precision counts as none and adds nothing to flags.
        if (c.precision >= 0) {
            c.flags += "." + std::to_string(c.precision);
        } else {
            c.precision = -1;
        }
    }
    // I64 and I32 are tested before a bare I, just as hh and ll come before h and l, so the longer
    // spelling wins.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        c.length = length_kind::i64, p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
        c.length = length_kind::i32, p += 3;
    } else if (p[0] == 'I') {
        c.length = length_kind::size, p += 1;
    } else if (p[0] == 'h' && p[1] == 'h') {
        c.length = length_kind::hh, p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
        c.length = length_kind::ll, p += 2;
    } else if (p[0] == 'h') {
        c.length = length_kind::h, p += 1;
    } else if (p[0] == 'l') {
        c.length = length_kind::l, p += 1;
    } else if (p[0] == 'w') {
        c.length = length_kind::wide, p += 1;
    } else if (p[0] == 'z' || p[0] == 't') {
        c.length = length_kind::size, p += 1;
    }
    // p stays on the type character, so the caller's loop step moves past it.
    c.type = static_cast<char>(*p);
    return c;
}

// One integer conversion, its argument taken at the Microsoft width ("l" is 32 bits).
std::string format_integer(const conversion& c, va_list& args) {
    // d and i are signed; u, x, X and o take their argument as unsigned.
    const bool is_signed = c.type == 'd' || c.type == 'i';
    long long value = 0;
    switch (c.length) {
        case length_kind::i64:
        case length_kind::ll:
        case length_kind::size:
            // I, z and t are fetched at 64 bits, the same as I64 and ll.
            value = va_arg(args, long long);
            if (!is_signed) {
                value = static_cast<long long>(static_cast<unsigned long long>(value));
            }
            break;
        default: {
            // Every other length, l included, is fetched as an unsigned int. For example, %ld of
            // -1 is read as 4294967295 and, being signed, becomes -1 again below.
            const unsigned int raw = va_arg(args, unsigned int);
            if (c.length == length_kind::h) {
                // h and hh narrow the value to 16 or 8 bits and then sign- or zero-extend it. For
                // example, %hd of 70000 gives 4464 and %hhu of 300 gives 44.
                value = is_signed ? static_cast<int16_t>(raw) : static_cast<uint16_t>(raw);
            } else if (c.length == length_kind::hh) {
                value = is_signed ? static_cast<int8_t>(raw) : static_cast<uint8_t>(raw);
            } else {
                value = is_signed ? static_cast<long long>(static_cast<int>(raw)) : raw;
            }
        }
    }
    // The value is always passed as long long, so ll replaces whatever length was read. For
    // example, "%-08lx" becomes "%-08llx".
    const std::string c99 = "%" + c.flags + "ll" + c.type;
    // The first call measures and the second writes; the +1 lets snprintf put its terminating null
    // in the string's own terminator slot.
    const int n = std::snprintf(nullptr, 0, c99.c_str(), value);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, c99.c_str(), value);
    return out;
}

std::string format_floating(const conversion& c, va_list& args) {
    // float arguments arrive promoted to double, so one fetch serves every floating type; the
    // length is not consulted.
    const double value = va_arg(args, double);
    const std::string c99 = "%" + c.flags + c.type;
    const int n = std::snprintf(nullptr, 0, c99.c_str(), value);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, c99.c_str(), value);
    return out;
}

// Numbers and pointers give only ASCII, so each byte maps to the same code unit.
template <class Char>
std::basic_string<Char> widen_ascii(const std::string& s) {
    return std::basic_string<Char>(s.begin(), s.end());
}

// Text of a string argument in the output's character type.
template <class Char>
std::basic_string<Char> string_argument(bool argument_is_wide, va_list& args) {
    // A null pointer of either width prints "(null)". Text is converted between UTF-8 and UTF-16
    // only when the argument's width differs from the output's.
    if (argument_is_wide) {
        const wchar_t* s = va_arg(args, const wchar_t*);
        const std::wstring w = s ? std::wstring(s) : std::wstring(L"(null)");
        if constexpr (sizeof(Char) == 1) {
            return wide_to_utf8(w);
        } else {
            return w;
        }
    }
    const char* s = va_arg(args, const char*);
    const std::string n = s ? std::string(s) : std::string("(null)");
    if constexpr (sizeof(Char) == 1) {
        return n;
    } else {
        return utf8_to_wide(n);
    }
}

template <class Char>
void append_padded(std::basic_string<Char>& out, std::basic_string<Char> text,
                   const conversion& c) {
    // Precision cuts the text to that many code units of the output type.
    if (c.precision >= 0 && text.size() > static_cast<size_t>(c.precision)) {
        text.resize(static_cast<size_t>(c.precision));
    }
    // Pads with spaces only, up to the width. For example, width 5 on "ab" adds 3 spaces, before
    // the text or, with '-', after it.
    const size_t pad = c.width > 0 && text.size() < static_cast<size_t>(c.width)
                           ? static_cast<size_t>(c.width) - text.size()
                           : 0;
    if (!c.left) {
        out.append(pad, Char(' '));
    }
    out += text;
    if (c.left) {
        out.append(pad, Char(' '));
    }
}

// Formats into out; false when the text grows past the limit.
template <class Char>
bool format_into(std::basic_string<Char>& out, const Char* format, va_list& args) {
    constexpr bool wide_output = sizeof(Char) != 1;
    for (const Char* p = format; *p != 0; ++p) {
        // The limit is checked before each character, so one conversion can overshoot it; the
        // check at the end catches the last step.
        if (out.size() > format_buffer_chars) {
            return false;
        }
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        // "%%" writes one '%' and consumes no argument.
        if (*p == '%') {
            out.push_back(*p);
            continue;
        }
        // read_conversion consumes any '*' arguments and leaves p on the type character.
        const conversion c = read_conversion(p, args);
        switch (c.type) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                out += widen_ascii<Char>(format_integer(c, args));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                out += widen_ascii<Char>(format_floating(c, args));
                break;
            case 's':
            case 'S': {
                // In a wide format "%s" is wide and "%S" narrow; in a narrow one the reverse.
                bool argument_is_wide = (c.type == 's') == wide_output;
                // An explicit length overrides that: %hs is always narrow, and %ls and %ws are
                // always wide.
                if (c.length == length_kind::h) {
                    argument_is_wide = false;
                } else if (c.length == length_kind::l || c.length == length_kind::wide) {
                    argument_is_wide = true;
                }
                append_padded(out, string_argument<Char>(argument_is_wide, args), c);
                break;
            }
            case 'c':
            case 'C': {
                // Characters arrive promoted to int and are cast to the output type; %c and %C are
                // treated alike.
                const Char ch = static_cast<Char>(va_arg(args, int));
                append_padded(out, std::basic_string<Char>(1, ch), c);
                break;
            }
            case 'p': {
                // The Microsoft form: the pointer as 16 upper-case hexadecimal digits.
                char digits[32];
                // Always 16 digits with no prefix; width, '-' and precision are then applied by
                // append_padded.
                std::snprintf(digits, sizeof digits, "%016llX",
                              static_cast<unsigned long long>(
                                  reinterpret_cast<uintptr_t>(va_arg(args, void*))));
                append_padded(out, widen_ascii<Char>(digits), c);
                break;
            }
            default:
                // Any other type fails the requirement, including 'n' and a format that ends right
                // after '%'.
                REQUIRE(!"unsupported conversion in a format string");
        }
    }
    // Text of exactly format_buffer_chars characters still fits; one more character makes the
    // result empty.
    return out.size() <= format_buffer_chars;
}

template <class Char>
std::basic_string<Char> format_limited(const Char* format, va_list args) {
    std::basic_string<Char> out;
    va_list copy;
    // Formats from a copy so the caller's va_list keeps its position, since format_into advances
    // the list it is given by reference.
    va_copy(copy, args);
    const bool fits = format_into(out, format, copy);
    va_end(copy);
    return fits ? out : std::basic_string<Char>();
}

template <class Char>
bool is_lone_string_conversion(const Char* format) {
    // Only the exact format "%s" matches; "%s " or "%5s" go through the full formatter.
    return format[0] == '%' && format[1] == 's' && format[2] == 0;
}

}  // namespace

std::string vformat_string(const char* format, va_list args) {
    // A lone "%s" returns the argument whole, with no length limit; a null pointer gives an empty
    // string here, not "(null)".
    if (is_lone_string_conversion(format)) {
        va_list copy;
        va_copy(copy, args);
        const char* s = va_arg(copy, const char*);
        va_end(copy);
        return s ? std::string(s) : std::string();
    }
    // A format with no '%' is returned as the text itself, also with no length limit.
    if (std::strchr(format, '%') == nullptr) {
        return format;
    }
    return format_limited(format, args);
}

std::string format_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat_string(format, args);
    va_end(args);
    return out;
}

std::wstring format_wstring(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring out;
    // The wide path has the lone "%s" shortcut but no shortcut for text without '%', so plain wide
    // text longer than the limit comes back empty.
    if (is_lone_string_conversion(format)) {
        const wchar_t* s = va_arg(args, const wchar_t*);
        out = s ? std::wstring(s) : std::wstring();
    } else {
        out = format_limited(format, args);
    }
    va_end(args);
    return out;
}
