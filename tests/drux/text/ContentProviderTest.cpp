// The content piece provider: display pieces handed to the layout library
// one item at a time (skips, fonts and sizes from the piece styles, fitted
// pictures with their margins, subscripts and superscripts, indents, the end
// of a run at a page break), and a styled paragraph laid out by the stream
// block processor through it.
#include <gtest/gtest.h>

#include "../../reflow/FakeFontEngine.h"
#include "StructureTestSupport.h"
#include "drux/reflow/XPLContentPieceProvider.h"
#include "drux/reflow/XPLDispPiece.h"
#include "reflow/BlockLayoutLibrary.h"
#include "reflow/TextServices.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using structuretest::StructureDocument;

// Pieces owned by the test, handed to the provider as a list.
struct ProviderPieces {
    ~ProviderPieces()
    {
        for (CXPLDispPiece* piece : List)
            delete piece;
    }
    CXPLDispTextPiece* Text(const wchar_t* text, const CXPLPieceStyle* style = nullptr, int32_t type = 0)
    {
        auto* piece = new CXPLDispTextPiece(CUnicodeString(text), 0, 0);
        piece->Style = style;
        piece->PieceType = type;
        List.push_back(piece);
        return piece;
    }
    CXPLDispImagePiece* Image(double width, double height, int32_t alignment, const CXPLPieceStyle* style)
    {
        auto* piece = new CXPLDispImagePiece(0, static_cast<const CXPLGraphicRef*>(nullptr));
        piece->Box = {0, 0, width, height};
        piece->Alignment = alignment;
        piece->PieceType = 2;
        piece->Style = style;
        List.push_back(piece);
        return piece;
    }
    std::vector<CXPLDispPiece*> List;
};

// A style with one font, the text values and the margins given.
std::unique_ptr<CXPLPieceStyle> ProviderStyle(const wchar_t* font, double size, double indent,
                                              __XEK_EDGEDISTANCEINFO margin = {0, 0, 0, 0})
{
    auto style = std::make_unique<CXPLPieceStyle>();
    __XEK_PIECESTYLEFONTINFO entry;
    entry.Name = font;
    entry.Size = size;
    entry.Weight = 1;
    style->AddFont(&entry);
    __XEK_PIECESTYLETEXTINFO text;
    text.Indent = indent;
    text.Align = 3;
    style->SetText(&text);
    style->SetMargin(&margin);
    return style;
}

std::wstring ItemText(const ContentItem& item)
{
    return std::wstring(item.text, static_cast<size_t>(item.length));
}

TEST(ContentProvider, SkippedCharactersAndWholePiecesAreNotDelivered)
{
    StructureDocument doc(0x103);
    CXPLMPContentPieceProvider provider(&doc.Document.Context());
    ProviderPieces pieces;
    pieces.Text(L"abcdefghijkl");
    pieces.Text(L"xyz");
    provider.Reset(nullptr, &pieces.List, 5);
    ContentItem item;
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(0, item.position);
    EXPECT_EQ(kContentText, item.type);
    EXPECT_EQ(L"fghijkl", ItemText(item));
    EXPECT_EQ(7, provider.GetPosition());
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(7, item.position);
    EXPECT_EQ(L"xyz", ItemText(item));
    EXPECT_EQ(0, CXPLMPContentPieceProvider::NextItem(&provider, &item));

    // A skip of exactly the first piece passes it over whole.
    provider.Reset(nullptr, &pieces.List, 12);
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(L"xyz", ItemText(item));
    EXPECT_EQ(3, provider.GetPosition());
    // A skip past every piece ends at once.
    provider.Reset(nullptr, &pieces.List, 40);
    EXPECT_EQ(0, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(0, CXPLMPContentPieceProvider::NextItem(nullptr, &item));
}

TEST(ContentProvider, TextTakesItsStylesFontSizeAndIndentsAndScriptsKeepTheNormalSize)
{
    StructureDocument doc(0x103);
    CXPLMPContentPieceProvider provider(&doc.Document.Context());
    provider.Scale = 2;
    const auto serif = ProviderStyle(L"Serif", 12, 0);
    ProviderPieces pieces;
    pieces.Text(L"body", serif.get());
    pieces.Text(L"2", nullptr, kXPLPieceSuperscript);
    pieces.Text(L"more");
    pieces.List.push_back(new CXPLDispPageBreak());
    pieces.Text(L"after");
    provider.Reset(nullptr, &pieces.List, 0);

    ContentItem item;
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(kFontByName, item.fontKind);
    EXPECT_EQ(std::wstring(L"Serif"), static_cast<const wchar_t*>(item.font));
    const double twelve = 2 * 12.0 / 72 * 96;
    EXPECT_DOUBLE_EQ(twelve, item.fontSize);
    EXPECT_EQ(2, item.weight);
    EXPECT_EQ(3, item.alignment);
    // Indent 0: no first-line indent, and the indent base falls back on 2.
    EXPECT_EQ(0.0, item.firstLineIndent);
    EXPECT_EQ(2.0, provider.GetIndentBase());

    // The superscript (of the document's default style: a 10-point font)
    // is laid out at the 12-point size and keeps its own beside it.
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(1, item.superscript);
    EXPECT_EQ(0, item.subscript);
    EXPECT_DOUBLE_EQ(twelve, item.fontSize);
    EXPECT_DOUBLE_EQ(2 * 10.0 / 72 * 96, item.scriptSize);
    EXPECT_DOUBLE_EQ(twelve, provider.GetLastNormalSize());
    EXPECT_EQ(2.0, item.firstLineIndent);

    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(0, item.superscript);
    EXPECT_DOUBLE_EQ(2 * 10.0 / 72 * 96, provider.GetLastNormalSize());
    // The page break ends the run; the next run goes on after it.
    EXPECT_EQ(0, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(L"after", ItemText(item));
}

TEST(ContentProvider, PicturesFitTheBoxWithTheirStylesMargins)
{
    StructureDocument doc(0x103);
    CXPLMPContentPieceProvider provider(&doc.Document.Context());
    provider.BoxWidth = 400;
    provider.BoxHeight = 600;
    const double unit = 0.1 / 25.4 * 96;  // one document unit in layout units
    const auto framed = ProviderStyle(L"", 10, 2, {100, 100, 20, 0});
    ProviderPieces pieces;
    pieces.Image(100, 50, 2, framed.get());    // smaller than the room: kept
    pieces.Image(1000, 500, 0, framed.get());  // wider: scaled, left aligned
    pieces.Image(10, 10, 1, framed.get());     // right aligned
    provider.Reset(nullptr, &pieces.List, 0);

    ContentItem item;
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(kContentObject, item.type);
    EXPECT_DOUBLE_EQ(100 * unit, item.box.X1);
    EXPECT_DOUBLE_EQ(50 * unit, item.box.Y1);
    EXPECT_DOUBLE_EQ(100 * unit, item.margins.left);
    EXPECT_DOUBLE_EQ(100 * unit, item.margins.right);
    EXPECT_DOUBLE_EQ(20 * unit, item.margins.top);
    EXPECT_EQ(2, item.alignment);

    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(0.0, item.margins.left);
    const double room = 400 - 100 * unit;
    EXPECT_DOUBLE_EQ(room, item.box.X1);
    EXPECT_NEAR(room / 2, item.box.Y1, 1e-9);

    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(0.0, item.margins.right);
    EXPECT_DOUBLE_EQ(100 * unit, item.margins.left);

    // Margins as wide as the box are dropped; the picture still fits.
    provider.BoxWidth = 50;
    provider.Reset(nullptr, &pieces.List, 0);
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_EQ(0.0, item.margins.left);
    EXPECT_EQ(0.0, item.margins.right);
    EXPECT_DOUBLE_EQ(100 * unit, item.box.X1);
    // Left aligned, only the right margin counts, and it leaves room.
    ASSERT_EQ(1, CXPLMPContentPieceProvider::NextItem(&provider, &item));
    EXPECT_DOUBLE_EQ(100 * unit, item.margins.right);
    EXPECT_DOUBLE_EQ(50 - 100 * unit, item.box.X1);
    EXPECT_NEAR((50 - 100 * unit) / 2, item.box.Y1, 1e-9);
}

TEST(ContentProvider, TheStreamProcessorLaysOutAStyledParagraphInTheStylesFont)
{
    StructureDocument doc(0x103);
    CXPLMPContentPieceProvider provider(&doc.Document.Context());
    const auto styled = ProviderStyle(L"Styled Serif", 24, 2);
    ProviderPieces pieces;
    pieces.Text(L"Reflowed text in the style's own font.", styled.get());
    provider.Reset(nullptr, &pieces.List, 0);
    reflowtest::FakeFontEngine engine;
    const __MP_BOX box{0, 0, 600, 800};
    IStreamBlockProcessor* processor =
        CreateStreamBlockProcessor(box, kVeskUnitPixel, 96, &provider, &CXPLMPContentPieceProvider::NextItem, &engine);
    ASSERT_NE(nullptr, processor);
    EXPECT_EQ(kVeskLayoutDone, processor->Layout());
    ASSERT_NE(nullptr, processor->GetLayoutEnumerator());
    EXPECT_EQ(38, processor->GetLayoutEnumerator()->GetCharCount());
    ASSERT_FALSE(engine.selectedNames.empty());
    EXPECT_EQ(L"Styled Serif", engine.selectedNames.back());
    EXPECT_DOUBLE_EQ(24.0 / 72 * 96, engine.size);
    DestroyStreamBlockProcessor(processor);
}

}  // namespace
