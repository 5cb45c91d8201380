/*
 * Sets ruby groups and horizontal-in-vertical groups by feeding their runs, character by
 * character, to a glyph placer. Both kinds end in LayoutRuns, which appends to the list
 * m_currentGlyphs points at, so the caller chooses and empties that list first. The placer and
 * m_widestLine carry state from one line of a group to the next, which is why ResetGroup must run
 * once before the first line and not between the two lines of a ruby group. Ruby groups finish
 * with the group's box and then the alignment of the shorter line.
 */
#include "reflow/InlineGroupLayouter.h"

#include <algorithm>
#include <cmath>

CInlineGroupLayouter::CInlineGroupLayouter() = default;

CInlineGroupLayouter::~CInlineGroupLayouter() = default;

void CInlineGroupLayouter::SetFontEngine(CMPFontEngineDecorator* engine) {
    m_placer.SetFontEngine(engine);
}

void CInlineGroupLayouter::SetOrientation(int32_t orientation) { m_placer.SetOrientation(orientation); }

void CInlineGroupLayouter::SetPunctuationStyle(int32_t style) { m_placer.SetPunctuationStyle(style); }

void CInlineGroupLayouter::SetLayoutFlags(int32_t flags) { m_placer.SetLayoutFlags(flags); }

// Zeroes the measurements only; the glyph lists are emptied by the callers.
void CInlineGroupLayouter::ResetGroup() {
    m_placer.ResetGroup();
    m_baseBaseline = 0;
    m_baseTextLineHeight = 0;
    m_baseTextDescent = 0;
    m_widestLine = 0;
    m_groupHeight = 0;
    m_annotationExtent = 0;
    m_baseExtent = 0;
}

int32_t CInlineGroupLayouter::LayoutRubyLine(const MPLayoutRun* runs, int32_t count,
                                             std::vector<LayoutGlyph>& glyphs, double* extent) {
    // The pointer stays on this list after the return, so a later direct call of LayoutRuns
    // appends here too.
    m_currentGlyphs = &glyphs;
    double lineHeight = 0;
    return LayoutRuns(runs, count, extent, &lineHeight);
}

// Has to run right after the base line is laid out and before another line follows, because it
// copies the placer's current values.
void CInlineGroupLayouter::RecordBaseLine() {
    m_baseBaseline = m_placer.GetLastBaseline();
    m_baseTextLineHeight = m_placer.GetMaxTextLineHeight();
    m_baseTextDescent = m_placer.GetMinTextDescent();
}

int32_t CInlineGroupLayouter::LayoutRuby(MPBlockElement* piece, __MP_BOX* box, bool measuring) {
    // Checked before anything is reset: a wrong piece leaves the previous group's glyphs and
    // measurements as they were.
    if (!piece || piece->type != kContentRuby) return kGroupLayoutWrongKind;
    m_alignment = piece->rubyAlignment;
    m_under = piece->rubyPosition;
    m_measuring = measuring;
    ResetGroup();
    m_baseGlyphs.clear();
    m_annotationGlyphs.clear();

    int32_t result;
    if (m_under == 1) {
        result = LayoutRubyLine(piece->rubyBaseRuns, piece->rubyBaseCount, m_baseGlyphs, &m_baseExtent);
        // On this and the other early returns neither box is written and nothing is aligned.
        if (result != kGroupLayoutDone) return result;
        RecordBaseLine();
        result = LayoutRubyLine(piece->rubyTextRuns, piece->rubyTextCount, m_annotationGlyphs,
                                &m_annotationExtent);
        if (result != kGroupLayoutDone) return result;
    } else {
        result = LayoutRubyLine(piece->rubyTextRuns, piece->rubyTextCount, m_annotationGlyphs,
                                &m_annotationExtent);
        if (result != kGroupLayoutDone) return result;
        result = LayoutRubyLine(piece->rubyBaseRuns, piece->rubyBaseCount, m_baseGlyphs, &m_baseExtent);
        if (result != kGroupLayoutDone) return result;
        RecordBaseLine();
    }

    // Needs both lines placed, whichever came first. The descent is subtracted, so a negative one
    // adds to the height: a last baseline of 30 and a descent of -4 give 34.
    m_groupHeight = m_placer.GetLastBaseline() - m_placer.GetMinDescent();
    const __MP_BOX groupBox = {0, 0, m_widestLine, m_groupHeight};
    if (box) *box = groupBox;
    piece->box = groupBox;
    // Comes after the box, which is taken from the widest line; aligning moves glyphs of the
    // shorter line only and leaves the box valid.
    Align();
    return kGroupLayoutDone;
}

void CInlineGroupLayouter::Align() {
    if (m_measuring) return;
    // With equal extents the annotation is chosen, but the difference is then 0 and no glyph
    // changes place.
    std::vector<LayoutGlyph>& moved =
        m_annotationExtent > m_baseExtent ? m_baseGlyphs : m_annotationGlyphs;
    const double difference = std::fabs(m_annotationExtent - m_baseExtent);
    const size_t count = moved.size();
    int32_t alignment = m_alignment;
    // A single glyph has no steps to share out, and the division by count - 1 below would be a
    // division by zero; it is centred instead.
    if ((alignment == kRubyDistributeLetters || alignment == kRubyDistributeSpace) && count < 2) {
        alignment = kRubyCentre;
    }
    const double share = count > 0 ? difference / static_cast<double>(count) : 0;
    for (size_t i = 0; i < count; ++i) {
        double shift = 0;
        switch (alignment) {
        case kRubyCentre: shift = difference / 2; break;
        case kRubyEnd: shift = difference; break;
        case kRubyDistributeLetters:
            // With a difference of 12 and four glyphs the shifts are 0, 4, 8 and 12.
            shift = static_cast<double>(i) * difference / static_cast<double>(count - 1);
            break;
        // Half a share stands before the first glyph and half after the last: a difference of 12
        // over four glyphs gives a share of 3 and shifts of 1.5, 4.5, 7.5 and 10.5.
        case kRubyDistributeSpace: shift = share / 2 + static_cast<double>(i) * share; break;
        default: break;  // start, and values without a meaning: nothing moves
        }
        LayoutGlyph& glyph = moved[i];
        // An image is moved by both horizontal edges of its box, which keeps its width; other
        // glyphs are moved by their x.
        if (glyph.elementType == kElementImage) {
            glyph.box.X0 += shift;
            glyph.box.X1 += shift;
        } else {
            glyph.x += shift;
        }
    }
}

int32_t CInlineGroupLayouter::LayoutHorizontalInVertical(const MPLayoutRun* runs, int32_t count,
                                                         double* extent, double* lineHeight) {
    // The annotation list is not emptied here and RecordBaseLine is not called, so the base line's
    // getters give 0 after this call.
    m_baseGlyphs.clear();
    m_currentGlyphs = &m_baseGlyphs;
    ResetGroup();
    return LayoutRuns(runs, count, extent, lineHeight);
}

int32_t CInlineGroupLayouter::LayoutRuns(const MPLayoutRun* runs, int32_t count, double* extent,
                                         double* lineHeight) {
    // Existing entries are kept. Null runs or a count of 0 make an empty line of extent 0, which
    // still counts as done.
    std::vector<LayoutGlyph>& glyphs = *m_currentGlyphs;
    m_placer.ResetLine();
    double pen = 0;
    std::vector<wchar_t> text;
    for (int32_t r = 0; runs && r < count; ++r) {
        const MPLayoutRun& run = runs[r];
        // Leaves before the extent, the line height and m_widestLine are written.
        if (!m_placer.SelectRunFont(run)) return kGroupLayoutNoFont;
        if (run.kind == kElementImage) {
            m_placer.PlaceInlineObject(run, pen, glyphs);
            continue;
        }
        const int32_t length = CGroupGlyphPlacer::RunLength(run);
        // Works on a copy, since the run is read-only. The quotes of the whole run are replaced
        // before the first character is placed, so that context.previous also holds the replaced
        // form.
        text.assign(run.text, run.text + length);
        for (wchar_t& ch : text) ch = m_placer.VerticalQuoteForm(ch);
        // Kerning, the Han-Latin space and compression pair characters of
        // one run only.
        for (int32_t i = 0; i < length; ++i) {
            CGroupGlyphPlacer::CharacterContext context;
            context.run = &run;
            context.previous = i > 0 ? text[i - 1] : 0;
            context.kerningAllowed = i > 0;
            context.spacingAllowed = i > 0;
            m_placer.PlaceCharacter(text[i], context, pen, glyphs);
        }
    }
    m_widestLine = std::max(m_widestLine, pen);
    if (extent) *extent = pen;
    if (lineHeight) *lineHeight = m_placer.GetMaxLineHeight();
    // Runs once per line, after its last run, and gets the complete list; a line without glyphs
    // skips it.
    if (!glyphs.empty()) m_placer.PlaceLine(glyphs);
    return kGroupLayoutDone;
}
