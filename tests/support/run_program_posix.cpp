/*
 * Runs a program through the shell under timeout(1), with its standard output and error sent to
 * two files in the capture folder, then reads both files back into a program_result. Each argument
 * is quoted for the shell on its own, so spaces and quotes in it reach the program unchanged. A
 * run that timeout ends gets exit code -1 and the hang line after its error text.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/run_program.h"
#include "text/text.h"

namespace {

// Single quotes keep everything literal except a single quote, which closes the quoting, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::wstring built_program(const std::string& name) {
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
    return utf8_to_wide(path.string());
}

program_result run_program(const std::wstring& program, const std::vector<std::string>& args,
                           const std::wstring& capture_folder, int limit_s) {
    const std::string folder = wide_to_utf8(capture_folder);
    // The folder is joined without a separator, so capture_folder must already end with one, as
    // temp_folder::folder() does.
    const std::string out_path = folder + "program.out";
    const std::string err_path = folder + "program.err";
    std::string command = quoted(wide_to_utf8(program));
    for (const std::string& arg : args) {
        command += " " + quoted(arg);
    }
    command += " >" + quoted(out_path) + " 2>" + quoted(err_path);
    // timeout(1) kills the program when it runs out of time and then exits with 137.
    command = "timeout -s KILL " + std::to_string(limit_s) + " " + command;
    const int status = std::system(command.c_str());
    const bool hung = WIFEXITED(status) && WEXITSTATUS(status) == 137;
    program_result result;
    // A program that did not exit normally, or that timeout ended, gets -1.
    result.exit_code = WIFEXITED(status) && !hung ? WEXITSTATUS(status) : -1;
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    if (hung) {
        result.err += program_hang_line(limit_s);
    }
    return result;
}
