#include "gif/nearest_colour.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <emmintrin.h>  // SSE2, present on every x86-64

void nearest_colour_grid::start_frame(const colour_tree& tree) {
    if (++stamp_ == 0) {  // after 2^32 frames the old stamps come round again
        std::memset(cells_.get(), 0, cell_count * sizeof(cell));
        std::memset(blocks_.get(), 0, block_count * sizeof(block));
        stamp_ = 1;
    }
    pool_used_ = 0;
    all_leaves_.count = static_cast<int>(tree.heap_size);
    for (int k = 0; k < all_leaves_.count; ++k) {
        const uint8_t index = tree.nodes[tree.heap[k + 1].node].palette_index;
        all_leaves_.leaves[k] = static_cast<uint8_t>(k);
        leaf_index_[k] = index;
        for (int c = 0; c < 3; ++c) {
            leaf_colour_[k][c] = tree.palette[index][c];
        }
    }
}

namespace {

// Red, green and blue of up to 256 leaves, eight in a vector of 16-bit lanes.
struct leaf_channels {
    alignas(16) int16_t channel[3][256 + 8];
};

// Weighted sums w_r r² + w_g g² + w_b b² of the eight lanes of r, g, b (at most 1020 × 255
// a channel), as two vectors of four 32-bit sums: lanes 0..3, then 4..7. Each product pair
// goes through one multiply-add.
void weighted_squares(__m128i r, __m128i g, __m128i b, __m128i& low, __m128i& high) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wr = _mm_mullo_epi16(r, _mm_set1_epi16(channel_weights[0]));
    const __m128i wg = _mm_mullo_epi16(g, _mm_set1_epi16(channel_weights[1]));
    const __m128i wb = _mm_mullo_epi16(b, _mm_set1_epi16(channel_weights[2]));
    low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(r, g), _mm_unpacklo_epi16(wr, wg)),
                        _mm_madd_epi16(_mm_unpacklo_epi16(b, zero), _mm_unpacklo_epi16(wb, zero)));
    high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(r, g), _mm_unpackhi_epi16(wr, wg)),
                         _mm_madd_epi16(_mm_unpackhi_epi16(b, zero), _mm_unpackhi_epi16(wb, zero)));
}

}  // namespace

// Two passes over the leaves, eight at a time in 16-bit lanes (channel values and their
// differences fit; the weighted sums are made in 32 bits).
//  1. Per leaf its smallest and largest weighted distance to the box; T is the least of the
//     largest. A leaf whose smallest distance passes T is farther than another everywhere.
//  2. How much nearer a leaf a can be than a leaf b somewhere in the box: the largest value of
//     distance(q, b) - distance(q, a) over its colours q. Per channel that difference is
//     w (a - b) (2q - a - b), linear in q, so a corner of the box gives the largest value (q at
//     the high side where a > b, else at the low side). Below 0 for some b, a goes.
void nearest_colour_grid::narrow(const int32_t* low, int32_t size, const leaf_list& from,
                                 leaf_list& to) const {
    leaf_channels leaves;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < from.count; ++i) {
            leaves.channel[c][i] = static_cast<int16_t>(leaf_colour_[from.leaves[i]][c]);
        }
        std::fill_n(&leaves.channel[c][from.count], 8, int16_t{0});  // the last vector's rest
    }
    const __m128i zero = _mm_setzero_si128();
    __m128i box_low[3], box_high[3];
    for (int c = 0; c < 3; ++c) {
        box_low[c] = _mm_set1_epi16(static_cast<int16_t>(low[c]));
        box_high[c] = _mm_set1_epi16(static_cast<int16_t>(low[c] + size - 1));
    }
    alignas(16) int32_t nearest_possible[256 + 8];
    alignas(16) int32_t farthest[256 + 8];
    for (int i = 0; i < from.count; i += 8) {
        __m128i outside[3], far[3];
        for (int c = 0; c < 3; ++c) {
            const __m128i v =
                _mm_load_si128(reinterpret_cast<const __m128i*>(&leaves.channel[c][i]));
            outside[c] = _mm_max_epi16(
                _mm_max_epi16(_mm_sub_epi16(box_low[c], v), _mm_sub_epi16(v, box_high[c])), zero);
            far[c] = _mm_max_epi16(_mm_sub_epi16(v, box_low[c]), _mm_sub_epi16(box_high[c], v));
        }
        __m128i a, b;
        weighted_squares(outside[0], outside[1], outside[2], a, b);
        _mm_store_si128(reinterpret_cast<__m128i*>(&nearest_possible[i]), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(&nearest_possible[i + 4]), b);
        weighted_squares(far[0], far[1], far[2], a, b);
        _mm_store_si128(reinterpret_cast<__m128i*>(&farthest[i]), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(&farthest[i + 4]), b);
    }
    int32_t threshold = INT32_MAX;
    for (int i = 0; i < from.count; ++i) {
        threshold = std::min(threshold, farthest[i]);
    }
    leaf_list near;
    leaf_channels near_leaves;
    near.count = 0;
    for (int i = 0; i < from.count; ++i) {
        if (nearest_possible[i] <= threshold) {
            for (int c = 0; c < 3; ++c) {
                near_leaves.channel[c][near.count] = leaves.channel[c][i];
            }
            near.leaves[near.count++] = from.leaves[i];
        }
    }
    for (int c = 0; c < 3; ++c) {
        std::fill_n(&near_leaves.channel[c][near.count], 8, int16_t{0});
    }

    const __m128i count = _mm_set1_epi32(near.count);
    to.count = 0;
    for (int i = 0; i < near.count; ++i) {
        bool beaten = false;
        for (int j = 0; j < near.count && !beaten; j += 8) {
            __m128i weighted_step[3], reach[3];
            for (int c = 0; c < 3; ++c) {
                const __m128i a = _mm_set1_epi16(near_leaves.channel[c][i]);
                const __m128i b =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(&near_leaves.channel[c][j]));
                const __m128i d = _mm_sub_epi16(a, b);
                const __m128i a_greater = _mm_cmpgt_epi16(d, zero);
                const __m128i q = _mm_or_si128(_mm_and_si128(a_greater, box_high[c]),
                                               _mm_andnot_si128(a_greater, box_low[c]));
                weighted_step[c] = _mm_mullo_epi16(d, _mm_set1_epi16(channel_weights[c]));
                reach[c] = _mm_sub_epi16(_mm_add_epi16(q, q), _mm_add_epi16(a, b));
            }
            const __m128i advantage_low =
                _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(weighted_step[0], weighted_step[1]),
                                             _mm_unpacklo_epi16(reach[0], reach[1])),
                              _mm_madd_epi16(_mm_unpacklo_epi16(weighted_step[2], zero),
                                             _mm_unpacklo_epi16(reach[2], zero)));
            const __m128i advantage_high =
                _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(weighted_step[0], weighted_step[1]),
                                             _mm_unpackhi_epi16(reach[0], reach[1])),
                              _mm_madd_epi16(_mm_unpackhi_epi16(weighted_step[2], zero),
                                             _mm_unpackhi_epi16(reach[2], zero)));
            // Only the listed leaves count; the lanes beyond hold whatever was there.
            const __m128i place_low = _mm_add_epi32(_mm_set1_epi32(j), _mm_setr_epi32(0, 1, 2, 3));
            const __m128i place_high = _mm_add_epi32(place_low, _mm_set1_epi32(4));
            const __m128i below = _mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(advantage_low, zero),
                                                             _mm_cmplt_epi32(place_low, count)),
                                               _mm_and_si128(_mm_cmplt_epi32(advantage_high, zero),
                                                             _mm_cmplt_epi32(place_high, count)));
            beaten = _mm_movemask_epi8(below) != 0;
        }
        if (!beaten) {
            to.leaves[to.count++] = near.leaves[i];
        }
    }
}

void nearest_colour_grid::fill_cells(const uint8_t* pixels, uint64_t count) {
    uint32_t last_key = UINT32_MAX;
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t colour = load_pixel(pixels + i * 4) & colour_mask;
        const uint32_t key = cell_key(colour);
        if (key != last_key) {
            cell& c = cells_.get()[key];
            if (c.stamp != stamp_) {
                fill_cell(c, colour);
            }
            last_key = key;
        }
    }
}

void nearest_colour_grid::fill_cells_used_before() {
    if (stamp_ <= 1) {
        return;  // no frame before, or its stamps were cleared as they came round
    }
    const uint32_t before = stamp_ - 1;
    for (uint32_t key = 0; key < cell_count; ++key) {
        cell& c = cells_.get()[key];
        if (c.stamp == before) {
            fill_cell(c, (key >> 10) << 3 | (key >> 5 & 31) << 11 | (key & 31) << 19);
        }
    }
}

void nearest_colour_grid::fill_cell(cell& c, uint32_t colour) {
    const int32_t channel[3] = {static_cast<int32_t>(colour & 255),
                                static_cast<int32_t>(colour >> 8 & 255),
                                static_cast<int32_t>(colour >> 16 & 255)};
    block& b = blocks_.get()[(channel[0] >> 5) << 6 | (channel[1] >> 5) << 3 | channel[2] >> 5];
    if (b.stamp != stamp_) {
        const int32_t block_low[3] = {channel[0] & ~31, channel[1] & ~31, channel[2] & ~31};
        narrow(block_low, 32, all_leaves_, b.list);
        b.stamp = stamp_;
    }
    const int32_t cell_low[3] = {channel[0] & ~7, channel[1] & ~7, channel[2] & ~7};
    leaf_list listed;
    narrow(cell_low, 8, b.list, listed);
    c.count = static_cast<uint32_t>(listed.count);
    c.stamp = stamp_;
    uint32_t* entries = c.entries;
    uint32_t places = max_inline;
    if (c.count > max_inline) {
        // Whole groups of four, so the measuring loop never reads past the pool.
        places = (c.count + 3) & ~3u;
        if (c.count > max_listed || pool_size_ - pool_used_ < places) {
            c.entries[0] = no_room;
            return;
        }
        c.entries[0] = pool_used_;
        entries = pool_.get() + pool_used_;
        pool_used_ += places;
    }
    for (uint32_t i = 0; i < c.count; ++i) {
        const int32_t* entry = leaf_colour_[listed.leaves[i]];
        entries[i] = static_cast<uint32_t>(entry[0] | entry[1] << 8 | entry[2] << 16) |
                     uint32_t{leaf_index_[listed.leaves[i]]} << 24;
    }
    // The places after the list repeat its first entry: measured with the rest, they change
    // neither the least distance nor the entry picked.
    std::fill(entries + c.count, entries + places, entries[0]);
}

// The weighted distances from colour (red, green, blue, 0 in each 32-bit lane) to four
// entries (red, green, blue, index), one per lane.
static __m128i four_distances(__m128i entries, __m128i colour) {
    const __m128i colours_only = _mm_and_si128(entries, _mm_set1_epi32(0x00FFFFFF));
    // |entry - colour| per byte, then widened to 16 bits: two entries per half.
    const __m128i difference =
        _mm_or_si128(_mm_subs_epu8(colours_only, colour), _mm_subs_epu8(colour, colours_only));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(difference, zero);
    const __m128i high = _mm_unpackhi_epi8(difference, zero);
    // d × (w d) summed in pairs: per entry 2 dR² + 4 dG² in one 32-bit lane, 3 dB² in the next.
    const __m128i weights = _mm_setr_epi16(2, 4, 3, 0, 2, 4, 3, 0);
    const __m128i pairs_low = _mm_madd_epi16(low, _mm_mullo_epi16(low, weights));
    const __m128i pairs_high = _mm_madd_epi16(high, _mm_mullo_epi16(high, weights));
    const __m128 first = _mm_shuffle_ps(_mm_castsi128_ps(pairs_low), _mm_castsi128_ps(pairs_high),
                                        _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 second = _mm_shuffle_ps(_mm_castsi128_ps(pairs_low), _mm_castsi128_ps(pairs_high),
                                         _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_epi32(_mm_castps_si128(first), _mm_castps_si128(second));
}

// The nearest of `count` entries, measured four at a time in `groups` groups (at most 16),
// the places after the list holding its first entry again; of several equally near, the one
// the tree's search reaches first. A distance (below 2^24) plus the bits of 1.0f is a float of
// the same order, so SSE2's float minimum (it has none for 32-bit integers) compares them
// without a conversion. The one nearest is picked out in the vectors: the dithering's chain
// from pixel to pixel runs through here.
template <uint32_t max_groups>
static uint32_t nearest_of(const colour_tree& tree, const uint32_t* entries, uint32_t groups,
                           uint32_t count, uint32_t colour) {
    const __m128i probe = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i one = _mm_set1_epi32(0x3F800000);
    __m128i four[max_groups];
    __m128 distances[max_groups];
    for (uint32_t g = 0; g < groups; ++g) {
        four[g] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries) + g);
        distances[g] = _mm_castsi128_ps(_mm_add_epi32(four_distances(four[g], probe), one));
    }
    __m128 least = distances[0];
    for (uint32_t g = 1; g < groups; ++g) {
        least = _mm_min_ps(least, distances[g]);
    }
    least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(2, 3, 0, 1)));
    uint64_t places = 0;
    __m128i nearest = _mm_setzero_si128();
    for (uint32_t g = 0; g < groups; ++g) {
        const __m128 at_least = _mm_cmpeq_ps(distances[g], least);
        places |= uint64_t{static_cast<unsigned>(_mm_movemask_ps(at_least))} << (4 * g);
        nearest = _mm_or_si128(nearest, _mm_and_si128(_mm_castps_si128(at_least), four[g]));
    }
    places &= count < 64 ? (uint64_t{1} << count) - 1 : ~uint64_t{0};  // the repeats go
    if ((places & (places - 1)) == 0) {
        nearest = _mm_or_si128(nearest, _mm_shuffle_epi32(nearest, _MM_SHUFFLE(1, 0, 3, 2)));
        nearest = _mm_or_si128(nearest, _mm_shuffle_epi32(nearest, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(nearest));
    }
    uint8_t indices[64];
    int tied = 0;
    for (; places != 0; places &= places - 1) {
        indices[tied++] = static_cast<uint8_t>(entries[std::countr_zero(places)] >> 24);
    }
    uint8_t bytes[4];
    store_pixel(bytes, colour);
    return nearest_colour_grid::palette_entry(tree, first_reached(tree, bytes, indices, tied));
}

uint32_t nearest_colour_grid::tree_entry(const colour_tree& tree, uint32_t colour) {
    uint8_t bytes[4];
    store_pixel(bytes, colour);
    return palette_entry(tree, find_nearest(tree, bytes));
}

uint32_t nearest_colour_grid::nearest_inline(const colour_tree& tree, const cell& c,
                                             uint32_t colour) {
    return nearest_of<2>(tree, c.entries, 2, c.count, colour);
}

uint32_t nearest_colour_grid::nearest_pooled(const colour_tree& tree, const uint32_t* entries,
                                             uint32_t count, uint32_t colour) {
    return nearest_of<max_listed / 4>(tree, entries, (count + 3) / 4, count, colour);
}
