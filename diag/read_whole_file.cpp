/*
 * Reads a whole file into a string after checking its size against a limit, in chunks of at most
 * one GiB, reporting any failure through an optional api_error and clearing that record on
 * success.
 */
#include <algorithm>

#include "diag/file_handle.h"
#include "diag/whole_file.h"

namespace {

// file_handle reads at most 32 bits of count per call.
constexpr uint64_t read_chunk_bytes = 1u << 30;

}  // namespace

bool read_whole_file(const std::wstring& path, std::string& content, uint64_t size_limit,
                     api_error* failure) {
    api_error unused;
    // Without a caller record, failures land in a local one and are dropped.
    api_error& why = failure != nullptr ? *failure : unused;
    file_handle file;
    const auto failed = [&] {
        why = file.last_error;
        return false;
    };
    if (!file.open(path, file_access::generic_read, file_access::share_read,
                   file_access::open_existing, 0)) {
        return failed();
    }
    uint64_t size = 0;
    if (!file.size(size)) {
        return failed();
    }
    if (size > size_limit) {
        // The limit check reports under CheckFileSize with no system code, naming the file and its
        // size.
        why.set("CheckFileSize", no_system_code, "File [%s] is too big, %I64u bytes",
                file.path_utf8.c_str(), size);
        return false;
    }
    // Read beside the caller's text so that a failed read leaves it untouched.
    std::string text(static_cast<size_t>(size), '\0');
    for (uint64_t done = 0; done < size;) {
        const uint64_t count = std::min(size - done, read_chunk_bytes);
        if (!file.read(text.data() + done, static_cast<uint32_t>(count))) {
            // An empty operation means read hit the end early without a platform error, so that
            // short count is reported here as CheckFileRead.
            if (file.last_error.operation.empty()) {
                why.set("CheckFileRead", no_system_code, "%I64u of %I64u bytes", file.position,
                        size);
                return false;
            }
            return failed();
        }
        done += count;
    }
    content.swap(text);
    why.clear();
    return true;
}
