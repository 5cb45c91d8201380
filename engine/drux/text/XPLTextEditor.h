// The editor of a text unit: the kit's editing operations, which keep the
// unit's measurements current (or defer them between BeginUpdate and
// EndUpdate), the writer of the "Text" element, the move into another
// document, and two document-wide services: replacing a character in all
// text and reporting which characters and glyphs the text uses of its font.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/text/XEKText.h"

#include <cstdint>

class CXPLText;

// Result codes of the editor's call sites.
enum : int {
    kXPLTextEditorNoTextCode = 21580110,
    kXPLTextEditorWriteFont = 21580121,
    kXPLTextEditorWriteSize = 21580126,
    kXPLTextEditorWriteStroke = 21580131,
    kXPLTextEditorWriteFill = 21580135,
    kXPLTextEditorWriteHScale = 21580140,
    kXPLTextEditorWriteReadDirection = 21580145,
    kXPLTextEditorWriteCharDirection = 21580149,
    kXPLTextEditorWriteTransformStart = 21580160,
    kXPLTextEditorWriteCodePosition = 21580162,
    kXPLTextEditorWriteCodeCount = 21580164,
    kXPLTextEditorWriteGlyphCount = 21580166,
    kXPLTextEditorWriteGlyphs = 21580170,
    kXPLTextEditorWriteAdvanced = 21580175,
    kXPLTextEditorWriteTransformEnd = 21580178,
    kXPLTextEditorWriteCodeStart = 21580185,
    kXPLTextEditorWriteX = 21580188,
    kXPLTextEditorWriteY = 21580190,
    kXPLTextEditorWriteCharDistance = 21580193,
    kXPLTextEditorWriteCharSpace = 21580196,
    kXPLTextEditorWriteWordSpace = 21580199,
    kXPLTextEditorWriteUnderLine = 21580202,
    kXPLTextEditorWriteDeleteLine = 21580205,
    kXPLTextEditorWriteText = 21580210,
    kXPLTextEditorWriteKerning = 21580215,
    kXPLTextEditorWriteCodeEnd = 21580220,
};

// What the save that embeds fonts learns from a text: the characters the
// text draws through its font's character map, and the glyphs it names by
// ID. Tracks tells whether the record collects a font at all.
class IXPLFontUseRecord {
public:
    virtual ~IXPLFontUseRecord() = default;
    virtual bool Tracks(int64_t fontID) = 0;
    virtual void AddUsedCode(int64_t fontID, uint32_t code) = 0;
    virtual void AddUsedGlyph(int64_t fontID, uint32_t glyph) = 0;
};

class CXPLTextEditor : public CXPLGraphicUnitEditor, public IXEKTextEditor {
public:
    explicit CXPLTextEditor(CXPLText* text);

    CXPLText* GetText() const;

    // 85 the unit's IXEKText, 138 IXEKGraphicUnitEditor, 170 this face;
    // others as the graphic-unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The font ID follows the target's remap table, the font description is
    // refilled from the resolved font and the directions normalised; then
    // the unit moves as every graphic unit does.
    void AttachContext(CXPLDocContext& context) override;
    // The attributes and children of the "Text" element the caller opened:
    // 5 without a writer, 21580110 without a text code, 1030 without a
    // resolved font (or one of ID 0), 1032 for a size not above 0, or the
    // failing call's code. "HScale" from version 257; kerning as "Kerning"
    // elements that cut the text from version 258, dropped before.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKTextEditor (every operation ends with the change notice) -----
    int BeginUpdate() override;
    // Remeasures every code and refreshes the unit.
    int EndUpdate() override;
    // 5 for a null font.
    int SetFont(IXEKFont* font) override;
    int SetSize(double size) override;
    // Never remeasure.
    int SetStroke(bool stroke) override;
    int SetFill(bool fill) override;
    // Always remeasure (refreshing only when not deferring).
    int SetReadDirection(int32_t direction) override;
    int SetCharDirection(int32_t direction) override;
    // Always refreshes.
    int SetHScale(double scale) override;
    // 5 past the end (or without a record).
    int SetTextCode(uint32_t index, const __DK_TEXTCODEINFO* info) override;
    // Replaces the code's glyph transforms by bracket lists made from the
    // records; the clusters are not rebuilt. 5 past the end.
    int SetGlyphTransforms(uint32_t index, const __DK_CGTRANSFORMINFO* transforms, uint32_t count) override;
    int AppendTextCode(const __DK_TEXTCODEINFO* info) override;
    // Before the code at min(index, count). 5 without a record.
    int InsertTextCode(uint32_t index, const __DK_TEXTCODEINFO* info) override;
    // 5 when the index is not below the count.
    int RemoveTextCode(uint32_t index) override;

    // ---- Document-wide services ------------------------------------------
    // Replaces every occurrence of a character in every code: 1 when any
    // was replaced (the codes are then remeasured), else 0; a new
    // character 0 changes nothing.
    int ReplaceChar(uint32_t oldChar, uint32_t newChar);
    // Reports the characters and glyphs of the text to a record that
    // tracks the text's font: a glyph entry naming a glyph by ID gives a
    // used glyph, one without gives the character as a used code.
    void CollectUsedGlyphs(IXPLFontUseRecord* record);

    bool IsDeferring() const { return Deferring; }

private:
    // Remeasures everything and refreshes the unit unless deferring.
    void Remeasure();
    // Recomputes the cached boundary unless deferring.
    void Refresh();

    bool Deferring = false;
};
