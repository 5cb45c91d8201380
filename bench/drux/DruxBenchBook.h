// A one-page druxgen book the DRUX benchmarks fill: document 1 with page
// 1001 ("Pages/Page_1.xml") in units of 1 mm, its page block of the given
// objects, and a resource part of the given texts with DejaVu Sans
// embedded as font 90.
#pragma once

#include "DruxGen.h"

#include <fstream>
#include <iterator>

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

}  // namespace druxbench
