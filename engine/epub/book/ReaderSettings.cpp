/*
 * Translates pixel-based reader settings into the millimetre-based layout record and a set of
 * paragraph overrides. Each target is optional and is filled on its own. Out-of-range choices fall
 * back to a default, while sizes that are not positive leave the record's own value standing.
 */
#include "epub/book/ReaderSettings.h"

void MapReaderSettings(const EKReaderSettings& reader, __EKLAYOUTPARAM* layout, __EKPARAGRAPHSTYLE* paragraph,
                       EKReaderFontList* fonts)
{
    // A resolution of 0 counts as 96, which also avoids a division by zero. At 96, a page 600
    // pixels wide becomes 600 * 25.4 / 96 = 158.75 mm.
    const double dpi = reader.dpi ? double(reader.dpi) : 96.0;
    const auto mm = [dpi](double pixels) { return pixels * 25.4 / dpi; };
    if (layout) {
        const __DK_BOX box{0, 0, mm(reader.pageWidth), mm(reader.pageHeight)};
        __EKMARGIN margins;
        margins.left = margins.right = mm(reader.marginX);
        margins.top = margins.bottom = mm(reader.marginY);
        layout->portraitBox = box;
        layout->portraitMargins = margins;
        layout->landscapeBox = box;
        layout->landscapeMargins = margins;
        layout->orientation = 0;
        layout->marginRule = reader.marginRule >= 0 && reader.marginRule <= 3 ? reader.marginRule : 1;
        layout->resolution = reader.dpi ? reader.dpi : 96;
        if (reader.fontSize > 0)
            layout->baseFontSize = reader.fontSize;
        layout->hyphenationLanguage = reader.hyphenation >= 1 && reader.hyphenation <= 4 ? reader.hyphenation : 0;
        if (reader.scale > 0)
            layout->scale = reader.scale;
        // The record points into the caller's list, and a single missing name leaves both of its
        // fonts unchanged.
        if (fonts && reader.latinFontName && reader.gbFontName) {
            fonts->entries[0] = __EKFONTFORCHARSET{reader.latinFontName, 0, kEKGenericNone};
            fonts->entries[1] = __EKFONTFORCHARSET{reader.gbFontName, 134, kEKGenericNone};
            layout->fonts = fonts->entries;
            layout->fontCount = 2;
        }
    }
    if (paragraph) {
        // Bits from an earlier mapping are cleared, so a field whose bit is not set again may
        // still hold an old value.
        paragraph->overrides = 0;
        if (reader.lineSpace <= kEKNoSpacingOverride) {
            paragraph->lineGap = reader.lineSpace;
            paragraph->overrides |= kEKOverrideLineGap;
        }
        if (reader.paraSpace <= kEKNoSpacingOverride) {
            paragraph->paragraphSpacing = reader.paraSpace;
            paragraph->overrides |= kEKOverrideParagraphSpacing;
        }
        if (reader.firstLineIndent >= 0) {
            paragraph->firstLineIndent = reader.firstLineIndent;
            paragraph->overrides |= kEKOverrideIndent;
        }
        // Indexed by the reader's setting: 1 (right) becomes 3 and 2 (centre) stays 2.
        static const int32_t kAlignments[] = {1, 3, 2, 4};
        if (reader.textAlign >= 0 && reader.textAlign <= 3) {
            paragraph->alignment = kAlignments[reader.textAlign];
            paragraph->overrides |= kEKOverrideAlignment;
        }
    }
}

// MapReaderSettings does not call this; it takes its hyphenation field as a layout code already.
int32_t EKHyphenationCodeOfSetting(int32_t setting)
{
    switch (setting) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}
