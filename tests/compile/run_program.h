// Runs a program with its standard output and standard error caught in files of a folder, and
// waits for it.
#pragma once

#include <string>
#include <vector>

struct program_result {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// args in UTF-8; capture_folder receives the two output files.
program_result run_program(const std::wstring& program, const std::vector<std::string>& args,
                           const std::wstring& capture_folder);

// The path of a program built beside the test program; name without ".exe".
std::wstring built_program(const std::string& name);
