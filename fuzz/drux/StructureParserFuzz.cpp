// Parses arbitrary bytes as a document's stored structure part on the
// structure parser's own thread, through the structure root the document
// makes of it (the same bytes also stand as a story part a story may name).
// The first byte steers the run: paragraph indices taken from the input are
// prepared and built in turn, and the root is then either destroyed with
// its parse waiting mid-part, or read to its end for its outline, stories,
// page components and completeness.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

const wchar_t kParserFuzzStructure[] = L"/Doc_1/Structure.xml";
const wchar_t kParserFuzzStory[] = L"/Doc_1/Story.xml";
const wchar_t kParserFuzzDocument[] = L"/Doc_1/Document.xml";
const char kParserFuzzDocumentPart[] =
    "<Document><CommonData><MaxUnitID>100</MaxUnitID><PageArea><PhysicalBox>0 0 210 297</PhysicalBox>"
    "</PageArea></CommonData><Pages><PageSet Count=\"1\"><Page ID=\"1\" BaseLoc=\"P1.xml\"/></PageSet></Pages>"
    "</Document>";
const wchar_t kParserFuzzPage[] = L"/Doc_1/P1.xml";
const char kParserFuzzPagePart[] = "<Page><Content><Layer/></Content></Page>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t selector = data[0];
    druxfuzz::Package package =
        druxfuzz::MakePackage({kParserFuzzStructure, kParserFuzzStory}, data + 2, size - 2);
    if (package == nullptr)
        return 0;
    const std::pair<const wchar_t*, const char*> fixed[] = {{kParserFuzzDocument, kParserFuzzDocumentPart},
                                                           {kParserFuzzPage, kParserFuzzPagePart}};
    for (const auto& [path, text] : fixed) {
        if (package->AddEntryFromBuffer(path, reinterpret_cast<const uint8_t*>(text),
                                        static_cast<int64_t>(std::char_traits<char>::length(text)), nullptr, 0,
                                        false) != 0)
            return 0;
    }
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion((selector & 1) != 0 ? 0x104 : 0x103, 16);
    context->ParseLog.Enable((selector & 2) != 0);
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kParserFuzzDocument), 0, nullptr, nullptr);
    if (document.Load() != 0)
        return 0;
    {
        auto root = std::make_unique<CXPLStructureRoot>(&document, 0, CUnicodeString(kParserFuzzStructure));
        context->StructureRoot = root.get();
        if (root->Load() == 0) {
            IXPLStructureParser* source = root->GetStructureParser();
            CXPLPageHolder holder(&document);
            // Indices from the second byte's bits: near ones, then one far.
            const uint32_t steps = 1 + (data[1] & 7);
            for (uint32_t k = 0; k < steps; ++k) {
                const uint32_t index = (data[1] >> 3) * k % 40;
                if (source->Prepare(index, &holder) == 0)
                    root->GetParagraph(&holder, index);
            }
            if ((selector & 4) != 0)
                source->Prepare(100000, &holder);
            if ((selector & 8) == 0) {
                XEK_OUTLINEENTRY* entries = nullptr;
                int32_t count = 0;
                if (root->GetOutline(&entries, &count) == 0)
                    root->FreeOutline(entries);
                root->GetStoryCount();
                root->IsComplete();
                std::vector<CXPLFragmentComponent*> components;
                root->CollectPageComponents(1, components);
                root->SetBuildFlag(false);
                const uint32_t total = source->GetCount();
                for (uint32_t i = 0; i < total && i < 64; ++i)
                    root->GetParagraph(&holder, i);
                root->Reset();
            }
        }
        // With the eighth bit set the root goes here, its parse possibly
        // waiting in the middle of the part.
    }
    context->StructureRoot = nullptr;
    druxfuzz::FormatDiagnostics(context->ParseLog);
    return 0;
}
