/*
 * Test helpers that drive the real recorder window on the test's own thread: file listing and
 * writing, message pumps that dispatch until a condition or a time, deadlines that name any open
 * message box, a faked keyboard state, senders for each capture control, and pixel readers. A
 * watcher thread polls for this process's message boxes, records each box's text and icon under
 * lock_, then closes it. The fixture arms the deadline, clears held keys, builds and paints the
 * window, and in TearDown destroys the window before the recorder goes, then drains leftover
 * messages.
 */
#include "tests/app/recorder_fixture.h"

#include <algorithm>

#include "diag/file_handle.h"
#include "tests/win/message_box.h"
#include "text/text.h"

namespace {

// How long a message box may take to close once its OK button was pressed.
constexpr DWORD box_closing_ms = 10000;

}  // namespace

std::vector<std::wstring> list_files(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // The folder must end with a backslash, as the fixture's folder does. A folder that does not
    // exist yields an invalid handle and an empty list.
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Sorting makes the result independent of the order the file system returns names in.
    std::sort(names.begin(), names.end());
    return names;
}

bool file_exists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A directory of that name counts as no file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void write_text_file(const std::wstring& path, const std::string& text) {
    file_handle file;
    // create_always truncates an existing file. A failed ASSERT returns only from this helper, so
    // the calling test keeps running.
    ASSERT_TRUE(file.open(path, file_access::generic_write, file_access::share_none,
                          file_access::create_always, file_access::attribute_normal));
    ASSERT_TRUE(file.write(text.data(), static_cast<uint32_t>(text.size())));
}

bool pump_until(const std::function<bool()>& done, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wraparound.
        // done() is checked first, so a condition that already holds returns true even with a zero
        // timeout.
        if (GetTickCount() - start > timeout_ms) {
            return false;
        }
        // Waits at most 1 ms, so done() is polled often even when no message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

void pump_waiting() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void pump_for(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    // Time itself is the condition; the extra second makes the condition end the loop first. For
    // 500 ms, pump_until would give up only after 1500 ms.
    pump_until([&] { return GetTickCount() - start >= milliseconds; }, milliseconds + 1000);
}

std::unique_ptr<watchdog> deadline_for(const std::string& what, std::chrono::seconds limit) {
    // The callback runs when the limit passes. It names a still-open box, or gives an empty text
    // when there is none.
    return std::make_unique<watchdog>(what, limit, [] {
        const HWND box = find_rekko_message_box(GetCurrentProcessId());
        return box != nullptr
                   ? "a message box stays open: \"" + wide_to_utf8(message_box_text(box)) + "\""
                   : std::string();
    });
}

std::unique_ptr<watchdog> test_deadline(std::chrono::seconds limit) {
    return deadline_for("the end of " + current_test_name(), limit);
}

void hold_keys(std::initializer_list<int> keys) {
    // All other keys are zeroed, so hold_keys({}) releases every key; 0x80 is the bit GetKeyState
    // reads as down.
    BYTE state[256] = {};
    for (int key : keys) {
        state[key] = 0x80;
    }
    SetKeyboardState(state);
}

std::vector<std::function<void()>> capture_controls(HWND window) {
    const auto key = [window](WPARAM virtual_key) {
        SendMessageW(window, WM_KEYDOWN, virtual_key, 0);
    };
    const auto command = [window](uint16_t id) { SendMessageW(window, WM_COMMAND, id, 0); };
    return {
        [=] { key(VK_F1); },
        [=] {
            // Control is held only around the F1 message, then cleared so later controls see no
            // modifier.
            hold_keys({VK_CONTROL});
            key(VK_F1);
            hold_keys({});
        },
        [=] { key(VK_F2); },
        [=] { key(VK_ESCAPE); },
        [=] { command(command_record); },
        [=] { command(command_profile); },
        [=] { command(command_record_now); },
        [=] { SendMessageW(window, WM_NCLBUTTONDBLCLK, HTCAPTION, 0); },
    };
}

std::wstring window_text(HWND window) {
    wchar_t text[512] = {};
    // Titles longer than 511 characters are cut.
    GetWindowTextW(window, text, 512);
    return text;
}

BITMAPINFO top_down_rgb32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes rows run from the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

std::vector<uint32_t> icon_pixels(HICON icon) {
    const int size = 32;
    BITMAPINFO info = top_down_rgb32(size, size);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    // A white ground makes the icon's transparent pixels read as 0xFFFFFF.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    // Flushes pending GDI drawing so the DIB bits are complete before they are copied.
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + size * size);
    for (uint32_t& pixel : pixels) {
        pixel &= 0xFFFFFF;
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// thread_ is declared last, so the mutex, texts and flags exist before watch() starts.
message_box_watcher::message_box_watcher() : thread_([this] { watch(); }) {}

message_box_watcher::~message_box_watcher() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    // Joining first means the thread no longer touches last_icon_ when it is destroyed.
    thread_.join();
    if (last_icon_ != nullptr) {
        DestroyIcon(last_icon_);
    }
    EXPECT_TRUE(stuck_.empty()) << "a message box did not close when told: \""
                                << wide_to_utf8(stuck_) << "\"";
}

std::vector<std::wstring> message_box_watcher::texts() {
    std::lock_guard<std::mutex> hold(lock_);
    return texts_;
}

HICON message_box_watcher::last_icon() {
    std::lock_guard<std::mutex> hold(lock_);
    return last_icon_ != nullptr ? CopyIcon(last_icon_) : nullptr;
}

namespace {

// The icon a message box shows, or null; the box's own, to be copied before it closes.
HICON message_box_icon(HWND box) {
    HICON icon = nullptr;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM found) -> BOOL {
            // Enumeration continues, so the last icon control found wins.
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                *reinterpret_cast<HICON*>(found) =
                    reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&icon));
    return icon;
}

}  // namespace

void message_box_watcher::watch() {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // stop_ is checked only between boxes, so the destructor may wait out one box's
            // closing, up to box_closing_ms.
            if (stop_) {
                return;
            }
        }
        // Only this process's boxes: the tests of other programs may run beside this one.
        const HWND box = find_rekko_message_box(GetCurrentProcessId());
        if (box == nullptr) {
            Sleep(10);
            continue;
        }
        const std::wstring text = message_box_text(box);
        const HICON icon = message_box_icon(box);
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The text and icon are stored before the box is closed, so a test that waits for the
            // box to go finds them already recorded.
            texts_.push_back(text);
            if (last_icon_ != nullptr) {
                DestroyIcon(last_icon_);
            }
            last_icon_ = icon != nullptr ? CopyIcon(icon) : nullptr;
        }
        close_message_box(box);
        const DWORD closed_from_ms = GetTickCount();
        // Waiting until the window is gone keeps the same box from being read twice. A box that
        // stays open ends the watching.
        while (IsWindow(box)) {
            if (GetTickCount() - closed_from_ms > box_closing_ms) {
                std::lock_guard<std::mutex> hold(lock_);
                stuck_ = text;
                return;
            }
            Sleep(10);
        }
    }
}

void recorder_fixture::SetUp() {
    // Armed first, so a hang during setup is caught too.
    deadline = test_deadline(test_limit);
    // Keys left held by an earlier test would change how the window reads its input.
    hold_keys({});
    recorder = std::make_unique<rekko>();
    ASSERT_TRUE(recorder->init(folder));
    ASSERT_TRUE(recorder->create_recorder_window());
    window = recorder->handle;
    // GetUpdateRect returning FALSE means no area is left to paint, so the first paint is done.
    ASSERT_TRUE(pump_until([&] { return GetUpdateRect(window, nullptr, FALSE) == FALSE; }))
        << "the recorder window was not painted";
}

void recorder_fixture::close_window() {
    // destroyed guards against destroying a window that a test already closed.
    if (recorder && recorder->handle != nullptr && !recorder->destroyed) {
        DestroyWindow(recorder->handle);
    }
}

void recorder_fixture::TearDown() {
    hold_keys({});
    close_window();
    recorder.reset();
    // Drains messages posted while the window was destroyed, so they do not reach the next test.
    pump_waiting();
}
