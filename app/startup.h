// The program's spine: command line to ini folder, the one recorder object, its window and the
// message loop.
#pragma once

#include <string>

// "-c <folder>" as the first two arguments names the ini folder; otherwise "uRekko" in the
// temporary folder, else beside the program, else empty (the current directory).
// argv may be null when argc is 0.
std::wstring choose_ini_folder(int argc, wchar_t** argv);

// Runs the recorder until its window is closed. Returns the process exit code: 0 after a
// normal close, 1 when start-up failed.
int run_recorder(const std::wstring& ini_folder);
