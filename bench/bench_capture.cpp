/*
 * Reads a capture folder's index into frames with running start times, then takes the frame size
 * from the header of the first listed frame file.
 */
#include "bench/bench_capture.h"

#include "diag/whole_file.h"
#include "gif/capture_format.h"
#include "gif/compile.h"
#include "gif/frame_file.h"
#include "text/text.h"

bool load_bench_capture(const std::filesystem::path& folder, bench_capture& out) {
    std::string text;
    if (!read_whole_file(utf8_to_wide((folder / "index.txt").string()), text, index_size_limit)) {
        return false;
    }
    out.folder = folder;
    index_reader lines(text);
    index_line line;
    uint64_t at_us = 0;
    while (lines.next(line)) {
        out.frames.push_back({line.name, at_us, line.duration_us});
        // Each start is the sum of the durations before it, so durations 40000 and 60000 give
        // starts 0 and 40000.
        at_us += line.duration_us;
    }
    frame_file first;
    std::string header;
    return !out.frames.empty() &&
           first.open(utf8_to_wide((folder / out.frames[0].name).string()), nullptr) &&
           first.read_header(header, nullptr) &&
           frame_size_from_header(header, out.width, out.height);
}
