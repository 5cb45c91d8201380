// The embedded font of a font unit: its names and style, where its file
// lies (a file of its own, or a font inside an embedded font cluster), and
// the font's bytes once the font unit has loaded them.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLEmbeddedFontCluster;
class CXPLFont;

struct __XPL_EMBEDDEDFONTBASEINFO {
    CUnicodeString FontName;
    CUnicodeString FamilyName;
    int32_t Italic = 0;
    int32_t Weight = 0;
};

struct __XPL_EMBEDDEDFONTFILEEX {
    int64_t BaseRef = 0;  // ID of an embedded font cluster
    int32_t Index = 0;
};

struct __XPL_EMBEDDEDFONTINFO {
    __XPL_EMBEDDEDFONTBASEINFO Base;
    CUnicodeString FontFile;
    __XPL_EMBEDDEDFONTFILEEX FontFileEx;
    CXPLEmbeddedFontCluster* Cluster = nullptr;  // not owned
    CXPLFont* Font = nullptr;                    // not owned
    bool DataLoaded = false;
    uint8_t* Data = nullptr;  // new[], owned
    int64_t DataSize = 0;

    __XPL_EMBEDDEDFONTINFO() = default;
    __XPL_EMBEDDEDFONTINFO(const __XPL_EMBEDDEDFONTINFO&) = delete;
    __XPL_EMBEDDEDFONTINFO& operator=(const __XPL_EMBEDDEDFONTINFO&) = delete;
    // Frees the bytes and the strings, never the cluster or the font.
    ~__XPL_EMBEDDEDFONTINFO() { delete[] Data; }
};
