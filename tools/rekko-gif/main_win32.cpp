// Entry of rekko-gif on Windows: arguments arrive as UTF-16 (wmain). A console gets its text
// through WriteConsoleW, so names outside the code page show as they are; a redirected stream
// gets UTF-8 bytes.
#include <windows.h>

#include <cstdio>

#include "fs/dll_search.h"
#include "fs/path.h"
#include "text/text.h"
#include "tools/rekko-gif/rekko_gif.h"

namespace {

void put(DWORD which, FILE* stream, const std::string& text) {
    const HANDLE h = GetStdHandle(which);
    DWORD mode = 0;
    if (h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
        const std::wstring wide = utf8_to_wide(text);
        DWORD written = 0;
        WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

class win32_host final : public rekko_gif_host {
  public:
    void out(const std::string& text) override { put(STD_OUTPUT_HANDLE, stdout, text); }
    void err(const std::string& text) override { put(STD_ERROR_HANDLE, stderr, text); }
    std::wstring folder_path(const std::wstring& folder) const override {
        return with_trailing_slash(folder);
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    restrict_dll_search_to_system32();
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    win32_host host;
    return run_rekko_gif(args, host);
}
