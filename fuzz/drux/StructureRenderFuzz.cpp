// Reads an arbitrary structure part over a fixed one-page book and reads
// it as a reader of the reflowed book does: three pages forward from the
// beginning and one back, each drawn into a small bitmap, with the
// geometry of each page (lines, elements, range rectangles, hits, links),
// its positions stepped and mapped to the fixed page, its text, a search
// and the HTML and object pictures of the page. The input's first byte
// chooses the page size, the writing mode and the search; the rest is the
// structure part.
#include "StructureFuzzBook.h"
#include "DruxFuzzSaving.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "render/DKBitmapBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the page that the root rendered last, so it must run after a successful RenderPage and
// before the next one. The answers themselves are not checked. An array the root hands out is
// given back through the root's matching Free call, and only when the getter returned 0.
void ReadCurrentPage(CXPLStructureRoot& root, const __DK_FLOWRENDERRESULT& result, int32_t width, int32_t height)
{
    for (int32_t line = 0; line < int32_t(result.nRowCount) && line < 64; ++line) {
        __DK_BOX box;
        __DK_FLOWPOSITION start;
        int32_t count = 0;
        XEK_FLOWELEMRECT* elements = nullptr;
        if (root.GetLineElements(line, &box, &start, &count, &elements) == 0)
            root.FreeLineElements(elements);
    }
    __DK_BOX* rects = nullptr;
    int32_t count = 0;
    if (root.GetRangeRects(&result.posStart, &result.posEnd, &rects, &count) == 0)
        root.FreeRects(rects);
    // The step scales with the height so that four rows are probed at each page size: 1, 12, 23
    // and 34 for a height of 40, or 1, 34, 67 and 100 for 130.
    for (int32_t y = 1; y < height; y += height / 4 + 1) {
        int32_t line = 0;
        root.GetLineAtPoint(width / 2.0, y, &line);
        const __DK_POS a{1, double(y)};
        const __DK_POS b{double(width - 1), double(y)};
        __DK_FLOWPOSITION positionA;
        __DK_FLOWPOSITION positionB;
        root.HitTestRange(&a, &b, &positionA, &positionB);
        const XPLDispReference* const* links = nullptr;
        if (root.GetLinkAt(width / 2.0, y, &links, &count) == 0) {
            for (int32_t i = 0; i < count; ++i)
                root.GetLinkTarget(links[i]);
        }
    }
    wchar_t* text = nullptr;
    int32_t length = 0;
    if (root.GetText(&result.posStart, &result.posEnd, &text, &length) == 0)
        root.FreeText(text);
    // Stepped on a copy, because the result is const here and the caller takes the next page's
    // start from it.
    __DK_FLOWPOSITION step = result.posStart;
    root.NextPosition(&step);
    root.PrevPosition(&step);
    int32_t page = 0;
    __DK_POS point;
    root.GetPositionPage(&result.posEnd, &page, &point);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One byte for the selector and at least one for the structure part; the upper bound is 256
    // KiB.
    if (size < 2 || size > (1u << 18) || !druxfuzz::StartSavingKit())
        return 0;
    const uint8_t selector = data[0];
    druxfuzz::StructureFuzzBook book;
    if (!druxfuzz::OpenStructureFuzzBook(data + 1, size - 1, (selector & 1) != 0, book))
        return 0;
    CXPLStructureRoot* root = book.root;
    if ((selector & 2) != 0 && root->GetStyleTable() != nullptr) {
        root->GetStyleTable()->SetWritingMode(1);
        root->Reset();
    }
    // Bits 2 and 3 give a width of 60 to 150, bits 4 and 5 a height of 40 to 130. A selector of
    // 0x24 has 1 and 2 there, so the page is 90 by 100.
    const int32_t width = 60 + 30 * ((selector >> 2) & 3);
    const int32_t height = 40 + 30 * ((selector >> 4) & 3);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = width;
    device.lHeight = height;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = int64_t(width) * 4;
    // The device only borrows the pixels, so the vector must keep its size and outlive the last
    // RenderPage. Rows are packed at four bytes a pixel, with no padding.
    device.pbyBuffer = pixels.data();
    // Asked of the style table, not of the selector, since bit 1 changes nothing when there is no
    // table.
    const bool vertical = root->GetStyleTable() != nullptr && root->GetStyleTable()->GetWritingMode() == 1;
    __DK_FLOWRENDEROPTION option;
    option.nOutputType = 1;
    option.pDevice = &device;
    option.rcPaint = {0, 0, double(width), double(height)};
    option.nRenderFlags = 14;
    option.nAlignMode = 2;
    // Going forward, a vertical page starts from its right edge and a horizontal one from its top.
    option.dStartOffset = vertical ? double(width) : 0;
    __DK_FLOWRENDERRESULT result;
    std::vector<__DK_FLOWPOSITION> starts;
    for (int page = 0; page < 3; ++page) {
        if (root->RenderPage(&option, &result) != 0 || result.nRowCount == 0)
            break;
        starts.push_back(result.posStart);
        ReadCurrentPage(*root, result, width, height);
        if (result.bDocEnd)
            break;
        // Each page begins where the last one ended. This comes after the end check, so the
        // position is not moved past the final page.
        option.posStart = result.posEnd;
    }
    // With one page read there is nothing before it to go back to. Otherwise the start of the last
    // page read becomes the anchor, and the offset moves to the opposite edge: after three pages,
    // the third page's start is used.
    if (starts.size() > 1) {
        option.posStart = starts.back();
        option.nAlignMode = 1;
        option.dStartOffset = vertical ? 0 : double(height);
        if (root->RenderPage(&option, &result) == 0)
            ReadCurrentPage(*root, result, width, height);
    }
    XEK_STRUCTSEARCH search;
    search.Pattern = (selector & 0x40) != 0 ? L"co operation" : L"a";
    search.AnyWord = (selector & 0x40) != 0;
    search.WholeWord = (selector & 0x80) != 0;
    search.ContextLength = 4;
    __DK_FLOWPOSITION position{0, 0};
    // The position is passed by address and not touched here, so progress rests on the call. The
    // limit of 16 ends the loop if code 2 never comes. Hits are released whatever the code, which
    // is why they start as null with a count of 0.
    for (int paragraph = 0; paragraph < 16; ++paragraph) {
        XEK_STRUCTSEARCHHIT* hits = nullptr;
        int32_t count = 0;
        const int rc = root->SearchParagraph(&search, &position, &hits, &count);
        root->FreeSearchHits(hits, count);
        if (rc == 2)
            break;
    }
    wchar_t* html = nullptr;
    if (root->GetPageHTML(1, &html) == 0)
        root->FreeHTML(html);
    if (root->GetOutlineEntryHTML(0, &html) == 0)
        root->FreeOutlineEntryHTML(html);
    XEK_OBJECTIMAGE* image = nullptr;
    if (root->CreateObjectImage(1, 3, &image, 0.5) == 0)
        root->ReleaseObjectImage(image);
    return 0;
}
