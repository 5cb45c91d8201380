// Model objects, editors and the change guard: who gets an editor, how a
// change climbs the owner chain, and when it is reported again.
#include <gtest/gtest.h>

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLObject.h"

namespace {

// An editor that counts the notices it receives, tracking or not.
struct Counts {
    int StructureNotices = 0;  // NotifyStructureChanged
    int StructureChanges = 0;  // StructureChanged
    int Replaced = 0;          // ChildReplaced
};

class CountingEditor : public CXPLTrackingEditorObject {
public:
    explicit CountingEditor(CXPLObject* object) : CXPLTrackingEditorObject(object) {}
    int NotifyStructureChanged() override
    {
        ++counts.StructureNotices;
        return CXPLTrackingEditorObject::NotifyStructureChanged();
    }
    int StructureChanged() override
    {
        ++counts.StructureChanges;
        return CXPLTrackingEditorObject::StructureChanged();
    }
    int ChildReplaced(CXPLObject* child, int detail) override
    {
        ++counts.Replaced;
        return CXPLTrackingEditorObject::ChildReplaced(child, detail);
    }
    Counts counts;
};

class PlainEditor : public CXPLEditorObject {
public:
    explicit PlainEditor(CXPLObject* object) : CXPLEditorObject(object) {}
};

// A node of a test model: tracking or plain editor, and an owner that may
// refuse editing below it.
class Node : public CXPLObject {
public:
    explicit Node(bool tracking = true, bool refuses = false) : Tracking(tracking), Refuses(refuses) {}
    int32_t GetObjectKind() const override { return 900; }
    CXPLEditorObject* GetEditor() override
    {
        return Tracking ? static_cast<CXPLEditorObject*>(EnsureEditor<CountingEditor>(this))
                        : EnsureEditor<PlainEditor>(this);
    }
    int RequestEdit(int kind, void* argument) override
    {
        ++Requests;
        if (Refuses)
            return 0;
        return CXPLObject::RequestEdit(kind, argument);
    }
    CountingEditor* Counting() { return static_cast<CountingEditor*>(GetEditor()); }

    bool Tracking;
    bool Refuses;
    int Requests = 0;
};

class ModelBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        top.Context = &context;
        ASSERT_EQ(0, middle.SetOwner(&top));
        ASSERT_EQ(0, leaf.SetOwner(&middle));
    }

    CXPLDocContext context{CUnicodeString(L"/res")};
    Node top;
    Node middle{false};
    Node leaf;
};

TEST_F(ModelBase, SetOwnerSharesTheContextAndRefusesANullOwner)
{
    EXPECT_EQ(&context, leaf.Context);
    EXPECT_EQ(&middle, leaf.Owner);

    CXPLDocContext other(CUnicodeString(L""));
    Node loose;
    loose.Context = &other;
    EXPECT_EQ(1, loose.SetOwner(nullptr));
    EXPECT_EQ(&other, loose.Context);
    EXPECT_EQ(nullptr, loose.Owner);
    EXPECT_EQ(1, loose.AttachContext(nullptr));
    EXPECT_EQ(&other, loose.Context);
}

TEST_F(ModelBase, EditorsAreMadeOnlyWhenTheOwnerChainGrants)
{
    // Without owner the request is granted at the top of the chain.
    Node alone;
    EXPECT_NE(nullptr, alone.GetEditor());
    EXPECT_TRUE(alone.HasEditor());
    EXPECT_EQ(alone.GetEditor(), alone.GetObjectEditor());

    Node refusing(true, true);
    Node below;
    below.SetOwner(&refusing);
    EXPECT_EQ(nullptr, below.GetEditor());
    EXPECT_FALSE(below.HasEditor());
    EXPECT_EQ(1, refusing.Requests);

    // Asking whether an object is modified never makes its editor.
    EXPECT_FALSE(leaf.IsModified());
    EXPECT_FALSE(leaf.HasEditor());
    EXPECT_EQ(0, leaf.Requests);
}

TEST_F(ModelBase, AFirstChangeClimbsTheChainAndASecondSendsNothing)
{
    CXPLEditorObject* editor = leaf.GetEditor();
    ASSERT_NE(nullptr, editor);
    editor->NotifyChanged();

    EXPECT_TRUE(leaf.IsModified());
    EXPECT_TRUE(context.IsInEditSet(&leaf));
    // The plain middle editor passes the structure notice up as it is; the
    // top neither becomes modified nor enters the set.
    CountingEditor* topEditor = top.Counting();
    EXPECT_EQ(1, topEditor->counts.StructureChanges);
    EXPECT_FALSE(topEditor->Guard.Modified);
    EXPECT_FALSE(context.IsInEditSet(&top));

    editor->NotifyChanged();
    editor->ChildChanged(7);
    EXPECT_EQ(1, topEditor->counts.StructureChanges);
    EXPECT_EQ(1u, context.EditSet.size());

    // A tracking owner marks its structure changed, once, and passes it up.
    Node child;
    child.SetOwner(&leaf);
    child.GetEditor()->NotifyChanged();
    EXPECT_TRUE(leaf.Counting()->Guard.StructureChanged);
    EXPECT_EQ(1, leaf.Counting()->counts.StructureNotices);
    EXPECT_EQ(2, topEditor->counts.StructureChanges);
    Node sibling;
    sibling.SetOwner(&leaf);
    sibling.GetEditor()->NotifyChanged();
    EXPECT_EQ(2, leaf.Counting()->counts.StructureNotices);
    EXPECT_EQ(2, topEditor->counts.StructureChanges);
}

TEST_F(ModelBase, APlainEditorReportsAsAReplacedChildOfTheFirstTrackingOwner)
{
    CXPLEditorObject* editor = middle.GetEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_FALSE(editor->IsModified());
    editor->NotifyChanged();

    CountingEditor* topEditor = top.Counting();
    EXPECT_EQ(1, topEditor->counts.Replaced);
    EXPECT_TRUE(top.IsModified());
    EXPECT_TRUE(context.IsInEditSet(&top));
    EXPECT_FALSE(context.IsInEditSet(&middle));

    // The report of a replaced child is passed on every time.
    Node parent;
    parent.Context = &context;
    top.SetOwner(&parent);
    editor->NotifyChanged();
    editor->NotifyChanged();
    EXPECT_EQ(3, topEditor->counts.Replaced);
    EXPECT_EQ(2, parent.Counting()->counts.StructureNotices);
}

TEST_F(ModelBase, EndChangeMakesTheNextChangeReportAgain)
{
    CountingEditor* editor = leaf.Counting();
    editor->BeginChange();
    EXPECT_TRUE(editor->Guard.Begun);
    editor->NotifyChanged();
    editor->NotifyStructureChanged();
    EXPECT_TRUE(editor->Guard.StructureChanged);

    // Releasing leaves the flags but takes the object out of the set.
    editor->ReleaseChange();
    EXPECT_TRUE(editor->IsModified());
    EXPECT_FALSE(context.IsInEditSet(&leaf));

    editor->EndChange();
    EXPECT_FALSE(editor->Guard.Begun);
    EXPECT_FALSE(editor->Guard.Modified);
    EXPECT_FALSE(editor->Guard.StructureChanged);

    top.Counting()->EndChange();
    const int before = top.Counting()->counts.StructureChanges;
    editor->NotifyChanged();
    EXPECT_TRUE(leaf.IsModified());
    EXPECT_TRUE(context.IsInEditSet(&leaf));
    EXPECT_EQ(before + 1, top.Counting()->counts.StructureChanges);
}

TEST_F(ModelBase, AttachingAnEditorToAnotherContextMovesTheObject)
{
    CXPLDocContext other(CUnicodeString(L""));
    CXPLEditorObject* editor = leaf.GetEditor();
    editor->AttachContext(other);
    EXPECT_EQ(&other, leaf.Context);
    EXPECT_TRUE(leaf.IsModified());
    EXPECT_TRUE(other.IsInEditSet(&leaf));
    EXPECT_FALSE(context.IsInEditSet(&leaf));
}

TEST(EditSet, AddsEachObjectOnce)
{
    CXPLDocContext context(CUnicodeString(L""));
    Node a;
    EXPECT_TRUE(context.AddToEditSet(&a));
    EXPECT_FALSE(context.AddToEditSet(&a));
    context.RemoveFromEditSet(&a);
    context.RemoveFromEditSet(&a);
    EXPECT_FALSE(context.IsInEditSet(&a));
}

}  // namespace
