// Limits of the back end on what outside data may make it allocate. Both
// are process-wide settings with safe defaults; an application (or a fuzz
// target) may lower or raise them.
#pragma once

#include <cstdint>

// The most pixels one decoded image or bitmap may have (after any
// down-sampling). Decoders refuse larger images before allocating.
constexpr int64_t kDefaultImagePixelCap = int64_t(1) << 26;
int64_t GetImagePixelCap();
void SetImagePixelCap(int64_t pixels);

// The most bytes an image stream of unknown length may be copied into
// memory to learn its length; beyond it the length query fails.
constexpr int64_t kDefaultStreamCopyCap = int64_t(256) << 20;
int64_t GetStreamCopyCap();
void SetStreamCopyCap(int64_t bytes);
