// Reading whole files into memory.
#pragma once

#include <cstdint>
#include <string>

#include "diag/logger.h"

// Reads the file at path into content in one piece. False when the file cannot be opened, its
// size cannot be read, it is larger than size_limit bytes, or it cannot be read in full; content
// is then left as it was. Platform failures go to an api_error_logger over log (the shared null
// logger when none is given), and so does the message about a file that is too big.
bool read_whole_file(const std::wstring& path, std::string& content, uint64_t size_limit,
                     logger* log = nullptr);
