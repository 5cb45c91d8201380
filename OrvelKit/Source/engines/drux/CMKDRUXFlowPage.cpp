// The text geometry of a reflowed DRUX page: the line table read from the
// structure's rows, hit tests, the word under a point, the page's ends and
// the rectangle of a position.
#include "engines/drux/CMKDRUXFlowPage.h"

#include <cmath>
#include <string>

#include "support/CMKSegmentor.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "core/Text.h"
#include "drux/text/structure/XPLStructureRoot.h"

namespace {

// These two numbers do double duty: they are the Kind values looked for in the structure's element
// records, and they are stored as nElemType, which the later tests read. hitTestAtPoint answers
// with the same 1 for text and 2 for an image.
constexpr int32_t kFlowPageText = 1;
constexpr int32_t kFlowPageImage = 2;

// Keeps the low 32 bits, since the line table counts paragraphs and elements in 64 bits while a
// flow position is built here from 32-bit indexes.
uint32_t FlowPageCut32(uint64_t value) { return static_cast<uint32_t>(value); }

// Rounds down to a whole unit: a width of 7 gives 3. Callers that measure from the right edge
// therefore land one unit away from those that measure from the left when the width is odd.
int64_t FlowPageHalf(int64_t width) { return static_cast<int64_t>(std::floor(static_cast<double>(width) / 2)); }

// The four ranges are the printable ASCII characters without the blank, the digits and the
// letters. FlowPageJoinsOtherRun tests them besides isPunct, so a symbol in either set ends a run.
bool FlowPageASCIIPunct(uint32_t c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// A visible character that joins a run of characters that are neither
// letters nor digits nor punctuation nor blanks (a run of Chinese
// characters, say); images and invisible elements end a run.
bool FlowPageJoinsOtherRun(const DRUXFlowElemInfo& element) {
    const uint32_t c = element.chText;
    return element.nElemType == kFlowPageText && element.bVisible && !CMKDocEngineBuilder::isSpecial(c) &&
           !CMKDocEngineBuilder::isAlphaOrNumber(c) && !FlowPageASCIIPunct(c) && !CMKDocEngineBuilder::isPunct(c);
}

// The counterpart of FlowPageJoinsOtherRun for letters and digits; an image or an invisible
// element ends this run too.
bool FlowPageJoinsWordRun(const DRUXFlowElemInfo& element) {
    return element.nElemType == kFlowPageText && element.bVisible &&
           CMKDocEngineBuilder::isAlphaOrNumber(element.chText);
}

// A character as UTF-16.
void FlowPageAppend(plat::Str& text, uint32_t c) {
    // Beyond the 16-bit range a character takes a surrogate pair. 0x1F600 less 0x10000 is 0xF600,
    // whose upper bits give 0xD83D and whose lower ten bits give 0xDE00. One element can thus be
    // two units of text, which the word search has to allow for.
    if (c > 0xFFFF && c <= 0x10FFFF) {
        c -= 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        text.push_back(static_cast<char16_t>(c));
    }
}

plat::Point FlowPageCentre(const DRUXLineInfo& line, const DRUXFlowElemInfo& element) {
    return plat::Point{static_cast<double>(element.nStartX + FlowPageHalf(element.nWidth)),
                       line.rcRow.origin.y + line.rcRow.size.height / 2};
}

}  // namespace

// Reads the whole line table at once, by row number, so the structure must still hold the layout
// that produced the result. The structure pointer is kept for later text requests and is not
// released here; without one the table stays empty and the hit tests find nothing.
CMKDRUXFlowPage::CMKDRUXFlowPage(int64_t pageIndex, double scale, plat::Rect box,
                                 const __DK_FLOWRENDERRESULT& result, IXEKStructureDoc* structure)
    : pageIndex_(pageIndex),
      scale_(scale),
      box_(box),
      posStart_(result.posStart),
      posEnd_(result.posEnd),
      rowCount_(result.nRowCount),
      structure_(structure) {
    // Must come after the row count and the structure are set, as it reads both.
    initLineInfo();
}

CMKDRUXFlowPage::~CMKDRUXFlowPage() { clearLineInfo(); }

void CMKDRUXFlowPage::clearLineInfo() { lines_.clear(); }

// Copies the structure's rows into lines_, one entry for each row in row order. A row that fails
// or has no elements still gets an entry with an empty element list, so that an index into lines_
// stays equal to the row number.
void CMKDRUXFlowPage::initLineInfo() {
    clearLineInfo();
    if (!structure_) return;
    lines_.reserve(rowCount_);
    for (uint32_t row = 0; row < rowCount_; ++row) {
        DRUXLineInfo line;
        __DK_BOX box{};
        __DK_FLOWPOSITION start;
        int32_t count = 0;
        XEK_FLOWELEMRECT* elements = nullptr;
        // The element array is handed out by the structure and given back through FreeLineElements
        // once its values are copied. That happens whenever the pointer is set, even if the call
        // failed or the count was zero.
        const int rc = structure_->GetLineElements(static_cast<int32_t>(row), &box, &start, &count, &elements);
        if (rc == 0 && count > 0 && elements) {
            line.nParaIndex = start.nParaIndex;
            line.nElemIndex = start.nElemIndex;
            line.rcRow = plat::Rect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
            line.nElemCount = static_cast<uint64_t>(count);
            line.pElemInfo.resize(static_cast<size_t>(count));
            const double rowRight = line.rcRow.origin.x + line.rcRow.size.width;
            for (int32_t i = 0; i < count; ++i) {
                const XEK_FLOWELEMRECT& record = elements[i];
                DRUXFlowElemInfo& element = line.pElemInfo[static_cast<size_t>(i)];
                if (record.Kind == kFlowPageText) {
                    element.nElemType = kFlowPageText;
                    element.nStartX = static_cast<int64_t>(record.X);
                    // A record carries a left edge but no width, so a character reaches to the
                    // next element's left edge, and the last one to the right edge of the row.
                    const double right = i + 1 < count ? elements[i + 1].X : rowRight;
                    // Start and width are cut to whole units separately. With X 10.6 and the next
                    // element at 18.2, the start is 10 and the width 7, so the character ends at
                    // 17 while its neighbour starts at 18.
                    element.nWidth = static_cast<int64_t>(right - record.X);
                } else if (record.Kind == kFlowPageImage) {
                    // An image gets its place from its own box; nStartX and nWidth are not filled
                    // for it, so code that looks for images has to read rcBoundary.
                    element.nElemType = kFlowPageImage;
                    element.rcBoundary = plat::Rect(record.Box.x0, record.Box.y0, record.Box.x1 - record.Box.x0,
                                                    record.Box.y1 - record.Box.y0);
                }
                element.bVisible = record.Visible != 0;
                element.chText = static_cast<uint32_t>(record.Code);
                element.lPageID = record.PageRef;
                element.lGRefID = record.UnitID;
            }
        }
        // Outside the success branch on purpose: an array returned along with an error code is
        // freed as well.
        if (elements) structure_->FreeLineElements(elements);
        lines_.push_back(std::move(line));
    }
}

// The element index is the line's first index plus the offset in the line: offset 3 in a line that
// starts at element 40 gives 43. The offset may be one past the last element, which the word
// search uses as an exclusive end.
__DK_FLOWPOSITION CMKDRUXFlowPage::positionOf(const DRUXLineInfo& line, size_t index) {
    return __DK_FLOWPOSITION(FlowPageCut32(line.nParaIndex), FlowPageCut32(line.nElemIndex + index));
}

// Asks the structure for the text between the page's stored start and end on each call; nothing is
// cached. No structure, an error code or a null buffer gives nullopt.
std::optional<plat::Str> CMKDRUXFlowPage::getPageContent() {
    if (!structure_) return std::nullopt;
    wchar_t* text = nullptr;
    int32_t length = 0;
    // A refusal of text access (51) gives no text, as any other failure.
    if (structure_->GetText(&posStart_, &posEnd_, &text, &length) != 0 || !text) {
        if (text) structure_->FreeText(text);
        return std::nullopt;
    }
    // The conversion has to come before FreeText, as it reads the structure's buffer.
    std::optional<plat::Str> content = CMKDocEngineBuilder::WCharArrayToNSString(text);
    structure_->FreeText(text);
    return content;
}

// ---- Lines and hits -----------------------------------------------------------------------

int64_t CMKDRUXFlowPage::getLineIndexByPoint(plat::Point point) {
    if (lines_.empty()) return -1;
    // The first matching row wins. Since the tolerance stretches a row upwards and the bottom edge
    // counts as inside, a point near the border of two close rows goes to the upper one.
    for (size_t i = 0; i < lines_.size(); ++i) {
        const plat::Rect& row = lines_[i].rcRow;
        // The reach goes beyond the left and top edges only.
        const double left = row.origin.x - kRowTolerance, top = row.origin.y - kRowTolerance;
        const double right = row.origin.x + row.size.width, bottom = row.origin.y + row.size.height;
        if (point.x >= left && point.x <= right && point.y >= top && point.y <= bottom)
            return static_cast<int64_t>(i);
    }
    // A point that hits no row is still given to the first line when it lies above it, and to the
    // last line when it lies below that line's top. With a last row from y 500 to 520 and x 20 to
    // 300, the point (350, 510) yields the last line. Beside a middle row, or in a gap between
    // rows, the answer is -1.
    if (point.y < lines_.front().rcRow.origin.y) return 0;
    if (point.y > lines_.back().rcRow.origin.y) return static_cast<int64_t>(lines_.size() - 1);
    return -1;
}

// Answers 0 for nothing, 1 for text and 2 for an image. The line is chosen first and then x alone
// is compared, so a point above the first row can still hit one of its elements. The slack of one
// unit on either side also bridges the gaps left by cutting starts and widths to whole units.
int32_t CMKDRUXFlowPage::hitTestAtPoint(plat::Point point) {
    const int64_t index = getLineIndexByPoint(point);
    if (index < 0) return 0;
    for (const DRUXFlowElemInfo& element : lines_[static_cast<size_t>(index)].pElemInfo) {
        if (element.nElemType == kFlowPageText) {
            const auto left = static_cast<double>(element.nStartX);
            if (point.x >= left - 1 && point.x <= left + static_cast<double>(element.nWidth) + 1) return 1;
        } else if (element.nElemType == kFlowPageImage) {
            const plat::Rect& box = element.rcBoundary;
            if (point.x >= box.origin.x - 1 && point.x <= box.origin.x + box.size.width + 1) return 2;
        }
    }
    return 0;
}

// Looks for an image in the point's line with the same one-unit slack as hitTestAtPoint, passing
// over text. Each out pointer may be null, and none is written when the answer is false.
bool CMKDRUXFlowPage::getImageContentPagIDRefIDRcBound(plat::Point point, int64_t* pageID, int64_t* refID,
                                                       plat::Rect* bound) {
    const int64_t index = getLineIndexByPoint(point);
    if (index < 0) return false;
    for (const DRUXFlowElemInfo& element : lines_[static_cast<size_t>(index)].pElemInfo) {
        if (element.nElemType != kFlowPageImage) continue;
        const plat::Rect& box = element.rcBoundary;
        if (point.x < box.origin.x - 1 || point.x > box.origin.x + box.size.width + 1) continue;
        if (pageID) *pageID = element.lPageID;
        if (refID) *refID = element.lGRefID;
        if (bound) *bound = box;
        return true;
    }
    return false;
}

// Finds the visible elements of one line that overlap the span from startX to endX; -1 leaves that
// side open. Touching an edge is not overlap. With characters at 10 (width 7), 18 (width 8) and 26
// (width 9), a span from 17 to 26 picks just the middle one and gives a rectangle from 18, 8 wide.
bool CMKDRUXFlowPage::getLineTextContentEndXLineIndexRcStr(int64_t startX, int64_t endX, int64_t lineIndex,
                                                           plat::Rect* rect, plat::Str* text) {
    if (lines_.empty() || lineIndex < 0 || static_cast<uint64_t>(lineIndex) >= lines_.size()) return false;
    const DRUXLineInfo& line = lines_[static_cast<size_t>(lineIndex)];
    const std::vector<DRUXFlowElemInfo>& elements = line.pElemInfo;
    if (elements.empty()) return false;
    // The element count serves as the "not found" value for both indexes, since no valid index
    // reaches it.
    size_t first = elements.size(), last = elements.size();
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].bVisible) continue;
        if (startX == -1 || elements[i].nStartX + elements[i].nWidth > startX) {
            first = i;
            break;
        }
    }
    // The test comes before the decrement, so the unsigned index gets down to 0 without wrapping
    // round.
    for (size_t i = elements.size(); i-- > 0;) {
        if (!elements[i].bVisible) continue;
        if (endX == -1 || elements[i].nStartX < endX) {
            last = i;
            break;
        }
    }
    if (first == elements.size() || last == elements.size()) return false;
    if (rect) {
        const int64_t left = elements[first].nStartX;
        *rect = plat::Rect(static_cast<double>(left), line.rcRow.origin.y,
                           static_cast<double>(elements[last].nStartX + elements[last].nWidth - left),
                           line.rcRow.size.height);
    }
    // Characters are added to what the string already holds, so a caller can gather several lines
    // in one string. Invisible elements inside the span add no text, though the rectangle covers
    // them.
    if (text)
        for (size_t i = first; i <= last; ++i)
            if (elements[i].bVisible) FlowPageAppend(*text, elements[i].chText);
    return true;
}

// ---- Words --------------------------------------------------------------------------------

bool CMKDRUXFlowPage::getSentenceByPointRcStartEndToPointStartToPointEnd(plat::Point point, plat::Rect* rect,
                                                                         __DK_FLOWPOSITION* start,
                                                                         __DK_FLOWPOSITION* end,
                                                                         plat::Point* pointStart,
                                                                         plat::Point* pointEnd) {
    const int64_t lineIndex = getLineIndexByPoint(point);
    if (lineIndex < 0) return false;
    const DRUXLineInfo& line = lines_[static_cast<size_t>(lineIndex)];
    const std::vector<DRUXFlowElemInfo>& elements = line.pElemInfo;
    size_t tapped = elements.size();
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto left = static_cast<double>(elements[i].nStartX);
        // Both edges count, without slack; a point on an edge shared by two characters takes the
        // left one.
        if (point.x >= left && point.x <= left + static_cast<double>(elements[i].nWidth)) {
            tapped = i;
            break;
        }
    }
    if (tapped == elements.size()) return false;
    const DRUXFlowElemInfo& hit = elements[tapped];
    if (hit.nElemType != kFlowPageText || CMKDocEngineBuilder::isSpecial(hit.chText)) return false;
    const double rowTop = line.rcRow.origin.y, rowHeight = line.rcRow.size.height;

    // A punctuation mark is selected alone.
    if (CMKDocEngineBuilder::isPunct(hit.chText)) {
        // Start and end are the same position here: this method reports the end as the last
        // selected element itself, not the one after it.
        const plat::Rect box(static_cast<double>(hit.nStartX), rowTop, static_cast<double>(hit.nWidth), rowHeight);
        const plat::Point centre{box.origin.x + box.size.width / 2, rowTop + rowHeight / 2};
        if (rect) *rect = box;
        if (start) *start = positionOf(line, tapped);
        if (end) *end = positionOf(line, tapped);
        if (pointStart) *pointStart = centre;
        if (pointEnd) *pointEnd = centre;
        return true;
    }

    // The tapped character decides which kind of run is gathered. The run grows both ways within
    // this line alone, so a word broken over two lines yields just the part on the tapped one.
    const bool word = CMKDocEngineBuilder::isAlphaOrNumber(hit.chText);
    auto joins = [word](const DRUXFlowElemInfo& element) {
        return word ? FlowPageJoinsWordRun(element) : FlowPageJoinsOtherRun(element);
    };
    size_t first = tapped, last = tapped;
    while (first > 0 && joins(elements[first - 1])) --first;
    while (last + 1 < elements.size() && joins(elements[last + 1])) ++last;

    // Letters and digits are taken as a whole run, and a single character needs no cutting, so
    // just longer runs of other characters go to the segmenter.
    if (!word && last > first && structure_) {
        // The segmenter cuts the run's text; its indexes count UTF-16 units
        // from the run's first character.
        const __DK_FLOWPOSITION from = positionOf(line, first), to = positionOf(line, last + 1);
        wchar_t* text = nullptr;
        int32_t length = 0;
        const int rc = structure_->GetText(&from, &to, &text, &length);
        std::optional<plat::Str> run = rc == 0 && text ? CMKDocEngineBuilder::WCharArrayToNSString(text) : std::nullopt;
        if (text) structure_->FreeText(text);
        // The run's text must be its characters, one for each element.
        std::vector<size_t> offsets;
        // Rebuilds the run from the line table and notes the UTF-16 unit at which each element
        // starts, so that indexes can be converted both ways.
        plat::Str expected;
        for (size_t i = first; i <= last; ++i) {
            offsets.push_back(expected.size());
            FlowPageAppend(expected, elements[i].chText);
        }
        // The segmenter's indexes can be mapped back to elements only if both texts agree. If they
        // differ, the text could not be fetched, or the segmenter declines, the whole run stays
        // selected.
        if (run && *run == expected) {
            int64_t wordStart = 0, wordEnd = 0;
            const auto current = static_cast<int64_t>(offsets[tapped - first]);
            if (CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(*run, current, &wordStart,
                                                                                     &wordEnd)) {
                // Back from UTF-16 units to the run's elements.
                size_t a = first, b = first;
                // Picks the last element that starts at or before each unit; wordEnd is taken as a
                // unit inside the word. For three characters of which the middle one is a
                // surrogate pair, the offsets are 0, 1 and 3, and a word from unit 1 to unit 2
                // maps to the middle element at both ends.
                for (size_t k = 0; k < offsets.size(); ++k) {
                    const auto unit = static_cast<int64_t>(offsets[k]);
                    if (unit <= wordStart) a = first + k;
                    if (unit <= wordEnd) b = first + k;
                }
                first = a;
                last = b;
            }
        }
    }

    const DRUXFlowElemInfo& a = elements[first];
    const DRUXFlowElemInfo& b = elements[last];
    const plat::Rect box(static_cast<double>(a.nStartX), rowTop, static_cast<double>(b.nStartX + b.nWidth - a.nStartX),
                         rowHeight);
    if (rect) *rect = box;
    if (start) *start = positionOf(line, first);
    if (end) *end = positionOf(line, last);
    if (pointStart)
        *pointStart = plat::Point{static_cast<double>(a.nStartX + FlowPageHalf(a.nWidth)), rowTop + rowHeight / 2};
    // Measured back from the right edge, so an odd width rounds the other way than for the start
    // point: a last character at 30 with width 7 gives 37 - 3 = 34, not 33.
    if (pointEnd)
        *pointEnd = plat::Point{box.origin.x + box.size.width - static_cast<double>(FlowPageHalf(b.nWidth)),
                                rowTop + rowHeight / 2};
    return true;
}

// ---- Page ends and positions ---------------------------------------------------------------

bool CMKDRUXFlowPage::firstText(const DRUXLineInfo** line, size_t* index) const {
    for (const DRUXLineInfo& candidate : lines_)
        for (size_t i = 0; i < candidate.pElemInfo.size(); ++i)
            if (candidate.pElemInfo[i].nElemType == kFlowPageText) {
                *line = &candidate;
                *index = i;
                return true;
            }
    return false;
}

// The mirror of firstText, walking rows and elements backwards under the same rules.
bool CMKDRUXFlowPage::lastText(const DRUXLineInfo** line, size_t* index) const {
    for (size_t l = lines_.size(); l-- > 0;)
        for (size_t i = lines_[l].pElemInfo.size(); i-- > 0;)
            if (lines_[l].pElemInfo[i].nElemType == kFlowPageText) {
                *line = &lines_[l];
                *index = i;
                return true;
            }
    return false;
}

// The end position is that of the last character itself, so a caller that needs an exclusive end
// has to step one element further. A page without text, such as one with a single image, gives
// false and writes nothing.
bool CMKDRUXFlowPage::getSelectAllEndToPointStartToPointEnd(__DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end,
                                                            plat::Point* pointStart, plat::Point* pointEnd) {
    const DRUXLineInfo *firstLine = nullptr, *lastLine = nullptr;
    size_t first = 0, last = 0;
    if (!firstText(&firstLine, &first) || !lastText(&lastLine, &last)) return false;
    if (start) *start = positionOf(*firstLine, first);
    if (end) *end = positionOf(*lastLine, last);
    if (pointStart) *pointStart = FlowPageCentre(*firstLine, firstLine->pElemInfo[first]);
    if (pointEnd) *pointEnd = FlowPageCentre(*lastLine, lastLine->pElemInfo[last]);
    return true;
}

// Gives the same element as the end of getSelectAllEndToPointStartToPointEnd, but the row's top is
// cut to a whole unit before half the height is added: a top of 100.7 and a height of 20 give 110,
// not 110.7.
bool CMKDRUXFlowPage::getLastElemToPointEnd(__DK_FLOWPOSITION* position, plat::Point* point) {
    const DRUXLineInfo* line = nullptr;
    size_t index = 0;
    if (!lastText(&line, &index)) return false;
    const DRUXFlowElemInfo& element = line->pElemInfo[index];
    if (position) *position = positionOf(*line, index);
    if (point)
        *point = plat::Point{static_cast<double>(element.nStartX + FlowPageHalf(element.nWidth)),
                             std::trunc(line->rcRow.origin.y) + line->rcRow.size.height / 2};
    return true;
}

// Finds the line that holds an element and returns its cell, as high as the row. A paragraph can
// run over several lines, so the search goes on until the index range fits: a line starting at
// element 40 with 12 elements covers 40 to 51, and element 43 is its entry 3.
bool CMKDRUXFlowPage::getPosbyParaIndexElemIndexRcValue(uint64_t paraIndex, uint64_t elemIndex, plat::Rect* rect) {
    for (const DRUXLineInfo& line : lines_) {
        // Rows without elements have to be skipped before the range test, whose unsigned "count -
        // 1" could wrap round for a count of zero.
        if (line.nParaIndex != paraIndex || line.nElemCount == 0) continue;
        if (elemIndex < line.nElemIndex || elemIndex > line.nElemIndex + line.nElemCount - 1) continue;
        const size_t k = static_cast<size_t>(elemIndex - line.nElemIndex);
        if (k >= line.pElemInfo.size()) continue;
        const DRUXFlowElemInfo& element = line.pElemInfo[k];
        if (rect)
            *rect = plat::Rect(static_cast<double>(element.nStartX), line.rcRow.origin.y,
                               static_cast<double>(element.nWidth), line.rcRow.size.height);
        return true;
    }
    return false;
}
