/*
 * Reads a whole file into a string, refusing one larger than size_limit; on any failure content
 * keeps its old text. Open errors go to an api_error_logger over log, and the size refusal is
 * printed to log or, when it is null, to the shared null logger.
 */
#include <algorithm>

#include "diag/file_handle.h"
#include "settings/ini_file.h"
#include "text/text.h"

namespace {

// file_handle reads at most 32 bits of count per call.
constexpr uint64_t read_chunk_bytes = 1u << 30;

}  // namespace

bool read_whole_file(const std::wstring& path, std::string& content, uint64_t size_limit,
                     logger* log) {
    api_error_logger errors(log);
    logger& sink = log != nullptr ? *log : shared_null_logger();
    file_handle file;
    if (!file.open(path, file_access::generic_read, file_access::share_read,
                   file_access::open_existing, 0, &errors)) {
        return false;
    }
    uint64_t size = 0;
    if (!file.size(size)) {
        return false;
    }
    if (size > size_limit) {
        sink.print(0, "File [%s] is too big, %I64u bytes\n", file.path_utf8.c_str(), size);
        return false;
    }
    // Read beside the caller's text so that a failed read leaves it untouched.
    std::string text(static_cast<size_t>(size), '\0');
    // Chunks of at most 2^30 bytes keep each count within the 32-bit read; a 3 GiB file takes
    // three reads.
    for (uint64_t done = 0; done < size;) {
        const uint64_t count = std::min(size - done, read_chunk_bytes);
        if (!file.read(text.data() + done, static_cast<uint32_t>(count))) {
            return false;
        }
        done += count;
    }
    content.swap(text);
    return true;
}
