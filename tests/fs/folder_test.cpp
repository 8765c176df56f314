// Folder and file operations on the real file system, in a fresh folder for each test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fs/folder.h"
#include "fs/path.h"
#include "tests/support/temp_folder.h"

namespace {

DWORD attributes_of(const std::wstring& path) {
    std::wstring buffer;
    return GetFileAttributesW(with_long_prefix(path.c_str(), buffer));
}

bool is_folder_on_disk(const std::wstring& path) {
    const DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool write_file(const std::wstring& path) {
    std::wstring buffer;
    const HANDLE h = CreateFileW(with_long_prefix(path.c_str(), buffer), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(h, "rekko", 5, &written, nullptr) && written == 5;
    CloseHandle(h);
    return ok;
}

// A drive letter that names no drive, or 0 when all are taken.
wchar_t missing_drive_letter() {
    const DWORD drives = GetLogicalDrives();
    for (int i = 25; i >= 3; --i) {
        if ((drives & (1u << i)) == 0) {
            return static_cast<wchar_t>(L'A' + i);
        }
    }
    return 0;
}

class folder_ops : public testing::Test {
  protected:
    temp_folder dir{"fs"};
    const std::wstring root = dir.folder();  // ends with a backslash
};

}  // namespace

TEST_F(folder_ops, create_folder_makes_every_missing_level) {
    EXPECT_TRUE(create_folder(root + L"a\\b\\c"));
    EXPECT_TRUE(is_folder_on_disk(root + L"a"));
    EXPECT_TRUE(is_folder_on_disk(root + L"a\\b"));
    EXPECT_TRUE(is_folder_on_disk(root + L"a\\b\\c"));

    std::wstring slashed = root + L"d//e/";
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    EXPECT_TRUE(create_folder(slashed));
    EXPECT_TRUE(is_folder_on_disk(root + L"d\\e"));

    // A level the path only passes through is not made.
    EXPECT_TRUE(create_folder(root + L"p\\..\\q\\.\\r"));
    EXPECT_TRUE(is_folder_on_disk(root + L"q\\r"));
    EXPECT_EQ(attributes_of(root + L"p"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(folder_ops, create_folder_makes_names_that_plain_paths_reach) {
    // Made as written behind the long prefix, these names could be opened and removed by no
    // program that takes plain paths.
    ASSERT_TRUE(create_folder(root + L"a. \\b..\\c \\"));
    EXPECT_TRUE(RemoveDirectoryW((root + L"a\\b\\c").c_str()));
    EXPECT_TRUE(RemoveDirectoryW((root + L"a\\b").c_str()));
    EXPECT_TRUE(RemoveDirectoryW((root + L"a").c_str()));
}

TEST_F(folder_ops, create_folder_on_an_existing_folder_succeeds) {
    EXPECT_TRUE(create_folder(root));
    EXPECT_TRUE(create_folder(L"\\\\?\\" + root));
    ASSERT_TRUE(create_folder(root + L"x"));
    EXPECT_TRUE(create_folder(root + L"x\\"));
    EXPECT_TRUE(is_folder_on_disk(root + L"x"));
}

TEST_F(folder_ops, create_folder_fails_on_a_file_in_the_way) {
    ASSERT_TRUE(write_file(root + L"f"));
    EXPECT_FALSE(create_folder(root + L"f"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(create_folder(root + L"f\\sub"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(attributes_of(root + L"f") & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(folder_ops, create_folder_never_makes_a_relative_or_rooted_path) {
    wchar_t previous[MAX_PATH + 1];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
    ASSERT_TRUE(CreateDirectoryW(L"have", nullptr));
    EXPECT_TRUE(create_folder(L"have"));
    EXPECT_FALSE(create_folder(L"have\\new"));
    EXPECT_FALSE(create_folder(L"new"));
    const std::wstring rooted = L"\\rekko-fs-rooted-" + std::to_wstring(GetCurrentProcessId());
    EXPECT_FALSE(create_folder(rooted));
    EXPECT_EQ(GetFileAttributesW(rooted.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(SetCurrentDirectoryW(previous));
    EXPECT_EQ(attributes_of(root + L"have\\new"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes_of(root + L"new"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(folder_ops, a_folder_past_260_characters_is_created_and_used) {
    std::wstring deep = root;
    for (int level = 0; level < 10; ++level) {
        deep += L"level-" + std::to_wstring(level) + L"-of-a-path-far-too-long\\";
    }
    ASSERT_GT(deep.size(), 300u);
    ASSERT_TRUE(create_folder(deep));
    uint32_t attributes = 0;
    ASSERT_TRUE(query_attributes(deep, attributes));
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(create_folder(deep));

    const std::wstring file = deep + L"frame-0001.bmp";
    ASSERT_TRUE(write_file(file));
    ASSERT_TRUE(query_attributes(file, attributes));
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(delete_file(file));
    EXPECT_EQ(attributes_of(file), INVALID_FILE_ATTRIBUTES);
}

TEST_F(folder_ops, delete_file_removes_a_read_only_file_and_fails_on_a_missing_one) {
    const std::wstring file = root + L"index.txt";
    ASSERT_TRUE(write_file(file));
    ASSERT_TRUE(set_attributes(file, FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(get_attributes(file) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(delete_file(file));
    EXPECT_EQ(get_attributes(file), INVALID_FILE_ATTRIBUTES);

    EXPECT_FALSE(delete_file(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(folder_ops, a_read_only_file_that_stays_keeps_its_protection) {
    const std::wstring file = root + L"busy.bmp";
    ASSERT_TRUE(write_file(file));
    ASSERT_TRUE(set_attributes(file, FILE_ATTRIBUTE_READONLY));
    // Open without FILE_SHARE_DELETE: the deletion must fail.
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(delete_file(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    EXPECT_NE(get_attributes(file) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(folder_ops, query_attributes_asks_about_the_normal_form) {
    ASSERT_TRUE(create_folder(root + L"x\\y"));
    ASSERT_TRUE(write_file(root + L"x\\f"));
    std::wstring messy = root + L"x\\\\y\\";
    std::replace(messy.begin(), messy.end(), L'\\', L'/');
    uint32_t attributes = 0;
    ASSERT_TRUE(query_attributes(messy, attributes));
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    ASSERT_TRUE(query_attributes(root + L"x\\f", attributes));
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The long form alone would make the platform refuse "." and ".." as names.
    ASSERT_TRUE(query_attributes(root + L"x\\..\\x\\.\\y", attributes));
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(delete_file(root + L"x\\y\\..\\f"));
    EXPECT_EQ(attributes_of(root + L"x\\f"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(query_attributes(root + L"x\\missing", attributes));
    EXPECT_EQ(attributes, 0u);
}

TEST(query_attributes, a_local_drive_root_is_a_folder_and_a_missing_drive_is_not_ready) {
    for (const wchar_t* path : {L"C:\\", L"c:/", L"\\\\?\\C:\\", L"Z:\\"}) {
        uint32_t attributes = 0;
        EXPECT_TRUE(query_attributes(path, attributes)) << "drive " << static_cast<char>(path[0]);
        EXPECT_EQ(attributes, static_cast<uint32_t>(FILE_ATTRIBUTE_DIRECTORY));
    }
    EXPECT_TRUE(create_folder(L"C:\\"));

    const wchar_t letter = missing_drive_letter();
    ASSERT_NE(letter, 0);
    const std::wstring missing = std::wstring(1, letter) + L":\\";
    uint32_t attributes = 1;
    EXPECT_FALSE(query_attributes(missing, attributes));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_EQ(attributes, 0u);
    // Nothing to create is no success when the root itself is missing.
    EXPECT_FALSE(create_folder(missing));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_FALSE(create_folder(missing + L"sub"));

    EXPECT_FALSE(query_attributes(L"\\\\rekko-no-server\\share\\", attributes));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEV_NOT_EXIST));
}
