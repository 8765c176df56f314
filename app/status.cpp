// The caption is the recorder's only status display: countdown, recording progress, profiling
// rate, saving progress, the frame size while sizing, or the name and the F1 hint.
#include <cstdint>
#include <string>

#include "app/rekko.h"
#include "app/ticks.h"
#include "text/text.h"

namespace {

// Microseconds since the capture started; 0 when the clock reads earlier than the start.
int64_t elapsed_us(uint64_t start_us) {
    const int64_t elapsed = static_cast<int64_t>(clock_us() - start_us);
    return elapsed < 0 ? 0 : elapsed;
}

// Grab ticks per second, unchanged pictures included; 0.0 before any time has passed.
double grab_rate(uint64_t ticks, int64_t elapsed) {
    return elapsed > 0 ? static_cast<double>(ticks) * 1000.0 * 1000.0 / elapsed : 0.0;
}

}  // namespace

void rekko::update_status() {
    std::wstring text;
    if (state == recorder_state::countdown) {
        text = format_wstring(L"Starting in %.1lf ...",
                              ms_until(countdown_end_ms, GetTickCount()) / 1000.0);
    } else if (state == recorder_state::recording) {
        const int64_t elapsed = elapsed_us(start_us);
        text = L"Recording...";
        text += format_wstring(L" %.1lf sec, ", elapsed / 1000.0 / 1000.0);
        text += format_wstring(L" %u frames, ", static_cast<uint32_t>(frames_written.load()));
        text += format_wstring(L" %.1lf fps", grab_rate(tick_count, elapsed));
    } else if (state == recorder_state::profiling) {
        text = L"Profiling...";
        text += format_wstring(L" %.1lf fps", grab_rate(tick_count, elapsed_us(start_us)));
    } else if (state == recorder_state::saving) {
        text = format_wstring(L"Saving... %u / %u", save.frames_done(),
                              save.options().expected_frames);
    } else if (IsIconic(handle)) {
        text = rekko_title;  // the taskbar button shows just the name
    } else if (in_size_move || show_size) {
        RECT client{};
        GetClientRect(handle, &client);
        text = format_wstring(L"[ %u x %u ]", static_cast<uint32_t>(client.right - client.left),
                              static_cast<uint32_t>(client.bottom - client.top));
    } else {
        text = std::wstring(rekko_title) + L"  -  F1 to record";
    }
    SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
