// Runs a program with its standard output and standard error caught in files of a folder, and
// waits for it up to limit_s seconds: a program still running then hangs, and is ended, with
// exit code -1 and a last line of standard error that says so.
#pragma once

#include <string>
#include <vector>

inline constexpr int program_limit_s = 600;
// The last line of a hung program's standard error.
inline std::string program_hang_line(int limit_s) {
    return "\nrun_program: no end within " + std::to_string(limit_s) +
           " s; the program was ended\n";
}

struct program_result {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// args in UTF-8; capture_folder receives the two output files.
program_result run_program(const std::wstring& program, const std::vector<std::string>& args,
                           const std::wstring& capture_folder, int limit_s = program_limit_s);

// The path of a program built beside the test program; name without ".exe".
std::wstring built_program(const std::string& name);
