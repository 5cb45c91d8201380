/*
 * Lists a document's stored structure as text and draws its opening paragraphs as one white page.
 * Both entry points take the structure root from the document and answer 8 when there is none.
 * Drawing runs in a fixed order: gather display pieces paragraph by paragraph, lay them out with
 * the root's engine, find the last line that fits, then render up to it through an output system
 * that writes straight into the caller's bitmap. The engine comes from the root, so its layout is
 * cleared before and after use.
 */
#include "StructureFlow.h"

#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosSync.h"
#include "foundation/EosUTF8.h"
#include "render/OutputSystemFactory.h"
#include "render/DKBitmapBuffer.h"

#include <memory>
#include <vector>

namespace lectrastructure {

namespace {

// Pages larger than this many pixels are not drawn.
constexpr int64_t kFlowMaxPixels = int64_t{1} << 26;

// A null pointer gives an empty string, and a character that cannot be encoded becomes a question
// mark, so the conversion itself never fails.
std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        if (!EosAppendUTF8(out, static_cast<uint32_t>(*text)))
            out += '?';
    }
    return out;
}

}  // namespace

__DK_BITMAPBUFFER_DEV BitmapDevice(lectrapage::PageBitmap& bitmap)
{
    // The device borrows the bitmap's pixels: the bitmap must outlive it, and its pixel vector
    // must not be resized while drawing. Rows have no padding, so a width of 100 gives a stride of
    // 400 bytes.
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = bitmap.width;
    device.lHeight = bitmap.height;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = int64_t(bitmap.width) * 4;
    device.pbyBuffer = bitmap.pixels.data();
    return device;
}

int ListOutline(CXPLDocument& document, std::string& out)
{
    CXPLStructureRoot* root = document.GetStructureDoc();
    if (root == nullptr)
        return 8;
    CXPLPageHolder holder(&document);
    const uint32_t stories = root->GetStoryCount();
    IXPLStructureParser* source = root->GetStructureParser();
    out += "stories " + std::to_string(stories) + "\n";
    for (uint32_t i = 0; i < stories; ++i) {
        CXPLStory* story = root->GetStory(i);
        std::vector<CXPLParagraph*> paragraphs;
        story->CollectParagraphs(paragraphs);
        uint64_t characters = 0;
        for (CXPLParagraph* paragraph : paragraphs) {
            // A paragraph's characters count only once its pieces are built; one that yields no
            // pieces still counts as a paragraph but adds no characters.
            if (paragraph->BuildDispPieces(&holder, root->GetBuildFlag()) != nullptr)
                characters += paragraph->GetCharCount();
        }
        out += "story " + std::to_string(i) + " \"" + Narrow(story->GetName()) + "\": " +
               std::to_string(paragraphs.size()) + " paragraphs, " + std::to_string(characters) + " characters\n";
    }
    XEK_OUTLINEENTRY* entries = nullptr;
    int32_t count = 0;
    const int rc = root->GetOutline(&entries, &count);
    if (rc != 0)
        return rc;
    for (int32_t i = 0; i < count; ++i) {
        // Two spaces per level, so an entry of depth 2 is indented by four.
        out += std::string(2 * static_cast<size_t>(entries[i].Depth), ' ') +
               (entries[i].Kind == 0 ? "story " : "section ") + "\"" + Narrow(entries[i].Title) + "\"\n";
    }
    root->FreeOutline(entries);
    out += "paragraphs " + std::to_string(source != nullptr ? source->GetCount() : 0) + "\n";
    return 0;
}

int DrawFlow(CXPLDocument& document, int32_t width, int32_t height, double scale, lectrapage::PageBitmap& bitmap)
{
    // The negated test also turns away a scale that is not a number. Widening before the
    // multiplication keeps the product from overflowing 32 bits; 8192 by 8192 is exactly the limit
    // and passes.
    if (width <= 0 || height <= 0 || !(scale > 0) || int64_t(width) * height > kFlowMaxPixels)
        return 5;
    CXPLStructureRoot* root = document.GetStructureDoc();
    if (root == nullptr || root->IsEmpty())
        return 8;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xFF);

    // The structure's lock first, the font engine's inside the layout.
    CEosAutoRWLock hold(root->GetLock(), CEosAutoRWLock::kWrite);
    CXPLPageHolder holder(&document);
    IXPLStructureParser* source = root->GetStructureParser();
    std::vector<CXPLDispPiece*> pieces;
    // Paragraphs until their characters would fill the page many times
    // over: a page never shows more than its area in characters.
    const int64_t enough = int64_t(width) * height / 16 + 64;
    int64_t characters = 0;
    // The character total is tested first, so no further paragraph is prepared once there are
    // enough. A nonzero answer from Prepare just ends the gathering; what was collected so far is
    // still drawn.
    for (uint32_t i = 0; characters < enough && source->Prepare(i, &holder) == 0; ++i) {
        IXPLParagraph* paragraph = root->GetParagraph(&holder, i);
        if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr)
            continue;
        pieces.insert(pieces.end(), paragraph->GetDispPieces()->begin(), paragraph->GetDispPieces()->end());
        characters += paragraph->GetCharCount();
    }
    if (pieces.empty())
        return 8;
    CXPLFlowLayoutEngine* engine = root->GetLayoutEngine();
    engine->Resolution = 96;
    engine->Scale = scale;
    engine->Width = width;
    engine->Height = height;
    engine->ClearLayout();
    int rc = engine->LayoutPieces(&holder, &pieces, 0, false, 0);
    if (rc != 0)
        return rc;
    // Groups draw as their members.
    std::vector<CXPLDispPiece*> flat;
    for (CXPLDispPiece* piece : pieces)
        piece->AppendTo(flat);
    pieces.swap(flat);
    int32_t last = -1;
    // Stops at the first line that ends below the page: with height 100 and bottoms 40, 80 and
    // 120, `last` is 1. It stays -1 when not even the first line fits, and the page is then left
    // white with code 0.
    for (size_t i = 0; i < engine->Lines.size() && engine->Lines[i].Bottom <= height; ++i)
        last = static_cast<int32_t>(i);

    __DK_BITMAPBUFFER_DEV device = BitmapDevice(bitmap);
    ICPKOutputSystem* output = nullptr;
    rc = CreateOutputSystem(1, &device, &output);
    if (rc != 0 || output == nullptr)
        return rc != 0 ? rc : 8;
    std::unique_ptr<ICPKOutputSystem> owned(output);
    if (output->BeginDevice(1, &device, 0, nullptr, nullptr) != 1)
        return 7;
    output->SetRenderFlags(14);
    if (last >= 0)
        rc = engine->Render(&holder, output, 0, last, 0, 0, 0);
    // Reached after a failed Render too, so the device is closed and the layout cleared before the
    // code is returned.
    output->EndDevice();
    engine->ClearLayout();
    return rc;
}

}  // namespace lectrastructure
