// The clean-up of the capture folder: the frame files and the index of a finished recording go,
// unless another recorder holds that index open and the frames are its recording's.
#include <windows.h>

#include <string>
#include <vector>

#include "app/rekko.h"
#include "fs/folder.h"
#include "fs/path.h"
#include "gif/capture_format.h"

void rekko::cleanup_capture_folder() {
    std::wstring buffer;
    const std::wstring pattern = capture_folder + frame_file_pattern;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(with_long_prefix(pattern.c_str(), buffer), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> frames;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            frames.push_back(capture_folder + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);

    // The index is held open without sharing by whichever instance records into this folder;
    // while it is, the frames are that recording's and stay. Holding it here in turn keeps
    // another instance from starting a recording until the clean-up is over.
    const std::wstring index_path = capture_folder + index_file_name;
    file_handle guard;
    if (!guard.open(index_path, file_access::generic_read, file_access::share_none,
                    file_access::open_always, file_access::attribute_normal)) {
        return;
    }
    SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Cleaning up..."));
    for (const std::wstring& frame : frames) {
        delete_file(frame);
    }
    guard.close();
    delete_file(index_path);
}
