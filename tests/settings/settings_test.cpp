/*
 * Tests how rekko_settings loads and saves its settings file in a temporary folder made for each
 * test. The fixture points ini_folder and ini_path into that folder and sets meets_a_monitor to
 * one_full_hd_monitor, so window rectangles are judged against a fixed monitor and not the
 * machine's real ones. load writes the given text as the file and runs load_settings on a record
 * pointed at the same path. Tests then compare fields, or compare the bytes save_settings writes
 * with default_file and its variants.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "diag/file_handle.h"
#include "diag/replace_file.h"
#include "diag/whole_file.h"
#include "settings/settings.h"
#include "tests/support/rects.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;

// One 1920 x 1080 monitor at the origin, intersected the way EnumDisplayMonitors clips.
bool one_full_hd_monitor(const rect32& r) {
    // True only for a non-empty rectangle sharing at least one pixel with 0..1920 by 0..1080:
    // {1919, 1079, 2400, 1500} meets, {1920, 0, 2400, 300} only touches the edge, and an inverted
    // rectangle never meets.
    return r.left < r.right && r.top < r.bottom && r.left < 1920 && r.right > 0 && r.top < 1080 &&
           r.bottom > 0;
}

// Pads the key to the 51-character column the saved file uses; "max_fps" (7 characters) gets 44
// spaces.
std::string key_column(const std::string& key) {
    return key + std::string(51 - key.size(), ' ');
}

// The 1 MiB limit is far above any file written here; a failed read is reported through
// EXPECT_TRUE.
std::string read_text(const std::wstring& path) {
    std::string text;
    EXPECT_TRUE(read_whole_file(path, text, 1 << 20));
    return text;
}

// The saved form of the defaults: UTF-8 byte order mark, an empty line, then one padded key per
// line in this order, with CRLF line ends and no compact line.
const std::string default_file = "\xEF\xBB\xBF\r\n"s +                 //
                                 key_column("max_fps") + "100\r\n" +   //
                                 key_column("work_folder") + "\r\n" +  //
                                 key_column("palette") + "8\r\n" +     //
                                 key_column("dither") + "0\r\n" +      //
                                 key_column("window_rect") + "100 100 500 400\r\n" +
                                 key_column("countdown") + "3\r\n" +  //
                                 key_column("lazy_cleanup") + "0\r\n";

class settings_test : public testing::Test {
  protected:
    // The folder is named after the running test, so tests never share a settings file.
    settings_test()
        : dir_("settings-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name())) {
        settings_.ini_folder = dir_.folder();
        settings_.ini_path = dir_.path_of("uRekko.ini");
        settings_.meets_a_monitor = one_full_hd_monitor;
    }

    // Loads a fresh record from text written as the settings file.
    void load(rekko_settings& s, const std::string& text) {
        // The text goes to the fixture's file, so s is given the same path and monitor check
        // before loading; s.ini_folder is left as it was.
        dir_.write("uRekko.ini", text);
        s.ini_path = settings_.ini_path;
        s.meets_a_monitor = one_full_hd_monitor;
        s.load_settings();
    }

    temp_folder dir_;
    rekko_settings settings_;
};

}  // namespace

TEST_F(settings_test, without_a_file_the_defaults_load_and_save_byte_for_byte) {
    settings_.load_settings();
    EXPECT_EQ(settings_.max_fps, 100u);
    EXPECT_EQ(settings_.work_folder, L"");
    EXPECT_EQ(settings_.palette, 8u);
    EXPECT_FALSE(settings_.dither);
    EXPECT_EQ(settings_.countdown, 3u);
    EXPECT_FALSE(settings_.lazy_cleanup);
    EXPECT_EQ(settings_.window_rect, (rect32{100, 100, 500, 400}));

    settings_.save_settings();
    EXPECT_EQ(read_text(settings_.ini_path), default_file);
}

// Comment lines, blank lines, a section header, tabs, a hex number and an unknown key are all
// accepted. A later valid line overrides an earlier one, and a value that does not parse leaves
// the field as it was: palette ends at 6 despite "six". dither stays false on "yes". The last line
// is read although it has no line end.
TEST_F(settings_test, a_hand_written_file_loads_and_saves_back_in_normal_form) {
    const std::string by_hand =
        "\xEF\xBB\xBF"
        "# uRekko settings, edited by hand\r\n"
        "\r\n"
        "[general]\n"
        "max_fps\t\t0x1e\r\n"
        "palette 12\n"
        "palette 6\n"
        "palette six\n"
        "dither yes\r\n"
        "  window_rect   10\t20 330 260  \r\n"
        "colour_key 255\n"
        "  # work_folder \"C:\\nowhere\"\n"
        "work_folder \"  C:\\Users\\J\xC3\xBCrgen\\\xE5\xBD\x95\xE5\x83\x8F \"\r\n"
        "countdown 0\n"
        "lazy_cleanup 1";
    load(settings_, by_hand);
    EXPECT_EQ(settings_.max_fps, 30u);
    EXPECT_EQ(settings_.palette, 6u);
    EXPECT_FALSE(settings_.dither);
    EXPECT_EQ(settings_.window_rect, (rect32{10, 20, 330, 260}));
    EXPECT_EQ(settings_.work_folder, L"  C:\\Users\\J\u00fcrgen\\\u5f55\u50cf ");
    EXPECT_EQ(settings_.countdown, 0u);
    EXPECT_TRUE(settings_.lazy_cleanup);

    settings_.save_settings();
    // max_fps was given in hex, so it is written back in hex with eight digits: 0x1e becomes
    // 0x0000001e. The comments, the section header and colour_key are not written back.
    EXPECT_EQ(read_text(settings_.ini_path),
              "\xEF\xBB\xBF\r\n"s +                                                  //
                  key_column("max_fps") + "0x0000001e\r\n" +                         //
                  key_column("work_folder") +                                        //
                  "\"  C:\\Users\\J\xC3\xBCrgen\\\xE5\xBD\x95\xE5\x83\x8F \"\r\n" +  //
                  key_column("palette") + "6\r\n" +                                  //
                  key_column("dither") + "0\r\n" +                                   //
                  key_column("window_rect") + "10 20 330 260\r\n" +                  //
                  key_column("countdown") + "0\r\n" +                                //
                  key_column("lazy_cleanup") + "1\r\n");

    // Reloading the saved text shows the quoted folder keeps its leading and trailing spaces and
    // the hex value still reads as 30.
    rekko_settings again;
    load(again, read_text(settings_.ini_path));
    EXPECT_EQ(again.work_folder, settings_.work_folder);
    EXPECT_EQ(again.max_fps, 30u);
}

// Each case loads a file, may change compact, saves, and reloads. A compact line is written when
// the file had the key, even with 0 or an unparsable value, or when compact is true. "compact yes"
// therefore comes back as "compact 0", while a file without the key saves no compact line once
// compact is back to false.
TEST_F(settings_test, compact_is_written_back_only_when_the_file_had_it_or_it_is_on) {
    const std::string compact_on = key_column("compact") + "1\r\n";
    const std::string compact_off = key_column("compact") + "0\r\n";
    struct {
        const char* what;
        std::string file;
        bool loaded;                 // compact after the load
        std::optional<bool> set_to;  // changed before the save
        std::string saved;
    } const cases[] = {
        {"a file from before", default_file, false, {}, default_file},
        {"compact 1", default_file + compact_on, true, {}, default_file + compact_on},
        {"compact 0", default_file + compact_off, false, {}, default_file + compact_off},
        {"a value that does not parse", "compact yes\n", false, {}, default_file + compact_off},
        {"turned on", default_file, false, true, default_file + compact_on},
        {"turned on and off", default_file, false, false, default_file},
        {"turned off", default_file + compact_on, true, false, default_file + compact_off},
    };
    for (const auto& c : cases) {
        rekko_settings s;
        load(s, c.file);
        EXPECT_EQ(s.compact, c.loaded) << c.what;
        if (c.set_to) {
            s.compact = *c.set_to;
        }
        s.save_settings();
        const std::string saved = read_text(s.ini_path);
        EXPECT_EQ(saved, c.saved) << c.what;

        rekko_settings again;
        load(again, saved);
        // With no change the reloaded value is the loaded one; otherwise it is the value that was
        // set.
        EXPECT_EQ(again.compact, c.set_to.value_or(c.loaded)) << c.what;
    }
}

TEST_F(settings_test, a_work_folder_holding_a_nul_is_the_default_folder) {
    // Read up to the NUL, the value would name another folder, and be saved as that.
    rekko_settings s;
    // The NUL in the value makes work_folder fall back to its default, while the next line is
    // still read. After max_fps is reset, the saved file equals default_file, so no part of the
    // cut path is written.
    load(s, "work_folder C:\\Users\\a\0b\r\nmax_fps 30\r\n"s);
    EXPECT_EQ(s.work_folder, L"");
    EXPECT_EQ(s.max_fps, 30u);
    s.max_fps = 100;
    s.save_settings();
    EXPECT_EQ(read_text(s.ini_path), default_file);
}

// A value out of range is clamped: max_fps 0 becomes 1 and palette 0 or 12 becomes 1 or 8.
// countdown 0 is kept, and dither becomes true only on 1. A window_rect that is empty, inverted or
// without a pixel on the monitor leaves the default {100, 100, 500, 400}. So does the rectangle
// from -2147483648 to 2147483647, although it meets the monitor. One pixel of overlap at either
// corner is enough to keep the rectangle.
TEST_F(settings_test, bounds_and_the_window_rectangle_are_enforced_on_load) {
    struct {
        const char* line;
        uint32_t max_fps, palette, countdown;
        bool dither;
        rect32 rect;
    } const cases[] = {
        {"max_fps 0", 1, 8, 3, false, {100, 100, 500, 400}},
        {"max_fps 4294967295", 4294967295u, 8, 3, false, {100, 100, 500, 400}},
        {"palette 0", 100, 1, 3, false, {100, 100, 500, 400}},
        {"palette 1", 100, 1, 3, false, {100, 100, 500, 400}},
        {"palette 12", 100, 8, 3, false, {100, 100, 500, 400}},
        {"countdown 0", 100, 8, 0, false, {100, 100, 500, 400}},
        {"dither 1", 100, 8, 3, true, {100, 100, 500, 400}},
        {"dither yes", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect 0 0 0 0", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect 50 10 50 300", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect 10 50 300 50", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect 500 400 100 100", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect -2147483648 0 2147483647 300", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect 1920 0 2400 300", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect -800 -600 0 0", 100, 8, 3, false, {100, 100, 500, 400}},
        {"window_rect 1919 1079 2400 1500", 100, 8, 3, false, {1919, 1079, 2400, 1500}},
        {"window_rect -400 -300 1 1", 100, 8, 3, false, {-400, -300, 1, 1}},
    };
    for (const auto& c : cases) {
        rekko_settings s;
        load(s, c.line);
        EXPECT_EQ(s.max_fps, c.max_fps) << c.line;
        EXPECT_EQ(s.palette, c.palette) << c.line;
        EXPECT_EQ(s.countdown, c.countdown) << c.line;
        EXPECT_EQ(s.dither, c.dither) << c.line;
        EXPECT_EQ(s.window_rect, c.rect) << c.line;
    }
}

TEST_F(settings_test, an_oversize_or_locked_file_is_not_read_at_all) {
    // "max_fps 7" followed by a comment that brings the file to the given size.
    const auto file_of = [](size_t bytes) {
        std::string text = "max_fps 7\n#";
        text.resize(bytes, 'x');
        return text;
    };
    rekko_settings exact;
    load(exact, file_of(8192));
    EXPECT_EQ(exact.max_fps, 7u);

    rekko_settings oversize;
    load(oversize, file_of(8193));
    // 8193 bytes is one over the 8192 limit: nothing is read, so even the first line is ignored
    // and max_fps stays 100.
    EXPECT_EQ(oversize.max_fps, 100u);

    dir_.write("uRekko.ini", "max_fps 7\n");
    file_handle holder;
    // Held for writing with no sharing, the file cannot be opened for reading, so the load finds
    // nothing and every field keeps its default.
    ASSERT_TRUE(holder.open(settings_.ini_path, file_access::generic_write, file_access::share_none,
                            file_access::open_existing, 0));
    settings_.load_settings();
    EXPECT_EQ(settings_.max_fps, 100u);
    EXPECT_EQ(settings_.window_rect.right, 500);
}

TEST_F(settings_test, saving_over_a_file_held_without_sharing_leaves_it_as_it_was) {
    const std::string old_text = "max_fps 7\n";
    dir_.write("uRekko.ini", old_text);
    settings_.max_fps = 60;
    {
        file_handle holder;
        // Only reading is shared, so the save cannot replace the file, and the old text must still
        // be there once holder is closed.
        ASSERT_TRUE(holder.open(settings_.ini_path, file_access::generic_read,
                                file_access::share_read, file_access::open_existing, 0));
        settings_.save_settings();
    }
    EXPECT_EQ(read_text(settings_.ini_path), old_text);
    // Once the other program lets go, the next save goes through.
    settings_.save_settings();
    rekko_settings reread;
    load(reread, read_text(settings_.ini_path));
    EXPECT_EQ(reread.max_fps, 60u);
}

TEST_F(settings_test, a_folder_path_longer_than_260_characters_works_like_any_other) {
    // Each level adds 50 'd' characters until the path passes 300, beyond 260, so saving and
    // loading must work on a long path.
    const std::wstring folder = dir_.make_deep_folder(300);
    ASSERT_GT(folder.size(), 260u);
    settings_.ini_folder = folder;
    settings_.ini_path = folder + L"uRekko.ini";
    settings_.max_fps = 42;
    settings_.save_settings();

    rekko_settings reread;
    reread.ini_path = settings_.ini_path;
    reread.load_settings();
    EXPECT_EQ(reread.max_fps, 42u);

    const std::string saved = read_text(settings_.ini_path);
    file_handle holder;
    ASSERT_TRUE(holder.open(settings_.ini_path, file_access::generic_read, file_access::share_read,
                            file_access::open_existing, 0));
    settings_.max_fps = 43;
    // As with the short path, a reader sharing only reads keeps the save from changing the file.
    settings_.save_settings();
    EXPECT_EQ(read_text(settings_.ini_path), saved);
    holder.close();
    // The file is removed here because temp_folder removes the deep levels as folders one by one,
    // and each must be empty by then.
    remove_file(settings_.ini_path);
}

// The generator is seeded with a fixed value, so every run makes the same 200 files. Each file
// joins up to 59 tokens: keys, white space, line ends, a quote, a comment sign, numbers in and out
// of range, a NUL, a byte order mark and broken UTF-8. Whatever the text, max_fps must be at least
// 1, palette must stay in 1..8, and window_rect must be non-empty and on the monitor.
TEST_F(settings_test, random_files_of_settings_tokens_always_load_valid_fields) {
    const std::string tokens[] = {"max_fps",
                                  "palette",
                                  "window_rect",
                                  "dither",
                                  "work_folder",
                                  "countdown",
                                  "lazy_cleanup",
                                  " ",
                                  "\t",
                                  "\r",
                                  "\n",
                                  "\r\n",
                                  "\"",
                                  "#",
                                  "0",
                                  "1",
                                  "-7",
                                  "0x",
                                  "ff",
                                  "4294967296",
                                  "\0"s,
                                  "\xEF\xBB\xBF",
                                  "\xC3",
                                  "\xE6\x8D\x95",
                                  "12 34 56 78"};
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        // random() % 60 is 0..59, so some rounds load an empty file.
        const size_t count = random() % 60;
        for (size_t i = 0; i < count; ++i) {
            text += tokens[random() % std::size(tokens)];
        }
        rekko_settings s;
        load(s, text);
        EXPECT_GE(s.max_fps, 1u) << text;
        EXPECT_GE(s.palette, 1u) << text;
        EXPECT_LE(s.palette, 8u) << text;
        EXPECT_LT(s.window_rect.left, s.window_rect.right) << text;
        EXPECT_LT(s.window_rect.top, s.window_rect.bottom) << text;
        EXPECT_TRUE(one_full_hd_monitor(s.window_rect)) << text;
    }
}
