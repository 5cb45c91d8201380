// IXEKText and IXEKTextEditor: the kit's faces of a text unit and of its
// editor (identifiers 85 and 170), with the records through which a text
// code and its glyph transforms are read and set.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/text/XPLTextCode.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class IXEKFont;

// One text code as the kit reads and sets it. The text and the end
// positions point into the code and stay valid while it lives.
struct __DK_TEXTCODEINFO {
    double x = 0;
    double y = 0;
    const wchar_t* Text = nullptr;
    bool HasCharDistance = false;
    double CharDistance = 0;  // 0 when absent
    double CharSpace = 0;
    double WordSpace = 0;
    bool UnderLine = false;
    bool DeleteLine = false;
    __DK_BOX Box = {0, 0, 0, 0};
    const double* EndPositions = nullptr;  // one per character, or none
};

// One glyph transform of a text code. The glyph IDs (GlyphCount of them, or
// none when the record has no Glyphs) and the adjustments (index in Glyph,
// then extra advance and offsets) are arrays of their own.
struct __DK_CGTRANSFORMINFO {
    int32_t CodePosition = 0;
    int32_t CodeCount = 1;
    int32_t GlyphCount = 1;
    int32_t* Glyphs = nullptr;
    int32_t AdvancedPositionCount = 0;
    XPL_TEXTCODE::GlyphEntry* AdvancedPositions = nullptr;
};

class IXEKText : public IXEKUnknown {
public:
    // The font's face, or null when the text has no resolved font.
    virtual IXEKFont* GetFont() = 0;
    virtual double GetSize() = 0;
    virtual bool IsStroke() = 0;
    virtual bool IsFill() = 0;
    virtual int32_t GetReadDirection() = 0;
    virtual int32_t GetCharDirection() = 0;
    virtual double GetHScale() = 0;
    // The text code and the character at a point (mapped through the
    // inverse of the matrix; identity for none); both -1 when nothing is
    // hit. 0.
    virtual int HitTest(const __DK_MATRIX* matrix, int32_t* codeIndex, int32_t* charIndex, double x,
                        double y) = 0;
    virtual uint32_t GetTextCodeCount() = 0;
    // Text codes are addressed from 0; an index past the end answers 5.
    virtual int GetTextCode(uint32_t index, __DK_TEXTCODEINFO* info) = 0;
    // The glyph origins of a code laid out through the matrix (identity for
    // none), an array the caller gives back to FreeGlyphOrigins.
    virtual int GetGlyphOrigins(uint32_t index, const __DK_MATRIX* matrix, __DK_POS** origins,
                                uint32_t* count) = 0;
    virtual void FreeGlyphOrigins(__DK_POS* origins) = 0;
    // A copy of the code's kerning entries: 1 with count 0 when it has none.
    virtual int GetKernings(uint32_t index, XPL_TEXTCODE::KerningEntry** kernings, uint32_t* count) = 0;
    virtual void FreeKernings(XPL_TEXTCODE::KerningEntry* kernings) = 0;
    // One record per glyph transform of the code: 1 with count 0 when it
    // has none. The glyph IDs are the integers of the Glyphs list in order,
    // 0 where the list runs short of them; the array never has more entries
    // than the list has items (a larger GlyphCount is cut to that, so that
    // no count read from a book sizes it). Adjustments whose list is
    // malformed or whose index is out of range stay zero.
    virtual int GetGlyphTransforms(uint32_t index, __DK_CGTRANSFORMINFO** transforms, uint32_t* count) = 0;
    virtual void FreeGlyphTransforms(__DK_CGTRANSFORMINFO* transforms, uint32_t count) = 0;
};

class IXEKTextEditor : public IXEKUnknown {
public:
    // Between the two, changes of the font, the size and the text codes are
    // not measured; EndUpdate remeasures every code once.
    virtual int BeginUpdate() = 0;
    virtual int EndUpdate() = 0;
    virtual int SetFont(IXEKFont* font) = 0;
    virtual int SetSize(double size) = 0;
    virtual int SetStroke(bool stroke) = 0;
    virtual int SetFill(bool fill) = 0;
    virtual int SetReadDirection(int32_t direction) = 0;
    virtual int SetCharDirection(int32_t direction) = 0;
    virtual int SetHScale(double scale) = 0;
    virtual int SetTextCode(uint32_t index, const __DK_TEXTCODEINFO* info) = 0;
    virtual int SetGlyphTransforms(uint32_t index, const __DK_CGTRANSFORMINFO* transforms, uint32_t count) = 0;
    virtual int AppendTextCode(const __DK_TEXTCODEINFO* info) = 0;
    virtual int InsertTextCode(uint32_t index, const __DK_TEXTCODEINFO* info) = 0;
    virtual int RemoveTextCode(uint32_t index) = 0;
};
