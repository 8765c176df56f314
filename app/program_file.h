// Facts about the running program file: its path and the version in its own resources.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

// The full path of the program file; false (and an empty path) when it cannot be had.
bool module_file_name(std::wstring& path);

// The fixed part of the program's version resource, read from the program as it is loaded
// (no version.dll, which Windows would look for beside the program first); false when the
// program has no well-formed version resource.
bool get_fixed_version_info(VS_FIXEDFILEINFO& info);

// The fixed part of a version resource's bytes (a VS_VERSIONINFO block); false for bytes that
// are too short, name another block or lack the fixed part's signature.
bool parse_fixed_version_info(std::span<const uint8_t> resource, VS_FIXEDFILEINFO& info);

// "major.minor", with the third part when it or the fourth is not 0, and the fourth when it
// is not 0: 1.2.0.0 gives "1.2", 1.2.3.0 "1.2.3", 1.2.0.4 "1.2.0.4".
std::string format_version(const VS_FIXEDFILEINFO& info);
