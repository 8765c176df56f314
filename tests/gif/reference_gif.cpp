/*
 * Builds a GIF byte stream the slow, literal way. The constructor writes the header, a two-entry
 * global table and the looping extension. Each add_frame call quantises one frame, then appends
 * its control block, descriptor, local palette and LZW data, and finish writes the trailer. Each
 * frame grows a median-cut tree over the pixels to be coded, keeping leaves in a max-heap by
 * score, and names each leaf a palette index from 1 up. Index 0 stays transparent and marks pixels
 * that keep the colour already in displayed, which each frame updates for the next.
 */
#include "tests/gif/reference_gif.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// One node of the median-cut tree: begin and end bound its pixels in the scratch buffer, a colour
// below split_value on channel goes to lower, and lower and upper index nodes, valid only once
// leaf is false.
struct ref_node {
    bool leaf = true;
    int channel = 0;
    int palette_index = 0;
    int split_value = 0;
    int lower = 0;
    int upper = 0;
    int32_t begin = 0;
    int32_t end = 0;
    int64_t score = 0;
};

// px holds the pixels being divided, four bytes each, reordered in place by split; heap is a
// 1-based max-heap of (score, node index) with a placeholder in slot 0, so heap.size() - 1 counts
// the leaves; palette byte 3 stays zero.
struct ref_tree {
    uint8_t* px = nullptr;
    std::vector<ref_node> nodes;
    std::vector<std::pair<int64_t, int>> heap = std::vector<std::pair<int64_t, int>>(1);
    uint8_t palette[256][4] = {};
    uint32_t colours = 0;

    int value(int32_t position, int channel) const { return px[position * 4 + channel]; }
    void swap_pixels(int32_t a, int32_t b) {
        for (int k = 0; k < 4; ++k) {
            std::swap(px[a * 4 + k], px[b * 4 + k]);
        }
    }
};

// Picks the channel with the widest range over [begin, end): green wins a tie with either other
// channel, and blue wins a red-blue tie. The score is that range times the pixel count. Example:
// ranges r 40, g 40, b 10 choose green, and 12 pixels score 480. An empty range scores 0, so it is
// never split.
int make_leaf(ref_tree& tree, int32_t begin, int32_t end) {
    int lowest[3] = {255, 255, 255};
    int highest[3] = {0, 0, 0};
    for (int32_t i = begin; i < end; ++i) {
        for (int c = 0; c < 3; ++c) {
            lowest[c] = std::min(lowest[c], tree.value(i, c));
            highest[c] = std::max(highest[c], tree.value(i, c));
        }
    }
    const int r = highest[0] - lowest[0];
    const int g = highest[1] - lowest[1];
    const int b = highest[2] - lowest[2];
    ref_node node;
    node.channel = 1;
    if (b > g) {
        node.channel = 2;
    }
    if (r > b && r > g) {
        node.channel = 0;
    }
    node.begin = begin;
    node.end = end;
    node.score = int64_t{std::max(r, std::max(g, b))} * (end - begin);
    tree.nodes.push_back(node);
    const int index = static_cast<int>(tree.nodes.size()) - 1;

    tree.heap.emplace_back(node.score, index);
    size_t at = tree.heap.size() - 1;
    // Sift up: at / 2 is the parent, and the loop stops at the root or once the parent scores at
    // least as much.
    while (at > 1 && tree.heap[at / 2].first < tree.heap[at].first) {
        std::swap(tree.heap[at / 2], tree.heap[at]);
        at /= 2;
    }
    return index;
}

// Returns the top leaf's node index; the last entry sinks from the root past any larger child and
// is written back only if entries remain, as popping the sole leaf leaves just the placeholder.
int pop_top(ref_tree& tree) {
    const int top = tree.heap[1].second;
    const std::pair<int64_t, int> moved = tree.heap.back();
    tree.heap.pop_back();
    const size_t size = tree.heap.size() - 1;
    size_t at = 1;
    while (2 * at <= size) {
        size_t child = 2 * at;
        if (child + 1 <= size && tree.heap[child + 1].first > tree.heap[child].first) {
            child = child + 1;
        }
        if (moved.first >= tree.heap[child].first) {
            break;
        }
        tree.heap[at] = tree.heap[child];
        at = child;
    }
    if (size >= 1) {
        tree.heap[at] = moved;
    }
    return top;
}

// Quickselect toward the median of the leaf's chosen channel; afterwards every pixel before s is
// below split_value on channel c and every one from s on is at or above it, the rule nearest
// relies on.
void split(ref_tree& tree, int index) {
    const int c = tree.nodes[index].channel;
    const int32_t begin = tree.nodes[index].begin;
    const int32_t end = tree.nodes[index].end;
    const int32_t m = begin + (end - begin) / 2;
    int32_t lo = begin;
    int32_t hi = end;
    int32_t s = -1;
    int split_value = 0;
    // Each round moves the middle of [lo, hi) to lo as pivot p, partitions into below p [lo, lt),
    // equal [lt, gt) and above [gt, hi), and keeps only the part holding m.
    while (lo < hi - 1) {
        tree.swap_pixels(lo, lo + (hi - lo) / 2);
        const int p = tree.value(lo, c);
        int32_t lt = lo;
        int32_t gt = hi;
        int32_t i = lo + 1;
        while (i < gt) {
            const int x = tree.value(i, c);
            if (x < p) {
                tree.swap_pixels(i, lt);
                ++lt;
                ++i;
            } else if (x > p) {
                --gt;
                tree.swap_pixels(i, gt);
            } else {
                ++i;
            }
        }
        split_value = p;
        if (m < lt) {
            hi = lt;
        } else if (m >= gt) {
            lo = gt;
        } else {
            // m lies in the run equal to p, so the cut goes at one end of that run, never through
            // it: lt with split_value p, or gt with p + 1 so the run stays in lower, avoiding an
            // empty half where possible. Example: begin 0, end 10, m 5, run [4, 7): 5 - 4 <= 7 -
            // 5, so s is 4.
            if (lt != begin && (m - lt) <= (gt - m)) {
                s = lt;
            } else if (gt != end) {
                s = gt;
                split_value = p + 1;
            } else {
                s = lt;
            }
            break;
        }
    }
    // The range narrowed to one position: everything before m is smaller than its value and
    // everything after at least as large, so m itself is the cut.
    if (s < 0) {
        s = m;
        split_value = tree.value(m, c);
    }
    // Both leaves are made before node is taken by reference, since make_leaf pushes into nodes
    // and may move its storage.
    const int lower = make_leaf(tree, begin, s);
    const int upper = make_leaf(tree, s, end);
    ref_node& node = tree.nodes[index];
    node.split_value = split_value;
    node.lower = lower;
    node.upper = upper;
    node.leaf = false;
}

bool same_rgb(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Compacts into scratch all pixels, or with previous only those whose RGB differs from it, and
// divides them into at most 2^depth - 1 leaves.
void build(ref_tree& tree, const uint8_t* previous, const uint8_t* pixels, uint64_t count,
           uint32_t depth, std::vector<uint8_t>& scratch) {
    tree.colours = 1u << depth;
    int32_t n = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (previous == nullptr || !same_rgb(pixels + i * 4, previous + i * 4)) {
            std::memcpy(&scratch[n * 4], pixels + i * 4, 4);
            ++n;
        }
    }
    tree.px = scratch.data();
    make_leaf(tree, 0, n);
    // A best score of 0 means no leaf holds two different colours; with n of 0 the empty root
    // stays the only leaf, and depth 1 allows no splits at all.
    while (tree.heap.size() - 1 < tree.colours - 1) {
        if (tree.heap[1].first <= 0) {
            break;
        }
        split(tree, pop_top(tree));
    }
    // Leaves take indices 1, 2, 3 ... in heap order, each entry the rounded mean of its pixels:
    // 10, 11 and 13 give (34 + 1) / 3 = 11; an empty leaf gets black.
    int k = 0;
    for (size_t j = 1; j < tree.heap.size(); ++j) {
        const int index = k == 0 ? 1 : k;
        k = index + 1;
        ref_node& leaf = tree.nodes[tree.heap[j].second];
        leaf.palette_index = index;
        const uint64_t pixels_in_leaf = static_cast<uint64_t>(leaf.end - leaf.begin);
        for (int c = 0; c < 3; ++c) {
            uint64_t sum = 0;
            for (int32_t i = leaf.begin; i < leaf.end; ++i) {
                sum += tree.value(i, c);
            }
            tree.palette[index][c] =
                pixels_in_leaf == 0
                    ? 0
                    : static_cast<uint8_t>((sum + pixels_in_leaf / 2) / pixels_in_leaf);
        }
    }
}

// Branch-and-bound search with weights 2, 4 and 3 for red, green and blue: it descends first into
// the child holding colour and visits the other only if the squared gap to the split could still
// beat best. Upper values are at least sv and lower ones at most sv - 1, hence sv - v and v - sv +
// 1. A strict comparison keeps the first of equal leaves.
void nearest(const ref_tree& tree, int index, const uint8_t* colour, int& best, int& result) {
    static const int weight[3] = {2, 4, 3};
    const ref_node& node = tree.nodes[index];
    if (node.leaf) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = colour[c] - tree.palette[node.palette_index][c];
            distance += weight[c] * d * d;
        }
        if (distance < best) {
            best = distance;
            result = node.palette_index;
        }
        return;
    }
    const int v = colour[node.channel];
    const int sv = node.split_value;
    if (v < sv) {
        nearest(tree, node.lower, colour, best, result);
        if (best > weight[node.channel] * (sv - v) * (sv - v)) {
            nearest(tree, node.upper, colour, best, result);
        }
    } else {
        nearest(tree, node.upper, colour, best, result);
        if (best > weight[node.channel] * (v - sv + 1) * (v - sv + 1)) {
            nearest(tree, node.lower, colour, best, result);
        }
    }
}

int find(const ref_tree& tree, const uint8_t* colour) {
    // 1000000 exceeds the largest distance, 9 × 255 × 255 = 585225, so the first leaf reached
    // always sets result.
    int best = 1000000;
    int result = -1;
    nearest(tree, 0, colour, best, result);
    return result;
}

// Bits least significant first, a byte at a time, sub-blocks of 255.
struct ref_bits {
    std::vector<uint8_t>& out;
    int position = 0;
    uint8_t partial = 0;
    std::vector<uint8_t> block;

    // Appends the low n bits of code, lowest first; each eighth bit completes a byte, and each 255
    // bytes leave as one sub-block behind its length byte.
    void emit(uint32_t code, uint32_t n) {
        for (uint32_t bit = 0; bit < n; ++bit) {
            partial = static_cast<uint8_t>(partial | ((code >> bit) & 1) << position);
            ++position;
            if (position == 8) {
                block.push_back(partial);
                partial = 0;
                position = 0;
                if (block.size() == 255) {
                    out.push_back(255);
                    out.insert(out.end(), block.begin(), block.end());
                    block.clear();
                }
            }
        }
    }
    // Pads the partial byte with zero bits, writes any remaining short sub-block, then the
    // zero-length block ending the image data; called once, after the last emit.
    void flush() {
        if (position > 0) {
            block.push_back(partial);
        }
        if (!block.empty()) {
            out.push_back(static_cast<uint8_t>(block.size()));
            out.insert(out.end(), block.begin(), block.end());
        }
        out.push_back(0);
    }
};

// Low 16 bits, little-endian; higher bits are dropped.
void put16(std::vector<uint8_t>& out, uint64_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

// table maps a prefix code and the next index to the longer string's code, 0 meaning absent, which
// works as assigned codes start above the end code; code size is at least 2, so depth 1 still has
// clear 4 and end 5.
std::vector<uint8_t> reference_image_data(const std::vector<uint8_t>& indices, uint32_t depth) {
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> table(4096 * 256);
    const uint32_t code_size = std::max(depth, 2u);
    const uint32_t clear = 1u << code_size;
    ref_bits bits{bytes, 0, 0, {}};
    // s is the current code width, last the highest code in use.
    uint32_t s = code_size + 1;
    uint32_t last = clear + 1;
    bits.emit(clear, s);
    int64_t current = -1;
    for (const uint32_t k : indices) {
        if (current < 0) {
            current = k;
        } else if (table[current * 256 + k] != 0) {
            current = table[current * 256 + k];
        } else {
            bits.emit(static_cast<uint32_t>(current), s);
            ++last;
            table[current * 256 + k] = static_cast<uint16_t>(last);
            // The width grows once the newest code reaches 2^s: with code size 2, adding code 8
            // moves s from 3 to 4.
            if (last >= (1u << s)) {
                ++s;
            }
            // At 4095 the table is full: a clear goes out at the current width and table, width
            // and last start over.
            if (last == 4095) {
                bits.emit(clear, s);
                std::fill(table.begin(), table.end(), 0);
                s = code_size + 1;
                last = clear + 1;
            }
            current = k;
        }
    }
    bits.emit(static_cast<uint32_t>(current), s);
    // The clear takes the width the decoder reaches after adding its own next code: s 3 and last 7
    // give 4 bits, never above 12; the end code follows at the reset width.
    bits.emit(clear, (last + 1 >= (1u << s) && s < 12) ? s + 1 : s);
    bits.emit(clear + 1, code_size + 1);
    bits.flush();
    return bytes;
}

// Signature, screen size, a two-entry black global table (flag set, size field 0), then the
// NETSCAPE2.0 extension with loop count 0, read by decoders as looping for ever.
reference_gif::reference_gif(uint64_t width_px, uint64_t height_px)
    : displayed(width_px * height_px * 4),
      width_(width_px),
      height_(height_px),
      scratch_(width_px * height_px * 4) {
    const uint8_t header[] = {'G', 'I', 'F', '8', '9', 'a'};
    bytes.assign(header, header + 6);
    put16(bytes, width_px);
    put16(bytes, height_px);
    const uint8_t rest[] = {0xF0, 0,    0,   0,   0,   0,   0,   0,   0,   0x21,
                            0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                            '2',  '.',  '0', 3,   1,   0,   0,   0};
    bytes.insert(bytes.end(), rest, rest + sizeof rest);
}

void reference_gif::add_frame(const uint8_t* pixels, uint32_t delay_cs, uint32_t depth,
                              bool dither) {
    const uint64_t count = width_ * height_;
    // The first frame has nothing on screen to keep.
    const uint8_t* previous = first_frame_ ? nullptr : displayed.data();
    ref_tree tree;
    build(tree, dither ? nullptr : previous, pixels, count, depth, scratch_);

    if (!dither) {
        for (uint64_t i = 0; i < count; ++i) {
            uint8_t* shown = &displayed[i * 4];
            if (previous != nullptr && same_rgb(pixels + i * 4, previous + i * 4)) {
                shown[3] = 0;
            } else {
                const int x = find(tree, pixels + i * 4);
                // memcpy brings the palette's zero byte 3 along, so the index is written after it.
                std::memcpy(shown, tree.palette[x], 4);
                shown[3] = static_cast<uint8_t>(x);
            }
        }
    } else {
        // Errors are in 1/256 of a level, reset each frame and clamped to ±65536 before use.
        errors_.assign(count * 4, 0);
        const int64_t w = static_cast<int64_t>(width_);
        for (uint64_t i = 0; i < count; ++i) {
            int v[3];
            uint8_t q[3];
            for (int c = 0; c < 3; ++c) {
                const int carried = std::min(65536, std::max(-65536, errors_[i * 4 + c]));
                v[c] = pixels[i * 4 + c] * 256 + carried;
                // 100 with a carried 200 gives v 25800 and q (25800 + 127) / 256 = 101.
                q[c] = static_cast<uint8_t>(std::min(255, std::max(0, (v[c] + 127) / 256)));
            }
            uint8_t* shown = &displayed[i * 4];
            // A quantised colour already on screen is coded transparent and passes no error on.
            if (previous != nullptr && same_rgb(q, previous + i * 4)) {
                shown[0] = q[0];
                shown[1] = q[1];
                shown[2] = q[2];
                shown[3] = 0;
                continue;
            }
            const int x = find(tree, q);
            std::memcpy(shown, tree.palette[x], 4);
            shown[3] = static_cast<uint8_t>(x);
            // Shares 6, 3, 4 and 1 sixteenths go to offsets 1, w - 1, w and w + 1 in flat pixel
            // order, dropped past the last pixel.
            const int64_t targets[4] = {1, w - 1, w, w + 1};
            const int shares[4] = {6, 3, 4, 1};
            for (int t = 0; t < 4; ++t) {
                const uint64_t j = i + static_cast<uint64_t>(targets[t]);
                if (j < count) {
                    for (int c = 0; c < 3; ++c) {
                        const int e = v[c] - tree.palette[x][c] * 256;
                        errors_[j * 4 + c] += e * shares[t] / 16;
                    }
                }
            }
        }
    }

    // Packed byte 5 sets disposal 1 and the transparency flag, followed by the delay and
    // transparent index 0.
    const uint8_t control[] = {0x21, 0xF9, 0x04, 0x05};
    bytes.insert(bytes.end(), control, control + 4);
    put16(bytes, delay_cs);
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(0x2C);
    put16(bytes, 0);
    put16(bytes, 0);
    put16(bytes, width_);
    put16(bytes, height_);
    // Local table flag with 2^depth entries, not interlaced.
    bytes.push_back(static_cast<uint8_t>(0x80 + depth - 1));
    for (uint32_t index = 0; index < (1u << depth); ++index) {
        for (int c = 0; c < 3; ++c) {
            bytes.push_back(index == 0 ? 0 : tree.palette[index][c]);
        }
    }

    bytes.push_back(static_cast<uint8_t>(std::max(depth, 2u)));
    std::vector<uint8_t> indices;
    // The last stored row is coded first, as the image's top row; indices come from displayed byte
    // 3.
    for (uint64_t row = height_; row-- > 0;) {
        for (uint64_t col = 0; col < width_; ++col) {
            indices.push_back(displayed[(row * width_ + col) * 4 + 3]);
        }
    }
    const std::vector<uint8_t> data = reference_image_data(indices, depth);
    bytes.insert(bytes.end(), data.begin(), data.end());
    first_frame_ = false;
}

void reference_gif::finish() {
    bytes.push_back(0x3B);
}
