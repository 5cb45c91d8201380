// Pixel arithmetic shared by the images and the output systems: packing of
// premultiplied ARGB32 words, premultiplying and un-premultiplying.
#pragma once

#include <cstdint>

namespace PixelMath {

inline uint8_t Alpha(uint32_t c) { return static_cast<uint8_t>(c >> 24); }
inline uint8_t Red(uint32_t c) { return static_cast<uint8_t>(c >> 16); }
inline uint8_t Green(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
inline uint8_t Blue(uint32_t c) { return static_cast<uint8_t>(c); }
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// round(value * alpha / 255).
uint8_t Multiply(uint8_t value, uint8_t alpha);
// The channel before premultiplying: round(value * 255 / alpha), at most
// 255; 0 for alpha 0.
uint8_t Unmultiply(uint8_t value, uint8_t alpha);

// 0xAARRGGBB (not premultiplied) to a premultiplied word and back.
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t premultiplied);

}  // namespace PixelMath
