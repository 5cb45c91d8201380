/*
 * Pulls records from the callback, gathers inline ones into a pending paragraph, and lays that
 * paragraph out when a block, an object or a paragraph end interrupts it. Two running bottoms, one
 * for text and one for objects, each with a margin still owed, decide where the next piece starts.
 * A floating object also leaves a box beside which paragraphs are placed until its height is used
 * up. Layout, counting and measuring share one loop, and the first result other than done ends it.
 */
#include "reflow/HTMLBlockProcessor.h"

#include <algorithm>
#include <cmath>

namespace {

// Margins and widths up to this size count as zero.
constexpr double kHtmlTiny = 0.0001;
// The page of a measuring call: wide and deep enough for any content.
constexpr double kUnbounded = 10000000;

}  // namespace

// The complex processor starts with an empty area, since LayoutInArea sets the real one before
// each layout.
CHTMLBlockProcessor::CHTMLBlockProcessor(const __MP_BOX& box)
    : m_box(box), m_complex({0, 0, 0, 0}) {
    CComplexBlockProcessor::InitLineBreakTables();
}

CHTMLBlockProcessor::~CHTMLBlockProcessor() { m_complex.ReleaseFontEngine(); }

int32_t CHTMLBlockProcessor::BindFonts(IMPFontEngine* engine, int32_t unit, int32_t resolution) {
    return engine ? m_complex.AttachFontEngine(engine) : m_complex.CreateFontEngine(unit, resolution);
}

int32_t CHTMLBlockProcessor::Layout() {
    const uint8_t starts = 1;
    return LayoutContinued(&starts, 0);
}

int32_t CHTMLBlockProcessor::Start() {
    // A null user pointer is refused just like a missing callback.
    if (!m_userData || !m_callback) return kVeskLayoutRefused;
    m_pending.Clear();
    m_floatActive = false;
    m_floatSide = 0;
    m_textBottom = m_textMargin = m_objectBottom = m_objectMargin = 0;
    if (!m_enumerator) m_enumerator = std::make_unique<CHTMLBlockLayoutEnumerator>();
    // Cleared before the size check, so that a box without area leaves an empty result behind.
    m_enumerator->Clear();
    if (Height() <= 0 || Width() <= 0) return kVeskLayoutRefused;
    return kVeskLayoutDone;
}

int32_t CHTMLBlockProcessor::LayoutContinued(const uint8_t* startsParagraph, int32_t flags) {
    m_counting = (flags & 1) != 0;
    m_measuringExtents = false;
    const int32_t started = Start();
    if (started != kVeskLayoutDone) return started;
    // A null pointer means that the content starts a paragraph.
    return CollectAndPlace(startsParagraph ? *startsParagraph : 1);
}

int32_t CHTMLBlockProcessor::MeasureExtents(const uint8_t* startsParagraph, double* smallest,
                                            double* largest) {
    const __MP_BOX saved = m_box;
    // Width and Height are derived from this box, so replacing it lifts the page limit for the
    // whole pass.
    m_box = {0, 0, kUnbounded, kUnbounded};
    // Starting values for the minimum and maximum below. Content with nothing to measure returns
    // them unchanged, 10000000 and 0.
    m_smallest = kUnbounded;
    m_largest = 0;
    m_counting = false;
    m_measuringExtents = true;
    int32_t result = Start();
    if (result == kVeskLayoutDone) {
        m_complex.SetCollectWidths(true);
        result = CollectAndPlace(startsParagraph ? *startsParagraph : 1);
        m_complex.SetCollectWidths(false);
    }
    m_measuringExtents = false;
    // A pooled processor used again without SetRect keeps its page.
    m_box = saved;
    if (smallest) *smallest = m_smallest;
    if (largest) *largest = m_largest;
    return result;
}

int32_t CHTMLBlockProcessor::CollectAndPlace(uint8_t startsParagraph) {
    // This result stands only if the callback delivers nothing to place and nothing that ends a
    // paragraph.
    int32_t passResult = kVeskLayoutNoMeasure;
    for (;;) {
        m_pending.Clear();
        double largestFont = 0;
        bool waiting = false;
        // Once waiting is set, m_record holds the record that ended the paragraph. It must stay
        // untouched until the pending items are laid out, because it is handled after them.
        while (!waiting && m_callback(m_userData, &m_record)) {
            switch (m_record.type) {
            case kContentText:
                largestFont = std::max(largestFont, m_record.fontSize);
                m_pending.Append(m_record);
                break;
            case kContentInline:
            case kContentRuby:
            case kContentHorizontalInVertical:
            case kContentCombineLines:
                m_pending.Append(m_record);
                break;
            case kContentObject:
                if (m_record.placement == kPlacementInlineSmall) {
                    const double w = m_record.box.X1 - m_record.box.X0;
                    const double h = m_record.box.Y1 - m_record.box.Y0;
                    // After text of size 12, an object higher than 36 leaves the line, and on a
                    // page 400 wide so does one wider than 200. The height test needs text earlier
                    // in the same paragraph.
                    if ((largestFont > 0 && h > 3 * largestFont) || w > Width() / 2) {
                        m_record.placement = kPlacementOwnLines;  // too large to stay inline
                        waiting = true;
                    } else {
                        m_pending.Append(m_record);
                    }
                    break;
                }
                waiting = true;
                break;
            default:
                waiting = true;
                break;
            }
        }
        if (!m_pending.IsEmpty()) {
            const int32_t result = m_floatActive ? PlaceBesideFloat() : PlaceAcross(startsParagraph);
            if (m_measuringExtents) {
                m_smallest = std::min(m_smallest, m_complex.GetWidestUnbreakableRun());
                m_largest = std::max(m_largest, m_complex.GetWidestLineEnd());
            }
            // A paragraph that did not finish ends the pass before the waiting block is placed,
            // which keeps the content in order.
            if (result != kVeskLayoutDone) return result;
            passResult = kVeskLayoutDone;
        }
        if (!waiting) return passResult;
        passResult = kVeskLayoutDone;
        if (m_record.type == kContentBlock || m_record.type == kContentObject) {
            if (m_measuringExtents) {
                const double extent = m_record.box.X1 - m_record.box.X0 + m_record.margins.left +
                                      m_record.margins.right;
                m_smallest = std::min(m_smallest, extent);
                m_largest = std::max(m_largest, extent);
                // Blocks are only measured in this mode, never placed, so no float can start and
                // each paragraph gets the full width.
                continue;
            }
            const int32_t result = PlaceBlock(m_record);
            if (result != kVeskLayoutDone) return result;
        }
        // A paragraph end, or a kind without a place, only ends the paragraph.
    }
}

void CHTMLBlockProcessor::ParagraphSides(double left, double right, double* outLeft,
                                         double* outRight) const {
    // Needs a non-empty pending list. Margins apply together or not at all: in a width of 300,
    // margins 20 and 30 give 20 to 270, while 200 and 150 leave no room and are ignored.
    const MPMargins& m = m_pending.First().margins;
    if (m.left >= 0 && m.right >= 0 && m.left + m.right < right - left) {
        left += m.left;
        right -= m.right;
    }
    *outLeft = left;
    *outRight = right;
}

int32_t CHTMLBlockProcessor::LayoutInArea(double left, double top, double right, double bottom,
                                          uint8_t startsParagraph, bool forceFit, bool boxEmpty,
                                          bool besideFloat) {
    // SetLayoutArea measures the area by absolute differences: a top below
    // the bottom would lay lines below the page and count them as placed.
    if (top >= bottom) return kVeskLayoutFull;
    const MPMargins margins = m_pending.First().margins;
    const int64_t firstPosition = m_pending.First().position;
    m_complex.SetLayoutArea({left, top, right, bottom});
    m_complex.SetForceFit(forceFit);
    m_complex.SetBoxEmpty(boxEmpty);
    // Set for this one call and put back to -1 afterwards, so that later layouts do not see a
    // float.
    if (besideFloat) m_complex.SetHeightBelowFloat(Height() - m_floatBox.Y1);
    const int32_t result = m_complex.LayoutRecords(m_pending.Data(), m_pending.Count(),
                                                   &startsParagraph, m_counting ? 1 : 0,
                                                   besideFloat ? 1 : 0);
    if (besideFloat) m_complex.SetHeightBelowFloat(-1);
    IComplexBlockLayoutEnumerator* source = m_complex.GetLayoutEnumerator();
    if (result != kVeskLayoutDone && result != kVeskLayoutFull) {
        if (source) source->Clear();
        // On a page that already has characters, a line that does not fit means the page is full.
        // On an empty page the failure is reported as it is, and beside a float it goes back to
        // PlaceBesideFloat, which tries below the object.
        if (!besideFloat && result == kVeskLayoutNoFit && m_enumerator->GetCharCount() > 0) {
            return kVeskLayoutFull;
        }
        return result;
    }
    m_enumerator->AddCharCount(source->GetCharCount());
    CopyComplexResult(source, m_enumerator.get(), firstPosition, left, top, m_counting);
    // The descent is subtracted to reach below the last baseline: top 50, baseline 34 and descent
    // -3 give 87.
    m_textBottom = top + m_complex.GetLastBaseline() - m_complex.GetLastDescent();
    m_textMargin = margins.bottom;
    source->Clear();
    return result;
}

int32_t CHTMLBlockProcessor::PlaceAcross(uint8_t startsParagraph) {
    // The larger bottom counts and the new top margin is added to it: text at 100 with margin 10,
    // an object at 105 without one and a top margin of 8 start at 118.
    const double top = std::max(m_textBottom + m_textMargin, m_objectBottom + m_objectMargin) +
                       m_pending.First().margins.top;
    double left, right;
    ParagraphSides(0, Width(), &left, &right);
    const bool empty = m_enumerator->GetCharCount() == 0;
    // The caller's flag applies only while the page has no characters; paragraphs after that start
    // afresh.
    return LayoutInArea(left, top, right, Height(), empty ? startsParagraph : 1, true, empty, false);
}

int32_t CHTMLBlockProcessor::PlaceBesideFloat() {
    // The box's top serves as the running y beside the float, so the paragraph's top margin is
    // taken from the height left there.
    m_floatBox.Y0 += m_pending.First().margins.top;
    double left, right;
    if (m_floatBox.Y0 >= m_floatBox.Y1) {
        m_floatActive = false;
        ParagraphSides(0, Width(), &left, &right);
        return LayoutInArea(left, m_floatBox.Y0, right, Height(), 1, true, false, false);
    }
    if (m_floatSide == 0) ParagraphSides(m_floatBox.X1, Width(), &left, &right);
    else ParagraphSides(0, m_floatBox.X0, &left, &right);
    // Nothing fits beside an object this wide, so the float ends and the text goes below it like
    // an ordinary paragraph.
    if (right - left <= kHtmlTiny) {
        m_floatActive = false;
        const double top = std::max(m_textBottom + m_textMargin, m_objectBottom + m_objectMargin) +
                           m_pending.First().margins.top;
        ParagraphSides(0, Width(), &left, &right);
        return LayoutInArea(left, top, right, Height(), 1, true, false, false);
    }
    // Both counts are taken before the layout, so the differences afterwards tell what was placed
    // beside the float.
    const int32_t countBefore = m_enumerator->GetCharCount();
    const int32_t linesBefore = m_enumerator->GetLineCount();
    const auto countLinesBeside = [&] {
        // The last line recorded before this paragraph is told how many lines followed it. A
        // counting pass records no lines.
        if (!m_counting && linesBefore > 0) {
            m_enumerator->SetFollowingLines(static_cast<size_t>(linesBefore - 1),
                                            m_enumerator->GetLineCount() - linesBefore);
        }
    };
    const int32_t result =
        LayoutInArea(left, m_floatBox.Y0, right, m_floatBox.Y1, 1, false, false, true);
    if (result == kVeskLayoutDone) {
        countLinesBeside();
        // The next paragraph continues below this one while some of the float's height is left.
        m_floatBox.Y0 = m_textBottom + m_textMargin;
        if (m_floatBox.Y0 >= m_floatBox.Y1) m_floatActive = false;
        return result;
    }
    if (result != kVeskLayoutFull && result != kVeskLayoutNoFit) return result;
    // Copied before DropCharacters, which may remove the item that carries the paragraph's
    // margins.
    const MPMargins margins = m_pending.First().margins;
    const bool lineFeed = m_pending.DropCharacters(m_enumerator->GetCharCount() - countBefore);
    countLinesBeside();
    if (m_pending.IsEmpty()) return kVeskLayoutDone;
    m_floatActive = false;
    // The rest starts below both the text and the float: text ending at 180 beside a float ending
    // at 200 continues at 200.
    const double top = std::max(m_textBottom, m_floatBox.Y1);
    left = 0;
    right = Width();
    if (margins.left >= 0 && margins.right >= 0 && margins.left + margins.right < right) {
        left = margins.left;
        right -= margins.right;
    }
    // The remainder counts as a paragraph start only if DropCharacters returned true; otherwise it
    // continues the same paragraph.
    return LayoutInArea(left, top, right, Height(), lineFeed ? 1 : 0, true, false, false);
}

int32_t CHTMLBlockProcessor::PlaceBlock(const ContentItem& record) {
    // A copy, because the margin on the aligned side is dropped for placement.
    MPMargins m = record.margins;
    if (record.alignment == 1) m.right = 0;
    if (record.alignment == 0) m.left = 0;
    double base, margin;
    if (m_textBottom > m_objectBottom) {
        base = m_textBottom;
        margin = m_textMargin;
    } else {
        base = m_objectBottom;
        margin = m_objectMargin;
    }
    double space = 0;
    // Margins between blocks merge instead of adding up: 10 owed and 16 wanted leave 16. A
    // negative margin leaves no space.
    if (std::fabs(margin) <= kHtmlTiny) space = m.top;
    else if (margin > 0) space = std::max(margin, m.top);
    const double top = base + space;
    const double w = record.box.X1 - record.box.X0;
    const double h = record.box.Y1 - record.box.Y0;
    const double W = Width();
    const double H = Height();
    // Only a page with characters can send the object on: top 500 plus height 200 on a page of 600
    // is full. Without characters, FitBlockObject decides.
    if (m_enumerator->GetCharCount() > 0 && top + h > H) return kVeskLayoutFull;
    __MP_BOX placed;
    const int32_t fitted = FitBlockObject(w, h, W, H, top, m, record.alignment, &placed);
    if (fitted != kVeskLayoutDone) return fitted;
    AddBlockObject(m_enumerator.get(), record, placed, m, 0, !m_counting);
    m_objectBottom = placed.Y1;
    m_objectMargin = record.margins.bottom;
    if (record.placement == kPlacementFloat && (record.alignment == 0 || record.alignment == 1)) {
        m_floatActive = true;
        m_floatSide = record.alignment;
        // The box includes the margins, which keeps text at that distance. A left float placed at
        // 0 to 100 across and 50 to 150 down, with margins 8 right, 4 top and 6 bottom, takes 0 to
        // 108 and 46 to 156.
        m_floatBox = {placed.X0 - m.left, placed.Y0 - m.top, placed.X1 + m.right,
                      placed.Y1 + m.bottom};
    } else {
        // A block that does not float also ends an earlier float, so the following text is placed
        // below it.
        m_floatActive = false;
    }
    return kVeskLayoutDone;
}
