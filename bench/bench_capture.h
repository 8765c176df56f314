// A capture folder as the compilation benches read it: the frames its index lists, in order,
// with their times, and the frame size from the first frame file's header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct source_frame {
    std::string name;
    uint64_t start_us = 0;  // from the start of the first frame
    uint64_t duration_us = 0;
};

struct bench_capture {
    std::filesystem::path folder;
    int32_t width = 0, height = 0;
    std::vector<source_frame> frames;
};

// False when the folder has no index that can be read, lists no frame, or its first frame file
// has no header to take the size from.
bool load_bench_capture(const std::filesystem::path& folder, bench_capture& out);
