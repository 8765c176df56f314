// The capture side of the recorder, in process and on the real screen: the recorder window
// stands over a plain backdrop window of the test, whose colour the test controls, and the
// grabber records what it sees through the see-through client area.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/rekko.h"
#include "diag/whole_file.h"
#include "gif/capture_format.h"
#include "tests/app/recorder_fixture.h"
#include "tests/compile/capture_fixture.h"
#include "tests/support/run_program.h"
#include "tests/win/backdrop.h"
#include "tests/win/moving_cursor.h"
#include "text/text.h"

namespace {

// Outer rectangle of the recorder window, away from where other windows of the suite appear.
constexpr RECT recorder_rect{640, 520, 960, 760};
constexpr COLORREF still_colour = RGB(40, 90, 160);

struct index_entry {
    std::string name;
    uint64_t duration_us;
};

// The rectangle the cursor shown now covers when its hot spot stands at `at`.
RECT shown_cursor_box(POINT at) {
    CURSORINFO shown{};
    shown.cbSize = sizeof shown;
    GetCursorInfo(&shown);
    ICONINFO info{};
    if (!GetIconInfo(shown.hCursor, &info)) {
        ADD_FAILURE() << "no cursor shown";
        return {};
    }
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    // A monochrome cursor's mask holds its AND and XOR halves one above the other.
    const LONG height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    DeleteObject(info.hbmMask);
    const LONG left = at.x - static_cast<LONG>(info.xHotspot);
    const LONG top = at.y - static_cast<LONG>(info.yHotspot);
    return {left, top, left + mask.bmWidth, top + height};
}

// A scene told copy by copy, put in the place of the grabber's screen copy: each copy paints
// a colour over the whole grab, fails as the screen of a locked desktop does (the bitmap keeps
// what it held), throws, or makes the index unwritable before it paints.
enum class copy_step { paint_a, paint_b, fail, fail_throwing, break_index };
constexpr COLORREF colour_a = RGB(200, 30, 60);
constexpr COLORREF colour_b = RGB(20, 160, 90);

std::vector<copy_step> copy_script;  // the last step repeats
std::atomic<size_t> copies_made{0};
rekko* scripted_recorder = nullptr;

BOOL WINAPI scripted_copy(HDC target, int x, int y, int width, int height, HDC, int, int, DWORD) {
    const size_t n = copies_made++;
    const copy_step step = copy_script[std::min(n, copy_script.size() - 1)];
    if (step == copy_step::fail) {
        return FALSE;
    }
    if (step == copy_step::fail_throwing) {
        throw std::bad_alloc();
    }
    if (step == copy_step::break_index) {
        // Reopened for reading only, the index takes no more writes.
        file_handle& index = scripted_recorder->index_file.file;
        const std::wstring path = index.path;
        index.close();
        index.open(path, file_access::generic_read, file_access::share_read,
                   file_access::open_existing, 0);
    }
    const HBRUSH brush = CreateSolidBrush(step == copy_step::paint_b ? colour_b : colour_a);
    const RECT all{x, y, x + width, y + height};
    FillRect(target, &all, brush);
    DeleteObject(brush);
    return TRUE;
}

class capture_test : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(recorder_.init(root_));
        recorder_.settings.countdown = 0;
        recorder_.settings.lazy_cleanup = true;  // the files stay for the test to read
        recorder_.settings.window_rect = {recorder_rect.left, recorder_rect.top,
                                          recorder_rect.right, recorder_rect.bottom};
        backdrop_.paint(still_colour);
        ASSERT_TRUE(recorder_.create_recorder_window());
        SetCursorPos(5, 5);
        // The area shows the backdrop once the recorder has painted its colour key.
        ASSERT_TRUE(pump_until([&] { return screen_pixel_at_centre() == still_colour; }))
            << "the recorder's area does not show the backdrop";
    }

    void TearDown() override {
        if (recorder_.state != recorder_state::idle) {
            recorder_.stop_capture(true);
        }
        recorder_.destroy();
    }

    COLORREF screen_pixel_at_centre() {
        RECT client;
        GetClientRect(recorder_.handle, &client);
        POINT centre{client.right / 2, client.bottom / 2};
        ClientToScreen(recorder_.handle, &centre);
        HDC screen = GetDC(nullptr);
        const COLORREF colour = GetPixel(screen, centre.x, centre.y);
        ReleaseDC(nullptr, screen);
        return colour;
    }

    std::wstring capture_path(const std::string& name) const {
        return recorder_.capture_folder + utf8_to_wide(name);
    }

    // The whole file, or nothing when it cannot be read.
    std::string read_capture_file(const std::string& name) const {
        std::string bytes;
        read_whole_file(capture_path(name), bytes, 1u << 30);
        return bytes;
    }

    std::vector<index_entry> read_index() const {
        const std::string text = read_capture_file("index.txt");
        std::vector<index_entry> entries;
        index_reader reader(text);
        index_line line;
        while (reader.next(line)) {
            entries.push_back({line.name, line.duration_us});
        }
        return entries;
    }

    // Files and folders.
    std::set<std::string> capture_folder_names() const {
        std::set<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((recorder_.capture_folder + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                names.insert(wide_to_utf8(found.cFileName));
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        names.erase(".");
        names.erase("..");
        return names;
    }

    void make_capture_file(const std::string& name) { write_text_file(capture_path(name), "x"); }

    // Records in the given mode until the grabber has done the given number of ticks, pumping
    // messages meanwhile (the timer refreshes the caption); returns the microseconds from the
    // start to the stop.
    uint64_t record_ticks(
        recorder_state mode, uint64_t ticks, const std::function<void()>& each_pump = [] {}) {
        const uint64_t start_us = clock_us();
        recorder_.start_capture(mode);
        EXPECT_EQ(recorder_.state, mode);
        EXPECT_TRUE(pump_until([&] {
            each_pump();
            return recorder_.tick_count >= ticks;
        })) << "the grabber did not reach "
            << ticks << " grabs";
        recorder_.stop_capture(true);
        return clock_us() - start_us;
    }

    // Pixels of a frame file that differ from the colour, as (x, y) from the top-left corner.
    std::vector<POINT> pixels_unlike(const std::string& frame, COLORREF colour) const {
        const std::string bytes = read_capture_file(frame);
        const int32_t width = recorder_.capture_width;
        const int32_t height = recorder_.capture_height;
        std::vector<POINT> unlike;
        if (bytes.size() != 54 + static_cast<size_t>(width) * height * 4) {
            ADD_FAILURE() << frame << " has " << bytes.size() << " bytes";
            return unlike;
        }
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t x = 0; x < width; ++x) {
                const auto* pixel = reinterpret_cast<const uint8_t*>(bytes.data()) + 54 +
                                    (static_cast<size_t>(row) * width + x) * 4;
                if (RGB(pixel[2], pixel[1], pixel[0]) != colour) {
                    unlike.push_back({x, height - 1 - row});
                }
            }
        }
        return unlike;
    }

    // The colours a frame file holds.
    std::set<COLORREF> colours_of(const std::string& frame) const {
        const std::string bytes = read_capture_file(frame);
        std::set<COLORREF> colours;
        for (size_t at = 54; at + 4 <= bytes.size(); at += 4) {
            const auto* pixel = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
            colours.insert(RGB(pixel[2], pixel[1], pixel[0]));
        }
        return colours;
    }

    const std::unique_ptr<watchdog> deadline_ = test_deadline(std::chrono::seconds(180));
    temp_folder dir_{"capture"};
    const std::wstring root_ = dir_.folder();
    backdrop backdrop_{{recorder_rect.left - 40, recorder_rect.top - 40, recorder_rect.right + 40,
                        recorder_rect.bottom + 40}};
    rekko recorder_;
};

TEST_F(capture_test, a_still_screen_gives_one_frame_lasting_the_whole_recording) {
    recorder_.settings.max_fps = 10;
    const uint64_t recording_us = record_ticks(recorder_state::recording, 15);

    const std::vector<index_entry> index = read_index();
    ASSERT_GE(index.size(), 1u);
    ASSERT_LE(index.size(), 2u);
    EXPECT_EQ(index[0].name, "frame-0000.bmp");
    // Under Wine the first grabs may catch the green frame line for a moment one pixel inside
    // the area, as the window takes its recording style; the still screen then follows.
    if (index.size() == 2) {
        EXPECT_EQ(colours_of("frame-0000.bmp"), (std::set<COLORREF>{still_colour, RGB(0, 255, 0)}));
        EXPECT_LE(index[0].duration_us, 200000u);
    }
    const std::string still_frame = index.back().name;
    EXPECT_EQ(capture_folder_names(),
              (std::set<std::string>{"frame-0000.bmp", still_frame, "index.txt"}));
    // From the first grab to the stop: all of the recording but its start-up and the join.
    uint64_t total_us = 0;
    for (const index_entry& entry : index) {
        total_us += entry.duration_us;
    }
    EXPECT_LE(total_us, recording_us);
    EXPECT_GE(total_us, recording_us - 150000);

    // The frame is the backdrop at the size of the client area, in the layout of a BMP file.
    RECT client;
    GetClientRect(recorder_.handle, &client);
    EXPECT_EQ(recorder_.capture_width, client.right);
    EXPECT_EQ(recorder_.capture_height, client.bottom);
    const std::string frame = read_capture_file(still_frame);
    ASSERT_GE(frame.size(), 54u);
    std::string expected_header;
    prepare_frame_image(expected_header, client.right, client.bottom);
    EXPECT_EQ(frame.substr(0, 34), expected_header.substr(0, 34));
    EXPECT_TRUE(pixels_unlike(still_frame, still_colour).empty());
}

TEST_F(capture_test, a_changing_screen_gives_a_frame_per_grab_one_period_long) {
    recorder_.settings.max_fps = 10;
    constexpr uint64_t period_us = 100000;
    // On a busy machine the test's thread may be too late for some grabs; those are left out.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    moving_cursor scene({recorder_rect.left + 20, recorder_rect.top + 60}, 200);
    record_ticks(recorder_state::recording, 25, [&] {
        const uint64_t grabs = recorder_.tick_count;
        scene.follow(grabs, clock_us() + 20000 < recorder_.start_us + grabs * period_us);
    });
    const std::set<uint64_t>& moved_before = scene.moved_before;

    const std::vector<index_entry> index = read_index();
    ASSERT_GE(moved_before.size(), 5u);
    std::set<uint64_t> written;
    for (const index_entry& entry : index) {
        written.insert(std::stoull(entry.name.substr(6)));
    }
    for (uint64_t tick : moved_before) {
        if (tick < recorder_.tick_count) {  // the stop may have come before that grab
            EXPECT_EQ(written.count(tick), 1u) << "grab " << tick << " was new, not written";
        }
    }
    // Each frame lasts until the next one was taken: whole periods on an absolute schedule,
    // whose single lengths jitter while their mean does not drift.
    uint64_t total_us = 0;
    for (size_t n = 0; n + 1 < index.size(); ++n) {
        const uint64_t periods =
            std::stoull(index[n + 1].name.substr(6)) - std::stoull(index[n].name.substr(6));
        EXPECT_GT(index[n].duration_us, 0u);
        EXPECT_LT(index[n].duration_us, (periods + 2) * period_us);
        total_us += index[n].duration_us;
    }
    const uint64_t first_to_last = *written.rbegin() - *written.begin();
    ASSERT_GE(first_to_last, 20u);
    EXPECT_NEAR(static_cast<double>(total_us) / static_cast<double>(first_to_last), 100000.0,
                5000.0);
    EXPECT_EQ(recorder_.frames_written, index.size());
}

TEST_F(capture_test, the_cursor_is_drawn_into_the_frames_where_it_stands) {
    recorder_.settings.max_fps = 10;
    RECT client;
    GetClientRect(recorder_.handle, &client);
    POINT first{client.right / 4, client.bottom / 4};
    POINT first_screen = first;
    ClientToScreen(recorder_.handle, &first_screen);
    SetCursorPos(first_screen.x, first_screen.y);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));

    // Moving the mouse over a still picture gives a new frame.
    recorder_.start_capture(recorder_state::recording);
    ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= 1; })) << "no first grab";
    SetCursorPos(first_screen.x + 100, first_screen.y + 60);
    const uint64_t moved_at = recorder_.tick_count;
    ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= moved_at + 2; }))
        << "no grabs after the move";
    recorder_.stop_capture(true);
    const std::vector<index_entry> index = read_index();
    ASSERT_GE(index.size(), 2u);

    // The cursor's picture, placed by its hot spot: every pixel it changed lies in it.
    const POINT places[2] = {first, {first.x + 100, first.y + 60}};
    for (size_t n = 0; n < 2; ++n) {
        const RECT box = shown_cursor_box(places[n]);
        const std::vector<POINT> cursor = pixels_unlike(index[n].name, still_colour);
        EXPECT_GE(cursor.size(), 20u) << index[n].name;
        for (const POINT& p : cursor) {
            EXPECT_TRUE(PtInRect(&box, p)) << index[n].name << ": " << p.x << "," << p.y;
        }
    }
}

TEST_F(capture_test, the_gif_has_the_size_the_frames_were_taken_with_after_a_resize) {
    recorder_.settings.max_fps = 10;
    recorder_.settings.lazy_cleanup = false;
    RECT client;
    GetClientRect(recorder_.handle, &client);
    recorder_.start_capture(recorder_state::recording);
    ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= 2; })) << "no grabs";
    RECT outer;
    GetWindowRect(recorder_.handle, &outer);
    MoveWindow(recorder_.handle, outer.left, outer.top, outer.right - outer.left + 30,
               outer.bottom - outer.top - 20, TRUE);
    ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= 4; }))
        << "no grabs after the resize";
    recorder_.stop_capture(false);
    ASSERT_TRUE(pump_until([&] { return recorder_.state == recorder_state::idle; }))
        << "the save did not end";

    // Logical screen width and height, little-endian at bytes 6 and 8.
    const std::string gif = read_capture_file("out.gif");
    ASSERT_GE(gif.size(), 13u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    const auto* bytes = reinterpret_cast<const uint8_t*>(gif.data());
    EXPECT_EQ(bytes[6] | bytes[7] << 8, client.right);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, client.bottom);
    EXPECT_EQ(bytes[gif.size() - 1], 0x3B);  // the trailer: every frame was encoded
    EXPECT_EQ(capture_folder_names(), std::set<std::string>{"out.gif"});
}

TEST_F(capture_test, with_compact_in_the_settings_file_the_gif_is_that_of_rekko_gif_compact) {
    write_text_file(root_ + L"uRekko.ini", "max_fps 10\ncompact 1\nlazy_cleanup 1\n");
    recorder_.settings.load_settings();
    ASSERT_TRUE(recorder_.settings.compact);
    // The cursor moves over the still backdrop, so later frames change only around it.
    RECT client;
    GetClientRect(recorder_.handle, &client);
    POINT at{client.right / 4, client.bottom / 4};
    ClientToScreen(recorder_.handle, &at);
    SetCursorPos(at.x, at.y);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    recorder_.start_capture(recorder_state::recording);
    for (int move = 1; move <= 3; ++move) {
        const uint64_t ticks = recorder_.tick_count;
        ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= ticks + 2; }))
            << "no grabs after move " << move;
        SetCursorPos(at.x + 40 * move, at.y + 25 * move);
    }
    const uint64_t ticks = recorder_.tick_count;
    ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= ticks + 2; }))
        << "no grabs after the last move";
    recorder_.stop_capture(false);
    ASSERT_TRUE(pump_until([&] { return recorder_.state == recorder_state::idle; }))
        << "the save did not end";
    ASSERT_GE(read_index().size(), 3u);
    const std::string recorded = read_capture_file("out.gif");
    ASSERT_FALSE(recorded.empty());

    const auto compiled = [&](std::vector<std::string> options) {
        const std::wstring output = root_ + L"compiled.gif";
        options.insert(options.end(),
                       {"-o", wide_to_utf8(output), wide_to_utf8(recorder_.capture_folder)});
        const program_result run = run_program(built_program("rekko-gif"), options, root_);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        std::string bytes;
        read_whole_file(output, bytes, 1u << 30);
        return bytes;
    };
    // Compared whole, but only the sizes are worth printing.
    const std::string compact = compiled({"--compact"});
    const std::string plain = compiled({});
    EXPECT_TRUE(recorded == compact) << recorded.size() << " bytes, --compact " << compact.size();
    EXPECT_TRUE(recorded != plain) << "the recorder's own stream, " << plain.size() << " bytes";
}

TEST_F(capture_test, profiling_grabs_and_writes_nothing) {
    // Not the profiling rate: at 1 a second, 30 grabs would take 29 s; profiling runs up to 1000
    // a second.
    recorder_.settings.max_fps = 1;
    make_capture_file("out.gif");
    const uint64_t profiling_us = record_ticks(recorder_state::profiling, 30);

    EXPECT_LT(profiling_us, 10000000u);
    EXPECT_EQ(recorder_.frames_written, 0u);
    EXPECT_EQ(capture_folder_names(), std::set<std::string>{"out.gif"});
    EXPECT_EQ(recorder_.state, recorder_state::idle);
}

TEST_F(capture_test, a_stop_before_the_first_grab_leaves_an_empty_index) {
    recorder_.start_capture(recorder_state::recording);
    recorder_.stop_capture(true);
    // Whether the grabber got to its first grab or not, the index never holds a line without a
    // name: empty, or one complete line.
    const std::string text = read_capture_file("index.txt");
    if (!text.empty()) {
        EXPECT_EQ(text.rfind("frame-0000.bmp  ", 0), 0u) << text;
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST_F(capture_test, a_failed_screen_copy_stores_nothing_and_the_last_frame_runs_on) {
    copy_script = {copy_step::paint_a, copy_step::paint_b, copy_step::fail,   copy_step::fail,
                   copy_step::fail,    copy_step::fail,    copy_step::paint_b};
    copies_made = 0;
    recorder_.screen_copy = scripted_copy;
    recorder_.settings.max_fps = 20;
    const uint64_t recording_us = record_ticks(recorder_state::recording, 12);

    const std::vector<index_entry> index = read_index();
    ASSERT_EQ(index.size(), 2u) << "copies that failed stored old pictures";
    EXPECT_EQ(index[0].name, "frame-0000.bmp");
    EXPECT_EQ(index[1].name, "frame-0001.bmp");
    EXPECT_TRUE(pixels_unlike(index[0].name, colour_a).empty());
    EXPECT_TRUE(pixels_unlike(index[1].name, colour_b).empty());
    // The second frame lasts through the failed copies to the stop: no time goes missing.
    EXPECT_GE(index[0].duration_us + index[1].duration_us, recording_us - 150000);
    EXPECT_EQ(capture_folder_names(),
              (std::set<std::string>{"frame-0000.bmp", "frame-0001.bmp", "index.txt"}));
}

TEST_F(capture_test, a_grab_that_fails_part_way_keeps_what_was_recorded_as_the_gif) {
    // Rows: an exception on the grabber thread (low memory, say); an index that takes no more
    // writes (a full disk).
    const copy_step failures[] = {copy_step::fail_throwing, copy_step::break_index};
    for (const copy_step failure : failures) {
        SCOPED_TRACE(static_cast<int>(failure));
        copy_script = {copy_step::paint_a, copy_step::paint_b, failure, copy_step::paint_a};
        copies_made = 0;
        scripted_recorder = &recorder_;
        recorder_.screen_copy = scripted_copy;
        recorder_.settings.max_fps = 20;
        message_box_watcher boxes;
        recorder_.start_capture(recorder_state::recording);
        ASSERT_TRUE(pump_until([&] { return boxes.texts().size() == 1; }))
            << "the failure was not told: the capture went on";
        EXPECT_EQ(boxes.texts()[0], text_capture_failed);
        EXPECT_EQ(recorder_.state, recorder_state::idle);

        // The two frames before the failure, listed, in a GIF; the second lasts until the
        // failure, as far as the index could still be written.
        const std::vector<index_entry> index = read_index();
        ASSERT_EQ(index.size(), 2u);
        EXPECT_EQ(index[1].name, "frame-0001.bmp");
        EXPECT_EQ(capture_folder_names(), (std::set<std::string>{"frame-0000.bmp", "frame-0001.bmp",
                                                                 "index.txt", "out.gif"}));
        if (failure == copy_step::fail_throwing) {
            EXPECT_GT(index[1].duration_us, 0u);
        }
        // The GIF lasts as long as the index says (a frame shorter than 2 hundredths is left
        // out and its time given to the next; the last lasts at least 2).
        const gif_summary gif = read_gif_summary(read_capture_file("out.gif"));
        EXPECT_TRUE(gif.well_formed);
        uint64_t delay_cs = 0;
        for (const uint16_t delay : gif.delays) {
            delay_cs += delay;
        }
        const uint64_t index_cs = (index[0].duration_us + index[1].duration_us) / 10000;
        EXPECT_GE(delay_cs, index_cs);
        EXPECT_LE(delay_cs, index_cs + 2);
        recorder_.cleanup_capture_folder();
        DeleteFileW(capture_path("out.gif").c_str());
    }
}

TEST_F(capture_test, a_recording_minimized_anyway_goes_on_recording_the_area) {
    recorder_.settings.max_fps = 20;
    recorder_.start_capture(recorder_state::recording);
    ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= 2; })) << "no grabs";
    // The system's minimize, as a click on the taskbar button sends it.
    SendMessageW(recorder_.handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsIconic(recorder_.handle));
    const uint64_t minimized_at = recorder_.tick_count;
    ASSERT_TRUE(pump_until([&] { return recorder_.tick_count >= minimized_at + 6; }))
        << "no grabs while minimized";
    ShowWindow(recorder_.handle, SW_RESTORE);
    recorder_.stop_capture(true);

    // Every frame shows the backdrop; only grabs from before the minimize may hold the frame
    // line, which the first grabs can catch (see the still-screen test).
    for (const index_entry& entry : read_index()) {
        std::set<COLORREF> colours = colours_of(entry.name);
        if (std::stoull(entry.name.substr(6)) < minimized_at) {
            colours.erase(RGB(0, 255, 0));
        }
        EXPECT_EQ(colours, std::set<COLORREF>{still_colour}) << entry.name;
    }
}

TEST_F(capture_test, a_frame_file_that_cannot_be_created_fails_the_capture) {
    // A folder of that name stands where the first frame goes.
    CreateDirectoryW(capture_path("frame-0000.bmp").c_str(), nullptr);
    recorder_.start_capture(recorder_state::recording);
    // No messages are dispatched: the window's timer would report the failure in a box.
    const DWORD start_ms = GetTickCount();
    while (!recorder_.capture_failed && GetTickCount() - start_ms < 30000) {
        Sleep(5);
    }
    EXPECT_TRUE(recorder_.capture_failed) << "the grabber did not fail within 30 s";
    recorder_.stop_capture(true);
    EXPECT_EQ(recorder_.frames_written, 0u);
    EXPECT_EQ(read_capture_file("index.txt"), "");
}

TEST_F(capture_test, clean_up_takes_frames_and_index_only_when_no_recording_holds_the_index) {
    for (const char* name :
         {"frame-0000.bmp", "frame-0003.bmp", "frame-10000.bmp", "out.gif", "frame-0001.txt"}) {
        make_capture_file(name);
    }
    CreateDirectoryW(capture_path("frame-0002.bmp").c_str(), nullptr);
    const std::set<std::string> others{"out.gif", "frame-0001.txt", "frame-0002.bmp"};
    {
        // Another instance recording into the folder holds its index open without sharing.
        file_handle other;
        ASSERT_TRUE(other.open(capture_path("index.txt"), file_access::generic_write,
                               file_access::share_none, file_access::create_always,
                               file_access::attribute_normal));
        recorder_.cleanup_capture_folder();
        EXPECT_EQ(capture_folder_names().size(), others.size() + 4);
    }
    recorder_.cleanup_capture_folder();
    EXPECT_EQ(capture_folder_names(), others);

    // With nothing that matches the frame pattern the index stays.
    RemoveDirectoryW(capture_path("frame-0002.bmp").c_str());
    make_capture_file("index.txt");
    recorder_.cleanup_capture_folder();
    EXPECT_EQ(capture_folder_names().count("index.txt"), 1u);
}

TEST_F(capture_test, a_start_refused_by_a_held_index_touches_nothing_of_the_other_recording) {
    recorder_.settings.lazy_cleanup = false;
    make_capture_file("frame-0000.bmp");
    file_handle other;
    ASSERT_TRUE(other.open(capture_path("index.txt"), file_access::generic_write,
                           file_access::share_none, file_access::create_always,
                           file_access::attribute_normal));
    ASSERT_TRUE(other.write("frame-0000.bmp", 14));

    message_box_watcher boxes;
    recorder_.start_capture(recorder_state::recording);
    EXPECT_EQ(boxes.texts(), std::vector<std::wstring>{text_index_refused});
    EXPECT_EQ(recorder_.state, recorder_state::idle);
    EXPECT_EQ(recorder_.grabber_thread, nullptr);
    EXPECT_EQ(capture_folder_names(), (std::set<std::string>{"frame-0000.bmp", "index.txt"}));
    other.close();
    EXPECT_EQ(read_capture_file("index.txt"), "frame-0000.bmp");
}

TEST_F(capture_test, lazy_clean_up_removes_the_last_recording_when_the_next_capture_starts) {
    recorder_.settings.max_fps = 10;
    record_ticks(recorder_state::recording, 2);
    EXPECT_EQ(capture_folder_names().count("frame-0000.bmp"), 1u);
    make_capture_file("frame-0005.bmp");
    record_ticks(recorder_state::profiling, 2);
    EXPECT_EQ(capture_folder_names(), std::set<std::string>{});
}

}  // namespace
