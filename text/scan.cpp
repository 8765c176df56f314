// sscanf with the Microsoft length conventions: the format is translated to its C99 spelling
// ("%I64u" -> "%llu", "%lu" -> "%u" since long is 32 bits there) before the C library reads it.
#include <cstdio>
#include <string>

#include "text/text.h"

namespace {

std::string translate_scan_format(const char* format) {
    std::string out;
    for (const char* p = format; *p != '\0'; ++p) {
        out.push_back(*p);
        if (*p != '%') {
            continue;
        }
        ++p;
        if (*p == '%') {
            out.push_back(*p);
            continue;
        }
        if (*p == '*') {
            out.push_back(*p++);
        }
        while (*p >= '0' && *p <= '9') {
            out.push_back(*p++);
        }
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            out += "ll";
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else if (p[0] == 'l' && p[1] != 'l' &&
                   (p[1] == 'd' || p[1] == 'i' || p[1] == 'u' || p[1] == 'x' || p[1] == 'X' ||
                    p[1] == 'o' || p[1] == 'n')) {
            ++p;  // 32-bit on Windows: no length prefix in C99
        }
        if (*p == '[') {
            // A scan set runs to the first ']' that is not its first member.
            out.push_back(*p++);
            if (*p == '^') {
                out.push_back(*p++);
            }
            if (*p == ']') {
                out.push_back(*p++);
            }
            while (*p != '\0' && *p != ']') {
                out.push_back(*p++);
            }
        }
        if (*p == '\0') {
            break;
        }
        out.push_back(*p);
    }
    return out;
}

}  // namespace

int scan_string(const char* text, const char* format, ...) {
    const std::string translated = translate_scan_format(format);
    va_list args;
    va_start(args, format);
    const int converted = std::vsscanf(text, translated.c_str(), args);
    va_end(args);
    return converted;
}
