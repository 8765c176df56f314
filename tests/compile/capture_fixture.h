// A capture folder for one test, written the way the grabber writes it, and a reading of the
// blocks of a GIF file (frames, delays, trailer) that needs no decoder, so both builds can
// check what the compilation wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "diag/file_handle.h"
#include "tests/support/temp_folder.h"
#include "text/text.h"

// The colour (0xRRGGBB) at (x, y), y counted from the top, of a red "F" on blue moved right by
// shift pixels: odd, asymmetric, so swapped channels and upside-down rows show at once.
uint32_t red_f_on_blue(int32_t x, int32_t y, int32_t shift);

class capture_fixture {
  public:
    explicit capture_fixture(const std::string& name) : dir("compile-" + name) {}

    // A frame file of the F moved by shift, through the grabber's own header writer: blue,
    // green, red, x; bottom row first. extra_bytes is added to (or, negative, taken from) the
    // end of the file.
    void frame(const std::string& name, int32_t width, int32_t height, int32_t shift = 0,
               int64_t extra_bytes = 0) const;
    // frame-0000.bmp, frame-0001.bmp, ... of 7 x 5, the F moved one pixel further each time.
    void frames(int count) const;
    void index(const std::string& text) const { dir.write("index.txt", text); }
    std::wstring folder() const { return dir.folder(); }
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Asks the file system, not the file: works while the file is open without sharing.
    uint64_t size_of(const std::string& name) const;
    // The names of the files in the folder.
    std::set<std::string> names() const;

    temp_folder dir;
};

struct gif_summary {
    bool well_formed = false;  // every block complete up to the trailer or the end of the data
    bool trailer = false;      // the data ends with the trailer 0x3B
    uint16_t width = 0, height = 0;
    std::vector<uint16_t> delays;         // one per image, from its graphic control extension
    std::vector<uint32_t> colour_counts;  // entries of each image's local colour table
};

gif_summary read_gif_summary(const std::string& bytes);
