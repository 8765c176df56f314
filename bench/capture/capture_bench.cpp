// Capture speed on the real screen, under the recorder's own start_capture and grabber:
//   1. profiling against a bare BitBlt loop over the same area, at 400 x 300 and 1280 x 720,
//      best of alternating rounds;
//   2. a recording at max_fps 100 of a 400 x 300 area where the mouse moves all the time;
//   3. the highest max_fps a recording of a changing 1280 x 720 area holds.
// A rate "holds" when the grabs per second lie within 2 % of max_fps and every grab that surely
// showed a new picture was written as a frame. Needs a screen larger than 1280 x 720 (the
// window's border lies around the area). Prints one line per figure.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/rekko.h"
#include "diag/whole_file.h"
#include "gif/capture_format.h"
#include "gif/compile.h"
#include "tests/app/recorder_fixture.h"
#include "tests/win/backdrop.h"
#include "tests/win/moving_cursor.h"

namespace {

// The machine is shared, so the bare loop and profiling alternate in short rounds and the best
// round of each counts.
constexpr int profiling_rounds = 5;
constexpr double round_seconds = 1.0;  // the bare loop; profiling runs for a number of grabs

struct run_result {
    double grabs_per_second = 0;
    uint64_t grabs = 0;
    uint64_t frames = 0;
    uint64_t sure_new = 0;       // grabs the mouse had surely moved for
    uint64_t sure_new_lost = 0;  // of those, grabs not written as a frame
};

// Places the recorder so that its client area is exactly width x height at (x, y).
void place_area(rekko& recorder, int32_t x, int32_t y, int32_t width, int32_t height) {
    RECT outer;
    RECT client;
    GetWindowRect(recorder.handle, &outer);
    GetClientRect(recorder.handle, &client);
    POINT origin{0, 0};
    ClientToScreen(recorder.handle, &origin);
    const int32_t extra_width = (outer.right - outer.left) - client.right;
    const int32_t extra_height = (outer.bottom - outer.top) - client.bottom;
    MoveWindow(recorder.handle, x - (origin.x - outer.left), y - (origin.y - outer.top),
               width + extra_width, height + extra_height, TRUE);
    pump_for(200);
}

// BitBlt alone into a 32-bit surface, on a thread of its own while the window thread goes on
// dispatching messages: the grabber's situation without the grabber.
double bare_bitblt_rate(const RECT& area) {
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    double rate = 0;
    std::atomic<bool> done{false};
    std::thread loop([&] {
        zel_window_dc screen;
        screen.handle = GetDC(nullptr);
        zel_memory_dc target;
        if (target.create(width, height, screen.handle, true, false)) {
            uint64_t grabs = 0;
            const uint64_t start_us = clock_us();
            uint64_t elapsed_us = 0;
            while (elapsed_us < round_seconds * 1e6) {
                BitBlt(target.handle, 0, 0, width, height, screen.handle, area.left, area.top,
                       SRCCOPY);
                ++grabs;
                elapsed_us = clock_us() - start_us;
            }
            rate = static_cast<double>(grabs) * 1e6 / static_cast<double>(elapsed_us);
        }
        done = true;
    });
    pump_until([&] { return done.load(); }, 60000);
    loop.join();
    return rate;
}

// Tick numbers of the frames listed in the capture folder's index.
std::set<uint64_t> written_ticks(const rekko& recorder) {
    std::string text;
    std::set<uint64_t> ticks;
    read_whole_file(recorder.capture_folder + index_file_name, text, index_size_limit);
    index_reader reader(text);
    index_line line;
    while (reader.next(line)) {
        ticks.insert(std::stoull(line.name.substr(6)));
    }
    return ticks;
}

// One capture of the given mode until it has done the given number of grabs. A changing area is
// the mouse moved along its top right after each grab: a change in the top rows is found last
// by the comparison with the previous grab (the rows are stored bottom-up).
run_result capture(rekko& recorder, recorder_state mode, uint64_t grabs, bool changing) {
    const RECT area = client_rect_on_screen(recorder.handle);
    const uint64_t period_us = 1000000u / recorder.settings.max_fps;
    moving_cursor scene({area.left + 10, area.top + 2}, 300);
    recorder.start_capture(mode);
    pump_until(
        [&] {
            const uint64_t done = recorder.tick_count;
            if (changing) {
                scene.follow(done,
                             clock_us() + period_us / 4 < recorder.start_us + done * period_us);
            }
            return done >= grabs;
        },
        120000);
    recorder.stop_capture(true);
    // After the join the counters are final and agree with each other. The files stay (lazy
    // clean-up) until the next capture starts, so the stop is quick.
    const uint64_t elapsed_us = clock_us() - recorder.start_us;

    run_result result;
    // Grab 0 is due at the start, so n grabs span n - 1 periods.
    result.grabs_per_second =
        static_cast<double>(recorder.tick_count - 1) * 1e6 / static_cast<double>(elapsed_us);
    result.grabs = recorder.tick_count;
    result.frames = recorder.frames_written;
    if (mode == recorder_state::recording) {
        const std::set<uint64_t> written = written_ticks(recorder);
        for (uint64_t tick : scene.moved_before) {
            if (tick < result.grabs) {
                ++result.sure_new;
                result.sure_new_lost += written.count(tick) == 0 ? 1 : 0;
            }
        }
    }
    return result;
}

bool holds(const run_result& result, uint32_t max_fps) {
    return std::fabs(result.grabs_per_second - max_fps) <= 0.02 * max_fps &&
           result.sure_new_lost == 0;
}

void print_recording(const char* what, const run_result& result, uint32_t max_fps) {
    std::printf(
        "%s at max_fps %lu: %.2f grabs/s; %llu grabs, %llu frames written; %llu grabs "
        "surely new, %llu of them lost: %s\n",
        what, static_cast<unsigned long>(max_fps), result.grabs_per_second,
        static_cast<unsigned long long>(result.grabs),
        static_cast<unsigned long long>(result.frames),
        static_cast<unsigned long long>(result.sure_new),
        static_cast<unsigned long long>(result.sure_new_lost),
        holds(result, max_fps) ? "holds" : "does not hold");
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path folder = std::filesystem::path(temp) / L"rekko-capture-bench";
    std::filesystem::remove_all(folder);
    auto recorder = std::make_unique<rekko>();
    if (!recorder->init(folder.wstring())) {
        return 1;
    }
    recorder->settings.window_rect = {100, 100, 500, 400};
    recorder->settings.lazy_cleanup = true;
    if (!recorder->create_recorder_window()) {
        return 1;
    }
    backdrop scene({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    scene.paint(RGB(40, 90, 160));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SetWindowPos(recorder->handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // Profiling: its grab rate against the rate of BitBlt alone, in the same run.
    const SIZE sizes[2] = {{400, 300}, {1280, 720}};
    for (const SIZE& size : sizes) {
        place_area(*recorder, 20, 60, size.cx, size.cy);
        const RECT area = client_rect_on_screen(recorder->handle);
        double bare = 0;
        double profiled = 0;
        for (int round = 0; round < profiling_rounds; ++round) {
            const double bare_round = bare_bitblt_rate(area);
            const uint64_t grabs =
                static_cast<uint64_t>(std::min(bare_round, 1000.0) * round_seconds);
            const run_result profiling =
                capture(*recorder, recorder_state::profiling, std::max<uint64_t>(grabs, 50), false);
            bare = std::max(bare, bare_round);
            profiled = std::max(profiled, profiling.grabs_per_second);
        }
        // Profiling stops at 1000 grabs a second by design.
        const double reachable = bare < 1000 ? bare : 1000;
        std::printf("profiling %ldx%ld: %.1f grabs/s, bare BitBlt loop %.1f/s, ratio %.1f %%\n",
                    area.right - area.left, area.bottom - area.top, profiled, bare,
                    100.0 * profiled / reachable);
    }

    place_area(*recorder, 20, 60, 400, 300);
    recorder->settings.max_fps = 100;
    print_recording("recording 400x300", capture(*recorder, recorder_state::recording, 500, true),
                    100);

    place_area(*recorder, 20, 60, 1280, 720);
    uint32_t highest = 0;
    for (uint32_t max_fps : {5u, 10u, 15u, 20u, 25u, 30u, 40u, 50u, 60u, 75u, 100u}) {
        recorder->settings.max_fps = max_fps;
        const run_result result =
            capture(*recorder, recorder_state::recording, 5u * max_fps + 25, true);
        print_recording("recording 1280x720", result, max_fps);
        if (!holds(result, max_fps)) {
            break;
        }
        highest = max_fps;
    }
    std::printf("recording 1280x720: highest max_fps held %lu\n",
                static_cast<unsigned long>(highest));

    recorder->cleanup_capture_folder();
    recorder->destroy();
    recorder.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
