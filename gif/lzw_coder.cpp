#include "gif/lzw_coder.h"

#include <cstring>

uint32_t lzw_minimum_code_size(uint32_t depth) {
    return depth < 2 ? 2 : depth;
}

void lzw_dictionary::start_new() {
    if (stamp_ == 15) {
        std::memset(entries_.get(), 0, entry_count * sizeof(uint16_t));
        stamp_ = 0;
    }
    ++stamp_;
}

static void write_byte(GifWriterCb& sink, uint8_t value) {
    sink.write(&value, 1);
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

void write_image_data(GifWriterCb& sink, lzw_dictionary& dictionary, const uint8_t* image,
                      uint64_t width_px, uint64_t height_px, uint32_t depth) {
    const uint32_t minimum_size = lzw_minimum_code_size(depth);
    const uint32_t clear_code = 1u << minimum_size;
    const uint32_t end_code = clear_code + 1;
    bit_packer packer;
    uint32_t width_bits = minimum_size + 1;  // code width s
    uint32_t last_code = end_code;           // last assigned code L
    dictionary.start_new();
    emit_code(packer, sink, clear_code, width_bits);

    // The top row of the picture is the last row in memory. Its first index starts the
    // current string; every later index either extends it or ends it.
    const uint64_t row_bytes = width_px * 4;
    uint32_t current = image[(height_px - 1) * row_bytes + 3];
    uint64_t x = 1;
    for (uint64_t row = height_px; row-- > 0; x = 0) {
        const uint8_t* indices = image + row * row_bytes + 3;
        for (; x < width_px; ++x) {
            const uint32_t index = indices[x * 4];
            const uint32_t longer = dictionary.find(current, index);
            if (longer != 0) {
                current = longer;
                continue;
            }
            emit_code(packer, sink, current, width_bits);
            ++last_code;
            dictionary.store(current, index, last_code);
            if (last_code >= (1u << width_bits)) {
                ++width_bits;
            }
            if (last_code == 4095) {  // table full: clear code at 12 bits, new dictionary
                emit_code(packer, sink, clear_code, width_bits);
                dictionary.start_new();
                width_bits = minimum_size + 1;
                last_code = end_code;
            }
            current = index;
        }
    }

    emit_code(packer, sink, current, width_bits);
    // Reading that last code, a decoder makes the entry this coder made last (L); its next free
    // code is then L + 1, and when that reaches 2^s it widens its codes before it reads on. So
    // the closing clear code goes out at the width the decoder then expects.
    const bool decoder_widens = last_code + 1 >= (1u << width_bits) && width_bits < 12;
    emit_code(packer, sink, clear_code, decoder_widens ? width_bits + 1 : width_bits);
    emit_code(packer, sink, end_code, minimum_size + 1);
    flush_bits(packer, sink);
}
