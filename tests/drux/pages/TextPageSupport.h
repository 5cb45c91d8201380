// Helpers of the page text, search and distiller tests: druxgen books of
// one A4 page (one unit a millimetre) whose texts are set in DejaVu Sans,
// which the book carries as a font part, each text unit placed by a page
// object of its own; and the page-space geometry of a placed text's runs,
// from which the tests pick their points.
#pragma once

#include <gtest/gtest.h>

#include "../core/DocumentTestSupport.h"
#include "DruxGen.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XPLText.h"
#include "foundation/Geometry2D.h"

#include <memory>
#include <string>
#include <vector>

namespace textpagetest {

inline const wchar_t kDejaVuSans[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const wchar_t kTextFontID[] = L"90";

// One text unit of the page: its ID, its runs (each "x y text"), its
// reading direction, and where page objects place it (one object per CTM).
struct PlacedText {
    int64_t ID = 0;
    std::vector<druxgen::TextRun> Runs;
    std::vector<std::wstring> Placements;  // "a b c d e f"
    std::wstring ReadDirection;
    std::wstring Size = L"20";  // points
};

// A text of one run at (0, 10) in its own space, placed at (x, y).
inline PlacedText Placed(int64_t id, const std::wstring& text, double x, double y, const std::wstring& readDirection = L"")
{
    PlacedText placed;
    placed.ID = id;
    placed.Runs = {druxgen::TextRun{L"0", L"10", text, L"", {}}};
    placed.Placements = {L"1 0 0 1 " + std::to_wstring(x) + L" " + std::to_wstring(y)};
    placed.ReadDirection = readDirection;
    return placed;
}

// The book: its page places every text in the given order, object IDs from
// 1; `more` adds further units (element trees) to the resource part and
// `objects` further page objects after the texts.
inline druxgen::Book TextBook(const std::vector<PlacedText>& texts, const std::wstring& physicalBox = L"0 0 210 297",
                              const std::vector<druxgen::Element>& more = {},
                              const std::vector<druxgen::BlockItem>& objects = {})
{
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"5000";
    document.Area.PhysicalBox = physicalBox;
    document.Area.ApplicationBox = physicalBox;
    document.Area.ContentBox = physicalBox;
    document.PublicRes = {L"Res/Res_1.xml"};
    document.Pages.Children.push_back({false, L"1001", L"Pages/Page_1.xml", {}, {}, {}});
    document.Pages.Count = L"1";
    book.Documents = {document};

    druxgen::Page page;
    page.Path = L"Doc_1/Pages/Page_1.xml";
    druxgen::Layer layer;
    druxgen::PageBlock block;
    block.ID = L"3000";
    int64_t objectID = 1;
    for (const PlacedText& text : texts) {
        for (const std::wstring& ctm : text.Placements) {
            druxgen::BlockItem item;
            item.Object.ID = std::to_wstring(objectID++);
            item.Object.BaseRef = std::to_wstring(text.ID);
            item.Object.CTM = ctm;
            block.Items.push_back(item);
        }
    }
    for (const druxgen::BlockItem& item : objects)
        block.Items.push_back(item);
    layer.Blocks = {block};
    page.Layers = {layer};
    book.Pages = {page};

    druxgen::ResourcePart resource;
    resource.Path = L"Doc_1/Res/Res_1.xml";
    druxgen::Element fonts{L"Fonts", {}, L"", {druxgen::EmbeddedFontElement(kTextFontID, L"DejaVuSans", L"DejaVuSans.ttf")}};
    druxgen::Element units{L"Texts", {}, L"", {}};
    for (const PlacedText& text : texts)
        units.Children.push_back(
            druxgen::TextElement(std::to_wstring(text.ID), kTextFontID, text.Size, text.Runs, text.ReadDirection));
    resource.Collections = {fonts, units};
    for (const druxgen::Element& element : more)
        resource.Collections.push_back(element);
    book.Resources = {resource};

    druxgen::Part font;
    font.Path = L"/Doc_1/Res/DejaVuSans.ttf";
    font.Data = druxtest::ReadFileBytes(druxtest::Narrow(kDejaVuSans));
    book.Parts = {font};
    return book;
}

// The book opened through the kit with its page 1 fetched (and given back
// at the end).
class OpenedTextPage {
public:
    explicit OpenedTextPage(const druxgen::Book& book) : Book(book)
    {
        EXPECT_EQ(0, Book.OpenCode);
        if (Book.Doc != nullptr)
            Page = Book.Doc->LoadPage(1u);
    }
    ~OpenedTextPage()
    {
        if (Page != nullptr)
            Book.Doc->ReleasePage(Page);
    }
    OpenedTextPage(const OpenedTextPage&) = delete;
    OpenedTextPage& operator=(const OpenedTextPage&) = delete;

    druxtest::OpenedBook Book;
    CXPLPage* Page = nullptr;
};

// Where the page shows a run: its box, and each character's end on the
// reading axis, in page units.
struct RunGeometry {
    __DK_BOX Box{0, 0, 0, 0};
    double Start = 0;          // where the first character starts
    std::vector<double> Ends;  // x for horizontal text, y for vertical text

    // The middle of character i on the reading axis.
    double Middle(size_t i) const { return ((i == 0 ? Start : Ends[i - 1]) + Ends[i]) / 2; }
    double CentreY() const { return (Box.y0 + Box.y1) / 2; }
    double CentreX() const { return (Box.x0 + Box.x1) / 2; }
};

// The geometry of run `code` of the text placed by page object `objectID`.
inline RunGeometry GeometryOf(CXPLPage& page, int64_t objectID, uint32_t code = 0)
{
    RunGeometry geometry;
    page.GetContent();
    CXPLGraphicRef* reference = page.FindGraphicRef(objectID);
    auto* text = reference != nullptr ? dynamic_cast<CXPLText*>(reference->GetUnit()) : nullptr;
    const XPL_TEXTCODE* run = text != nullptr ? text->FindTextCode(code) : nullptr;
    EXPECT_NE(nullptr, run) << "object " << objectID;
    if (run == nullptr)
        return geometry;
    const __DK_MATRIX& m = reference->CTM;
    geometry.Box = TransformDKBox(m, run->Bounds);
    const bool horizontal = text->ReadDirection == 0 || text->ReadDirection == 180;
    geometry.Start = horizontal ? geometry.Box.x0 : geometry.Box.y0;
    for (uint32_t i = 0; i < run->PositionCount; ++i) {
        __DK_POS p = horizontal ? __DK_POS{run->Positions[i], 0} : __DK_POS{0, run->Positions[i]};
        TransformDKPos(m, p);
        geometry.Ends.push_back(horizontal ? p.x : p.y);
    }
    return geometry;
}

inline std::string PageTextOf(const wchar_t* text)
{
    return text != nullptr ? druxtest::Narrow(text) : std::string("(null)");
}

}  // namespace textpagetest
