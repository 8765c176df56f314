#include "fs/dll_search.h"

#include <windows.h>

bool restrict_dll_search_to_system32() {
    // Looked up rather than imported, so that a Windows 7 without the update still starts.
    using set_default_dll_directories = BOOL(WINAPI*)(DWORD);
    const FARPROC entry =
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (entry == nullptr) {
        return false;
    }
    const auto set_directories =
        reinterpret_cast<set_default_dll_directories>(reinterpret_cast<void (*)()>(entry));
    return set_directories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}
