// Reading our streams back with an independent decoder, giflib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct decoded_image {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<uint8_t> indices;     // top row first
    std::vector<uint8_t> colour_map;  // red, green, blue per entry of the local table
    int disposal = -1;
    int transparent_index = -1;
    int delay_cs = -1;
};

struct decoded_gif {
    bool ok = false;
    std::string error;  // giflib's message when not ok
    int width = 0;
    int height = 0;
    bool loops_for_ever = false;
    std::vector<decoded_image> images;
};

// Decodes the whole stream (giflib's DGifSlurp).
decoded_gif read_with_giflib(const std::vector<uint8_t>& bytes);

// Reads every image's LZW code stream through its closing end code the way giflib counts
// code widths; empty when all went well, else giflib's message.
std::string check_code_streams(const std::vector<uint8_t>& bytes);

// What a viewer shows after each image: frames drawn in place over a black screen, the
// transparent index leaving pixels as they were. One buffer per image: red, green, blue per
// pixel, top row first.
std::vector<std::vector<uint8_t>> composite_frames(const decoded_gif& gif);
