// find_nearest's answers without searching the tree for every pixel.
//
// Colour space is cut into 32 × 32 × 32 cells of 8 levels per channel, grouped in 8 × 8 × 8
// blocks of 32 levels. The first time in a frame that a colour falls in a cell (or block),
// the cell gets the list of leaves that can be nearest to some colour in it, taken from its
// block's list (the block's from all leaves):
//  - T is the smallest, over the leaves, of the largest weighted distance from the leaf's
//    entry to a colour of the box; a leaf stays when its smallest distance to the box is at
//    most T;
//  - of those, a leaf goes when another one is strictly nearer to every colour of the box.
// Every leaf at the least distance from any colour of the box is on the list. So when one
// listed leaf is strictly nearest, it is find_nearest's answer; when several are equally
// near, find_nearest's search order decides, and the tree is searched. A cell keeps a list of
// up to eight leaves in itself, and a longer one, up to 64 (where the palette is dense), in a
// pool shared by the frame's cells; the list is measured four leaves at a time. A list longer
// than that, or one the full pool cannot take, leaves the cell to the tree search.
#pragma once

#include <cstdint>

#include <xmmintrin.h>  // SSE, present on every x86-64

#include "gif/colour_tree.h"
#include "gif/gif_writer_cb.h"
#include "gif/pixel_word.h"
#include "gif/sink_block.h"

class nearest_colour_grid {
  public:
    static constexpr uint32_t default_pool_entries = 65536;
    // pool_entries: room for the long lists of one frame, in leaves.
    void obtain(GifWriterCb& sink, uint32_t pool_entries = default_pool_entries) {
        cells_.obtain(sink, cell_count);
        blocks_.obtain(sink, block_count);
        pool_.obtain(sink, pool_entries);
        pool_size_ = pool_entries;
    }
    // Forgets every list; the tree's palette is the one to search from now on.
    void start_frame(const colour_tree& tree);
    // Makes the list of the cell of each colour (red, green, blue, a spare byte) of `pixels`
    // now, so that finding them later costs no list: work another thread may do ahead.
    void fill_cells(const uint8_t* pixels, uint64_t count);
    // Makes the lists, for this frame's palette, of the cells the frame before on this grid
    // looked up: a dithered frame's levels stray from its source colours into much the same
    // cells as the frame before's did.
    void fill_cells_used_before();
    // Asks the memory for the cell of a colour to be looked up soon.
    void prefetch(uint32_t colour) const {
        _mm_prefetch(reinterpret_cast<const char*>(cells_.get() + cell_key(colour)), _MM_HINT_T0);
    }
    // The nearest entry to a colour (red | green << 8 | blue << 16) as red | green << 8 |
    // blue << 16 | palette index << 24. The colour stays in a register: the dithering's
    // chain from pixel to pixel runs through this.
    uint32_t find_entry(const colour_tree& tree, uint32_t colour) {
        cell& c = cells_.get()[cell_key(colour)];
        if (c.stamp != stamp_) {
            fill_cell(c, colour);
        }
        if (c.count <= max_inline) {
            return nearest_inline(tree, c, colour);
        }
        if (c.entries[0] != no_room) {
            return nearest_pooled(tree, pool_.get() + c.entries[0], c.count, colour);
        }
        return tree_entry(tree, colour);
    }
    // A palette index's entry in find_entry's form.
    static uint32_t palette_entry(const colour_tree& tree, uint8_t index) {
        return (load_pixel(tree.palette[index]) & colour_mask) | uint32_t{index} << 24;
    }
    uint8_t find(const colour_tree& tree, const uint8_t* colour) {
        const uint32_t word =
            colour[0] | colour[1] << 8 | colour[2] << 16;  // byte 3 may not be there
        return static_cast<uint8_t>(find_entry(tree, word) >> 24);
    }

  private:
    static constexpr uint32_t cell_count = 32 * 32 * 32;
    static constexpr uint32_t block_count = 8 * 8 * 8;
    static constexpr uint32_t max_inline = 8;   // lists kept in the cell itself
    static constexpr uint32_t max_listed = 64;  // longer lists are not kept: the tree is searched
    static constexpr uint32_t no_room = UINT32_MAX;  // a long list the pool had no room for
    // The stamp, the count and the first entries come first: a short list, the usual one,
    // then mostly lies in one cache line.
    struct cell {
        uint32_t stamp;  // the frame whose list this is; another stamp: no list yet
        uint32_t count;
        // Up to eight listed leaves: red | green << 8 | blue << 16 of the entry | palette index
        // << 24; for a longer list, [0] is where it starts in the pool (or no_room).
        uint32_t entries[max_inline];
    };
    struct leaf_list {
        int count;
        uint8_t leaves[256];  // leaf numbers: places in leaf_colour_
    };
    struct block {
        uint32_t stamp;
        leaf_list list;
    };

    // The cell of a colour: 5 bits of each channel (byte 3 is not looked at).
    static uint32_t cell_key(uint32_t colour) {
        return (colour >> 3 & 31) << 10 | (colour >> 11 & 31) << 5 | (colour >> 19 & 31);
    }
    void fill_cell(cell& c, uint32_t colour);
    static uint32_t tree_entry(const colour_tree& tree, uint32_t colour);
    void narrow(const int32_t* low, int32_t size, const leaf_list& from, leaf_list& to) const;
    // The strictly nearest of the listed leaves, or the tree's answer when several are
    // equally near: of a list in the cell, or of `count` entries in the pool.
    static uint32_t nearest_inline(const colour_tree& tree, const cell& c, uint32_t colour);
    static uint32_t nearest_pooled(const colour_tree& tree, const uint32_t* entries, uint32_t count,
                                   uint32_t colour);

    sink_block<cell> cells_;     // owned, zero-filled by the sink
    sink_block<block> blocks_;   // owned, zero-filled by the sink
    sink_block<uint32_t> pool_;  // owned: the long lists of this frame, as cell entries
    uint32_t pool_size_ = 0;     // entries pool_ holds
    uint32_t pool_used_ = 0;     // taken this frame
    uint32_t stamp_ = 0;
    leaf_list all_leaves_ = {};
    int32_t leaf_colour_[255][3] = {};  // red, green, blue of each leaf's entry
    uint8_t leaf_index_[255] = {};
};
