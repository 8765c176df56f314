// Entry of uRekko.exe: a windows-subsystem program, so no console appears; the wide argument
// vector comes from the command line.
#include <windows.h>

#include <shellapi.h>

#include "app/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);  // owned; LocalFree below
    const std::wstring ini_folder = choose_ini_folder(argv != nullptr ? argc : 0, argv);
    LocalFree(argv);
    return run_recorder(ini_folder);
}
