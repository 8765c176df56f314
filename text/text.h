// Text helpers used across the program: printf-style formatting into new strings with the
// Microsoft C library's conventions, scanf-style reading, UTF-8 <-> UTF-16 conversion.
//
// Narrow strings hold UTF-8. Wide strings hold UTF-16 code units on every platform (on Linux
// each wchar_t carries one 16-bit unit). Format strings use the Microsoft length prefixes:
// "I64" is 64-bit, "l" before d/u/x is 32-bit, "h" is 16-bit, "lf" is a double; in a narrow
// format "%s" takes a narrow string and "%S"/"%ls" a wide one, in a wide format the reverse.
// They are translated here, so the text is the same whichever C library runs underneath.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// The whitespace set of every trimming step: space, tab, vertical tab, LF, form feed, CR.
inline constexpr char whitespace_chars[] = " \t\v\n\f\r";
bool is_whitespace(char c);

// Formats into a new string through a 1024-character buffer, as the legacy Microsoft counted
// formatter does: a text longer than 1024 characters comes out empty. The format "%s" alone
// copies its argument whatever its length; a narrow format without "%" is copied as it is.
std::string format_string(const char* format, ...);
std::string vformat_string(const char* format, va_list args);
std::wstring format_wstring(const wchar_t* format, ...);

// sscanf over a NUL-terminated text; returns what the C library's scanf family returns.
int scan_string(const char* text, const char* format, ...);

// Empty result for input that is not well-formed (also for empty input).
std::wstring utf8_to_wide(const std::string& input);
// Encodes every 16-bit unit on its own (surrogates too), so any unit sequence round-trips.
std::string wide_to_utf8(const std::wstring& input);

struct char_range {
    const char* begin = nullptr;
    const char* end = nullptr;
};
// A copy of the bytes of the range; a range whose begin is null gives the empty string.
std::string string_from_range(char_range range);

// The range without leading and trailing characters of the whitespace set.
char_range trim_whitespace(char_range range);
