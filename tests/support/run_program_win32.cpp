/*
 * Starts a program with CreateProcessW, giving it inheritable handles on two new files in the
 * capture folder as standard output and error, and waits up to limit_s seconds; a program still
 * running then is terminated and marked hung. Its arguments are quoted the way the C runtime
 * splits a command line. Once it has ended, the parent closes its own file handles and reads both
 * files back, with CR LF turned into LF.
 */
#include <windows.h>

#include <string>

#include "diag/file_handle.h"
#include "tests/support/run_program.h"
#include "text/text.h"

namespace {

// An inheritable handle on a new file, for the child's standard output or error.
HANDLE inheritable_file(const std::wstring& path) {
    // The last member, TRUE, makes the handle inheritable; CreateProcessW below passes TRUE for
    // inheriting handles, so the child writes into these files.
    SECURITY_ATTRIBUTES security{sizeof(security), nullptr, TRUE};
    // CREATE_ALWAYS empties a file left by an earlier run in the same folder.
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &security, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One argument as the C runtime reads it back: in quotes, with the backslashes that stand
// before a quote (or before the closing one) doubled.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are doubled only before a quote, which gets one more to escape it: a\"b
        // becomes "a\\\"b"; elsewhere they stand as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The text of an output file, its CR LF line ends (text mode streams) read as LF.
std::string slurp(const std::wstring& path) {
    file_handle file;
    uint64_t size = 0;
    std::string text;
    if (file.open(path, file_access::generic_read, file_access::share_read,
                  file_access::open_existing, 0) &&
        file.size(size) && size > 0) {
        text.resize(static_cast<size_t>(size));
        file.read(text.data(), static_cast<uint32_t>(size));
    }
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        // Only the CR is erased; the next search starts at the LF that now stands at `at`.
        text.erase(at, 1);
    }
    return text;
}

}  // namespace

std::wstring built_program(const std::string& name) {
    wchar_t self[MAX_PATH];
    // GetModuleFileNameW returns the number of characters it wrote, which sizes the string.
    const std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    return path.substr(0, path.find_last_of(L"\\/") + 1) + utf8_to_wide(name) + L".exe";
}

program_result run_program(const std::wstring& program, const std::vector<std::string>& args,
                           const std::wstring& capture_folder, int limit_s) {
    // The command line repeats the program, quoted, as the child's first argument; CreateProcessW
    // may write into it, hence data() on a non-const string.
    std::wstring command = quoted(program);
    for (const std::string& arg : args) {
        command += L" " + quoted(utf8_to_wide(arg));
    }
    const std::wstring out_path = capture_folder + L"program.out";
    const std::wstring err_path = capture_folder + L"program.err";
    program_result result;
    bool hung = false;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritable_file(out_path);
    startup.hStdError = inheritable_file(err_path);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        // Any result but WAIT_OBJECT_0, a timeout or a failed wait, counts as a hang.
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit_s) * 1000) ==
            WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            result.exit_code = static_cast<int>(code);
        } else {
            hung = true;
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 10000);  // its output files are ours then
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Closed whether or not the child started; when CreateProcessW fails, exit_code keeps its -1
    // and hung stays false.
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    if (hung) {
        result.err += program_hang_line(limit_s);
    }
    return result;
}
