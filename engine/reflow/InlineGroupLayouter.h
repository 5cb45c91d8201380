// The layouter of ruby groups (a base text with an annotation set in a
// second, smaller line above or below it, the shorter line aligned to the
// longer) and of horizontal-in-vertical groups (a few characters set as one
// horizontal line inside a vertical line). The complex block processor owns
// one and calls it for each such piece while it measures or builds a line;
// the layouter fills its glyph lists in the group's own coordinates and
// gives the group's box, and the processor moves the glyphs into its line.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/GroupGlyphPlacer.h"

#include <vector>

class CMPFontEngineDecorator;

// Ruby alignments of LayoutPiece::rubyAlignment: how the shorter line
// stands under or over the longer one.
enum : int32_t {
    kRubyCentre = 0,
    kRubyStart = 1,
    kRubyEnd = 2,
    kRubyDistributeLetters = 3,  // first glyph stays, last ends flush, equal steps
    kRubyDistributeSpace = 4,    // equal room around every glyph
};

class CInlineGroupLayouter {
public:
    CInlineGroupLayouter();
    ~CInlineGroupLayouter();

    CInlineGroupLayouter(const CInlineGroupLayouter&) = delete;
    CInlineGroupLayouter& operator=(const CInlineGroupLayouter&) = delete;

    // The processor's font engine (its decorator), which stays the
    // processor's: the layouter starts it again (a start keeps what the
    // engine has) and never releases it.
    void SetFontEngine(CMPFontEngineDecorator* engine);
    // 1 vertical text, 0 horizontal.
    void SetOrientation(int32_t orientation);
    void SetPunctuationStyle(int32_t style);
    // Of the processor's layout flags, the Han-Latin space and the
    // compression of punctuation.
    void SetLayoutFlags(int32_t flags);

    // Lays a ruby piece out: the upper line first (the base when
    // rubyPosition is 1, else the annotation), then the lower one; aligns
    // the shorter line to the longer unless measuring. box (and the piece's
    // box) receives (0, 0, widest line, group height). 1 done, 3 a run's
    // font cannot be selected (the glyphs placed so far stay), 4 the piece
    // is no ruby group.
    int32_t LayoutRuby(MPBlockElement* piece, __MP_BOX* box, bool measuring);
    // Lays runs out as one horizontal line into the base glyphs; extent
    // receives its length and lineHeight its largest line height. 1 or 3.
    int32_t LayoutHorizontalInVertical(const MPLayoutRun* runs, int32_t count, double* extent,
                                       double* lineHeight);
    // Lays runs out as one line into the current glyph list (see above).
    int32_t LayoutRuns(const MPLayoutRun* runs, int32_t count, double* extent, double* lineHeight);

    std::vector<LayoutGlyph>& GetBaseGlyphs() { return m_baseGlyphs; }
    std::vector<LayoutGlyph>& GetAnnotationGlyphs() { return m_annotationGlyphs; }
    // The base line's baseline (the group's ascent on its line), and the
    // text line height and text descent of the base line's fonts.
    double GetBaseBaseline() const { return m_baseBaseline; }
    double GetBaseTextLineHeight() const { return m_baseTextLineHeight; }
    double GetBaseTextDescent() const { return m_baseTextDescent; }
    double GetLastBaseline() const { return m_placer.GetLastBaseline(); }
    double GetWidestLine() const { return m_widestLine; }
    double GetGroupHeight() const { return m_groupHeight; }

private:
    void ResetGroup();
    // Lays one line of a ruby group into glyphs; its extent into *extent.
    int32_t LayoutRubyLine(const MPLayoutRun* runs, int32_t count, std::vector<LayoutGlyph>& glyphs,
                           double* extent);
    void RecordBaseLine();
    // Moves the shorter line's glyphs by the alignment.
    void Align();

    CGroupGlyphPlacer m_placer;
    int32_t m_alignment = kRubyCentre;
    int32_t m_under = 0;  // 1: the base is the upper line
    bool m_measuring = false;
    double m_baseBaseline = 0;
    double m_baseTextLineHeight = 0;
    double m_baseTextDescent = 0;
    // Kept for the life of the layouter and emptied per group.
    std::vector<LayoutGlyph> m_baseGlyphs;
    std::vector<LayoutGlyph> m_annotationGlyphs;
    std::vector<LayoutGlyph>* m_currentGlyphs = &m_baseGlyphs;
    double m_widestLine = 0;
    double m_groupHeight = 0;
    double m_annotationExtent = 0;
    double m_baseExtent = 0;
};

// The name under which the complex processor knows it.
using CRubyLayouter = CInlineGroupLayouter;
