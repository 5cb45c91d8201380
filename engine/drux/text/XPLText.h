// The text unit: a graphic unit (kind 13) holding one run of text in one
// font and size as a list of text codes, and the layout of a text code into
// glyph origins, end positions and a box that drawing, hit testing,
// selection and text export all rest on; hit tests in text space,
// remeasuring, the steps that complete it when its element is read, and the
// kit's face of it.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/text/XEKText.h"
#include "drux/text/XPLTextCode.h"
#include "drux/text/XPLTextRenderer.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnitCollection;
class CXPLFont;
class CXPLFontWidthTable;
class ICPKOutputSystem;
class IDKOutputPath;

// Result codes of the text unit's call sites and the numbers it logs.
enum : int {
    kXPLTextInvalidFont = 1030,  // warning while reading; the write's failure too
    kXPLTextInvalidSize = 1032,  // notice while reading; the write's failure too
    kXPLTextNoResource = 21570512,
};

class CXPLText : public CXPLGraphicUnit, public IXEKText {
public:
    CXPLText() = default;
    // Frees every text code, the pending glyph transforms and the codes
    // still being read.
    ~CXPLText() override;

    int32_t GetUnitKind() const override { return 13; }
    // Made on first request when editing is granted; null otherwise.
    CXPLEditorObject* GetEditor() override;
    // 170 the editor's IXEKTextEditor (null when editing is refused), 85
    // IXEKText, 52 IXEKGraphicUnit; others as the graphic unit answers.
    void* QueryInterface(int32_t identifier) override;
    // The union of the codes' boxes (measuring first when needed).
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // Whether the point (text space) lies inside or on a code's box.
    bool HitTest(double x, double y, ICPKOutputSystem* output, const CXPLDrawParam* drawParam) override;

    // ---- IXEKText ------------------------------------------------------------
    IXEKFont* GetFont() override;
    double GetSize() override { return Size; }
    bool IsStroke() override { return Stroke; }
    bool IsFill() override { return Fill; }
    int32_t GetReadDirection() override { return ReadDirection; }
    int32_t GetCharDirection() override { return CharDirection; }
    double GetHScale() override { return HScale; }
    int HitTest(const __DK_MATRIX* matrix, int32_t* codeIndex, int32_t* charIndex, double x, double y) override;
    uint32_t GetTextCodeCount() override { return TextCodeCount; }
    int GetTextCode(uint32_t index, __DK_TEXTCODEINFO* info) override;
    void FreeGlyphOrigins(__DK_POS* origins) override { delete[] origins; }
    int GetKernings(uint32_t index, XPL_TEXTCODE::KerningEntry** kernings, uint32_t* count) override;
    void FreeKernings(XPL_TEXTCODE::KerningEntry* kernings) override { delete[] kernings; }
    int GetGlyphTransforms(uint32_t index, __DK_CGTRANSFORMINFO** transforms, uint32_t* count) override;
    void FreeGlyphTransforms(__DK_CGTRANSFORMINFO* transforms, uint32_t count) override;

    // ---- Reading ---------------------------------------------------------------
    // The end of the "Text" element: the codes read are linked in order,
    // the font resolved, the directions normalised and the unit registered
    // in the collection. 5 without a collection, 21570512 when it has no
    // resource part.
    int OnElementEnd(CXPLBaseUnitCollection* collection);
    // Looks the font ID up in the resource part as a font unit: found, the
    // font description is filled from it (with the text's size) and its width
    // table taken; not found, warning 1030 and no font. A negative size
    // becomes 0 with notice 1032.
    void ResolveFont(const CXPLSingleResource* resource);
    // The font description filled anew from the resolved font, with the size.
    void RefreshFontSpec();
    // Both directions to 0, 90, 180 or 270 and the direction matrix made.
    void NormalizeDirections();
    // The weight and italic angle of the font description, by the rules with which
    // a font fills it. Neither remeasures.
    void SetWeight(int32_t weight);
    void SetItalicAngle(int32_t angle);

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
    // The attribute accessors of animations and Set operations. The weight
    // and italic read back from the font description as the setters above
    // take them (-2 heavy, -1 bold or italic, a class or slant, 0 none).
    void SetHScale(double scale) { HScale = scale; }
    void SetStrokeFlag(bool stroke) { Stroke = stroke; }
    void SetFillFlag(bool fill) { Fill = fill; }
    int32_t GetItalic() const;
    int32_t GetWeight() const;

    // Appends a text code that the unit then owns.
    void AppendTextCode(XPL_TEXTCODE* code);
    // Links a code that the unit then owns before position `index` (at the
    // end when the index is not below the count).
    void InsertTextCode(uint32_t index, XPL_TEXTCODE* code);
    // Unlinks the code at the index and hands it to the caller; null past
    // the end.
    XPL_TEXTCODE* DetachTextCode(uint32_t index);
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
    int GetGlyphOrigins(uint32_t index, const __DK_MATRIX* matrix, __DK_POS** origins,
                        uint32_t* count) override;

    // The character of a code at a point in text space, or -1.
    int32_t GetCharIndexAtPoint(const XPL_TEXTCODE* code, bool clusterEnd, bool expanded, double x,
                                double y) const;
    // The box, in the unit's text space, of characters first to last of one
    // of its codes (either order; an index out of range stands for the
    // first or the last) along the unit's read direction; with `expanded`
    // the indices count the code's expanded text. The code's box when its
    // positions do not tell (a code not measured yet: measure it first), and
    // (0, 0, 0, 0) for a code the unit does not hold. It only reads the
    // unit, so a caller holding the page's read lock may ask.
    __DK_BOX GetCodeBounds(const XPL_TEXTCODE* code, int32_t first, int32_t last, bool expanded) const;
    // The first code that a point (mapped through the inverse of the
    // matrix) hits, and the character there; -1 and no code otherwise.
    int32_t HitTestCodes(const __DK_MATRIX* matrix, XPL_TEXTCODE** code, bool clusterEnd, bool expanded,
                         double x, double y) const;
    // The same for one given code: -1 when it has no end positions or the
    // matrix cannot be inverted.
    int32_t GetCodeIndexAtPoint(const __DK_MATRIX* matrix, const XPL_TEXTCODE* code, bool clusterEnd,
                                bool expanded, double x, double y) const;
    // True when the em square of the size, mapped by the matrix, covers
    // more than 128 by 128 device units: such glyphs are drawn as paths.
    static bool UsePathRendering(const __DK_MATRIX& matrix, double size);
    // Draws every code (or, without an output system, measures it) under
    // the font engine's lock: as glyph bitmaps, or as filled and stroked
    // outlines for stroked text, outline-preferring output systems and
    // large glyphs. Codes measured before whose box lies outside the clip
    // are skipped. The brush and pen come from the draw parameter's chain
    // and the unit's alpha; a colour the chain lacks turns its fill or
    // stroke off. Without a draw parameter both colours are opaque black.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& matrix,
              const CXPLDrawParam* drawParam = nullptr) override;
    // Adds the glyph outlines of every code to the path, one figure per
    // code: 1 without a path or a text code, else 0.
    int GetOutlinePath(IDKOutputPath* path, const __DK_MATRIX* matrix);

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
    // Glyph transforms read since the last text code; the next code takes
    // them over.
    std::vector<__XPL_CGTRANSFORM*>* PendingTransforms = nullptr;  // owned
    // The codes of the element being read, linked at its end.
    std::vector<XPL_TEXTCODE*>* ParsedTextCodes = nullptr;  // owned
};
