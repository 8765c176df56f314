// Helpers for the tests that create the real recorder window and drive it with messages on the
// test's own thread: a message pump that waits for a condition up to a deadline, the keyboard
// state that GetKeyState reports, a watcher that reads and closes message boxes, and a deadline
// for a whole test, which names the message box that a hang left open.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/rekko.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"

// Names of the files (not folders) in a folder, sorted.
std::vector<std::wstring> list_files(const std::wstring& folder);
bool file_exists(const std::wstring& path);
void write_text_file(const std::wstring& path, const std::string& text);

// Dispatches this thread's messages until done() holds; false after timeout_ms without it.
bool pump_until(const std::function<bool()>& done, DWORD timeout_ms = 20000);
// Dispatches the messages this thread has waiting, without waiting for more.
void pump_waiting();
// Dispatches this thread's messages for a while: for the bench, which lets the screen settle.
void pump_for(DWORD milliseconds);

// A deadline for what the test waits for: past it the test program ends, naming that and any
// message box of this process still open. test_deadline: one for the whole running test.
std::unique_ptr<watchdog> deadline_for(const std::string& what, std::chrono::seconds limit);
std::unique_ptr<watchdog> test_deadline(std::chrono::seconds limit);

// The keys GetKeyState reports as down on this thread; every other key is up.
void hold_keys(std::initializer_list<int> keys);

// Every key, double click and command that starts, stops or throws away a capture, each sent
// to the window as the user's input would come.
std::vector<std::function<void()>> capture_controls(HWND window);

std::wstring window_text(HWND window);
// A 32-bit DIB whose rows run from the top, for reading pixels as 0x00RRGGBB.
BITMAPINFO top_down_rgb32(int width, int height);
// The icon drawn at 32 x 32 on white, as 0x00RRGGBB values row by row.
std::vector<uint32_t> icon_pixels(HICON icon);

// Closes every message box titled "μRekko" of this process as it appears and keeps its text. A
// box that does not close when told is a failure of the test, reported when the watcher goes.
class message_box_watcher {
  public:
    message_box_watcher();
    ~message_box_watcher();
    message_box_watcher(const message_box_watcher&) = delete;
    message_box_watcher& operator=(const message_box_watcher&) = delete;

    std::vector<std::wstring> texts();
    // The icon shown in the last box, copied, or null when it showed none (owned by the caller).
    HICON last_icon();

  private:
    void watch();

    std::mutex lock_;
    std::vector<std::wstring> texts_;
    HICON last_icon_ = nullptr;  // owned; a copy of the box's icon
    std::wstring stuck_;         // the text of a box that stayed open
    bool stop_ = false;
    std::thread thread_;
};

// A recorder on a private ini folder, its window created, decorated and painted, Idle. The
// window is destroyed (which ends any capture and saves the settings) before the folder is
// removed. A test that outlasts test_limit ends the test program.
class recorder_fixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Destroys the window the way closing it does.
    void close_window();

    std::chrono::seconds test_limit{180};
    std::unique_ptr<watchdog> deadline;
    temp_folder dir{"app"};
    const std::wstring folder = dir.folder();  // ends with a backslash
    std::unique_ptr<rekko> recorder;
    HWND window = nullptr;
};
