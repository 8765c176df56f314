// Start-up: the ini folder from the command line, the folders it makes, the failures that end
// it, and the exit codes of a whole run.
#include <gtest/gtest.h>

#include <thread>

#include "app/startup.h"
#include "tests/app/recorder_fixture.h"
#include "text/text.h"

namespace {

// Builds the folder that choose_ini_folder falls back to: the temporary path, with a backslash
// added when GetTempPathW gave none, then "uRekko". The length GetTempPathW returns leaves out the
// terminating NUL, so the string holds only the path.
std::wstring temp_ini_folder() {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    std::wstring folder(temp, length);
    if (folder.back() != L'\\') {
        folder += L'\\';
    }
    return folder + L"uRekko";
}

// Takes the arguments by value so that each string can hand out a writable wchar_t pointer through
// data(), as argv wants. The strings live until choose_ini_folder returns. With no arguments at
// all the call gets argc 0.
std::wstring choose(std::vector<std::wstring> args) {
    std::vector<wchar_t*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    return choose_ini_folder(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

// Only an exact "-c" in argv[1] with an argument after it counts. The folder comes back as given:
// forward slashes and a trailing slash are kept, and further arguments are ignored. "-C", "-c "
// with a space, "-c" in a later place, "-c" with nothing after it, and no arguments at all all
// give the temporary folder.
TEST(choose_ini_folder, takes_dash_c_only_as_the_first_argument_with_a_folder_after_it) {
    const std::wstring temp = temp_ini_folder();
    struct {
        std::vector<std::wstring> args;
        std::wstring expected;
    } cases[] = {
        {{L"uRekko.exe", L"-c", L"D:\\ini"}, L"D:\\ini"},
        {{L"uRekko.exe", L"-c", L"rel/ini/", L"more"}, L"rel/ini/"},
        {{L"uRekko.exe", L"-c"}, temp},
        {{L"uRekko.exe", L"x", L"-c", L"D:\\ini"}, temp},
        {{L"uRekko.exe", L"-C", L"D:\\ini"}, temp},
        {{L"uRekko.exe", L"-c ", L"D:\\ini"}, temp},
        {{L"uRekko.exe"}, temp},
        {{}, temp},
    };
    for (auto& c : cases) {
        // argv[1] names the failing case; rows with fewer than two arguments print nothing.
        EXPECT_EQ(choose(c.args), c.expected) << (c.args.size() > 1 ? c.args[1] : L"");
    }
}

// Points TMP and TEMP below a plain file, so the temporary folder cannot be made. The chooser must
// then use the program's own folder plus "uRekko".
TEST(choose_ini_folder, falls_back_to_the_program_folder_without_a_temporary_folder) {
    const temp_folder dir("startup");
    const std::wstring folder = dir.folder();
    write_text_file(folder + L"file", "not a folder");
    // Zero-filled so that a variable that was not set reads as empty. It is then restored as
    // removed by passing nullptr, not as an empty value.
    wchar_t tmp[MAX_PATH] = {}, temp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    // A temporary folder below a file cannot be created.
    const std::wstring blocked = folder + L"file\\temp";
    SetEnvironmentVariableW(L"TMP", blocked.c_str());
    SetEnvironmentVariableW(L"TEMP", blocked.c_str());
    const std::wstring chosen = choose({L"uRekko.exe"});
    // Restored right after the call, before any check, so a failing expectation cannot leave the
    // changed variables to later tests in this process.
    SetEnvironmentVariableW(L"TMP", tmp[0] != 0 ? tmp : nullptr);
    SetEnvironmentVariableW(L"TEMP", temp[0] != 0 ? temp : nullptr);

    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring expected = program;
    // Cuts after the last backslash and keeps it: "C:\x\t.exe" becomes "C:\x\".
    expected.resize(expected.rfind(L'\\') + 1);
    EXPECT_EQ(chosen, expected + L"uRekko");
}

// Each test gets its own temporary folder and a 120-second watchdog. Members are initialised in
// declaration order, so folder must stay after dir, which it is read from.
class startup : public ::testing::Test {
  protected:
    const std::unique_ptr<watchdog> deadline = test_deadline(std::chrono::seconds(120));
    temp_folder dir{"startup"};
    const std::wstring folder = dir.folder();
};

TEST_F(startup, creates_the_ini_folder_with_its_missing_levels_and_the_capture_folder) {
    rekko recorder;
    message_box_watcher boxes;
    ASSERT_TRUE(recorder.init(folder + L"a\\b"));
    EXPECT_EQ(recorder.settings.ini_folder, folder + L"a\\b\\");
    EXPECT_EQ(recorder.settings.ini_path, folder + L"a\\b\\uRekko.ini");
    EXPECT_EQ(recorder.capture_folder, folder + L"a\\b\\Capture\\");
    EXPECT_NE(GetFileAttributesW(recorder.capture_folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(boxes.texts().empty());
}

// A trailing '/' counts as a separator: nothing is added before "uRekko.ini". Only the Capture
// level gets a backslash.
TEST_F(startup, keeps_a_trailing_slash_of_the_ini_folder) {
    rekko recorder;
    ASSERT_TRUE(recorder.init(folder + L"ini/"));
    EXPECT_EQ(recorder.settings.ini_path, folder + L"ini/uRekko.ini");
    EXPECT_EQ(recorder.capture_folder, folder + L"ini/Capture\\");
}

// The setting is quoted because the name holds a space. It replaces Capture: the capture folder is
// the setting plus a backslash and is created, while the default Capture folder is never made.
TEST_F(startup, takes_the_work_folder_setting_as_capture_folder_with_a_backslash_added) {
    CreateDirectoryW((folder + L"ini").c_str(), nullptr);
    const std::string work = "work folder";
    std::string path_utf8 = wide_to_utf8(folder) + work;
    write_text_file(folder + L"ini\\uRekko.ini", "work_folder \"" + path_utf8 + "\"\r\n");
    rekko recorder;
    ASSERT_TRUE(recorder.init(folder + L"ini"));
    EXPECT_EQ(recorder.capture_folder, folder + L"work folder\\");
    EXPECT_NE(GetFileAttributesW(recorder.capture_folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((folder + L"ini\\Capture").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Trailing dots and spaces of a level are dropped, as plain Win32 paths drop them. The "s" suffix
// keeps the whole three-character value with its NUL, which must not be used as a work folder: the
// capture folder falls back to Capture and no folder "x" appears.
TEST_F(startup, folders_are_made_with_the_names_plain_paths_reach) {
    using namespace std::string_literals;
    struct {
        std::wstring ini_folder;  // given, below the test's folder
        std::string work_folder;  // below the test's folder; empty: none
        std::wstring expected_ini, expected_capture;
        std::vector<std::wstring> made;  // removed with plain calls, in this order
        std::wstring not_made;
    } const cases[] = {
        {L"ini. ", "", L"ini\\", L"ini\\Capture\\", {L"ini\\Capture", L"ini"}, L""},
        {L"one", "work. \\sub. .", L"one\\", L"work\\sub\\", {L"work\\sub", L"work"}, L""},
        // Read up to its NUL, the value would name a folder nobody asked for.
        {L"two", "x\0y"s, L"two\\", L"two\\Capture\\", {L"two\\Capture"}, L"x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << wide_to_utf8(c.ini_folder));
        if (!c.work_folder.empty()) {
            CreateDirectoryW((folder + c.ini_folder).c_str(), nullptr);
            write_text_file(folder + c.ini_folder + L"\\uRekko.ini",
                            "work_folder " + wide_to_utf8(folder) + c.work_folder + "\r\n");
        }
        rekko recorder;
        message_box_watcher boxes;
        ASSERT_TRUE(recorder.init(folder + c.ini_folder));
        EXPECT_TRUE(boxes.texts().empty());
        EXPECT_EQ(recorder.settings.ini_folder, folder + c.expected_ini);
        EXPECT_EQ(recorder.capture_folder, folder + c.expected_capture);
        // Removed children first, since RemoveDirectoryW only removes empty folders. Its success
        // proves each folder exists under exactly that name.
        for (const std::wstring& made : c.made) {
            EXPECT_TRUE(RemoveDirectoryW((folder + made).c_str())) << wide_to_utf8(made);
        }
        if (!c.not_made.empty()) {
            EXPECT_EQ(GetFileAttributesW((folder + c.not_made).c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

// A folder below a plain file cannot be created. The first block fails on the ini folder; the
// second has a good ini folder but a work folder below the file. Each block shows exactly one box
// that names which folder failed, with its own recorder and watcher.
TEST_F(startup, tells_which_folder_cannot_be_created) {
    write_text_file(folder + L"file", "not a folder");
    {
        rekko recorder;
        message_box_watcher boxes;
        EXPECT_FALSE(recorder.init(folder + L"file\\ini"));
        EXPECT_EQ(boxes.texts(),
                  std::vector<std::wstring>{L"Failed to create temporary ini folder."});
    }
    {
        CreateDirectoryW((folder + L"ini").c_str(), nullptr);
        write_text_file(folder + L"ini\\uRekko.ini",
                        "work_folder " + wide_to_utf8(folder) + "file\\capture\r\n");
        rekko recorder;
        message_box_watcher boxes;
        EXPECT_FALSE(recorder.init(folder + L"ini"));
        EXPECT_EQ(boxes.texts(),
                  std::vector<std::wstring>{L"Failed to create temporary work folder."});
    }
}

// After a folder failure run_recorder returns 1 and shows one box. After its window is closed it
// returns 0. Each call is guarded by its own deadline.
TEST_F(startup, exit_code_is_1_after_a_folder_failure_and_0_after_a_close) {
    write_text_file(folder + L"file", "not a folder");
    {
        message_box_watcher boxes;
        const auto returned =
            deadline_for("run_recorder to end after a folder failure", std::chrono::seconds(60));
        EXPECT_EQ(run_recorder(folder + L"file\\ini"), 1);
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    // Close the window from another thread once it is up, as the user would. Only this
    // thread's window: other test programs show recorder windows of the same class meanwhile.
    const DWORD thread = GetCurrentThreadId();
    HWND shown = nullptr;
    // The recorder's window is made on this thread while run_recorder runs its loop, so the closer
    // polls this thread's windows every 10 ms for up to 20 s. It posts rather than sends the
    // close, so the window handles it on its own thread. shown is read here only after join.
    std::thread closer([thread, &shown] {
        const DWORD start_ms = GetTickCount();
        while (shown == nullptr && GetTickCount() - start_ms < 20000) {
            Sleep(10);
            EnumThreadWindows(
                thread,
                [](HWND candidate, LPARAM found) -> BOOL {
                    // The buffer of 16 holds "ZelWindow" and its NUL; a longer class name is cut
                    // and never compares equal. Returning FALSE stops the enumeration at the first
                    // match. The lambda captures nothing, so it converts to WNDENUMPROC and gets
                    // its result out through the LPARAM.
                    wchar_t class_name[16] = {};
                    GetClassNameW(candidate, class_name, 16);
                    if (lstrcmpW(class_name, L"ZelWindow") != 0) {
                        return TRUE;
                    }
                    *reinterpret_cast<HWND*>(found) = candidate;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&shown));
        }
        // When no window showed within 20 s nothing is posted, and the check after join reports
        // it.
        if (shown != nullptr) {
            PostMessageW(shown, WM_CLOSE, 0, 0);
        }
    });
    {
        const auto returned = deadline_for(
            "run_recorder to end once its window was closed (or to show one within 20 s)",
            std::chrono::seconds(60));
        // The ini folder does not exist yet; init makes it, and the settings file must be there
        // once the window has gone.
        EXPECT_EQ(run_recorder(folder + L"ini"), 0);
    }
    closer.join();
    EXPECT_NE(shown, nullptr) << "no recorder window showed";
    // The settings are saved when the window goes.
    EXPECT_TRUE(file_exists(folder + L"ini\\uRekko.ini"));
}
