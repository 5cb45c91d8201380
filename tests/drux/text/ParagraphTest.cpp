// Paragraphs built from the pages of a druxgen book: the display pieces of
// pieces of every reference form and layout (ruby text, combined lines,
// horizontal in vertical, blocks reflowed as pictures or not at all), the
// paragraph end, page breaks, style inheritance and the paragraph style;
// the mapping between characters and the pages; refused pages; and quote
// annotations with their quoted text.
#include <gtest/gtest.h>

#include "../core/ScriptedSecurity.h"
#include "StructuredBookSupport.h"
#include "drux/text/flow/XPLQuoteAnnot.h"

#include <string>
#include <vector>

namespace {

using structuredbook::DispPieceKinds;
using structuredbook::DispPieceText;
using structuredbook::Structure;
using structuredbook::StructuredBook;

// The attributes go straight behind the tag name, so a caller must start them with a space, as in
// " Type=\"Ruby\"". The IDs stand in brackets with blanks between them, and adv comes before the
// reference list.
std::string ObjectPiece(const std::string& ids, const std::string& attributes = "", const std::string& adv = "")
{
    return "<Piece" + attributes + ">" + adv + "<ReferenceObjList><ReferenceObj RefIDList=\"[" + ids +
           "]\"/></ReferenceObjList></Piece>";
}

// This form names whole blocks instead of single objects, and one piece of it can build several
// display pieces: block 3000 gives six in the first test.
std::string BlockPiece(const std::string& ids, const std::string& attributes = "")
{
    return "<Piece" + attributes + "><ReferenceBlockList>[" + ids + "]</ReferenceBlockList></Piece>";
}

// The first literal is made a std::string so that the plus signs join text instead of adding
// pointers.
std::string Marker(const char* type, int value)
{
    return std::string("<Marker Type=\"") + type + "\" Value=\"" + std::to_string(value) + "\"/>";
}

std::string Fragment(int64_t page, const std::string& components)
{
    return "<Fragment PageID=\"" + std::to_string(page) + "\">" + components + "</Fragment>";
}

std::string Paragraph(const std::string& fragments, const std::string& attributes = "")
{
    return "<Paragraph" + attributes + ">" + fragments + "</Paragraph>";
}

// Pieces that show no text of their own (pictures, combined lines, horizontal in vertical, page
// breaks) come out as empty strings here, so the list keeps one entry for each piece and can be
// compared by position.
std::vector<std::wstring> Texts(const std::vector<CXPLDispPiece*>& pieces)
{
    std::vector<std::wstring> texts;
    for (const CXPLDispPiece* piece : pieces)
        texts.push_back(DispPieceText(piece));
    return texts;
}

// ---- Display pieces --------------------------------------------------------------------------

TEST(ParagraphPieces, EachPieceFormBuildsItsPiecesAndTheParagraphEndsOnce)
{
    // Chars counts the paragraph end too: "(Alpha" and "Beta)\n" make 6 + 6 = 12. In the block
    // list the four texts make 19 and the two pictures bring it to 21, with no piece for the end
    // after them. A trailing page break adds nothing and takes the place of the end: 5 + 4 = 9.
    struct Case {
        const char* Name;
        std::string Paragraph;
        std::vector<int32_t> Kinds;
        std::vector<std::wstring> Texts;
        uint32_t Chars;
        bool EndsWithPageBreak;
    };
    const std::vector<Case> cases = {
        {"ruby text in parentheses", Paragraph(Fragment(1001, ObjectPiece("1 2", " Type=\"Ruby\""))),
         {kXPLDispText, kXPLDispText}, {L"(Alpha", L"Beta)\n"}, 12, false},
        {"a block list: texts, a block reflowed as a picture, none of a block not reflowed, a path picture",
         Paragraph(Fragment(1001, BlockPiece("3000"))),
         {kXPLDispText, kXPLDispText, kXPLDispText, kXPLDispText, kXPLDispImage, kXPLDispImage},
         {L"Alpha", L"Beta", L"Gamma", L"Delta", L"", L""}, 21, false},
        {"combined lines win over horizontal in vertical",
         Paragraph(Fragment(1001, ObjectPiece("1 2", "",
                                              "<AdvAttr><CombineLines LineCount=\"3\"/>"
                                              "<HorizontalInVertical FitLine=\"true\"/></AdvAttr>"))),
         {kXPLDispCombLines, kXPLDispText}, {L"", L"\n"}, 10, false},
        {"horizontal in vertical",
         Paragraph(Fragment(1001, ObjectPiece("3", "", "<AdvAttr><HorizontalInVertical FitLine=\"true\"/></AdvAttr>"))),
         {kXPLDispHorInVer, kXPLDispText}, {L"", L"\n"}, 6, false},
        {"page breaks go but a trailing one",
         Paragraph(Fragment(1001, ObjectPiece("1") + Marker("NewPage", 1) + ObjectPiece("2") + Marker("NewPage", 1))),
         {kXPLDispText, kXPLDispText, kXPLDispPageBreak}, {L"Alpha", L"Beta", L""}, 9, true},
        {"fragments over two pages", Paragraph(Fragment(1001, ObjectPiece("4")) + Fragment(1002, ObjectPiece("21 22"))),
         {kXPLDispText, kXPLDispText, kXPLDispText}, {L"Delta", L"Epsilon", L"Zeta\n"}, 17, false},
    };
    // The cases share one book, one paragraph for each case in the same order, so the index of a
    // case is also the index of its paragraph.
    std::string paragraphs;
    for (const Case& c : cases)
        paragraphs += c.Paragraph;
    StructuredBook book(structuredbook::Book(Structure(paragraphs)));
    ASSERT_EQ(0, book.ReadCode);
    // Raw texts: the build flag off joins no lines.
    book.Root.SetBuildFlag(false);
    CXPLPageHolder holder(book.Opened.Doc);
    // A paragraph lost in reading would shift the ones after it and compare them with the wrong
    // case, so the counts have to agree before the loop starts.
    ASSERT_EQ(cases.size(), book.Parser.Paragraphs.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Name);
        // Build hands out the paragraph's own list, not a copy. That is why the second build below
        // can be checked by comparing the pointers.
        std::vector<CXPLDispPiece*>* pieces = book.Build(i, holder);
        ASSERT_NE(nullptr, pieces);
        EXPECT_EQ(c.Kinds, DispPieceKinds(*pieces));
        EXPECT_EQ(c.Texts, Texts(*pieces));
        EXPECT_EQ(c.Chars, book.Paragraph(i)->GetCharCount());
        EXPECT_EQ(c.EndsWithPageBreak, book.Paragraph(i)->EndsWithPageBreak());
        // A second build keeps the pieces: one paragraph end only.
        EXPECT_EQ(pieces, book.Build(i, holder));
        EXPECT_EQ(c.Texts, Texts(*pieces));
        EXPECT_EQ(c.Chars, book.Paragraph(i)->GetCharCount());
    }
    // The groups hold the pieces of their units with the piece's values.
    const auto* combined = static_cast<const CXPLDispCombLinesPiece*>((*book.Paragraph(2)->GetDispPieces())[0]);
    EXPECT_EQ(3, combined->LineCount);
    // The two objects of the piece become members of the one group, and their nine letters still
    // count in the paragraph: 9 and the end make the 10 of the table.
    ASSERT_EQ(2u, combined->GetMembers().size());
    EXPECT_EQ(L"Alpha", DispPieceText(combined->GetMembers()[0]));
    const auto* horizontal = static_cast<const CXPLDispHorInVerPiece*>((*book.Paragraph(3)->GetDispPieces())[0]);
    EXPECT_EQ(1, horizontal->FitLine);
    // Freed and built again: the same pieces.
    book.Paragraph(0)->FreeDispPieces();
    // Freeing also takes the character count back to zero. The build after it starts afresh and
    // adds the brackets and the paragraph end once more, not on top of the old ones.
    EXPECT_EQ(0u, book.Paragraph(0)->GetCharCount());
    ASSERT_NE(nullptr, book.Build(0, holder));
    EXPECT_EQ((std::vector<std::wstring>{L"(Alpha", L"Beta)\n"}), Texts(*book.Paragraph(0)->GetDispPieces()));
}

TEST(ParagraphPieces, StylesPassOnBothWaysAndTheParagraphStyleFallsBack)
{
    // Five components give five pieces. The marker with value 2 still makes one piece, and the
    // paragraph end joins the last blank instead of adding a sixth. Object 1 uses style 2 (the
    // heading) and object 2 style 1 (the body), so the order of the styles in the text is not the
    // order of their IDs.
    const std::string components = Marker("Space", 2) + ObjectPiece("1", " StyleID=\"2\"") + Marker("Tab", 1) +
                                   ObjectPiece("2", " StyleID=\"1\"") + Marker("Space", 1);
    // The same components appear under three paragraph styles: none, a known one and the unknown
    // 77. The fourth paragraph has the unknown style and no styled piece, so there is nothing left
    // to fall back on.
    const std::string paragraphs = Paragraph(Fragment(1001, components)) +
                                   Paragraph(Fragment(1001, components), " StyleID=\"1\"") +
                                   Paragraph(Fragment(1001, components), " StyleID=\"77\"") +
                                   Paragraph(Fragment(1001, Marker("Space", 1) + ObjectPiece("3")), " StyleID=\"77\"");
    StructuredBook book(structuredbook::Book(Structure(paragraphs, true), structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.ReadCode);
    ASSERT_EQ(0, book.StylesCode);
    const CXPLPieceStyle* body = book.Root.StyleTable->FindStyle(1);
    const CXPLPieceStyle* heading = book.Root.StyleTable->FindStyle(2);
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, heading);
    CXPLPageHolder holder(book.Opened.Doc);
    // The index of a case is again that of its paragraph. The fourth paragraph is checked after
    // the loop because its piece count and styles differ.
    struct Case {
        const char* Name;
        const CXPLPieceStyle* ParagraphStyle;
    };
    const Case cases[] = {{"no style ID: the first styled piece's", heading},
                          {"the paragraph's own", body},
                          {"a style the table does not know: the first styled piece's", heading}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        std::vector<CXPLDispPiece*>* pieces = book.Build(i, holder);
        ASSERT_NE(nullptr, pieces);
        ASSERT_EQ(5u, pieces->size());
        // The blanks before the first styled piece take its style, the tab
        // the heading's before it, the last blank the body's.
        const CXPLPieceStyle* expected[] = {heading, heading, heading, body, body};
        // The paragraph style does not reach the pieces' own style: in the second case it is the
        // body, yet the first three pieces keep the heading.
        for (size_t p = 0; p < pieces->size(); ++p) {
            EXPECT_EQ(expected[p], (*pieces)[p]->Style) << p;
            EXPECT_EQ(cases[i].ParagraphStyle, (*pieces)[p]->ParagraphStyle) << p;
        }
        // The paragraph gives the same answer as its pieces, so a fallback found during the build
        // is kept there as well.
        EXPECT_EQ(cases[i].ParagraphStyle, book.Paragraph(i)->GetParagraphStyle());
    }
    // Nothing styled: no style anywhere.
    std::vector<CXPLDispPiece*>* plain = book.Build(3, holder);
    ASSERT_NE(nullptr, plain);
    for (const CXPLDispPiece* piece : *plain) {
        EXPECT_EQ(nullptr, piece->Style);
        EXPECT_EQ(nullptr, piece->ParagraphStyle);
    }
}

// ---- Mapping --------------------------------------------------------------------------------

// A paragraph of three pieces on page 1001 (objects 1 and 2; a blank; 3)
// and one on page 1002 (21).
const std::string kMappedParagraph =
    Paragraph(Fragment(1001, ObjectPiece("1 2") + Marker("Space", 1) + ObjectPiece("3")) + Fragment(1002, ObjectPiece("21")));

// LocateChar turns a character index into a page and a place on it, and LocateUnit turns that
// place back into an index. The two have to be each other's inverse, both with joined lines and
// with raw texts, apart from the blank of the marker and the paragraph end.
TEST(ParagraphMapping, EveryCharacterOfThePagesLocatesBackToItself)
{
    StructuredBook book(structuredbook::Book(Structure(kMappedParagraph)));
    ASSERT_EQ(0, book.ReadCode);
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "lines joined" : "raw texts");
        book.Root.SetBuildFlag(flag);
        CXPLPageHolder holder(book.Opened.Doc);
        ASSERT_NE(nullptr, book.Build(0, holder));
        CXPLParagraph* paragraph = book.Paragraph(0);
        const uint32_t count = paragraph->GetCharCount();
        // This is a lower bound and not an exact count, since the loop runs for both settings of
        // the build flag. It keeps the walk from passing on an empty paragraph.
        ASSERT_GT(count, 10u);
        std::vector<uint32_t> blanks;
        for (uint32_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            int64_t pageID = 0;
            XPLDispSourceRef position;
            // LocateChar returns 0 for a character that lies on no page as well, so the return
            // code does not tell the two apart. The -1 set here does: if it is still there
            // afterwards, no unit was found.
            position.UnitID = -1;
            ASSERT_EQ(0, paragraph->LocateChar(&holder, i, &pageID, &position));
            if (position.UnitID == -1) {
                // The marker's blank lies on no page.
                blanks.push_back(i);
                continue;
            }
            CXPLPage* page = holder.GetPageByID(pageID);
            ASSERT_NE(nullptr, page);
            uint32_t back = 0;
            ASSERT_TRUE(paragraph->LocateUnit(page, pageID, 3000, &position, &back));
            // The paragraph end stands for the last character of its text.
            EXPECT_EQ(i + 1 == count ? count - 2 : i, back);
        }
        // The paragraph holds one Space marker. More blanks than that would mean that characters
        // of the pages had lost their place.
        EXPECT_EQ(1u, blanks.size());
        // A build keeps the pieces it finds, so without this the second pass would test the joined
        // lines again and never see the raw texts.
        paragraph->FreeDispPieces();
    }
}

TEST(ParagraphMapping, PointsOffsetsComponentsAndFlowRanges)
{
    // The second paragraph is left without a build on purpose: the end of this test needs one
    // whose pieces do not exist yet.
    StructuredBook book(structuredbook::Book(Structure(kMappedParagraph + Paragraph(Fragment(1001, ObjectPiece("4"))))));
    ASSERT_EQ(0, book.ReadCode);
    // Raw texts fix the character numbers used from here on: Alpha 0 to 4, Beta 5 to 8, the blank
    // 9, Gamma 10 to 14, Epsilon 15 to 21 and the paragraph end 22.
    book.Root.SetBuildFlag(false);
    CXPLPageHolder holder(book.Opened.Doc);
    ASSERT_NE(nullptr, book.Build(0, holder));
    CXPLParagraph* paragraph = book.Paragraph(0);
    // "AlphaBeta" (two pieces of one component), " ", "Gamma", "Epsilon\n".
    ASSERT_EQ(23u, paragraph->GetCharCount());
    CXPLFragment* first = paragraph->GetFragment(0);
    // Component 1 is the marker between the two. It has no place on the page and gets no box here.
    CXPLFragmentComponent* a = first->Components[0];
    CXPLFragmentComponent* b = first->Components[2];

    // Boxes the test controls: A above B, 10 apart.
    a->Box = __DK_BOX{10, 10, 50, 20};
    b->Box = __DK_BOX{10, 30, 50, 40};
    struct HitCase {
        const char* Name;
        int64_t Page;
        double X, Y;
        bool Hit;
        double Distance;
        uint32_t Char;
    };
    // Inside a box the height picks the character: half-way down A gives 4.5 of its 9 characters,
    // cut to 4, and the bottom edge gives 9, one past the last. Outside the boxes the nearest
    // component answers with its first character, even when the point lies below it: at y = 60 B
    // is 60 - 40 = 20 away and answers 10, not its last one.
    const HitCase hits[] = {
        {"A's top edge: its first character", 1001, 20, 10, true, 0, 0},
        {"A's bottom edge: past its characters", 1001, 20, 20, true, 0, 9},
        {"half-way down A", 1001, 20, 15, true, 0, 4},
        {"as far from A as from B: the earlier", 1001, 20, 25, true, 5, 0},
        {"nearer B: B's first character", 1001, 20, 27, true, 3, 10},
        {"below everything: B", 1001, 20, 60, true, 20, 10},
        {"a page the paragraph does not touch", 1003, 20, 15, false, 0, 0},
        {"no page", 0, 20, 15, false, 0, 0},
    };
    for (const HitCase& c : hits) {
        SCOPED_TRACE(c.Name);
        // These starting values match no expected result, so a hit that leaves an output unset is
        // noticed. After a miss the outputs are not looked at.
        double distance = -1;
        uint32_t index = 99;
        EXPECT_EQ(c.Hit, paragraph->HitTest(c.Page, &distance, &index, c.X, c.Y));
        if (!c.Hit)
            continue;
        EXPECT_DOUBLE_EQ(c.Distance, distance);
        EXPECT_EQ(c.Char, index);
    }

    // Character positions: the left edge of the last boxed component, down
    // its height by (i - s - 1) / n within the piece; past the end, the
    // bottom of the last boxed component.
    CXPLFragmentComponent* c = paragraph->GetFragment(1)->Components[0];
    struct PositionCase {
        const char* Name;
        uint32_t Char;
        int64_t Page;
        double X, Y;
    };
    // The count starts again with each piece, although both pieces of A share one box. Character 3
    // is 2/5 down, at y = 14, while character 7 in the second piece is 1/4 down, at 12.5 and so
    // higher. For a first character the formula would give a negative share, and the top edge is
    // expected instead.
    const PositionCase positions[] = {
        {"a piece's first character", 0, 1001, 10, 10},
        {"inside the first piece", 3, 1001, 10, 10 + 10.0 * 2 / 5},
        {"inside the second piece of A", 7, 1001, 10, 10 + 10.0 * 1 / 4},
        {"the blank of the marker: the end of A", 9, 1001, 10, 20},
        {"past the end", 500, 1002, c->Box.x0, c->Box.y1},
    };
    for (const PositionCase& p : positions) {
        SCOPED_TRACE(p.Name);
        int64_t page = 0;
        __DK_POS point{-1, -1};
        ASSERT_EQ(0, paragraph->GetCharPosition(p.Char, &page, &point));
        EXPECT_EQ(p.Page, page);
        EXPECT_DOUBLE_EQ(p.X, point.x);
        EXPECT_DOUBLE_EQ(p.Y, point.y);
    }

    uint32_t offset = 99;
    EXPECT_TRUE(paragraph->GetPageCharOffset(1001, &offset));
    EXPECT_EQ(0u, offset);
    EXPECT_TRUE(paragraph->GetPageCharOffset(1002, &offset));
    // 15 is what page 1001 holds before it: 5 + 4 letters, the blank and 5 letters.
    EXPECT_EQ(15u, offset);
    EXPECT_FALSE(paragraph->GetPageCharOffset(1003, &offset));
    EXPECT_TRUE(paragraph->StartsOnPage(1001));
    // The paragraph has characters on page 1002 but begins on 1001. Starting on a page is the
    // narrower question of the two.
    EXPECT_FALSE(paragraph->StartsOnPage(1002));
    EXPECT_TRUE(paragraph->ContainsPage(1002));

    // The indices sit on the edges between components: 8 is the last of A, 9 the marker's blank,
    // 10 the first of B. The paragraph end at 22 still belongs to the last component, and 23, the
    // count itself, belongs to none.
    EXPECT_EQ(a, paragraph->GetComponentAtChar(0));
    EXPECT_EQ(a, paragraph->GetComponentAtChar(8));
    EXPECT_EQ(first->Components[1], paragraph->GetComponentAtChar(9));
    EXPECT_EQ(b, paragraph->GetComponentAtChar(10));
    EXPECT_EQ(c, paragraph->GetComponentAtChar(22));
    EXPECT_EQ(nullptr, paragraph->GetComponentAtChar(23));

    // Flow ranges: the paragraph is the structure's first.
    __DK_FLOWPOSITION start, end;
    // A flow position is the paragraph's index in the structure and a character in it, and the end
    // of a range is exclusive. The whole paragraph therefore ends at (1, 0), the start of the next
    // one, and not at (0, 23).
    ASSERT_EQ(0, paragraph->GetFlowRange(&start, &end));
    EXPECT_EQ(__DK_FLOWPOSITION(0, 0), start);
    EXPECT_EQ(__DK_FLOWPOSITION(1, 0), end);
    ASSERT_EQ(0, paragraph->GetFragmentFlowRange(1, &start, &end));
    EXPECT_EQ(__DK_FLOWPOSITION(0, 15), start);
    EXPECT_EQ(__DK_FLOWPOSITION(0, 23), end);
    // The arguments are the fragment and then the component in it: component 2 of fragment 0 is
    // Gamma, characters 10 up to but not including 15.
    ASSERT_EQ(0, paragraph->GetComponentFlowRange(0, 2, &start, &end));
    EXPECT_EQ(__DK_FLOWPOSITION(0, 10), start);
    EXPECT_EQ(__DK_FLOWPOSITION(0, 15), end);
    // The paragraph has two fragments, and the second has one component. A fragment index out of
    // range has a different code in the component call than in the fragment call, so the two codes
    // must not be merged.
    EXPECT_EQ(kXPLParagraphNoFragment, paragraph->GetFragmentFlowRange(2, &start, &end));
    EXPECT_EQ(kXPLParagraphNoComponent, paragraph->GetComponentFlowRange(1, 1, &start, &end));
    EXPECT_EQ(kXPLParagraphComponentFragment, paragraph->GetComponentFlowRange(5, 0, &start, &end));
    // The second paragraph has no pieces yet; the range of the whole is
    // known all the same.
    CXPLParagraph* second = book.Paragraph(1);
    ASSERT_EQ(0, second->GetFlowRange(&start, &end));
    EXPECT_EQ(__DK_FLOWPOSITION(1, 0), start);
    EXPECT_EQ(kXPLParagraphFragmentNoPieces, second->GetFragmentFlowRange(0, &start, &end));
    EXPECT_EQ(kXPLParagraphComponentNoPieces, second->GetComponentFlowRange(0, 0, &start, &end));
    // The missing pieces are reported before the outputs are used, so null outputs are accepted
    // here.
    EXPECT_EQ(kXPLParagraphNoPieces, second->GetCharPosition(0, nullptr, nullptr));
    EXPECT_EQ(kXPLParagraphLocateEmpty, second->LocateChar(&holder, 0, nullptr, nullptr));
    // This paragraph has no pieces either, so getting 5 instead of the empty code shows that the
    // holder is checked first.
    EXPECT_EQ(5, second->LocateChar(nullptr, 0, nullptr, nullptr));
    // A paragraph the source does not list, and one without a structure.
    CXPLParagraph stray;
    stray.Context = book.Root.Context;
    EXPECT_EQ(kXPLParagraphNotListed, stray.GetFlowRange(&start, &end));
    CXPLParagraph alone;
    EXPECT_EQ(kXPLParagraphNoStructure, alone.GetFlowRange(&start, &end));
}

TEST(ParagraphMapping, ADroppedPageBreakLeavesTheLaterComponentsWhereTheyAre)
{
    // The break between the two pieces goes; the piece after it keeps its
    // characters and its place.
    StructuredBook book(structuredbook::Book(
        Structure(Paragraph(Fragment(1001, ObjectPiece("1") + Marker("NewPage", 1) + ObjectPiece("2"))))));
    ASSERT_EQ(0, book.ReadCode);
    book.Root.SetBuildFlag(false);
    CXPLPageHolder holder(book.Opened.Doc);
    ASSERT_NE(nullptr, book.Build(0, holder));
    CXPLParagraph* paragraph = book.Paragraph(0);
    EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"Beta\n"}), Texts(*paragraph->GetDispPieces()));
    const CXPLFragment* fragment = paragraph->GetFragment(0);
    // The component stays in the fragment with no pieces, so the indices of the components after
    // it do not move. Only its share of the characters is gone.
    EXPECT_EQ(0, fragment->Components[1]->PieceCount);
    __DK_FLOWPOSITION start, end;
    ASSERT_EQ(0, paragraph->GetComponentFlowRange(0, 2, &start, &end));
    // Alpha takes 0 to 4, so the third component starts at 5. Beta and the paragraph end bring it
    // to 10.
    EXPECT_EQ(5u, start.nElemIndex);
    EXPECT_EQ(10u, end.nElemIndex);
    EXPECT_EQ(fragment->Components[2], paragraph->GetComponentAtChar(5));
}

// ---- Refused pages and quote annotations ---------------------------------------------------

TEST(ParagraphPages, RefusedPagesGiveNoPiecesAndNoQuotedText)
{
    // Object 4 is what the annotation shows in the paragraph, and the three quotes say where its
    // text comes from. They go to page 1002 first and then back to 1001, so the order of the
    // quotes can be told from the order of the pages. Page 7777 does not exist and is passed over.
    const std::string quote = "<QuoteAnnot><Annot><ReferenceObj RefIDList=\"[4]\"/></Annot>"
                              "<Quote PageID=\"1002\" RefIDList=\"[21]\"/><Quote PageID=\"7777\" RefIDList=\"[1]\"/>"
                              "<Quote PageID=\"1001\" RefIDList=\"[2 3]\"/></QuoteAnnot>";
    StructuredBook book(structuredbook::Book(
        Structure(Paragraph(Fragment(1001, ObjectPiece("1") + quote) + Fragment(1002, ObjectPiece("22"))))));
    ASSERT_EQ(0, book.ReadCode);
    book.Root.SetBuildFlag(false);
    CXPLDocContext* context = book.Opened.Doc->Context;
    // Made now but put into the context only after the first builds, so the same book is seen with
    // and without the refusal.
    druxtest::ScriptedSecurity security(context, true, L"pw");
    CXPLParagraph* paragraph = book.Paragraph(0);
    ASSERT_NE(nullptr, paragraph);
    auto* annotation = static_cast<CXPLQuoteAnnot*>(paragraph->GetFragment(0)->Components[1]);
    ASSERT_EQ(kXPLComponentQuoteAnnot, annotation->GetComponentKind());

    // The annotation's own object is shown with its reference record, and
    // the quoted text is made from the pages that exist, in order.
    {
        CXPLPageHolder holder(book.Opened.Doc);
        std::vector<CXPLDispPiece*>* pieces = book.Build(0, holder);
        ASSERT_NE(nullptr, pieces);
        EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"Delta", L"Zeta\n"}), Texts(*pieces));
        const std::vector<const XPLDispReference*>* references = (*pieces)[1]->GetReferences();
        ASSERT_NE(nullptr, references);
        ASSERT_EQ(1u, references->size());
        // The addresses are compared: the piece points to the annotation's own record and not to a
        // copy, so it needs the annotation for as long as it is used.
        EXPECT_EQ(&annotation->GetReference(), (*references)[0]);
        EXPECT_EQ(1, annotation->GetReference().Tag);
        EXPECT_EQ(3, annotation->GetReference().Kind);
        EXPECT_EQ(annotation, annotation->GetReference().Annotation);
        // A piece outside the annotation answers with null and not with an empty list, so a caller
        // has to test for it.
        EXPECT_EQ(nullptr, (*pieces)[0]->GetReferences());
    }
    const wchar_t* text = annotation->GetQuoteText(book.Opened.Doc);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::wstring(L"EpsilonBetaGamma"), text);
    // The text is made once and kept: the second call returns the same pointer. Without a document
    // the answer is null even though the text is there.
    EXPECT_EQ(text, annotation->GetQuoteText(book.Opened.Doc));
    EXPECT_EQ(nullptr, annotation->GetQuoteText(nullptr));

    // The pages stay loaded; then viewing them is refused. Nothing is laid
    // out, and a new build's quoted text is none (an empty text once the
    // first answer was none): the refused pages give nothing.
    CXPLPageHolder keep(book.Opened.Doc);
    // Both pages are held through the rest of the test, so the refusal is met on loaded pages and
    // cannot be mistaken for a page that failed to load.
    ASSERT_NE(nullptr, keep.GetPageByID(1001));
    ASSERT_NE(nullptr, keep.GetPageByID(1002));
    context->Security = &security;
    security.Allow = false;
    // The pieces from before the refusal have to go, because a build would otherwise hand them out
    // again.
    paragraph->FreeDispPieces();
    {
        CXPLPageHolder holder(book.Opened.Doc);
        std::vector<CXPLDispPiece*>* pieces = book.Build(0, holder);
        ASSERT_NE(nullptr, pieces);
        // A refusal is not an error of the build: it returns a list, and the list is empty. No
        // paragraph end is added either, so the count is 0.
        EXPECT_TRUE(pieces->empty());
        EXPECT_EQ(0u, paragraph->GetCharCount());
        EXPECT_FALSE(paragraph->EndsWithPageBreak());
    }
    // The annotation is built directly, since the text it made before the refusal is kept from
    // call to call and would still be returned.
    annotation->BuildDispPieces(*paragraph->GetDispPieces(), 1001, nullptr, false, nullptr);
    EXPECT_EQ(nullptr, annotation->GetQuoteText(book.Opened.Doc));
    const wchar_t* again = annotation->GetQuoteText(book.Opened.Doc);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(std::wstring(), again);
    // The context holds a plain pointer, and the local security object is destroyed before the
    // book. The pointer is cleared so that the book's teardown does not reach a dead object.
    context->Security = nullptr;
}

}  // namespace
