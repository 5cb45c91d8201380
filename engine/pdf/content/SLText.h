// CSLText, the text object of a PDF page: the strings of one show operation
// (Tj, TJ, ' or ") with the text state in force for it. The interpreter
// makes one at BT and a new one after every show, each continuing the text
// state of the one before. Drawn, its glyphs become glyph bitmaps, filled or
// stroked glyph outlines, greeked boxes for glyphs too small to read, or
// clip outlines gathered over a BT ... ET block; text in a Type 3 font is
// interpreted into graphics objects when it is shown and drawn from them.
//
// A text object is drawn, measured and walked by one thread at a time (the
// page's list and the render lock serialise this): every walk moves its
// current point.
#pragma once

#include "pdf/content/SLGraphics.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSLFont;
class CSLGraphicsGroup;
class CSLNestingGuard;
class CSLSpecialOP;
class IDKOutputPath;

// One shown string: the TJ number before it (thousandths of text space; 0
// for the other show operators) and a copy of its bytes.
struct SLTextString {
    double adjustment = 0;
    std::string bytes;
};

// One decoded glyph of a walk.
struct SLGlyphInfo {
    uint32_t code = 0;
    int32_t unicode[8] = {};
    int32_t unicodeCount = 0;
    int32_t glyphIndex = -1;
    std::string glyphName;
    // The origin: page space after the CTM for ordinary fonts, user space
    // for Type 3 fonts; Draw replaces it by the device position.
    double position[2] = {0, 0};
    // The advance in text space (tx along the line, ty across it).
    double advance[2] = {0, 0};
};

// What the glyph engine draws a text object's glyphs with.
struct SLTextFontInfo {
    std::wstring fontName;  // the base font, else the resource name
    bool indirect = false;
    int32_t objectNumber = -1;
    int32_t fontOption = 0;
    int32_t charset = 0;
    int32_t writingMode = 0;  // 0 horizontal, 1 vertical
    int32_t bold = 0;         // the font's style (bit 0 bold, bit 1 italic)
    double color[3] = {0, 0, 0};  // the fill colour in 0..1
    // Text space (one unit = one em) to user space: the text matrix's
    // linear part with the font size and horizontal scale, then the CTM's.
    double glyphMatrix[4] = {1, 0, 0, 1};
    double scaledSize = 0;  // font size x horizontal scale
    double size = 0;
};

class CSLText : public ISLGraphics {
public:
    // Render modes (Tr).
    enum : int32_t {
        kFill = 0,
        kStroke = 1,
        kFillStroke = 2,
        kInvisible = 3,
        kFillClip = 4,
        kStrokeClip = 5,
        kFillStrokeClip = 6,
        kClip = 7,
    };
    // The renderFlags bit that asks for one-bit glyphs.
    enum : int32_t { kSLRenderMonochrome = 8 };
    // Glyphs whose device width plus height is below this are greeked.
    static constexpr double kGreekingSize = 4.0;

    CSLText();
    ~CSLText() override;
    CSLText(const CSLText&) = delete;
    CSLText& operator=(const CSLText&) = delete;

    int32_t GetType() const override { return kSLGraphicsText; }
    void Draw(const SLDrawContext& context, CSLState* state) override;
    // The box from the first glyph's origin to the last glyph's advance
    // (left, top, right, bottom, top >= bottom), in user space without a
    // state, in page space with one; zeros without glyphs. Computed once.
    void GetBBox(double box[4], CSLState* state) override;

    // Adds a shown string; with a Type 3 font its glyph procedures are
    // interpreted at once into the glyph group and the string is dropped.
    void AddString(const uint8_t* bytes, int32_t length, CSLState* state, double adjustment);
    // Continues the text state of previous (matrix, spacings, scale,
    // leading, font and size, render mode, rise, line start and current
    // point) and links to it.
    void CopyStateFrom(CSLText* previous);
    void MarkBlockEnd() { m_endsBlock = true; }
    bool EndsBlock() const { return m_endsBlock; }
    void MoveCurrentPoint(double dx, double dy);
    // Moves the current point by distance along the text matrix's second
    // row in writing mode 1, else along its first.
    void AdvanceInWritingMode(int32_t writingMode, double distance);
    void TransformTextVector(double x, double y, double* outX, double* outY) const;
    void TransformTextPoint(double x, double y, double* outX, double* outY) const;
    // The linear part of the text matrix followed by the state's CTM.
    void GetTextToUserMatrix(const CSLState* state, double* a, double* b, double* c, double* d) const;
    // The font size as drawn on the page: the length of (0, size) through
    // the text matrix and the CTM.
    double GetRenderedFontSize(const CSLState* state) const;
    // Decodes the glyph at the start of bytes, fills info and moves the
    // current point past it; the bytes used, or -1 without a font. With a
    // state the position is carried through its CTM (not for Type 3 fonts).
    int32_t NextGlyph(const CSLState* state, const uint8_t* bytes, int32_t length, int32_t writingMode,
                      SLGlyphInfo* info);
    void GetFontInfo(const CSLState* state, SLTextFontInfo* info) const;
    // Called for each glyph of a walk with the glyph and the move of the
    // current point it made, in user space.
    using GlyphVisitor = std::function<void(SLGlyphInfo& glyph, double dx, double dy)>;
    // Walks every string from the start of the walk (each may be empty)
    // and keeps where the walk ends.
    void Walk(const CSLState* state, const GlyphVisitor& each);
    // Decodes bytes glyph by glyph from the current point.
    void WalkBytes(const CSLState* state, const uint8_t* bytes, int32_t length, int32_t writingMode,
                   const GlyphVisitor& each);
    // Sets the current point to the start of the walk: the line start
    // through the text matrix after a move, else where the predecessor's
    // walk ended.
    void ResetCurrentPoint();
    // The move of a TJ adjustment (thousandths of text space) along the
    // writing direction, in user space.
    void AdjustmentVector(int32_t writingMode, double adjustment, double* dx, double* dy) const;

    // Takes one reference to the font (null clears).
    void SetFont(CSLFont* font);
    CSLFont* GetFont() const { return m_font; }
    // The nesting of the interpretation that shows this object's strings,
    // for Type 3 glyph procedures (not owned; set before AddString).
    void SetNesting(CSLNestingGuard* guard) { m_nesting = guard; }
    // Makes the glyph group that Type 3 glyph objects go into.
    void EnsureGlyphGroup();
    CSLGraphicsGroup* GetGlyphGroup() const { return m_glyphGroup.get(); }
    const std::vector<SLTextString>& GetStrings() const { return m_strings; }
    // True when the object has nothing to draw: no string and no glyph
    // objects of a Type 3 font.
    bool IsEmpty() const;
    // The bytes the object and its strings take.
    size_t GetFootprint() const;
    CSLText* GetPredecessor() const { return m_predecessor; }
    const double* GetCurrentPoint() const { return m_currentPoint; }

    // The text state (the interpreter sets it directly).
    SLMatrix m_textMatrix = {1, 0, 0, 1, 0, 0};
    double m_charSpacing = 0;
    double m_wordSpacing = 0;
    double m_horizontalScale = 1.0;
    double m_leading = 0;
    double m_fontSize = 1.0;
    int32_t m_renderMode = kFill;
    double m_rise = 0;
    double m_lineStart[2] = {0, 0};
    double m_currentPoint[2] = {0, 0};
    bool m_atLineStart = false;
    bool m_type3 = false;

private:
    // Walks the strings without drawing to learn where the walk ends.
    void Measure() { Walk(nullptr, {}); }
    // Interprets the glyph procedures of the string's codes (Type 3).
    void RenderType3String(CSLState* state, const SLTextString& string);
    void DrawType3(const SLDrawContext& context);
    // Puts a save (or a restore) of the device state into the glyph group.
    void AddGlyphSave(bool save);
    void DrawGlyph(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                   const SLGlyphInfo& glyph, const SLMatrix& toDevice, uint32_t rgb);
    bool DrawGlyphBitmap(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                         const SLGlyphInfo& glyph, const SLMatrix& toDevice, uint32_t rgb);
    // A turned, skewed or mirrored glyph filled in a plain colour: its
    // coverage as the font engine keeps it by the glyph's matrix, blended as
    // upright glyphs are. False where it is filled from its outline.
    bool DrawTurnedGlyph(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                         const SLGlyphInfo& glyph, const SLMatrix& toDevice, uint32_t rgb);
    void DrawGlyphOutline(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                          const SLGlyphInfo& glyph, const SLMatrix& toDevice);
    void GreekGlyph(const SLDrawContext& context, const SLGlyphInfo& glyph, const SLMatrix& toDevice, uint32_t rgb);

    CSLFont* m_font = nullptr;  // one reference
    CSLText* m_predecessor = nullptr;
    bool m_endsBlock = false;
    // Where a walk starts without a move or a predecessor, and where the
    // last walk ended (walks repeat exactly, so it is kept).
    double m_startPoint[2] = {0, 0};
    double m_endPoint[2] = {0, 0};
    bool m_endKnown = false;
    // The glyph outlines of the clip render modes, passed on through the
    // block's objects, and how many glyphs it holds.
    IDKOutputPath* m_clipPath = nullptr;
    int32_t m_clipGlyphs = 0;
    bool m_hasBox = false;
    double m_box[4] = {0, 0, 0, 0};
    std::unique_ptr<CSLGraphicsGroup> m_glyphGroup;
    // The saves and restores among the glyph group's objects, in the order
    // the group holds them (each glyph inside one of its own, with those
    // its procedure makes); one reference.
    CSLSpecialOP* m_glyphSaves = nullptr;
    std::vector<SLTextString> m_strings;
    CSLNestingGuard* m_nesting = nullptr;
};
