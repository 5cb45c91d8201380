// Small fixed-layout DRUX books of A4 pages (one unit a millimetre) whose
// texts a test places run by run, for the DRUX engine's text services and
// the fixed selection: each text unit is placed by one page object at its
// origin, in the order given (the page's content order), and its runs are
// its text pieces. Every text is DejaVu Sans of the given size.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DruxGen.h"

namespace orveltest {

struct DRUXTextUnit {
    double x = 0, y = 0;               // where the page object places it
    std::vector<druxgen::TextRun> runs;  // its pieces, in the unit's coordinates
    std::wstring size = L"6";
};

// The page object of unit k (from 0) of page n (from 1), as the books
// number them.
inline int64_t DRUXTextObjectID(int page, int unit) { return 1000 * page + 1 + unit; }

inline druxgen::Book DRUXTextBook(const std::vector<std::vector<DRUXTextUnit>>& pages) {
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"90000";
    document.Area.PhysicalBox = L"0 0 210 297";
    document.Area.ApplicationBox = L"0 0 210 297";
    document.Area.ContentBox = L"0 0 210 297";
    document.PublicRes = {L"Res/Res_1.xml"};
    druxgen::Element texts{L"Texts", {}, L"", {}};
    for (size_t p = 0; p < pages.size(); ++p) {
        const int n = static_cast<int>(p) + 1;
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, std::to_wstring(80000 + n), path, {}, {}, {}});
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        druxgen::Layer layer;
        druxgen::PageBlock block;
        block.ID = std::to_wstring(70000 + n);
        for (size_t k = 0; k < pages[p].size(); ++k) {
            const DRUXTextUnit& unit = pages[p][k];
            const std::wstring unitID = std::to_wstring(50000 + 100 * n + static_cast<int>(k));
            texts.Children.push_back(druxgen::TextElement(unitID, L"90", unit.size, unit.runs));
            druxgen::BlockItem item;
            item.Object.ID = std::to_wstring(DRUXTextObjectID(n, static_cast<int>(k)));
            item.Object.BaseRef = unitID;
            item.Object.CTM = L"1 0 0 1 " + std::to_wstring(unit.x) + L" " + std::to_wstring(unit.y);
            block.Items.push_back(item);
        }
        layer.Blocks = {block};
        page.Layers = {layer};
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(pages.size());
    book.Documents = {document};

    druxgen::ResourcePart resource;
    resource.Path = L"Doc_1/Res/Res_1.xml";
    druxgen::Element fonts{L"Fonts", {}, L"", {druxgen::EmbeddedFontElement(L"90", L"DejaVuSans", L"DejaVuSans.ttf")}};
    resource.Collections = {fonts, texts};
    book.Resources = {resource};
    druxgen::Part font;
    font.Path = L"/Doc_1/Res/DejaVuSans.ttf";
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font.Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    book.Parts.push_back(font);
    return book;
}

}  // namespace orveltest
