// When a frame must come back exactly: without dithering, a frame whose changed pixels have
// no more colours than a palette holds beside the transparent index gets each colour its own
// entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

// rgb and before: red, green, blue per pixel; before is what is shown ahead of the frame, or
// null for the first frame (every pixel counts as changed).
inline bool changed_colours_fit(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>* before,
                                uint32_t depth) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (before == nullptr || std::memcmp(&rgb[i], &(*before)[i], 3) != 0) {
            seen.insert(static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
        }
    }
    return seen.size() <= (size_t{1} << depth) - 1;
}
