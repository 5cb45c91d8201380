// Helpers of the document editing and saving tests: a book whose pages each
// carry a coloured square, the document editor of an opened book, and pages
// drawn into white bitmaps and probed pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLCompositeGraphicUnitEditor.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "render/DKBitmapBuffer.h"

namespace druxtest {

// The colours of the squares: page n of a SquaresBook carries the square of
// colour (n - 1) % 3, 20 units wide at (10, 10 + 10 * ((n - 1) % 5)).
struct SquareColour {
    uint8_t R, G, B;
    const wchar_t* Value;
};
inline const SquareColour kSquareColours[3] = {
    {0xFF, 0x00, 0x00, L"[R #FF #0 #0]"},
    {0x00, 0x00, 0xFF, L"[R #0 #0 #FF]"},
    {0x00, 0xA0, 0x00, L"[R #0 #A0 #0]"},
};

// The square's top of page n, in units.
inline double SquareTop(int n)
{
    return 10 + 10 * ((n - 1) % 5);
}

// The unit IDs of page n's own part: its colour space 100n + 1, drawing
// parameter 100n + 2, square path 100n + 3 and the reference 100n + 4 in
// block 100n + 5. Its resource part is "Doc_1/Pages/Res/Page_n.xml".
inline int64_t SquareRefID(int n)
{
    return 100 * n + 4;
}

// The collections of a square's units: an RGB colour space `first`, a
// drawing parameter `first` + 1 filling `colour` in it, and the path
// `first` + 2 of a 20-unit square.
inline std::vector<druxgen::Element> SquareUnits(int64_t first, const SquareColour& colour)
{
    auto id = [&](int k) { return std::to_wstring(first + k); };
    std::vector<druxgen::Element> collections;
    collections.push_back(druxgen::Element{
        L"ColorSpaces",
        {},
        L"",
        {druxgen::Element{L"ColorSpace", {{L"ID", id(0)}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}}}});
    collections.push_back(druxgen::Element{
        L"DrawParams",
        {},
        L"",
        {druxgen::Element{L"DrawParam",
                          {{L"ID", id(1)}},
                          L"",
                          {druxgen::Element{L"ColorSpace", {}, id(0), {}},
                           druxgen::Element{L"FillColor", {{L"Value", colour.Value}}, L"", {}}}}}});
    collections.push_back(druxgen::Element{
        L"Paths",
        {},
        L"",
        {druxgen::Element{L"Path",
                          {{L"ID", id(2)}, {L"Fill", L"true"}, {L"Stroke", L"false"}},
                          L"",
                          {druxgen::Element{L"Start", {}, L"0 0", {}}, druxgen::Element{L"Line", {}, L"20 0", {}},
                           druxgen::Element{L"Line", {}, L"20 20", {}}, druxgen::Element{L"Line", {}, L"0 20", {}},
                           druxgen::Element{L"Close", {}, L"true", {}}}}}});
    return collections;
}

// A document of `pages` pages (PagedBook), page n with its square in a
// resource part of its own; unit IDs up to 100 (pages + 1) are taken.
inline druxgen::Book SquaresBook(int pages)
{
    druxgen::Book book = PagedBook(pages);
    book.Documents[0].MaxUnitID = std::to_wstring(100 * (pages + 1));
    for (int n = 1; n <= pages; ++n) {
        auto id = [&](int k) { return std::to_wstring(100 * n + k); };
        druxgen::ResourcePart part;
        part.Path = L"Doc_1/Pages/Res/Page_" + std::to_wstring(n) + L".xml";
        part.Collections = SquareUnits(100 * n + 1, kSquareColours[(n - 1) % 3]);
        book.Resources.push_back(part);

        druxgen::Page& page = book.Pages[static_cast<size_t>(n - 1)];
        page.PageRes = {L"Res/Page_" + std::to_wstring(n) + L".xml"};
        druxgen::PageObject object;
        object.ID = id(4);
        object.BaseRef = id(3);
        object.DrawParam = id(2);
        const int top = static_cast<int>(SquareTop(n));
        object.CTM = L"1 0 0 1 10 " + std::to_wstring(top);
        druxgen::PageBlock block;
        block.ID = id(5);
        druxgen::BlockItem item;
        item.Object = object;
        block.Items = {item};
        druxgen::Layer layer;
        layer.Type = L"Body";
        layer.Blocks = {block};
        page.Layers = {layer};
    }
    return book;
}

// A SquaresBook whose page 1 draws its square through composite unit
// kCompositeSquareID of the page's part. The square's path, drawing
// parameter (filling kSquareColours[1]) and colour space lie in the
// composite unit's own resource part "Doc_1/Pages/Res/Square.xml"
// (kCompositeSquarePart), units 121 to 123; its content places the path
// with reference 124 in block 125.
inline constexpr int64_t kCompositeSquareID = 120;
inline constexpr int64_t kCompositeSquareDrawParamID = 122;
inline constexpr const wchar_t* kCompositeSquarePart = L"/Doc_1/Pages/Res/Square.xml";
inline druxgen::Book CompositeSquaresBook(int pages)
{
    druxgen::Book book = SquaresBook(pages);
    druxgen::ResourcePart own;
    own.Path = L"Doc_1/Pages/Res/Square.xml";
    own.Collections = SquareUnits(121, kSquareColours[1]);
    book.Resources.push_back(own);
    druxgen::CompositeUnit unit;
    unit.ID = std::to_wstring(kCompositeSquareID);
    unit.Width = L"20";
    unit.Height = L"20";
    unit.BlockID = L"125";
    druxgen::PageObject placed;
    placed.ID = L"124";
    placed.BaseRef = L"123";
    placed.DrawParam = L"122";
    placed.CTM = L"1 0 0 1 0 0";
    unit.Objects = {placed};
    druxgen::Element composite = druxgen::CompositeElement(unit);
    composite.Children.insert(composite.Children.begin(), druxgen::Element{L"Res", {}, L"Square.xml", {}});
    book.Resources[0].Collections.push_back(druxgen::Element{L"CompositeGraphicUnits", {}, L"", {composite}});
    druxgen::PageObject& square = book.Pages[0].Layers[0].Blocks[0].Items[0].Object;
    square.BaseRef = std::to_wstring(kCompositeSquareID);
    square.DrawParam.clear();
    return book;
}

// The composite unit of a CompositeSquaresBook's page 1, its resources
// loaded; null when it is not there.
inline CXPLCompositeGraphicUnit* CompositeSquareOf(IXEKDoc* document)
{
    CXPLPage* page = document != nullptr ? document->LoadPage(1) : nullptr;
    if (page != nullptr)
        page->EnsureLoaded(2);
    if (page == nullptr || page->Resources == nullptr)
        return nullptr;
    return dynamic_cast<CXPLCompositeGraphicUnit*>(
        page->Resources->FindUnit(kCompositeSquareID, kXPLUnitCompositeGraphicUnit));
}

// Through the composite unit's editor: its own resource part's drawing
// parameter fills `colour` from now on. False when a step is refused.
inline bool FillCompositeSquare(IXEKDoc* document, const SquareColour& colour)
{
    CXPLCompositeGraphicUnit* composite = CompositeSquareOf(document);
    auto* editor =
        composite != nullptr ? dynamic_cast<CXPLCompositeGraphicUnitEditor*>(composite->GetEditor()) : nullptr;
    CXPLSingleResource* own = editor != nullptr ? editor->GetOrCreateResource() : nullptr;
    auto* drawParam =
        own != nullptr ? dynamic_cast<CXPLDrawParam*>(own->LookupUnit(kCompositeSquareDrawParamID, kXPLUnitDrawParam))
                       : nullptr;
    auto* drawEditor = drawParam != nullptr ? dynamic_cast<CXPLDrawParamEditor*>(drawParam->GetEditor()) : nullptr;
    if (drawEditor == nullptr)
        return false;
    DKColorValue fill{};
    fill.kind = kDKColorRGB;
    fill.bits = 8;
    fill.ints[0] = colour.R;
    fill.ints[1] = colour.G;
    fill.ints[2] = colour.B;
    return drawEditor->SetFillColor(&fill) == 0;
}

// The editor of the document, through the document's query 122.
inline CXPLDocumentEditor* EditorOf(IXEKDoc* document)
{
    auto* face = document != nullptr ? static_cast<IXEKDocEditor*>(document->QueryInterface(kXEKIIDDocEditor)) : nullptr;
    return face != nullptr ? static_cast<CXPLDocumentEditor*>(face) : nullptr;
}

// A page drawn into a white bitmap: 2 pixels a unit of the 100 x 200 page.
class DrawnPage {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 400;

    DrawnPage(IXEKDoc* document, uint32_t page) : Pixels(static_cast<size_t>(kWidth * kHeight * 4), 0xFF)
    {
        __DK_BITMAPBUFFER_DEV device{};
        device.lWidth = kWidth;
        device.lHeight = kHeight;
        device.nKind = kDKPixelKindRGB32;
        device.lStride = kWidth * 4;
        device.nDPI = 96;
        device.pbyBuffer = Pixels.data();
        __DK_PAGERENDEROPTION request;
        request.PageNumber = static_cast<int32_t>(page);
        request.OutputKind = 1;
        request.Target = &device;
        request.Area = {0, 0, 100, 200};
        // 96 dpi over 0.1 mm units gives 0.378 pixels a unit.
        request.ScaleX = request.ScaleY = 2 * 254.0 / 96.0;
        request.RenderFlags = 14;
        Code = document != nullptr ? document->RenderPage(&request, nullptr) : -1;
    }

    // The pixel's colour as 0xRRGGBB at the point of the page, in units.
    uint32_t At(double x, double y) const
    {
        const int px = std::clamp(static_cast<int>(x * 2), 0, kWidth - 1);
        const int py = std::clamp(static_cast<int>(y * 2), 0, kHeight - 1);
        const uint8_t* p = &Pixels[static_cast<size_t>((py * kWidth + px) * 4)];
        // The bitmap holds B, G, R, A.
        return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    // The colour at the centre of the square drawn at (x, top).
    uint32_t SquareAt(double x, double top) const { return At(x + 10, top + 10); }

    int Code;
    std::vector<uint8_t> Pixels;
};

inline uint32_t Rgb(const SquareColour& colour)
{
    return (static_cast<uint32_t>(colour.R) << 16) | (static_cast<uint32_t>(colour.G) << 8) | colour.B;
}
inline constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace druxtest

namespace druxtest {

// The kit started over the build's resource bundle (so that binary-XML
// parts of every version and subset can be written) and a private working
// folder, stopped at the end.
class BundleKit {
public:
    BundleKit()
    {
        Work = Dir.WFile("work");
        EosCreateDirectory(Work.c_str());
        const std::wstring bundle = Wide(std::string(LECTRA_RESOURCE_BUNDLE_DIR) + "/");
        EXPECT_EQ(0, DruxKitInitialize(bundle.c_str(), Work.c_str(), nullptr));
    }
    ~BundleKit()
    {
        while (DruxKitGetStartCount() > 0)
            DruxKitTerminate();
    }
    BundleKit(const BundleKit&) = delete;
    BundleKit& operator=(const BundleKit&) = delete;

    TempDir Dir;
    std::wstring Work;
};

// A book written by druxgen into a private folder, opened through the kit
// with its first document and that document's editor; it can be closed and
// opened again to read what a save left.
class EditedBook {
public:
    // `prepare`, when given, changes the written book before it is opened
    // (protects it, for one).
    explicit EditedBook(const druxgen::Book& book, const std::string& name = "book.drux",
                        const wchar_t* password = nullptr,
                        const std::function<void(const std::wstring&)>& prepare = nullptr)
        : Password(password != nullptr ? password : L"")
    {
        Path = Kit.Dir.WFile(name);
        EXPECT_EQ("", druxgen::WriteFile(book, Path));
        if (prepare)
            prepare(Path);
        Open();
    }
    ~EditedBook() { Close(); }
    EditedBook(const EditedBook&) = delete;
    EditedBook& operator=(const EditedBook&) = delete;

    void Open()
    {
        IXEKDRUXFile* file = nullptr;
        EXPECT_EQ(0, DruxKitCreateFile(&file));
        File.reset(file);
        OpenCode = File->OpenFile(Path.c_str(), 0);
        if (OpenCode == 0)
            OpenCode = File->OpenDoc(&Face, 0, Password.empty() ? nullptr : Password.c_str());
        Doc = Face != nullptr ? static_cast<CXPLDocument*>(Face->QueryInterface(kXEKSelf)) : nullptr;
        Editor = EditorOf(Face);
    }
    void Close()
    {
        Face = nullptr;
        Doc = nullptr;
        Editor = nullptr;
        File.reset();
    }
    void Reopen()
    {
        Close();
        Open();
    }
    // The package's saved blocks.
    int32_t Blocks()
    {
        int32_t count = -1;
        EXPECT_EQ(0, File->GetRevisionCount(&count));
        return count;
    }
    CXPLDRUXFile* FileObject() const { return static_cast<CXPLDRUXFile*>(File->QueryInterface(kXEKSelf)); }
    Bytes FileBytes() const { return ReadFileBytes(Narrow(Path)); }

    BundleKit Kit;
    std::wstring Path;
    std::wstring Password;
    FilePtr File;
    int OpenCode = -1;
    IXEKDoc* Face = nullptr;
    CXPLDocument* Doc = nullptr;
    CXPLDocumentEditor* Editor = nullptr;
};

}  // namespace druxtest
