/*
 * Writes text through a temporary file beside the target: write_and_flush creates path plus
 * ".tmp", writes and flushes it, and only then does replace_file move it over the path.
 */
#include "settings/write_whole_file.h"

#include <cstdint>

#include "diag/file_handle.h"
#include "diag/require.h"
#include "settings/replace_file.h"

namespace {

bool write_and_flush(const std::wstring& path, const std::string& text, api_error_cb* errors) {
    REQUIRE(text.size() <= UINT32_MAX);
    file_handle file;
    // No sharing: a second writer of the same temporary file fails instead of mixing in.
    if (!file.open(path, file_access::generic_write, file_access::share_none,
                   file_access::create_always, 0, errors)) {
        return false;
    }
    // An empty text skips the write, so the temporary file stays zero bytes long and is still
    // flushed.
    if (!text.empty() && !file.write(text.data(), static_cast<uint32_t>(text.size()))) {
        return false;
    }
    return file.flush();
}

}  // namespace

bool write_whole_file(const std::wstring& path, const std::string& text, api_error_cb* errors) {
    const std::wstring temporary = path + L".tmp";
    if (!write_and_flush(temporary, text, errors) || !replace_file(temporary, path, errors)) {
        // Runs when either step fails, so no temporary file is left beside the untouched original.
        remove_file(temporary);
        return false;
    }
    return true;
}
