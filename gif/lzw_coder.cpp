#include "gif/lzw_coder.h"

#include <algorithm>
#include <cstring>

uint32_t lzw_minimum_code_size(uint32_t depth) {
    return depth < 2 ? 2 : depth;
}

void lzw_dictionary::start_new() {
    std::memset(slots_.get(), 0, slot_count * sizeof(uint32_t));
    std::memset(last_child_.get(), 0, code_count * sizeof(uint32_t));
    longest_zero_run_ = 1;
    missed_key_ = UINT32_MAX;
}

static void write_sub_block(bit_packer& packer, GifWriterCb& sink) {
    write_byte(sink, static_cast<uint8_t>(packer.block_size));
    sink.write(packer.block, packer.block_size);
    packer.block_size = 0;
}

void emit_code(bit_packer& packer, GifWriterCb& sink, uint32_t code, uint32_t width_bits) {
    packer.bits |= uint64_t{code} << packer.bit_count;
    packer.bit_count += width_bits;
    while (packer.bit_count >= 8) {
        packer.block[packer.block_size++] = static_cast<uint8_t>(packer.bits);
        packer.bits >>= 8;
        packer.bit_count -= 8;
        if (packer.block_size == 255) {
            write_sub_block(packer, sink);
        }
    }
}

// The last partial byte, zero-padded, then whatever the sub-block holds, then the terminator.
static void flush_bits(bit_packer& packer, GifWriterCb& sink) {
    if (packer.bit_count > 0) {
        packer.block[packer.block_size++] = static_cast<uint8_t>(packer.bits);
        packer.bits = 0;
        packer.bit_count = 0;
    }
    if (packer.block_size > 0) {
        write_sub_block(packer, sink);
    }
    write_byte(sink, 0x00);
}

namespace {

// One frame's code stream while it is being made.
class string_coder {
  public:
    string_coder(GifWriterCb& sink, lzw_dictionary& dictionary, uint32_t table_bits, uint32_t first)
        : sink_(sink),
          dictionary_(dictionary),
          minimum_size_(lzw_minimum_code_size(table_bits)),
          clear_code_(1u << minimum_size_),
          end_code_(clear_code_ + 1) {
        restart();
        emit_code(packer_, sink_, clear_code_, width_bits_);
        current_ = first;
        zero_run_ = first == 0 ? 1 : 0;
    }

    // `count` indices 0 after a current string made only of zeros. The dictionary holds the
    // strings of 1 .. longest zeros, so the walk from one to the next is a jump, and only the
    // strings it ends cost work: the same codes as taking the zeros one by one.
    void add_zeros(uint64_t count) {
        while (count > 0) {
            const uint64_t step =
                std::min<uint64_t>(count, dictionary_.longest_zero_run() - zero_run_);
            zero_run_ += static_cast<uint32_t>(step);
            count -= step;
            current_ = dictionary_.zero_run_code(zero_run_);
            if (count > 0) {
                end_string(0);  // no longer string of zeros yet: this zero starts a new one
                --count;
            }
        }
    }

    // The indices x .. width - 1 of a row, each as the string so far and one more index; the
    // steps that only make the current string longer keep it in a register.
    void add_row(const uint8_t* indices, uint64_t x, uint64_t width) {
        while (x < width) {
            uint32_t index = indices[x];
            if (index == 0 && zero_run_ > 0) {
                uint64_t end = x + 1;
                while (end < width && indices[end] == 0) {
                    ++end;
                }
                add_zeros(end - x);
                x = end;
                continue;
            }
            uint32_t longer = dictionary_.find(current_, index);
            if (longer != 0) {
                zero_run_ = 0;  // a string of zeros followed by a zero goes to add_zeros
                uint32_t current = current_;
                do {
                    current = longer;
                    if (++x == width) {
                        current_ = current;
                        return;
                    }
                    index = indices[x];
                    longer = dictionary_.find(current, index);
                } while (longer != 0);
                current_ = current;
            }
            end_string(index);
            ++x;
        }
    }

    // The pending string's code, the closing clear code and the end code; then the last
    // partial byte and sub-block, and the terminator.
    void finish() {
        emit_code(packer_, sink_, current_, width_bits_);
        // Reading that last code, a decoder makes the entry this coder made last (L); its next
        // free code is then L + 1, and when that reaches 2^s it widens its codes before it
        // reads on. So the closing clear code goes out at the width the decoder then expects.
        const bool decoder_widens = last_code_ + 1 >= (1u << width_bits_) && width_bits_ < 12;
        emit_code(packer_, sink_, clear_code_, decoder_widens ? width_bits_ + 1 : width_bits_);
        emit_code(packer_, sink_, end_code_, minimum_size_ + 1);
        flush_bits(packer_, sink_);
    }

  private:
    void restart() {
        dictionary_.start_new();
        width_bits_ = minimum_size_ + 1;
        last_code_ = end_code_;
    }

    // The current string followed by index is unknown: send the string's code, give the
    // longer string the next code, and start a new string at index.
    void end_string(uint32_t index) {
        emit_code(packer_, sink_, current_, width_bits_);
        ++last_code_;
        dictionary_.store(current_, index, last_code_);
        if (last_code_ >= (1u << width_bits_)) {
            ++width_bits_;
        }
        if (last_code_ == 4095) {  // table full: clear code at 12 bits, new dictionary
            emit_code(packer_, sink_, clear_code_, width_bits_);
            restart();
        }
        current_ = index;
        zero_run_ = index == 0 ? 1 : 0;
    }

    GifWriterCb& sink_;
    lzw_dictionary& dictionary_;
    bit_packer packer_;
    const uint32_t minimum_size_;
    const uint32_t clear_code_;
    const uint32_t end_code_;
    uint32_t width_bits_ = 0;  // code width s
    uint32_t last_code_ = 0;   // last assigned code L
    uint32_t current_ = 0;     // code of the current string
    uint32_t zero_run_ = 0;    // its length when it holds only index 0, else 0
};

}  // namespace

void write_image_data(GifWriterCb& sink, lzw_dictionary& dictionary, const uint8_t* indices,
                      uint64_t row_bytes, uint64_t width_px, uint64_t height_px,
                      uint32_t table_bits) {
    // The top row of the picture is the last row in memory. Its first index starts the
    // current string; every later index either extends it or ends it.
    const uint8_t* top_row = indices + (height_px - 1) * row_bytes;
    string_coder coder(sink, dictionary, table_bits, top_row[0]);
    uint64_t x = 1;
    for (uint64_t row = height_px; row-- > 0; x = 0) {
        coder.add_row(indices + row * row_bytes, x, width_px);
    }
    coder.finish();
}
