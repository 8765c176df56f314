#include "gif/nearest_colour.h"

#include <algorithm>
#include <cstring>

void nearest_colour_grid::start_frame(const colour_tree& tree) {
    if (++stamp_ == 0) {  // after 2^32 frames the old stamps come round again
        std::memset(cells_.get(), 0, cell_count * sizeof(cell));
        std::memset(blocks_.get(), 0, block_count * sizeof(block));
        stamp_ = 1;
    }
    all_leaves_.count = static_cast<int>(tree.heap_size);
    for (int k = 0; k < all_leaves_.count; ++k) {
        const uint8_t index = tree.nodes[tree.heap[k + 1].node].palette_index;
        all_leaves_.leaves[k] = static_cast<uint8_t>(k);
        leaf_index_[k] = index;
        for (int c = 0; c < 3; ++c) {
            leaf_colour_[k][c] = tree.palette[index][c];
        }
    }
    for (int index = 0; index < 256; ++index) {
        const uint8_t* entry = tree.palette[index];
        entry_words_[index] = entry[0] | entry[1] << 8 | entry[2] << 16;
    }
}

// Weighted distance from per-channel differences.
static int32_t weighted(int32_t red, int32_t green, int32_t blue) {
    return channel_weights[0] * red * red + channel_weights[1] * green * green +
           channel_weights[2] * blue * blue;
}

// How much nearer entry a can be than entry b somewhere in the box: the largest value of
// distance(q, b) - distance(q, a) over its colours q. Per channel that difference is
// w (a - b) (2q - a - b), linear in q, so a corner of the box gives the largest value.
// Below 0, b is nearer than a everywhere in the box.
static int32_t largest_advantage(const int32_t* low, int32_t size, const int32_t* a,
                                 const int32_t* b) {
    int32_t sum = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t q = a[ch] > b[ch] ? low[ch] + size - 1 : low[ch];
        sum += channel_weights[ch] * (a[ch] - b[ch]) * (2 * q - a[ch] - b[ch]);
    }
    return sum;
}

void nearest_colour_grid::narrow(const int32_t* low, int32_t size, const leaf_list& from,
                                 leaf_list& to) const {
    const int32_t high[3] = {low[0] + size - 1, low[1] + size - 1, low[2] + size - 1};
    int32_t nearest_possible[256];
    int32_t threshold = INT32_MAX;
    for (int i = 0; i < from.count; ++i) {
        const int32_t* entry = leaf_colour_[from.leaves[i]];
        int32_t outside[3];
        int32_t farthest[3];
        for (int ch = 0; ch < 3; ++ch) {
            outside[ch] = std::max({low[ch] - entry[ch], entry[ch] - high[ch], 0});
            farthest[ch] = std::max(entry[ch] - low[ch], high[ch] - entry[ch]);
        }
        nearest_possible[i] = weighted(outside[0], outside[1], outside[2]);
        threshold = std::min(threshold, weighted(farthest[0], farthest[1], farthest[2]));
    }
    leaf_list near;
    near.count = 0;
    for (int i = 0; i < from.count; ++i) {
        if (nearest_possible[i] <= threshold) {
            near.leaves[near.count++] = from.leaves[i];
        }
    }
    to.count = 0;
    for (int i = 0; i < near.count; ++i) {
        const int32_t* a = leaf_colour_[near.leaves[i]];
        bool beaten = false;
        for (int j = 0; j < near.count && !beaten; ++j) {
            beaten = largest_advantage(low, size, a, leaf_colour_[near.leaves[j]]) < 0;
        }
        if (!beaten) {
            to.leaves[to.count++] = near.leaves[i];
        }
    }
}

void nearest_colour_grid::fill_cell(cell& c, const uint8_t* colour) {
    block& b = blocks_.get()[(colour[0] >> 5) << 6 | (colour[1] >> 5) << 3 | colour[2] >> 5];
    if (b.stamp != stamp_) {
        const int32_t block_low[3] = {colour[0] & ~31, colour[1] & ~31, colour[2] & ~31};
        narrow(block_low, 32, all_leaves_, b.list);
        b.stamp = stamp_;
    }
    const int32_t cell_low[3] = {colour[0] & ~7, colour[1] & ~7, colour[2] & ~7};
    leaf_list listed;
    narrow(cell_low, 8, b.list, listed);
    if (listed.count > static_cast<int>(sizeof c.indices)) {
        c.count = too_many;
    } else {
        c.count = static_cast<uint8_t>(listed.count);
        for (int i = 0; i < std::max(listed.count, 4); ++i) {
            c.indices[i] = leaf_index_[listed.leaves[i < listed.count ? i : 0]];
        }
    }
    c.stamp = stamp_;
}

uint8_t nearest_colour_grid::nearest_listed(const colour_tree& tree, const cell& c,
                                            const uint8_t* colour) const {
    if (c.count == too_many) {
        return find_nearest(tree, colour);
    }
    uint8_t best_index = c.indices[0];
    int32_t best_distance = INT32_MAX;
    bool tie = false;  // another leaf is as near as the best so far
    const int places = std::max<int>(c.count, 4);
    for (int k = 0; k < places; ++k) {
        const uint8_t index = c.indices[k];
        const uint32_t entry = entry_words_[index];
        const int32_t distance = weighted(colour[0] - static_cast<int32_t>(entry & 0xFF),
                                          colour[1] - static_cast<int32_t>((entry >> 8) & 0xFF),
                                          colour[2] - static_cast<int32_t>(entry >> 16));
        const bool nearer = distance < best_distance;
        tie = !nearer && (tie || (distance == best_distance && index != best_index));
        best_index = nearer ? index : best_index;
        best_distance = nearer ? distance : best_distance;
    }
    return tie ? find_nearest(tree, colour) : best_index;
}
