// The recorder object: one topmost, colour-keyed frame window whose client area is the area
// to record. It owns the settings, the capture folder, the capture surfaces and buffers, the
// index file and the grabber thread. The window stores this object's address, so it never
// moves; the entry point owns the one instance for the whole run.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/cursor_drawing.h"
#include "app/save_job.h"
#include "app/screen_coverage.h"
#include "gif/index_writer.h"
#include "settings/settings.h"
#include "toolkit/zel_dc.h"
#include "toolkit/zel_window.h"

// Recorder states; recording and profiling are also the two modes of a capture. Saving follows
// a recording while its GIF is compiled on a thread of its own.
enum class recorder_state : uint32_t { idle, countdown, recording, profiling, saving };

// Command identifiers.
enum : uint16_t {
    command_record = 40004,
    command_minimize = 40006,
    command_profile = 40008,
    command_about = 40010,
    command_record_now = 40011,
};

// Title of the window and caption of every message box.
inline constexpr wchar_t rekko_title[] = L"\u03bcRekko";
// The program icon in the resources: window icons and the About box.
inline constexpr uint16_t icon_program = 105;

// Timer identifiers.
enum : UINT_PTR {
    timer_capture = 16,    // 10 ms during a countdown and a capture
    timer_show_size = 32,  // 1000 ms, one-shot after a keyboard resize
};

class rekko : public zel_window {
  public:
    rekko() = default;
    ~rekko() override;

    // Start-up: ini folder, settings, capture folder. Shows its own message on failure.
    bool init(const std::wstring& ini_folder);
    bool prepare_capture_folder();
    // Creates and decorates the recorder window at the settings' window rectangle.
    bool create_recorder_window();

    bool on_message(msg_record& m) override;
    bool on_command(uint16_t id);
    void minimize_and_flash();

    void start_capture(recorder_state mode);
    void stop_capture(bool discard);
    void cleanup_capture_folder();
    // The GIF of the recording that stop_capture ended: compiled on the save job's thread,
    // then, back on the window thread, opened, the folder cleaned and any failure told.
    bool start_save();
    void finish_save(bool interactive);

    void update_status();
    void show_about();

    // Grabber thread (runs only between start_capture and the join in stop_capture).
    static DWORD WINAPI grabber_main(void* self);
    bool grab_until_stopped();
    bool grab_frame();
    bool close_index_line(uint64_t now_us);
    void keep_what_was_recorded();

    rekko_settings settings;
    std::wstring capture_folder;  // ends in a backslash once prepare_capture_folder ran
    // Framed area in screen coordinates. The window thread keeps it where the window is, as
    // asking for another thread's window can cost each grab a round trip to the system; the
    // grabber takes a copy for every grab.
    RECT capture_rect{};
    std::mutex capture_rect_lock;
    void track_capture_rect();
    // Size of the capture surfaces, taken at start_capture: every frame file has this size.
    int32_t capture_width = 0;
    int32_t capture_height = 0;
    bool in_size_move = false;
    bool show_size = false;
    // How far each edge of the window lies out when it has its sizing border, which a capture
    // takes away: what a move during the capture saves is the window the user gets back.
    RECT border_while_capturing{};
    bool border_removed = false;
    zel_window_dc screen_dc;
    zel_memory_dc frame_dcs[2];
    // The screen copy of each grab: BitBlt, or in tests one that fails or throws on cue.
    decltype(&BitBlt) screen_copy = BitBlt;
    cursor_drawing cursor;        // grabber thread only
    screen_coverage coverage;     // grabber thread, but for monitors_changed
    std::string frame_images[2];  // BMP file image of the last grabs, used in turn
    // Grabber thread only: the slot of the next grab, which alternates with every grab that
    // copied the screen, and whether the other slot holds the grab before it.
    size_t grab_slot = 0;
    bool grabbed_before = false;
    // A frame file being written and not yet listed: removed when the recording fails.
    std::wstring unlisted_frame;
    std::atomic<uint64_t> tick_count{0};
    std::atomic<uint64_t> frames_written{0};
    uint64_t start_us = 0;
    uint64_t last_frame_us = 0;
    recorder_state state = recorder_state::idle;
    uint32_t countdown_end_ms = 0;
    std::atomic<bool> stop_requested{false};
    std::atomic<bool> capture_failed{false};
    HANDLE grabber_thread = nullptr;  // owned; closed by stop_capture after the join
    index_writer index_file;
    save_job save;
    // A recording that failed part way is saved first and the failure told afterwards.
    bool tell_capture_failed = false;
    // The window was closed during a save: it goes once the save is done.
    bool close_after_save = false;

  private:
    bool capturing() const;
    void end_failed_capture();
    void move_or_size_by_keys();
    void paint_frame_line(WPARAM region);
};

// A failure the user must hear of: a message box without owner, caption "μRekko", hand icon,
// brought to the foreground. Returns when the user has closed it.
void show_error_message(const wchar_t* text);

// Monotonic microseconds from the performance counter; any thread.
uint64_t clock_us();

// The window's client area in screen coordinates: the area a capture takes.
RECT client_rect_on_screen(HWND window);
// Enables or grays the system menu's Minimize item.
void enable_minimize(HWND window, bool enable);

// What the user is told when a capture cannot start or cannot be finished.
inline constexpr wchar_t text_capture_failed[] =
    L"Regrettably something somewhere didn't work. Capture failed.";
inline constexpr wchar_t text_index_refused[] =
    L"Failed to create a temporary capture file.\nIs another capture already running?";
inline constexpr wchar_t text_gif_failed[] = L"Failed to create the final GIF file";
// Told to Windows when it asks to end the session during a save.
inline constexpr wchar_t text_saving_blocks_shutdown[] = L"Saving the GIF";
