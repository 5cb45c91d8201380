// The plain-text flow: page drawing, search with context, search-hit
// rectangles, and the hit tests of selection.
#include "engines/txt/CMKTXTFlow.h"

#include <algorithm>
#include <cstring>

#include "support/CMKBitMap.h"
#include "support/CMKLock.h"
#include "support/CMKSegmentor.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTEngine.h"
#include "engines/txt/CMKTXTPage.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "foundation/DKTypes.h"
#include "reflow/BlockLayout.h"
#include "render/DKBitmapBuffer.h"
#include "txt/TxtConverter.h"
#include "ui/Draw.h"

namespace {

// Characters of context kept on each side of a search hit.
constexpr size_t kTxtFlowContext = 20;
// searchingFor adds 3 to the match position for these characters, so the two must change together.
constexpr char16_t kTxtFlowEllipsis[] = u"...";
// What a sequence that did not decode reads as.
constexpr char16_t kTxtFlowReplacement = 0xFFFD;

// Held at 1 or more, so it can be used as a divisor in viewX and viewY.
double TxtFlowScale() {
    double scale = CMKMainScreenScale();
    return scale > 1 ? scale : 1;
}

// One line's geometry in view points.
struct TxtFlowLine {
    double left, right, top, bottom;
};

// y grows downwards, so a bottom edge below the baseline needs a negative descent. With baseline
// 100, ascent 16, descent -4 and scale 2, the line runs from 42 to 52 points plus the margin.
TxtFlowLine TxtFlowLineGeometry(const __MP_LINEINFO& line) {
    return {CMKTXTFlow::viewX(line.dLeft), CMKTXTFlow::viewX(line.dRight),
            CMKTXTFlow::viewY(line.dBaseline - line.dAscent), CMKTXTFlow::viewY(line.dBaseline - line.dDescent)};
}

// Gives null for page data of another kind and for a page not laid out yet. Drawing, hit
// rectangles and selection all begin with this check.
std::shared_ptr<CMKTXTPage> TxtFlowPageOf(const CMKDocStrategy::PageData& pageData) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    return page ? std::dynamic_pointer_cast<CMKTXTPage>(page->pageTextData()) : nullptr;
}

// The codes of records [first, last) without the inserted ones.
plat::Str TxtFlowTextOf(const CMKTXTPage& page, int64_t first, int64_t last) {
    std::u32string codes;
    // The range is clipped to the records the page has, so a range that is empty or lies outside
    // gives an empty string.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, page.getCharCount());
    for (int64_t i = first; i < last; ++i) {
        const __MP_CHARINFO& info = page.charInfoVec[static_cast<size_t>(i)];
        if (!info.bHyphen) codes.push_back(static_cast<char32_t>(info.nChar));
    }
    return plat::str::fromUtf32(codes);
}

double TxtFlowCharX(const CMKTXTPage& page, int64_t index) {
    // 0 stands for "no such character". getSearchResultRectsFromDataDocPageData tests for it and
    // falls back to the line's edge.
    if (index < 0 || index >= page.getCharCount()) return 0;
    return CMKTXTFlow::viewX(page.charInfoVec[static_cast<size_t>(index)].dX);
}

// 1 ASCII letter or digit, 2 punctuation, 3 tab or space, 4 anything else.
int TxtFlowClass(int32_t c) {
    // getWordByPoint ends a run where this class changes. Chinese text falls into the last class,
    // so a run of it may hold several words and still has to be cut by the segmenter.
    auto code = static_cast<uint32_t>(c);
    if (CMKDocEngineBuilder::isAlphaOrNumber(code)) return 1;
    if (CMKDocEngineBuilder::isPunct(code)) return 2;
    if (CMKDocEngineBuilder::isSpecial(code)) return 3;
    return 4;
}

std::shared_ptr<plat::Array> TxtFlowRects(const std::vector<plat::Rect>& rects) {
    auto array = plat::Array::make();
    for (const plat::Rect& rect : rects) array->push(rect);
    return array;
}

// Text decoded from bytes, as far as they decode.
plat::Str TxtFlowDecodedPrefix(std::string_view bytes, const char* encoding) {
    return TxtConverter::decode(bytes, encoding).text;
}

}  // namespace

CMKTXTFlow::CMKTXTFlow(CMKTXTEngine* engine, IXEKTextRenderer* renderer, ISimpleBlockProcessor* processor,
                       int64_t totalSize, int32_t coding)
    : engine_(engine), _pTextRenderer(renderer), _pProcesser(processor), _eStringEncoding(coding) {
    // The total is a byte count: searchingFor compares it with a block's end offset to tell
    // whether the book is finished.
    setNTotalNumber(totalSize);
    setDocEngine(engine);
}

// Layout positions are pixels inside the margins, view positions are points on the page. At scale
// 2 with a margin of 20, pixel 300 becomes 150 + 20 = 170.
double CMKTXTFlow::viewX(double x) { return x / TxtFlowScale() + CMKSettingData::sharedSetting()->nMarginX(); }

double CMKTXTFlow::viewY(double y) { return y / TxtFlowScale() + CMKSettingData::sharedSetting()->nMarginY(); }

// ---- Drawing -------------------------------------------------------------------------------

CMKDocEngineBuilder::PixelBuffer CMKTXTFlow::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                               int64_t* width, int64_t* height) {
    auto page = TxtFlowPageOf(pageData);
    if (!page) return nullptr;
    double scale = TxtFlowScale();
    plat::Rect rect = pageData->rcPage();
    auto w = static_cast<int64_t>(rect.size.width * scale);
    auto h = static_cast<int64_t>(rect.size.height * scale);
    // Checked before the byte count is formed, so w * h * 4 is computed for positive sides within
    // the limit alone.
    if (w <= 0 || h <= 0 || w > CMKBitMap::kMaxSide || h > CMKBitMap::kMaxSide) return nullptr;
    auto setting = CMKSettingData::sharedSetting();
    std::optional<plat::Color> background = setting->backgroundColor();
    std::shared_ptr<const plat::Image> image = setting->backgroundImage();

    // The lock is taken and released by hand, so nothing between here and unlockAction may return.
    // Failures in between just leave copy empty.
    CMKLock::sharedInstance().lockAction();
    CMKDocEngineBuilder::PixelBuffer copy;
    {
        // The inner braces end this hold before the lock is released.
        CMKBitMap::Hold hold;
        if (CMKBitMap::reSizeMap(plat::Size{static_cast<double>(w), static_cast<double>(h)})) {
            uint8_t* bytes = CMKBitMap::getBitMapBytes();
            if (bytes) {
                int64_t size = w * h * 4;
                // The background goes in first, since the text is drawn over whatever the buffer
                // holds.
                CMKDocEngineBuilder::setEnvironmentBackgroundImageData(
                    &bytes, w, h, size, background ? &*background : nullptr, image, setting->bStretch());
                __DK_BITMAPBUFFER_DEV device{};
                CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, w, h, true);
                if (renderPageWithDevWithPage(&device, page.get())) {
                    // The bitmap is shared by all page drawing, so the pixels are copied out while
                    // the lock is held. The caller owns the copy, and the next page drawn does not
                    // alter it.
                    copy.reset(new uint8_t[static_cast<size_t>(size)]);
                    std::memcpy(copy.get(), bytes, static_cast<size_t>(size));
                }
            }
        }
    }
    CMKLock::sharedInstance().unlockAction();
    // Any failed step ends here, with width and height left as the caller had them.
    if (!copy) return nullptr;
    if (width) *width = w;
    if (height) *height = h;
    return copy;
}

std::shared_ptr<const plat::Image> CMKTXTFlow::getPageImage(const PageData& pageData) {
    int64_t width = 0, height = 0;
    CMKDocEngineBuilder::PixelBuffer bytes = getPageImageBytesToWidthToHeight(pageData, &width, &height);
    if (!bytes) return nullptr;
    // The buffer is handed over to the image, so it must not be used after this call.
    return CMKDocEngineBuilder::generateBMPDatafromBytes(std::move(bytes), 0, 0, width, height);
}

// Draws from the positions stored in the page, without laying the text out again. It must run
// under the render lock, which getPageImageBytesToWidthToHeight takes.
bool CMKTXTFlow::renderPageWithDevWithPage(const __DK_BITMAPBUFFER_DEV* device, const CMKTXTPage* page) {
    if (!device || !page || !_pProcesser || !_pTextRenderer || !_pProcesser->GetLayoutEnumerator()) return false;
    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    _pTextRenderer->BeginRender(1, device, &identity, 8);
    XEK_TEXTCOLOR color;
    if (auto text = CMKSettingData::sharedSetting()->textColor()) {
        // Components from 0 to 1 become 0 to 255, with fractions cut off: 0.5 gives 127. Without a
        // text colour in the settings, the default values of the colour structure remain.
        color.Alpha = static_cast<int32_t>(text->alpha * 255);
        color.Red = static_cast<int32_t>(text->red * 255);
        color.Green = static_cast<int32_t>(text->green * 255);
        color.Blue = static_cast<int32_t>(text->blue * 255);
    }
    _pTextRenderer->SetTextColor(color);
    __DK_POS origin{};
    CMKDocEngineBuilder::getRenderOffset(&origin);
    // The marks are collected here and drawn after EndRender, because they go into the same pixels
    // through a different drawing context.
    std::vector<plat::Point> replacements;
    for (const __MP_CHARINFO& info : page->charInfoVec) {
        // Line breaks and tabs have records, so that indices match the text, but there is nothing
        // to draw for them.
        if (info.nChar == '\r' || info.nChar == '\t' || info.nChar == '\n') continue;
        if (!_pTextRenderer->GetBlockProcessor() || !_pProcesser->GetLayoutEnumerator()) break;
        if (info.nChar == kTxtFlowReplacement) replacements.push_back({origin.x + info.dX, origin.y + info.dY});
        _pTextRenderer->DrawChar(static_cast<wchar_t>(info.nChar), origin.x + info.dX, origin.y + info.dY);
    }
    _pTextRenderer->EndRender();
    if (!replacements.empty()) drawReplacementCharacters(device, replacements, color);
    return true;
}

void CMKTXTFlow::drawReplacementCharacters(const __DK_BITMAPBUFFER_DEV* device,
                                           const std::vector<plat::Point>& origins, const XEK_TEXTCOLOR& color) {
    // The reader's fonts seldom hold U+FFFD (the Chinese default does not),
    // so the text of bytes that did not decode would show blanks: the mark
    // is drawn over them in a font the system finds for it.
    if (!device->pbyBuffer || device->lWidth <= 0 || device->lHeight <= 0) return;
    const double size = engine_ ? engine_->fontSize() : 0;
    // Written as a negation so that a size that is not a number is refused as well. A missing
    // engine gives 0 and ends here too.
    if (!(size > 0)) return;
    // A device without a stride is taken to have packed rows of four bytes per pixel.
    plat::ImageContext context(device->pbyBuffer, static_cast<int>(device->lWidth), static_cast<int>(device->lHeight),
                               static_cast<int>(device->lStride > 0 ? device->lStride : device->lWidth * 4), true,
                               false);
    plat::Font font = plat::Font::systemFontOfSize(size);
    const plat::Color ink = plat::Color::rgba(color.Red / 255.0, color.Green / 255.0, color.Blue / 255.0, color.Alpha / 255.0);
    // The stored y is the baseline, while the text is placed by its top edge, so the font's
    // ascender is subtracted.
    for (const plat::Point& at : origins)
        context.gc().drawText(plat::Str(1, kTxtFlowReplacement), plat::Point{at.x, at.y - font.ascender()}, font, ink);
}

// ---- Search --------------------------------------------------------------------------------

void CMKTXTFlow::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    // Searches one block per call and writes the results, the next offset and the end mark back
    // into the same dictionary. The caller repeats the call with it until the end mark is set.
    if (!search || !search->has(kCMKSearchTitle) || !engine_) return;
    plat::Str sought = search->get(kCMKSearchTitle).toStr();
    if (sought.empty()) return;
    CMKDocEngine::BackgroundWork work(*engine_);
    // When the engine does not admit the work, the dictionary stays as it was, without results or
    // an end mark.
    if (!work.entered()) return;
    int64_t total = engine_->totalFileLength();
    // A missing offset counts as 0 and is raised to the start of the text.
    int64_t offset = std::max(search->get(kCMKSearchOffset).toInt(0), engine_->fileStartPos());
    auto results = plat::Array::make();
    if (offset >= total) {
        // Nothing left: the search is over (a caller looping until the end
        // must hear so).
        search->set(kCMKSearchOffset, total);
        search->set(kCMKSearchIsEnd, true);
        search->set(kCMKSearchResultsArray, results);
        return;
    }
    int64_t next = offset;
    std::optional<CMKTXTBlock> block = engine_->readNextBlockData(&next);
    if (!block) return;

    // A little of the next block's text, so that a match starting here and
    // running on into the next block is found (only matches starting in
    // this block are reported).
    plat::Str text = block->text;
    size_t blockLength = text.size();
    if (sought.size() > 1 && block->end < total) {
        // Four bytes for each further unit, plus four: 5 units sought ask for 20 bytes, clipped to
        // the book's end. UTF-16 needs an even number, hence the rounding below.
        int64_t want = std::min<int64_t>(static_cast<int64_t>(sought.size() - 1) * 4 + 4, total - block->end);
        if (CMKTXTCodec::isUTF16(_eStringEncoding)) want &= ~int64_t(1);
        std::string ahead = engine_->readBytes(block->end, want);
        plat::Str look = TxtFlowDecodedPrefix(ahead, engine_->stringEncoding());
        // A match that starts on the block's last unit needs one unit less than its own length
        // from beyond. More would let matches belonging to the next block appear here.
        text += look.substr(0, std::min(look.size(), sought.size() - 1));
    }

    bool hasList = CMKTXTEngine::usablePagesBreakInfo() != nullptr;
    size_t from = 0;
    for (;;) {
        size_t m = text.find(sought, from);
        if (m == plat::Str::npos || m >= blockLength) break;
        // The context before reaches back no further than the previous
        // match's end.
        size_t before = std::min(m - from, kTxtFlowContext);
        // The context is cut to the match's own line: before it, after the last line break; after
        // it, up to the first one.
        std::u16string_view head(text.data() + (m - before), before);
        size_t cut = head.find_last_of(u'\n');
        if (cut != std::u16string_view::npos) head = head.substr(cut + 1);
        cut = head.find_last_of(u'\r');
        if (cut != std::u16string_view::npos) head = head.substr(cut + 1);
        size_t b = head.size();
        size_t afterStart = m + sought.size();
        // A match that reaches the end of the text has no context behind it; the inner minimum
        // keeps the subtraction from going below zero.
        size_t a = std::min(kTxtFlowContext, text.size() - std::min(afterStart, text.size()));
        std::u16string_view tail(text.data() + afterStart, a);
        size_t stop = tail.find(u'\n');
        if (stop != std::u16string_view::npos) tail = tail.substr(0, stop);
        stop = tail.find(u'\r');
        if (stop != std::u16string_view::npos) tail = tail.substr(0, stop);
        a = tail.size();

        plat::Str content;
        size_t matchBegin = b;
        // Full length means that the context was probably cut, so dots mark it. With 20 units
        // before it the match begins at 3 + 20 = 23; with 5 units there are no dots and it begins
        // at 5.
        if (b == kTxtFlowContext) {
            content = kTxtFlowEllipsis;
            matchBegin += 3;
        }
        content.append(head);
        content.append(sought);
        content.append(tail);
        if (a == kTxtFlowContext) content.append(kTxtFlowEllipsis);

        int64_t matchOffset = block->fileOffsetOfIndex(m);
        // With usable page breaks the result points at the match itself, otherwise at the start of
        // its context, b units earlier. The percentage and the chapter title follow from the same
        // offset.
        int64_t startOffset = hasList ? matchOffset : block->fileOffsetOfIndex(m - b);
        auto result = plat::Dict::make();
        result->set(kCMKPosPercent, engine_->getPercentForPosition(startOffset));
        if (auto title = engine_->getCatalogTextByNumber(startOffset); title && !title->empty())
            result->set(kCMKPosCatalogInfo, *title);
        result->set(kCMKPosStartOffset, startOffset);
        result->set(kCMKResultContentText, content);
        result->set(kCMKResultText, sought);
        result->set(kCMKResultMatchBegin, static_cast<int64_t>(matchBegin));
        result->set(kCMKResultMatchLength, static_cast<int64_t>(sought.size()));
        results->push(result);
        // The search goes on after the match, so hits do not overlap: "aa" in "aaaa" is found at 0
        // and 2.
        from = m + sought.size();
    }
    // The next call starts at the block's end, not after the look-ahead, so that text is searched
    // again as part of its own block.
    search->set(kCMKSearchOffset, block->end);
    if (block->end >= nTotalNumber()) search->set(kCMKSearchIsEnd, true);
    search->set(kCMKSearchResultsArray, results);
}

std::shared_ptr<plat::Array> CMKTXTFlow::getRectsfromPosition(const std::shared_ptr<plat::Dict>& position) {
    if (!position) return nullptr;
    // The page travels inside the position dictionary; without page data of this kind there is no
    // result.
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(position->get(kCMKPosCurrent).object<plat::Object>());
    if (!page) return nullptr;
    return getSearchResultRectsFromDataDocPageData(position, page);
}

std::shared_ptr<plat::Array> CMKTXTFlow::getSearchResultRectsFromDataDocPageData(
    const std::shared_ptr<plat::Dict>& result, const PageData& pageData) {
    auto page = TxtFlowPageOf(pageData);
    if (!page || !result) return nullptr;
    plat::Str sought = result->get(kCMKResultText).toStr();
    std::vector<plat::Rect> rects;
    if (sought.empty()) return TxtFlowRects(rects);
    const plat::Str& content = page->pageContent;
    // Hits lie in the book's text, not in a notice the page starts with.
    for (size_t found = content.find(sought, page->noticeUnits); found != plat::Str::npos;
         found = content.find(sought, found + sought.size())) {
        // The content is indexed in UTF-16 units, the line records in characters, so both ends of
        // the hit are converted. e is the position just after the hit.
        auto s = static_cast<int64_t>(plat::str::kitIndex(content, found));
        auto e = static_cast<int64_t>(plat::str::kitIndex(content, found + sought.size()));
        const __MP_LINEINFO* last = nullptr;
        double left = 0;
        bool started = false;
        // Lines the hit runs past get a rectangle to their right edge here; the line where it ends
        // is left for the code after the loop. For characters 8 to 13 on lines of ten, the first
        // rectangle goes from character 8 to the line's end, the second from the next line's left
        // edge to its fifth character.
        for (const __MP_LINEINFO& line : page->lineInfoVec) {
            if (line.dRight - line.dLeft == 0) continue;
            if (line.nStartPos + line.nCharCount <= s) continue;
            TxtFlowLine geometry = TxtFlowLineGeometry(line);
            if (!started || last) left = geometry.left;
            started = true;
            // The hit starts inside this line, so the rectangle begins at its first character. A
            // hit starting with the line keeps the line's left edge.
            if (line.nStartPos < s && s <= line.nStartPos + line.nCharCount) {
                double x = TxtFlowCharX(*page, line.nFirstChar + (s - line.nStartPos));
                if (x != 0) left = x;
            }
            last = &line;
            if (line.nStartPos + line.nCharCount >= e) break;
            rects.emplace_back(left, geometry.top, geometry.right - left, geometry.bottom - geometry.top);
        }
        // No line shows this hit, so it gets no rectangle.
        if (!last) continue;
        TxtFlowLine geometry = TxtFlowLineGeometry(*last);
        double x = TxtFlowCharX(*page, last->nFirstChar + (e - last->nStartPos));
        // The right edge is the left edge of the character after the hit. If the hit reaches the
        // line's end there is none on this line, and the line's right edge is used.
        double right = x != 0 && e - last->nStartPos < last->nCharCount ? x : geometry.right;
        rects.emplace_back(left, geometry.top, right - left, geometry.bottom - geometry.top);
    }
    return TxtFlowRects(rects);
}

// ---- Selection ----------------------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKTXTFlow::hitTestByLineFromStartToEnd(const PageData& pageData,
                                                                            plat::Point start, plat::Point end) {
    // Goes down the lines between the two points, adds a rectangle for each, and widens one
    // character range from selStart to selEnd, which is exclusive. When no line is hit, the result
    // is a selection without rectangles, not null.
    auto page = TxtFlowPageOf(pageData);
    if (!page || page->lineInfoVec.empty()) return nullptr;
    plat::Point s = start, e = end;
    double lastBottom = 0;
    int64_t selStart = 0, selEnd = 0;
    std::vector<plat::Rect> rects;
    const auto& lines = page->lineInfoVec;
    for (size_t i = 0; i < lines.size(); ++i) {
        const __MP_LINEINFO& line = lines[i];
        // Records with the same baseline are parts of one visible line, so the next line is the
        // first with a different baseline. The last line reaches down to the bottom of the screen.
        double nextTop = CMKMainScreenBounds().size.height;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].dBaseline != line.dBaseline) {
                nextTop = TxtFlowLineGeometry(lines[j]).top;
                break;
            }
        }
        if (line.dRight - line.dLeft == 0) continue;
        TxtFlowLine geometry = TxtFlowLineGeometry(line);
        if (geometry.top > e.y) break;
        if (geometry.bottom <= s.y) continue;
        int64_t first = line.nFirstChar, count = line.nCharCount;
        selEnd = first + count;
        double left = geometry.left, right = geometry.right;
        // lastBottom is 0 until a line has been taken, so this picks the line on which the
        // selection begins. Later lines are taken from their left edge.
        if (s.y > lastBottom) {
            selStart = first;
            // Both points lie on one line with the start to the right of the end, as when dragging
            // backwards, so they change places.
            if (e.y < nextTop && s.x > e.x) std::swap(s, e);
            // The last character that begins left of the point starts the selection. With
            // characters at 10, 30 and 50 and the point at 35, that is the one at 30.
            for (int64_t j = first; j < first + count; ++j) {
                double x = TxtFlowCharX(*page, j);
                if (!(x < s.x)) break;
                left = x;
                selStart = j;
            }
        }
        // The end point lies on this line, so it is trimmed from the right. Characters at 10, 30
        // and 50 with the point at 35 lose the one at 50, and the edge moves there.
        if (nextTop > e.y) {
            for (int64_t j = first + count - 1; j >= first; --j) {
                const __MP_CHARINFO& info = page->charInfoVec[static_cast<size_t>(j)];
                // The end moves to break positions alone, so the selection does not stop at a
                // place the page does not count as one.
                if (!CMKTXTPage::isBreakPosition(info)) continue;
                double x = TxtFlowCharX(*page, j);
                if (!(x > e.x)) break;
                right = x;
                selEnd = j;
            }
        }
        if (right - left > 0) {
            rects.emplace_back(left, geometry.top, right - left, geometry.bottom - geometry.top);
            lastBottom = geometry.bottom;
        }
    }
    auto selection = std::make_shared<CMKPageTextObject>();
    selection->setTextRectArray(TxtFlowRects(rects));
    selection->setStrContent(TxtFlowTextOf(*page, selStart, selEnd));
    return selection;
}

std::shared_ptr<CMKPageTextObject> CMKTXTFlow::selectTextFromPageStartToEnd(const PageData& pageData,
                                                                             plat::Point end) {
    auto page = TxtFlowPageOf(pageData);
    if (!page || page->lineInfoVec.empty()) return nullptr;
    const __MP_LINEINFO& first = page->lineInfoVec.front();
    // The baseline lies within the first line's height, so the hit test starts on that line, at
    // its left edge.
    return hitTestByLineFromStartToEnd(pageData, plat::Point{viewX(first.dLeft), viewY(first.dBaseline)}, end);
}

std::shared_ptr<CMKPageTextObject> CMKTXTFlow::selectTextToPageEndFromStart(const PageData& pageData,
                                                                             plat::Point start) {
    auto page = TxtFlowPageOf(pageData);
    if (!page || page->lineInfoVec.empty()) return nullptr;
    const __MP_LINEINFO& last = page->lineInfoVec.back();
    // Mirrors the selection from the page's start: the end is the last line's right edge, at its
    // baseline.
    return hitTestByLineFromStartToEnd(pageData, start, plat::Point{viewX(last.dRight), viewY(last.dBaseline)});
}

std::shared_ptr<CMKPageTextObject> CMKTXTFlow::getWordByPoint(const PageData& pageData, plat::Point point,
                                                              plat::Point* start, plat::Point* end, bool selectAll) {
    // Selects the whole page, or the word under the point, and reports two points just inside the
    // selection's ends for the caller. Returns null when nothing visible was hit; start and end
    // may each be null.
    auto page = TxtFlowPageOf(pageData);
    if (!page) return nullptr;
    double scale = TxtFlowScale();
    std::vector<plat::Rect> rects;
    auto selection = std::make_shared<CMKPageTextObject>();
    if (selectAll) {
        for (const __MP_LINEINFO& line : page->lineInfoVec) {
            TxtFlowLine geometry = TxtFlowLineGeometry(line);
            plat::Rect rect(geometry.left, geometry.top, geometry.right - geometry.left,
                            geometry.bottom - geometry.top);
            if (!(rect.size.width > 0 && rect.size.height > 0)) continue;
            // The start comes from the first visible line, while the end is overwritten by each
            // line and so finishes on the last.
            if (rects.empty() && start) *start = {rect.origin.x + 1, rect.origin.y + rect.size.height / scale};
            if (end) *end = {rect.origin.x + rect.size.width - 1, rect.origin.y + rect.size.height / scale};
            rects.push_back(rect);
        }
        if (rects.empty()) return nullptr;
        // The page's record count is turned into UTF-16 units before the content is cut with it.
        size_t units = plat::str::utf16Index(page->pageContent, static_cast<size_t>(page->getCharCount()));
        selection->setTextRectArray(TxtFlowRects(rects));
        selection->setStrContent(page->pageContent.substr(0, units));
        return selection;
    }

    int64_t runStart = -1, runEnd = -1;
    for (const __MP_LINEINFO& line : page->lineInfoVec) {
        if (line.dRight - line.dLeft == 0) continue;
        TxtFlowLine geometry = TxtFlowLineGeometry(line);
        if (geometry.bottom <= point.y) continue;
        if (geometry.top >= point.y) break;
        int64_t first = line.nFirstChar, last = line.nFirstChar + line.nCharCount;
        // A line without characters, or one pointing past the page's records, is given up before
        // code() indexes with it.
        if (first >= last || last > page->getCharCount()) break;
        double left = geometry.left, right = geometry.right;
        auto code = [&](int64_t j) { return page->charInfoVec[static_cast<size_t>(j)].nChar; };
        int64_t current = -1;
        int previousClass = 0;
        runStart = first;
        // Walks to the character under the point and restarts the run at each change of class. In
        // "ab,cd" with the point on d, the run starts at 0, then 2, then 3, and current ends at 4.
        for (int64_t j = first; j < last && TxtFlowCharX(*page, j) < point.x; ++j) {
            int cls = TxtFlowClass(code(j));
            if (current >= 0 && cls != previousClass) {
                left = TxtFlowCharX(*page, j);
                runStart = j;
            }
            runEnd = current = j;
            previousClass = cls;
        }
        if (current < 0) {
            // The point lies before the line's first character: its run.
            runEnd = current = first;
            previousClass = TxtFlowClass(code(first));
        }
        // Extends the run to the right until the class changes; runEnd is the last character
        // included.
        for (int64_t j = current + 1; j < last; ++j) {
            if (TxtFlowClass(code(j)) != previousClass) {
                right = TxtFlowCharX(*page, j);
                break;
            }
            runEnd = j;
        }
        // A single character cannot be divided, so the segmenter is asked for runs of two or more.
        if (runEnd > runStart) {
            std::u32string codes;
            for (int64_t j = runStart; j <= runEnd; ++j) codes.push_back(static_cast<char32_t>(code(j)));
            plat::Str run = plat::str::fromUtf32(codes);
            int64_t wordStart = 0, wordEnd = 0;
            // The segmenter works on UTF-16 positions, the run on character indices. The position
            // is converted on the way in, and the word's bounds are converted back on the way out.
            auto currentUnit = static_cast<int64_t>(plat::str::utf16Index(run, static_cast<size_t>(current - runStart)));
            if (CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(run, currentUnit, &wordStart,
                                                                                    &wordEnd)) {
                int64_t newStart = runStart + static_cast<int64_t>(plat::str::kitIndex(run, static_cast<size_t>(wordStart)));
                int64_t newEnd = runStart + static_cast<int64_t>(plat::str::kitIndex(run, static_cast<size_t>(wordEnd)));
                // The word is adopted when it is narrower than the run; otherwise the run and its
                // edges stay as found.
                if (newStart > runStart || newEnd < runEnd) {
                    runStart = newStart;
                    runEnd = newEnd;
                    left = TxtFlowCharX(*page, runStart);
                    // The right edge becomes the start of the following character, provided that
                    // it is on the same line and further right. Otherwise the edge found earlier
                    // is kept.
                    if (runEnd + 1 < last && TxtFlowCharX(*page, runEnd + 1) > left)
                        right = TxtFlowCharX(*page, runEnd + 1);
                }
            }
        }
        plat::Rect rect(left, geometry.top, right - left, geometry.bottom - geometry.top);
        if (rect.size.width > 0 && rect.size.height > 0) {
            if (start) *start = {left + 1, geometry.top + rect.size.height / scale};
            if (end) *end = {left + rect.size.width - 1, geometry.top + rect.size.height / scale};
            rects.push_back(rect);
        }
        // A point lies on one line, so the search ends with it whether or not a rectangle came
        // out.
        break;
    }
    if (rects.empty()) return nullptr;
    selection->setTextRectArray(TxtFlowRects(rects));
    // runEnd is inclusive, while the text helper takes an exclusive end, hence the 1.
    selection->setStrContent(TxtFlowTextOf(*page, runStart, runEnd + 1));
    return selection;
}
