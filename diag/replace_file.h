// Replacing a file in one step and removing one of our own: the platform steps of
// write_whole_file and of a GIF written beside its final name.
#pragma once

#include <string>

#include "diag/api_error.h"

// Moves source over target in one step ("MoveFileEx" on failure). Fails, leaving target as it
// was, while another program holds target open without sharing.
bool replace_file(const std::wstring& source, const std::wstring& target, api_error_cb* errors);
// Removes a file of our own; a failure leaves only a stray file behind and is not reported.
void remove_file(const std::wstring& path);
