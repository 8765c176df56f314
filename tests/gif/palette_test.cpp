#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gif/colour_tree.h"
#include "gif/frame_mapping.h"
#include "gif/gif_encoder.h"
#include "gif/nearest_colour.h"
#include "gif/work_sharing.h"
#include "tests/gif/memory_sink.h"
#include "tests/gif/test_frames.h"

namespace {

std::vector<uint8_t> pixels_of(const std::vector<std::vector<uint8_t>>& colours) {
    std::vector<uint8_t> pixels;
    for (const std::vector<uint8_t>& c : colours) {
        pixels.insert(pixels.end(), {c[0], c[1], c[2], 0});
    }
    return pixels;
}

// Counted colours of one pixel each.
std::vector<uint8_t> single_colours(const std::vector<std::vector<uint8_t>>& colours) {
    std::vector<uint8_t> words;
    for (const std::vector<uint8_t>& c : colours) {
        words.insert(words.end(), {c[0], c[1], c[2], 1});
    }
    return words;
}

std::vector<int> channel_values(const colour_tree& tree, const tree_node& node, int channel) {
    std::vector<int> values;
    for (int32_t i = node.begin; i < node.end; ++i) {
        values.push_back(tree.colours[i * 4 + channel]);
    }
    std::sort(values.begin(), values.end());
    return values;
}

// An encoder for frames of width × height whose pixels go to a memory sink.
struct encoder_fixture {
    memory_sink sink;
    gif_encoder encoder;
    encoder_fixture(uint64_t width, uint64_t height) {
        EXPECT_TRUE(start_stream(encoder, sink, width, height));
    }
};

}  // namespace

TEST(colour_tree, the_split_channel_and_its_ties) {
    struct channel_case {
        uint8_t red, green, blue;  // ranges, against a black pixel
        uint8_t channel;
    };
    const channel_case cases[] = {
        {10, 10, 10, 1},  // all equal: green
        {10, 10, 5, 1},   // red and green equal above blue: green
        {10, 5, 10, 2},   // red and blue equal above green: blue
        {5, 5, 10, 2},   {10, 5, 5, 0}, {5, 10, 5, 1}, {9, 5, 10, 2}, {10, 9, 9, 0},
    };
    for (const channel_case& c : cases) {
        std::vector<uint8_t> words = single_colours({{0, 0, 0}, {c.red, c.green, c.blue}});
        colour_tree tree;
        tree.colours = words.data();
        const int32_t root = make_leaf(tree, 0, 2);
        EXPECT_EQ(tree.nodes[root].kind_and_channel, leaf_bit | c.channel)
            << int{c.red} << " " << int{c.green} << " " << int{c.blue};
        EXPECT_EQ(tree.nodes[root].score, 2 * std::max({c.red, c.green, c.blue}));
    }
    colour_tree tree;
    EXPECT_EQ(tree.nodes[make_leaf(tree, 0, 0)].score, 0);  // empty: ranges of -255
}

TEST(colour_tree, the_median_split_keeps_runs_whole) {
    struct split_case {
        std::vector<uint8_t> greens;
        int32_t cut;  // first position of the upper child
        uint8_t split_value;
        std::vector<int> lower;
    };
    const split_case cases[] = {
        // m = 2 falls in the run of 5s: lt = 1, gt = 4, m - lt = 1 <= gt - m = 2.
        {{1, 5, 5, 5, 9}, 1, 5, {1}},
        {{9, 5, 1, 5, 5}, 1, 5, {1}},
        // The run starts the node: it goes down, split value 6.
        {{5, 5, 5, 9}, 3, 6, {5, 5, 5}},
        // m - lt = 2 > gt - m = 1: the run goes down.
        {{1, 5, 5, 5, 9, 9}, 4, 6, {1, 5, 5, 5}},
        // m - lt = gt - m = 2: the tie keeps the run up.
        {{1, 5, 5, 5, 5, 9}, 1, 5, {1}},
        // The run ends the node: it stays up.
        {{1, 5, 5, 5}, 1, 5, {1}},
        // Distinct values: the median itself starts the upper child.
        {{4, 1, 5, 2, 3}, 2, 3, {1, 2}},
        {{200, 7}, 1, 200, {7}},
    };
    for (const split_case& c : cases) {
        std::vector<uint8_t> words;
        for (uint8_t g : c.greens) {
            words.insert(words.end(), {77, g, 33, 1});
        }
        colour_tree tree;
        tree.colours = words.data();
        const int32_t root = make_leaf(tree, 0, static_cast<int32_t>(c.greens.size()));
        split_leaf(tree, root);
        const tree_node& node = tree.nodes[root];
        const tree_node& lower = tree.nodes[node.lower_child];
        const tree_node& upper = tree.nodes[node.upper_child];
        EXPECT_EQ(node.kind_and_channel, 1);  // no longer a leaf; green kept
        EXPECT_EQ(node.split_value, c.split_value);
        EXPECT_EQ(lower.begin, 0);
        EXPECT_EQ(lower.end, c.cut);
        EXPECT_EQ(upper.begin, c.cut);
        EXPECT_EQ(upper.end, static_cast<int32_t>(c.greens.size()));
        EXPECT_EQ(channel_values(tree, lower, 1), c.lower);
        std::vector<int> all(c.greens.begin(), c.greens.end());
        std::sort(all.begin(), all.end());
        std::vector<int> upper_values(all.begin() + c.cut, all.end());
        EXPECT_EQ(channel_values(tree, upper, 1), upper_values);
        EXPECT_EQ(channel_values(tree, upper, 0), std::vector<int>(upper_values.size(), 77));
    }
}

TEST(colour_tree, palettes_of_edge_frames) {
    const std::vector<uint8_t> two =
        pixels_of({{9, 200, 3}, {250, 1, 2}, {9, 200, 3}, {250, 1, 2}});
    {  // Two colours at depth 8: one split, entries 1 and 2 exact, the rest zero.
        encoder_fixture f(2, 2);
        colour_tree tree;
        build_palette(f.encoder, nullptr, two.data(), 8, tree);
        EXPECT_EQ(tree.heap_size, 2u);
        EXPECT_EQ(tree.node_count, 3);
        std::vector<uint8_t> entries(&tree.palette[0][0], &tree.palette[0][0] + 256 * 4);
        std::vector<uint8_t> expected(256 * 4, 0);
        // Split on red (range 241); the lower child (red 9) gets index 1.
        expected[4] = 9, expected[5] = 200, expected[6] = 3;
        expected[8] = 250, expected[9] = 1, expected[10] = 2;
        EXPECT_EQ(entries, expected);
    }
    {  // Nothing changed: the root is empty, not split, and entry 1 is black.
        encoder_fixture f(2, 2);
        colour_tree tree;
        build_palette(f.encoder, two.data(), two.data(), 8, tree);
        EXPECT_EQ(tree.heap_size, 1u);
        EXPECT_EQ(tree.nodes[0].pixel_count, 0);
        EXPECT_EQ(tree.palette[1][0] + tree.palette[1][1] + tree.palette[1][2], 0);
    }
    {  // Depth 1: never split; entry 1 is the rounded mean (half rounds up).
        encoder_fixture f(4, 1);
        const std::vector<uint8_t> four =
            pixels_of({{0, 0, 10}, {0, 0, 20}, {1, 0, 30}, {1, 1, 41}});
        colour_tree tree;
        build_palette(f.encoder, nullptr, four.data(), 1, tree);
        EXPECT_EQ(tree.heap_size, 1u);
        EXPECT_EQ(tree.palette[1][0], 1);   // (2 + 2) / 4
        EXPECT_EQ(tree.palette[1][1], 0);   // (1 + 2) / 4
        EXPECT_EQ(tree.palette[1][2], 25);  // (101 + 2) / 4
    }
    {  // Only pixels that differ from the previous picture feed the palette.
        encoder_fixture f(2, 2);
        const std::vector<uint8_t> previous =
            pixels_of({{9, 200, 3}, {0, 0, 0}, {9, 200, 3}, {0, 0, 0}});
        colour_tree tree;
        build_palette(f.encoder, previous.data(), two.data(), 1, tree);
        EXPECT_EQ(tree.nodes[0].pixel_count, 2);
        EXPECT_EQ(tree.palette[1][0], 250);
    }
}

TEST(colour_tree, a_colour_counts_as_its_pixels) {
    // 601 pixels of one colour, more than one word holds, then 100 alternating between two: a
    // width that is no multiple of four.
    const std::vector<uint8_t> a = {200, 10, 10}, b = {0, 90, 0}, c = {0, 0, 250};
    const int n = 701;
    std::vector<std::vector<uint8_t>> runs(601, a);
    for (int i = 0; i < 100; ++i) {
        runs.push_back(i % 2 == 0 ? b : c);
    }
    // The same pixels in another order.
    std::vector<std::vector<uint8_t>> spread;
    for (int i = 0; i < n; ++i) {
        spread.push_back(i < 200 ? (i % 2 == 0 ? a : (i % 4 == 1 ? b : c)) : a);
    }
    for (const uint32_t depth : {1u, 2u, 8u}) {
        encoder_fixture f(n, 1);
        colour_tree from_runs;
        build_palette(f.encoder, nullptr, pixels_of(runs).data(), depth, from_runs);
        EXPECT_EQ(from_runs.nodes[0].pixel_count, n);
        EXPECT_LT(from_runs.nodes[0].end, 20);  // words of counted colours, not one per pixel
        colour_tree from_spread;
        build_palette(f.encoder, nullptr, pixels_of(spread).data(), depth, from_spread);
        EXPECT_EQ(std::memcmp(from_runs.palette, from_spread.palette, sizeof from_runs.palette), 0)
            << "depth " << depth;
        if (depth == 1) {  // the mean weighs each colour by its pixels
            EXPECT_EQ(from_runs.palette[1][0], (601 * 200 + n / 2) / n);
            EXPECT_EQ(from_runs.palette[1][1], (601 * 10 + 50 * 90 + n / 2) / n);
            EXPECT_EQ(from_runs.palette[1][2], (601 * 10 + 50 * 250 + n / 2) / n);
        }
    }
}

TEST(colour_tree, large_frames_do_not_overflow_the_score) {
    // 8,425,472 pixels: 255 × that count is beyond 32 bits.
    const uint64_t width = 4096, height = 2057;
    encoder_fixture f(width, height);
    std::vector<uint8_t> pixels(width * height * 4, 0);
    std::fill(pixels.begin(), pixels.begin() + pixels.size() / 2, 255);
    colour_tree tree;
    build_palette(f.encoder, nullptr, pixels.data(), 8, tree);
    ASSERT_EQ(tree.heap_size, 2u);
    EXPECT_EQ(tree.nodes[0].score, int64_t{255} * width * height);
    EXPECT_EQ(tree.palette[1][1], 0);
    EXPECT_EQ(tree.palette[2][1], 255);
}

TEST(colour_tree, equally_near_entries_go_to_the_one_searched_first) {
    struct nearest_case {
        std::vector<std::vector<uint8_t>> leaves;
        std::vector<uint8_t> colour;
        uint8_t index;
    };
    const nearest_case cases[] = {
        // Green 0 and 2 split at 2: green 1 looks below first.
        {{{0, 0, 0}, {0, 2, 0}}, {0, 1, 0}, 1},
        // Green 0 and 4 split at 4: (6, 4, 0) looks above first, and both are 72 away.
        {{{4, 0, 0}, {0, 4, 0}}, {6, 4, 0}, 2},
        {{{4, 0, 0}, {0, 4, 0}}, {4, 0, 0}, 1},
        {{{4, 0, 0}, {0, 4, 0}}, {0, 255, 0}, 2},
    };
    for (const nearest_case& c : cases) {
        encoder_fixture f(2, 1);
        const std::vector<uint8_t> pixels = pixels_of(c.leaves);
        colour_tree tree;
        build_palette(f.encoder, nullptr, pixels.data(), 8, tree);
        ASSERT_EQ(tree.heap_size, 2u);
        EXPECT_EQ(find_nearest(tree, c.colour.data()), c.index)
            << int{c.colour[0]} << " " << int{c.colour[1]} << " " << int{c.colour[2]};
    }
}

TEST(dithering, error_shares_truncate_towards_zero) {
    struct share_case {
        int32_t error, sixteenths, share;
    };
    const share_case cases[] = {{-1, 1, 0},   {-15, 1, 0},         {-16, 1, -1}, {-17, 1, -1},
                                {-17, 6, -6}, {17, 6, 6},          {-3, 3, 0},   {-6, 3, -1},
                                {256, 4, 64}, {-130816, 6, -49056}};
    const int32_t neighbour_of[7] = {-1, 3, -1, 1, 2, -1, 0};  // share of 1, 3, 4, 6 sixteenths
    for (const share_case& c : cases) {
        // The same error in each channel's lane, another in the spare lane.
        const error_shares shares = share_error(_mm_setr_epi32(c.error, c.error, c.error, 99));
        int32_t lanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes),
                         shares.sixteenths[neighbour_of[c.sixteenths]]);
        for (int lane = 0; lane < 3; ++lane) {
            EXPECT_EQ(lanes[lane], c.share) << c.error << " " << c.sixteenths << " lane " << lane;
        }
    }
}

TEST(dithering, exact_colours_stay_and_what_is_shown_passes_nothing_on) {
    const uint64_t w = 5, h = 4;
    const std::vector<uint8_t> a = {40, 90, 160}, b = {220, 30, 10};
    std::vector<uint8_t> first, second;
    for (uint64_t i = 0; i < w * h; ++i) {
        first.insert(first.end(), {a[0], a[1], a[2], 0});
        // The last row in memory (the top of the picture) changes to b; errors travel only
        // to later pixels, so none reaches an a.
        const std::vector<uint8_t>& c = i >= w * (h - 1) ? b : a;
        second.insert(second.end(), {c[0], c[1], c[2], 0});
    }
    encoder_fixture f(w, h);
    add_frame(f.encoder, first.data(), 1, 8, true);
    const uint8_t* shown = f.encoder.displayed.get();
    const uint8_t* indices = f.encoder.indices.get();
    for (uint64_t i = 0; i < w * h; ++i) {  // a palette colour: no error, exact
        EXPECT_EQ(std::vector<uint8_t>(shown + i * 4, shown + i * 4 + 3), a) << i;
        EXPECT_EQ(indices[i], 1);
    }
    // Depth 1: the one entry is the mean of a and b, far from a. Every a is already on screen:
    // transparent, and had it passed its error on, the next a would have moved.
    add_frame(f.encoder, second.data(), 1, 1, true);
    for (uint64_t i = 0; i < w * (h - 1); ++i) {
        EXPECT_EQ(indices[i], 0) << i;
        EXPECT_EQ(std::vector<uint8_t>(shown + i * 4, shown + i * 4 + 3), a) << i;
    }
    EXPECT_EQ(indices[w * (h - 1)], 1);
}

TEST(nearest_colour_grid, gives_the_tree_search_answer_for_every_colour_tried) {
    struct palette_case {
        std::string name;
        std::vector<uint8_t> pixels;
        uint32_t depth;
        std::vector<uint8_t> region_low;  // every colour of a 40-level cube from here is tried
    };
    std::vector<palette_case> cases;
    {  // A photo's palette: dense where the photo is.
        const uint32_t w = 160, h = 120;
        std::vector<uint8_t> pixels(w * h * 4);
        for (uint32_t i = 0; i < w * h; ++i) {
            const uint32_t x = i % w, y = i / w;
            const uint32_t noise = (i * 2654435761u) >> 8;
            pixels[i * 4] = static_cast<uint8_t>(40 + x + noise % 17);
            pixels[i * 4 + 1] = static_cast<uint8_t>(30 + y + (noise >> 8) % 13);
            pixels[i * 4 + 2] = static_cast<uint8_t>(200 - (x + y) / 2 + (noise >> 16) % 11);
        }
        cases.push_back({"photo", pixels, 8, {60, 50, 110}});
    }
    {  // 255 colours crowded into a 12-level cube: cells list more leaves than they keep.
        std::vector<uint8_t> pixels;
        for (uint32_t k = 0; k < 255; ++k) {
            pixels.insert(pixels.end(), {static_cast<uint8_t>(100 + k % 12),
                                         static_cast<uint8_t>(100 + (k / 12) % 12),
                                         static_cast<uint8_t>(100 + k / 144 * 7), 0});
        }
        cases.push_back({"crowded", pixels, 8, {85, 85, 85}});
    }
    {  // Entries two levels apart: every colour between two of them is a tie.
        std::vector<uint8_t> pixels;
        for (uint32_t k = 0; k < 64; ++k) {
            pixels.insert(pixels.end(), {static_cast<uint8_t>(120 + 2 * (k % 4)),
                                         static_cast<uint8_t>(120 + 2 * (k / 4 % 4)),
                                         static_cast<uint8_t>(120 + 2 * (k / 16)), 0});
        }
        cases.push_back({"ties", pixels, 7, {105, 105, 105}});
    }
    cases.push_back({"one entry", {10, 20, 30, 0, 200, 100, 0, 0}, 1, {0, 0, 0}});

    for (const palette_case& c : cases) {
        const uint64_t count = c.pixels.size() / 4;
        memory_sink sink;
        gif_encoder encoder;
        ASSERT_TRUE(start_stream(encoder, sink, count, 1));
        colour_tree tree;
        build_palette(encoder, nullptr, c.pixels.data(), c.depth, tree);
        // A pool too small for more than a few long lists leaves the other cells to the tree.
        for (const uint32_t pool_entries : {nearest_colour_grid::default_pool_entries, 40u}) {
            nearest_colour_grid grid;
            grid.obtain(sink, pool_entries);
            grid.start_frame(tree);
            int mismatches = 0;
            auto check = [&](int r, int g, int b) {
                const uint8_t colour[3] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                           static_cast<uint8_t>(b)};
                mismatches += grid.find(tree, colour) != find_nearest(tree, colour);
            };
            for (int r = 0; r < 40; ++r) {
                for (int g = 0; g < 40; ++g) {
                    for (int b = 0; b < 40; ++b) {
                        check(c.region_low[0] + r, c.region_low[1] + g, c.region_low[2] + b);
                    }
                }
            }
            for (int r = 0; r < 256; r += 5) {
                for (int g = 2; g < 256; g += 5) {
                    for (int b = 4; b < 256; b += 5) {
                        check(r, g, b);
                    }
                }
            }
            EXPECT_EQ(mismatches, 0) << c.name << ", pool of " << pool_entries;
        }
    }
}

TEST(colour_tree, shared_splits_and_means_make_the_same_palette_in_any_order) {
    // Large leaves are split ahead in batches when the work is shared; the jobs may run in any
    // order. Last first here, against no sharing at all.
    struct last_first final : work_sharing {
        explicit last_first(nearest_colour_grid& g) : grid(g) {}
        bool has_helpers() const override { return true; }
        void share(uint32_t count, shared_job job, void* context, const colour_tree*) override {
            jobs += count;
            for (uint32_t k = count; k-- > 0;) {
                job(context, k, grid);
            }
        }
        nearest_colour_grid& grid;
        uint32_t jobs = 0;
    };
    const uint32_t w = 400, h = 300;
    const frame_pixels photo = photo_frame(w, h, 4);
    for (uint32_t depth : {2u, 5u, 8u}) {
        encoder_fixture plain(w, h), shared(w, h);
        colour_tree alone, in_jobs;
        build_palette(plain.encoder, nullptr, photo.data(), depth, alone);
        last_first sharing(shared.encoder.nearest);
        build_palette(shared.encoder.scratch.get(), w, 0, nullptr, photo.data(), depth,
                      whole_frame(w, h), in_jobs, &sharing);
        EXPECT_GT(sharing.jobs, 2u) << depth;  // split batches as well as the leaves' means
        EXPECT_EQ(std::memcmp(alone.palette, in_jobs.palette, sizeof alone.palette), 0) << depth;
        EXPECT_EQ(alone.heap_size, in_jobs.heap_size) << depth;
        for (uint64_t position = 1; position <= alone.heap_size; ++position) {
            const tree_node& a = alone.nodes[alone.heap[position].node];
            const tree_node& b = in_jobs.nodes[in_jobs.heap[position].node];
            EXPECT_EQ(a.begin, b.begin);
            EXPECT_EQ(a.end, b.end);
            EXPECT_EQ(a.palette_index, b.palette_index);
        }
    }
}
