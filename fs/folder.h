// Folder and file operations over Win32: attribute queries that cope with drive roots and
// network shares, creation of a folder with all its missing parents, deletion of a file that may
// be read-only. Every path reaches the platform through with_long_prefix.
//
// Nothing is reported through error callbacks: a false result leaves the platform's last-error
// value for the caller to read.
#pragma once

#include <cstdint>
#include <string>

// GetFileAttributesW; INVALID_FILE_ATTRIBUTES (0xFFFFFFFF) on failure.
uint32_t get_attributes(const std::wstring& path);

// SetFileAttributesW.
bool set_attributes(const std::wstring& path, uint32_t attributes);

// The attributes of a file or folder; they mean something only when the result is true. A
// drive root on a local medium reports FILE_ATTRIBUTE_DIRECTORY without touching the medium; a
// drive or share that does not exist fails with ERROR_NOT_READY or ERROR_DEV_NOT_EXIST.
bool query_attributes(const std::wstring& path, uint32_t& attributes);

// True when the folder exists or every missing level of it has been made, from the root down.
// A relative or rooted path is never created, and a file standing in the way is a failure.
// Levels made before a failure are left in place.
bool create_folder(const std::wstring& path);

// Deletes a file, read-only or not. A missing file is a failure; one that vanishes between
// the check and the deletion is not.
bool delete_file(const std::wstring& path);
