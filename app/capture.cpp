// The life of one capture: start_capture prepares the screen context, the two capture
// bitmaps, the index file and the grabber thread; stop_capture joins the thread, releases all
// of it and, for a recording, starts the save that compiles the GIF (or, for a recording
// thrown away, cleans the capture folder). While a capture runs the window has no sizing
// border; from the countdown on it has no Minimize item.
#include <windows.h>

#include "app/rekko.h"
#include "gif/capture_format.h"

namespace {

RECT window_rect_of(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    return outer;
}

}  // namespace

void enable_minimize(HWND window, bool enable) {
    EnableMenuItem(GetSystemMenu(window, FALSE), command_minimize,
                   MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

RECT client_rect_on_screen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void rekko::track_capture_rect() {
    // Minimized, the window frames nothing; a recording goes on with the area it last framed.
    if (IsIconic(handle)) {
        return;
    }
    const RECT area = client_rect_on_screen(handle);
    const std::lock_guard<std::mutex> hold(capture_rect_lock);
    capture_rect = area;
}

void rekko::start_capture(recorder_state mode) {
    // A minimized window frames no area: nothing starts (a countdown that ended is over).
    if (IsIconic(handle)) {
        stop_capture(true);
        return;
    }
    screen_dc.window = nullptr;
    screen_dc.handle = GetDC(nullptr);
    if (screen_dc.handle == nullptr) {
        stop_capture(true);
        show_error_message(text_capture_failed);
        return;
    }
    if (settings.lazy_cleanup) {
        cleanup_capture_folder();
    }
    // The border goes while the client area, the captured area, stays where it is.
    const RECT with_border = window_rect_of(handle);
    set_style_keep_client(static_cast<DWORD>(get_style(false)) &
                          ~static_cast<DWORD>(WS_THICKFRAME));
    const RECT without_border = window_rect_of(handle);
    border_while_capturing = {
        without_border.left - with_border.left, without_border.top - with_border.top,
        with_border.right - without_border.right, with_border.bottom - without_border.bottom};
    border_removed = true;
    enable_minimize(handle, false);

    track_capture_rect();
    // Every frame file gets this size, and the compilation reads the frames with it.
    capture_width = capture_rect.right - capture_rect.left;
    capture_height = capture_rect.bottom - capture_rect.top;
    for (zel_memory_dc& frame_dc : frame_dcs) {
        if (!frame_dc.create(capture_width, capture_height, screen_dc.handle, true, false)) {
            stop_capture(true);
            show_error_message(text_capture_failed);
            return;
        }
    }

    tick_count = 0;
    frames_written = 0;
    grab_slot = 0;
    grabbed_before = false;
    unlisted_frame.clear();
    start_us = clock_us();
    state = mode;
    stop_requested = false;
    capture_failed = false;

    if (mode == recorder_state::recording && !index_file.open(capture_folder + index_file_name)) {
        // Most likely another instance records into this folder: its files are not ours to
        // clean, so this start counts as no recording at all.
        state = recorder_state::idle;
        stop_capture(true);
        show_error_message(text_index_refused);
        return;
    }

    grabber_thread = CreateThread(nullptr, 0, grabber_main, this, 0, nullptr);
    if (grabber_thread == nullptr) {
        // Without a grabber the recording would end as an empty GIF reported as made.
        stop_capture(true);
        show_error_message(text_capture_failed);
        return;
    }
    SetTimer(handle, timer_capture, 10, nullptr);
    update_status();
}

void rekko::stop_capture(bool discard) {
    // A save ends by itself (finish_save); nothing of the capture is left to stop.
    if (state == recorder_state::saving) {
        return;
    }
    stop_requested = true;
    if (grabber_thread != nullptr) {
        WaitForSingleObject(grabber_thread, INFINITE);
        CloseHandle(grabber_thread);
        grabber_thread = nullptr;
    }
    frame_dcs[0].release();
    frame_dcs[1].release();
    screen_dc.release();
    if (border_removed) {
        set_style_keep_client(static_cast<DWORD>(get_style(false)) | WS_THICKFRAME);
        border_removed = false;
    }
    enable_minimize(handle, true);

    if (state == recorder_state::recording) {
        index_file.close();
        if (!discard) {
            state = recorder_state::saving;
            if (start_save()) {
                // Timer 16 shows the progress and collects the finished save.
                SetTimer(handle, timer_capture, 10, nullptr);
                update_status();
                return;
            }
            // No thread for the save: as for any failed save, the frames stay.
            finish_save(true);
            return;
        }
        if (!settings.lazy_cleanup) {
            cleanup_capture_folder();
        }
    }
    KillTimer(handle, timer_capture);
    state = recorder_state::idle;
    update_status();
}
