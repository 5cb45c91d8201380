// The structure root, story and style table parts read through the real
// context and schema trees: nesting of sections and stories, the version
// gates, the paragraph content's components and their checks, flow tables
// nested in cells, and the piece styles' completion.
#include <gtest/gtest.h>

#include "StructureTestSupport.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/schema/SchemaNodes.h"
#include "drux/trees/XPLSchemaSet.h"

#include <chrono>

namespace {

using structuretest::HasCode;
using structuretest::kStructurePart;
using structuretest::ParagraphWith;
using structuretest::StructureDocument;
using structuretest::StructureWith;

// The major version sits in the high byte and the minor in the low one, so 1.3 is 0x103 and plain
// integer comparison puts versions in order.
constexpr int32_t kV11 = 0x101;
constexpr int32_t kV12 = 0x102;
constexpr int32_t kV13 = 0x103;
constexpr int32_t kV14 = 0x104;

// Gives the sub-section at a position in a section's mixed component list. A null section, an
// index past the end and a component of another kind all give null, so a test can chain calls and
// assert on the last result. In the nesting test index 1 of section a gives b, while index 0 would
// give null because p1 is a paragraph.
CXPLSection* SectionAt(const CXPLSection* section, size_t index)
{
    // The null and range checks must come first, since the kind is asked of the component itself.
    if (section == nullptr || index >= section->Components.size() ||
        section->Components[index]->GetObjectKind() != kXPLObjectSection)
        return nullptr;
    // The downcast has no check of its own; it relies on the kind tested just above.
    return static_cast<CXPLSection*>(section->Components[index]);
}

// Passes a null paragraph through as a null table, so one ASSERT on the result covers both a
// missing paragraph and a missing table.
CXPLFlowTable* TableOf(const CXPLParagraph* paragraph)
{
    return paragraph != nullptr ? paragraph->FlowTable : nullptr;
}

// Builds the schema set of each version and subset pair and checks which trees exist in it, and
// that the element indexes agree within each tree.
TEST(StructureParts, EveryTreeStandsItsSharedElementsAtOneIndex)
{
    // 0x100 lies below every version gate tested here and 0xFFFF above them all, so both sides of
    // each gate are covered.
    for (int32_t version : {0x100, kV11, kV12, kV13, kV14, 0xFFFF}) {
        for (uint32_t subset : {16u, 1u}) {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(subset));
            CXPLSchemaSet* set = GetSchemaSet(version, subset);
            CXPLXMLElementParser* structure = set->GetStructureSchema();
            CXPLXMLElementParser* story = set->GetStorySchema();
            CXPLXMLElementParser* styles = set->GetStyleTableSchema();
            // A version without a part still gets an element object, never a null pointer; IsNull
            // tells the two apart. For 0x103 the structure and style trees are real and the story
            // tree is a null element.
            ASSERT_NE(nullptr, structure);
            ASSERT_NE(nullptr, story);
            ASSERT_NE(nullptr, styles);
            EXPECT_EQ(version < kV11, structure->IsNull());
            EXPECT_EQ(version < kV14, story->IsNull());
            EXPECT_EQ(version < kV11, styles->IsNull());
            // The index check runs on null elements too, so it has to hold for them as well as for
            // full trees.
            EXPECT_TRUE(XPLSchemaIndexesConsistent(structure));
            EXPECT_TRUE(XPLSchemaIndexesConsistent(story));
            EXPECT_TRUE(XPLSchemaIndexesConsistent(styles));
            // The shared flow table needs both conditions: 0x103 with subset 16 has one, 0x104
            // with subset 1 and 0x102 with subset 16 have none.
            EXPECT_EQ(version >= kV13 && subset != 1, set->SharedFlowTable != nullptr);
        }
    }
}

TEST(StructureParts, SubSectionsNestThreeLevelsAndParagraphsReachTheParserInDocumentOrder)
{
    // 1.1 is the lowest version tested whose structure tree is not null.
    StructureDocument doc(kV11);
    ASSERT_EQ(0, doc.ReadStructure(
                     "<StructureRoot><Styles>Styles/StyleTable.xml</Styles><Story Name=\"main\">"
                     "<Section Name=\"a\" Type=\"Heading\"><Paragraph Name=\"p1\"/>"
                     "<SubSection Name=\"b\"><SubSection Name=\"c\"><Paragraph Name=\"p2\"/></SubSection>"
                     "<Paragraph Name=\"p3\"/></SubSection></Section></Story></StructureRoot>"));
    // An empty list shows that no element or attribute of this text was refused, so what follows
    // checks a clean read and not a repaired one.
    EXPECT_EQ(std::vector<int64_t>{}, doc.TakeCodes());
    EXPECT_EQ(L"Styles/StyleTable.xml", std::wstring(doc.Root.Styles.GetBuffer()));
    ASSERT_EQ(1u, doc.Root.Stories.size());
    const CXPLStory* story = doc.Root.Stories[0];
    EXPECT_EQ(L"main", std::wstring(story->Name.GetBuffer()));
    ASSERT_EQ(1u, story->Sections.size());
    const CXPLSection* a = story->Sections[0];
    EXPECT_EQ(1, static_cast<int32_t>(a->Type));
    // Paragraphs and sub-sections share one component list in document order: p1 at index 0, then
    // b at index 1.
    ASSERT_EQ(2u, a->Components.size());
    EXPECT_EQ(kXPLObjectParagraph, a->Components[0]->GetObjectKind());
    const CXPLSection* b = SectionAt(a, 1);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(L"b", std::wstring(b->Name.GetBuffer()));
    // A sub-section is owned by the section around it, not by the story.
    EXPECT_EQ(a, b->Owner);
    const CXPLSection* c = SectionAt(b, 0);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(L"c", std::wstring(c->Name.GetBuffer()));
    ASSERT_EQ(1u, c->Components.size());

    // The parser keeps a flat list beside the section tree. p2 lies two levels below a and still
    // comes before p3, because c is read before the paragraph that follows it in b.
    std::vector<std::wstring> names;
    for (const CXPLParagraph* paragraph : doc.Parser.Paragraphs)
        names.push_back(paragraph->Name != nullptr ? paragraph->Name->GetBuffer() : L"");
    EXPECT_EQ((std::vector<std::wstring>{L"p1", L"p2", L"p3"}), names);
    // Both sides hold the same paragraph object, not copies, so whatever changes or frees it in
    // the tree affects the parser's list too.
    EXPECT_EQ(c->Components[0], doc.Parser.Paragraphs[1]);
}

TEST(StructureParts, StoryPartsAndSectionAttributesFollowTheVersion)
{
    // One story part and one structure text serve the first three blocks, so a difference between
    // those blocks comes from the version or from whether the part was stored.
    const std::string storyPart =
        "<StoryRoot><Section Name=\"late\" CustomType=\"poem\"><Paragraph Name=\"q\"/></Section></StoryRoot>";
    const std::string structure =
        "<StructureRoot><Story Name=\"s\"><Section Name=\"early\"/><StoryRoot>Story_1.xml</StoryRoot>"
        "</Story></StructureRoot>";
    {
        // 1.4: the story part is read and its sections follow.
        StructureDocument doc(kV14);
        // The name Story_1.xml in the structure resolves to this path. The part has to be stored
        // before the read, which opens it on reaching the StoryRoot element.
        doc.PutPart(L"/Doc_1/Story_1.xml", storyPart);
        ASSERT_EQ(0, doc.ReadStructure(structure));
        EXPECT_EQ(std::vector<int64_t>{}, doc.TakeCodes());
        ASSERT_EQ(1u, doc.Root.Stories.size());
        const CXPLStory* story = doc.Root.Stories[0];
        // Sections written inside the story come first and those of the story part are appended:
        // early, then late.
        ASSERT_EQ(2u, story->Sections.size());
        EXPECT_EQ(L"early", std::wstring(story->Sections[0]->Name.GetBuffer()));
        EXPECT_EQ(L"late", std::wstring(story->Sections[1]->Name.GetBuffer()));
        EXPECT_EQ(L"poem", std::wstring(story->Sections[1]->CustomType.GetBuffer()));
        // The sections of the story part belong to the story that names it, just like the inline
        // ones.
        EXPECT_EQ(story, story->Sections[1]->Owner);
        // Paragraph q comes from the story part, yet it is listed with the same parser as those of
        // the structure part.
        EXPECT_EQ(1u, doc.Parser.Paragraphs.size());
    }
    {
        // A story part that is missing leaves the sections read so far.
        StructureDocument doc(kV14);
        // A missing story part does not fail the whole read, which still returns 0.
        ASSERT_EQ(0, doc.ReadStructure(structure));
        ASSERT_EQ(1u, doc.Root.Stories.size());
        EXPECT_EQ(1u, doc.Root.Stories[0]->Sections.size());
    }
    {
        // 1.3: StoryRoot is unexpected; the story loads without it.
        StructureDocument doc(kV13);
        // The story part is present here, so that its section stays out is due to the version
        // alone.
        doc.PutPart(L"/Doc_1/Story_1.xml", storyPart);
        ASSERT_EQ(0, doc.ReadStructure(structure));
        // 1003 is the code an element leaves when the version's tree does not know it; 1002
        // further down is its counterpart for attributes.
        EXPECT_TRUE(HasCode(doc.TakeCodes(), 1003));
        ASSERT_EQ(1u, doc.Root.Stories.size());
        EXPECT_EQ(1u, doc.Root.Stories[0]->Sections.size());
        EXPECT_TRUE(doc.Root.Stories[0]->StoryRoot.IsEmpty());
    }
    {
        // 1.2: CustomType is an unexpected attribute.
        StructureDocument doc(kV12);
        ASSERT_EQ(0, doc.ReadStructure("<StructureRoot><Story Name=\"s\"><Section Name=\"x\" CustomType=\"y\"/>"
                                       "</Story></StructureRoot>"));
        EXPECT_TRUE(HasCode(doc.TakeCodes(), 1002));
        ASSERT_EQ(1u, doc.Root.Stories.size());
        ASSERT_EQ(1u, doc.Root.Stories[0]->Sections.size());
        // The section itself survives the refused attribute, and the value is not stored.
        EXPECT_TRUE(doc.Root.Stories[0]->Sections[0]->CustomType.IsEmpty());
    }
}

TEST(StructureParts, AParagraphWhoseHookFailsIsDroppedAndTheRestIsRead)
{
    StructureDocument doc(kV11);
    // Without a parser on the structure root the paragraph hook fails.
    doc.Root.SetStructureParser(nullptr);
    // The failing hook costs each paragraph its place but not the read: the call returns 0 and the
    // section stays, with no components.
    ASSERT_EQ(0, doc.ReadStructure(StructureWith("<Paragraph/><Paragraph/>") ));
    ASSERT_EQ(1u, doc.Root.Stories.size());
    ASSERT_EQ(1u, doc.Root.Stories[0]->Sections.size());
    EXPECT_TRUE(doc.Root.Stories[0]->Sections[0]->Components.empty());

    // The hook's own codes.
    CXPLParagraph alone;
    // The context is looked for before the parser. A bare paragraph stops at the first step; one
    // given a context gets to the second and fails there, so the two codes tell which link is
    // absent.
    EXPECT_EQ(kXPLParagraphNoContext, alone.RegisterWithParser());
    CXPLParagraph orphan;
    orphan.Context = &doc.Document.Context();
    EXPECT_EQ(kXPLParagraphNoParser, orphan.RegisterWithParser());
}

// Reduces a fragment to its components' kinds, so that number and order can be compared with one
// expected list.
std::vector<int32_t> ComponentKinds(const CXPLFragment& fragment)
{
    std::vector<int32_t> kinds;
    for (const CXPLFragmentComponent* component : fragment.Components)
        kinds.push_back(component->GetObjectKind());
    return kinds;
}

// Puts every kind of fragment component into one fragment, then looks into each for owners,
// defaults and reference lists.
TEST(StructureParts, MixedComponentsKeepDocumentOrderAndRubyListsBelongToTheRuby)
{
    StructureDocument doc(kV13);
    // ID lists are read with or without brackets: this one and [11 12] have them, "1 2" and "5 6"
    // do not.
    const std::string ref = "<ReferenceObjList><ReferenceObj RefIDList=\"[7]\"/></ReferenceObjList>";
    ASSERT_EQ(0, doc.ReadStructure(StructureWith(ParagraphWith(
                     "<Marker Type=\"Space\" Value=\"2\"/><Piece Name=\"a\">" + ref + "</Piece>"
                     "<RubyGroup Align=\"Right\"><Ruby><GuideText><ReferenceObj RefIDList=\"1 2\"/></GuideText>"
                     "<Base><ReferenceObj StyleID=\"4\" RefIDList=\"3\"/></Base></Ruby></RubyGroup>"
                     "<Piece><ReferenceBlockList>[11 12]</ReferenceBlockList></Piece>"
                     "<QuoteAnnot><Annot><ReferenceObj RefIDList=\"9\"/></Annot>"
                     "<Quote PageID=\"2\" RefIDList=\"5 6\" StyleID=\"3\"/></QuoteAnnot>"
                     "<Marker Type=\"NewLine\" Value=\"0\"/>"))));
    EXPECT_EQ(std::vector<int64_t>{}, doc.TakeCodes());
    ASSERT_EQ(1u, doc.Parser.Paragraphs.size());
    const CXPLParagraph* paragraph = doc.Parser.Paragraphs[0];
    ASSERT_EQ(1u, paragraph->Fragments.size());
    const CXPLFragment& fragment = *paragraph->Fragments[0];
    // The texts here hold no Fragment element; it and its page come from ParagraphWith.
    EXPECT_EQ(1, fragment.PageID);
    // Components are not grouped by kind: the ruby group stays between the two pieces, and the
    // markers stay first and last.
    EXPECT_EQ((std::vector<int32_t>{kXPLObjectMarker, kXPLObjectPiece, kXPLObjectRubyGroup, kXPLObjectPiece,
                                    kXPLObjectQuoteAnnot, kXPLObjectMarker}),
              ComponentKinds(fragment));

    const auto* piece = static_cast<const CXPLPiece*>(fragment.Components[1]);
    // The text gives no visibility, so this is the default.
    EXPECT_TRUE(piece->Visible);
    EXPECT_EQ(&fragment, piece->Owner);
    ASSERT_NE(nullptr, piece->ReferenceObjList);
    // Owners go one step up at a time: the list belongs to its piece, the piece to the fragment.
    EXPECT_EQ(piece, piece->ReferenceObjList->Owner);

    const auto* group = static_cast<const CXPLRubyGroup*>(fragment.Components[2]);
    EXPECT_EQ(2, static_cast<int32_t>(group->Align));
    ASSERT_EQ(1u, group->Rubies.size());
    const XPL_RUBY* ruby = group->Rubies[0];
    // The guide text and the base are members of the ruby itself, not separate objects, and each
    // points back to the ruby rather than to the group.
    EXPECT_EQ(ruby, ruby->GuideText.Owner);
    EXPECT_EQ(ruby, ruby->Base.Owner);
    ASSERT_EQ(1u, ruby->GuideText.ReferenceObjs->size());
    EXPECT_EQ((std::vector<int64_t>{1, 2}), (*ruby->GuideText.ReferenceObjs)[0]->RefIDList);
    ASSERT_EQ(1u, ruby->Base.ReferenceObjs->size());
    EXPECT_EQ(4, (*ruby->Base.ReferenceObjs)[0]->StyleID);

    const auto* blocks = static_cast<const CXPLPiece*>(fragment.Components[3]);
    // A piece can name page blocks instead of single objects; those IDs are reached through this
    // getter.
    ASSERT_NE(nullptr, blocks->GetPageBlockIDs());
    EXPECT_EQ((std::vector<int64_t>{11, 12}), *blocks->GetPageBlockIDs());

    const auto* quote = static_cast<const CXPLQuoteAnnot*>(fragment.Components[4]);
    ASSERT_EQ(1u, quote->Quotes.size());
    EXPECT_EQ(2, quote->Quotes[0]->PageID);
    EXPECT_EQ(3, quote->Quotes[0]->StyleID);
    EXPECT_EQ((std::vector<int64_t>{5, 6}), quote->Quotes[0]->RefIDList);
}

// One component alone in a fragment, read in a version: whether it loads
// and the codes it leaves.
struct ComponentCase {
    const char* Name;
    int32_t Version;
    uint32_t Subset;
    std::string Components;
    // Text handed to ParagraphWith apart from the components. The table rows use it, since a table
    // is kept in the paragraph's FlowTable and not among the fragment's components.
    std::string Rest;
    // How many components the fragment keeps. 0 means the component was dropped, or that the row
    // gives none.
    size_t Loaded;
    // Codes that must be among those left. Further codes are tolerated, but an empty list demands
    // that there are none at all.
    std::vector<int64_t> Codes;
};

// Runs each row through a document of its own, so codes and components of one case cannot reach
// the next.
TEST(StructureParts, TheComponentsChecksHold)
{
    const std::string ref = "<ReferenceObjList><ReferenceObj RefIDList=\"7\"/></ReferenceObjList>";
    const std::string table = "<Table ColCount=\"1\"/>";
    // A code does not always mean a dropped component. Four combined lines leave 1193 and the
    // piece stays, while a new line of value 2 leaves 1192 and the marker goes. In 1.1 the object
    // list is refused with 1003, but the block list beside it is enough to keep the piece.
    const ComponentCase cases[] = {
        {"piece without references", kV13, 16, "<Piece Name=\"n\"/>", "", 0, {1190}},
        {"piece with only AdvAttr", kV13, 16, "<Piece><AdvAttr Wrapping=\"Around\"/></Piece>", "", 0, {1190}},
        {"empty block list beside one object", kV13, 16,
         "<Piece><ReferenceBlockList></ReferenceBlockList>" + ref + "</Piece>", "", 1, {}},
        {"four lines combined", kV13, 16,
         "<Piece><AdvAttr><CombineLines LineCount=\"4\"/></AdvAttr>" + ref + "</Piece>", "", 1, {1193}},
        {"three lines combined", kV13, 16,
         "<Piece><AdvAttr><CombineLines LineCount=\"3\"/></AdvAttr>" + ref + "</Piece>", "", 1, {}},
        {"three tabs", kV13, 16, "<Marker Type=\"Tab\" Value=\"3\"/>", "", 1, {}},
        {"a new line of value 2", kV13, 16, "<Marker Type=\"NewLine\" Value=\"2\"/>", "", 0, {1192}},
        {"a negative space", kV13, 16, "<Marker Type=\"Space\" Value=\"-1\"/>", "", 0, {1192}},
        {"an unknown marker type", kV13, 16, "<Marker Type=\"Gap\" Value=\"0\"/>", "", 0, {1023}},
        {"a marker without value", kV13, 16, "<Marker Type=\"Tab\"/>", "", 0, {1009}},
        {"object list in 1.1", kV11, 16, "<Piece><ReferenceBlockList>1</ReferenceBlockList>" + ref + "</Piece>",
         "", 1, {1003}},
        {"quote with an empty annotation list", kV13, 16, "<QuoteAnnot><Annot/></QuoteAnnot>", "", 0, {1010}},
        {"ruby group in 1.1", kV11, 16, "<RubyGroup/>", "", 0, {1003}},
        {"table in a DRUX_A document", kV13, 1, "", table, 0, {1003}},
        {"table in a full document", kV13, 16, "", table, 0, {}},
        {"table in 1.2", kV12, 16, "", table, 0, {1003}},
    };
    for (const ComponentCase& c : cases) {
        // All rows share the expectations below, so the name is what identifies a failing one.
        SCOPED_TRACE(c.Name);
        StructureDocument doc(c.Version, c.Subset);
        ASSERT_EQ(0, doc.ReadStructure(StructureWith(ParagraphWith(c.Components, c.Rest))));
        const std::vector<int64_t> codes = doc.TakeCodes();
        for (int64_t code : c.Codes)
            EXPECT_TRUE(HasCode(codes, code)) << code;
        if (c.Codes.empty()) {
            EXPECT_EQ(std::vector<int64_t>{}, codes);
        }
        // Even where the component is dropped, the paragraph and its fragment must remain.
        ASSERT_EQ(1u, doc.Parser.Paragraphs.size());
        const CXPLParagraph* paragraph = doc.Parser.Paragraphs[0];
        ASSERT_EQ(1u, paragraph->Fragments.size());
        EXPECT_EQ(c.Loaded, paragraph->Fragments[0]->Components.size());
        // Rows without a table skip this check. With one, 1.3 and subset 16 give a table, while
        // 1.3 with subset 1 and 1.2 with subset 16 do not.
        if (!c.Rest.empty()) {
            EXPECT_EQ(c.Subset != 1 && c.Version >= kV13, paragraph->FlowTable != nullptr);
        }
    }
}

TEST(StructureParts, AQuoteAnnotationWithoutObjectsFailsItsHook)
{
    StructureDocument doc(kV13);
    CXPLQuoteAnnot quote;
    // The hook is called directly here, so the context a parse would supply is set by hand; the
    // codes then arrive in this document.
    quote.Context = &doc.Document.Context();
    EXPECT_EQ(kXPLQuoteAnnotNoAnnot, quote.CompleteLoad());
    // An annotation list that exists but holds no object vector counts the same as no list.
    quote.Annot = new CXPLReferenceObjList();
    EXPECT_EQ(kXPLQuoteAnnotNoAnnot, quote.CompleteLoad());
    // Each failed call leaves one code, two in all.
    EXPECT_EQ((std::vector<int64_t>{1194, 1194}), doc.TakeCodes());
    // One object with default values is enough; the hook asks that an object is there, not what it
    // refers to.
    quote.Annot->ReferenceObjs = new std::vector<XPL_PIECEREFOBJ*>{new XPL_PIECEREFOBJ()};
    EXPECT_EQ(0, quote.CompleteLoad());
}

TEST(StructureParts, APieceKeepsItsDefaultsAndAValidCombineLines)
{
    StructureDocument doc(kV13);
    ASSERT_EQ(0, doc.ReadStructure(StructureWith(ParagraphWith(
                     "<Piece Type=\"Ruby\"><AdvAttr><CombineLines LineCount=\"2\"/></AdvAttr>"
                     "<ReferenceBlockList>5</ReferenceBlockList></Piece><Piece><AdvAttr/>"
                     "<ReferenceBlockList>6</ReferenceBlockList></Piece>"))));
    const CXPLFragment& fragment = *doc.Parser.Paragraphs.at(0)->Fragments.at(0);
    ASSERT_EQ(2u, fragment.Components.size());
    const auto* first = static_cast<const CXPLPiece*>(fragment.Components[0]);
    // The type name Ruby is stored as this enum value.
    EXPECT_EQ(17, static_cast<int32_t>(first->Type));
    ASSERT_NE(nullptr, first->AdvAttr);
    ASSERT_NE(nullptr, first->AdvAttr->CombineLines);
    // Two lines are within the limit; the case table above accepts three and reports four.
    EXPECT_EQ(2u, first->AdvAttr->CombineLines->LineCount);
    const auto* second = static_cast<const CXPLPiece*>(fragment.Components[1]);
    ASSERT_NE(nullptr, second->AdvAttr);
    // An AdvAttr element without attributes still creates the object, filled with the defaults:
    // wrapping 1 and ascent 1000. CombineLines stays null unless the element is there.
    EXPECT_EQ(1, static_cast<int32_t>(second->AdvAttr->Wrapping));
    EXPECT_EQ(1000, second->AdvAttr->Ascent);
    EXPECT_EQ(nullptr, second->AdvAttr->CombineLines);
}

// A table whose one cell holds the paragraph.
std::string TableWith(const std::string& cellParagraph, const std::string& attributes = " ColCount=\"1\"")
{
    // The attributes are pasted straight after the tag name, so the string passed in must begin
    // with a space, as the default does.
    return "<Table" + attributes + "><RowGroup><Row><Cell>" + cellParagraph + "</Cell></Row></RowGroup></Table>";
}

TEST(StructureParts, TablesNestThroughCellParagraphsButNotInCaptions)
{
    StructureDocument doc(kV13);
    // The text is built from the inside out, giving three tables one within the other, and the
    // paragraph named deep in the innermost cell.
    const std::string inner = TableWith("<Paragraph Name=\"deep\"/>");
    const std::string middle = TableWith("<Paragraph>" + inner + "</Paragraph>");
    const std::string outer = TableWith("<Paragraph>" + middle + "</Paragraph>");
    ASSERT_EQ(0, doc.ReadStructure(StructureWith("<Paragraph>" + outer + "</Paragraph>")));
    EXPECT_EQ(std::vector<int64_t>{}, doc.TakeCodes());
    ASSERT_EQ(1u, doc.Parser.Paragraphs.size());
    const CXPLParagraph* paragraph = doc.Parser.Paragraphs[0];
    // Each round goes from a paragraph to its table and on to the first cell's paragraph, which
    // the next round starts from. After three rounds the paragraph is deep, which holds no table.
    for (int depth = 0; depth < 3; ++depth) {
        SCOPED_TRACE(depth);
        CXPLFlowTable* table = TableOf(paragraph);
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(paragraph, table->Owner);
        CXPLFlowTableRow* row = table->GetRowAt(0);
        ASSERT_NE(nullptr, row);
        CXPLFlowTableCell* cell = row->GetCell(0);
        ASSERT_NE(nullptr, cell);
        // The cells give no spans, and a missing span counts as 1.
        EXPECT_EQ(1u, cell->GetColSpan());
        EXPECT_EQ(1u, cell->GetRowSpan());
        paragraph = cell->GetParagraph(0);
        ASSERT_NE(nullptr, paragraph);
    }
    EXPECT_EQ(L"deep", std::wstring(paragraph->Name->GetBuffer()));
    EXPECT_EQ(nullptr, paragraph->FlowTable);

    // A caption's paragraph takes no table.
    StructureDocument caption(kV13);
    ASSERT_EQ(0, caption.ReadStructure(StructureWith(
                     "<Paragraph><Table ColCount=\"2\"><Caption Position=\"After\"><Paragraph>"
                     "<Table ColCount=\"1\"/></Paragraph></Caption></Table></Paragraph>")));
    // Only the inner table is refused. The outer table, its caption and the caption's paragraph
    // all stay, as the checks below show.
    EXPECT_TRUE(HasCode(caption.TakeCodes(), 1003));
    CXPLFlowTable* table = TableOf(caption.Parser.Paragraphs.at(0));
    ASSERT_NE(nullptr, table);
    ASSERT_NE(nullptr, table->GetCaption());
    EXPECT_EQ(1, table->GetCaption()->GetPosition());
    ASSERT_NE(nullptr, table->GetCaption()->GetParagraph());
    EXPECT_EQ(nullptr, table->GetCaption()->GetParagraph()->FlowTable);
}

// Reads a table with two ColInfo elements and returns the column indexes of the first. The result
// -99 stands for a table that did not load; no expected index list contains it.
std::vector<int32_t> ColumnsOf(const std::string& colCount, const std::string& index)
{
    StructureDocument doc(kV13);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_EQ(0, doc.ReadStructure(StructureWith("<Paragraph><Table ColCount=\"" + colCount + "\"><ColInfo Index=\"" +
                                                 index + "\"/><ColInfo/></Table></Paragraph>")));
    CXPLFlowTable* table = TableOf(doc.Parser.Paragraphs.at(0));
    if (table == nullptr)
        return {-99};
    // The second ColInfo has no attributes, so each call also checks the defaults: no indexes and
    // a width ratio of 1.
    __XEK_FLOWTABLE_COLINFO second;
    EXPECT_EQ(0, table->GetColInfo(1, &second));
    EXPECT_EQ(0u, second.IndexCount);
    EXPECT_EQ(1.0, second.WidthRatio);
    __XEK_FLOWTABLE_COLINFO first;
    EXPECT_EQ(0, table->GetColInfo(0, &first));
    // The indexes are copied into a vector because both the document and the local record end with
    // this function.
    return std::vector<int32_t>(first.Indexes, first.Indexes + first.IndexCount);
}

TEST(StructureParts, ColumnIndexesReadRangesWithinTheColumnCount)
{
    // A range may run backwards: 3-1 gives 1, 2, 3. Ranges open at one end, -2 and 7-, give
    // nothing, so 5 is the one other value.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 5}), ColumnsOf("8", "[3-1 5 -2 7-]"));
    // Nine columns are numbered 0 to 8, so 8-6 gives 6, 7, 8 in full; with eight columns, as in
    // the next check, the 8 falls away.
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4, 5, 6, 7, 8}), ColumnsOf("9", "[1 3-5 8-6]"));
    // A range gives only the table's columns; single values stay as read.
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4, 5, 6, 7}), ColumnsOf("8", "[1 3-5 8-6]"));
    // The single value 12 stays though the table has two columns. 1--5 is the range between 1 and
    // -5, of which columns 0 and 1 exist.
    EXPECT_EQ((std::vector<int32_t>{12, 0, 1}), ColumnsOf("2", "[12 1--5]"));
    EXPECT_EQ((std::vector<int32_t>{}), ColumnsOf("8", "[-2 4-]"));
    // The range has to be cut to the column count before it is expanded. Walking two billion
    // values first would give the same list but overrun the time limit.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), ColumnsOf("3", "[0-2000000000]"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // More columns than a table may have fail the table.
    EXPECT_EQ((std::vector<int32_t>{-99}), ColumnsOf("1025", "[0]"));
    // 1024 columns is the largest count that loads; with 1025 the paragraph has no table and the
    // helper answers -99.
    EXPECT_EQ((std::vector<int32_t>{0}), ColumnsOf("1024", "[0]"));
}

TEST(StructureParts, RowGroupsComeOutHeaderBodyFooterKeepingFileOrderWithinAType)
{
    StructureDocument doc(kV13);
    ASSERT_EQ(0, doc.ReadStructure(StructureWith(
                     "<Paragraph><Table ColCount=\"1\"><RowGroup Type=\"Footer\"><Row StyleID=\"4\"/></RowGroup>"
                     "<RowGroup><Row StyleID=\"2\"/><Row StyleID=\"3\"/></RowGroup>"
                     "<RowGroup Type=\"Header\" Repeat=\"true\"><Row StyleID=\"1\"/></RowGroup>"
                     "<RowGroup Type=\"Body\"><Row StyleID=\"5\"/></RowGroup></Table></Paragraph>")));
    CXPLFlowTable* table = TableOf(doc.Parser.Paragraphs.at(0));
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(4u, table->GetRowGroupCount());
    std::vector<int32_t> types;
    for (uint32_t i = 0; i < 4; ++i)
        types.push_back(table->GetRowGroup(i)->GetRowType());
    // Header, Body and Footer are stored as 0, 1 and 2, which is also the output order. The group
    // without a type counts as Body, hence two entries of 1.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 2}), types);
    EXPECT_TRUE(table->GetRowGroup(0)->IsRepeat());
    EXPECT_FALSE(table->GetRowGroup(1)->IsRepeat());
    // Rows counted across the groups, in their order.
    EXPECT_EQ(5u, table->GetRowTotal());
    std::vector<int64_t> styles;
    for (uint32_t i = 0; i < 5; ++i)
        styles.push_back(table->GetRowAt(i)->GetStyleID());
    // The header row 1 comes first, then rows 2 and 3 of the first body group, row 5 of the
    // second, and the footer row 4, which stood first in the file.
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 5, 4}), styles);
    // An index equal to the row total gives null.
    EXPECT_EQ(nullptr, table->GetRowAt(5));
}

TEST(StructureParts, ManyRowGroupsOfOneTypeKeepTheirFileOrder)
{
    // Enough groups that an unstable sort would reorder those of one type.
    static const char* const kTypes[] = {"Footer", "Body", "Header"};
    std::string groups;
    // As 7 leaves 1 when divided by 3, the types cycle Footer, Body, Header, twenty groups of
    // each. The StyleID records the group's place in the file.
    for (int i = 0; i < 60; ++i)
        groups += std::string("<RowGroup Type=\"") + kTypes[(i * 7) % 3] + "\"><Row StyleID=\"" +
                  std::to_string(i) + "\"/></RowGroup>";
    StructureDocument doc(kV13);
    ASSERT_EQ(0, doc.ReadStructure(StructureWith("<Paragraph><Table ColCount=\"1\">" + groups + "</Table></Paragraph>")));
    CXPLFlowTable* table = TableOf(doc.Parser.Paragraphs.at(0));
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(60u, table->GetRowTotal());
    for (uint32_t i = 1; i < 60; ++i) {
        const CXPLFlowTableRowGroup* before = table->GetRowGroup(i - 1);
        const CXPLFlowTableRowGroup* group = table->GetRowGroup(i);
        // Comparing neighbours is enough: types may never fall, and within one type the file
        // positions must rise, as 2, 5, 8 for the headers.
        ASSERT_LE(before->Type, group->Type);
        if (before->Type == group->Type) {
            EXPECT_LT(before->Rows[0]->StyleID, group->Rows[0]->StyleID) << i;
        }
    }
}

TEST(StructureParts, CellComponentsKeepTheirOrderAndValuesAsRead)
{
    StructureDocument doc(kV13);
    ASSERT_EQ(0, doc.ReadStructure(StructureWith(
                     "<Paragraph><Table ColCount=\"2\" StyleID=\"6\" CellSpacing=\"1.5\"><RowGroup><Row><Cell "
                     "ColSpan=\"2\" RowSpan=\"3\"><Marker Type=\"NewLine\" Value=\"5\"/>"
                     "<RefPageObj PageID=\"2\" RefIDList=\"3 7\" StyleID=\"9\"/><Marker Type=\"Tab\" Value=\"1\"/>"
                     "<RefPageObj PageID=\"2\"/></Cell></Row></RowGroup></Table></Paragraph>")));
    // The second RefPageObj has no RefIDList. That leaves 1009, the code a marker without a value
    // also leaves, and the object is dropped, so three of the four components remain.
    EXPECT_TRUE(HasCode(doc.TakeCodes(), 1009));
    CXPLFlowTable* table = TableOf(doc.Parser.Paragraphs.at(0));
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(6, table->GetStyleID());
    EXPECT_EQ(2u, table->GetColCount());
    EXPECT_EQ(1.5, table->GetCellSpacing());
    CXPLFlowTableCell* cell = table->GetRowAt(0)->GetCell(0);
    EXPECT_EQ(2u, cell->GetColSpan());
    EXPECT_EQ(3u, cell->GetRowSpan());
    ASSERT_EQ(3u, cell->GetComponentCount());
    int32_t type = -1;
    int32_t value = -1;
    EXPECT_EQ(0, cell->GetComponent(0)->GetMarker(&type, &value));
    // In a cell a new line of value 5 is kept as read, whereas a fragment refuses one of value 2
    // with 1192.
    EXPECT_EQ(3, type);
    EXPECT_EQ(5, value);
    __XEK_FLOWTABLE_REFOBJ reference;
    // Asking a marker for a reference fails with its own code, and the record's ID count is 0
    // afterwards.
    EXPECT_EQ(kXPLFlowTableNotReference, cell->GetComponent(0)->GetReference(&reference));
    EXPECT_EQ(0, reference.RefIDCount);
    ASSERT_EQ(0, cell->GetComponent(1)->GetReference(&reference));
    EXPECT_EQ(9, reference.StyleID);
    EXPECT_EQ(2, reference.PageID);
    ASSERT_EQ(2u, reference.RefIDCount);
    EXPECT_EQ(7, reference.RefIDs[1]);
    // Reset so that the check after the failed call can show that GetMarker left the variable
    // alone.
    type = -1;
    EXPECT_EQ(kXPLFlowTableNotMarker, cell->GetComponent(1)->GetMarker(&type, &value));
    EXPECT_EQ(-1, type);
    EXPECT_TRUE(cell->GetComponent(2)->IsMarker());
    EXPECT_EQ(nullptr, cell->GetComponent(3));
    __XEK_FLOWTABLE_COLINFO info;
    // A value that is not the default, to show that a failed call does not write to the record.
    info.WidthRatio = 7;
    EXPECT_EQ(kXPLFlowTableNoColInfo, table->GetColInfo(0, &info));
    EXPECT_EQ(7, info.WidthRatio);
}

TEST(StructureParts, TheKitFacesAnswerTheirIdentifiers)
{
    CXPLFlowTable table;
    EXPECT_EQ(static_cast<void*>(&table), table.QueryInterface(0));
    // QueryInterface returns a void pointer, so this cast is right only if the table was converted
    // to the face before it became void. The comparison below would catch a missing conversion,
    // which matters when the face is not at the start of the object.
    auto* face = static_cast<IXEKFlowTable*>(table.QueryInterface(38));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(static_cast<IXEKFlowTable*>(&table), face);
    // Identifier 0 leads back from the face to the whole table.
    EXPECT_EQ(&table, face->QueryInterface(0));
    // The editor is made on request (a table without owner grants it).
    EXPECT_NE(nullptr, table.QueryInterface(126));
    EXPECT_NE(nullptr, table.GetEditor());
    // A table with no row groups answers UINT32_MAX and not 0, so the total must not be used as a
    // loop bound unchecked.
    EXPECT_EQ(UINT32_MAX, table.GetRowTotal());
    CXPLFlowTableCellComponent component;
    EXPECT_NE(nullptr, component.QueryInterface(43));
    EXPECT_NE(nullptr, component.QueryInterface(131));
    // Released through its kit face, a table frees its tree.
    auto* owned = new CXPLFlowTable();
    owned->RowGroups.push_back(new CXPLFlowTableRowGroup());
    // Deleting through the face depends on a virtual destructor to reach the table. The row group
    // is not deleted here because the table owns it.
    delete static_cast<IXEKFlowTable*>(owned);
}

// ---- Style table ------------------------------------------------------------

std::string StyleTableWith(const std::string& styles) { return "<StyleTable>" + styles + "</StyleTable>"; }

// Reads five styles at once: the first carries colour, fonts and margin, the second a base and a
// block, the third and fourth bases that cannot be resolved, the fifth a colour given as text
// alone.
TEST(StyleTablePart, StylesCompleteTheirBaseColourAndBlock)
{
    StructureDocument doc(kV13);
    ASSERT_EQ(0, doc.ReadStyles(StyleTableWith(
                     "<PieceStyle ID=\"1\" Name=\"body\" Type=\"Heading\">"
                     "<Text><Color Value=\"[R 255 0 0]\">[R 0 0 255]</Color><Align>Justify</Align>"
                     "<Indent>2</Indent></Text><Font><Name>Serif</Name><Size>12</Size><Encoding>UCS-2</Encoding>"
                     "<Weight>Bold</Weight></Font><Font><Name>Sans</Name><Size>9</Size><Encoding>GBK</Encoding>"
                     "</Font><Margin><Left>3</Left></Margin></PieceStyle>"
                     "<PieceStyle ID=\"2\" Base=\"1\"><Background><BgColor>[R 1 2 3]</BgColor></Background>"
                     "<Block WidthOp=\"1 2\"><Background><BgImage>Images/bg.png</BgImage></Background>"
                     "<Border LineWidth=\"0.5\"><Left Type=\"Dash\"/></Border><Container HAlign=\"Center\">"
                     "<Padding><Left>1</Left><Right>2</Right><Top>3</Top><Bottom>4</Bottom></Padding>"
                     "</Container></Block></PieceStyle>"
                     "<PieceStyle ID=\"3\" Base=\"4\"/><PieceStyle ID=\"4\" Base=\"4\"/>"
                     "<PieceStyle ID=\"5\"><Text><Color>[R 0 9 0]</Color></Text></PieceStyle>")));
    const std::vector<int64_t> codes = doc.TakeCodes();
    EXPECT_TRUE(HasCode(codes, 1006));
    // Styles 3 and 4 stay in the table although their bases come to nothing.
    ASSERT_EQ(5u, doc.Styles.PieceStyles.size());

    const CXPLPieceStyle* body = doc.Styles.FindStyle(1);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(&doc.Styles, body->Owner);
    EXPECT_EQ(L"body", std::wstring(body->Name->GetBuffer()));
    ASSERT_NE(nullptr, body->Text);
    // Once the style is complete the colour is found in Color, and the holder used while reading
    // is null.
    EXPECT_EQ(nullptr, body->Text->ColorData);
    ASSERT_NE(nullptr, body->Text->Color);
    // The colour of @Value wins over the text.
    XMLSAXValue redText{};
    // The expected colour goes through the text converter, so the test does not depend on how a
    // colour is packed.
    redText.type = XMLSAXValue::kText;
    redText.text = L"[R 255 0 0]";
    __DK_COLOR red;
    ASSERT_EQ(0, XPLConvertText(&red, redText));
    EXPECT_EQ(red.argb, body->Text->Color->argb);
    // Both fonts are kept; GetTextFont answers with one of them, here Serif.
    ASSERT_EQ(2u, body->Fonts.size());
    EXPECT_EQ(L"Serif", std::wstring(body->GetTextFont()->Name.GetBuffer()));
    EXPECT_EQ(1, static_cast<int32_t>(body->GetTextFont()->Weight));
    // The 1.3 margin under the style moved into a new block.
    EXPECT_EQ(nullptr, body->Margin);
    ASSERT_NE(nullptr, body->Block);
    ASSERT_NE(nullptr, body->Block->Margin);
    EXPECT_EQ(3.0, *body->Block->Margin->Left);

    const CXPLPieceStyle* derived = doc.Styles.FindStyle(2);
    ASSERT_NE(nullptr, derived);
    // Base="1" is resolved to a pointer to the style itself, which works because style 1 was read
    // before style 2.
    EXPECT_EQ(body, derived->BaseStyle);
    // The block's own background wins; the other stays under the style.
    ASSERT_NE(nullptr, derived->Block->Background);
    // The two backgrounds are not merged: the block's has its image and no colour, although the
    // style's own has one.
    EXPECT_EQ(nullptr, derived->Block->Background->BgColor);
    ASSERT_NE(nullptr, derived->Block->Background->BgImage);
    // The image name is taken relative to the style table's folder, /Doc_1/Styles.
    EXPECT_EQ(L"/Doc_1/Styles/Images/bg.png", std::wstring(derived->Block->Background->BgImage->GetPath().GetBuffer()));
    // The image's owner is the style, not the block or the background that holds it.
    EXPECT_EQ(derived, derived->Block->Background->BgImage->Owner);
    ASSERT_NE(nullptr, derived->Background);
    ASSERT_NE(nullptr, derived->Block->Border);
    EXPECT_EQ(0.5, *derived->Block->Border->LineWidth);
    ASSERT_NE(nullptr, derived->Block->Border->Left);
    ASSERT_NE(nullptr, derived->Block->Container);
    ASSERT_NE(nullptr, derived->Block->Container->Padding);
    EXPECT_EQ(4.0, *derived->Block->Container->Padding->Bottom);

    // A base read later, or the style itself, gives no base.
    EXPECT_EQ(nullptr, doc.Styles.FindStyle(3)->BaseStyle);
    // Style 4 names itself. Leaving the base null keeps a walk along the bases from running in a
    // circle.
    EXPECT_EQ(nullptr, doc.Styles.FindStyle(4)->BaseStyle);
    // Without a Value attribute the element's text gives the colour.
    ASSERT_NE(nullptr, doc.Styles.FindStyle(5)->Text->Color);
}

TEST(StyleTablePart, BlocksAreUnknownBeforeVersion13)
{
    StructureDocument doc(kV12);
    ASSERT_EQ(0, doc.ReadStyles(StyleTableWith("<PieceStyle ID=\"1\"><Block/><Margin><Top>2</Top></Margin>"
                                               "</PieceStyle>")));
    const std::vector<int64_t> codes = doc.TakeCodes();
    EXPECT_TRUE(HasCode(codes, 1003));
    // In 1.2 a margin directly under the style is the normal form, so it leaves no 1006.
    EXPECT_FALSE(HasCode(codes, 1006));
    ASSERT_EQ(1u, doc.Styles.PieceStyles.size());
    // The Block element was refused with 1003, yet a block exists: it was made to take in the
    // margin, so readers find margins in one place whatever the version.
    ASSERT_NE(nullptr, doc.Styles.PieceStyles[0]->Block);
    EXPECT_NE(nullptr, doc.Styles.PieceStyles[0]->Block->Margin);
}

}  // namespace
