// The structure's export of a druxgen book: the HTML of the paragraphs that
// start on a page, of an outline entry and of a range; pictures of page
// objects as JPEG images (decoded here with libjpeg); and protected books
// whose rights refuse exporting text and viewing a page, or exporting the
// text of one page.
#include <gtest/gtest.h>

#include "DruxGenSecurity.h"
#include "StructuredBookSupport.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using structuredbook::Book;
using structuredbook::Structure;

// Paragraphs: "Alpha" and "Beta" on page 1001; one whose only object does
// not exist; "Epsilon", then "Zeta", on page 1002.
std::string ExportParagraphs()
{
    return structuredbook::ObjectsParagraph(1001, {1, 2}) + structuredbook::ObjectsParagraph(1001, {99}) + structuredbook::ObjectsParagraph(1002, {21}) +
           structuredbook::ObjectsParagraph(1002, {22});
}

std::wstring TakeHTML(CXPLStructureRoot& root, wchar_t* html)
{
    std::wstring text = html != nullptr ? html : L"";
    root.FreeHTML(html);
    return text;
}

TEST(StructureExport, ThePageRangeAndOutlineEntryWriteTheirParagraphs)
{
    druxtest::OpenedBook book(Book(Structure(ExportParagraphs(), true), structuredbook::TwoStyles()));
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    // Written by hand: each paragraph opens a "p" without a style, its
    // text pieces (Alpha and Beta merge, being alike) are spans, and the
    // paragraph end writes nothing.
    wchar_t* html = nullptr;
    ASSERT_EQ(0, root->GetPageHTML(2, &html));
    EXPECT_EQ(L"<p><span>Epsilon</span></p>\n<p><span>Zeta</span></p>\n", TakeHTML(*root, html));
    ASSERT_EQ(0, root->GetPageHTML(1, &html));
    // The paragraph that starts on the page and the one after it that also
    // does; the second writes nothing and adds nothing.
    EXPECT_EQ(L"<p><span>AlphaBeta</span></p>\n", TakeHTML(*root, html));
    EXPECT_EQ(5, root->GetPageHTML(3, &html));

    const __DK_FLOWPOSITION first{0, 0};
    const __DK_FLOWPOSITION third{2, 0};
    const __DK_FLOWPOSITION fourth{3, 0};
    ASSERT_EQ(0, root->GetRangeHTML(&third, &fourth, &html));
    EXPECT_EQ(L"<p><span>Epsilon</span></p>\n", TakeHTML(*root, html));
    ASSERT_EQ(0, root->GetRangeHTML(&third, &third, &html));
    EXPECT_EQ(L"", TakeHTML(*root, html));
    // A range of only the paragraph that writes nothing.
    const __DK_FLOWPOSITION second{1, 0};
    ASSERT_EQ(0, root->GetRangeHTML(&second, &third, &html));
    EXPECT_EQ(L"", TakeHTML(*root, html));
    ASSERT_EQ(0, root->GetRangeHTML(&first, &third, &html));
    EXPECT_EQ(L"<p><span>AlphaBeta</span></p>\n", TakeHTML(*root, html));
    // The story's entry covers every paragraph; its section's too.
    for (int32_t entry : {0, 1}) {
        ASSERT_EQ(0, root->GetOutlineEntryHTML(entry, &html)) << entry;
        EXPECT_EQ(L"<p><span>AlphaBeta</span></p>\n<p><span>Epsilon</span></p>\n"
                  L"<p><span>Zeta</span></p>\n",
                  TakeHTML(*root, html))
            << entry;
    }
    EXPECT_EQ(21451937, root->GetOutlineEntryHTML(2, &html));
}

struct DecodeError {
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
};

// The JPEG's size and first pixel; false when it does not decode.
bool DecodeJPEG(const uint8_t* data, uint64_t size, int& width, int& height, uint8_t rgb[3])
{
    jpeg_decompress_struct info;
    DecodeError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<DecodeError*>(common->err)->Back, 1);
    };
    if (setjmp(error.Back) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    std::vector<uint8_t> row(size_t(width) * 3);
    JSAMPROW rows[1] = {row.data()};
    bool first = true;
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows, 1);
        if (first) {
            std::copy_n(row.data(), 3, rgb);
            first = false;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The structured book with two more objects on page 1001: 8, an unfilled
// square of 0.5 units, and 9, a red filled square of 40 units.
druxgen::Book PictureBook()
{
    druxgen::Element paths{L"Paths", {}, L"",
                           {druxgen::Element{L"Path", {{L"ID", L"501"}, {L"Fill", L"false"}, {L"Stroke", L"false"}}, L"",
                                             {druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 0.5 0.5", {}}}},
                            druxgen::Element{L"Path", {{L"ID", L"502"}, {L"Fill", L"true"}}, L"",
                                             {druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 40 40", {}}}}}};
    druxgen::Book book = Book(Structure(ExportParagraphs(), true), structuredbook::TwoStyles(), {paths});
    std::vector<druxgen::BlockItem>& items = book.Pages[0].Layers[0].Blocks[0].Items;
    items.push_back(structuredbook::ObjectItem(8, 501, L"1 0 0 1 100 20"));
    items.push_back(structuredbook::ObjectItem(9, 502, L"1 0 0 1 100 40"));
    return book;
}

TEST(StructureExport, ObjectPicturesAreJPEGImagesOfTheirBoundsAtTheScale)
{
    druxtest::OpenedBook book(PictureBook());
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    // 0.5 units at 0.1 mm and scale 1: 0.19 pixels, at least 1.
    CXPLPageHolder holder(book.Doc);
    XEK_OBJECTIMAGE* small = root->RenderObjectImage(holder.GetPageByID(1001), 8, 0, 0.1, 1.0);
    ASSERT_NE(nullptr, small);
    int width = 0;
    int height = 0;
    uint8_t rgb[3] = {};
    ASSERT_TRUE(DecodeJPEG(small->Data, small->ByteCount, width, height, rgb));
    EXPECT_EQ(1, width);
    EXPECT_EQ(1, height);
    for (uint8_t c : rgb)
        EXPECT_GE(c, 250);
    root->FreeObjectImage(small);
    // The same through the kit, at the book's unit size.
    const double unit = book.Doc->Context->Unit;
    XEK_OBJECTIMAGE* image = nullptr;
    ASSERT_EQ(0, root->CreateObjectImage(1, 8, &image, 1.0));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(std::wstring(L"jpg"), image->FileType);
    ASSERT_TRUE(DecodeJPEG(image->Data, image->ByteCount, width, height, rgb));
    EXPECT_EQ(std::max(1, int(0.5 * 96 * unit / 25.4)), width);
    for (uint8_t c : rgb)
        EXPECT_GE(c, 250);
    root->ReleaseObjectImage(image);

    // 40 units at scale 2, drawn in the path's colour (not white).
    ASSERT_EQ(0, root->CreateObjectImage(1, 9, &image, 2.0));
    ASSERT_TRUE(DecodeJPEG(image->Data, image->ByteCount, width, height, rgb));
    EXPECT_EQ(int(40 * 2 * 96 * unit / 25.4), width);
    EXPECT_EQ(width, height);
    EXPECT_LT(int(rgb[0]) + rgb[1] + rgb[2], 3 * 200);
    root->ReleaseObjectImage(image);
    // A huge scale is lowered until the picture fits 8,192 pixels a side.
    ASSERT_EQ(0, root->CreateObjectImage(1, 9, &image, 1e9));
    ASSERT_TRUE(DecodeJPEG(image->Data, image->ByteCount, width, height, rgb));
    EXPECT_EQ(8192, width);
    EXPECT_EQ(8192, height);
    root->ReleaseObjectImage(image);

    EXPECT_EQ(21451783, root->CreateObjectImage(1, 9, &image, 0));
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(1, root->CreateObjectImage(1, 12345, &image, 1));
    EXPECT_EQ(1, root->CreateObjectImage(7, 9, &image, 1));
}

// The export book with page 2 a segment of its own, protected with the
// rights given, opened with the user password.
struct ProtectedExportBook {
    explicit ProtectedExportBook(std::vector<druxgen::SecurityPermission> permissions)
    {
        const std::wstring path =
            kit.Book({Book(Structure(ExportParagraphs(), true), structuredbook::TwoStyles())});
        druxgen::Protection protection;
        protection.OwnerPassword = L"owner";
        protection.UserPassword = L"reader";
        protection.Segments = {{2, 2, {}}};
        protection.Permissions = std::move(permissions);
        EXPECT_EQ("", druxgen::ProtectFile(path, protection, 0));
        opened = std::make_unique<druxtest::OpenedBookFile>(path, L"reader");
        EXPECT_EQ(0, opened->OpenCode);
        root = opened->Doc != nullptr ? opened->Doc->GetStructureDoc() : nullptr;
    }
    druxtest::KitSession kit;
    std::unique_ptr<druxtest::OpenedBookFile> opened;
    CXPLStructureRoot* root = nullptr;
};

TEST(StructureExport, AProtectedBookKeepsItsTextAndRefusedPages)
{
    // The reader may not view page 2; nothing may be exported.
    ProtectedExportBook book({{0, 1, 0xFFFF}});
    CXPLStructureRoot* root = book.root;
    ASSERT_NE(nullptr, root);

    const __DK_FLOWPOSITION start{0, 0};
    const __DK_FLOWPOSITION end{0, 3};
    wchar_t* text = nullptr;
    int32_t length = 0;
    EXPECT_EQ(51, root->GetText(&start, &end, &text, &length));
    EXPECT_EQ(nullptr, text);
    wchar_t* html = nullptr;
    EXPECT_EQ(51, root->GetPageHTML(1, &html));
    EXPECT_EQ(51, root->GetRangeHTML(&start, &end, &html));
    EXPECT_EQ(51, root->GetOutlineEntryHTML(0, &html));
    // The search still finds, without context.
    XEK_STRUCTSEARCH search;
    search.Pattern = L"Beta";
    __DK_FLOWPOSITION position{0, 0};
    XEK_STRUCTSEARCHHIT* hits = nullptr;
    int32_t count = 0;
    ASSERT_EQ(0, root->SearchParagraph(&search, &position, &hits, &count));
    ASSERT_EQ(1, count);
    EXPECT_EQ(5u, hits[0].StartElement);
    EXPECT_EQ(std::wstring(), hits[0].Context);
    root->FreeSearchHits(hits, count);
    // No picture of an object of the page the reader may not view.
    XEK_OBJECTIMAGE* image = nullptr;
    EXPECT_EQ(21451770, root->CreateObjectImage(2, 21, &image, 1));
    EXPECT_EQ(nullptr, image);
}

// Page 2 is a segment the reader may view but not export the text of,
// while the whole book may be exported: what comes from page 2 gives no
// text, HTML or search context; page 1 gives all three.
TEST(StructureExport, APageWhoseTextMayNotBeTakenGivesNone)
{
    ProtectedExportBook book({{0, 1, 0xFFFF}, {1, 1, 0xFFFF}, {0, 4, 0xFFFF}});
    CXPLStructureRoot* root = book.root;
    ASSERT_NE(nullptr, root);

    const __DK_FLOWPOSITION start{0, 0};
    const __DK_FLOWPOSITION end{3, 4};
    wchar_t* text = nullptr;
    int32_t length = 0;
    ASSERT_EQ(0, root->GetText(&start, &end, &text, &length));
    const std::wstring taken = text != nullptr ? text : L"";
    root->FreeText(text);
    EXPECT_NE(std::wstring::npos, taken.find(L"AlphaBeta")) << taken;
    EXPECT_EQ(std::wstring::npos, taken.find(L"Epsilon")) << taken;
    EXPECT_EQ(std::wstring::npos, taken.find(L"Zeta")) << taken;

    wchar_t* html = nullptr;
    ASSERT_EQ(0, root->GetPageHTML(1, &html));
    EXPECT_EQ(L"<p><span>AlphaBeta</span></p>\n", TakeHTML(*root, html));
    EXPECT_NE(0, root->GetPageHTML(2, &html));
    EXPECT_EQ(nullptr, html);
    ASSERT_EQ(0, root->GetOutlineEntryHTML(0, &html));
    EXPECT_EQ(L"<p><span>AlphaBeta</span></p>\n", TakeHTML(*root, html));

    // Both pages' words are found; only page 1's hit has its context.
    const struct {
        const wchar_t* pattern;
        uint32_t paragraph;
        const wchar_t* context;
    } searches[] = {{L"Beta", 0, L"AlphaBeta"}, {L"Epsilon", 2, L""}};
    for (const auto& c : searches) {
        XEK_STRUCTSEARCH search;
        search.Pattern = c.pattern;
        search.ContextLength = 10;
        __DK_FLOWPOSITION position{c.paragraph, 0};
        XEK_STRUCTSEARCHHIT* hits = nullptr;
        int32_t count = 0;
        ASSERT_EQ(0, root->SearchParagraph(&search, &position, &hits, &count)) << c.pattern;
        ASSERT_EQ(1, count) << c.pattern;
        EXPECT_NE(std::wstring::npos, std::wstring(hits[0].Context).find(c.context)) << c.pattern;
        if (c.context[0] == 0) {
            EXPECT_EQ(std::wstring(), hits[0].Context);
        }
        root->FreeSearchHits(hits, count);
    }
}

}  // namespace
