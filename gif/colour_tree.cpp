#include "gif/colour_tree.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <emmintrin.h>  // SSE2, present on every x86-64

#include "gif/gif_encoder.h"
#include "gif/pixel_word.h"
#include "gif/work_sharing.h"
#include "text/require.h"

// Moves the entry up from the new last position while its parent's score is smaller (an
// equal parent stops it).
static void push_leaf(colour_tree& tree, heap_entry entry) {
    uint64_t position = ++tree.heap_size;
    while (position > 1 && tree.heap[position / 2].score < entry.score) {
        tree.heap[position] = tree.heap[position / 2];
        position /= 2;
    }
    tree.heap[position] = entry;
}

// Takes the top off the heap: the last entry sifts down from position 1 towards the child
// with the larger score (the right one only when strictly larger) while that child's score
// is larger than its own.
static int32_t pop_leaf(colour_tree& tree) {
    const int32_t top = tree.heap[1].node;
    const heap_entry last = tree.heap[tree.heap_size--];
    uint64_t position = 1;
    for (;;) {
        uint64_t child = position * 2;
        if (child > tree.heap_size) {
            break;
        }
        if (child + 1 <= tree.heap_size && tree.heap[child + 1].score > tree.heap[child].score) {
            ++child;
        }
        if (last.score >= tree.heap[child].score) {
            break;
        }
        tree.heap[position] = tree.heap[child];
        position = child;
    }
    tree.heap[position] = last;
    return top;
}

// The lowest and highest value of each byte of the words begin .. end - 1 (255 and 0 when
// there are none), sixteen bytes at a time.
static void byte_ranges(const uint8_t* words, int32_t begin, int32_t end, int* low, int* high) {
    const uint8_t* bytes = words + int64_t{begin} * 4;
    const size_t size = static_cast<size_t>(end - begin) * 4;
    __m128i lows = _mm_set1_epi8(-1);
    __m128i highs = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        lows = _mm_min_epu8(lows, sixteen);
        highs = _mm_max_epu8(highs, sixteen);
    }
    uint8_t lane_lows[16];
    uint8_t lane_highs[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lane_lows), lows);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lane_highs), highs);
    for (; i < size; ++i) {
        lane_lows[i % 16] = std::min(lane_lows[i % 16], bytes[i]);
        lane_highs[i % 16] = std::max(lane_highs[i % 16], bytes[i]);
    }
    for (int c = 0; c < 4; ++c) {
        low[c] = std::min({lane_lows[c], lane_lows[c + 4], lane_lows[c + 8], lane_lows[c + 12]});
        high[c] =
            std::max({lane_highs[c], lane_highs[c + 4], lane_highs[c + 8], lane_highs[c + 12]});
    }
}

// A leaf of the counted colours begin .. end - 1, of pixel_count pixels, whose channels range
// from low to high.
static int32_t make_leaf(colour_tree& tree, int32_t begin, int32_t end, int32_t pixel_count,
                         const int* low, const int* high) {
    // An empty leaf has ranges of -255 and score 0.
    const int range_red = high[0] - low[0];
    const int range_green = high[1] - low[1];
    const int range_blue = high[2] - low[2];
    // Ties prefer green, then blue, then red.
    uint8_t channel = 1;
    if (range_blue > range_green) {
        channel = 2;
    }
    if (range_red > range_blue && range_red > range_green) {
        channel = 0;
    }
    const int widest = std::max({range_red, range_green, range_blue});

    const int32_t index = tree.node_count++;
    tree_node& leaf = tree.nodes[index];
    leaf = tree_node{};
    leaf.kind_and_channel = leaf_bit | channel;
    leaf.begin = begin;
    leaf.end = end;
    leaf.pixel_count = pixel_count;
    leaf.score = int64_t{widest} * pixel_count;
    push_leaf(tree, heap_entry{leaf.score, index});
    return index;
}

int32_t make_leaf(colour_tree& tree, int32_t begin, int32_t end) {
    int low[4];
    int high[4];
    byte_ranges(tree.colours, begin, end, low, high);
    int32_t pixel_count = 0;
    for (int32_t i = begin; i < end; ++i) {
        pixel_count += tree.colours[int64_t{i} * 4 + 3];
    }
    return make_leaf(tree, begin, end, pixel_count, low, high);
}

// The cut is the one a median selection over the node's pixels makes: pick the middle pixel
// as pivot, partition three ways into values below, equal to and above it, go on in the part
// that holds the median position m, and stop when m lands in the run equal to the pivot.
// That outcome depends only on the values in the channel, not on the order of the pixels:
// the run found is that of x, the value of rank m, with lt = (number of values below x) and
// gt = (number of values up to x). When the selection instead narrows down to m alone, x has
// no equal in the node, so lt = m and gt = m + 1, and the rule below gives its result too:
// s = m, split value x. So one histogram of the pixels finds x, lt and gt, and one partition
// pass moves the counted colours below the split value to the front.
void prepare_split(colour_tree& tree, int32_t node_index) {
    tree_node& node = tree.nodes[node_index];
    const int channel = node.kind_and_channel & 0x7F;
    const int32_t begin = node.begin;
    const int32_t end = node.end;
    const int32_t pixel_count = node.pixel_count;
    uint8_t* const colours = tree.colours;

    // Four interleaved histograms, so that runs of one value do not wait on one counter.
    int32_t histograms[4][256] = {};
    for (int32_t i = begin; i < end; ++i) {
        const uint8_t* colour = colours + int64_t{i} * 4;
        histograms[i & 3][colour[channel]] += colour[3];
    }
    const int32_t m = pixel_count / 2;
    int x = 0;
    int32_t lt = 0;
    int32_t run = 0;  // pixels of value x
    for (;; ++x) {
        run = histograms[0][x] + histograms[1][x] + histograms[2][x] + histograms[3][x];
        if (lt + run > m) {
            break;
        }
        lt += run;
    }
    const int32_t gt = lt + run;

    // The run of x is never cut; it goes to the side that keeps the cut nearer the median
    // (ties: the upper child), unless that would leave a child empty.
    int32_t s = lt;
    int split_value = x;
    const bool run_goes_up = lt != 0 && (m - lt) <= (gt - m);
    if (!run_goes_up && gt != pixel_count) {
        s = gt;
        split_value = x + 1;
    }

    // Colours below the split value to the front: each in turn is swapped to the end of the
    // lower part, which grows only when the colour belongs there. No branch to mispredict.
    int32_t lower_end = begin;
    int32_t lower_pixels = 0;
    for (int32_t i = begin; i < end; ++i) {
        const uint32_t colour = load_pixel(colours + int64_t{i} * 4);
        const bool below = ((colour >> (channel * 8)) & 0xFF) < static_cast<uint32_t>(split_value);
        store_pixel(colours + int64_t{i} * 4, load_pixel(colours + int64_t{lower_end} * 4));
        store_pixel(colours + int64_t{lower_end} * 4, colour);
        lower_end += below;
        lower_pixels += below * static_cast<int32_t>(colour >> 24);
    }
    REQUIRE(lower_pixels == s);  // the histogram counted the same pixels

    node.split_value = static_cast<uint8_t>(split_value);
    node.cut = lower_end;
    node.cut_pixels = s;
    for (int part = 0; part < 2; ++part) {
        int low[4];
        int high[4];
        byte_ranges(colours, part == 0 ? begin : lower_end, part == 0 ? lower_end : end, low, high);
        for (int c = 0; c < 3; ++c) {
            node.part_low[part][c] = static_cast<uint8_t>(low[c]);
            node.part_high[part][c] = static_cast<uint8_t>(high[c]);
        }
    }
    node.prepared = true;
}

void split_leaf(colour_tree& tree, int32_t node_index) {
    if (!tree.nodes[node_index].prepared) {
        prepare_split(tree, node_index);
    }
    tree_node& node = tree.nodes[node_index];
    int32_t children[2];
    for (int part = 0; part < 2; ++part) {
        const int low[3] = {node.part_low[part][0], node.part_low[part][1], node.part_low[part][2]};
        const int high[3] = {node.part_high[part][0], node.part_high[part][1],
                             node.part_high[part][2]};
        children[part] =
            make_leaf(tree, part == 0 ? node.begin : node.cut, part == 0 ? node.cut : node.end,
                      part == 0 ? node.cut_pixels : node.pixel_count - node.cut_pixels, low, high);
    }
    node.lower_child = static_cast<uint16_t>(children[0]);
    node.upper_child = static_cast<uint16_t>(children[1]);
    tree.nodes[children[0]].parent = static_cast<uint16_t>(node_index);
    tree.nodes[children[1]].parent = static_cast<uint16_t>(node_index);
    node.kind_and_channel &= static_cast<uint8_t>(~leaf_bit);
}

namespace {

// Most slots of the table that counts colours: 256 KB, which stays in the cache. A colour
// whose slot another colour takes meanwhile gets a second word, which changes nothing but the
// work.
constexpr uint64_t most_table_slots = uint64_t{1} << 16;

uint64_t table_slots(uint64_t pixel_count) {
    return std::min(most_table_slots, std::bit_ceil(std::max(pixel_count, uint64_t{2})));
}

// Counts colours in a table, hashed by colour, of words of red, green, blue and count; a word
// leaves the table for the front of the words buffer when its slot goes to another colour or
// its count would pass 255. Four pixels of the run's colour side by side, as a window has
// them in long rows, are only counted: they go to the table with the run.
class colour_counter {
  public:
    colour_counter(uint32_t* table, uint64_t slots, uint8_t* words)
        : table_(table), slots_(slots), shift_(32 - std::countr_zero(slots)), words_(words) {
        std::fill(table_, table_ + slots_, 0u);  // count 0: empty
    }

    // Four pixels side by side.
    void add_four(const uint8_t* four) {
        const __m128i colours =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(four)),
                          _mm_set1_epi32(static_cast<int>(colour_mask)));
        const __m128i run = _mm_set1_epi32(static_cast<int>(run_colour_));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(colours, run)) == 0xFFFF) {
            run_count_ += 4;
            if (run_count_ > 255 - 4) {
                end_run();
            }
            return;
        }
        end_run();
        for (int k = 0; k < 4; ++k) {
            add_one(four + 4 * k);
        }
        run_colour_ = load_pixel(four + 12) & colour_mask;
    }
    // Branch-free: on a photograph most pixels find another colour in their slot. An empty
    // slot takes any colour: its count goes from 0 to 1.
    void add_one(const uint8_t* pixel) {
        const uint32_t colour = load_pixel(pixel) & colour_mask;
        uint32_t& slot = table_[(colour * 0x9E3779B1u) >> shift_];
        const uint32_t held = slot;
        const bool same = ((held ^ colour) & colour_mask) == 0 && held < full_word;
        store_pixel(words_ + int64_t{count_} * 4, held);
        count_ += !same && held >= one_pixel;
        slot = same ? held + one_pixel : colour | one_pixel;
    }
    // Puts the pixels that add_four only counted in the table.
    void end_run() {
        if (run_count_ == 0) {
            return;
        }
        uint32_t& slot = table_[(run_colour_ * 0x9E3779B1u) >> shift_];
        const uint32_t held = slot;
        if (((held ^ run_colour_) & colour_mask) == 0 && (held >> 24) + run_count_ <= 255) {
            slot = held + run_count_ * one_pixel;
        } else {
            if (held >= one_pixel) {
                store_pixel(words_ + int64_t{count_++} * 4, held);
            }
            slot = run_colour_ | run_count_ * one_pixel;
        }
        run_count_ = 0;
    }
    // Moves the words left in the table to the words buffer; returns how many words it holds.
    int32_t finish() {
        end_run();
        for (uint64_t k = 0; k < slots_; ++k) {
            if (table_[k] >= one_pixel) {
                store_pixel(words_ + int64_t{count_++} * 4, table_[k]);
            }
        }
        return count_;
    }

  private:
    static constexpr uint32_t one_pixel = 1u << 24;
    static constexpr uint32_t full_word = 255u << 24;
    uint32_t* table_;
    uint64_t slots_;
    int shift_;
    uint8_t* words_;
    int32_t count_ = 0;
    // Pixels of run_colour_ counted and not in the table yet; the colour is that of the last
    // pixel looked at.
    uint32_t run_colour_ = 0;
    uint32_t run_count_ = 0;
};

}  // namespace

uint64_t palette_scratch_bytes(uint64_t pixel_count) {
    return (table_slots(pixel_count) + pixel_count) * 4;
}

// Counts the colours of the region's pixels that feed the palette into the scratch buffer,
// after the table; sets the tree's words there and returns how many there are.
static int32_t gather_colours(uint8_t* scratch, uint64_t width_px, const uint8_t* previous,
                              const uint8_t* pixels, const frame_region& region,
                              colour_tree& tree) {
    const uint64_t slots = table_slots(region.width * region.rows);
    tree.colours = scratch + slots * 4;
    colour_counter counter(reinterpret_cast<uint32_t*>(scratch), slots, tree.colours);
    const uint64_t start = region.first_row * width_px + region.left;
    for (uint64_t row = 0; row < region.rows; ++row) {
        const uint64_t first = (start + row * width_px) * 4;
        const uint8_t* row_pixels = pixels + first;
        const uint8_t* row_before = previous != nullptr ? previous + first : nullptr;
        if (row_before != nullptr) {
            for (uint64_t i = 0; i < region.width; ++i) {
                if (!same_colour(row_pixels + i * 4, row_before + i * 4)) {
                    counter.add_one(row_pixels + i * 4);
                }
            }
            continue;
        }
        uint64_t i = 0;
        for (; i + 4 <= region.width; i += 4) {
            counter.add_four(row_pixels + i * 4);
        }
        counter.end_run();
        for (; i < region.width; ++i) {
            counter.add_one(row_pixels + i * 4);
        }
    }
    return counter.finish();
}

// The rounded mean of the leaf's pixels; 0, 0, 0 for a leaf without pixels.
static void set_mean_colour(const colour_tree& tree, const tree_node& leaf, uint8_t* entry) {
    const uint64_t count = static_cast<uint64_t>(leaf.pixel_count);
    if (count == 0) {
        return;
    }
    uint64_t sums[3] = {0, 0, 0};
    for (int32_t i = leaf.begin; i < leaf.end; ++i) {
        const uint8_t* colour = tree.colours + int64_t{i} * 4;
        for (int c = 0; c < 3; ++c) {
            sums[c] += uint64_t{colour[c]} * colour[3];
        }
    }
    for (int c = 0; c < 3; ++c) {
        entry[c] = static_cast<uint8_t>((sums[c] + count / 2) / count);
    }
}

void build_palette(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
                   uint32_t depth, colour_tree& tree) {
    build_palette(encoder.scratch.get(), encoder.width_px, encoder.transparent_index, previous,
                  pixels, depth, whole_frame(encoder.width_px, encoder.height_px), tree);
}

namespace {

// Leaves whose splits are shared out at once, and the fewest counted colours a shared leaf
// holds: a smaller split costs less than handing it over.
constexpr int shared_splits = 32;
constexpr int32_t least_shared_colours = 2048;

struct split_batch {
    colour_tree* tree;
    int32_t nodes[shared_splits];
};

void prepare_split_job(void* context, uint32_t job, nearest_colour_grid&) {
    split_batch& batch = *static_cast<split_batch*>(context);
    prepare_split(*batch.tree, batch.nodes[job]);
}

// The palette entry of the leaf at heap position `leaf` + 1.
void set_leaf_colour(colour_tree& tree, uint32_t leaf) {
    const tree_node& node = tree.nodes[tree.heap[leaf + 1].node];
    set_mean_colour(tree, node, tree.palette[node.palette_index]);
}

void leaf_colour_job(void* context, uint32_t job, nearest_colour_grid&) {
    set_leaf_colour(*static_cast<colour_tree*>(context), job);
}

// Prepares, on the threads that share the work, the splits of the leaves near the top of the
// heap (its first positions hold the largest scores), which are split next unless the palette
// fills up first: no more of them than splits are left. Which leaves and in what order they
// are prepared changes nothing but the order of the counted colours inside a leaf.
void prepare_next_splits(colour_tree& tree, work_sharing& sharing) {
    split_batch batch{&tree, {}};
    uint32_t count = 0;
    const uint64_t splits_left = tree.colour_count - 1 - tree.heap_size;
    for (uint64_t position = 1;
         position <= tree.heap_size && count < shared_splits && count < splits_left; ++position) {
        const tree_node& leaf = tree.nodes[tree.heap[position].node];
        if (!leaf.prepared && leaf.score > 0 && leaf.end - leaf.begin >= least_shared_colours) {
            batch.nodes[count++] = tree.heap[position].node;
        }
    }
    if (count >= 2) {
        sharing.share(count, prepare_split_job, &batch, nullptr);
    }
}

}  // namespace

void build_palette(uint8_t* scratch, uint64_t width_px, uint32_t transparent_index,
                   const uint8_t* previous, const uint8_t* pixels, uint32_t depth,
                   const frame_region& region, colour_tree& tree, work_sharing* sharing) {
    tree.depth = depth;
    tree.colour_count = uint64_t{1} << depth;
    tree.node_count = 0;
    tree.heap_size = 0;
    std::memset(tree.palette, 0, sizeof tree.palette);

    make_leaf(tree, 0, gather_colours(scratch, width_px, previous, pixels, region, tree));
    while (tree.heap_size < tree.colour_count - 1 && tree.heap[1].score > 0) {
        if (sharing != nullptr && sharing->has_helpers() &&
            !tree.nodes[tree.heap[1].node].prepared) {
            prepare_next_splits(tree, *sharing);
        }
        split_leaf(tree, pop_leaf(tree));
    }

    // Leaves take indices in heap-array order, stepping over the transparent index.
    std::memset(tree.palette[transparent_index], 0, 4);
    uint32_t k = 0;
    for (uint64_t position = 1; position <= tree.heap_size; ++position) {
        const uint32_t index = k == transparent_index ? k + 1 : k;
        k = index + 1;
        tree_node& leaf = tree.nodes[tree.heap[position].node];
        leaf.palette_index = static_cast<uint8_t>(index);
        tree.leaf_of_index[index] = static_cast<uint16_t>(tree.heap[position].node);
    }
    const uint32_t leaves = static_cast<uint32_t>(tree.heap_size);
    if (sharing != nullptr) {
        sharing->share(leaves, leaf_colour_job, &tree, nullptr);
    } else {
        for (uint32_t leaf = 0; leaf < leaves; ++leaf) {
            set_leaf_colour(tree, leaf);
        }
    }
}

// Depth first, nearer child first; the farther child only when the best distance so far
// exceeds the weighted distance to the split plane.
static void search(const colour_tree& tree, int32_t node_index, const uint8_t* colour,
                   int32_t& best_distance, uint8_t& best_index) {
    const tree_node& node = tree.nodes[node_index];
    if (node.kind_and_channel & leaf_bit) {
        const uint8_t* entry = tree.palette[node.palette_index];
        int32_t distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int32_t d = int32_t{colour[c]} - entry[c];
            distance += channel_weights[c] * d * d;
        }
        if (distance < best_distance) {
            best_distance = distance;
            best_index = node.palette_index;
        }
        return;
    }
    const int channel = node.kind_and_channel & 0x7F;
    const int32_t v = colour[channel];
    const int32_t split = node.split_value;
    const bool lower_first = v < split;
    const int32_t gap = lower_first ? split - v : v - split + 1;
    const int32_t bound = channel_weights[channel] * gap * gap;
    search(tree, lower_first ? node.lower_child : node.upper_child, colour, best_distance,
           best_index);
    if (best_distance > bound) {
        search(tree, lower_first ? node.upper_child : node.lower_child, colour, best_distance,
               best_index);
    }
}

uint8_t find_nearest(const colour_tree& tree, const uint8_t* colour) {
    int32_t best_distance = 1000000;  // above any weighted distance (at most 585,225)
    uint8_t best_index = 0;
    search(tree, 0, colour, best_distance, best_index);
    return best_index;
}

// The search goes depth first, the nearer child first, and it enters every subtree that holds
// an entry at the least distance until it has found one (such a subtree's bound is at most
// that distance, and the best so far is still above it). So the answer is the one of them
// reached by going, at every node, to the nearer child when it holds one of them.
uint8_t first_reached(const colour_tree& tree, const uint8_t* colour, const uint8_t* indices,
                      int count) {
    bool holds_nearest[512] = {};
    for (int k = 0; k < count; ++k) {
        int32_t node = tree.leaf_of_index[indices[k]];
        while (!holds_nearest[node]) {
            holds_nearest[node] = true;
            node = tree.nodes[node].parent;
        }
    }
    int32_t node = 0;
    while (!(tree.nodes[node].kind_and_channel & leaf_bit)) {
        const tree_node& inner = tree.nodes[node];
        const bool lower_first = colour[inner.kind_and_channel & 0x7F] < inner.split_value;
        const int32_t nearer = lower_first ? inner.lower_child : inner.upper_child;
        node =
            holds_nearest[nearer] ? nearer : (lower_first ? inner.upper_child : inner.lower_child);
    }
    return tree.nodes[node].palette_index;
}
