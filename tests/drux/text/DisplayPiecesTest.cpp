// Display pieces built from the texts of a druxgen page and written as
// HTML, and the flow-table model's counting and pieces.
#include <gtest/gtest.h>

#include "../pages/TextPageSupport.h"
#include "StructureTestSupport.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using textpagetest::OpenedTextPage;
using textpagetest::Placed;
using textpagetest::TextBook;

// The page id the pieces are built with. Text pieces give it back as PageRef, and the picture test
// finds its page through the holder by it, whereas the piece made there with id 99 finds none.
constexpr int64_t kPageID = 1001;

// The type is checked before the cast, as only a text piece has a Text. A null or other piece
// gives a marker text, so a wrong piece shows up as a failed comparison and not as a crash.
std::wstring TextOf(const CXPLDispPiece* piece)
{
    if (piece == nullptr || piece->GetType() != kXPLDispText)
        return L"<not text>";
    return static_cast<const CXPLDispTextPiece*>(piece)->Text.GetBuffer();
}

// Owns the pieces of a test.
struct PieceList {
    // XPLBuildFromUnits leaves its new pieces to the caller. The tests declare the list after the
    // opened page, so the pieces are deleted while the document they came from is still open.
    ~PieceList()
    {
        for (CXPLDispPiece* piece : Pieces)
            delete piece;
    }
    std::vector<CXPLDispPiece*> Pieces;
};

// The ids number the placed texts from 1 and are not the numbers given to Placed: unit 1 is the
// text placed with 10. GetContent comes before the first look-up, as it does in the picture test.
std::vector<CXPLBaseUnit*> ObjectsOf(CXPLPage& page, std::initializer_list<int64_t> ids)
{
    page.GetContent();
    std::vector<CXPLBaseUnit*> units;
    for (int64_t id : ids)
        units.push_back(page.FindGraphicRef(id));
    return units;
}

TEST(DisplayPieces, TextUnitsBecomeCleanedPiecesBoundToTheirUnits)
{
    OpenedTextPage opened(TextBook({Placed(10, L"\xFB01rst", 10, 20), Placed(11, L"\n\n", 10, 60),
                                    Placed(12, L"next", 10, 100)}));
    ASSERT_NE(nullptr, opened.Page);
    PieceList list;
    std::vector<XPLDispSourceRef> references;
    // The last test of this group shows what the two flags switch: the first merges the runs of a
    // unit into one text, the second sets a ruby reading in parentheses. With both off, each unit
    // with visible text makes a piece of its own.
    XPLBuildFromUnits(ObjectsOf(*opened.Page, {1, 2, 3}), nullptr, kPageID, false, false, list.Pieces, &references);
    // The ligature is spelled out; the unit of line breaks makes no piece.
    ASSERT_EQ(2u, list.Pieces.size());
    EXPECT_EQ(L"first", TextOf(list.Pieces[0]));
    EXPECT_EQ(L"next", TextOf(list.Pieces[1]));
    const auto* first = static_cast<const CXPLDispTextPiece*>(list.Pieces[0]);
    EXPECT_EQ(kPageID, first->PageRef);
    EXPECT_EQ(90, first->FontID);
    EXPECT_DOUBLE_EQ(20.0, first->Size);
    // The count follows the cleaned text: 5 for "first", although the unit held 4 characters. A
    // position in a piece is therefore not an index into the references.
    EXPECT_EQ(5, list.Pieces[0]->GetCharCount());
    // One reference a character of the texts as read (the ligature one).
    ASSERT_EQ(4u + 2u + 4u, references.size());
    EXPECT_EQ(1, references.front().UnitID);
    // The unit of line breaks makes no piece but still has its 2 references, so "next" starts at
    // index 4 + 2 = 6. Its last character is at index 9, with offset 3 in unit 3.
    EXPECT_EQ(3, references.back().UnitID);
    EXPECT_EQ(3, references.back().Offset);

    CXPLPageHolder holder(opened.Book.Doc);
    CXPLFont* font = nullptr;
    EXPECT_EQ(1, first->ResolveFont(&holder, &font, nullptr));
    EXPECT_NE(nullptr, font);
}

TEST(DisplayPieces, ARubyReadingIsSetInParenthesesWithAReferenceForEach)
{
    OpenedTextPage opened(TextBook({Placed(10, L"ka", 10, 20), Placed(11, L"nji", 10, 60)}));
    ASSERT_NE(nullptr, opened.Page);
    PieceList list;
    std::vector<XPLDispSourceRef> references;
    XPLBuildFromUnits(ObjectsOf(*opened.Page, {1, 2}), nullptr, kPageID, false, true, list.Pieces, &references);
    ASSERT_EQ(2u, list.Pieces.size());
    EXPECT_EQ(L"(ka", TextOf(list.Pieces[0]));
    EXPECT_EQ(L"nji)", TextOf(list.Pieces[1]));
    ASSERT_EQ(5u + 2u, references.size());
    // Each parenthesis repeats the reference of the character beside it. Index 0 is "(" and index
    // 1 is "k", both at offset 0 of unit 1; index 5 is "i" and index 6 is ")", both at the last
    // offset of unit 2. So here the references do match the piece texts, 3 + 4 characters.
    EXPECT_EQ(references[0].UnitID, references[1].UnitID);
    EXPECT_EQ(references[0].Offset, references[1].Offset);
    EXPECT_EQ(references[5].Offset, references[6].Offset);
    EXPECT_EQ(2, references[6].UnitID);
}

TEST(DisplayPieces, LinesOfOneRowMergeWithAWordGapAndRepeatsDrop)
{
    // Two runs on one row far apart, a repeat of the second at nearly the
    // same place (bold by overprinting), and a run on the next row.
    textpagetest::PlacedText text = Placed(10, L"left", 10, 20);
    text.Runs.push_back(druxgen::TextRun{L"110", L"10", L"right", L"", {}});
    // Same text and same row as the run before it, only 0.2 to the right, which is near enough to
    // count as a repeat.
    text.Runs.push_back(druxgen::TextRun{L"110.2", L"10", L"right", L"", {}});
    text.Runs.push_back(druxgen::TextRun{L"0", L"40", L"below", L"", {}});
    OpenedTextPage opened(TextBook({text}));
    ASSERT_NE(nullptr, opened.Page);
    PieceList list;
    std::vector<XPLDispSourceRef> references;
    XPLBuildFromUnits(ObjectsOf(*opened.Page, {1}), nullptr, kPageID, true, false, list.Pieces, &references);
    ASSERT_EQ(1u, list.Pieces.size());
    EXPECT_EQ(L"left right below", TextOf(list.Pieces[0]));
    // 4 + 1 + 5 + 1 + 5 = 16: the two blanks put in between the runs have references too, which
    // keeps the list in step with the merged text. The "r" of "right" is therefore at index 5.
    ASSERT_EQ(16u, references.size());
    EXPECT_EQ(1, references[5].Line);
    EXPECT_EQ(0, references[5].Offset);
    EXPECT_EQ(2, references[15].Line);
}

// The caller owns the piece. The ruby and group tests give it up with release(), since those
// pieces take over their members. No style is set, so two such pieces in a row count as one style.
std::unique_ptr<CXPLDispTextPiece> TextPiece(const wchar_t* text, int32_t pieceType = 0)
{
    auto piece = std::make_unique<CXPLDispTextPiece>(CUnicodeString(text), 0, 0);
    piece->PieceType = pieceType;
    return piece;
}

// An exporter whose run flags are given; it names runs by their font and
// keeps the pictures under paths of its own.
class ExporterFake : public IXEKHTMLHelper {
public:
    explicit ExporterFake(uint64_t flags) : Flags(flags) {}
    uint64_t GetRunFlags() override { return Flags; }
    double GetImageScale() override { return 0; }
    int32_t SaveImage(int32_t, const uint8_t*, uint64_t) override { return 0; }
    // The text stays in Names and belongs to the exporter, which is why ReleaseClassName frees
    // nothing. The pointer is good until the next call, when the growing vector may move its
    // strings.
    const wchar_t* GetClassName(const XEK_HTMLRUNINFO* run) override
    {
        Names.push_back(L"f" + std::to_wstring(run->FontID));
        return Names.back().c_str();
    }
    void ReleaseClassName(const wchar_t*) override {}
    // Both outputs are set even though there are no anchors, so the caller never reads an array or
    // a count left over from before.
    int32_t GetParagraphInfo(int64_t, XEK_HTMLANCHOR** anchors, uint32_t* count) override
    {
        *anchors = nullptr;
        *count = 0;
        return 0;
    }
    void ReleaseParagraphInfo(XEK_HTMLANCHOR*, uint32_t) override {}
    // Open counts the requests, refused ones included, so comparing it with Closed is meaningful
    // only while Refuse is off. The refusal test looks at Closed alone.
    int32_t PushTag(const wchar_t* tag) override
    {
        ++Open;
        return Refuse ? 0 : 1;
    }
    void PopTag() override { ++Closed; }
    // A path is given only for a picture that was really rendered. As ReleasePath skips null,
    // Released then counts the stored pictures whose path was handed back.
    const wchar_t* StoreImage(int64_t, const XEK_OBJECTIMAGE* image, int64_t, int64_t) override
    {
        return image != nullptr ? ImagePath : nullptr;
    }
    void ReleasePath(const wchar_t* path) override
    {
        if (path != nullptr)
            ++Released;
    }

    // As the span test shows, 1 makes a change of font start a new span, while with 2 pieces of
    // different fonts share one, named after the first piece.
    uint64_t Flags;
    bool Refuse = false;
    // Holds an ampersand, a less-than sign and quotes, each of which must be escaped inside an
    // attribute.
    const wchar_t* ImagePath = L"img/a&b<\"c\".png";
    std::vector<std::wstring> Names;
    int Open = 0;
    int Closed = 0;
    int Released = 0;
};

// Text and breaks need no page, so the holder may be null. The picture test calls WriteHTML
// itself, because its pieces must find their page.
std::string HTMLOf(const std::vector<CXPLDispPiece*>& pieces, IXEKHTMLHelper* exporter,
                   CXPLPageHolder* holder = nullptr)
{
    std::string out;
    XPLWriteHTMLPieces(holder, pieces, out, exporter);
    return out;
}

TEST(DisplayPieces, TextHTMLEscapesAndSharesSpansAsTheExporterAllows)
{
    struct Case {
        const char* Name;
        const wchar_t* Text;
        int32_t PieceType;
        const char* HTML;
    };
    // Piece type 14 is written as a superscript and 15 as a subscript. In the third case the blank
    // becomes a no-break space, the tab stays, the carriage return and line feed vanish, and the
    // ampersand and greater-than sign are escaped.
    const Case cases[] = {
        {"superscript with a less-than sign", L"a<b", 14, "<span><sup>a&lt;b</sup></span>"},
        {"subscript", L"2", 15, "<span><sub>2</sub></span>"},
        {"blank, tab, breaks and markup characters", L"a b\t\r\nc&>", 0, "<span>a&#160;b\tc&amp;&gt;</span>"},
        {"control characters only", L"\x01\x1F", 0, "<span></span>"},
        {"wide characters in UTF-8", L"\x9605\x8BFB", 0, "<span>\xE9\x98\x85\xE8\xAF\xBB</span>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto piece = TextPiece(c.Text, c.PieceType);
        EXPECT_EQ(c.HTML, HTMLOf({piece.get()}, nullptr));
    }
    // An empty text writes nothing at all, unlike the text of control characters above, which
    // loses its characters but keeps its span.
    auto empty = TextPiece(L"");
    EXPECT_EQ("", HTMLOf({empty.get()}, nullptr));

    // Two pieces of one style share a span; a line-break text does not.
    auto a = TextPiece(L"a");
    auto b = TextPiece(L"b");
    EXPECT_EQ("<span>ab</span>", HTMLOf({a.get(), b.get()}, nullptr));
    // The feed ends the span shared by a and b, takes an empty one of its own, and makes c start a
    // third.
    auto feed = std::make_unique<CXPLDispTextPiece>(CUnicodeString(L"\n"), 1, 1);
    auto c = TextPiece(L"c");
    // The line feed itself is dropped from the markup.
    EXPECT_EQ("<span>ab</span><span></span><span>c</span>", HTMLOf({a.get(), b.get(), feed.get(), c.get()}, nullptr));

    // An exporter that sees fonts gives each font its span and class.
    a->FontID = 4;
    b->FontID = 5;
    ExporterFake fonts(1);
    EXPECT_EQ("<span class=\"f4\">a</span><span class=\"f5\">b</span>", HTMLOf({a.get(), b.get()}, &fonts));
    EXPECT_EQ(fonts.Open, fonts.Closed);
    ExporterFake sizes(2);
    EXPECT_EQ("<span class=\"f4\">ab</span>", HTMLOf({a.get(), b.get()}, &sizes));
    // A refused span writes neither of its tags.
    ExporterFake refusing(0);
    // PushTag now returns 0, so no opening tag is written. PopTag must then not be called either,
    // or the exporter would close a tag it never opened.
    refusing.Refuse = true;
    EXPECT_EQ("ab", HTMLOf({a.get(), b.get()}, &refusing));
    EXPECT_EQ(0, refusing.Closed);
}

TEST(DisplayPieces, BreaksGroupsAndRubiesWriteTheirMarkup)
{
    CXPLDispNewLine line(1);
    CXPLDispPageBreak page;
    EXPECT_EQ("<span><br/></span><span><span style=\"page-break-after: always;\"></span></span>",
              HTMLOf({&line, &page}, nullptr));
    // A line break takes up one character position and a page break none, which matters wherever
    // the counts of pieces are added up.
    EXPECT_EQ(1, line.GetCharCount());
    EXPECT_EQ(0, page.GetCharCount());

    // Without a reading the rp and rt elements are left out and only the base is written.
    // Alignment 3 is written as distribute-letter.
    CXPLDispRubyPiece bare({TextPiece(L"\x6F22").release()}, {}, 3, 0);
    EXPECT_EQ("<span><span><ruby style=\"ruby-align:distribute-letter;ruby-position:above;\"><rb><span>"
              "\xE6\xBC\xA2</span></rb></ruby></span></span>",
              HTMLOf({&bare}, nullptr));
    CXPLDispRubyPiece read({TextPiece(L"x").release()}, {TextPiece(L"y").release(), TextPiece(L"z").release()}, 9,
                           1);
    EXPECT_EQ("<span><span><ruby style=\"ruby-align:auto;ruby-position:above;\"><rb><span>x</span></rb>"
              "<rp>(</rp><rt><span>yz</span></rt><rp>)</rp></ruby></span></span>",
              HTMLOf({&read}, nullptr));
    // One base character and two of the reading. The parentheses in the rp elements are markup
    // only and are not counted.
    EXPECT_EQ(3, read.GetCharCount());
    XPLLayoutRunContext context;
    const XPLRubyRuns& runs = read.GetLayoutRuns(context);
    EXPECT_EQ(1, runs.BaseCount);
    EXPECT_EQ(2, runs.RubyCount);
    // The alignment 9 given above comes back as 0, the same case that the markup writes as auto.
    EXPECT_EQ(0, runs.Alignment);
    EXPECT_EQ(1, runs.Above);

    // A group writes and flattens its members, passing its references down.
    CXPLDispHorInVerPiece group({TextPiece(L"1").release(), TextPiece(L"2").release()}, 1);
    XPLDispReference link;
    group.AddReference(&link);
    // Adding the same reference again changes nothing, so the list keeps one entry.
    group.AddReference(&link);
    EXPECT_EQ(1u, group.GetReferences()->size());
    EXPECT_EQ("<span><span>12</span></span>", HTMLOf({&group}, nullptr));
    std::vector<CXPLDispPiece*> flat;
    // The group puts its members in the list, not itself. They still belong to the group, so the
    // list must not delete them. Each carries the address of the same link, not a copy.
    group.AppendTo(flat);
    ASSERT_EQ(2u, flat.size());
    ASSERT_NE(nullptr, flat[1]->GetReferences());
    EXPECT_EQ(&link, flat[1]->GetReferences()->front());
    EXPECT_EQ(2, group.GetLayoutRuns(context).Count);
}

// A structure root whose pictures are one pixel each.
class PictureRoot : public CXPLStructureRoot {
public:
    // Each call gives the caller a new image and is counted. Pixels must have Width times Height
    // entries, one here, so a change of size has to change both.
    XEK_OBJECTIMAGE* RenderObjectImage(CXPLPage*, int64_t unitID, int64_t blockID, double unitMM,
                                       double scale) override
    {
        ++Rendered;
        auto* image = new XEK_OBJECTIMAGE();
        image->Width = image->Height = 1;
        image->Pixels = {0xFF000000u};
        return image;
    }
    int Rendered = 0;
};

TEST(DisplayPieces, PicturesWriteTheirImageMarkupWithEscapedPaths)
{
    OpenedTextPage opened(TextBook({Placed(10, L"pic", 10, 20)}));
    ASSERT_NE(nullptr, opened.Page);
    opened.Page->GetContent();
    CXPLPageHolder holder(opened.Book.Doc);
    // The unit behind the picture is a placed text, and the piece takes its RefID, 10, from it.
    // The image counts as one character.
    CXPLDispImagePiece picture(kPageID, opened.Page->FindGraphicRef(1));
    EXPECT_EQ(10, picture.RefID);
    EXPECT_EQ(1, picture.GetCharCount());
    // Wrapping 2: the image markup alone.
    picture.Wrapping = 2;
    std::string out;
    EXPECT_EQ(1, picture.WriteHTML(&holder, out, nullptr));
    EXPECT_EQ("<img id=\"image1\"></img>", out);
    // Wrapping 0 floats it; 1 makes a paragraph of it.
    picture.Wrapping = 0;
    picture.Alignment = 1;
    // The markup is added to the end of the string, so it is emptied before each call. Alignment 1
    // means right and 2 centred, for the floating and the paragraph form alike.
    out.clear();
    picture.WriteHTML(&holder, out, nullptr);
    EXPECT_EQ("<span style=\"float:right\"><img id=\"image1\"></img></span>", out);
    picture.Wrapping = 1;
    picture.Alignment = 2;
    out.clear();
    picture.WriteHTML(&holder, out, nullptr);
    EXPECT_EQ("<p style=\"text-align:center\"><img id=\"image1\"></img></p>", out);

    // With an exporter the picture is rendered through the structure root
    // and its path written escaped.
    PictureRoot root;
    CXPLDocContext* context = opened.Page->Context;
    ASSERT_NE(nullptr, context);
    CXPLStructureRoot* before = context->StructureRoot;
    // The root is a local object, so the old one must be back before the test returns. No ASSERT
    // may stand between the swap and the restoring, since a failed one would leave at once with
    // the context still pointing to it.
    context->StructureRoot = &root;
    ExporterFake exporter(0);
    picture.Wrapping = 2;
    out.clear();
    picture.WriteHTML(&holder, out, &exporter);
    context->StructureRoot = before;
    EXPECT_EQ(1, root.Rendered);
    EXPECT_EQ(1, exporter.Released);
    const double width = (picture.Box.x1 - picture.Box.x0) * context->Unit;
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", width);
    // The text is cut at the first "mm;", so only the width is compared, to one decimal as the
    // writer prints it. If the unit is missing, the whole string is compared and the check fails.
    EXPECT_EQ(std::string("<img id=\"image1\" style=\"width:") + size, out.substr(0, out.find("mm;")));
    // A bare quote would end the src attribute early, which is why the quotes are escaped along
    // with the ampersand and the less-than sign.
    EXPECT_NE(std::string::npos, out.find(" src=\"img/a&amp;b&lt;&quot;c&quot;.png\"></img>")) << out;

    // Without a page there is nothing to write.
    CXPLDispImagePiece lost(99, opened.Page->FindGraphicRef(1));
    out.clear();
    EXPECT_EQ(0, lost.WriteHTML(&holder, out, nullptr));
}

TEST(DisplayPieces, ReferenceDataFillsARecordOfItsKindsSize)
{
    CXPLDispTextPiece piece(CUnicodeString(L"x"), 0, 0);
    std::vector<XPLUnitReferenceEntry> entries(2);
    entries[0].Kind = 2;
    entries[0].Items = {{1, std::vector<uint8_t>(40, 0xAB)}, {3, {1, 2}}, {9, {7}}};
    entries[1].Kind = 7;
    entries[1].Items = {{1, {5}}};
    piece.BindReferences(&entries);
    ASSERT_NE(nullptr, piece.GetReferences());
    // Four items go in and two references come out: item 9 of the first entry and the whole entry
    // of kind 7 make none. Entry kind 2 becomes reference kind 3, item 1 gets tag 4 and item 3
    // gets tag 3.
    ASSERT_EQ(2u, piece.GetReferences()->size());
    const XPLDispReference* longer = (*piece.GetReferences())[0];
    EXPECT_EQ(4, longer->Tag);
    EXPECT_EQ(3, longer->Kind);
    // A longer item is cut at its record's size.
    EXPECT_EQ(std::vector<uint8_t>(XPLReferenceRecordSize(1), 0xAB), longer->Data);
    const XPLDispReference* shorter = (*piece.GetReferences())[1];
    EXPECT_EQ(3, shorter->Tag);
    // An item shorter than its record is filled up with zeros: the 2 bytes given come first and
    // the rest stay 0.
    std::vector<uint8_t> expected(XPLReferenceRecordSize(3), 0);
    expected[0] = 1;
    expected[1] = 2;
    EXPECT_EQ(expected, shorter->Data);
    // Binding null takes the references away, and the getter then gives null, not an empty list.
    piece.BindReferences(nullptr);
    EXPECT_EQ(nullptr, piece.GetReferences());
}

// ---- Flow tables ---------------------------------------------------------------

using structuretest::HasCode;
using structuretest::kStructurePart;
using structuretest::ParagraphWith;
using structuretest::StructureDocument;
using structuretest::StructureWith;

// The checks are EXPECT because ASSERT can't be used in a function that returns a value; the
// caller asserts on null instead. The table belongs to a paragraph of the document and is good
// only as long as the document lives.
CXPLFlowTable* ReadTable(StructureDocument& doc, const std::string& table)
{
    EXPECT_EQ(0, doc.ReadStructure(StructureWith("<Paragraph>" + table + "</Paragraph>")));
    EXPECT_EQ(1u, doc.Parser.Paragraphs.size());
    return doc.Parser.Paragraphs.empty() ? nullptr : doc.Parser.Paragraphs[0]->FlowTable;
}

// The footer comes first here on purpose, to show that the groups are sorted. It counts 3 blanks.
// The body counts 1 + 0 + 1 in its first cell and 2 in the second, where a tab of value 2 still
// makes a single tab. Together that is 7.
const char kCellMarkers[] =
    "<RowGroup Type=\"Footer\"><Row><Cell><Marker Type=\"Space\" Value=\"3\"/></Cell></Row></RowGroup>"
    "<RowGroup><Row><Cell><Marker Type=\"NewLine\" Value=\"0\"/><Marker Type=\"Tab\" Value=\"0\"/>"
    "<Marker Type=\"NewParagraph\" Value=\"1\"/></Cell><Cell><Paragraph><Fragment PageID=\"1\">"
    "<Marker Type=\"Tab\" Value=\"2\"/></Fragment></Paragraph></Cell></Row></RowGroup>";

TEST(FlowTableModel, CountsIncludeTheCaptionAndItsPiecesStandBeforeOrAfterTheTable)
{
    for (const char* position : {"Before", "After"}) {
        SCOPED_TRACE(position);
        StructureDocument doc(0x103);
        CXPLFlowTable* table = ReadTable(
            doc, std::string("<Table ColCount=\"2\"><Caption Position=\"") + position +
                     "\"><Paragraph><Fragment PageID=\"1\"><Marker Type=\"Space\" Value=\"4\"/></Fragment>"
                     "</Paragraph></Caption>" + kCellMarkers + "</Table>");
        ASSERT_NE(nullptr, table);
        ASSERT_EQ(0, doc.LoadOnePage());
        CXPLPageHolder holder(doc.Doc());
        CXPLParagraph* paragraph = doc.Parser.Paragraphs[0];
        // Building the pieces also does the counting: CountChars is not called here, yet the
        // counts below are filled in. The list stays with the paragraph and is not deleted by the
        // test.
        std::vector<CXPLDispPiece*>* pieces = paragraph->BuildDispPieces(&holder, false);
        ASSERT_NE(nullptr, pieces);
        // Caption 4 and its paragraph end, footer 3, body: new line 1,
        // paragraph end 1, tab 1 and its cell paragraph's end.
        EXPECT_EQ(5 + 3 + 4, table->GetCharCount());
        EXPECT_EQ(5, table->GetCaption()->CharCount);
        ASSERT_EQ(2u, pieces->size());
        const bool after = std::string(position) == "After";
        CXPLDispPiece* tablePiece = (*pieces)[after ? 0 : 1];
        EXPECT_EQ(kXPLDispTable, tablePiece->GetType());
        // The table paragraph adds no end of its own.
        EXPECT_EQ(L"    \n", TextOf((*pieces)[after ? 1 : 0]));
        EXPECT_EQ(12u, paragraph->GetCharCount());
        // The caption's piece now stands in the list of the outer paragraph, so the caption's own
        // paragraph has no list.
        EXPECT_EQ(nullptr, table->GetCaption()->GetParagraph()->GetDispPieces());
        // The table piece counts the cells only: with the caption's piece
        // the pieces add up to the paragraph's count. It asks once: later
        // changes to the count stay unseen.
        EXPECT_EQ(7, tablePiece->GetCharCount());
        EXPECT_EQ(12, XPLCountDispChars(*pieces));
        table->CharCount = 99;
        EXPECT_EQ(7, tablePiece->GetCharCount());
    }
}

TEST(FlowTableModel, CellMarkersMakeTheirPieces)
{
    StructureDocument doc(0x103);
    CXPLFlowTable* table = ReadTable(doc, std::string("<Table ColCount=\"2\">") + kCellMarkers + "</Table>");
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(0, doc.LoadOnePage());
    CXPLPageHolder holder(doc.Doc());
    table->CountChars(&holder, false);
    // Groups were sorted: the body row comes first; its second cell's
    // paragraph ends with a line feed.
    CXPLFlowTableRow* body = table->GetRowAt(0);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(4, body->CharCount);
    CXPLFlowTableCell* cell = body->GetCell(0);
    std::vector<CXPLDispPiece*> pieces;
    cell->CollectPieces(pieces);
    ASSERT_EQ(2u, pieces.size());
    // A new line of value 0 is hard; a tab of value 0 makes nothing; a
    // paragraph end of value 1 is a soft line feed of break kind 1.
    EXPECT_EQ(kXPLDispNewLine, pieces[0]->GetType());
    EXPECT_EQ(1, pieces[0]->Hard);
    EXPECT_EQ(L"\n", TextOf(pieces[1]));
    EXPECT_EQ(0, pieces[1]->Hard);
    EXPECT_EQ(1, pieces[1]->GetBreakKind());
    CXPLFlowTableCell* second = body->GetCell(1);
    // The vector still holds the two pieces of the first cell, but ends up with one: CollectPieces
    // replaces the contents and doesn't add to them. The pieces stay with the cell.
    second->CollectPieces(pieces);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(L"\t\n", TextOf(pieces[0]));
    EXPECT_EQ(3, table->GetRowAt(1)->CharCount);
    // Counting again changes nothing.
    table->CountChars(nullptr, false);
    // Body 4 and footer 3. A second pass that added to the old counts would give 14.
    EXPECT_EQ(7, table->GetCharCount());

    // A space count beyond any line is cut, so a hostile value costs no
    // more than 65,536 blanks.
    std::vector<CXPLDispPiece*> blanks;
    XPLAppendMarkerPieces(kXPLMarkerSpace, 2000000000, blanks);
    ASSERT_EQ(1u, blanks.size());
    EXPECT_EQ(65536, blanks[0]->GetCharCount());
    // Pieces from XPLAppendMarkerPieces belong to the caller, unlike those collected from a cell.
    delete blanks[0];

    auto* bands = new std::vector<XPL_FLOWBAND>(2);
    cell->SetBands(bands);
    // The cell takes over each list it is given and the new one replaces the old, so the first
    // pointer must not be used from here on.
    cell->SetBands(new std::vector<XPL_FLOWBAND>(1));
    EXPECT_EQ(1u, cell->GetBands()->size());
}

TEST(FlowTableModel, StyleCoverageLooksAtEveryDisplayedPart)
{
    struct Case {
        const char* Name;
        std::string Table;
        bool Styled;
    };
    // A style on the table covers an unstyled column, one on a row covers its empty cell, and one
    // on a cell covers its reference. The same reference without the cell's style fails. The tab
    // beside the styled paragraph has no style of its own and doesn't count against the table.
    const Case cases[] = {
        {"a styled table", "<Table ColCount=\"1\" StyleID=\"1\"><ColInfo/></Table>", true},
        {"an unstyled column", "<Table ColCount=\"1\"><ColInfo/></Table>", false},
        {"styled rows", "<Table ColCount=\"1\"><RowGroup><Row StyleID=\"2\"><Cell/></Row></RowGroup></Table>", true},
        {"a styled cell", "<Table ColCount=\"1\"><RowGroup><Row><Cell StyleID=\"3\"><RefPageObj PageID=\"1\" "
                          "RefIDList=\"1\"/></Cell></Row></RowGroup></Table>",
         true},
        {"an unstyled reference", "<Table ColCount=\"1\"><RowGroup><Row><Cell><RefPageObj PageID=\"1\" "
                                  "RefIDList=\"1\"/></Cell></Row></RowGroup></Table>",
         false},
        {"a styled cell paragraph", "<Table ColCount=\"1\"><RowGroup><Row><Cell><Paragraph StyleID=\"4\"/>"
                                    "<Marker Type=\"Tab\" Value=\"1\"/></Cell></Row></RowGroup></Table>",
         true},
        {"an unstyled caption", "<Table ColCount=\"1\"><Caption><Paragraph/></Caption></Table>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a fresh document, as ReadTable expects exactly one paragraph in the
        // parser. No page is loaded: the answer comes from the structure alone.
        StructureDocument doc(0x103);
        CXPLFlowTable* table = ReadTable(doc, c.Table);
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(c.Styled, table->IsFullyStyled());
    }
}

}  // namespace
