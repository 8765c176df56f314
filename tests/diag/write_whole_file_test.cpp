/*
 * Tests write_whole_file. It writes the text to the path with ".tmp" appended, then moves that
 * file over the target. The callback gets the name of each step that fails: CreateFile when the
 * temporary file cannot be opened, MoveFileEx when the target cannot be replaced, and
 * CheckFileWrite when a write is cut short. Whatever fails, the old file keeps its content. The
 * temporary file is gone afterwards, except when it belongs to another writer that holds it open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diag/file_handle.h"
#include "diag/whole_file.h"
#include "tests/support/temp_folder.h"
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

using namespace file_access;

struct recording_cb : api_error_cb {
    // Only the operation names are kept, so a test checks the whole sequence of failed steps at
    // once.
    void on_error(const api_error& record) override { operations.push_back(record.operation); }
    std::vector<std::string> operations;
};

const std::string old_text = "max_fps 7\r\n";
// The 600 bytes exceed the 100-byte file size limit used below, so a capped write cannot hold all
// of them.
const std::string new_text = std::string(600, 'n') + "\r\n";

std::string read_text(const std::wstring& path) {
    // A failed read leaves the text unchanged, so an unreadable file shows up as this marker.
    std::string text = "(unreadable)";
    read_whole_file(path, text, 1 << 20);
    return text;
}

// Here a file "exists" when it can be read, which also needs it to be at most 1 MiB.
bool exists(const std::wstring& path) {
    std::string ignored;
    return read_whole_file(path, ignored, 1 << 20);
}

}  // namespace

TEST(write_whole_file, replaces_the_file_and_leaves_nothing_beside_it) {
    temp_folder dir("wwf-ok");
    const std::wstring path = dir.write("uRekko.ini", old_text);
    recording_cb cb;
    EXPECT_TRUE(write_whole_file(path, new_text, &cb));
    EXPECT_EQ(read_text(path), new_text);
    EXPECT_FALSE(exists(path + L".tmp"));
    EXPECT_TRUE(cb.operations.empty());

    const std::wstring fresh = dir.path_of("fresh.ini");
    // Empty text written to a new path still creates the file, and it reads back empty.
    EXPECT_TRUE(write_whole_file(fresh, "", &cb));
    EXPECT_EQ(read_text(fresh), "");
}

TEST(write_whole_file, a_missing_folder_fails_at_the_open_and_creates_nothing) {
    temp_folder dir("wwf-nofolder");
    // The folder is absent, so the open of the temporary file fails and nothing at all is created.
    const std::wstring path = dir.path_of("missing") + L"/uRekko.ini";
    recording_cb cb;
    EXPECT_FALSE(write_whole_file(path, new_text, &cb));
    EXPECT_EQ(cb.operations, std::vector<std::string>{"CreateFile"});
    EXPECT_FALSE(exists(path));
}

TEST(write_whole_file, a_file_held_without_sharing_stays_as_it_was) {
    temp_folder dir("wwf-held");
    const std::wstring path = dir.write("uRekko.ini", old_text);
    // Holding the target with either sharing lets the temporary file be written but stops the
    // move; the temporary file is removed and the target is unchanged.
    for (const uint32_t share : {share_none, share_read}) {
        file_handle holder;
        ASSERT_TRUE(holder.open(path, generic_read, share, open_existing, 0));
        recording_cb cb;
        EXPECT_FALSE(write_whole_file(path, new_text, &cb));
        EXPECT_EQ(cb.operations, std::vector<std::string>{"MoveFileEx"});
        holder.close();
        EXPECT_EQ(read_text(path), old_text);
        EXPECT_FALSE(exists(path + L".tmp"));
    }
}

TEST(write_whole_file, a_temporary_file_held_by_another_writer_is_left_to_it) {
    temp_folder dir("wwf-tmp-held");
    const std::wstring path = dir.write("uRekko.ini", old_text);
    // A temporary file that another handle holds cannot be opened, so the write stops at
    // CreateFile and the other writer's "theirs" survives.
    const std::wstring temporary = dir.write("uRekko.ini.tmp", "theirs");
    file_handle holder;
    ASSERT_TRUE(holder.open(temporary, generic_write, share_none, open_existing, 0));
    recording_cb cb;
    EXPECT_FALSE(write_whole_file(path, new_text, &cb));
    EXPECT_EQ(cb.operations, std::vector<std::string>{"CreateFile"});
    EXPECT_EQ(read_text(path), old_text);
    holder.close();
    EXPECT_EQ(read_text(temporary), "theirs");
}

#ifndef _WIN32
namespace {

// Lets the kernel take only the first bytes of any file write, as a full disk would, until
// the holder goes out of scope.
class file_size_limit {
  public:
    // Ignores SIGXFSZ, so a write past the limit returns short instead of ending the process, then
    // saves the current limits and lowers only the soft one.
    explicit file_size_limit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    // Copying is deleted so that only one holder restores the saved limit.
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

  private:
    rlimit saved_;
};

}  // namespace

TEST(write_whole_file, a_full_disk_keeps_the_old_file) {
    temp_folder dir("wwf-full");
    const std::wstring path = dir.write("uRekko.ini", old_text);
    recording_cb cb;
    bool written = true;
    {
        // The scope ends the limit before the reads below, which would otherwise meet the cap
        // themselves.
        file_size_limit limit(100);
        written = write_whole_file(path, new_text, &cb);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(cb.operations, std::vector<std::string>{"CheckFileWrite"});
    EXPECT_EQ(read_text(path), old_text);
    EXPECT_FALSE(exists(path + L".tmp"));
}
#endif
