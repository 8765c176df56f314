#include "tools/rekko-gif/arguments.h"

#include "text/text.h"

namespace {

constexpr uint32_t max_side_px = 65535;  // a GIF's sizes are 16-bit fields

// Decimal digits only (no sign, no blanks), from 1 to max.
bool parse_number(const std::wstring& text, uint32_t max, uint32_t& out) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    uint32_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(c - L'0');
    }
    out = value;
    return value >= 1 && value <= max;
}

bool parse_size(const std::wstring& text, int64_t& width, int64_t& height) {
    const size_t x = text.find_first_of(L"xX");
    uint32_t w = 0, h = 0;
    if (x == std::wstring::npos || !parse_number(text.substr(0, x), max_side_px, w) ||
        !parse_number(text.substr(x + 1), max_side_px, h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace

bool parse_arguments(const std::vector<std::wstring>& args, rekko_gif_arguments& out,
                     std::string& error) {
    out = rekko_gif_arguments{};
    bool folder_given = false;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        const std::string shown = wide_to_utf8(arg);
        const auto value = [&](const std::wstring** v) {
            if (i + 1 == args.size()) {
                error = shown + " needs a value";
                return false;
            }
            *v = &args[++i];
            return true;
        };
        const std::wstring* v = nullptr;
        if (options_ended || arg.empty() || arg[0] != L'-' || arg == L"-") {
            if (folder_given) {
                error = "one folder only, got a second: " + shown;
                return false;
            }
            out.folder = arg;
            folder_given = true;
        } else if (arg == L"--") {
            options_ended = true;
        } else if (arg == L"--help" || arg == L"-h") {
            out.help = true;
            return true;
        } else if (arg == L"--version") {
            out.version = true;
            return true;
        } else if (arg == L"--dither") {
            out.dither = true;
        } else if (arg == L"--compact") {
            out.compact = true;
        } else if (arg == L"--palette") {
            if (!value(&v)) {
                return false;
            }
            if (!parse_number(*v, 8, out.palette)) {
                error = "--palette takes 1 to 8, not " + wide_to_utf8(*v);
                return false;
            }
        } else if (arg == L"--size") {
            if (!value(&v)) {
                return false;
            }
            if (!parse_size(*v, out.width, out.height)) {
                error = "--size takes WxH, each 1 to 65535, not " + wide_to_utf8(*v);
                return false;
            }
        } else if (arg == L"-o") {
            if (!value(&v)) {
                return false;
            }
            if (v->empty()) {
                error = "-o needs a file name";
                return false;
            }
            out.output = *v;
        } else {
            error = "unknown option " + shown;
            return false;
        }
    }
    if (!folder_given || out.folder.empty()) {
        error = "no capture folder given";
        return false;
    }
    return true;
}
