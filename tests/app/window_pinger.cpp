// Test helper, another process beside the recorder: sends WM_NULL to a window over and over
// (SendMessageTimeoutW, which waits until the window's thread has taken the message) until an
// event is set, and writes a line per ping to a file: the milliseconds the answer took, 1 or 0
// for answered or not within 10 seconds, and the window's caption at that moment (read
// without a message, as the system keeps it).
// Usage: window_pinger WINDOW EVENT_NAME OUTPUT_FILE  (WINDOW as a decimal handle value)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "text/text.h"

namespace {

double now_ms() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: window_pinger WINDOW EVENT_NAME OUTPUT_FILE\n", stderr);
        return 2;
    }
    const HWND window =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(argv[1], nullptr, 10)));
    const HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
    FILE* out = _wfopen(argv[3], L"wb");
    if (stop == nullptr || out == nullptr) {
        std::fputs("window_pinger: no event or no output file\n", stderr);
        return 2;
    }
    // A few milliseconds between pings: often enough that no moment of a save goes unseen. A
    // window gone, as when its test program was ended, ends the pinger too.
    while (WaitForSingleObject(stop, 5) == WAIT_TIMEOUT && IsWindow(window)) {
        const double sent_ms = now_ms();
        DWORD_PTR result = 0;
        const bool answered =
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
        const double took_ms = now_ms() - sent_ms;
        wchar_t caption[256] = {};
        GetWindowTextW(window, caption, 256);
        std::fprintf(out, "%.1f %d %s\n", took_ms, answered ? 1 : 0, wide_to_utf8(caption).c_str());
        std::fflush(out);
    }
    std::fclose(out);
    CloseHandle(stop);
    return 0;
}
