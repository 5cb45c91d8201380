/*
 * Reads the stored structure as page images, text, search hits and HTML. Each entry point first
 * obtains a root, answering 8 without one, and passes on the root's own codes when a call fails.
 * Pages and searches advance by a flow position that each step hands to the next, while strings
 * and hits received from the root are converted to UTF-8 and then given back to it for freeing.
 * RenderPages and SearchWord append to `out`; the other two replace its contents.
 */
#include "StructureFlow.h"

#include "drux/core/XPLDocument.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosUTF8.h"
#include "render/DKBitmapBuffer.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace lectrastructure {

namespace {

// Pages larger than this many pixels are not drawn.
constexpr int64_t kReadMaxPixels = int64_t{1} << 26;
// At most this many pages are written.
constexpr int kReadMaxPages = 100000;

std::string WideToUtf8(const wchar_t* text, size_t length)
{
    std::string out;
    for (size_t i = 0; text != nullptr && i < length; ++i) {
        if (!EosAppendUTF8(out, static_cast<uint32_t>(text[i])))
            out += '?';
    }
    return out;
}

std::string PositionText(const __DK_FLOWPOSITION& position)
{
    return std::to_string(position.nParaIndex) + "," + std::to_string(position.nElemIndex);
}

// An empty structure is treated like a missing one, so callers need only test for null.
CXPLStructureRoot* StoredStructure(CXPLDocument& document)
{
    CXPLStructureRoot* root = document.GetStructureDoc();
    return root != nullptr && !root->IsEmpty() ? root : nullptr;
}

}  // namespace

int RenderPages(CXPLDocument& document, int32_t width, int32_t height, bool vertical, const std::string& folder,
                std::string& out, std::string* error, bool built)
{
    if (width <= 0 || height <= 0 || int64_t(width) * height > kReadMaxPixels)
        return 5;
    CXPLStructureRoot* root = built ? document.GetAutoStructureDoc() : StoredStructure(document);
    if (root == nullptr)
        return 8;
    if (vertical) {
        if (root->GetStyleTable() == nullptr)
            return 5;
        // The mode is set on the root's own style table and is not put back on return, so later
        // use of the same root sees vertical writing.
        root->GetStyleTable()->SetWritingMode(1);
        root->Reset();
    }
    __DK_FLOWPOSITION start{0, 0};
    for (int page = 1; page <= kReadMaxPages; ++page) {
        lectrapage::PageBitmap bitmap;
        bitmap.width = width;
        bitmap.height = height;
        bitmap.pixels.assign(size_t(width) * size_t(height) * 4, 0xFF);
        __DK_BITMAPBUFFER_DEV device = BitmapDevice(bitmap);
        __DK_FLOWRENDEROPTION option;
        option.nOutputType = 1;
        option.pDevice = &device;
        option.rcPaint = {0, 0, double(width), double(height)};
        option.posStart = start;
        option.nAlignMode = 2;
        // Vertical columns run from right to left, so layout starts at the right edge: 800 on a
        // page 800 pixels wide, but 0 for horizontal text.
        option.dStartOffset = vertical ? double(width) : 0;
        option.nRenderFlags = 14;
        __DK_FLOWRENDERRESULT result;
        if (int rc = root->RenderPage(&option, &result); rc != 0)
            return rc;
        // Checked before writing, so a page without rows leaves neither a file nor a line in
        // `out`.
        if (result.nRowCount == 0)
            break;
        std::string name = std::to_string(page);
        // Pads to three digits: 7 becomes 007, 42 becomes 042 and 1234 stays. The size test is
        // needed because the unsigned subtraction would wrap for longer numbers.
        name.insert(0, name.size() < 3 ? 3 - name.size() : 0, '0');
        const std::string path = folder + "/page-" + name + ".png";
        if (!lectrapage::WritePng(bitmap, path, error))
            return 1;
        out += "page " + std::to_string(page) + ": " + PositionText(result.posStart) + " - " +
               PositionText(result.posEnd) + "\n";
        // A page that ends where it began made no progress, and going on would draw it again until
        // the page limit. It has already been written and listed by then.
        if (result.bDocEnd || result.posEnd == start)
            break;
        start = result.posEnd;
    }
    return 0;
}

int ExtractText(CXPLDocument& document, const __DK_FLOWPOSITION& start, const __DK_FLOWPOSITION& end,
                std::string& out)
{
    CXPLStructureRoot* root = StoredStructure(document);
    if (root == nullptr)
        return 8;
    wchar_t* text = nullptr;
    int32_t length = 0;
    const int rc = root->GetText(&start, &end, &text, &length);
    if (rc != 0)
        return rc;
    out = WideToUtf8(text, size_t(length)) + "\n";
    root->FreeText(text);
    return 0;
}

int SearchWord(CXPLDocument& document, const std::wstring& word, std::string& out)
{
    CXPLStructureRoot* root = StoredStructure(document);
    if (root == nullptr)
        return 8;
    XEK_STRUCTSEARCH search;
    search.Pattern = word.c_str();
    search.ContextLength = 16;
    // Passed by address to every SearchParagraph call and never changed here, so the loop relies
    // on that call to move it forward.
    __DK_FLOWPOSITION position{0, 0};
    for (;;) {
        XEK_STRUCTSEARCHHIT* hits = nullptr;
        int32_t count = 0;
        // Codes 0 and 1 continue the search, 2 ends it successfully and anything else is returned.
        // The hits are printed before the code is examined, so those that arrive with the final 2
        // are not lost.
        const int rc = root->SearchParagraph(&search, &position, &hits, &count);
        for (int32_t i = 0; i < count; ++i) {
            const XEK_STRUCTSEARCHHIT& hit = hits[i];
            // One line a hit: the context's line ends become spaces.
            std::wstring context = hit.Context != nullptr ? hit.Context : L"";
            std::replace(context.begin(), context.end(), L'\n', L' ');
            std::replace(context.begin(), context.end(), L'\r', L' ');
            out += PositionText({hit.StartParagraph, hit.StartElement}) + " - " +
                   PositionText({hit.EndParagraph, hit.EndElement}) + ": " +
                   WideToUtf8(context.c_str(), context.size()) + "\n";
        }
        // Freed in every round ahead of both returns, so no exit keeps the hits; their contexts
        // have been copied into `out` by now.
        root->FreeSearchHits(hits, count);
        if (rc == 2)
            return 0;
        if (rc != 0 && rc != 1)
            return rc;
    }
}

int PageHTML(CXPLDocument& document, int32_t page, std::string& out)
{
    CXPLStructureRoot* root = StoredStructure(document);
    if (root == nullptr)
        return 8;
    wchar_t* html = nullptr;
    const int rc = root->GetPageHTML(page, &html);
    if (rc != 0)
        return rc;
    // The length is taken up to the terminating zero, and the conversion must come before FreeHTML
    // releases the buffer.
    out = WideToUtf8(html, std::wcslen(html));
    root->FreeHTML(html);
    return 0;
}

}  // namespace lectrastructure
