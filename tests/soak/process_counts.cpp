// Soak helper, run under Wine beside the recorder: samples the recorder's process until it
// ends, one line per sample on standard output:
//
//   seconds  working_set_kib  private_kib  handles  gdi_objects  user_objects
//
// The process is the one that owns the first window of the class "ZelWindow". GDI and USER
// object counts are what GetGuiResources reports, which on some platforms is always 0.
// Usage: process_counts [interval_ms]; exit code 1 when no recorder window shows in 60 s.
#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    const DWORD interval_ms =
        argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : 5000;
    const DWORD start_ms = GetTickCount();
    HWND window = FindWindowW(L"ZelWindow", nullptr);
    while (window == nullptr) {
        if (GetTickCount() - start_ms > 60000) {
            std::fputs("process_counts: no recorder window\n", stderr);
            return 1;
        }
        Sleep(100);
        window = FindWindowW(L"ZelWindow", nullptr);
    }
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, process_id);
    if (process == nullptr) {
        std::fputs("process_counts: cannot open the recorder's process\n", stderr);
        return 1;
    }
    const DWORD sampling_from_ms = GetTickCount();
    // Sampled again whenever the interval passes without the process ending.
    do {
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory);
        DWORD handles = 0;
        GetProcessHandleCount(process, &handles);
        std::printf("%.1f %llu %llu %lu %lu %lu\n", (GetTickCount() - sampling_from_ms) / 1000.0,
                    static_cast<unsigned long long>(memory.WorkingSetSize / 1024),
                    static_cast<unsigned long long>(memory.PrivateUsage / 1024), handles,
                    GetGuiResources(process, GR_GDIOBJECTS),
                    GetGuiResources(process, GR_USEROBJECTS));
        std::fflush(stdout);
    } while (WaitForSingleObject(process, interval_ms) == WAIT_TIMEOUT);
    CloseHandle(process);
    return 0;
}
