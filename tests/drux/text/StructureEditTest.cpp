// The editors of the logical structure: the index edge cases of pieces,
// reference-object lists, ruby groups, paragraphs, sections and stories;
// moves between parents, after which the old parent may go; the notices of
// a changed paragraph sequence; the page-range copies, renumbering and
// removals; the nesting bound of sections; the logical outline; and the
// font list of a document.
#include <gtest/gtest.h>

#include "StructuredBookSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/structure/XPLStory.h"
#include "render/FontManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using structuredbook::StructuredBook;

// An owner that refuses editing to everything below it.
class RefusingOwner : public CXPLObject {
public:
    // Any answer but -1 will do here: WalkOwners treats -1 as the one kind that a living owner
    // must not report.
    int32_t GetObjectKind() const override { return 0; }
    // Zero is the refusal. An object asks up its Owner chain before it hands out an editor, so one
    // owner answering 0 is enough to make the objects below it read-only.
    int RequestEdit(int, void*) override { return 0; }
};

// The cast is unchecked, so the caller must name the editor class that belongs to the object. A
// refused editor comes back as null and stays null through the cast, which is why some tests
// assert on the result before using it.
template <typename Editor, typename Object>
Editor* EditorOf(Object& object)
{
    return static_cast<Editor*>(object.GetEditor());
}

// The record borrows the vector's storage and owns nothing. The vector must therefore outlive the
// record and must not grow while the record is in use. An empty vector gives a null IDs pointer
// with Count 0, which is the form the editors have to refuse.
__XEK_REFERENCEOBJ Group(std::vector<int64_t>& ids, int64_t style = 0)
{
    __XEK_REFERENCEOBJ record;
    record.StyleID = style;
    record.IDs = ids.empty() ? nullptr : ids.data();
    record.Count = static_cast<uint32_t>(ids.size());
    return record;
}

// Returns a copy, so the result stays valid after later edits of the list. Neither the index nor
// ReferenceObjs is checked here: the caller must know that the group exists.
std::vector<int64_t> GroupIDs(const CXPLReferenceObjList& list, size_t index)
{
    return (*list.ReferenceObjs)[index]->RefIDList;
}

// ---- Index edges ---------------------------------------------------------------------------

TEST(StructureEditors, IndexEdgesAnswerTheirCodesAndChangeNothing)
{
    // Two of each, built through the editors.
    CXPLPiece piece;
    auto* pieceEditor = EditorOf<CXPLPieceEditor>(piece);
    CXPLReferenceObjList list;
    auto* listEditor = EditorOf<CXPLReferenceObjListEditor>(list);
    std::vector<int64_t> first{1, 2}, second{3}, none;
    const __XEK_REFERENCEOBJ firstGroup = Group(first, 7), secondGroup = Group(second), emptyGroup = Group(none);
    // The list is the one object that starts with content: style 7 with {1, 2} at index 0 and {3}
    // at index 1. The ruby group, paragraph, section and story stay empty, so that the cases below
    // meet the "nothing there" answers.
    ASSERT_EQ(0, listEditor->AppendItem(&firstGroup));
    ASSERT_EQ(0, listEditor->AppendItem(&secondGroup));
    CXPLRubyGroup ruby;
    auto* rubyEditor = EditorOf<CXPLRubyGroupEditor>(ruby);
    CXPLParagraph paragraph;
    auto* paragraphEditor = EditorOf<CXPLParagraphEditor>(paragraph);
    CXPLSection section;
    auto* sectionEditor = EditorOf<CXPLSectionEditor>(section);
    CXPLStory story;
    auto* storyEditor = EditorOf<CXPLStoryEditor>(story);

    // Each call is kept as a function and runs in the loop below, not while the table is built.
    // The lambdas capture by reference, so all cases act on the same objects, and a case that
    // changed something would disturb the ones after it.
    struct Case {
        const char* Name;
        std::function<int()> Call;
        int Code;
    };
    // The expected codes differ by situation. A bad argument or an index outside an existing list
    // answers 5, moving within an empty parent answers a constant of that parent's own, and
    // removing from an empty paragraph, section or story answers 1. The ruby group departs from
    // this: removing from an empty one answers 5.
    const Case cases[] = {
        {"blocks without IDs", [&] { return pieceEditor->SetReferenceBlocks(first.data(), 0); }, 5},
        {"blocks of no array", [&] { return pieceEditor->SetReferenceBlocks(nullptr, 2); }, 5},
        {"a group without IDs", [&] { return listEditor->InsertItem(0, &emptyGroup); }, 5},
        {"a group past the end", [&] { __XEK_REFERENCEOBJ r; return list.GetItem(2, &r); }, 5},
        {"removing past the end", [&] { return listEditor->RemoveItem(2); }, 5},
        {"swapping one with itself", [&] { return listEditor->SwapItems(1, 1); }, 5},
        {"swapping past the end", [&] { return listEditor->SwapItems(0, 2); }, 5},
        {"moving a ruby of none", [&] { return rubyEditor->MoveRuby(0, 1); }, kXPLRubyMoveNoList},
        {"removing a ruby of none", [&] { return rubyEditor->RemoveRuby(0); }, 5},
        {"a ruby past the end", [&] { return ruby.GetRuby(0, nullptr, nullptr); }, 5},
        {"moving a fragment of none", [&] { return paragraphEditor->MoveFragment(0, 1); }, kXPLParagraphMoveNoFragments},
        {"removing a fragment of none", [&] { return paragraphEditor->RemoveFragmentAt(0, true); }, 1},
        {"taking a fragment from nowhere", [&] { return paragraphEditor->MoveFragmentFrom(0, nullptr, 0); }, 5},
        {"moving a component of none", [&] { return sectionEditor->MoveComponent(0, 1); }, kXPLSectionMoveNoComponents},
        {"removing a component of none", [&] { return sectionEditor->RemoveComponentAt(0, true); }, 1},
        {"moving a section of none", [&] { return storyEditor->MoveSection(0, 1); }, kXPLStoryMoveNoSections},
        {"removing a section of none", [&] { return storyEditor->RemoveSectionAt(0, true); }, 1},
        {"taking a section from nowhere", [&] { return storyEditor->MoveSectionFrom(0, nullptr, 0); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Code, c.Call());
    }
    // The two refused SetReferenceBlocks calls must not leave an empty array behind, because a
    // null PageBlockIDs is what marks the block form as absent.
    EXPECT_EQ(nullptr, piece.PageBlockIDs);
    // The cast gives 4294967295, the largest index. A range check written as index + 1 would wrap
    // to 0 and let it through, so this value probes the comparison as well as the missing array.
    EXPECT_EQ(0, piece.GetReferenceBlock(static_cast<uint32_t>(-1)));
    __XEK_PIECEADVATTR attributes;
    // Code 1 means that the piece has no attribute record at all. The two getters below still
    // answer then, with the defaults 1 for wrapping and 1000 for ascent.
    EXPECT_EQ(1, piece.GetAdvAttr(&attributes));
    EXPECT_EQ(1, piece.GetWrapping());
    EXPECT_EQ(1000, piece.GetAscent());
    // Still two groups, the first with its IDs untouched: none of the refused inserts, removals
    // and swaps above had a partial effect.
    ASSERT_EQ(2u, list.GetCount());
    EXPECT_EQ(first, GroupIDs(list, 0));

    // An index past the end inserts at the end.
    std::vector<int64_t> third{9};
    const __XEK_REFERENCEOBJ thirdGroup = Group(third);
    // With two groups present, index 100 is taken as 2, so the new group is found at index 2.
    // Inserting is lenient in this way, while reading, removing and swapping refuse an index past
    // the end.
    ASSERT_EQ(0, listEditor->InsertItem(100, &thirdGroup));
    EXPECT_EQ(third, GroupIDs(list, 2));
    // Both out pointers may be null when the caller does not need the faces of the new ruby.
    ASSERT_EQ(0, rubyEditor->AppendNewRuby(nullptr, nullptr));
    IXEKReferenceObjList* guide = nullptr;
    IXEKReferenceObjList* base = nullptr;
    // One ruby exists, so index 7 becomes 1. The faces handed out are the ruby's own GuideText and
    // Base members, not copies, and so live no longer than the ruby does.
    ASSERT_EQ(0, rubyEditor->InsertNewRuby(7, &guide, &base));
    ASSERT_EQ(2u, ruby.GetRubyCount());
    EXPECT_EQ(&ruby.Rubies[1]->GuideText, guide);
    EXPECT_EQ(&ruby.Rubies[1]->Base, base);
    EXPECT_EQ(&ruby, ruby.Rubies[1]->Owner);
    EXPECT_EQ(5, rubyEditor->MoveRuby(1, 1));
    // The address in base was taken while the ruby stood at index 1 and is found again at index 0.
    // Moving therefore reorders pointers and leaves the ruby itself in place, so faces held by a
    // caller survive a move.
    EXPECT_EQ(0, rubyEditor->MoveRuby(1, 0));
    EXPECT_EQ(base, &ruby.Rubies[0]->Base);

    IXEKFragment* fragment = nullptr;
    // Index 5 in an empty paragraph lands at 0. The insert at 0 that follows pushes this fragment
    // to 1, which is where it is looked up afterwards.
    ASSERT_EQ(0, paragraphEditor->InsertFragment(5, &fragment));
    ASSERT_EQ(0, paragraphEditor->InsertFragment(0, nullptr));
    EXPECT_EQ(fragment, paragraph.GetFragment(1));
    EXPECT_EQ(5, paragraphEditor->MoveFragment(1, 1));
    // Two fragments are present, so index 2 is the first one past the end. This answers 5, unlike
    // the 1 that RemoveFragmentAt gave for the empty paragraph.
    EXPECT_EQ(5, paragraphEditor->RemoveFragment(2));

    // A group handed out is the caller's copy; a group without IDs has no
    // array, and giving it back is harmless.
    __XEK_REFERENCEOBJ out;
    ASSERT_EQ(0, list.GetItem(0, &out));
    EXPECT_EQ(7, out.StyleID);
    ASSERT_EQ(2u, out.Count);
    EXPECT_EQ(2, out.IDs[1]);
    // FreeItem also resets the pointer in the record, so the record can be filled again by the
    // next GetItem without a stale array in it.
    list.FreeItem(&out);
    EXPECT_EQ(nullptr, out.IDs);
    (*list.ReferenceObjs)[1]->RefIDList.clear();
    // The IDs were cleared directly in the list because InsertItem refuses a group without IDs.
    // GetItem must still succeed for such a group and report null with Count 0.
    ASSERT_EQ(0, list.GetItem(1, &out));
    EXPECT_EQ(nullptr, out.IDs);
    EXPECT_EQ(0u, out.Count);
    list.FreeItem(&out);
    // Removing every group makes the list absent again; once more changes
    // nothing.
    EXPECT_EQ(0, listEditor->RemoveAll());
    EXPECT_EQ(nullptr, list.ReferenceObjs);
    EXPECT_EQ(0, listEditor->RemoveAll());
}

TEST(StructureEditors, PieceSettersKeepTheTwoReferenceFormsApart)
{
    CXPLPiece piece;
    auto* editor = EditorOf<CXPLPieceEditor>(piece);
    // The present value reports nothing, even when the attributes are made.
    EXPECT_EQ(0, editor->SetWrapping(1));
    ASSERT_NE(nullptr, piece.AdvAttr);
    EXPECT_FALSE(editor->IsModified());
    // 1000 is the ascent a piece reports without attributes, so this is no change either. The
    // first real change is the wrapping of 2 below, and only then may the flag rise.
    EXPECT_EQ(0, editor->SetAscent(1000));
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(0, editor->SetWrapping(2));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(2, piece.GetWrapping());

    __XEK_PIECEADVATTR record;
    record.Wrapping = 0;
    record.Ascent = 800;
    record.HasCombineLines = true;
    record.LineCount = 3;
    record.HasHorizontalInVertical = true;
    record.FitLine = true;
    // The whole record is written at once and replaces the wrapping of 2 set above. It is read
    // back into a fresh record, so the values checked must come from the piece.
    ASSERT_EQ(0, editor->SetAdvAttr(&record));
    __XEK_PIECEADVATTR read;
    ASSERT_EQ(0, piece.GetAdvAttr(&read));
    EXPECT_EQ(0, read.Wrapping);
    EXPECT_EQ(800, read.Ascent);
    EXPECT_TRUE(read.HasCombineLines);
    EXPECT_EQ(3u, read.LineCount);
    EXPECT_TRUE(read.FitLine);
    // LineCount is still 3 in the record, but the flag decides: with HasCombineLines false the
    // piece drops its CombineLines object instead of keeping one that is switched off.
    record.HasCombineLines = false;
    ASSERT_EQ(0, editor->SetAdvAttr(&record));
    EXPECT_EQ(nullptr, piece.AdvAttr->CombineLines);

    // A block list drops the object list and the other way round.
    IXEKReferenceObjList* list = editor->CreateReferenceObjList();
    ASSERT_NE(nullptr, list);
    // A second call hands back the existing list, so an editor may ask for it repeatedly without
    // losing the groups already in it.
    EXPECT_EQ(list, editor->CreateReferenceObjList());
    EXPECT_EQ(&piece, piece.ReferenceObjList->Owner);
    EXPECT_EQ(list, static_cast<IXEKPiece&>(piece).GetReferenceObjList());
    const int64_t blocks[] = {12, 15, 17};
    // From here on the pointer in list must not be used, since the piece has let go of its object
    // list. It is not touched again below.
    ASSERT_EQ(0, editor->SetReferenceBlocks(blocks, 3));
    EXPECT_EQ(nullptr, piece.ReferenceObjList);
    EXPECT_EQ(3u, piece.GetReferenceBlockCount());
    EXPECT_EQ(17, piece.GetReferenceBlock(2));
    // Three blocks and no style leave the piece incomplete. Swapping the blocks for an object
    // list, even one still without groups, makes it complete a few lines further on.
    EXPECT_FALSE(piece.IsComplete());
    ASSERT_NE(nullptr, editor->CreateReferenceObjList());
    EXPECT_EQ(nullptr, piece.PageBlockIDs);
    EXPECT_TRUE(piece.IsComplete());
    // Adding a single block switches the form just as setting a whole array does, so the object
    // list created above is dropped again.
    EXPECT_EQ(0, editor->AddReferenceBlock(4));
    EXPECT_EQ(nullptr, piece.ReferenceObjList);
    EXPECT_EQ(0, editor->ClearReferenceBlocks());
    // Clearing brings the array back to null and does not leave an empty one, so the piece looks
    // as if it never had blocks.
    EXPECT_EQ(nullptr, piece.PageBlockIDs);
    EXPECT_EQ(0, editor->SetStyleID(3));
    // The piece now has neither blocks nor an object list, and the style alone is enough to make
    // it complete.
    EXPECT_TRUE(piece.IsComplete());
    EXPECT_EQ(0, editor->ClearStyleID());
    EXPECT_EQ(0, piece.GetStyleID());

    // The kit faces answer their identifiers.
    EXPECT_EQ(static_cast<IXEKPiece*>(&piece), piece.QueryInterface(kXEKIIDPiece));
    EXPECT_EQ(static_cast<IXEKPieceEditor*>(editor), piece.QueryInterface(kXEKIIDPieceEditor));
    // Asked for an interface of the piece, the editor answers with the piece it edits, so a caller
    // can get from either one to the other.
    EXPECT_EQ(static_cast<IXEKPiece*>(&piece), editor->QueryInterface(kXEKIIDPiece));
    EXPECT_EQ(static_cast<IXEKFragmentComp*>(&piece), editor->QueryInterface(kXEKIIDFragmentComp));
    // Declared before the piece that points to it. Locals are destroyed in reverse order, so the
    // owner outlives the piece.
    RefusingOwner owner;
    CXPLPiece locked;
    locked.Owner = &owner;
    // A refusing owner hides only the editor: the query for it answers null, while the reading
    // interface below is still handed out.
    EXPECT_EQ(nullptr, locked.QueryInterface(kXEKIIDPieceEditor));
    EXPECT_EQ(static_cast<IXEKPiece*>(&locked), locked.QueryInterface(kXEKIIDPiece));
}

// ---- Moves ----------------------------------------------------------------------------------

// Walks the owner chain of the object up to its top, asking every owner
// what it is, and asks the chain to edit: a stale owner is a use after
// free here.
int WalkOwners(CXPLObject* object)
{
    // The object itself counts as one. A fragment in a paragraph in a section in a story gives 4,
    // so the result also shows that the chain has no missing or extra link.
    int depth = 0;
    for (CXPLObject* at = object; at != nullptr; at = at->Owner) {
        // The call is virtual and so reads the owner's memory. An owner deleted after a move is
        // noticed here when the test runs under a memory checker.
        EXPECT_NE(-1, at->GetObjectKind());
        ++depth;
    }
    EXPECT_NE(0, object->RequestEdit(kXPLEditRequest, nullptr));
    return depth;
}

TEST(StructureEditors, AMovedObjectBelongsToItsNewParentAndOutlivesTheOld)
{
    CXPLStory root;
    auto* rootEditor = EditorOf<CXPLStoryEditor>(root);
    IXEKSection* keptFace = nullptr;
    ASSERT_EQ(0, rootEditor->InsertSection(0, &keptFace));
    // The editors hand out interface pointers. The fields Components and Owner, which the checks
    // below need, are reached through the class.
    auto* kept = static_cast<CXPLSection*>(keptFace);

    // A paragraph and a sub-section from a section that then goes.
    {
        // This section gets root as its owner but is never put into root.Sections. Its chain thus
        // allows editing, while the test keeps ownership and can delete it below.
        auto* old = new CXPLSection();
        old->SetOwner(&root);
        IXEKParagraph* paragraph = nullptr;
        IXEKSection* sub = nullptr;
        ASSERT_EQ(0, EditorOf<CXPLSectionEditor>(*old)->InsertParagraph(0, &paragraph));
        ASSERT_EQ(0, EditorOf<CXPLSectionEditor>(*old)->InsertSubSection(1, &sub));
        // Taking the paragraph moves the sub-section down to source index 0, which is why the next
        // call also takes index 0. Its target index 9 is past the end and means append, so kept
        // holds the paragraph first and then the sub-section.
        ASSERT_EQ(0, EditorOf<CXPLSectionEditor>(*kept)->MoveComponentFrom(0, old, 0));
        ASSERT_EQ(0, EditorOf<CXPLSectionEditor>(*kept)->MoveComponentFrom(9, old, 0));
        EXPECT_TRUE(old->Components.empty());
        // The old parent must have given up both components. If it still listed them, it would
        // free objects that kept now owns, and the walk below would read freed memory.
        delete old;
        ASSERT_EQ(2u, kept->Components.size());
        for (CXPLSectionComponent* component : kept->Components) {
            EXPECT_EQ(kept, component->Owner);
            // Three steps: the component, kept and root.
            EXPECT_EQ(3, WalkOwners(component));
        }
    }
    // A section of another story, as a sub-section.
    {
        auto* other = new CXPLStory();
        IXEKSection* moved = nullptr;
        ASSERT_EQ(0, EditorOf<CXPLStoryEditor>(*other)->InsertSection(0, &moved));
        // Placed at index 0, ahead of the paragraph and sub-section already in kept. The later
        // cast of kept->Components[0] to a section relies on this position.
        ASSERT_EQ(0, EditorOf<CXPLSectionEditor>(*kept)->MoveSectionFromStory(0, other, 0));
        EXPECT_TRUE(other->Sections.empty());
        delete other;
        EXPECT_EQ(kept, kept->Components[0]->Owner);
        EXPECT_EQ(3, WalkOwners(kept->Components[0]));
    }
    // A section of another story, and a sub-section of a section of it.
    {
        auto* other = new CXPLStory();
        IXEKSection* moved = nullptr;
        IXEKSection* holder = nullptr;
        ASSERT_EQ(0, EditorOf<CXPLStoryEditor>(*other)->InsertSection(0, &moved));
        ASSERT_EQ(0, EditorOf<CXPLStoryEditor>(*other)->InsertSection(1, &holder));
        ASSERT_EQ(0, EditorOf<CXPLSectionEditor>(*static_cast<CXPLSection*>(holder))->InsertSubSection(0, nullptr));
        // After this move holder is the only section left in the other story. It is passed by
        // pointer to the next call, so the shift in its index does not matter.
        ASSERT_EQ(0, rootEditor->MoveSectionFrom(0, other, 0));
        ASSERT_EQ(0, rootEditor->MoveSubSectionFrom(0, holder, 0));
        // Deletes holder with the story, but no longer the sub-section taken out of it. Both moves
        // inserted at 0, so root now holds that sub-section, the moved section and kept, in this
        // order.
        delete other;
        ASSERT_EQ(3u, root.Sections.size());
        for (CXPLSection* section : root.Sections) {
            EXPECT_EQ(&root, section->Owner);
            EXPECT_EQ(2, WalkOwners(section));
        }
    }
    // A fragment of another paragraph.
    {
        // The target has kept as its owner without being one of its components. That gives it a
        // full chain for the walk, while the end of this block destroys it.
        CXPLParagraph target;
        target.SetOwner(kept);
        auto* old = new CXPLParagraph();
        old->SetOwner(kept);
        ASSERT_EQ(0, EditorOf<CXPLParagraphEditor>(*old)->InsertFragment(0, nullptr));
        ASSERT_EQ(0, EditorOf<CXPLParagraphEditor>(target)->MoveFragmentFrom(0, old, 0));
        delete old;
        ASSERT_EQ(1u, target.Fragments.size());
        EXPECT_EQ(&target, target.Fragments[0]->Owner);
        // Four steps: the fragment, target, kept and root.
        EXPECT_EQ(4, WalkOwners(target.Fragments[0]));
    }

    // What cannot be moved: a section into itself or below itself, a
    // paragraph as a section of a story, from an owner that refuses.
    CXPLSection* inner = static_cast<CXPLSection*>(kept->Components[0]);
    auto* keptEditor = EditorOf<CXPLSectionEditor>(*kept);
    // kept was pushed back by the inserts at 0 and is now at index 2. Searching for it keeps the
    // next check right if the moves above change.
    const auto keptAt = static_cast<uint32_t>(std::find(root.Sections.begin(), root.Sections.end(), kept) - root.Sections.begin());
    // inner lies within kept. Moving kept into it would close a ring of owners that no longer
    // hangs on the story, and a walk up the chain would not end.
    EXPECT_EQ(5, EditorOf<CXPLSectionEditor>(*inner)->MoveSectionFromStory(0, &root, keptAt));
    // A section is refused as its own source even though component 1 exists. Reordering within one
    // parent is the task of MoveComponent.
    EXPECT_EQ(5, keptEditor->MoveComponentFrom(0, kept, 1));
    size_t paragraphAt = 0;
    // The loop has no end check and relies on the paragraph moved into kept above. Here it stops
    // at index 1, after the section from the other story.
    while (kept->Components[paragraphAt]->GetComponentKind() != kXPLSectionComponentParagraph)
        ++paragraphAt;
    EXPECT_EQ(5, rootEditor->MoveSubSectionFrom(0, kept, static_cast<uint32_t>(paragraphAt)));
    // The same rule for stories: root is refused as its own source, although it has a section at
    // index 1.
    EXPECT_EQ(5, rootEditor->MoveSectionFrom(0, &root, 1));
    RefusingOwner owner;
    CXPLStory refusing;
    refusing.Owner = &owner;
    // Pushed directly, because with this owner no editor would be handed out to insert it.
    refusing.Sections.push_back(new CXPLSection());
    // A move changes the source too, so it needs the source's consent as well as the target's. The
    // two counts below show that a refusal leaves both sides as they were.
    EXPECT_EQ(kXPLStoryMoveSourceNoEditor, rootEditor->MoveSectionFrom(0, &refusing, 0));
    EXPECT_EQ(1u, refusing.Sections.size());
    EXPECT_EQ(3u, root.Sections.size());
    CXPLSection refusingSection;
    refusingSection.Owner = &owner;
    refusingSection.Components.push_back(new CXPLParagraph());
    EXPECT_EQ(kXPLSectionMoveSourceNoEditor, keptEditor->MoveComponentFrom(0, &refusingSection, 0));
    // The same refusing story as above, but a section as the target reports it with a code of its
    // own.
    EXPECT_EQ(kXPLSectionFromStoryNoEditor, keptEditor->MoveSectionFromStory(0, &refusing, 0));
}

// ---- Notices ----------------------------------------------------------------------------------

TEST(StructureEditors, ChangesOfTheParagraphSequenceReachTheStructure)
{
    structuretest::StructureDocument doc(0x103);
    ASSERT_EQ(0, doc.ReadStructure(structuretest::StructureWith(
                     "<Paragraph Name=\"p1\"/><SubSection Name=\"a\"><Paragraph Name=\"p2\"/></SubSection>")));
    doc.Parser.Start(&doc.Root);
    // p2 counts although it lies in a sub-section: the source lists paragraphs through all levels,
    // in reading order.
    ASSERT_EQ(2u, doc.Parser.GetCount());
    CXPLSection* section = doc.Root.Stories[0]->Sections[0];
    auto* editor = EditorOf<CXPLSectionEditor>(*section);
    ASSERT_NE(nullptr, editor);
    // A sub-section or a name changes no paragraph.
    ASSERT_EQ(0, editor->InsertSubSection(0, nullptr));
    ASSERT_EQ(0, editor->SetName(L"renamed"));
    // Dropping an entry by hand puts the list out of step with the tree on purpose. The count of 1
    // shows that merely asking does not repair it.
    doc.Parser.Paragraphs.pop_back();
    EXPECT_EQ(1u, doc.Parser.GetCount());
    // A new paragraph does: the source lists the tree's paragraphs again.
    IXEKParagraph* added = nullptr;
    ASSERT_EQ(0, editor->InsertParagraph(1, &added));
    // Three proves that the list was built anew from the tree: adding the new paragraph to the
    // shortened list would have given 2.
    ASSERT_EQ(3u, doc.Parser.GetCount());
    // The new paragraph is first in the list although it is component 1, since the sub-section
    // inserted at 0 holds no paragraphs.
    EXPECT_EQ(static_cast<IXPLParagraph*>(static_cast<CXPLParagraph*>(added)), doc.Parser.GetParagraph(0));
    // Moving and removing do too.
    ASSERT_EQ(0, editor->MoveComponent(1, 2));
    EXPECT_EQ(static_cast<CXPLParagraph*>(added), doc.Parser.Paragraphs[1]);
    ASSERT_EQ(0, editor->RemoveComponent(2));
    EXPECT_EQ(2u, doc.Parser.GetCount());
    // This takes the section and everything below it, so neither section nor editor may be used
    // after this line.
    ASSERT_EQ(0, EditorOf<CXPLStoryEditor>(*doc.Root.Stories[0])->RemoveSection(0));
    EXPECT_EQ(0u, doc.Parser.GetCount());
}

TEST(StructureEditors, AParagraphOfASectionThatFailsToReadLeavesTheSource)
{
    // The sub-section lacks its name: it is dropped with its paragraphs
    // after they were handed over.
    structuretest::StructureDocument doc(0x103);
    // The read as a whole still succeeds: a sub-section that fails is left out, and the paragraph
    // after it is read as usual.
    ASSERT_EQ(0, doc.ReadStructure(structuretest::StructureWith(
                     "<Paragraph Name=\"kept\"/><SubSection><Paragraph Name=\"gone\"/><Paragraph Name=\"gone too\"/>"
                     "</SubSection><Paragraph Name=\"last\"/>")));
    ASSERT_EQ(2u, doc.Parser.GetCount());
    EXPECT_EQ(std::wstring(L"kept"), doc.Parser.Paragraphs[0]->GetName());
    EXPECT_EQ(std::wstring(L"last"), doc.Parser.Paragraphs[1]->GetName());
    // Every paragraph listed can be reached.
    doc.Root.SetBuildFlag(false);
    // A paragraph an editor removes leaves it too.
    ASSERT_EQ(0, EditorOf<CXPLSectionEditor>(*doc.Root.Stories[0]->Sections[0])->RemoveComponentAt(0, true));
    ASSERT_EQ(1u, doc.Parser.GetCount());
    EXPECT_EQ(std::wstring(L"last"), doc.Parser.Paragraphs[0]->GetName());
}

// ---- Depth -------------------------------------------------------------------------------------

TEST(StructureEditors, SectionsNestNoDeeperThanTheBound)
{
    CXPLStory story;
    auto* section = new CXPLSection();
    section->SetOwner(&story);
    story.Sections.push_back(section);
    // Built by hand, without the editors, so that exactly the longest permitted chain results. The
    // first section has depth 1 and the loop adds one level per turn, so the innermost has depth
    // kXPLMaxSectionDepth.
    for (uint32_t depth = 1; depth < kXPLMaxSectionDepth; ++depth) {
        auto* sub = new CXPLSection();
        sub->SetOwner(section);
        section->Components.push_back(sub);
        section = sub;
    }
    EXPECT_EQ(kXPLMaxSectionDepth, section->GetDepth());
    EXPECT_EQ(0, section->CheckDepth());
    CXPLSection deeper;
    // Only the upward link is set, which is all that CheckDepth needs. As the parent does not list
    // this section, the story will not try to free the local object.
    deeper.Owner = section;
    EXPECT_EQ(kXPLSectionTooDeep, deeper.CheckDepth());
    deeper.Owner = nullptr;
}

TEST(StructureEditors, SectionsOfAStoryPartStayWithinTheBound)
{
    // A story part nests its own levels below the story: far too deep a
    // part is refused whole, and what is read never passes the bound.
    for (int levels : {200, 300}) {
        SCOPED_TRACE(levels);
        std::string nested;
        for (int i = 0; i < levels; ++i)
            nested += "<SubSection Name=\"s\">";
        for (int i = 0; i < levels; ++i)
            nested += "</SubSection>";
        structuretest::StructureDocument doc(0x104);
        doc.PutPart(L"/Doc_1/Story.xml", "<StoryRoot><Section Name=\"top\">" + nested + "</Section></StoryRoot>");
        ASSERT_EQ(0, doc.ReadStructure("<StructureRoot><Story Name=\"s\"><StoryRoot>Story.xml</StoryRoot></Story>"
                                       "</StructureRoot>"));
        ASSERT_EQ(1u, doc.Root.Stories.size());
        std::vector<XEK_OUTLINEENTRY> entries;
        doc.Root.Stories[0]->AppendOutlineEntries(entries);
        int32_t deepest = 0;
        for (const XEK_OUTLINEENTRY& entry : entries)
            deepest = std::max(deepest, entry.Depth);
        // The story has depth 0 and "top" depth 1, so 200 nested sub-sections reach depth 201.
        EXPECT_LE(deepest, static_cast<int32_t>(kXPLMaxSectionDepth));
        if (levels == 200) {
            // One entry for the story, one for "top" and 200 for the sub-sections: nothing was cut
            // off.
            EXPECT_EQ(202u, entries.size());
        }
    }
}

// ---- Outline ----------------------------------------------------------------------------------

TEST(StructureOutline, EntriesAndTheParagraphsEachCovers)
{
    structuretest::StructureDocument doc(0x103);
    ASSERT_EQ(0, doc.ReadStructure(
                     "<StructureRoot><Story Name=\"story\"><Section Name=\"A\"><Paragraph Name=\"a\"/>"
                     "<SubSection Name=\"A1\"><Paragraph Name=\"a1\"/><Paragraph Name=\"a1b\"/></SubSection>"
                     "<SubSection Name=\"A2\"><Paragraph Name=\"a2\"/></SubSection></Section>"
                     "<Section Name=\"\"><Paragraph Name=\"b\"/></Section></Story></StructureRoot>"));
    ASSERT_EQ(1u, doc.Root.Stories.size());
    const CXPLStory& story = *doc.Root.Stories[0];
    std::vector<XEK_OUTLINEENTRY> entries;
    story.AppendOutlineEntries(entries);
    struct Entry {
        int32_t Kind, Depth;
        const wchar_t* Title;
    };
    // The order is depth first, each parent before its children. Kind 0 is the story and 1 a
    // section at any level, while paragraphs get no entry. The section with an empty name has a
    // null title, not an empty one.
    const Entry expected[] = {{0, 0, L"story"}, {1, 1, L"A"}, {1, 2, L"A1"}, {1, 2, L"A2"}, {1, 1, nullptr}};
    ASSERT_EQ(std::size(expected), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].Kind, entries[i].Kind);
        // Index counts through all entries and does not start again below a new parent.
        EXPECT_EQ(static_cast<int32_t>(i), entries[i].Index);
        EXPECT_EQ(expected[i].Depth, entries[i].Depth);
        // Null has to be handled apart, since building a std::wstring from a null pointer is
        // undefined.
        if (expected[i].Title == nullptr)
            EXPECT_EQ(nullptr, entries[i].Title);
        else
            EXPECT_EQ(std::wstring(expected[i].Title), entries[i].Title);
    }
    // The paragraphs of each entry, numbered through the document.
    const uint32_t ranges[][2] = {{0, 5}, {0, 4}, {1, 3}, {3, 4}, {4, 5}};
    // Each range is half open and takes in the levels below. Section A holds a, a1, a1b and a2,
    // hence 0 to 4, and its sub-section A1 holds a1 and a1b, hence 1 to 3.
    for (uint32_t entry = 0; entry < std::size(ranges); ++entry) {
        SCOPED_TRACE(entry);
        uint32_t left = entry, before = 0, end = 0;
        ASSERT_TRUE(story.FindParagraphRange(left, before, end));
        EXPECT_EQ(ranges[entry][0], before);
        EXPECT_EQ(ranges[entry][1], end);
    }
    // The five entries are numbered 0 to 4, so 5 is the first one that does not exist.
    uint32_t left = 5, before = 0, end = 0;
    EXPECT_FALSE(story.FindParagraphRange(left, before, end));
    std::vector<CXPLParagraph*> paragraphs;
    story.CollectParagraphs(paragraphs);
    ASSERT_EQ(5u, paragraphs.size());
    // Agrees with the range 3 to 4 found for A2 above: both number the paragraphs in the same
    // order.
    EXPECT_EQ(std::wstring(L"a2"), paragraphs[3]->GetName());
}

// ---- Page ranges ------------------------------------------------------------------------------

TEST(StructureEditors, PageRangesAreCopiedRenumberedAndRemoved)
{
    // The two fragments differ in their page, so each paragraph below can lie on the first page,
    // on the second, on both or, as with the table, on none.
    const std::string fragment1 = "<Fragment PageID=\"1001\"><Piece StyleID=\"1\" Alternative=\"21\"><ReferenceObjList>"
                                  "<ReferenceObj StyleID=\"2\" RefIDList=\"[1 2]\"/></ReferenceObjList></Piece></Fragment>";
    const std::string fragment2 = "<Fragment PageID=\"1002\"><Piece><ReferenceBlockList>[3900]</ReferenceBlockList>"
                                  "</Piece><Marker Type=\"Space\" Value=\"1\"/></Fragment>";
    const std::string structure =
        "<StructureRoot><Story Name=\"main\"><Section Name=\"mixed\" Type=\"Custom\" CustomType=\"afterword\">"
        "<Paragraph Name=\"both\">" + fragment1 + fragment2 + "</Paragraph>"
        "<SubSection Name=\"first only\"><Paragraph Name=\"one\">" + fragment1 + "</Paragraph></SubSection>"
        "<Paragraph Name=\"table\"><Table ColCount=\"1\"/></Paragraph></Section>"
        "<Section Name=\"second only\"><Paragraph>" + fragment2 + "</Paragraph></Section></Story></StructureRoot>";
    StructuredBook book(structuredbook::Book(structure));
    ASSERT_EQ(0, book.ReadCode);
    ASSERT_EQ(1u, book.Root.Stories.size());
    CXPLStory& story = *book.Root.Stories[0];
    auto* storyEditor = EditorOf<CXPLStoryEditor>(story);
    ASSERT_NE(nullptr, storyEditor);

    // Page 2 of 2 copied: the custom section keeps its type with its text,
    // and only what lies on that page comes along.
    CXPLDocContext target{CUnicodeString(L"")};
    // The range is one-based and leaves out its end: 2 to 3 means page 2 alone, whose ID is 1002.
    // The caller owns the returned story.
    std::unique_ptr<CXPLStory> copy(storyEditor->CopyPageRange(&target, 2, 3));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(&target, copy->Context);
    ASSERT_EQ(2u, copy->Sections.size());
    const CXPLSection& mixed = *copy->Sections[0];
    EXPECT_EQ(kXPLSectionCustom, static_cast<int32_t>(mixed.Type));
    EXPECT_EQ(std::wstring(L"afterword"), std::wstring(mixed.CustomType.GetBuffer()));
    // Of three components only "both" is copied. "first only" has nothing on page 2, and the table
    // paragraph has no fragment that would place it on a page.
    ASSERT_EQ(1u, mixed.Components.size());
    auto* both = static_cast<CXPLParagraph*>(mixed.Components[0]);
    // Owners must point into the copy. A link back to the source would go stale when the original
    // story is edited or freed.
    EXPECT_EQ(copy->Sections[0], both->Owner);
    ASSERT_EQ(1u, both->Fragments.size());
    EXPECT_EQ(1002, both->Fragments[0]->PageID);
    EXPECT_EQ(both, both->Fragments[0]->Owner);
    // Nothing lies on page 3.
    EXPECT_EQ(nullptr, storyEditor->CopyPageRange(&target, 3, 4));

    // The copy renumbered: pages, units, blocks and styles.
    CXPLIDRemapTable table(5000);
    // Add returns the new ID, and the checks compare against that value, so they do not depend on
    // how the table numbers.
    const int64_t page1002 = table.Add(1002);
    const int64_t block3900 = table.Add(3900);
    EditorOf<CXPLStoryEditor>(*copy)->RemapIDs(table);
    EXPECT_EQ(page1002, both->Fragments[0]->PageID);
    auto* piece = static_cast<CXPLPiece*>(both->Fragments[0]->Components[0]);
    EXPECT_EQ(block3900, piece->GetReferenceBlock(0));
    // All pages of the first: its pieces renumbered through the table.
    std::unique_ptr<CXPLStory> whole(storyEditor->CopyPageRange(&target, 1, 3));
    // 1 to 3 takes in both pages, so the first fragment of "both" is now the one with the style,
    // the alternative and the object list.
    ASSERT_NE(nullptr, whole);
    CXPLIDRemapTable styles(6000);
    const int64_t style1 = styles.Add(1), style2 = styles.Add(2), alternative = styles.Add(21);
    EditorOf<CXPLStoryEditor>(*whole)->RemapIDs(styles);
    auto* first = static_cast<CXPLPiece*>(static_cast<CXPLParagraph*>(whole->Sections[0]->Components[0])
                                              ->Fragments[0]->Components[0]);
    EXPECT_EQ(style1, first->StyleID);
    EXPECT_EQ(alternative, first->Alternative);
    EXPECT_EQ(style2, (*first->ReferenceObjList->ReferenceObjs)[0]->StyleID);
    // Unit and style IDs are one numbering: the units 1 and 2 move as well.
    EXPECT_EQ((std::vector<int64_t>{style1, style2}), (*first->ReferenceObjList->ReferenceObjs)[0]->RefIDList);

    // Page 1 removed: what lies only there goes, the sections emptied by
    // it go, and the table paragraph stays.
    EXPECT_FALSE(storyEditor->RemovePageRange(1, 2));
    // Removing is the counterpart of copying for the table paragraph: having no page, it was left
    // out of the copy of page 2 and is kept here.
    ASSERT_EQ(2u, story.Sections.size());
    const CXPLSection& left = *story.Sections[0];
    ASSERT_EQ(2u, left.Components.size());
    EXPECT_EQ(std::wstring(L"both"), static_cast<CXPLParagraph*>(left.Components[0])->GetName());
    EXPECT_EQ(1u, static_cast<CXPLParagraph*>(left.Components[0])->Fragments.size());
    EXPECT_EQ(std::wstring(L"table"), static_cast<CXPLParagraph*>(left.Components[1])->GetName());
    // Page 2 removed too: only the table is left.
    EXPECT_FALSE(storyEditor->RemovePageRange(1, 3));
    ASSERT_EQ(1u, story.Sections.size());
    ASSERT_EQ(1u, story.Sections[0]->Components.size());
    // A story without sections is not empty to its caller.
    CXPLStory bare;
    EXPECT_FALSE(EditorOf<CXPLStoryEditor>(bare)->RemovePageRange(1, 3));
}

// ---- Fonts ----------------------------------------------------------------------------------

TEST(DocumentFonts, TheFontListNamesPathsAndCharsets)
{
    const wchar_t kMono[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // Without an encoding the attribute is omitted altogether instead of being written empty,
    // which gives the case of a font that names none.
    auto font = [](const wchar_t* id, const wchar_t* name, const wchar_t* encoding) {
        druxgen::Attributes attributes = {{L"ID", id}, {L"FontName", name}};
        if (encoding != nullptr)
            attributes.push_back({L"Encoding", encoding});
        return druxgen::Element{L"Font", attributes, L"", {}};
    };
    druxgen::Book source = structuredbook::Book(structuredbook::Structure(""));
    // A reference into source, so the fonts pushed through it become part of the book. They must
    // all be added before the book is opened from it.
    druxgen::Element& fonts = source.Resources[0].Collections[0];
    fonts.Children.push_back(font(L"91", L"Lectra Mono", L"ShiftJIS"));
    fonts.Children.push_back(font(L"92", L"Lectra Mono", L"Symbol"));
    fonts.Children.push_back(font(L"93", L"Lectra Mono", L"PRC"));
    fonts.Children.push_back(font(L"94", L"Lectra Mono", L"Big5"));
    fonts.Children.push_back(font(L"95", L"Lectra Mono", nullptr));
    druxtest::OpenedBook book(source);
    ASSERT_EQ(0, book.OpenCode);
    // The alias list ends with a null pointer, so this one is empty.
    const wchar_t* aliases[] = {nullptr};
    FontRegistration registration{L"Lectra Mono", aliases, 0, kMono, nullptr, 0};
    // Here a nonzero result means success, unlike the kit calls around it, where 0 does. The
    // registration must come before GetFontInfos, which takes the path of "Lectra Mono" from it.
    ASSERT_NE(0, DruxKitGetFontManager()->RegisterFontInfo(registration));

    __XEK_FONTINFO* infos = nullptr;
    int32_t count = 0;
    ASSERT_EQ(0, book.Face->GetFontInfos(&infos, &count));
    // The font already in the book comes first, followed by the five added above in their order.
    ASSERT_EQ(6, count);
    struct Expected {
        const wchar_t* Name;
        bool Embedded;
        int32_t Charset;
    };
    // The charset follows from the encoding: ShiftJIS gives 128, Symbol 2, PRC 134 and Big5 136. A
    // font without an encoding gets 1, and so does the embedded one.
    const Expected expected[] = {{L"DejaVuSans", true, 1},   {L"Lectra Mono", false, 128}, {L"Lectra Mono", false, 2},
                                 {L"Lectra Mono", false, 134}, {L"Lectra Mono", false, 136}, {L"Lectra Mono", false, 1}};
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, infos[i].Name);
        EXPECT_EQ(std::wstring(expected[i].Name), infos[i].Name);
        EXPECT_EQ(expected[i].Embedded, infos[i].Embedded);
        EXPECT_EQ(expected[i].Charset, infos[i].Charset);
        // An embedded font is carried by the book and so has no path. For the others a missing
        // path is turned into a text, so that the check fails readably instead of building a
        // string from null.
        if (expected[i].Embedded)
            EXPECT_EQ(nullptr, infos[i].Path);
        else
            EXPECT_EQ(std::wstring(kMono), infos[i].Path != nullptr ? infos[i].Path : L"(none)");
    }
    // Every record and text goes back (the leak check watches).
    book.Face->FreeFontInfos(infos, count);
    // Giving back nothing must be harmless, so a caller can free without checking first.
    book.Face->FreeFontInfos(nullptr, 0);
}

}  // namespace
