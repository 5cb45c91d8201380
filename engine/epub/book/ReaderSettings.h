// EKReaderSettings, the reader's page and text settings as a reading
// application holds them, and MapReaderSettings, the one place where they
// become the kit's layout record and paragraph overrides: the page size and
// the horizontal margin (left and right) and vertical margin (top and
// bottom) in millimetres, the base font size, the first-line indent as
// given, and override bits only for the settings that carry a value.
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
    int32_t hyphenation = 0;    // 1 to 4 a language, else none
};

// Fills the layout record and the paragraph overrides from the settings.
void MapReaderSettings(const EKReaderSettings& reader, __EKLAYOUTPARAM* layout, __EKPARAGRAPHSTYLE* paragraph);
