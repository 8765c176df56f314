// The save after a recording: the GIF is compiled on a thread of its own while the window keeps
// answering, keys and commands that would start, stop or throw away a capture wait for it,
// closing the window waits for the GIF, and a save that fails keeps the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gif/capture_format.h"
#include "tests/app/recorder_fixture.h"
#include "tests/compile/capture_fixture.h"
#include "tests/support/run_program.h"
#include "text/text.h"

namespace {

// The whole file, shared with a writer that still has it open; empty when it cannot be read.
std::string read_shared(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

// Another process that pings the window until stopped (tests/app/window_pinger.cpp).
class pinger {
  public:
    struct ping {
        double took_ms;
        bool answered;
        std::string caption;
    };

    pinger(HWND window, const std::wstring& folder) : log_(folder + L"pings.txt") {
        const std::wstring event_name = L"rekko-pinger-" + std::to_wstring(GetCurrentProcessId());
        stop_ = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        const std::wstring program = built_program("window_pinger");
        std::wstring command = L"window_pinger " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(window)) + L" " +
                               event_name + L" \"" + log_ + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
        }
    }
    ~pinger() {
        stop();
        CloseHandle(stop_);
    }

    bool running() const { return process_ != nullptr; }
    std::vector<ping> pings() const {
        std::vector<ping> all;
        const std::string text = read_shared(log_);
        size_t at = 0;
        for (size_t end = text.find('\n'); end != std::string::npos;
             at = end + 1, end = text.find('\n', at)) {
            const std::string line = text.substr(at, end - at);
            const size_t first = line.find(' ');
            const size_t second = line.find(' ', first + 1);
            if (first == std::string::npos || second == std::string::npos) {
                continue;
            }
            all.push_back({std::stod(line.substr(0, first)), line[first + 1] == '1',
                           line.substr(second + 1)});
        }
        return all;
    }
    // Stops the pinger and waits for it, up to a deadline, answering its last ping meanwhile.
    void stop() {
        if (process_ == nullptr) {
            return;
        }
        SetEvent(stop_);
        EXPECT_TRUE(pump_until([&] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }))
            << "the pinger hangs";
        CloseHandle(process_);
        process_ = nullptr;
    }

  private:
    std::wstring log_;
    HANDLE stop_ = nullptr;     // owned
    HANDLE process_ = nullptr;  // owned
};

class recorder_save : public recorder_fixture {
  protected:
    // Two saves of frames of noise may take minutes on a busy machine.
    recorder_save() { test_limit = std::chrono::seconds(900); }

    void key(WPARAM virtual_key) { SendMessageW(window, WM_KEYDOWN, virtual_key, 0); }
    void command(uint16_t id) { SendMessageW(window, WM_COMMAND, id, 0); }
    std::vector<std::wstring> capture_files() { return list_files(recorder->capture_folder); }
    std::string capture_file(const std::wstring& name) {
        return read_shared(recorder->capture_folder + name);
    }

    // What a recording of `lines` grabs leaves for the save: two frames of noise, which no
    // palette fits and LZW cannot shrink, listed in turn, so that a folder of two files can
    // take seconds to save. The recorder is left Recording, as its grabber leaves it.
    void leave_long_recording(int32_t width, int32_t height, uint32_t lines) {
        uint32_t seed = 12345;
        for (uint64_t n = 0; n < 2; ++n) {
            std::string image;
            prepare_frame_image(image, width, height);
            for (size_t at = bmp_header_bytes; at < image.size(); ++at) {
                seed = seed * 1103515245u + 12345u;
                image[at] = static_cast<char>(seed >> 16);
            }
            write_file(frame_file_name(n), image);
        }
        std::string index;
        for (uint32_t line = 0; line < lines; ++line) {
            index += frame_file_name(line % 2) + index_tail(50000);
        }
        write_file("index.txt", index);
        recorder->capture_width = width;
        recorder->capture_height = height;
        recorder->frames_written = lines;
        recorder->state = recorder_state::recording;
    }
    void write_file(const std::string& name, const std::string& bytes) {
        write_text_file(recorder->capture_folder + utf8_to_wide(name), bytes);
    }
    // Lets a real capture run until the grabber has stored a frame file.
    void record_a_frame() {
        command(command_record_now);
        ASSERT_EQ(recorder->state, recorder_state::recording);
        ASSERT_TRUE(pump_until([&] { return recorder->frames_written > 0; }))
            << "no frame file was stored";
    }
    void expect_gif_of(size_t frames) {
        const gif_summary gif = read_gif_summary(capture_file(L"out.gif"));
        EXPECT_TRUE(gif.well_formed);
        EXPECT_EQ(gif.delays.size(), frames);
    }
};

TEST_F(recorder_save, the_window_answers_another_process_all_through_a_long_save) {
    constexpr uint32_t lines = 60;
    recorder->settings.dither = true;
    leave_long_recording(640, 480, lines);
    pinger other(window, folder);
    ASSERT_TRUE(other.running());
    ASSERT_TRUE(pump_until([&] { return other.pings().size() >= 3; }))
        << "the pinger wrote no pings";

    const DWORD start_ms = GetTickCount();
    key(VK_F1);
    EXPECT_EQ(recorder->state, recorder_state::saving);
    ASSERT_TRUE(pump_until([&] { return recorder->state == recorder_state::idle; }, 600000))
        << "the save did not end within 10 minutes";
    const DWORD saved_ms = GetTickCount() - start_ms;
    other.stop();

    // Every ping answered within a second, and enough of them during the save to tell.
    double slowest_ms = 0;
    std::vector<uint32_t> shown;
    for (const pinger::ping& p : other.pings()) {
        EXPECT_TRUE(p.answered);
        slowest_ms = std::max(slowest_ms, p.took_ms);
        uint32_t done = 0, expected = 0;
        if (std::sscanf(p.caption.c_str(), "Saving... %u / %u", &done, &expected) == 2) {
            EXPECT_EQ(expected, lines);
            shown.push_back(done);
        }
    }
    EXPECT_LT(slowest_ms, 1000.0);
    std::printf("save of %lu ms, %zu pings during it, the slowest answer of all %.1f ms\n",
                saved_ms, shown.size(), slowest_ms);
    ASSERT_GE(shown.size(), 10u) << "too few pings during the save to tell";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "progress went back";
    EXPECT_LT(shown.front(), shown.back()) << "progress stood still";
    EXPECT_LE(shown.back(), lines);

    expect_gif_of(lines);
    EXPECT_EQ(capture_files(), std::vector<std::wstring>{L"out.gif"});
    EXPECT_EQ(window_text(window), std::wstring(rekko_title) + L"  -  F1 to record");
}

TEST_F(recorder_save, keys_and_commands_wait_for_the_save_and_closing_waits_for_the_gif) {
    // The save is collected on a timer tick, which only the test's pumping lets in: the keys
    // and commands below all come while it runs, however short it is.
    constexpr uint32_t lines = 8;
    leave_long_recording(320, 240, lines);
    const std::string index = capture_file(L"index.txt");
    key(VK_F1);
    ASSERT_EQ(recorder->state, recorder_state::saving);
    const std::vector<std::function<void()>> pokes = capture_controls(window);
    for (size_t i = 0; i < pokes.size(); ++i) {
        SCOPED_TRACE(i);
        pokes[i]();
        EXPECT_EQ(recorder->state, recorder_state::saving);
        EXPECT_EQ(recorder->grabber_thread, nullptr);
        EXPECT_FALSE(IsIconic(window));
    }
    EXPECT_EQ(capture_file(L"index.txt"), index) << "a new recording started";

    // Closed by the user: the window stays until the GIF is whole, then goes.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(recorder->destroyed);
    ASSERT_TRUE(pump_until([&] { return recorder->destroyed; }, 600000))
        << "the window did not go within 10 minutes of its close";
    EXPECT_EQ(recorder->state, recorder_state::idle);
    expect_gif_of(lines);
    EXPECT_EQ(capture_files(), std::vector<std::wstring>{L"out.gif"});
}

TEST_F(recorder_save, the_end_of_the_session_or_the_window_waits_for_the_whole_gif) {
    constexpr uint32_t lines = 8;
    message_box_watcher boxes;
    EXPECT_NE(SendMessageW(window, WM_QUERYENDSESSION, 0, 0), FALSE) << "idle: nothing to lose";
    // Each returns once the recorder may be gone: the process may end as soon as the session
    // has, and the object goes with its window. No message meets them.
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"the session ends anyway",
         [&] {
             EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, 0), FALSE);
             SendMessageW(window, WM_ENDSESSION, TRUE, 0);
         }},
        {"the window is destroyed", [&] { DestroyWindow(window); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        leave_long_recording(320, 240, lines);
        key(VK_F1);
        ASSERT_EQ(recorder->state, recorder_state::saving);
        end();
        EXPECT_EQ(recorder->state, recorder_state::idle);
        expect_gif_of(lines);
        EXPECT_EQ(capture_files(), std::vector<std::wstring>{L"out.gif"});
        EXPECT_TRUE(boxes.texts().empty());
    }
}

TEST_F(recorder_save, a_recording_without_a_frame_gives_no_gif_and_says_so) {
    leave_long_recording(320, 240, 0);
    message_box_watcher boxes;
    key(VK_F1);
    ASSERT_TRUE(pump_until([&] { return boxes.texts().size() == 1; }))
        << "the failed save was not told";
    EXPECT_EQ(recorder->state, recorder_state::idle);
    EXPECT_TRUE(boxes.texts()[0].starts_with(std::wstring(text_gif_failed) + L"\n"))
        << boxes.texts()[0];
    EXPECT_FALSE(file_exists(recorder->capture_folder + L"out.gif"));
}

TEST_F(recorder_save, a_failed_save_keeps_the_frames_and_says_where) {
    // Rows: a recording stopped with F1; one whose grab failed, which is saved and then told.
    const bool grab_fails[] = {false, true};
    for (const bool grab_failed : grab_fails) {
        SCOPED_TRACE(grab_failed);
        // "out.gif" cannot be written where a folder of that name stands.
        CreateDirectoryW((recorder->capture_folder + L"out.gif").c_str(), nullptr);
        message_box_watcher boxes;
        record_a_frame();
        if (grab_failed) {
            recorder->capture_failed = true;  // what the grabber does when a grab fails
        } else {
            key(VK_F1);
        }
        const size_t told = grab_failed ? 2 : 1;
        ASSERT_TRUE(pump_until([&] { return boxes.texts().size() == told; }))
            << "not all of the failures were told";
        EXPECT_EQ(recorder->state, recorder_state::idle);
        const std::wstring gif_failed = boxes.texts().back();
        if (grab_failed) {
            EXPECT_EQ(boxes.texts()[0], text_capture_failed);
        }
        EXPECT_TRUE(gif_failed.starts_with(std::wstring(text_gif_failed) + L"\n")) << gif_failed;
        EXPECT_TRUE(gif_failed.ends_with(L"\nThe frames are kept in " + recorder->capture_folder))
            << gif_failed;

        // The recording is all there for rekko-gif: every listed frame, and nothing unlisted.
        const std::string index = capture_file(L"index.txt");
        index_reader lines(index);
        index_line line;
        std::vector<std::wstring> expected{L"index.txt"};
        while (lines.next(line)) {
            EXPECT_NE(line.duration_us, 0u) << line.name;
            expected.push_back(utf8_to_wide(line.name));
        }
        EXPECT_EQ(expected.size(), recorder->frames_written + 1);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(capture_files(), expected);
        recorder->cleanup_capture_folder();
        RemoveDirectoryW((recorder->capture_folder + L"out.gif").c_str());
    }
}

}  // namespace
