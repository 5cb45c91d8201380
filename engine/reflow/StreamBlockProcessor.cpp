/*
 * Pulls content items from a callback, gathers neighbouring paragraph items into m_runList and has
 * m_complex lay each run out, while blocks and other objects are placed directly. Results are
 * copied into one enumerator in the coordinates of the whole area. The bottoms and spacings of the
 * last text and the last object decide where the next item starts. A floated object stays pending
 * until the next run, which is set beside it and continues below it, or until another block
 * replaces it. Fonts, callback and user data must be in place before a layout call.
 */
#include "reflow/StreamBlockProcessor.h"

#include <algorithm>
#include <cmath>

namespace {

// Widths and spacings closer to 0 than this count as none.
constexpr double kStreamTiny = 0.0001;
// A run looked at up to this many characters before the end of its text
// counts as read to its end: a break value depends on the character after
// it.
constexpr int32_t kStreamReadMargin = 4;

}  // namespace

// The inner processor starts with an empty box because every placement sets its own area before
// laying out.
CStreamBlockProcessor::CStreamBlockProcessor(const __MP_BOX& box) : m_complex({0, 0, 0, 0}) {
    SetRect(box);
    CComplexBlockProcessor::InitLineBreakTables();
}

CStreamBlockProcessor::~CStreamBlockProcessor() { m_complex.ReleaseFontEngine(); }

int32_t CStreamBlockProcessor::BindFonts(IMPFontEngine* engine, int32_t unit, int32_t resolution) {
    return engine ? m_complex.AttachFontEngine(engine) : m_complex.CreateFontEngine(unit, resolution);
}

void CStreamBlockProcessor::SetRect(const __MP_BOX& box) {
    // Corners may come in either order, and only the size is kept. LayoutContinued derives the
    // working size again, swapped for vertical writing.
    m_pageWidth = std::fabs(box.X1 - box.X0);
    m_pageHeight = std::fabs(box.Y1 - box.Y0);
    m_workWidth = m_pageWidth;
    m_workHeight = m_pageHeight;
}

void CStreamBlockProcessor::SetWritingMode(int32_t mode) {
    m_writingMode = mode == kWritingVertical ? kWritingVertical : kWritingHorizontal;
    m_complex.SetWritingMode(m_writingMode);
}

bool CStreamBlockProcessor::IsParagraphItem(const ContentItem& item) {
    switch (item.type) {
    case kContentText:
    case kContentInline:
    case kContentRuby:
    case kContentHorizontalInVertical:
    case kContentCombineLines:
        return true;
    case kContentObject:
        // Only a small inline object travels within a line; other objects end the run and are
        // placed as blocks.
        return item.placement == kPlacementInlineSmall;
    default:
        return false;
    }
}

int32_t CStreamBlockProcessor::Layout() {
    const uint8_t starts = 1;
    return LayoutContinued(&starts, 0);
}

void CStreamBlockProcessor::SetFirstRunLanguage(const char* code, int32_t spanEnd) {
    m_firstRunLanguage = code != nullptr ? code : "";
    m_firstRunSpanEnd = spanEnd;
}

int32_t CStreamBlockProcessor::LayoutContinued(const uint8_t* startsParagraph, int32_t measure) {
    // Stays true for a call without runs. Otherwise it is cleared before each run, so it finally
    // describes the last one.
    m_lastRunReadToEnd = true;
    // The first run's language is for this call only.
    struct FirstRunEnd {
        std::string& language;
        // Clears the language on every return path, including the early refusals.
        ~FirstRunEnd() { language.clear(); }
    } firstRunEnd{m_firstRunLanguage};
    if (!m_userData || !m_callback) return kVeskLayoutRefused;
    m_measuring = measure != 0;
    m_floatPending = false;
    m_floatSide = 0;
    m_textBottom = 0;
    // A spacing of -1 makes SpacingTop return the base alone, so the first item starts at 0 and
    // its own space before is dropped.
    m_textSpacing = -1;
    m_objectBottom = 0;
    m_objectSpacing = -1;
    if (!m_enumerator) m_enumerator = std::make_unique<CStreamBlockLayoutEnumerator>();
    m_enumerator->Clear();
    MPLayoutTransform transform;
    if (m_writingMode == kWritingVertical) {
        // A page 600 wide and 800 high is worked on as 800 by 600, and the transform turns the
        // result back.
        m_workWidth = m_pageHeight;
        m_workHeight = m_pageWidth;
        transform = {0, 1, -1, 0, m_pageWidth, 0};
    } else {
        m_workWidth = m_pageWidth;
        m_workHeight = m_pageHeight;
    }
    m_enumerator->SetTransform(transform);
    if (m_workHeight <= 0 || m_workWidth <= 0) return kVeskLayoutRefused;
    const uint8_t starts = startsParagraph ? *startsParagraph : 1;

    // Returned as it is when the callback delivers nothing that can be placed.
    int32_t result = kVeskLayoutNoMeasure;
    for (;;) {
        m_runList.Clear();
        int32_t got = 0;
        // The item that ends the run stays in m_fetchItem. It is handled after the run has been
        // placed, which keeps the order of the stream.
        while ((got = m_callback(m_userData, &m_fetchItem)) != 0 && IsParagraphItem(m_fetchItem)) {
            m_runList.Append(m_fetchItem);
        }
        if (!m_runList.IsEmpty()) {
            m_lastRunReadToEnd = false;
            int32_t placed = m_floatPending ? PlaceBesideFloat() : PlaceFullWidth(starts);
            if (placed == kVeskLayoutNoMeasure || placed == kVeskLayoutFull) return placed;
            result = placed;
        }
        // A run that does not start the call has no language of the caller's.
        m_firstRunLanguage.clear();
        // Checked before the item's type, because nothing new was fetched when got is 0.
        if (!got) return result;
        if (m_fetchItem.type == kContentBlock || m_fetchItem.type == kContentObject) {
            result = PlaceBlock(m_fetchItem);
            if (result != kVeskLayoutDone) return result;
        }
        // Other kinds (a paragraph end) only end the run list.
    }
}

// Adjoining spaces do not add up. With base 100 and own space 12, a spacing of 8 gives 112, as the
// larger one wins; a spacing of 20 gives 120, 0 gives 112 and -1 gives 100.
double CStreamBlockProcessor::SpacingTop(double base, double spacing, double ownSpace) {
    if (std::fabs(spacing) <= kStreamTiny) return base + ownSpace;
    if (spacing > 0) return base + std::max(ownSpace, spacing);
    return base;
}

// Continues from whichever reaches lower, the last text or the last object; on a tie the object's
// spacing counts.
double CStreamBlockProcessor::SpacingTop(double ownSpace) const {
    if (m_textBottom > m_objectBottom) return SpacingTop(m_textBottom, m_textSpacing, ownSpace);
    return SpacingTop(m_objectBottom, m_objectSpacing, ownSpace);
}

// Lays out the current run in the area set beforehand, copies the result shifted by left and top,
// and records where the text ended. The area, force-fit and box-empty settings must already be on
// m_complex.
int32_t CStreamBlockProcessor::LayoutInArea(double left, double top, uint8_t startsParagraph,
                                            bool besideFloat) {
    // Only the call's first run starts where the caller's language does.
    if (!m_firstRunLanguage.empty()) m_complex.SetLanguageHint(m_firstRunLanguage.c_str(), m_firstRunSpanEnd);
    m_firstRunLanguage.clear();
    const int32_t result = m_complex.LayoutRecords(m_runList.Data(), m_runList.Count(),
                                                   &startsParagraph, m_measuring ? 1 : 0,
                                                   besideFloat ? 1 : 0);
    // With 97 characters read of 100, 97 + 4 reaches the end and the run counts as read.
    if (m_complex.GetFurthestRead() + kStreamReadMargin >= m_complex.GetTextLength()) m_lastRunReadToEnd = true;
    IComplexBlockLayoutEnumerator* source = m_complex.GetLayoutEnumerator();
    if (result == kVeskLayoutDone || result == kVeskLayoutFull) {
        m_enumerator->AddCharCount(source->GetCharCount());
        CopyComplexResult(source, m_enumerator.get(), m_runList.First().position, left, top,
                          m_measuring);
        m_textBottom = top + m_complex.GetLastBaseline() - m_complex.GetLastDescent();
        // A run cut off by a full area gets -1, since its paragraph is not finished and no
        // paragraph spacing may follow.
        m_textSpacing = result == kVeskLayoutDone
                            ? m_complex.GetLastLineHeight() * m_complex.GetParagraphSpacing()
                            : -1;
        source->Clear();
        return result;
    }
    if (source) source->Clear();
    // Something is already on the page, so the run can go to the next one and the page is reported
    // full. On an empty page the failure is passed on; beside a float it is kept so that
    // PlaceBesideFloat can try below.
    if (result == kVeskLayoutNoFit && !besideFloat && m_enumerator->GetCharCount() > 0) {
        return kVeskLayoutFull;
    }
    return result;
}

int32_t CStreamBlockProcessor::PlaceFullWidth(uint8_t startsParagraph) {
    const ContentItem& first = m_runList.First();
    const double top = SpacingTop(first.fontSize * first.spaceBefore);
    // A paragraph that would start at or below the bottom has no room at all.
    if (top >= m_workHeight) return kVeskLayoutFull;
    const bool empty = m_enumerator->GetCharCount() < 1;
    m_complex.SetLayoutArea({0, top, m_workWidth, m_workHeight});
    m_complex.SetForceFit(true);
    m_complex.SetBoxEmpty(empty);
    // The caller's flag describes only the first content of the page; a run after other content
    // begins a paragraph.
    return LayoutInArea(0, top, empty ? startsParagraph : 1, false);
}

int32_t CStreamBlockProcessor::LayoutBelow(double top, uint8_t startsParagraph) {
    if (top >= m_workHeight) return kVeskLayoutFull;
    m_complex.SetLayoutArea({0, top, m_workWidth, m_workHeight});
    m_complex.SetForceFit(true);
    m_complex.SetBoxEmpty(false);
    return LayoutInArea(0, top, startsParagraph, false);
}

int32_t CStreamBlockProcessor::PlaceBesideFloat() {
    const ContentItem& first = m_runList.First();
    __MP_BOX side;
    // A float on side 1 leaves the strip to its left, any other the strip to its right.
    if (m_floatSide == 1) side = {0, m_floatBox.Y0, m_floatBox.X0, m_floatBox.Y1};
    else side = {m_floatBox.X1, m_floatBox.Y0, m_workWidth, m_floatBox.Y1};
    // No usable strip remains, for example when the float spans the full width, so the run goes
    // directly under the object.
    if (side.X1 - side.X0 <= kStreamTiny) {
        m_floatPending = false;
        return LayoutBelow(SpacingTop(m_objectBottom, m_objectSpacing,
                                      first.fontSize * first.spaceBefore),
                           1);
    }
    m_complex.SetLayoutArea(side);
    m_complex.SetForceFit(false);
    m_complex.SetBoxEmpty(false);
    m_complex.SetHeightBelowFloat(m_workHeight - m_floatBox.Y1);
    const int32_t countBefore = m_enumerator->GetCharCount();
    const int32_t linesBefore = m_enumerator->GetLineCount();
    int32_t result = LayoutInArea(side.X0, side.Y0, 1, true);
    // Reset before LayoutBelow uses the same processor for the full width.
    m_complex.SetHeightBelowFloat(-1);
    m_floatPending = false;
    const auto countFloatLines = [&] {
        if (!m_measuring && linesBefore > 0) {
            m_enumerator->SetFollowingLines(static_cast<size_t>(linesBefore - 1),
                                            m_enumerator->GetLineCount() - linesBefore);
        }
    };
    if (result == kVeskLayoutDone) {
        countFloatLines();
        return result;
    }
    if (result != kVeskLayoutFull && result != kVeskLayoutNoFit) return result;
    const double lastHeight = m_complex.GetLastLineHeight();
    const double lastExtent = m_complex.GetLastAscent() - m_complex.GetLastDescent();
    // Removes what was set beside the float, so that only the rest is laid out below. The result
    // tells whether that rest begins a new paragraph.
    const bool lineFeed = m_runList.DropCharacters(m_enumerator->GetCharCount() - countBefore);
    countFloatLines();
    if (m_runList.IsEmpty()) return kVeskLayoutDone;
    double top;
    // The rest continues the same text, so it follows at line distance and not at paragraph
    // distance. Font size 10 with factor 1.5 gives a gap of 5; with factor 1, a line height of 14
    // and an extent of 12 give 2.
    if (result == kVeskLayoutFull) {
        const ContentItem& rest = m_runList.First();
        const double factor = rest.lineSpacing;
        const double gap = (factor <= 0 || std::fabs(factor - 1) <= kStreamTiny)
                               ? lastHeight - lastExtent
                               : rest.fontSize * (factor - 1);
        top = m_textBottom + gap;
    } else {
        const ContentItem& rest = m_runList.First();
        top = SpacingTop(rest.fontSize * rest.spaceBefore);
    }
    return LayoutBelow(top, lineFeed ? 1 : 0);
}

// Works on its own copy of the record, since box and margins are changed on the way.
int32_t CStreamBlockProcessor::PlaceBlock(ContentItem record) {
    if (m_writingMode == kWritingVertical) {
        const double width = record.box.X1 - record.box.X0;
        const double height = record.box.Y1 - record.box.Y0;
        record.box = {0, 0, height, width};
        const MPMargins m = record.margins;
        record.margins = {m.top, m.bottom, m.right, m.left};
    }
    // An object aligned to a side sits against that edge, so its margin there is dropped.
    if (record.alignment == 1) record.margins.right = 0;
    if (record.alignment == 0) record.margins.left = 0;
    const MPMargins& m = record.margins;
    const double top = SpacingTop(m.top);
    const double w = record.box.X1 - record.box.X0;
    const double h = record.box.Y1 - record.box.Y0;
    const double W = m_workWidth;
    const double H = m_workHeight;
    // An object too tall for the remaining room waits for the next page. On an empty page
    // FitBlockObject decides instead, as waiting would gain nothing.
    if (m_enumerator->GetCharCount() >= 1 && top + h > H) return kVeskLayoutFull;
    __MP_BOX placed;
    const int32_t fitted = FitBlockObject(w, h, W, H, top, m, record.alignment, &placed);
    if (fitted != kVeskLayoutDone) return fitted;
    AddBlockObject(m_enumerator.get(), record, placed, m,
                   m_writingMode == kWritingVertical ? 3 : 0, !m_measuring);
    m_objectBottom = placed.Y1;
    // The bottom margin becomes the spacing that SpacingTop weighs against the next item's own
    // space.
    m_objectSpacing = m.bottom;
    if (record.placement == kPlacementFloat && (record.alignment == 0 || record.alignment == 1)) {
        m_floatPending = true;
        m_floatSide = record.alignment;
        // Includes the margins, so text keeps its distance: an object ending at 100 with a right
        // margin of 10 lets the strip begin at 110.
        m_floatBox = {placed.X0 - m.left, placed.Y0 - m.top, placed.X1 + m.right,
                      placed.Y1 + m.bottom};
    } else {
        m_floatPending = false;
    }
    return kVeskLayoutDone;
}
