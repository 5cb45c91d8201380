// A DRUX book with a stored logical structure for the DRUX reflow tests, the
// engine command's test and the benchmark: three A4 pages (one unit a
// millimetre) of DejaVu Sans texts, each text placed by one page object, and
// a structure of one story whose paragraphs each reference one of those
// objects, in page order, with a style table of one style. Page n (from 1)
// holds the paragraphs 10 (n − 1) to 10 n − 1; paragraph i reads
// DRUXReflowParagraph(i).
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DruxGen.h"
#include "../support/WholeFile.h"

namespace orveltest {

inline constexpr int kDRUXReflowPages = 3;
inline constexpr int kDRUXReflowParagraphsPerPage = 10;
inline constexpr wchar_t kDRUXReflowFontPath[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Paragraph i's text: a sentence with its number, long enough to fill a
// few lines of a phone page. The last paragraph's rivers follow a character
// above U+FFFF.
inline std::wstring DRUXReflowParagraph(int i) {
    const bool last = i == kDRUXReflowPages * kDRUXReflowParagraphsPerPage - 1;
    return L"Paragraph " + std::to_wstring(i) + (last ? L" tells of \U00020000" : L" tells of") +
           L" rivers, hills and quiet towns, where readers turn the pages slowly, "
           L"and every line, word and comma finds its place. The evening light falls on the water, "
           L"boats rest at the pier, and a long road leads home past the old mill.";
}

inline druxgen::Book DRUXReflowBook() {
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"9000";
    document.Area.PhysicalBox = L"0 0 210 297";
    document.Area.ApplicationBox = L"0 0 210 297";
    document.Area.ContentBox = L"0 0 210 297";
    document.PublicRes = {L"Res/Res_1.xml"};
    document.StructureRoot = L"Structure.xml";

    druxgen::Element texts{L"Texts", {}, L"", {}};
    std::string paragraphs;
    for (int n = 1; n <= kDRUXReflowPages; ++n) {
        const std::wstring pageID = std::to_wstring(1000 + n);
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, pageID, path, {}, {}, {}});
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        druxgen::Layer layer;
        druxgen::PageBlock block;
        block.ID = std::to_wstring(3000 + n);
        for (int k = 0; k < kDRUXReflowParagraphsPerPage; ++k) {
            const int i = (n - 1) * kDRUXReflowParagraphsPerPage + k;
            const std::wstring unit = std::to_wstring(100 + i), object = std::to_wstring(1 + i);
            texts.Children.push_back(
                druxgen::TextElement(unit, L"90", L"12",
                                     {druxgen::TextRun{L"0", L"10", DRUXReflowParagraph(i), L"", {}}}));
            druxgen::BlockItem item;
            item.Object.ID = object;
            item.Object.BaseRef = unit;
            item.Object.CTM = L"1 0 0 1 10 " + std::to_wstring(20 + 25 * k);
            block.Items.push_back(item);
            paragraphs += "<Paragraph><Fragment PageID=\"" + std::string(pageID.begin(), pageID.end()) +
                          "\"><Piece StyleID=\"1\"><ReferenceObjList><ReferenceObj RefIDList=\"[" +
                          std::to_string(1 + i) + "]\"/></ReferenceObjList></Piece></Fragment></Paragraph>";
        }
        layer.Blocks = {block};
        page.Layers = {layer};
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(kDRUXReflowPages);
    book.Documents = {document};

    druxgen::ResourcePart resource;
    resource.Path = L"Doc_1/Res/Res_1.xml";
    druxgen::Element fonts{L"Fonts", {}, L"", {druxgen::EmbeddedFontElement(L"90", L"DejaVuSans", L"DejaVuSans.ttf")}};
    resource.Collections = {fonts, texts};
    book.Resources = {resource};

    druxgen::Part font;
    font.Path = L"/Doc_1/Res/DejaVuSans.ttf";
    std::ifstream in(std::string(std::begin(kDRUXReflowFontPath), std::end(kDRUXReflowFontPath) - 1),
                     std::ios::binary);
    font.Data = testsupport::ReadWholeStream<std::decay_t<decltype(font.Data)>>(in);
    book.Parts.push_back(font);

    const std::string structure =
        "<StructureRoot><Styles>Styles.xml</Styles><Story Name=\"s\"><Section Name=\"body\">" +
                                  paragraphs + "</Section></Story></StructureRoot>";
    book.Parts.push_back(druxgen::Part{L"/Doc_1/Structure.xml", druxgen::Bytes(structure.begin(), structure.end())});
    druxgen::PieceStyleSpec body;
    body.ID = L"1";
    body.Name = L"body";
    body.LineGap = L"1.2";
    body.Fonts = {{L"DejaVuSans", L"12", L"", L"", L""}};
    druxgen::Part styles{L"/Doc_1/Styles.xml", {}};
    druxgen::ElementPartBytes(druxgen::StyleTableElement({body}), styles.Data);
    book.Parts.push_back(std::move(styles));
    return book;
}

}  // namespace orveltest
