// The grabber thread: grabs the framed screen area on an absolute schedule, draws the cursor
// into each grab, and during a recording stores every grab that differs from the one before
// as a numbered BMP frame file, with the time each stayed on screen written to the index.
//
// Two capture bitmaps and two image buffers alternate by tick parity, so the previous grab is
// always at hand for the unchanged-picture test without a copy.
#include <windows.h>

#include "app/paint.h"
#include "app/rekko.h"
#include "gif/capture_format.h"
#include "text/text.h"

DWORD WINAPI rekko::grabber_main(void* self) {
    rekko& r = *static_cast<rekko*>(self);
    while (!r.stop_requested) {
        if (!r.grab_frame()) {
            // No closing duration: the window thread sees the flag and discards the capture.
            r.capture_failed = true;
            return 0;
        }
        const uint64_t ticks = ++r.tick_count;
        // Profiling grabs as fast as it can, up to 1000 grabs a second.
        const uint64_t rate = r.state == state_recording ? r.settings.max_fps : 1000u;
        // Each deadline comes from the start and the tick number, never from "now", so a slow
        // grab delays only the ticks up to the next one that is on time and nothing drifts.
        const uint64_t deadline_us = r.start_us + ticks * 1000000u / rate;
        uint64_t now_us = clock_us();
        if (r.stop_requested) {
            break;
        }
        // A busy wait: a timed sleep would round every period up to the scheduler's quantum.
        while (static_cast<int64_t>(now_us - deadline_us) < 0) {
            Sleep(0);
            now_us = clock_us();
            if (r.stop_requested) {
                break;
            }
        }
    }
    // The last frame stayed on screen until the stop. Without a frame there is no line to
    // close, and a lone duration would be a line that names no file.
    if (r.index_file.is_open() && r.frames_written > 0) {
        r.write_duration();
    }
    return 0;
}

bool rekko::grab_frame() {
    const uint64_t tick = tick_count;
    const size_t slot = tick % 2;
    zel_memory_dc& target = frame_dcs[slot];

    // The captured area follows the window when it is moved during the capture.
    RECT area;
    {
        const std::lock_guard<std::mutex> hold(capture_rect_lock);
        area = capture_rect;
    }
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;

    // Whatever the copy does not reach (the screen's edge) stays a defined colour.
    if (width != capture_width || height != capture_height || !coverage.covers(area)) {
        fill_all(target, RGB(1, 0, 0));
    }

    cursor.read();
    BitBlt(target.handle, 0, 0, width, height, screen_dc.handle, area.left, area.top, SRCCOPY);
    // The cursor is part of what the user sees, so it is part of the frame.
    cursor.draw(target.handle, area);

    if (state != state_recording) {
        return true;
    }

    const zel_hbitmap view(target.bitmap);
    if (view.bits.bmBitsPixel != 32) {
        return false;
    }
    zel_window_dc desktop;
    desktop.handle = GetWindowDC(nullptr);
    if (desktop.handle == nullptr) {
        return false;
    }
    std::string& image = frame_images[slot];
    prepare_frame_image(image, view.bits.bmWidth, view.bits.bmHeight);
    const int copied = GetDIBits(desktop.handle, target.bitmap, 0,
                                 static_cast<UINT>(view.bits.bmHeight), image.data() + 54,
                                 reinterpret_cast<BITMAPINFO*>(image.data() + 14), DIB_RGB_COLORS);
    desktop.release();
    // Pixels that were not read would be stored as a picture nobody saw.
    if (copied != view.bits.bmHeight) {
        return false;
    }

    // An unchanged picture adds no frame; the previous frame's duration simply grows.
    if (tick > 0 && image == frame_images[1 - slot]) {
        return true;
    }

    last_frame_us = frames_written > 0 ? write_duration() : clock_us();

    const std::string name = frame_file_name(tick);
    file_handle frame;
    if (!frame.open(capture_folder + utf8_to_wide(name), file_access::generic_write,
                    file_access::share_none, file_access::create_always,
                    file_access::attribute_normal)) {
        return false;
    }
    // A frame that is not on disk in full (a full disk, say) ends the capture like a failed
    // grab, rather than recording on into a folder that no longer takes the frames.
    if (!frame.write(image.data(), static_cast<uint32_t>(image.size()))) {
        return false;
    }
    frame.close();
    index_file.write(name.data(), static_cast<uint32_t>(name.size()));
    ++frames_written;
    return true;
}

uint64_t rekko::write_duration() {
    const uint64_t now_us = clock_us();
    const int64_t duration_us = static_cast<int64_t>(now_us - last_frame_us);
    const std::string tail = index_tail(duration_us < 1 ? 0 : static_cast<uint64_t>(duration_us));
    index_file.write(tail.data(), static_cast<uint32_t>(tail.size()));
    return now_us;
}
