// Unsigned integers read from and written to bytes in little- or big-endian
// order: pointer forms for callers that have already checked the room, and
// span forms that check the bounds themselves and fail instead of reading or
// writing past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// ---- Pointer forms: p must hold the integer's width in bytes ---------------

inline uint16_t EosGetLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t EosGetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint16_t EosGetBE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t EosGetBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The width low bytes of a little-endian integer, width from 0 to 8.
inline uint64_t EosGetLE(const uint8_t* p, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

inline void EosPutLE16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void EosPutLE32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Writes the width low bytes of value, least significant first, width from
// 0 to 8; the higher bytes of value are dropped.
inline void EosPutLE(uint8_t* p, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// ---- Span forms: false, with *out or the bytes untouched, when the integer
// at offset would pass the end ------------------------------------------------

// Whether width bytes at offset lie inside a run of size bytes (no overflow).
inline bool EosBytesFit(size_t size, size_t offset, size_t width)
{
    return offset <= size && width <= size - offset;
}

inline bool EosReadLE16(std::span<const uint8_t> bytes, size_t offset, uint16_t* out)
{
    if (!EosBytesFit(bytes.size(), offset, 2))
        return false;
    *out = EosGetLE16(bytes.data() + offset);
    return true;
}

inline bool EosReadLE32(std::span<const uint8_t> bytes, size_t offset, uint32_t* out)
{
    if (!EosBytesFit(bytes.size(), offset, 4))
        return false;
    *out = EosGetLE32(bytes.data() + offset);
    return true;
}

inline bool EosReadBE16(std::span<const uint8_t> bytes, size_t offset, uint16_t* out)
{
    if (!EosBytesFit(bytes.size(), offset, 2))
        return false;
    *out = EosGetBE16(bytes.data() + offset);
    return true;
}

inline bool EosReadBE32(std::span<const uint8_t> bytes, size_t offset, uint32_t* out)
{
    if (!EosBytesFit(bytes.size(), offset, 4))
        return false;
    *out = EosGetBE32(bytes.data() + offset);
    return true;
}
