// Facts about the running program file: its path and the version in its own resources.
#pragma once

#include <windows.h>

#include <string>

// The full path of the program file; false (and an empty path) when it cannot be had.
bool module_file_name(std::wstring& path);

// The fixed part of the program's version resource, pointing into buffer (which the caller
// keeps alive); null when the program has no readable version resource.
const VS_FIXEDFILEINFO* get_fixed_version_info(std::string& buffer);

// "major.minor", with the third part when it or the fourth is not 0, and the fourth when it
// is not 0: 1.2.0.0 gives "1.2", 1.2.3.0 "1.2.3", 1.2.0.4 "1.2.0.4".
std::string format_version(const VS_FIXEDFILEINFO& info);
