// Writing a whole file so that a failure never costs the old one.
#pragma once

#include <string>

#include "diag/api_error.h"

// Writes text to path + ".tmp", flushes it, and only then moves it over path in one step.
// False when any step fails; the temporary file is removed and the file at path, if any, stays
// as it was: also when another program holds it open without sharing. Failures are reported
// to errors (may be null).
bool write_whole_file(const std::wstring& path, const std::string& text, api_error_cb* errors);
