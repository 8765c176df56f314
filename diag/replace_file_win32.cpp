// Win32 back end. MoveFileExW replaces the target in one step and fails while another program
// holds the target open without delete sharing, which leaves the target untouched.
#include <windows.h>

#include "diag/replace_file.h"
#include "fs/folder.h"
#include "fs/path.h"
#include "text/text.h"

bool replace_file(const std::wstring& source, const std::wstring& target, api_error_cb* errors) {
    std::wstring source_buffer;
    std::wstring target_buffer;
    // Write-through: the call returns only once the new name is on the disk.
    if (!MoveFileExW(with_long_prefix(source.c_str(), source_buffer),
                     with_long_prefix(target.c_str(), target_buffer),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (errors != nullptr) {
            errors->report("MoveFileEx", error, "%s", wide_to_utf8(target).c_str());
        }
        return false;
    }
    return true;
}

void remove_file(const std::wstring& path) {
    delete_file(path);
}
