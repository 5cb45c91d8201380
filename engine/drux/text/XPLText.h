// The text unit: one run of text in one font and size, held as a list of
// text codes, and the layout of a text code into glyph origins, end
// positions and a box that drawing, hit testing, selection and text export
// all rest on; hit tests in text space and remeasuring.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/text/XPLTextCode.h"
#include "drux/text/fonts/XPLFontSpec.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLFont;
class CXPLFontWidthTable;

// What a layout hands each glyph to when it draws: the character, its
// glyph entry, whether the layout is vertical, and the glyph origin in text
// space.
class CXPLTextRenderer {
public:
    virtual ~CXPLTextRenderer() = default;
    virtual void DrawGlyph(uint32_t c, const XPL_TEXTCODE::GlyphEntry& entry, bool vertical, double x,
                           double y) = 0;
};

class CXPLText : public CXPLBaseUnit {
public:
    CXPLText() = default;
    // Frees every text code.
    ~CXPLText() override;

    int32_t GetUnitKind() const override { return 13; }

    // True when exactly one of the two directions is 0 or 180: the glyphs
    // stand across the reading direction.
    bool IsVertical() const;
    // A value in thousandths of the size, in document units.
    double EmToUnits(double value) const;
    // Points into document units (the context's scale; 1 without one).
    double PointsToUnits(double points) const;

    // Directions other than 90, 180 and 270 become 0; the character
    // direction also rebuilds the direction matrix.
    void SetReadDirection(int32_t direction);
    void SetCharDirection(int32_t direction);
    void SetSize(double size);

    // Appends a text code that the unit then owns.
    void AppendTextCode(XPL_TEXTCODE* code);
    XPL_TEXTCODE* FindTextCode(uint32_t index) const;
    int32_t IndexOfTextCode(const XPL_TEXTCODE* code) const;

    // Lays the code out: draws through the renderer unless measure-only,
    // stores up to *capacity glyph origins (then sets *capacity to the
    // number stored), and on a first layout records the end positions, the
    // box and the blank marks of the kerning entries. The caller holds the
    // font engine's lock.
    void LayoutTextCode(CXPLTextRenderer* renderer, XPL_TEXTCODE* code, const __DK_MATRIX& matrix,
                        bool measureOnly, bool vertical, __DK_POS* origins, uint32_t* capacity);
    // Under the font engine's lock, lays every code (or one) out anew,
    // measure-only with the identity matrix.
    void RemeasureAll();
    void RemeasureTextCode(XPL_TEXTCODE* code);
    // Copies of the glyph origins of a code (new[], freed by the caller),
    // under the font engine's lock: 0, or 5 past the end.
    int GetGlyphOrigins(uint32_t index, const __DK_MATRIX* matrix, __DK_POS** origins, uint32_t* count);

    // The character of a code at a point in text space, or -1.
    int32_t GetCharIndexAtPoint(const XPL_TEXTCODE* code, bool clusterEnd, bool expanded, double x,
                                double y) const;
    // The first code that a point (mapped through the inverse of the
    // matrix) hits, and the character there; -1 and no code otherwise.
    int32_t HitTestCodes(const __DK_MATRIX* matrix, XPL_TEXTCODE** code, bool clusterEnd, bool expanded,
                         double x, double y) const;
    // The union of the laid-out codes' boxes, measuring first when needed.
    int GetBoundingBox(__DK_BOX* box);

    int64_t FontID = 0;
    double Size = 0;
    bool Stroke = false;
    bool Fill = true;
    double HScale = 1.0;
    int32_t ReadDirection = 0;
    int32_t CharDirection = 0;
    CXPLFont* Font = nullptr;  // not owned
    XPL_FONTSPEC FontSpec;
    CXPLFontWidthTable* WidthTable = nullptr;  // not owned
    __DK_MATRIX DirectionMatrix = {1, 0, 0, 1, 0, 0};
    XPL_TEXTCODE* TextCodes = nullptr;  // owned list
    uint32_t TextCodeCount = 0;
};
