// Entry of uRekko.exe: a windows-subsystem program, so no console appears; the wide argument
// vector comes from the command line.
#include <windows.h>

#include <shellapi.h>

#include "app/startup.h"
#include "fs/dll_search.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything can load a DLL: opening the GIF makes the shell load many.
    restrict_dll_search_to_system32();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);  // owned; LocalFree below
    const std::wstring ini_folder = choose_ini_folder(argv != nullptr ? argc : 0, argv);
    LocalFree(argv);
    return run_recorder(ini_folder);
}
