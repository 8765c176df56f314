// Disks that fill up or are read-only. rekko-gif: one line naming the output, exit 1, the
// frames, the index and an earlier GIF untouched, no file of the failed attempt left, and a
// retry once there is room writes the whole GIF. The settings: a save that does not fit leaves
// the previous file, which loads as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif/capture_format.h"
#include "settings/settings.h"
#include "tests/compile/capture_fixture.h"
#include "tests/faults/tiny_tmpfs.h"
#include "tests/support/lines.h"
#include "tests/support/run_program.h"
#include "text/text.h"

namespace {

constexpr int32_t side_px = 96;
constexpr int frame_count = 3;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spill(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Frames of noise, which LZW cannot shrink, and their index; the file contents by name.
std::vector<std::pair<std::string, std::string>> write_noise_capture(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    uint32_t state = 12345;
    std::string index;
    for (int i = 0; i < frame_count; ++i) {
        std::string image;
        prepare_frame_image(image, side_px, side_px);
        for (size_t at = bmp_header_bytes; at < image.size(); ++at) {
            state = state * 1103515245u + 12345u;
            image[at] = static_cast<char>(state >> 16);
        }
        const std::string name = frame_file_name(static_cast<uint64_t>(i));
        files.emplace_back(name, image);
        index += name + index_tail(40000);
    }
    files.emplace_back("index.txt", index);
    for (const auto& [name, bytes] : files) {
        spill(folder + name, bytes);
    }
    return files;
}

}  // namespace

TEST(rekko_gif_disk,
     a_full_disk_fails_keeping_the_frames_and_the_earlier_gif_and_a_retry_succeeds) {
    tiny_tmpfs disk("full", 512);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.why_not();
    }
    auto files = write_noise_capture(disk.path());
    files.emplace_back("out.gif", "GIF89a of an earlier compilation");
    spill(disk.path() + "out.gif", files.back().second);
    // The GIF of three frames of noise takes about 30 KiB; 8 KiB are left.
    ASSERT_TRUE(disk.fill_leaving(8192));

    const std::wstring program = built_program("rekko-gif");
    const temp_folder output_folder("rekko-gif-disk-full");
    const program_result failed = run_program(program, {disk.path()}, output_folder.folder());
    EXPECT_EQ(failed.exit_code, 1);
    // Out of space part way through a write: the short write is what is named.
    EXPECT_EQ(
        last_line(failed.err).rfind("rekko-gif: " + disk.path() + "out.gif: write failed (", 0), 0u)
        << failed.err;
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(slurp(disk.path() + name), bytes) << name;
    }
    // Nothing of the failed attempt is left: the files above and the filler.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()),
                            std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(files.size() + 1));

    disk.empty_filler();
    const program_result retried = run_program(program, {disk.path()}, output_folder.folder());
    ASSERT_EQ(retried.exit_code, 0) << retried.err;
    const gif_summary gif = read_gif_summary(slurp(disk.path() + "out.gif"));
    EXPECT_TRUE(gif.trailer);
    EXPECT_EQ(gif.delays.size(), static_cast<size_t>(frame_count));
}

TEST(rekko_gif_disk, a_read_only_disk_for_the_output_fails_before_any_frame_is_read) {
    tiny_tmpfs disk("read-only", 64);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.why_not();
    }
    ASSERT_TRUE(disk.remount_read_only());
    const temp_folder capture("rekko-gif-disk-read-only");
    const std::string folder = wide_to_utf8(capture.folder());
    write_noise_capture(folder);

    const program_result result = run_program(
        built_program("rekko-gif"), {"-o", disk.path() + "out.gif", folder}, capture.folder());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(last_line(result.err), "rekko-gif: " + disk.path() +
                                         "out.gif: cannot be opened (CreateFile() failed with 30)")
        << result.err;  // EROFS
    EXPECT_EQ(result.err.find("Saving..."), std::string::npos) << result.err;
}

TEST(settings_disk, a_save_on_a_full_disk_keeps_the_previous_settings) {
    tiny_tmpfs disk("settings", 64);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.why_not();
    }
    const std::wstring ini_path = utf8_to_wide(disk.path() + "uRekko.ini");
    {
        rekko_settings saved;
        saved.ini_path = ini_path;
        saved.max_fps = 25;
        saved.work_folder = L"C:\\kept";
        saved.save_settings();
    }
    const std::string previous = slurp(disk.path() + "uRekko.ini");
    ASSERT_NE(previous.find("kept"), std::string::npos);
    ASSERT_TRUE(disk.fill_leaving(0));

    rekko_settings changed;
    changed.ini_path = ini_path;
    changed.load_settings();
    changed.max_fps = 60;
    changed.work_folder = L"C:\\lost";
    changed.save_settings();
    EXPECT_EQ(slurp(disk.path() + "uRekko.ini"), previous);
    EXPECT_FALSE(std::ifstream(disk.path() + "uRekko.ini.tmp").good());

    rekko_settings loaded;
    loaded.ini_path = ini_path;
    loaded.load_settings();
    EXPECT_EQ(loaded.max_fps, 25u);
    EXPECT_EQ(loaded.work_folder, L"C:\\kept");
}
