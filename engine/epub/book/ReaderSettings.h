// EKReaderSettings, the reader's page and text settings as a reading
// application holds them, and MapReaderSettings, the one place where they
// become the kit's layout record and paragraph overrides: the page size and
// the horizontal margin (left and right) and vertical margin (top and
// bottom) in millimetres, the base font size, the scale, the two default
// fonts, the first-line indent as given, and override bits only for the
// settings that carry a value.
#pragma once

#include <cstdint>

#include "epub/book/EKLayoutParam.h"

// Spacing values above this mean "no override".
inline constexpr double kEKNoSpacingOverride = 50.0;

struct EKReaderSettings {
    int32_t pageWidth = 600;    // pixels
    int32_t pageHeight = 800;
    int32_t marginX = 20;       // pixels, left and right
    int32_t marginY = 20;       // pixels, top and bottom
    uint32_t dpi = 96;
    double fontSize = 12.0;     // points
    double lineSpace = 100.0;   // line gap; above 50 no override
    double paraSpace = 100.0;   // paragraph spacing; above 50 no override
    double firstLineIndent = -1.0;  // em; negative no override
    int32_t textAlign = -1;     // 0 left, 1 right, 2 centre, 3 justified; others no override
    int32_t hyphenation = 0;    // the layout's code: 2 English, 3 German, 4 traditional German; else none
    double scale = 1.0;         // the text scale; not above 0 keeps the record's
    // How the page margins combine with the body's own, as the layout
    // record's rule: 0 the body's, 1 the page's (the reader's), 2 the
    // larger, 3 the smaller; any other value is 1.
    int32_t marginRule = 1;
    // The fonts of Latin (charset 0) and Chinese (charset 134) text, by the
    // names they are registered under with the kit; both or neither.
    const wchar_t* latinFontName = nullptr;
    const wchar_t* gbFontName = nullptr;
};

// Room for the two default fonts a layout record names; it must outlive the
// record's use.
struct EKReaderFontList {
    __EKFONTFORCHARSET entries[2];
};

// Fills the layout record and the paragraph overrides from the settings.
// With a font list and both font names, the record names the two fonts
// through the list; otherwise its fonts stay as they were.
void MapReaderSettings(const EKReaderSettings& reader, __EKLAYOUTPARAM* layout, __EKPARAGRAPHSTYLE* paragraph,
                       EKReaderFontList* fonts = nullptr);

// The layout's hyphenation code of a reader's hyphenation setting: 0 none,
// 1 English, 2 German; any other setting hyphenates nothing.
int32_t EKHyphenationCodeOfSetting(int32_t setting);
