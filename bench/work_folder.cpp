/*
 * Makes a uniquely named folder under the temporary directory and, on destruction, removes it with
 * everything inside, ignoring any removal error.
 */
#include "bench/work_folder.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

work_folder::work_folder(const std::string& name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("rekko-" + name + "-XXXXXX")).string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the new folder's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror(("cannot make " + pattern).c_str());
        std::exit(1);
    }
    path_ = pattern;
}

work_folder::~work_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
