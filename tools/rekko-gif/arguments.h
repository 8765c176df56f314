// The command line of rekko-gif:
//   rekko-gif [--palette N] [--dither] [--compact] [--size WxH] [-o FILE] FOLDER
// Options and the folder may come in any order; "--" ends the options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct rekko_gif_arguments {
    std::wstring folder;
    std::wstring output;  // empty: FOLDER/out.gif
    uint32_t palette = 8;
    bool dither = false;
    int64_t width = 0, height = 0;  // 0: the size in the first listed frame's header
    bool help = false;
    bool compact = false;  // the compact stream in place of the recorder's
    bool version = false;
};

// The arguments after the program name. False, with a one-line error, for a command line that
// is not understood; with --help or --version the rest is not checked.
bool parse_arguments(const std::vector<std::wstring>& args, rekko_gif_arguments& out,
                     std::string& error);
