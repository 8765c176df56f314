// The yardstick for the encoder: a slow, literal GIF writer that follows the stream layout
// and the algorithms step by step (table cleared at every start, bit-by-bit packing, the
// selection by three-way partitions, the recursive nearest-colour search), with a minimum code
// size of at least 2 and the closing clear code at the width a decoder expects. The fast
// encoder must produce the same bytes.
#pragma once

#include <cstdint>
#include <vector>

// The image data of the indices in coding order: sub-blocks and terminator, without the code
// size byte. A new table, cleared with every dictionary.
std::vector<uint8_t> reference_image_data(const std::vector<uint8_t>& indices, uint32_t depth);

class reference_gif {
  public:
    reference_gif(uint64_t width_px, uint64_t height_px);
    void add_frame(const uint8_t* pixels, uint32_t delay_cs, uint32_t depth, bool dither);
    void finish();

    std::vector<uint8_t> bytes;
    std::vector<uint8_t> displayed;  // as the encoder's: colours shown, byte 3 the last index

  private:
    uint64_t width_;
    uint64_t height_;
    bool first_frame_ = true;
    std::vector<uint8_t> scratch_;
    std::vector<int32_t> errors_;
};
