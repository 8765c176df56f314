// The one-line reasons a failed compilation gives (rekko-gif prints them): the file, a colon,
// what was wrong.
#pragma once

#include <string>

#include "diag/api_error.h"

// *reason = UTF-8 path + ": " + what, when reason is given.
void set_reason(std::string* reason, const std::wstring& path, const std::string& what);

// What a failed open says: "not found", or the failed call and its code.
std::string open_failure(const api_error& error);
