#include "diag/whole_file.h"

#include <cstdint>

#include "diag/file_handle.h"
#include "diag/replace_file.h"
#include "text/require.h"

bool write_whole_file(const std::wstring& path, const std::string& text, api_error_cb* errors) {
    REQUIRE(text.size() <= UINT32_MAX);
    const std::wstring temporary = path + L".tmp";
    file_handle file;
    // No sharing: a second writer of the same temporary file fails instead of mixing in, and
    // its file is not ours to remove.
    if (!file.open(temporary, file_access::generic_write, file_access::share_none,
                   file_access::create_always, 0, errors)) {
        return false;
    }
    const bool written =
        (text.empty() || file.write(text.data(), static_cast<uint32_t>(text.size()))) &&
        file.flush();
    file.close();
    if (written && replace_file(temporary, path, errors)) {
        return true;
    }
    remove_file(temporary);
    return false;
}
