// Files read and written in one piece, so that a failure never costs what was there: a failed
// read leaves the caller's text as it was, a failed write the file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "diag/api_error.h"

// Reads the file at path into content. False when the file cannot be opened, its size cannot be
// read, it is larger than size_limit bytes, or it cannot be read in full; content is then left
// as it was, and failure (when given) holds why, as a file handle's error record does: the
// failed call, "CheckFileSize" for a file over the limit (details: "File [path] is too big, N
// bytes") or "CheckFileRead" for one that ended before its size.
bool read_whole_file(const std::wstring& path, std::string& content, uint64_t size_limit,
                     api_error* failure = nullptr);

// Writes text to path + ".tmp", flushes it, and only then moves it over path in one step.
// False when any step fails; the temporary file is removed and the file at path, if any, stays
// as it was: also when another program holds it open without sharing. Failures are reported
// to errors (may be null).
bool write_whole_file(const std::wstring& path, const std::string& text, api_error_cb* errors);
