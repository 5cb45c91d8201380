// Reads arbitrary bytes as the first page part of a document of two pages
// beside a fixed resource part (texts in two sizes and directions, a
// drawing parameter with a fill colour, paths) and a fixed second page, and
// builds the document's structure from its pages: every paragraph is
// fetched with its pieces, its characters are mapped to their pages and
// points and hit back at points taken from the input, and the structure is
// reset and built again, which must give the same paragraphs.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kAutoFuzzDocument[] = L"/Doc_1/Document.xml";
const char kAutoFuzzDocumentPart[] =
    "<Document><CommonData><MaxUnitID>5000</MaxUnitID><PageArea><PhysicalBox>0 0 210 297</PhysicalBox>"
    "<ApplicationBox>0 0 210 297</ApplicationBox><ContentBox>0 0 210 297</ContentBox></PageArea></CommonData>"
    "<Pages><PageSet Count=\"2\"><Page ID=\"1\" BaseLoc=\"P1.xml\"/><Page ID=\"2\" BaseLoc=\"P2.xml\"/></PageSet>"
    "</Pages></Document>";
const wchar_t kAutoFuzzPage[] = L"/Doc_1/P1.xml";
const wchar_t kAutoFuzzSecondPage[] = L"/Doc_1/P2.xml";
const char kAutoFuzzSecondPagePart[] =
    "<Page><PageRes>R1.xml</PageRes><Content><Layer><PageBlock ID=\"3900\">"
    "<PageObject ID=\"21\" BaseRef=\"102\" CTM=\"1 0 0 1 10 20\" DrawParam=\"12\"/>"
    "<PageObject ID=\"22\" BaseRef=\"104\" CTM=\"1 0 0 1 10 30\"/>"
    "<PageObject ID=\"23\" BaseRef=\"100\" CTM=\"1 0 0 1 10 25\"/></PageBlock></Layer></Content></Page>";
const wchar_t kAutoFuzzResource[] = L"/Doc_1/R1.xml";
const char kAutoFuzzResourcePart[] =
    "<Res BaseLoc=\".\"><ColorSpaces><ColorSpace ID=\"11\" Type=\"RGB\" BitsPerComponent=\"8\"/></ColorSpaces>"
    "<DrawParams><DrawParam ID=\"12\"><ColorSpace>11</ColorSpace><FillColor Value=\"[R #FF #0 #0]\"/></DrawParam>"
    "</DrawParams><Paths><Path ID=\"100\" Fill=\"true\"><AbbreviatedData>R 0 0 40 40</AbbreviatedData></Path>"
    "<Path ID=\"101\" Stroke=\"true\"><AbbreviatedData>M 10 10 L 60 60</AbbreviatedData></Path></Paths>"
    "<Fonts><Font ID=\"90\" FontName=\"F\" Bold=\"true\"/></Fonts><Texts>"
    "<Text ID=\"102\" Font=\"90\" Size=\"10\"><TextCode x=\"2\" y=\"12\">co-</TextCode>"
    "<TextCode x=\"2\" y=\"24\">op<Kerning>-900</Kerning>erate</TextCode><TextCode x=\"40\" y=\"24\">\uFB01ne"
    "</TextCode></Text>"
    "<Text ID=\"103\" Font=\"90\" Size=\"8\" ReadDirection=\"90\"><TextCode x=\"40\" y=\"2\">\u4e66-a</TextCode>"
    "</Text><Text ID=\"104\" Font=\"90\" Size=\"14\"><TextCode x=\"0\" y=\"10\">Big</TextCode></Text></Texts></Res>";

// The paragraphs of the built structure, each as its character count and
// piece count, with every character mapped to its page and hit again.
std::vector<uint64_t> WalkBuilt(CXPLStructureRoot& root, CXPLPageHolder& holder,
                                druxfuzz::InputIndices& indices)
{
    std::vector<uint64_t> shape;
    IXPLStructureParser* source = root.GetStructureParser();
    if (source == nullptr)
        return shape;
    source->PrepareAll(&holder);
    for (uint32_t i = 0; i < source->GetCount(); ++i) {
        IXPLParagraph* paragraph = root.GetParagraph(&holder, i);
        if (paragraph == nullptr)
            continue;
        const std::vector<CXPLDispPiece*>* pieces = paragraph->GetDispPieces();
        const uint32_t count = paragraph->GetCharCount();
        shape.push_back(uint64_t(count) << 32 | (pieces != nullptr ? pieces->size() : 0));
        for (int k = 0; k < 4; ++k) {
            const uint32_t index = indices.Next(count + 2);
            int64_t pageID = 0;
            __DK_POS point{0, 0};
            paragraph->GetCharPosition(index, &pageID, &point);
            double distance = 0;
            uint32_t hit = 0;
            // The offsets are drawn in this order whatever the compiler.
            const double x = point.x + indices.Next(9);
            const double y = point.y - indices.Next(9);
            paragraph->HitTest(pageID, &distance, &hit, x, y);
            uint32_t offset = 0;
            paragraph->GetPageCharOffset(pageID, &offset);
            paragraph->StartsOnPage(pageID);
        }
    }
    return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    druxfuzz::Package package = druxfuzz::MakePackage({kAutoFuzzPage}, data, size);
    if (package == nullptr)
        return 0;
    if (!druxfuzz::AddFixedParts(*package, {{kAutoFuzzDocument, kAutoFuzzDocumentPart},
                                            {kAutoFuzzSecondPage, kAutoFuzzSecondPagePart},
                                            {kAutoFuzzResource, kAutoFuzzResourcePart}}))
        return 0;
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(0x103, 16);
    context->ParseLog.Enable(true);
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kAutoFuzzDocument), 0, nullptr, nullptr);
    if (document.Load() != 0)
        return 0;
    CXPLStructureRoot* root = document.GetAutoStructureDoc();
    if (root != nullptr) {
        druxfuzz::InputIndices indices{data, size};
        std::vector<uint64_t> first;
        std::vector<uint64_t> again;
        {
            CXPLPageHolder holder(&document);
            first = WalkBuilt(*root, holder, indices);
        }
        // Built again from the first page, the same paragraphs.
        root->Reset();
        {
            CXPLPageHolder holder(&document);
            again = WalkBuilt(*root, holder, indices);
        }
        if (first != again)
            std::abort();
        root->SetBuildFlag(!root->GetBuildFlag());
        root->IsEmpty();
    }
    druxfuzz::FormatDiagnostics(context->ParseLog);
    return 0;
}
