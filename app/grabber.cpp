// The grabber thread: grabs the framed screen area on an absolute schedule, draws the cursor
// into each grab, and during a recording stores every grab that differs from the one before
// as a numbered BMP frame file, with the time each stayed on screen written to the index.
//
// Two capture bitmaps and two image buffers are used in turn, so the previous grab is always
// at hand for the unchanged-picture test without a copy. A grab whose screen copy failed saw
// nothing new: it takes no turn, and the last frame runs on.
//
// A recording that fails part way (a full disk, a failed grab, an exception) keeps what it
// recorded: frames and index are left to match, and the last frame lasts until the failure.
#include <windows.h>

#include "app/paint.h"
#include "app/rekko.h"
#include "fs/folder.h"
#include "gif/capture_format.h"
#include "text/text.h"

DWORD WINAPI rekko::grabber_main(void* self) {
    rekko& r = *static_cast<rekko*>(self);
    // Nothing may leave this thread: an exception at its top would end the program with the
    // recording. Whatever fails is a failed grab.
    bool failed = true;
    try {
        failed = !r.grab_until_stopped();
    } catch (...) {
    }
    if (failed) {
        try {
            r.keep_what_was_recorded();
        } catch (...) {
        }
        // The window thread sees the flag on its next tick and ends the capture.
        r.capture_failed = true;
    }
    return 0;
}

bool rekko::grab_until_stopped() {
    while (!stop_requested) {
        if (!grab_frame()) {
            return false;
        }
        const uint64_t ticks = ++tick_count;
        // Profiling grabs as fast as it can, up to 1000 grabs a second.
        const uint64_t rate = state == recorder_state::recording ? settings.max_fps : 1000u;
        // Each deadline comes from the start and the tick number, never from "now", so a slow
        // grab delays only the ticks up to the next one that is on time and nothing drifts.
        const uint64_t deadline_us = start_us + ticks * 1000000u / rate;
        uint64_t now_us = clock_us();
        if (stop_requested) {
            break;
        }
        // A busy wait: a timed sleep would round every period up to the scheduler's quantum.
        while (static_cast<int64_t>(now_us - deadline_us) < 0) {
            Sleep(0);
            now_us = clock_us();
            if (stop_requested) {
                break;
            }
        }
    }
    // The last frame stayed on screen until the stop. A tail that does not fit is cut away
    // again: the frame stays listed, without its time.
    if (index_file.is_open() && index_file.line_open() && !close_index_line(clock_us())) {
        index_file.cut_back();
    }
    return true;
}

bool rekko::grab_frame() {
    const uint64_t tick = tick_count;
    const size_t slot = grab_slot;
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
        fill_all(target, painted_black);
    }

    cursor.read();
    // A failed copy (the secure desktop, a locked screen, a display change) leaves the bitmap
    // with an older grab: nothing new was seen.
    if (!screen_copy(target.handle, 0, 0, width, height, screen_dc.handle, area.left, area.top,
                     SRCCOPY)) {
        return true;
    }
    // The cursor is part of what the user sees, so it is part of the frame.
    cursor.draw(target.handle, area);
    grab_slot = 1 - slot;
    const bool compared = grabbed_before;
    grabbed_before = true;

    if (state != recorder_state::recording) {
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
    // The pixels follow the headers, which end with the info header that GetDIBits reads.
    auto* info =
        reinterpret_cast<BITMAPINFO*>(image.data() + bmp_header_bytes - sizeof(BITMAPINFOHEADER));
    const int copied =
        GetDIBits(desktop.handle, target.bitmap, 0, static_cast<UINT>(view.bits.bmHeight),
                  image.data() + bmp_header_bytes, info, DIB_RGB_COLORS);
    desktop.release();
    // Pixels that were not read would be stored as a picture nobody saw.
    if (copied != view.bits.bmHeight) {
        return false;
    }

    // An unchanged picture adds no frame; the previous frame's duration simply grows.
    if (compared && image == frame_images[1 - slot]) {
        return true;
    }

    const uint64_t now_us = clock_us();
    if (index_file.line_open() && !close_index_line(now_us)) {
        return false;
    }
    last_frame_us = now_us;

    const std::string name = frame_file_name(tick);
    const std::wstring path = capture_folder + utf8_to_wide(name);
    file_handle frame;
    if (!frame.open(path, file_access::generic_write, file_access::share_none,
                    file_access::create_always, file_access::attribute_normal)) {
        return false;
    }
    unlisted_frame = path;
    // A frame that is not on disk in full (a full disk, say) ends the capture like a failed
    // grab, rather than recording on into a folder that no longer takes the frames.
    if (!frame.write(image.data(), static_cast<uint32_t>(image.size()))) {
        return false;
    }
    frame.close();
    if (!index_file.add_name(name)) {
        return false;
    }
    unlisted_frame.clear();
    ++frames_written;
    return true;
}

// Closes the index line of the last frame with the time it stayed on screen until now_us.
bool rekko::close_index_line(uint64_t now_us) {
    const int64_t duration_us = static_cast<int64_t>(now_us - last_frame_us);
    return index_file.close_line(duration_us < 1 ? 0 : static_cast<uint64_t>(duration_us));
}

// After a failure the folder keeps what was recorded and nothing else: a frame file that is
// not listed (written in part, or its name could not be) goes, the index loses what failed
// writes left in it, and the last frame's line is closed with the time of the failure.
void rekko::keep_what_was_recorded() {
    const uint64_t failed_us = clock_us();
    if (!unlisted_frame.empty()) {
        delete_file(unlisted_frame);
        unlisted_frame.clear();
    }
    if (!index_file.is_open()) {
        return;
    }
    index_file.cut_back();
    if (index_file.line_open() && !close_index_line(failed_us)) {
        index_file.cut_back();
    }
}
