// POSIX back end of file_handle: the Win32 open arguments the program uses are mapped onto
// open(2) and flock(2), and errno stands in for GetLastError. Sharing is emulated with
// advisory locks: no sharing takes an exclusive lock, any sharing a shared one, so a second
// exclusive opener fails the way a sharing violation does on Windows.
// glibc's <fcntl.h> declares a struct file_handle of its own (for name_to_handle_at); keep
// it out of the way of ours.
#define file_handle glibc_file_handle
#include <fcntl.h>
#undef file_handle
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "diag/file_handle.h"
#include "text/require.h"
#include "text/text.h"

namespace {

// The file system wants real UTF-8, so surrogate pairs are joined here (wide_to_utf8 keeps
// them apart on purpose, for a lossless round trip of any unit sequence).
std::string system_path(const std::wstring& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        uint32_t c = static_cast<uint16_t>(path[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < path.size()) {
            const uint32_t low = static_cast<uint16_t>(path[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0x10000) {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out += wide_to_utf8(std::wstring(1, static_cast<wchar_t>(c)));
        }
    }
    return out;
}

int open_flags(uint32_t access, uint32_t disposition) {
    const bool reads = access & file_access::generic_read;
    const bool writes = access & file_access::generic_write;
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case file_access::create_new:
            flags |= O_CREAT | O_EXCL;
            break;
        case file_access::create_always:
        case file_access::open_always:
            flags |= O_CREAT;  // truncation waits until the lock is held
            break;
        default:
            break;
    }
    return flags | O_CLOEXEC;
}

}  // namespace

bool file_handle::is_open() const {
    return handle_ != -1;
}

bool file_handle::open(const std::wstring& file_path, uint32_t access, uint32_t share_mode,
                       uint32_t disposition, uint32_t flags, api_error_cb* callback) {
    REQUIRE(!is_open());
    path = file_path;
    path_utf8 = wide_to_utf8(file_path);
    error_cb = callback;
    const auto fail = [&](int error) {
        report("CreateFile", static_cast<uint32_t>(error), "%s %08x %08x %08x %08x",
               path_utf8.c_str(), access, share_mode, disposition, flags);
        return false;
    };
    const int fd = ::open(system_path(path).c_str(), open_flags(access, disposition), 0644);
    if (fd < 0) {
        return fail(errno);
    }
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    const int lock = share_mode == file_access::share_none ? LOCK_EX : LOCK_SH;
    if (flock(fd, lock | LOCK_NB) != 0 ||
        (disposition == file_access::create_always && ftruncate(fd, 0) != 0)) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    handle_ = fd;
    return true;
}

void file_handle::close() {
    if (is_open()) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
        report(nullptr, 0, nullptr);
    }
}

bool file_handle::size(uint64_t& out) {
    REQUIRE(is_open());
    struct stat info;
    if (fstat(static_cast<int>(handle_), &info) != 0) {
        report("GetFileSize", static_cast<uint32_t>(errno), nullptr);
        return false;
    }
    out = static_cast<uint64_t>(info.st_size);
    return true;
}

bool file_handle::read(void* buffer, uint32_t count) {
    REQUIRE(is_open());
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::read(static_cast<int>(handle_), static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            report("ReadFile", static_cast<uint32_t>(errno), nullptr);
            position += done;
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    position += done;
    return done == count;
}

bool file_handle::write_some(const void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    while (done < count) {
        const ssize_t n = ::write(static_cast<int>(handle_),
                                  static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // A write that stopped part way (ENOSPC after some bytes) is a short write.
            if (done > 0) {
                break;
            }
            report("WriteFile", static_cast<uint32_t>(errno), "%lu", count);
            return false;
        }
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool file_handle::seek(int64_t distance, uint32_t move_method) {
    REQUIRE(is_open());
    const int whence = move_method == 0 ? SEEK_SET : move_method == 1 ? SEEK_CUR : SEEK_END;
    const off_t now = lseek(static_cast<int>(handle_), distance, whence);
    if (now < 0) {
        report("SetFilePointerEx", static_cast<uint32_t>(errno), "%d %I64u", move_method, position);
        return false;
    }
    position = static_cast<uint64_t>(now);
    return true;
}

bool file_handle::end_here(uint64_t size) {
    if (ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0) {
        report("SetEndOfFile", static_cast<uint32_t>(errno), "%I64u", size);
        return false;
    }
    return true;
}

bool file_handle::flush() {
    REQUIRE(is_open());
    if (fsync(static_cast<int>(handle_)) != 0) {
        report("FlushFileBuffer", static_cast<uint32_t>(errno), nullptr);
        return false;
    }
    return true;
}
