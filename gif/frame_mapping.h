// Turning a frame's pixels into palette indices (the encoder's index plane), while the
// displayed colours follow what a viewer will show. A pixel whose colour on screen would not
// change gets the transparent index.
#pragma once

#include <cstdint>

#include <emmintrin.h>  // SSE2, present on every x86-64

#include "gif/colour_tree.h"
#include "gif/frame_region.h"

class gif_encoder;
class nearest_colour_grid;
class work_sharing;

// The parts of an error (1/256 of a level, one 32-bit lane per channel) that go to the four
// neighbours: error × 6, 3, 4 and 1 sixteenths in 32-bit arithmetic, each divided by 16
// truncating towards zero (so -1 × 1 / 16 is 0, not -1).
struct error_shares {
    __m128i sixteenths[4];  // 6, 3, 4, 1
};
error_shares share_error(__m128i error);

// Each pixel of the region takes its nearest palette entry, into the frame-sized plane
// `indices`, or the transparent index when `previous` (a frame-sized buffer such as the
// displayed image, or null on the first frame) already shows its colour; a pixel that takes
// an entry is shown in its colour from now on. Pixels outside are not touched.
// The rows go out in bands through `sharing`: each is mapped with the answers of its thread's
// grid.
void map_frame(gif_encoder& encoder, work_sharing& sharing, const uint8_t* previous,
               const uint8_t* pixels, const colour_tree& tree, const frame_region& region,
               uint8_t* indices);

// The whole frame with error diffusion: the part of each pixel's quantisation error that the
// weights 6, 3, 4 and 1 sixteenths keep goes on to the pixels at linear offsets +1, +W - 1,
// +W and +W + 1 of the buffer (whose rows run bottom-up, so errors move towards the top).
// `prepared`, when given, is a grid already started on the tree (and perhaps filled for the
// frame's colours ahead, on another thread); otherwise the encoder's grid is started.
void dither_frame(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
                  const colour_tree& tree, nearest_colour_grid* prepared, uint8_t* indices);

// Error diffusion on a rectangle of changed pixels (the compact stream's frames):
//  - a pixel whose source colour equals the source encoded before (`encoded_source`, null on
//    the first frame) is left as it is shown, with the transparent index; it takes no error
//    and passes none on, so no error reaches a pixel that is not coded;
//  - every other pixel is dithered as dither_frame does it, towards the neighbours at +1 in
//    its row and -1, 0, +1 in the next row of the buffer, with the same weights; a pixel whose
//    dithered colour is already on screen (`previous`) also gets the transparent index and
//    passes nothing on;
//  - a share that would leave the rectangle is dropped, at its sides too (unlike the linear
//    offsets above, which carry the right edge's error to the next row's left edge).
void dither_changed_region(gif_encoder& encoder, const uint8_t* previous,
                           const uint8_t* encoded_source, const uint8_t* pixels,
                           const colour_tree& tree, const frame_region& region, uint8_t* indices);
