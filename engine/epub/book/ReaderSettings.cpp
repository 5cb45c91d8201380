#include "epub/book/ReaderSettings.h"

void MapReaderSettings(const EKReaderSettings& reader, __EKLAYOUTPARAM* layout, __EKPARAGRAPHSTYLE* paragraph)
{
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
        layout->marginRule = 1;
        layout->resolution = reader.dpi ? reader.dpi : 96;
        if (reader.fontSize > 0)
            layout->baseFontSize = reader.fontSize;
        layout->hyphenationLanguage = reader.hyphenation >= 1 && reader.hyphenation <= 4 ? reader.hyphenation : 0;
    }
    if (paragraph) {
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
        static const int32_t kAlignments[] = {1, 3, 2, 4};
        if (reader.textAlign >= 0 && reader.textAlign <= 3) {
            paragraph->alignment = kAlignments[reader.textAlign];
            paragraph->overrides |= kEKOverrideAlignment;
        }
    }
}
