// The recorder's persistent settings, kept in "uRekko.ini" in the ini folder. Written from the
// defaults (with the window rectangle load_settings falls back to) the file reads:
//
//   EF BB BF 0D 0A
//   max_fps                                            100
//   work_folder
//   palette                                            8
//   dither                                             0
//   window_rect                                        100 100 500 400
//   countdown                                          3
//   lazy_cleanup                                       0
//
// Every key is padded with blanks to 50 bytes plus one, every line ends in CR LF. A last line
//
//   compact                                            1
//
// follows only when the file had the key or compact is on, so files of those who never use it
// keep their bytes.
#pragma once

#include <cstdint>
#include <string>

#include "settings/ini_file.h"
#include "settings/ini_item.h"
#include "settings/monitor.h"

class rekko_settings {
  public:
    rekko_settings();
    // The items point into this object, so it stays where it was made.
    rekko_settings(const rekko_settings&) = delete;
    rekko_settings& operator=(const rekko_settings&) = delete;

    // Reads ini_path (at most 8192 bytes) and applies the bounds; a missing, locked, oversize or
    // malformed file leaves the defaults of whatever it does not set. Every field is valid after.
    void load_settings();
    // Writes the settings beside ini_path and replaces that file only when the new text has
    // been written and flushed in full; on any failure the old file stays as it was. Failures
    // are recorded in an api_error_logger over the shared null logger and go no further.
    void save_settings();

    rect32 window_rect{0, 0, 0, 0};  // outer window rectangle, screen pixels
    std::wstring work_folder;        // capture folder; empty (also for one holding a NUL):
                                     // "Capture" in the ini folder
    uint32_t max_fps = 100;          // frame-rate cap, frames per second, at least 1
    bool dither = false;
    uint32_t palette = 8;    // colour-table depth in bits, 1 to 8
    uint32_t countdown = 3;  // seconds before a recording starts
    bool lazy_cleanup = false;
    bool compact = false;  // the recorder's GIF is the smaller stream of rekko-gif --compact
    std::wstring ini_folder;
    std::wstring ini_path;  // ini_folder followed by "uRekko.ini"
    ini_file items;

    // Answers whether a rectangle meets any monitor; the platform's answer unless a test
    // puts its own here.
    monitor_query meets_a_monitor = &rect_meets_a_monitor;
};
