// A one-page druxgen book the DRUX benchmarks fill: document 1 with page
// 1001 ("Pages/Page_1.xml") in units of 1 mm, its page block of the given
// objects, and a resource part of the given texts with DejaVu Sans
// embedded as font 90; and a book opened through the kit from memory.
#pragma once

#include "DruxGen.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace druxbench {

inline druxgen::Bytes DejaVuSans()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return druxgen::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline druxgen::Book OnePageBook(const druxgen::PageBlock& block, const druxgen::Element& texts)
{
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"10000";
    document.PublicRes = {L"Res/Res_1.xml"};
    document.Pages.Children.push_back({false, L"1001", L"Pages/Page_1.xml", {}, {}, {}});
    document.Pages.Count = L"1";
    book.Documents = {document};
    druxgen::Page page;
    page.Path = L"Doc_1/Pages/Page_1.xml";
    druxgen::Layer layer;
    layer.Blocks = {block};
    page.Layers = {layer};
    book.Pages = {page};
    druxgen::ResourcePart resource;
    resource.Path = L"Doc_1/Res/Res_1.xml";
    resource.Collections = {
        druxgen::Element{L"Fonts", {}, L"", {druxgen::EmbeddedFontElement(L"90", L"DejaVuSans", L"DejaVuSans.ttf")}},
        texts};
    book.Resources = {resource};
    book.Parts = {druxgen::Part{L"/Doc_1/Res/DejaVuSans.ttf", DejaVuSans()}};
    return book;
}

// The book's first document opened through the kit from memory (read
// only), with its structure root; both null when it does not open.
class StructuredBenchBook {
public:
    explicit StructuredBenchBook(druxgen::Bytes bytes) : m_callback(std::move(bytes), true)
    {
        if (DruxKitCreateFile(&m_file) != 0 || m_file == nullptr || m_file->OpenFileOP(&m_callback, 0) != 0 ||
            m_file->OpenDoc(&m_document, 0, nullptr) != 0 || m_document == nullptr)
            return;
        Document = static_cast<CXPLDocument*>(m_document->QueryInterface(kXEKSelf));
        Root = m_document->GetStructureDoc();
    }
    ~StructuredBenchBook() { DruxKitReleaseFile(m_file); }
    StructuredBenchBook(const StructuredBenchBook&) = delete;
    StructuredBenchBook& operator=(const StructuredBenchBook&) = delete;

    CXPLDocument* Document = nullptr;
    CXPLStructureRoot* Root = nullptr;

private:
    druxgen::MemoryFileOp m_callback;
    IXEKDRUXFile* m_file = nullptr;
    IXEKDoc* m_document = nullptr;
};

}  // namespace druxbench
