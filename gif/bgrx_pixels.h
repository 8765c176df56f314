// Frame files hold pixels as the screen gives them (blue, green, red, x); the encoder takes
// red, green, blue, 0.
#pragma once

#include <cstddef>
#include <cstdint>

// Turns byte_count / 4 pixels from blue, green, red, x into red, green, blue, 0 in place.
void bgrx_to_rgb0(uint8_t* pixels, size_t byte_count);
