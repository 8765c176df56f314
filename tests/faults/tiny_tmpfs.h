// A tmpfs of a few pages mounted for one test, so that a disk fills up or turns read-only on
// cue. Mounting needs the right to (root, or CAP_SYS_ADMIN); where it is missing the test
// skips itself with the reason. Unmounted and removed again by the destructor.
#pragma once

#include <cstdint>
#include <string>

class tiny_tmpfs {
  public:
    // Mounts size_kib KiB at a fresh folder under the temporary folder, named with this
    // process's id so that no other test program's mount is touched.
    tiny_tmpfs(const std::string& name, uint32_t size_kib);
    ~tiny_tmpfs();
    tiny_tmpfs(const tiny_tmpfs&) = delete;
    tiny_tmpfs& operator=(const tiny_tmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    // The mount point, ending in "/".
    const std::string& path() const { return path_; }

    // Leaves about free_bytes free by filling the rest with one file; false when it cannot.
    bool fill_leaving(uint64_t free_bytes);
    // Gives the filled space back.
    void empty_filler();
    bool remount_read_only();

  private:
    std::string path_;
    bool mounted_ = false;
    std::string why_not_;
};
