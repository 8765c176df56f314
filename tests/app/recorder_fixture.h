// Helpers for the tests that create the real recorder window and drive it with messages on the
// test's own thread: a private folder per test, a message pump that waits for a condition, the
// keyboard state that GetKeyState reports, and a watcher that reads and closes message
// boxes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/rekko.h"

// A new empty folder under the temporary folder, ending in a backslash.
std::wstring make_test_folder();
void remove_tree(const std::wstring& folder);
// Names of the files (not folders) in a folder, sorted.
std::vector<std::wstring> list_files(const std::wstring& folder);
bool file_exists(const std::wstring& path);
void write_text_file(const std::wstring& path, const std::string& text);

// Dispatches this thread's messages until done() holds; false after timeout_ms without it.
bool pump_until(const std::function<bool()>& done, DWORD timeout_ms = 20000);
// Dispatches this thread's messages for a while, for checks that something does not happen.
void pump_for(DWORD milliseconds);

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

// Closes every message box titled "μRekko" of this process as it appears and keeps its text.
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
    bool stop_ = false;
    std::thread thread_;
};

// A recorder on a private ini folder, its window created and decorated, Idle. The window is
// destroyed (which ends any capture and saves the settings) before the folder is removed.
class recorder_fixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Destroys the window the way closing it does.
    void close_window();

    std::wstring folder;
    std::unique_ptr<rekko> recorder;
    HWND window = nullptr;
};
