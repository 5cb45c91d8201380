// The one-page book the structure fuzz targets read their structure part
// over: a document part of page 1 (ID 1), a resource part of texts in a
// system face and a path, and the page part the caller gives. The
// document is made over a context on the package and loaded, its
// structure part set to the given path.
#pragma once

#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"

#include <memory>
#include <string>
#include <utility>

namespace druxfuzz {

inline const wchar_t kStructureFuzzPart[] = L"/Doc_1/Structure.xml";

// A page part that names the resource part (without it the page's texts
// have no font, and the structure's paragraphs lay out no text) and places
// its texts and path.
inline const char kStructureFuzzPage[] =
    "<Page><PageRes>R1.xml</PageRes><Content><Layer><PageBlock ID=\"50\"><PageObject ID=\"1\" BaseRef=\"102\"/>"
    "<PageObject ID=\"2\" BaseRef=\"103\" CTM=\"1 0 0 1 0 40\"/><PageObject ID=\"3\" BaseRef=\"100\" "
    "CTM=\"1 0 0 1 50 50\"/></PageBlock></Layer></Content></Page>";

// The document over the package (its structure part already added), with
// the fixed parts and `page` as page 1; null when it does not load.
inline std::unique_ptr<CXPLDocument> StructureFuzzDocument(druxns::IEosContainer* package, const std::string& page,
                                                           bool version14)
{
    static const char documentPart[] =
        "<Document><CommonData><MaxUnitID>5000</MaxUnitID><PageArea><PhysicalBox>0 0 210 297</PhysicalBox>"
        "<ApplicationBox>0 0 210 297</ApplicationBox><ContentBox>0 0 210 297</ContentBox></PageArea></CommonData>"
        "<Pages><PageSet Count=\"1\"><Page ID=\"1\" BaseLoc=\"P1.xml\"/></PageSet></Pages></Document>";
    static const char resources[] =
        "<Res BaseLoc=\".\"><Paths><Path ID=\"100\" Fill=\"true\"><AbbreviatedData>R 0 0 40 40</AbbreviatedData>"
        "</Path></Paths><Fonts><Font ID=\"90\" FontName=\"DejaVu Sans\"/></Fonts><Texts>"
        "<Text ID=\"102\" Font=\"90\" Size=\"10\"><TextCode x=\"2\" y=\"12\">Reflowed co-operation of text</TextCode>"
        "</Text><Text ID=\"103\" Font=\"90\" Size=\"8\" ReadDirection=\"90\"><TextCode x=\"40\" y=\"2\">\u4e66\u4e66-a"
        "</TextCode></Text></Texts></Res>";
    const std::pair<const wchar_t*, std::string> fixed[] = {{L"/Doc_1/Document.xml", documentPart},
                                                           {L"/Doc_1/P1.xml", page.empty() ? std::string(" ") : page},
                                                           {L"/Doc_1/R1.xml", resources}};
    for (const auto& [path, text] : fixed) {
        if (package->AddEntryFromBuffer(path, reinterpret_cast<const uint8_t*>(text.data()),
                                        static_cast<int64_t>(text.size()), nullptr, 0, false) != 0)
            return nullptr;
    }
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package);
    context->SetVersion(version14 ? 0x104 : 0x103, 16);
    // The document takes over the context.
    auto document = std::make_unique<CXPLDocument>(context, CUnicodeString(L"/Doc_1/Document.xml"), 0, nullptr,
                                                      nullptr);
    if (document->Load() != 0 || context->EnsureFontEngine() != 0)
        return nullptr;
    document->StructureRoot = kStructureFuzzPart;
    return document;
}

// A fuzz input read as the structure part of the one-page book: the
// package, the document over it (destroyed first) and its structure root.
struct StructureFuzzBook {
    Package package;
    std::unique_ptr<CXPLDocument> document;
    CXPLStructureRoot* root = nullptr;
};

// The book of `size` bytes of structure part over the shared fuzz page;
// false when the package, the document or its structure does not load.
inline bool OpenStructureFuzzBook(const uint8_t* data, size_t size, bool version14, StructureFuzzBook& book)
{
    book.package = MakePackage({kStructureFuzzPart}, data, size);
    if (book.package == nullptr)
        return false;
    book.document = StructureFuzzDocument(book.package.get(), kStructureFuzzPage, version14);
    if (book.document == nullptr)
        return false;
    book.root = book.document->GetStructureDoc();
    return book.root != nullptr;
}

}  // namespace druxfuzz
