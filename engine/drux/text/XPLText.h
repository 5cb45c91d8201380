// The text unit: one run of text in one font and size, held as a list of
// text codes, and the layout of a text code into glyph origins, end
// positions and a box that drawing, hit testing, selection and text export
// all rest on; hit tests in text space and remeasuring.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/text/XPLTextCode.h"
#include "drux/text/XPLTextRenderer.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLFont;
class CXPLFontWidthTable;
class ICPKOutputSystem;
class IDKOutputPath;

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
    // True when the em square of the size, mapped by the matrix, covers
    // more than 128 by 128 device units: such glyphs are drawn as paths.
    static bool UsePathRendering(const __DK_MATRIX& matrix, double size);
    // Draws every code (or, without an output system, measures it) under
    // the font engine's lock: as glyph bitmaps, or as filled and stroked
    // outlines for stroked text, outline-preferring output systems and
    // large glyphs. Codes measured before whose box lies outside the clip
    // are skipped. Without a draw parameter the colours are opaque black.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix);
    // Adds the glyph outlines of every code to the path, one figure per
    // code: 1 without a path or a text code, else 0.
    int GetOutlinePath(IDKOutputPath* path, const __DK_MATRIX* matrix);

    // The union of the laid-out codes' boxes, measuring first when needed.
    int GetBoundingBox(__DK_BOX* box);

    bool Invisible = false;
    float Alpha = 1.0f;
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
