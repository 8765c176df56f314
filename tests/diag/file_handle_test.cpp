/*
 * Tests file_handle against a folder made fresh for each test: opening, reading, writing, seeking,
 * cutting and closing, the api_error kept in last_error, and the copy of each failure handed to an
 * optional callback. A failed call records its operation, code and details, and close empties that
 * record. A short read fails without any record, while a write that the kernel cuts short is
 * recorded. Other cases cover files held with no sharing, non-ASCII paths longer than 260
 * characters, and, off Windows, a file size limit that cuts writes short.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diag/file_handle.h"
#include "tests/support/temp_folder.h"
#include "text/text.h"
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

using namespace file_access;

// The standard library's own calls stop at 260 characters on Windows unless given the long form.
std::filesystem::path long_form(const std::filesystem::path& p) {
#ifdef _WIN32
    return std::filesystem::path(L"\\\\?\\" + p.wstring());
#else
    return p;
#endif
}

class file_handle_test : public testing::Test {
  protected:
    std::wstring path_of(const std::string& name) const { return dir_.path_of(name); }
    // Goes through the UTF-8 form so that non-ASCII names reach file_handle's wide path intact.
    static std::wstring utf8_of(const std::filesystem::path& p) {
        const std::u8string u8 = p.u8string();
        return utf8_to_wide(std::string(u8.begin(), u8.end()));
    }
    // The handle closes when f goes out of scope, so the file is free for the test to open again
    // with any sharing.
    std::wstring make_file(const std::string& name, size_t bytes) {
        file_handle f;
        EXPECT_TRUE(
            f.open(path_of(name), generic_write, share_none, create_always, attribute_normal));
        const std::vector<char> data(bytes, 'a');
        EXPECT_TRUE(f.write(data.data(), static_cast<uint32_t>(data.size())));
        return path_of(name);
    }

    // Each test's folder carries its test's name, so tests never see one another's files.
    temp_folder dir_{"fh-" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name())};
};

// Keeps a copy of every record it gets, so a test can count calls and compare text.
struct recording_cb : api_error_cb {
    void on_error(const api_error& record) override { records.push_back(record); }
    std::vector<api_error> records;
};

}  // namespace

TEST_F(file_handle_test, a_missing_file_fails_with_code_2_and_the_exact_details) {
    recording_cb cb;
    file_handle f;
    const std::wstring path = path_of("missing.txt");
    // On failure the record goes both into last_error and, once, to the callback.
    EXPECT_FALSE(f.open(path, generic_read, share_read, open_existing, 0, &cb));
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.last_error.operation, "CreateFile");
    EXPECT_EQ(f.last_error.code, 2u);
    // The details begin with the path in UTF-8, and the rest is compared exactly as it stands.
    EXPECT_EQ(f.last_error.details, wide_to_utf8(path) + " 80000000 00000001 00000003 00000000");
    ASSERT_EQ(cb.records.size(), 1u);
    EXPECT_EQ(cb.records[0].to_text(), f.last_error.to_text());
}

TEST_F(file_handle_test, a_short_read_fails_without_a_record_and_counts_what_it_read) {
    const std::wstring path = make_file("sixty.bin", 60);
    file_handle f;
    ASSERT_TRUE(f.open(path, generic_read, share_read, open_existing, 0));
    uint64_t size = 0;
    ASSERT_TRUE(f.size(size));
    EXPECT_EQ(size, 60u);
    char buffer[100];
    // Asking for 100 bytes of a 60-byte file fails, yet position moves by the 60 bytes that were
    // read, and no record is made.
    EXPECT_FALSE(f.read(buffer, 100));
    EXPECT_EQ(f.position, 60u);
    EXPECT_TRUE(f.last_error.operation.empty());
    // Seeking back to 54 leaves exactly the 6 bytes the next read asks for, so that read succeeds.
    EXPECT_TRUE(f.seek(54, from_begin));
    EXPECT_EQ(f.position, 54u);
    EXPECT_TRUE(f.read(buffer, 6));
    EXPECT_EQ(f.position, 60u);
}

TEST_F(file_handle_test, set_size_cuts_the_file_and_later_writes_go_on_from_there) {
    file_handle f;
    ASSERT_TRUE(
        f.open(path_of("cut.txt"), generic_write, share_none, create_always, attribute_normal));
    // The 16 characters plus their terminating NUL make 17 bytes, and set_size(9) cuts away the
    // partial second line along with the NUL.
    ASSERT_TRUE(f.write("line one\nline tw", 17));
    // The cut leaves "line one\n" and moves position to 9, so "two\n" lands right after it and the
    // file becomes 13 bytes.
    ASSERT_TRUE(f.set_size(9));
    EXPECT_EQ(f.position, 9u);
    ASSERT_TRUE(f.write("two\n", 4));
    f.close();
    ASSERT_TRUE(f.open(path_of("cut.txt"), generic_read, share_read, open_existing, 0));
    char text[16] = {};
    // 16 bytes are asked of a 13-byte file, so the read fails, but the zeroed buffer still ends
    // the text for STREQ.
    EXPECT_FALSE(f.read(text, sizeof text));
    EXPECT_STREQ(text, "line one\ntwo\n");
}

TEST_F(file_handle_test, no_sharing_keeps_a_second_opener_out_until_close) {
    file_handle first;
    ASSERT_TRUE(first.open(path_of("index.txt"), generic_write, share_none, create_always,
                           attribute_normal));
    ASSERT_TRUE(first.write("abc", 3));
    file_handle second;
    // The first handle shares nothing, so this open is refused, and the file keeps its 3 bytes,
    // which is checked below.
    EXPECT_FALSE(second.open(path_of("index.txt"), generic_write, share_none, create_always,
                             attribute_normal));
    EXPECT_EQ(second.last_error.operation, "CreateFile");
    first.close();
    EXPECT_TRUE(first.last_error.operation.empty());
    // A second close does nothing and leaves the empty record as it is.
    first.close();  // closing a closed file does nothing
    ASSERT_TRUE(second.open(path_of("index.txt"), generic_read, share_read, open_existing, 0));
    // Starting at 1, not 0, means a size() that stored nothing could not pass.
    uint64_t size = 1;
    ASSERT_TRUE(second.size(size));
    EXPECT_EQ(size, 3u) << "the refused CREATE_ALWAYS must not have truncated the file";
}

TEST_F(file_handle_test, close_clears_the_last_failure_and_the_destructor_closes) {
    {
        file_handle f;
        ASSERT_TRUE(f.open(path_of("held.txt"), generic_write, share_none, create_always,
                           attribute_normal));
    }
    file_handle again;
    EXPECT_TRUE(again.open(path_of("held.txt"), generic_write, share_none, create_always,
                           attribute_normal));
    again.close();
    file_handle reused;
    // A path through a missing folder fails and leaves a record; the close below must clear it.
    EXPECT_FALSE(reused.open(path_of("nope/x"), generic_read, share_read, open_existing, 0));
    EXPECT_FALSE(reused.last_error.operation.empty());
    EXPECT_TRUE(reused.open(path_of("held.txt"), generic_read, share_read, open_existing, 0));
    reused.close();
    EXPECT_TRUE(reused.last_error.operation.empty());
}

TEST_F(file_handle_test, non_ascii_and_long_paths_open) {
    // Levels are made one by one: the standard library's tree walks give up on such paths
    // under MinGW.
    std::vector<std::filesystem::path> levels = {
        std::filesystem::u8path(wide_to_utf8(dir_.folder()) + "caf\xC3\xA9-\xF0\x9F\x98\x80")};
    // Twelve levels of about 35 characters each take the path well past 260.
    for (int i = 0; i < 12; ++i) {
        levels.push_back(levels.back() /
                         ("level-" + std::to_string(i) + "-abcdefghijklmnopqrstuvwxyz"));
    }
    for (const auto& level : levels) {
        // On Windows each level needs the long form, or creation fails past 260 characters.
        std::filesystem::create_directory(long_form(level));
    }
    const std::wstring path = utf8_of(levels.back() / "frame.bmp");
    ASSERT_GT(path.size(), 260u);
    {
        file_handle f;
        ASSERT_TRUE(f.open(path, generic_write, share_none, create_always, attribute_normal))
            << f.last_error.to_text();
        EXPECT_TRUE(f.write("BM", 2));
        EXPECT_EQ(f.position, 2u);
        EXPECT_TRUE(f.flush());
    }
}

#ifndef _WIN32
// SIGXFSZ is ignored so that going over the limit gives a short write instead of killing the test.
TEST_F(file_handle_test, a_write_cut_short_is_recorded_as_check_file_write) {
    // A file size limit makes the kernel accept only part of the write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    limit.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    file_handle f;
    ASSERT_TRUE(
        f.open(path_of("cut.bin"), generic_write, share_none, create_always, attribute_normal));
    const std::vector<char> data(1078, 'z');
    const bool written = f.write(data.data(), 1078);
    // The old limit comes back before the checks, so later writes in the same process are not
    // capped at 100 bytes.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(written);
    // The record names the requested count, 1078, and no code, while position stays at 0 because
    // the write failed.
    EXPECT_EQ(f.last_error.to_text(), "CheckFileWrite() failed, 1078");
    EXPECT_EQ(f.position, 0u);
}
#endif
