// The building blocks that several trees share, read into their records
// under a tree of the test's own: colours, text colours, grid rectangles,
// colour stops, the fill, border and text style of form controls, and the
// line, edge distances and background of block styles, with their version
// and subset gates; and the kinds that the permission elements set.
#include <gtest/gtest.h>

#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/interactive/XPLForms.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLPageRecords.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/ParseLog.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaBlocks.h"
#include "drux/text/XPLStyleRecords.h"
#include "package/xml/SAXReader.h"
#include "drux/security/XPLPermission.h"

#include <string>
#include <vector>

namespace {

// What the test tree fills.
class BlockHolder : public CXPLObject {
public:
    ~BlockHolder() override
    {
        delete Fill;
        delete Border;
        delete TextStyle;
        delete Line;
        delete PieceMargin;
        delete Margin;
        delete Padding;
        delete PieceBackground;
        delete Background;
        delete Header;
        delete TextColor;
        XPLDeleteOwnedList(Stops);
    }
    int32_t GetObjectKind() const override { return 0; }

    __XPL_FORMBACKGROUND* Fill = nullptr;
    CXPLFormBorder* Border = nullptr;
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;
    __XPL_STYLELINESTYLE* Line = nullptr;
    __XPL_EDGEDISTANCE* PieceMargin = nullptr;
    __XPL_EDGEDISTANCE* Margin = nullptr;
    __XPL_EDGEDISTANCE* Padding = nullptr;
    __XPL_PIECESTYLEBACKGROUND* PieceBackground = nullptr;
    __XPL_PIECESTYLEBACKGROUND* Background = nullptr;
    __XEK_TABLEGRIDRECTEX* Header = nullptr;
    __XPL_TEXTCOLOR* TextColor = nullptr;
    std::vector<__XPL_SAMPLEPOINT*>* Stops = nullptr;
};

// A root that exists in every set, so that the blocks' own gates show.
XPLElementRef BuildBlocksTree(const XPLSchemaKey& key)
{
    XPLElementRef root = XPLSchemaRoot(key, L"Blocks", kXPLRequiredOnce, XPLAnyVersion());
    BuildFillSchema(root, L"Background", kXPLOptionalOnce)
        .New<__XPL_FORMBACKGROUND>()
        .Link(&BlockHolder::Fill);
    BuildBorderSchema(root, L"Border", kXPLOptionalOnce).New<CXPLFormBorder>().Link(&BlockHolder::Border);
    BuildFormTextStyleSchema(root, L"TextStyle", kXPLOptionalOnce)
        .New<__XPL_FORMTEXTSTYLE>()
        .Link(&BlockHolder::TextStyle);
    BuildStyleLineSchema(root, L"Line", kXPLOptionalOnce)
        .New<__XPL_STYLELINESTYLE>()
        .Link(&BlockHolder::Line);
    // As a piece style and a block use them.
    const XPLGate piece = XPLMaskedFrom(-2, kXPLVersion1_1, kXPLVersion1_3);
    const XPLGate block = XPLMaskedFrom(-1, kXPLVersion1_0, kXPLVersionLast);
    BuildEdgeDistanceSchema(root, L"PieceMargin", kXPLOptionalOnce, piece)
        .New<__XPL_EDGEDISTANCE>()
        .Link(&BlockHolder::PieceMargin);
    BuildEdgeDistanceSchema(root, L"Margin", kXPLOptionalOnce, block)
        .New<__XPL_EDGEDISTANCE>()
        .Link(&BlockHolder::Margin);
    BuildEdgeDistanceSchema(root, L"Padding", kXPLOptionalOnce, block)
        .New<__XPL_EDGEDISTANCE>()
        .Link(&BlockHolder::Padding);
    BuildStyleBackgroundSchema(root, L"PieceBackground", kXPLOptionalOnce, piece)
        .New<__XPL_PIECESTYLEBACKGROUND>()
        .Link(&BlockHolder::PieceBackground);
    BuildStyleBackgroundSchema(root, L"BlockBackground", kXPLOptionalOnce, block)
        .New<__XPL_PIECESTYLEBACKGROUND>()
        .Link(&BlockHolder::Background);
    BuildGridRectSchema(root, L"Header", kXPLOptionalOnce)
        .New<__XEK_TABLEGRIDRECTEX>()
        .Link(&BlockHolder::Header);
    BuildTextColorSchema(root, L"Color", kXPLOptionalOnce, XPLGate())
        .New<__XPL_TEXTCOLOR>()
        .Link(&BlockHolder::TextColor);
    XPLElementRef stop = root.Element(L"SamplePoint", kXPLOptionalRepeated);
    stop.New<__XPL_SAMPLEPOINT>().Append(&BlockHolder::Stops);
    BuildColorStopSchema(stop);
    return root;
}

struct Read {
    BlockHolder Holder;
    CXPLParseLog Log;
    std::string Codes;
};

// Parses the content of a "Blocks" root with the set's tree; the codes
// recorded, with their arguments.
void Parse(int32_t version, const std::string& content, Read& read)
{
    XPLElementRef tree = BuildBlocksTree({version, 16});
    read.Log.Enable(true);
    CXPLParserSAXHandler handler(tree.Get(), &read.Holder, &read.Log);
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    reader.SetErrorHandler(&handler);
    const std::string xml = "<Blocks>" + content + "</Blocks>";
    ASSERT_EQ(0, reader.ParseBuffer(reinterpret_cast<const uint8_t*>(xml.data()),
                                     static_cast<uint32_t>(xml.size())));
    for (uint32_t i = 0; i < read.Log.GetCount(); ++i) {
        const XPLParseLogEntry* entry = read.Log.GetLogEntry(i);
        std::wstring argument(entry->Argument.GetBuffer(), entry->Argument.GetLength());
        read.Codes.append(read.Codes.empty() ? "" : " ")
            .append(std::to_string(entry->Code) + ":" + std::string(argument.begin(), argument.end()));
    }
}

TEST(SchemaBlocks, BelowVersionOneNoBlockExists)
{
    XPLElementRef tree = BuildBlocksTree({0x00FF, 16});
    ASSERT_FALSE(tree.IsNull());
    // Every block answered the null element: nothing was added.
    std::wstring dump;
    XPLDumpSchemaTree(tree.Get(), dump);
    EXPECT_EQ(L"<Blocks> (required once, index 0)\n", dump);
}

TEST(SchemaBlocks, PieceStyleBlocksFollowTheirOwnGatesAndTheBlockOnesDoNot)
{
    const std::string content =
        "<PieceMargin><Left>1</Left></PieceMargin><Margin><Left>2</Left></Margin>"
        "<PieceBackground><BgColor>[G 0]</BgColor></PieceBackground><Line LineWidth=\"2\"/>";
    const struct {
        int32_t Version;
        const char* Codes;
    } cases[] = {
        {kXPLVersion1_0, "1003:PieceMargin 1003:PieceBackground 1003:Line"},
        {kXPLVersion1_1, "1003:Line"},
        {kXPLVersion1_2, "1003:Line"},
        {kXPLVersion1_3, "1006:PieceMargin 1006:PieceBackground"},
        {kXPLVersion1_4, "1006:PieceMargin 1006:PieceBackground"},
        {kXPLVersionLast,
         "1006:PieceMargin 1006:Left 1006:Margin 1006:Left 1006:PieceBackground 1006:BgColor "
         "1006:Line 1005:LineWidth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        Read read;
        Parse(c.Version, content, read);
        EXPECT_EQ(c.Codes, read.Codes);
        ASSERT_NE(nullptr, read.Holder.Margin);
        EXPECT_EQ(2.0, *read.Holder.Margin->Left);
        EXPECT_EQ(c.Version >= kXPLVersion1_1, read.Holder.PieceMargin != nullptr);
        EXPECT_EQ(c.Version >= kXPLVersion1_3, read.Holder.Line != nullptr);
    }
}

TEST(SchemaBlocks, ValuesReachTheirRecords)
{
    Read read;
    Parse(kXPLVersion1_3,
          "<Background><Color Index=\"3\"/><Shading>41</Shading><Image>42</Image></Background>"
          "<Border Color=\"[R 1 2 3]\" LineWidth=\"1.5\"/>"
          "<TextStyle Font=\"Serif\" Size=\"12.5\"/>"
          "<Line Type=\"Dash\"/>"
          "<Padding><Left>1</Left><Right>2</Right><Top>3</Top><Bottom>4</Bottom></Padding>"
          "<BlockBackground><BgImage>Images/Back.png</BgImage></BlockBackground>"
          "<Header Width=\"2\" Height=\"3\" X=\"4\" Y=\"5\"/>"
          "<Color Value=\"[R 0 0 255]\">[R 255 0 0]</Color>"
          "<SamplePoint Position=\"0.25\"><Color Value=\"[G 0]\"/></SamplePoint>"
          "<SamplePoint Position=\"0.5\"><Color Index=\"7\"/></SamplePoint>",
          read);
    EXPECT_EQ("", read.Codes);
    const BlockHolder& h = read.Holder;
    ASSERT_NE(nullptr, h.Fill);
    EXPECT_EQ(nullptr, h.Fill->Color.Value);
    EXPECT_EQ(3, h.Fill->Color.Index);
    EXPECT_EQ(41, h.Fill->Shading);
    EXPECT_EQ(42, h.Fill->Image);
    // A border with its own attributes only has no side styles; it took the
    // enclosing object as owner.
    ASSERT_NE(nullptr, h.Border);
    EXPECT_EQ(&h, h.Border->Owner);
    EXPECT_EQ(1.5, h.Border->LineWidth);
    EXPECT_EQ(3, h.Border->Color.Blue());
    EXPECT_EQ(nullptr, h.Border->Top);
    EXPECT_EQ(nullptr, h.Border->Bottom);
    EXPECT_EQ(nullptr, h.Border->Left);
    EXPECT_EQ(nullptr, h.Border->Right);
    ASSERT_NE(nullptr, h.TextStyle);
    EXPECT_EQ(0, static_cast<int>(h.TextStyle->HAlign));
    EXPECT_EQ(1, static_cast<int>(h.TextStyle->VAlign));
    EXPECT_EQ(12.5f, h.TextStyle->Size);
    ASSERT_NE(nullptr, h.Line);
    EXPECT_EQ(nullptr, h.Line->LineWidth);
    EXPECT_EQ(nullptr, h.Line->Color);
    EXPECT_NE(nullptr, h.Line->Type);
    ASSERT_NE(nullptr, h.Padding);
    EXPECT_EQ(1.0, *h.Padding->Left);
    EXPECT_EQ(2.0, *h.Padding->Right);
    EXPECT_EQ(3.0, *h.Padding->Top);
    EXPECT_EQ(4.0, *h.Padding->Bottom);
    ASSERT_NE(nullptr, h.Background);
    EXPECT_EQ(nullptr, h.Background->BgColor);
    EXPECT_NE(nullptr, h.Background->BgImage);
    ASSERT_NE(nullptr, h.Header);
    EXPECT_EQ(2, h.Header->Width);
    EXPECT_EQ(3, h.Header->Height);
    EXPECT_EQ(4, h.Header->X);
    EXPECT_EQ(5, h.Header->Y);
    ASSERT_NE(nullptr, h.TextColor);
    ASSERT_NE(nullptr, h.TextColor->Value);
    ASSERT_NE(nullptr, h.TextColor->Text);
    EXPECT_EQ(255, h.TextColor->Value->Blue());
    EXPECT_EQ(255, h.TextColor->Text->Red());
    ASSERT_NE(nullptr, h.Stops);
    ASSERT_EQ(2u, h.Stops->size());
    EXPECT_EQ(0.25, (*h.Stops)[0]->Position);
    ASSERT_NE(nullptr, (*h.Stops)[0]->Color);
    EXPECT_NE(nullptr, (*h.Stops)[0]->Color->Value);
    EXPECT_EQ(7, (*h.Stops)[1]->Color->Index);
}

TEST(SchemaBlocks, AColourStopNeedsItsPositionAndItsColour)
{
    Read read;
    Parse(kXPLVersion1_3,
          "<SamplePoint><Color Index=\"1\"/></SamplePoint><SamplePoint Position=\"1\"/>"
          "<TextStyle Font=\"Serif\"/>",
          read);
    EXPECT_EQ("1009:Position 1010:Color 1009:Size", read.Codes);
    EXPECT_EQ(nullptr, read.Holder.Stops);
    EXPECT_EQ(nullptr, read.Holder.TextStyle);
}

TEST(SchemaBlocks, PermissionElementsSetTheirKinds)
{
    const struct {
        int (CXPLPermission::*Setter)();
        int32_t Kind;
    } cases[] = {
        {&CXPLPermission::SetKindView, 1},      {&CXPLPermission::SetKindPlay, 2},
        {&CXPLPermission::SetKindPrint, 3},     {&CXPLPermission::SetKindExport, 4},
        {&CXPLPermission::SetKindEdit, 5},      {&CXPLPermission::SetKindAssemble, 6},
        {&CXPLPermission::SetKindAnnotate, 7},  {&CXPLPermission::SetKindSignature, 8},
        {&CXPLPermission::SetKindFill, 9},      {&CXPLPermission::SetKindExportForAccessibility, 10},
    };
    for (const auto& c : cases) {
        CXPLPermission permission;
        EXPECT_EQ(0, (permission.*c.Setter)());
        EXPECT_EQ(c.Kind, permission.Kind);
    }
}

}  // namespace
