// The palette of one frame: colour space cut into boxes by repeatedly splitting the box with
// the largest score (widest channel range × pixel count) at the median of its widest channel.
// Each leaf becomes one palette entry, the rounded mean of its pixels; the tree then finds
// the nearest entry of any colour under the weighted distance 2 dR² + 4 dG² + 3 dB².
//
// Every step depends only on which colours a box holds and how many pixels of each, never on
// their order; so a box holds counted colours, each a 4-byte word of red, green, blue and a
// pixel count of 1 to 255: the 300,000 pixels of a window of 35 colours are some 1,200 words.
#pragma once

#include <cstdint>

#include "gif/frame_region.h"

class gif_encoder;
class work_sharing;

inline constexpr uint8_t leaf_bit = 0x80;
inline constexpr int32_t channel_weights[3] = {2, 4, 3};  // red, green, blue

struct tree_node {
    uint8_t kind_and_channel = 0;  // bit 7: leaf; bits 0..6: split channel 0 red, 1 green, 2 blue
    uint8_t palette_index = 0;     // leaf: its palette entry
    uint8_t split_value = 0;       // inner node: channel values below it go to the lower child
    uint16_t lower_child = 0;
    uint16_t upper_child = 0;
    uint16_t parent = 0;  // the root's is 0 too
    int32_t begin = 0;    // the node's counted colours are scratch positions begin .. end - 1
    int32_t end = 0;
    int32_t pixel_count = 0;  // the sum of their counts
    // Widest channel range × pixel count. 64-bit: with 32 bits a frame of more than
    // 8,421,504 pixels could overflow it.
    int64_t score = 0;
    // A leaf's split, once prepared (prepare_split): its counted colours below split_value come
    // first, up to `cut`, holding cut_pixels pixels, and the lowest and highest red, green, blue of
    // the two parts.
    bool prepared = false;
    int32_t cut = 0;
    int32_t cut_pixels = 0;
    uint8_t part_low[2][3] = {};
    uint8_t part_high[2][3] = {};
};

struct heap_entry {
    int64_t score = 0;
    int32_t node = 0;
};

struct colour_tree {
    uint8_t* colours = nullptr;  // borrowed: in the scratch buffer, which splits reorder
    int32_t node_count = 0;
    tree_node nodes[512];  // node 0 is the root; 255 leaves need at most 509
    uint64_t depth = 0;
    uint64_t colour_count = 0;         // 2^depth
    uint8_t palette[256][4] = {};      // red, green, blue, spare; entries no leaf gets stay 0
    uint16_t leaf_of_index[256] = {};  // the leaf of each palette index the leaves took
    uint64_t heap_size = 0;
    heap_entry heap[256];  // max-heap of the leaves by score, used from position 1
};

// Makes a leaf of the counted colours at scratch positions begin .. end - 1, pushes it on the heap,
// returns its index.
int32_t make_leaf(colour_tree& tree, int32_t begin, int32_t end);
// Finds where a leaf of positive score is cut (the median of its channel) and moves its
// counted colours so; touches nothing but the leaf and its colours, so leaves may be prepared at
// once on several threads, and ahead of their turn.
void prepare_split(colour_tree& tree, int32_t node);
// Cuts a leaf of positive score into two leaves, preparing the split unless it was.
void split_leaf(colour_tree& tree, int32_t node);
// The size of the scratch buffer build_palette needs for frames of pixel_count pixels.
uint64_t palette_scratch_bytes(uint64_t pixel_count);
// Builds the frame's palette from its pixels; with `previous` (the displayed image) only the
// pixels whose colour differs from it take part.
void build_palette(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
                   uint32_t depth, colour_tree& tree);
// The same from the pixels of one region of a frame width_px wide, in `scratch` (of
// palette_scratch_bytes for the frame, which the tree keeps pointing into); `previous` may be
// any frame-sized buffer,
// such as the source of the frame encoded before. The palette index transparent_index goes
// to no leaf. With `sharing`, the splits of the larger leaves and the leaves' means are
// shared out as jobs; the palette is the same.
void build_palette(uint8_t* scratch, uint64_t width_px, uint32_t transparent_index,
                   const uint8_t* previous, const uint8_t* pixels, uint32_t depth,
                   const frame_region& region, colour_tree& tree, work_sharing* sharing = nullptr);
// The palette index nearest to colour (red, green, blue); among equally near entries the
// first one the search reaches.
uint8_t find_nearest(const colour_tree& tree, const uint8_t* colour);
// find_nearest's answer when the nearest entries are known: the `count` palette indices
// (at least one) of all the entries at the least distance from colour.
uint8_t first_reached(const colour_tree& tree, const uint8_t* colour, const uint8_t* indices,
                      int count);
