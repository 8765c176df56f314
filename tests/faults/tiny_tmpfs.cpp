/*
 * Mounts a tmpfs of the given size in KiB at a folder in the system temporary directory, named
 * after the given name and the process id. If the mount fails, mounted() is false and why_not()
 * gives the reason, which callers report when they skip. fill_leaving uses up the free space with
 * one filler file, empty_filler deletes that file to give the space back, and remount_read_only
 * makes the mount read-only. The destructor unmounts and deletes the folder.
 */
#include "tests/faults/tiny_tmpfs.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr char filler_name[] = "filler";

}  // namespace

tiny_tmpfs::tiny_tmpfs(const std::string& name, uint32_t size_kib)
    : path_((std::filesystem::temp_directory_path() /
             ("rekko-tmpfs-" + name + "-" + std::to_string(getpid())))
                .string() +
            "/") {
    std::error_code ignored;
    // Detaches and deletes anything still mounted or left at this path, so the new mount starts
    // empty.
    umount2(path_.c_str(), MNT_DETACH);
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_, ignored);
    const std::string options = "size=" + std::to_string(size_kib) + "k,mode=0777";
    // Mounting needs privilege; on failure the object stays usable but unmounted.
    if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_not_ = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) +
                   "); needs root or CAP_SYS_ADMIN";
        return;
    }
    mounted_ = true;
}

tiny_tmpfs::~tiny_tmpfs() {
    if (mounted_) {
        umount2(path_.c_str(), MNT_DETACH);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool tiny_tmpfs::fill_leaving(uint64_t free_bytes) {
    struct statvfs info;
    if (statvfs(path_.c_str(), &info) != 0) {
        return false;
    }
    // The space free for unprivileged writers, in bytes; for example, 40 KiB free with
    // fill_leaving(8192) gives a filler of 32 KiB.
    const uint64_t available = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    // If less space is free than asked for, nothing is written and the call fails.
    if (available < free_bytes) {
        return false;
    }
    std::ofstream filler(path_ + filler_name, std::ios::binary | std::ios::trunc);
    const std::vector<char> zeros(available - free_bytes);
    filler.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    filler.close();
    // good() after close is true only if the whole filler was written and the file closed.
    return filler.good();
}

void tiny_tmpfs::empty_filler() {
    std::error_code ignored;
    // Deleting the filler gives its space back; a filler that is already gone is not an error.
    std::filesystem::remove(path_ + filler_name, ignored);
}

bool tiny_tmpfs::remount_read_only() {
    // A remount sets the flags anew, so nosuid and nodev are given again together with read-only.
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 nullptr) == 0;
}
