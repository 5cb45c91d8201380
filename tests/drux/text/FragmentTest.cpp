// Fragments and their components: the markers' pieces as read from a
// druxgen fragment, the paragraph end, the shared position mapping over a
// component's position records, the fragment's and the marker's editors
// (moves, removal from the page's piece manager, writing, copying).
#include <gtest/gtest.h>

#include "../pages/PageTestSupport.h"
#include "StructureTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/XPLPagePieceManager.h"
#include "drux/reflow/XPLDispPiece.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using structuretest::HasCode;
using structuretest::StructureDocument;
using structuretest::StructureWith;

// The 0x101 and 0x102 values sit on either side of the point where the writer begins to emit ruby
// groups; the writing test uses both and relies on that difference.
constexpr int32_t kFragmentV11 = 0x101;
constexpr int32_t kFragmentV12 = 0x102;
constexpr int32_t kFragmentV13 = 0x103;

// Wraps the fragment in a paragraph and serializes it, so the result can be passed as the
// paragraph text of ReadOneFragment. The search is for the tag's opening without a closing
// bracket, so attributes on the paragraph don't matter; if it isn't found, the whole text is
// returned.
std::string FragmentSampleText(const druxgen::Element& fragment)
{
    druxgen::Element paragraph{L"Paragraph", {}, L"", {fragment}};
    druxgen::Bytes bytes;
    EXPECT_EQ("", druxgen::ElementPartBytes(paragraph, bytes));
    std::string text(bytes.begin(), bytes.end());
    // The paragraph alone, without the declaration the part writer adds.
    const size_t start = text.find("<Paragraph");
    return start == std::string::npos ? text : text.substr(start);
}

// The only fragment of the first paragraph read from the structure.
CXPLFragment* ReadOneFragment(StructureDocument& doc, const std::string& paragraph)
{
    // An EXPECT, because the ASSERT macros can't be used in a function that returns a value. A
    // failed read therefore goes on to the emptiness checks and ends in null, which callers must
    // test. The returned fragment is still held by the document's parser, so callers don't delete
    // it.
    EXPECT_EQ(0, doc.ReadStructure(StructureWith(paragraph)));
    if (doc.Parser.Paragraphs.empty() || doc.Parser.Paragraphs[0]->Fragments.empty())
        return nullptr;
    return doc.Parser.Paragraphs[0]->Fragments[0];
}

// Gives the text of a text piece and an empty string for other kinds, so a table row for a new
// line or a page break expects L"". The type check must come before the downcast.
std::wstring PieceText(const CXPLDispPiece* piece)
{
    if (piece->GetType() != kXPLDispText)
        return L"";
    const CUnicodeString& text = static_cast<const CXPLDispTextPiece*>(piece)->Text;
    return std::wstring(text.GetBuffer(), text.GetLength());
}

// Frees the pieces that the build and append calls leave in the list as raw pointers, also when an
// ASSERT returns from the test early. It must not be copied: both copies would delete the same
// pieces.
struct OwnedPieces {
    ~OwnedPieces()
    {
        for (CXPLDispPiece* piece : List)
            delete piece;
    }
    std::vector<CXPLDispPiece*> List;
};

TEST(FragmentMarkers, EveryTypeBuildsItsPieceAndRefusedValuesAreDropped)
{
    StructureDocument doc(kFragmentV13);
    CXPLFragment* fragment = ReadOneFragment(doc, FragmentSampleText(druxgen::MarkerSampleFragment(L"1")));
    ASSERT_NE(nullptr, fragment);
    // NewLine 2 and -1 are refused with 1192; the unknown type goes silently.
    const std::vector<int64_t> codes = doc.TakeCodes();
    // Only this code is counted; other entries in the list don't fail the test.
    EXPECT_EQ(2, std::count(codes.begin(), codes.end(), int64_t(kXPLMarkerBadValue)));
    ASSERT_EQ(6u, fragment->Components.size());

    OwnedPieces pieces;
    fragment->BuildDispPieces(pieces.List, 1, nullptr, false);
    struct Expected {
        // Compared with the component's PieceCount after the build. With 0 the rest of the row
        // isn't looked at.
        int32_t Count;
        int32_t Type;
        std::wstring Text;
        int Hard;
        int32_t BreakKind;
    };
    const Expected expected[] = {
        {1, kXPLDispText, L"   ", 0, 0},     // Space 3
        {0, 0, L"", 0, 0},                   // Space 0: nothing
        {1, kXPLDispText, L"\t", 0, 0},      // Tab 5: one tab
        {1, kXPLDispNewLine, L"", 0, 0},     // NewLine 1: a soft new line
        {1, kXPLDispText, L"\n", 1, 1},      // NewParagraph 0: a first paragraph end
        {1, kXPLDispPageBreak, L"", 0, 0},   // NewPage
    };
    // Index into the pieces, kept apart from the component index because a component may build
    // nothing: Space 0 is component 1, so the Tab, component 2, owns piece 1.
    size_t at = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CXPLFragmentComponent* component = fragment->Components[i];
        EXPECT_EQ(kXPLComponentMarker, component->GetComponentKind());
        // An ASSERT, since after a wrong count the later rows would be compared with the wrong
        // pieces.
        ASSERT_EQ(expected[i].Count, component->PieceCount);
        if (expected[i].Count == 0)
            continue;
        ASSERT_LT(at, pieces.List.size());
        const CXPLDispPiece* piece = pieces.List[at++];
        EXPECT_EQ(expected[i].Type, piece->GetType());
        EXPECT_EQ(expected[i].Text, PieceText(piece));
        EXPECT_EQ(expected[i].Hard, piece->Hard);
        EXPECT_EQ(expected[i].BreakKind, piece->GetBreakKind());
    }
    // Catches pieces that no component accounts for.
    EXPECT_EQ(at, pieces.List.size());
    // The components' counts added up: 1 + 0 + 1 + 1 + 1 + 1. The Space 0 that built nothing
    // doesn't keep the fragment from being complete.
    EXPECT_EQ(5, fragment->GetPieceCount());
    EXPECT_TRUE(fragment->IsComplete());
}

// Walks between the interfaces of one fragment and one marker, and checks that going there and
// back yields the same pointer and that changes made through an editor show on the reading side.
TEST(FragmentMarkers, TheKitFacesAnswerTheirIdentifiers)
{
    CXPLFragment fragment;
    auto* fragmentFace = static_cast<IXEKFragment*>(fragment.QueryInterface(kXEKIIDFragment));
    ASSERT_NE(nullptr, fragmentFace);
    auto* editorFace = static_cast<IXEKFragmentEditor*>(fragment.QueryInterface(kXEKIIDFragmentEditor));
    ASSERT_NE(nullptr, editorFace);
    EXPECT_EQ(fragmentFace, editorFace->QueryInterface(kXEKIIDFragment));
    EXPECT_EQ(nullptr, fragmentFace->GetName());
    EXPECT_EQ(0, editorFace->SetName(L"f"));
    EXPECT_EQ(std::wstring(L"f"), fragmentFace->GetName());
    // Setting an empty name removes it: the getter answers null again, as before any name was set,
    // not an empty string.
    EXPECT_EQ(0, editorFace->SetName(L""));
    EXPECT_EQ(nullptr, fragmentFace->GetName());

    IXEKMarker* marker = nullptr;
    // A position past the end is accepted: 7 in an empty fragment puts the marker at index 0.
    ASSERT_EQ(0, editorFace->InsertMarker(7, &marker));
    ASSERT_NE(nullptr, marker);
    ASSERT_EQ(1u, fragmentFace->GetComponentCount());
    // An index equal to the count answers null.
    EXPECT_EQ(nullptr, fragmentFace->GetComponent(1));
    IXEKFragmentComp* component = fragmentFace->GetComponent(0);
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(kXPLComponentMarker, component->GetComponentKind());
    EXPECT_EQ(marker, component->QueryInterface(kXEKIIDMarker));
    EXPECT_EQ(component, marker->QueryInterface(kXEKIIDFragmentComp));
    // The self identifier leads from the interface to the implementing object, where the owner set
    // by the insertion can be seen.
    EXPECT_EQ(&fragment, static_cast<CXPLFragmentComponent*>(component->QueryInterface(kXEKSelf))->Owner);
    // A new marker makes nothing until it has a type.
    std::vector<CXPLDispPiece*> none;
    fragment.BuildDispPieces(none, 1, nullptr, false);
    EXPECT_TRUE(none.empty());
    auto* markerEditor = static_cast<IXEKMarkerEditor*>(marker->QueryInterface(kXEKIIDMarkerEditor));
    ASSERT_NE(nullptr, markerEditor);
    EXPECT_EQ(marker, markerEditor->QueryInterface(kXEKIIDMarker));
    EXPECT_EQ(0, markerEditor->SetMarkerType(kXPLMarkerTab));
    EXPECT_EQ(0, markerEditor->SetValue(1));
    EXPECT_EQ(kXPLMarkerTab, marker->GetMarkerType());
    EXPECT_EQ(1, marker->GetValue());
    OwnedPieces tab;
    // The second build sees the type and value set since the first one, so the pieces come from
    // the marker's current state.
    fragment.BuildDispPieces(tab.List, 1, nullptr, false);
    ASSERT_EQ(1u, tab.List.size());
    EXPECT_EQ(L"\t", PieceText(tab.List[0]));
    EXPECT_TRUE(fragment.IsModified());
}

// ---- Paragraph end ------------------------------------------------------------

TEST(FragmentParagraphEnd, FollowsTheLastPieceUnlessItEndsThePageATableOrAFreePicture)
{
    struct Case {
        const char* Name;
        int32_t LastType;  // -1: an empty list
        // Stored on the piece for pictures only; the 1 in the other rows is never used.
        int32_t Wrapping;
        bool Appended;
    };
    const Case cases[] = {
        {"empty list", -1, 1, true},
        {"after text", kXPLDispText, 1, true},
        {"after a picture wrapped around", kXPLDispImage, 0, false},
        {"after a picture alone", kXPLDispImage, 1, false},
        {"after a picture that follows the text", kXPLDispImage, 2, true},
        {"after a page break", kXPLDispPageBreak, 1, false},
        {"after a table", kXPLDispTable, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CXPLFragment fragment;
        // The component is needed, as a fragment without any appends no end. This marker is never
        // built, so its PieceCount can only change through the appended end.
        auto* marker = new CXPLMarker();
        marker->Type = XEK_MARKER_TYPE(kXPLMarkerSpace);
        marker->Value = 0;
        fragment.Components.push_back(marker);
        OwnedPieces pieces;
        switch (c.LastType) {
        case kXPLDispText:
            pieces.List.push_back(new CXPLDispTextPiece(CUnicodeString(L"a"), 0, 0));
            break;
        case kXPLDispImage:
            pieces.List.push_back(new CXPLDispImagePiece(0, static_cast<const CXPLGraphicRef*>(nullptr)));
            pieces.List.back()->Wrapping = c.Wrapping;
            break;
        case kXPLDispPageBreak:
            pieces.List.push_back(new CXPLDispPageBreak());
            break;
        case kXPLDispTable:
            pieces.List.push_back(new CXPLDispTablePiece(nullptr));
            break;
        default:
            break;
        }
        // The rule looks at the last piece already in the list, so the size is taken before the
        // call and the growth is compared with it.
        const size_t before = pieces.List.size();
        fragment.AppendParagraphEnd(pieces.List);
        ASSERT_EQ(before + (c.Appended ? 1 : 0), pieces.List.size());
        // The appended end is credited to the fragment's component: after a text piece the list
        // grows from 1 to 2 and the marker's count from 0 to 1.
        EXPECT_EQ(c.Appended ? 1 : 0, marker->PieceCount);
        if (c.Appended) {
            EXPECT_EQ(L"\n", PieceText(pieces.List.back()));
            // An implied end differs here from the one a NewParagraph marker builds: both have
            // break kind 1, but the marker's has Hard 1.
            EXPECT_EQ(0, pieces.List.back()->Hard);
            EXPECT_EQ(1, pieces.List.back()->GetBreakKind());
        }
    }
    // A fragment without components ends nothing.
    CXPLFragment empty;
    // The list is empty here as in the first case above, where an end was appended; the lack of
    // components makes the difference.
    std::vector<CXPLDispPiece*> none;
    empty.AppendParagraphEnd(none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(0, empty.GetPieceCount());
    EXPECT_TRUE(empty.IsComplete());
}

// ---- Positions ------------------------------------------------------------------

// A component whose pieces are one text piece with the given position
// records, one per character.
class RecordedComponent : public CXPLFragmentComponent {
public:
    explicit RecordedComponent(std::vector<XPLDispSourceRef> records) : Records(std::move(records)) {}

    // Stands in for a real component's build. The list of records may be null when a caller wants
    // the pieces alone; both lists are appended to, never cleared, and the new piece belongs to
    // the caller.
    void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t, CXPLPage*, bool,
                         std::vector<XPLDispSourceRef>* positions) override
    {
        ++Builds;
        // One character per record, so a character's index in the piece is also its record's
        // index.
        pieces.push_back(new CXPLDispTextPiece(CUnicodeString(std::wstring(Records.size(), L'x').c_str()), 0, 0));
        if (positions != nullptr)
            positions->insert(positions->end(), Records.begin(), Records.end());
    }

    std::vector<XPLDispSourceRef> Records;
    int Builds = 0;
};

// The search keeps to the first unbroken run of the unit. Record 5 is unit 7 again, after unit 8,
// and no case reaches it: {7, 4, 0} ends at 3, the last record before unit 8.
TEST(FragmentPositions, FindPositionFollowsTheRunOfTheUnitAndItsCode)
{
    // Unit 7 with codes 0 and 1 of two characters each, then unit 8.
    RecordedComponent component({{7, 0, 0}, {7, 0, 1}, {7, 1, 0}, {7, 1, 1}, {8, 0, 0}, {7, 0, 0}});
    struct Case {
        const char* Name;
        // Unit, code and sub-position, which the record holds as UnitID, Line and Offset. For {7,
        // 0, 5} code 0 covers records 0 and 1 without a sub-position 5, so the answer is 2, where
        // code 1 begins.
        XPLDispSourceRef Position;
        bool Found;
        uint32_t Index;
    };
    const Case cases[] = {
        {"a unit not held", {9, 0, 0}, false, 0},
        {"the character itself", {7, 1, 1}, true, 3},
        {"the first record of the unit", {7, 0, 0}, true, 0},
        {"a code without the sub-position: the first record after its run", {7, 0, 5}, true, 2},
        {"the last code without the sub-position: its last record", {7, 1, 9}, true, 3},
        {"a code the unit lacks: its last record before another unit", {7, 4, 0}, true, 3},
        {"the second unit", {8, 0, 0}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A value no case expects, so the first case proves that a failed search sets the index to
        // 0 and doesn't leave it alone.
        uint32_t index = 77;
        EXPECT_EQ(c.Found, component.FindPosition(nullptr, false, c.Position, index));
        EXPECT_EQ(c.Index, index);
    }
    // Every mapping built its pieces anew (and gave them back).
    EXPECT_EQ(static_cast<int>(std::size(cases)), component.Builds);
}

TEST(FragmentPositions, GetPositionTakesTheLastRecordPastTheEnd)
{
    RecordedComponent component({{7, 0, 0}, {7, 0, 1}, {8, 2, 3}});
    XPLDispSourceRef position{};
    ASSERT_TRUE(component.GetPosition(nullptr, false, 1, position));
    EXPECT_EQ(7, position.UnitID);
    EXPECT_EQ(1, position.Offset);
    // The largest index is brought down to the last of the three records, {8, 2, 3}, and the call
    // still succeeds.
    ASSERT_TRUE(component.GetPosition(nullptr, false, 0xFFFFFFFFu, position));
    EXPECT_EQ(8, position.UnitID);
    EXPECT_EQ(2, position.Line);
    EXPECT_EQ(3, position.Offset);

    RecordedComponent empty({});
    // Recognizable values: a failed GetPosition leaves the caller's position as it was, whereas a
    // failed FindPosition, below, overwrites its index with 0.
    position = {5, 5, 5};
    EXPECT_FALSE(empty.GetPosition(nullptr, false, 0, position));
    EXPECT_EQ(5, position.UnitID);
    uint32_t index = 9;
    EXPECT_FALSE(empty.FindPosition(nullptr, false, {5, 0, 0}, index));
    EXPECT_EQ(0u, index);

    // Collecting records the count of the pieces the build appended.
    std::vector<CXPLDispPiece*> pieces{new CXPLDispPageBreak()};
    // The list already holds a page break, so it ends with two pieces while PieceCount is 1: the
    // growth is recorded, not the list's size.
    component.CollectDispPieces(pieces, 1, nullptr, false);
    EXPECT_EQ(1, component.PieceCount);
    for (CXPLDispPiece* piece : pieces)
        delete piece;

    // A marker maps nothing.
    CXPLMarker marker;
    EXPECT_FALSE(marker.GetPosition(nullptr, false, 0, position));
    EXPECT_FALSE(marker.FindPosition(nullptr, false, {7, 0, 0}, index));
}

// ---- Editor ---------------------------------------------------------------------------

// A fragment of the page with markers of the given spaces (Space n each).
std::unique_ptr<CXPLFragment> MarkerFragment(long pageID, std::vector<int> spaces)
{
    auto fragment = std::make_unique<CXPLFragment>();
    fragment->PageID = pageID;
    for (int count : spaces) {
        auto* marker = new CXPLMarker();
        marker->Type = XEK_MARKER_TYPE(kXPLMarkerSpace);
        marker->Value = count;
        // Components are pushed straight into the list here, without the editor's insertion, so
        // the owner has to be set by hand.
        marker->SetOwner(fragment.get());
        fragment->Components.push_back(marker);
    }
    return fragment;
}

// Shows a fragment's order as numbers. Any marker gives its value, whatever its type, and -1
// stands for the other component kinds, which must not be cast to a marker.
std::vector<int> SpacesOf(const CXPLFragment& fragment)
{
    std::vector<int> values;
    for (const CXPLFragmentComponent* component : fragment.Components)
        values.push_back(component->GetComponentKind() == kXPLComponentMarker
                             ? static_cast<const CXPLMarker*>(component)->Value
                             : -1);
    return values;
}

// The callers use the editor without deleting it.
CXPLFragmentEditor* FragmentEditorOf(CXPLFragment& fragment)
{
    return static_cast<CXPLFragmentEditor*>(fragment.GetEditor());
}

TEST(FragmentEditor, MovesKeepOrderAndStayOnOnePage)
{
    auto fragment = MarkerFragment(1, {1, 2, 3});
    CXPLFragmentEditor* editor = FragmentEditorOf(*fragment);
    ASSERT_NE(nullptr, editor);
    // Moving a component to its own place is refused with 5, as is a target past the last index
    // below; neither changes the order.
    EXPECT_EQ(5, editor->MoveComponent(1, 1));
    EXPECT_EQ(5, editor->MoveComponent(0, 3));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SpacesOf(*fragment));
    // The target is the index the component has afterwards: 1 is taken out, leaving {2, 3}, and
    // put back at index 2, giving {2, 3, 1}.
    EXPECT_EQ(0, editor->MoveComponent(0, 2));
    EXPECT_EQ((std::vector<int>{2, 3, 1}), SpacesOf(*fragment));
    EXPECT_EQ(0, editor->MoveComponent(2, 0));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SpacesOf(*fragment));
    auto empty = MarkerFragment(1, {});
    EXPECT_EQ(kXPLFragmentNoComponents, FragmentEditorOf(*empty)->MoveComponent(0, 1));

    // Another page: neither fragment changes.
    auto other = MarkerFragment(2, {9});
    // The arguments are the target index here, the source fragment and the index in that source.
    EXPECT_EQ(kXPLFragmentOtherPage, editor->MoveComponentFrom(0, other.get(), 0));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SpacesOf(*fragment));
    EXPECT_EQ((std::vector<int>{9}), SpacesOf(*other));
    EXPECT_EQ(5, editor->MoveComponentFrom(0, nullptr, 0));

    // The same page: the component changes hands, alive.
    auto same = MarkerFragment(1, {8, 9});
    // Kept from before the move, to show that the very same object ends up in the other fragment
    // and isn't replaced by a copy.
    CXPLFragmentComponent* moved = same->Components[1];
    // Index 2 is past the end of the source's two components, so the move is refused and both
    // fragments stay as they are.
    EXPECT_EQ(5, editor->MoveComponentFrom(0, same.get(), 2));
    EXPECT_EQ(0, editor->MoveComponentFrom(1, same.get(), 1));
    EXPECT_EQ((std::vector<int>{1, 9, 2, 3}), SpacesOf(*fragment));
    EXPECT_EQ((std::vector<int>{8}), SpacesOf(*same));
    EXPECT_EQ(fragment.get(), moved->Owner);

    // Taken out without destroying, the component lives on.
    std::unique_ptr<CXPLFragmentComponent> kept(fragment->Components[0]);
    // With false the caller has to free the component. The pointer is taken before the call,
    // because afterwards index 0 is a different component; with true it would be deleted twice.
    EXPECT_EQ(0, editor->RemoveComponentAt(0, false, nullptr));
    EXPECT_EQ((std::vector<int>{9, 2, 3}), SpacesOf(*fragment));
    // Index 3 is one past the last of the three remaining components. An empty fragment answers 1
    // instead of 5, as the next line shows.
    EXPECT_EQ(5, editor->RemoveComponent(3));
    EXPECT_EQ(1, FragmentEditorOf(*empty)->RemoveComponent(0));
}

// The fragment is built apart from the page, so the page is handed to the insertion and removal
// calls, which keep its piece manager in step with the fragment.
TEST(FragmentEditor, RemovingAPieceTakesItOutOfThePagesPieceManager)
{
    pagetest::FakeDocument doc;
    doc.Context->SetMaxUnitID(20);
    doc.PutResources(pagetest::PathsRes({{100, "R 0 0 10 10"}}));
    std::unique_ptr<CXPLPage> page = doc.Open(pagetest::PageXml(pagetest::Layer(pagetest::Block(7, pagetest::Ref(1, 100)))));
    ASSERT_EQ(0, page->Load(2));
    CXPLPagePieceManager* manager = page->GetPieceManager();
    ASSERT_NE(nullptr, manager);

    auto fragment = MarkerFragment(1, {1});
    CXPLFragmentEditor* editor = FragmentEditorOf(*fragment);
    CXPLPiece* piece = nullptr;
    // Inserting at 0 moves the marker to index 1, the index the first removal below uses.
    ASSERT_EQ(0, editor->InsertPieceOnPage(0, &piece, page.get()));
    ASSERT_NE(nullptr, piece);
    EXPECT_EQ(fragment.get(), piece->Owner);
    ASSERT_EQ(1u, manager->GetComponents().size());
    EXPECT_EQ(piece, manager->GetComponents()[0]);
    // A marker has nothing on the page; the piece leaves the manager.
    EXPECT_EQ(0, editor->RemoveComponentAt(1, true, page.get()));
    EXPECT_EQ(1u, manager->GetComponents().size());
    // This destroys the piece, so the manager must have dropped its pointer to it as well. The
    // local pointer is not to be used from here on.
    EXPECT_EQ(0, editor->RemoveComponentAt(0, true, page.get()));
    EXPECT_TRUE(manager->GetComponents().empty());
    EXPECT_TRUE(fragment->Components.empty());
}

// The editor writes only the attributes and children, so the element is opened and closed here. It
// is closed on failure too, and the editor's answer becomes the result's Code.
druxtest::WrittenXML WriteFragment(CXPLFragment& fragment, int32_t version)
{
    return druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Fragment", nullptr);
        const int rc = FragmentEditorOf(fragment)->Write(writer, 16, version);
        writer->EndElement(L"Fragment", nullptr);
        return rc;
    });
}

TEST(FragmentEditor, WritingFollowsTheVersionAndReadsBack)
{
    auto fragment = MarkerFragment(4, {2});
    auto* newPage = new CXPLMarker();
    newPage->Type = XEK_MARKER_TYPE(kXPLMarkerNewPage);
    newPage->Value = 1;
    // Placed between the two markers, so that leaving out the ruby group and the quote annotation
    // must bring the markers together without losing the second one.
    fragment->Components.push_back(new CXPLRubyGroup());
    fragment->Components.push_back(new CXPLQuoteAnnot());
    fragment->Components.push_back(newPage);
    // The angle brackets test both directions: they are escaped in the written attribute and come
    // back as themselves when read.
    fragment->Name = new CUnicodeString(L"f<1>");

    // Version 1.1 has no ruby groups and no quote annotations.
    const druxtest::WrittenXML v11 = WriteFragment(*fragment, kFragmentV11);
    EXPECT_EQ(0, v11.Code);
    EXPECT_EQ("<Fragment Name=\"f&lt;1&gt;\" PageID=\"4\"><Marker Type=\"Space\" Value=\"2\"/>"
              "<Marker Type=\"NewPage\" Value=\"1\"/></Fragment>",
              v11.Text);
    StructureDocument doc(kFragmentV11);
    CXPLFragment* read = ReadOneFragment(doc, "<Paragraph>" + v11.Text + "</Paragraph>");
    ASSERT_NE(nullptr, read);
    // Both components are markers, Space 2 and NewPage 1, so both values appear and there is no
    // -1.
    EXPECT_EQ((std::vector<int>{2, 1}), SpacesOf(*read));
    EXPECT_EQ(std::wstring(L"f<1>"), read->GetName());

    // From 1.2 the ruby group is written, and one without rubies cannot be:
    // the write fails with the group's code instead of dropping it.
    EXPECT_EQ(kXPLRubyWriteNoRubies, WriteFragment(*fragment, kFragmentV12).Code);

    // Page ID 0 cannot be written.
    auto nowhere = MarkerFragment(0, {1});
    EXPECT_EQ(kXPLFragmentNoPageID, WriteFragment(*nowhere, kFragmentV13).Code);
}

TEST(MarkerEditor, WritesWhatTheReaderTakes)
{
    struct Case {
        int32_t Type;
        int32_t Value;
        // What Write answers. The text beside it is what had been written by then, so the failing
        // rows also show how far the writer got: a refused type leaves no attribute, a refused
        // value leaves the type.
        int Code;
        const char* Text;
    };
    const Case cases[] = {
        {kXPLMarkerSpace, 0, 0, "<Marker Type=\"Space\" Value=\"0\"/>"},
        {kXPLMarkerTab, 3, 0, "<Marker Type=\"Tab\" Value=\"3\"/>"},
        {kXPLMarkerNewParagraph, 1, 0, "<Marker Type=\"NewParagraph\" Value=\"1\"/>"},
        // The value is refused after "Type" was written.
        {kXPLMarkerNewLine, 2, kXPLMarkerBadValue, "<Marker Type=\"NewLine\"/>"},
        {kXPLMarkerSpace, -4, kXPLMarkerBadValue, "<Marker Type=\"Space\"/>"},
        {0, 1, kXPLMarkerWriteNoType, "<Marker/>"},
        {6, 1, kXPLMarkerWriteNoType, "<Marker/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        CXPLMarker marker;
        auto* editor = static_cast<CXPLMarkerEditor*>(marker.GetEditor());
        ASSERT_NE(nullptr, editor);
        // The editor takes any value.
        EXPECT_EQ(0, editor->SetMarkerType(c.Type));
        EXPECT_EQ(0, editor->SetValue(c.Value));
        const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Marker", nullptr);
            const int rc = editor->Write(writer, 16, kFragmentV13);
            writer->EndElement(L"Marker", nullptr);
            return rc;
        });
        EXPECT_EQ(c.Code, written.Code);
        EXPECT_EQ(c.Text, written.Text);
    }
    CXPLMarker marker;
    // The null writer is answered with 5 although this marker has no type either, so the writer is
    // checked first.
    EXPECT_EQ(5, static_cast<CXPLMarkerEditor*>(marker.GetEditor())->Write(nullptr, 16, kFragmentV13));
}

TEST(FragmentEditor, ACopyTakesEveryComponentKindAndRemapsItsPage)
{
    auto fragment = MarkerFragment(4, {2});
    // Puts a component that isn't a marker in front of the Space marker; with the ruby group at
    // the end, the copy has to keep three kinds in order.
    fragment->Components.insert(fragment->Components.begin(), new CXPLQuoteAnnot());
    fragment->Components.push_back(new CXPLRubyGroup());
    fragment->Name = new CUnicodeString(L"n");
    // Declared before the copy and so destroyed after it, which matters because the copied
    // fragment and its components point to this context.
    CXPLDocContext target{CUnicodeString(L"")};
    // The caller owns the copy. Its components get the copy as their owner and the target as their
    // context, whatever the originals held.
    std::unique_ptr<CXPLFragment> copy(FragmentEditorOf(*fragment)->Copy(&target));
    ASSERT_NE(nullptr, copy);
    // The quote annotation and the ruby group are copied too.
    EXPECT_EQ((std::vector<int>{-1, 2, -1}), SpacesOf(*copy));
    EXPECT_EQ(kXPLComponentQuoteAnnot, copy->Components[0]->GetComponentKind());
    EXPECT_EQ(kXPLComponentRubyGroup, copy->Components[2]->GetComponentKind());
    for (const CXPLFragmentComponent* component : copy->Components) {
        EXPECT_EQ(copy.get(), component->Owner);
        EXPECT_EQ(&target, component->Context);
    }
    EXPECT_EQ(&target, copy->Context);
    // Copying alone keeps the page's number; changing it is the separate step at the end of the
    // test.
    EXPECT_EQ(4, copy->PageID);
    EXPECT_EQ(std::wstring(L"n"), copy->GetName());

    // Nothing to copy: none.
    auto empty = MarkerFragment(4, {});
    EXPECT_EQ(nullptr, FragmentEditorOf(*empty)->Copy(&target));

    // New numbers start after the given 10, so adding 4 yields 11. The mapping must be in the
    // table before RemapIDs, which then turns the copy's page 4 into 11.
    CXPLIDRemapTable table(10);
    EXPECT_EQ(11, table.Add(4));
    FragmentEditorOf(*copy)->RemapIDs(table);
    EXPECT_EQ(11, copy->PageID);
}

}  // namespace
