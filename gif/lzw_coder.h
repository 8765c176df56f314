// LZW coding of one frame's palette indices into GIF image data.
//
// What write_image_data produces, after the frame writer's code size byte:
//
//   per sub-block   1 byte    length n, 1..255 (every sub-block but the last holds 255)
//                   n bytes   codes, each packed least significant bit first, across bytes
//   1 byte          0x00      block terminator
//
// The code stream: clear code, data codes, then the pending string's code, a clear code and
// the end code, then zero bits up to a byte boundary. With m the minimum code size (the
// palette depth, but at least 2): clear code 2^m, end code 2^m + 1, codes start m + 1 bits
// wide, grow by a bit right after code 2^s has been assigned at width s, and never pass 12
// bits: once code 4095 has been assigned a clear code of 12 bits starts a new dictionary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/gif_writer_cb.h"
#include "gif/sink_block.h"

// GIF allows no minimum code size below 2, so a two-colour frame is coded as a four-colour one.
uint32_t lzw_minimum_code_size(uint32_t depth);

// The string table: the code of each string (prefix code, next index) the coder has made, in
// an open-addressed hash table of 8192 slots (32 KiB, so each step's lookup stays in the
// nearest cache; at most 3838 strings per dictionary keep it under half full). A slot holds
// prefix << 20 | index << 12 | code, or 0 when empty (no string's code is 0).
//
// Beside the table, each prefix code remembers the last string made from it (the index and
// the code): a string that goes on as it went on last time, as a picture's rows of like
// colours make it, is found there without the table.
//
// It also keeps the codes of the strings made only of index 0 (the transparent index, which
// unchanged pixels get, so its runs are long): a string of n zeros is stored only as the
// string of n - 1 zeros and one more, so the dictionary holds those of 1 .. some longest n.
class lzw_dictionary {
  public:
    static constexpr uint32_t slot_count = 8192;
    void obtain(GifWriterCb& sink) {
        slots_.obtain(sink, slot_count);
        last_child_.obtain(sink, code_count);
    }
    void start_new();
    // The code of string (prefix, index), or 0 when the dictionary has none.
    uint32_t find(uint32_t prefix, uint32_t index) {
        uint32_t& last = last_child_.get()[prefix];
        if (last >> 12 == index + 1) {
            return last & 0xFFF;
        }
        const uint32_t code = find_in_table(prefix, index);
        if (code != 0) {
            last = (index + 1) << 12 | code;
        }
        return code;
    }
    // Stores a string find() does not know.
    void store(uint32_t prefix, uint32_t index, uint32_t code) {
        const uint32_t key = prefix << 8 | index;
        uint32_t* slots = slots_.get();
        uint32_t at = missed_at_;
        // Slots only fill until start_new, so when the slot a miss of this key ended at is
        // still empty, the key's probe reaches no earlier empty slot.
        if (key != missed_key_ || slots[at] != 0) {
            at = first_slot(prefix, index);
            while (slots[at] != 0) {
                at = (at + 1) & (slot_count - 1);
            }
        }
        slots[at] = key << 12 | code;
        last_child_.get()[prefix] = (index + 1) << 12 | code;
        if (index == 0 && prefix == zero_run_codes_[longest_zero_run_]) {
            zero_run_codes_[++longest_zero_run_] = static_cast<uint16_t>(code);
        }
    }
    uint32_t longest_zero_run() const { return longest_zero_run_; }
    // The code of the string of n zeros, n = 1 .. longest_zero_run().
    uint32_t zero_run_code(uint32_t n) const { return zero_run_codes_[n]; }

  private:
    static constexpr uint32_t code_count = 4096;
    // A miss remembers its key and the empty slot it ended at, where store then puts that
    // string without probing again.
    uint32_t find_in_table(uint32_t prefix, uint32_t index) {
        const uint32_t key = prefix << 8 | index;
        const uint32_t* slots = slots_.get();
        for (uint32_t at = first_slot(prefix, index);; at = (at + 1) & (slot_count - 1)) {
            const uint32_t slot = slots[at];
            if (slot >> 12 == key) {
                return slot & 0xFFF;
            }
            if (slot == 0) {
                missed_key_ = key;
                missed_at_ = at;
                return 0;
            }
        }
    }
    // Fibonacci hashing: the top 13 bits of the key times 2^32 / golden ratio. Keys that
    // differ only in a few low bits (a prefix code and the next, as a run of one index makes
    // them) land far apart, so runs do not pile up in one stretch of slots.
    static uint32_t first_slot(uint32_t prefix, uint32_t index) {
        return ((prefix << 8 | index) * 0x9E3779B1u) >> 19;
    }

    sink_block<uint32_t> slots_;       // owned, zero-filled by the sink
    sink_block<uint32_t> last_child_;  // owned: per prefix code (index + 1) << 12 | code, or 0
    uint32_t missed_key_ = UINT32_MAX;  // no key is all ones
    uint32_t missed_at_ = 0;
    uint32_t longest_zero_run_ = 1;
    uint16_t zero_run_codes_[4097] = {};  // [1] is 0: the one-index string is its own code
};

// Codes waiting to become bytes, and the sub-block being filled.
struct bit_packer {
    uint64_t bits = 0;        // pending bits, the oldest in the least significant place
    uint32_t bit_count = 0;   // 0..7 between calls
    uint32_t block_size = 0;  // bytes in block, 0..254 between calls
    uint8_t block[255] = {};
};

// Appends the low `width_bits` bits of code, least significant first; each sub-block that
// fills up goes to the sink as its length byte 0xFF and its 255 bytes.
void emit_code(bit_packer& packer, GifWriterCb& sink, uint32_t code, uint32_t width_bits);

// Codes the palette indices of an image of one byte per pixel, rows bottom-up in memory (the
// top row is coded first, each row left to right), then writes the sub-blocks and the block
// terminator. `indices` is the image's first byte in memory (its bottom-left pixel), rows
// row_bytes apart, so the image may be a rectangle of a larger one; width_px × height_px is at
// least 1; the codes are sized for a colour table of 2^table_bits entries.
void write_image_data(GifWriterCb& sink, lzw_dictionary& dictionary, const uint8_t* indices,
                      uint64_t row_bytes, uint64_t width_px, uint64_t height_px,
                      uint32_t table_bits);
