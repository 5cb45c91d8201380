// Lays out arbitrary structure and page parts through the structure's flow
// layout: the input's first byte chooses the page geometry, the next two
// give the length of the structure part that follows, and the rest is the
// page part of the document's one page (ID 1), whose resources (texts in a
// system face, paths) are fixed. The stored structure is opened as the
// document opens it, its first paragraphs' pieces are paginated page by
// page, laid out for drawing (from the start, or from an anchor), drawn
// into a small bitmap, and every line's elements and a grid of hit tests
// are asked for.
#include "StructureFuzzBook.h"
#include "DruxFuzzSaving.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pieces of the first paragraphs, at most this many characters.
constexpr int64_t kFlowFuzzCharacters = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 18) || !druxfuzz::StartSavingKit())
        return 0;
    const uint8_t selector = data[0];
    const size_t structureLength = std::min<size_t>(size_t(data[1]) | size_t(data[2]) << 8, size - 3);
    druxfuzz::Package package = druxfuzz::MakePackage({druxfuzz::kStructureFuzzPart}, data + 3, structureLength);
    if (package == nullptr)
        return 0;
    const std::string page(reinterpret_cast<const char*>(data + 3 + structureLength), size - 3 - structureLength);
    std::unique_ptr<CXPLDocument> owned = druxfuzz::StructureFuzzDocument(package.get(), page, (selector & 1) != 0);
    if (owned == nullptr)
        return 0;
    CXPLDocument& document = *owned;
    CXPLStructureRoot* root = document.GetStructureDoc();
    if (root == nullptr)
        return 0;
    CEosAutoRWLock hold(root->GetLock(), CEosAutoRWLock::kWrite);
    CXPLPageHolder holder(&document);
    IXPLStructureParser* source = root->GetStructureParser();
    std::vector<CXPLDispPiece*> pieces;
    int64_t characters = 0;
    for (uint32_t i = 0; characters < kFlowFuzzCharacters && source->Prepare(i, &holder) == 0; ++i) {
        IXPLParagraph* paragraph = root->GetParagraph(&holder, i);
        if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr)
            continue;
        pieces.insert(pieces.end(), paragraph->GetDispPieces()->begin(), paragraph->GetDispPieces()->end());
        characters += paragraph->GetCharCount();
    }
    CXPLFlowLayoutEngine* engine = root->GetLayoutEngine();
    const int32_t width = 40 + 40 * (selector >> 5);
    const int32_t height = 60 + 30 * ((selector >> 2) & 7);
    engine->Width = width;
    engine->Height = height;
    engine->Scale = (selector & 2) != 0 ? 1.5 : 1.0;
    // Pages until everything is placed, at most a bounded number.
    int32_t start = 0;
    std::vector<int32_t> starts;
    for (int page = 0; page < 64; ++page) {
        int32_t laid = 0;
        bool full = false;
        if (engine->LayoutPage(&holder, &pieces, start, &laid, &full) != 0 || laid <= 0)
            break;
        starts.push_back(start);
        start += laid;
        if (!full)
            break;
    }
    const int32_t anchor = starts.empty() ? 0 : starts[starts.size() / 2];
    if (engine->LayoutPieces(&holder, &pieces, anchor, (selector & 0x10) != 0, 10) == 0) {
        std::vector<CXPLDispPiece*> flat;
        for (CXPLDispPiece* piece : pieces)
            piece->AppendTo(flat);
        pieces.swap(flat);
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xFF);
        __DK_BITMAPBUFFER_DEV device;
        device.lWidth = width;
        device.lHeight = height;
        device.nKind = kDKPixelKindRGB32;
        device.lStride = int64_t(width) * 4;
        device.pbyBuffer = pixels.data();
        ICPKOutputSystem* output = nullptr;
        if (CreateOutputSystem(1, &device, &output) == 0 && output != nullptr) {
            std::unique_ptr<ICPKOutputSystem> owned(output);
            if (output->BeginDevice(1, &device, 0, nullptr, nullptr) == 1) {
                engine->Render(&holder, output, 0, static_cast<int32_t>(engine->Lines.size()), 0, 0, 0);
                output->EndDevice();
            }
        }
        for (size_t line = 0; line < engine->Lines.size() && line < 512; ++line) {
            std::vector<XPL_FLOWELEMENT> elements(size_t(std::max(engine->Lines[line].Count, 0)) + 1);
            int32_t count = static_cast<int32_t>(elements.size());
            engine->GetRangeRects(static_cast<int32_t>(line), false, elements.data(), &count, 0, 0);
            int32_t band = 0;
            engine->FindLineOfChar(engine->Lines[line].First, &band);
        }
        for (int y = -10; y <= height + 10; y += 17) {
            for (int x = -10; x <= width + 10; x += 13) {
                int32_t hit = 0;
                engine->HitTest({double(x), double(y)}, 0, static_cast<int32_t>(engine->Lines.size()), &hit, 0, 0);
            }
        }
    }
    engine->ClearLayout();
    return 0;
}
