#include "gif/staged_file.h"

#include "diag/replace_file.h"
#include "gif/failure_reason.h"
#include "text/require.h"
#include "text/text.h"

namespace {

// Enough for every compilation that could run beside the same target at once, and for the
// strays of ones that were stopped before they could clean up.
constexpr uint32_t max_tries = 1000;

// The name is taken: ERROR_FILE_EXISTS on Windows, EEXIST on POSIX. Neither code means
// anything else for a file created only if it is new.
bool name_taken(const api_error& error) {
    return error.code == 80 || error.code == 17;
}

}  // namespace

staged_file::~staged_file() {
    file_.close();
    if (!temporary_.empty()) {
        remove_file(temporary_);
    }
}

bool staged_file::create(const std::wstring& target, std::string* reason) {
    REQUIRE(temporary_.empty() && !file_.is_open());
    target_ = target;
    // Creating only a new file is what keeps two compilations apart: whichever comes second
    // finds the name taken and tries the next one.
    for (uint32_t n = 1; n <= max_tries; ++n) {
        const std::wstring name = target + format_wstring(L".%lu.tmp", n);
        if (file_.open(name, file_access::generic_write, file_access::share_none,
                       file_access::create_new, file_access::attribute_normal)) {
            temporary_ = name;
            return true;
        }
        if (!name_taken(file_.last_error)) {
            set_reason(reason, target, open_failure(file_.last_error));
            return false;
        }
    }
    set_reason(reason, target,
               format_string("no free temporary name beside it (%lu tried)", max_tries));
    return false;
}

bool staged_file::commit(std::string* reason) {
    REQUIRE(!temporary_.empty() && file_.is_open());
    // A write the system held back can still fail at the flush, and a file moved over the
    // target before its bytes are on the disk could leave the target empty after a crash.
    if (!file_.flush()) {
        set_reason(reason, target_, "write failed (" + file_.last_error.to_text() + ")");
        return false;
    }
    file_.close();
    api_error_logger errors;
    if (!replace_file(temporary_, target_, &errors)) {
        set_reason(reason, target_,
                   format_string("cannot be replaced (%s() failed with %lu)",
                                 errors.last_error.operation.c_str(), errors.last_error.code));
        return false;
    }
    temporary_.clear();
    return true;
}
