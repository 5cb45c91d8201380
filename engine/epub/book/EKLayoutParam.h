// The records through which the reader's settings reach an EPUB book and its
// layout: the layout settings with page boxes, margins, fonts and sizes, the
// fonts per charset, the reader's paragraph overrides, text colours, and the
// book's font records and times.
#pragma once

#include <cstdint>
#include <memory>

#include "epub/package/EpubPackage.h"
#include "foundation/DKTypes.h"

// Page margins in millimetres.
struct __EKMARGIN {
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;
};

// Generic families of a font entry.
enum : int32_t {
    kEKGenericNone = 0,
    kEKGenericSerif = 1,
    kEKGenericSansSerif = 2,
    kEKGenericMonospace = 3,
    kEKGenericCursive = 4,
    kEKGenericFantasy = 5,
};

// A font for a charset (0, 128, 130, 134 or 136), or the font that stands for
// a generic family in that charset.
struct __EKFONTFORCHARSET {
    const wchar_t* fontName = nullptr;
    int32_t charset = 0;
    int32_t genericFamily = kEKGenericNone;
};

// The layout settings; the defaults are a new book's.
struct __EKLAYOUTPARAM {
    __DK_BOX portraitBox{0.0, 0.0, 600.0, 800.0};    // orientation 0, millimetres
    __EKMARGIN portraitMargins;
    __DK_BOX landscapeBox{0.0, 0.0, 800.0, 600.0};   // orientation 1
    __EKMARGIN landscapeMargins;
    int32_t marginRule = 2;           // 0 the book's, 1 the page's, 2 the larger, 3 the smaller
    int32_t orientation = 0;          // 1 selects the landscape box and margins
    const __EKFONTFORCHARSET* fonts = nullptr;
    uint32_t fontCount = 0;
    double baseFontSize = 10.0;       // points
    double maxFontSize = 0.0;         // points; 0 no limit
    uint32_t resolution = 96;         // dots per inch
    double scale = 1.0;
    uint32_t layoutOption = 2;
    int32_t hyphenationLanguage = 1;
    uint32_t pageCacheSize = 3;
};

// Override bits of the reader's paragraph style.
enum : int32_t {
    kEKOverrideLineGap = 1,
    kEKOverrideParagraphSpacing = 2,
    kEKOverrideIndent = 4,
    kEKOverrideAlignment = 8,
};

struct __EKPARAGRAPHSTYLE {
    bool spareHeadings = true;
    bool joinBrokenParagraphs = false;
    int32_t overrides = 0;
    double lineGap = 1.0;
    double paragraphSpacing = 0.5;
    double firstLineIndent = 2.0;
    int32_t alignment = 1;
};

// A colour the reader forces on text.
struct EKTextColor {
    int32_t alpha = 255;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// A kit colour value: kind 2 while set, then the four components.
struct EKColorValue {
    int32_t kind = 0;
    int32_t alpha = 255;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// Seconds spent opening, parsing and laying out chapters, and a spare.
struct EKBookTimes {
    double open = 0.0;
    double parse = 0.0;
    double layout = 0.0;
    double spare = 0.0;
};

// A font of the book: a family by name, or a web font whose bytes the book
// holds.
struct EKFontRecord {
    int64_t id = 0;
    bool embedded = false;
    std::unique_ptr<EKResourceData> embeddedData;
    CUnicodeString familyName;
    int32_t weight = 400;
    int32_t style = 1;
};
