// A rectangle of a frame as the encoder's buffers hold it: columns left .. left + width - 1 of
// the rows first_row .. first_row + rows - 1 in memory. Rows run bottom-up, so first_row is the
// lowest picture row it covers, and its top, counted from the top of the picture as a GIF image
// descriptor counts, is frame height - first_row - rows.
#pragma once

#include <cstdint>

struct frame_region {
    uint64_t left = 0;
    uint64_t first_row = 0;
    uint64_t width = 0;
    uint64_t rows = 0;
};

inline frame_region whole_frame(uint64_t width_px, uint64_t height_px) {
    return frame_region{0, 0, width_px, height_px};
}
