// What several filters share inside the library.
#pragma once

#include "filter/Header/Filter.h"

#include <cstdint>

namespace filtercommon {

// A decoder's result is an int, so a call never delivers more than this.
constexpr uint32_t kMaxDelivery = 0x7FFFFFFF;

// The whitespace the text filters skip: NUL, TAB, LF, FF, CR and space.
inline bool IsWhitespace(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Hands the bytes to the write callback; true when it took all of them.
inline bool WriteAll(FilterWriteProc write, void* opaque, const uint8_t* data, uint32_t size)
{
    uint32_t written = 0;
    write(opaque, data, size, &written);
    return written == size;
}

}  // namespace filtercommon
