#include "SampleBook.h"

namespace lectrarender {

druxgen::Book SampleBook()
{
    druxgen::Book book;
    druxgen::Document document;
    document.Title = L"Sample";
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"200";
    document.PublicRes = {L"Res/Res_1.xml"};
    document.Pages.Count = L"1";
    document.Pages.Children.push_back({false, L"1001", L"Pages/Page_1.xml", {}, {}, {}});
    book.Documents = {document};

    druxgen::ResourcePart resources;
    resources.Path = L"Doc_1/Res/Res_1.xml";
    // Units 100 to 120: 104 is a text, 105 a path.
    resources.Collections = druxgen::EveryUnitKind(100, L"");
    book.Resources = {resources};

    druxgen::Page page;
    page.Path = L"Doc_1/Pages/Page_1.xml";
    druxgen::PageBlock block;
    block.ID = L"10";
    druxgen::BlockItem path;
    path.Object.ID = L"11";
    path.Object.BaseRef = L"105";
    path.Object.CTM = L"1 0 0 1 20 30";
    druxgen::BlockItem text;
    text.Object.ID = L"12";
    text.Object.BaseRef = L"104";
    text.Object.CTM = L"1 0 0 1 20 80";
    block.Items = {path, text};
    druxgen::Layer layer;
    layer.Type = L"Body";
    layer.Blocks = {block};
    page.Layers = {layer};
    book.Pages = {page};
    return book;
}

}  // namespace lectrarender
