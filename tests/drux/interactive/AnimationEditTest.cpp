// Animations and their operations through the kit and the editors: the
// defaults of new operations, the written form of times and values, the
// checks of attribute identifiers per kind, moves, the queries, and the
// renumbering of targets when an animation is taken into another document.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../core/DruxTestSupport.h"
#include "InteractiveTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "drux/interactive/XPLAnimations.h"

namespace {

using druxtest::WriteXMLText;
using interactivetest::Owner;
using interactivetest::WideOf;

// An animation under an owner that grants editing, with its editor.
struct AnimationFixture {
    // Setting the owner comes first because GetEditor depends on it: an object whose owner refuses
    // editing gives no editor. The check is an EXPECT because the ASSERT forms return from the
    // function, which a constructor does not allow.
    AnimationFixture()
    {
        EXPECT_EQ(0, Animation.SetOwner(&Top));
        Editor = static_cast<CXPLAnimationEditor*>(Animation.GetEditor());
    }
    // The operation's editor, once its face answered the editor's
    // identifier.
    template <typename OpEditor, typename Face>
    static OpEditor* EditorOf(Face* face, int32_t identifier)
    {
        // The casts below are not checked at run time, so this query is what ties the face to
        // OpEditor. The caller must pass the identifier that belongs to OpEditor; a wrong pair
        // with an answering face would yield a pointer of the wrong type.
        if (face->QueryInterface(identifier) == nullptr)
            return nullptr;
        auto* op = static_cast<CXPLBaseAnimationOp*>(face->QueryInterface(kXEKSelf));
        return static_cast<OpEditor*>(static_cast<CXPLBaseAnimationOpEditor*>(op->GetEditor()));
    }
    // The operation's attributes as its editor writes them into an element.
    static druxtest::WrittenXML WriteOp(CXPLBaseAnimationOp* op)
    {
        // Write adds attributes to whichever element is open, so Op has to be started first. It is
        // closed whatever Write returns, and the return code travels out beside the text, which
        // lets a test look at both after a failure.
        auto* editor = static_cast<CXPLBaseAnimationOpEditor*>(op->GetEditor());
        return WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Op", nullptr);
            const int rc = editor->Write(writer);
            writer->EndElement(L"Op", nullptr);
            return rc;
        });
    }
    druxtest::WrittenXML Save()
    {
        // Same wrapping as WriteOp, but SaveTo also adds child elements for the operations.
        // Closing the element after a failed save keeps the part already written readable for the
        // tests.
        return WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Animation", nullptr);
            const int rc = Editor->SaveTo(writer);
            writer->EndElement(L"Animation", nullptr);
            return rc;
        });
    }

    // Members are destroyed in reverse order, so Top has to stay declared before Animation: the
    // animation refers to it as its owner until its own destruction ends.
    Owner Top;
    CXPLAnimation Animation;
    // Obtained from Animation in the constructor; the fixture only borrows it and never deletes
    // it.
    CXPLAnimationEditor* Editor = nullptr;
};

// Builds a time from milliseconds, so 1500 is written as 1.5 seconds. With indefinite set, the
// cases below pass 0 as the value and only the flag counts.
DK_CLOCKTIME Ms(double value, bool indefinite = false)
{
    return DK_CLOCKTIME{value, indefinite};
}

// Two halves: first the state of an untouched motion operation, then one edit at a time on a fresh
// simple operation, comparing the whole written element so that an extra attribute fails as surely
// as a missing one.
TEST(AnimationOps, NewOperationsHoldTheDefaultsAndWriteOnlyWhatIsGiven)
{
    AnimationFixture fixture;
    IXEKMotionAnimationOp* motion = fixture.Editor->AddMotionOperation();
    auto* op = static_cast<IXEKAnimationOp*>(motion->QueryInterface(kXEKIIDAnimationOp));
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(kXPLAnimOpMotion, op->GetKind());
    // A time that was never set must be distinguishable from one set to zero or to indefinite,
    // which is why the helper is asked instead of comparing values.
    for (const DK_CLOCKTIME& time : {op->GetBegin(), op->GetEnd(), op->GetDuration(), op->GetRepeatDuration()})
        EXPECT_FALSE(XPLIsClockTimeGiven(time));
    EXPECT_FALSE(XPLIsRepeatCountGiven(op->GetRepeatCount()));
    EXPECT_EQ(0, op->GetFill());
    EXPECT_EQ(0, op->GetAdditive());
    EXPECT_EQ(0, op->GetAccumulate());
    EXPECT_EQ(nullptr, op->GetFrom());
    EXPECT_EQ(3, motion->GetRotateType());
    EXPECT_EQ(0, motion->GetRotateAngle());
    EXPECT_EQ(nullptr, motion->GetPath());
    // A motion needs neither To nor By; a fixed angle of 0 is not written.
    auto* base = static_cast<CXPLBaseAnimationOp*>(op);
    EXPECT_EQ("<Op/>", AnimationFixture::WriteOp(base).Text);

    // The edit is a plain function pointer, so the lambdas in the table may not capture anything.
    // An empty xml means the edit must leave no trace in the written element.
    struct Case {
        const char* name;
        void (*edit)(IXEKAnimationOpEditor*);
        const char* xml;
    };
    // Times are divided by 1000 and written as seconds without trailing zeros: 1500 gives 1.5,
    // 2000 gives 2 and 250 gives 0.25. The short time 50 keeps its unit as 50ms. A unit therefore
    // appears only on some values, and a reader of the text has to accept both forms.
    const Case cases[] = {
        {"seconds", [](IXEKAnimationOpEditor* e) { DK_CLOCKTIME t = Ms(1500); e->SetDuration(&t); }, "Duration=\"1.5\""},
        {"whole seconds", [](IXEKAnimationOpEditor* e) { DK_CLOCKTIME t = Ms(2000); e->SetDuration(&t); }, "Duration=\"2\""},
        {"milliseconds", [](IXEKAnimationOpEditor* e) { DK_CLOCKTIME t = Ms(50); e->SetBegin(&t); }, "Begin=\"50ms\""},
        {"indefinite end", [](IXEKAnimationOpEditor* e) { DK_CLOCKTIME t = Ms(0, true); e->SetEnd(&t); },
         "End=\"indefinite\""},
        {"too small", [](IXEKAnimationOpEditor* e) { DK_CLOCKTIME t = Ms(0.00005); e->SetBegin(&t); }, ""},
        // Given, but its text ("0ms") would read back as no time at all.
        {"below the text's precision", [](IXEKAnimationOpEditor* e) { DK_CLOCKTIME t = Ms(0.0002); e->SetBegin(&t); },
         ""},
        {"count below the text's precision",
         [](IXEKAnimationOpEditor* e) { DK_REPEATCOUNT c{0.0002, false}; e->SetRepeatCount(&c); }, ""},
        {"indefinite count",
         [](IXEKAnimationOpEditor* e) { DK_REPEATCOUNT c{0, true}; e->SetRepeatCount(&c); }, "RepeatCount=\"indefinite\""},
        {"count", [](IXEKAnimationOpEditor* e) { DK_REPEATCOUNT c{2.5, false}; e->SetRepeatCount(&c); },
         "RepeatCount=\"2.5\""},
        {"repeat duration", [](IXEKAnimationOpEditor* e) { DK_CLOCKTIME t = Ms(250); e->SetRepeatDuration(&t); },
         "RepeatDuration=\"0.25\""},
        // Any fill but Remove is Freeze; the other defaults are never written.
        {"odd fill", [](IXEKAnimationOpEditor* e) { e->SetFill(7); }, "Fill=\"Freeze\""},
        {"sums", [](IXEKAnimationOpEditor* e) { e->SetAdditive(1); e->SetAccumulate(1); },
         "Additive=\"Sum\" Accumulate=\"Sum\""},
        {"to wins over by", [](IXEKAnimationOpEditor* e) { e->SetTo(L"5"); e->SetBy(L"1"); }, "To=\"5\""},
        {"by alone", [](IXEKAnimationOpEditor* e) { e->SetBy(L"1"); }, "By=\"1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationFixture each;
        auto* simple = AnimationFixture::EditorOf<CXPLSimpleAnimationOpEditor>(each.Editor->AddSimpleOperation(),
                                                                               kXEKIIDSimpleAnimationOpEditor);
        ASSERT_NE(nullptr, simple);
        ASSERT_EQ(0, simple->SetAttribute(0x00041FFF, 0));
        // The case's name steers the test here: any name containing "by" gets no To beforehand,
        // because a To would hide the By that the case is about. A new case whose name happens to
        // contain those letters would lose its To as well.
        if (std::string(c.name).find("by") == std::string::npos)
            simple->SetTo(L"1");
        c.edit(simple);
        // The comparison depends on the order of attributes: To comes first, the edited ones
        // follow, AttributeName ends the element. The case "seconds" expects To="1" Duration="1.5"
        // AttributeName="Alpha", while "by alone" expects By="1" AttributeName="Alpha".
        std::string expected = "<Op ";
        if (std::string(c.name).find("by") == std::string::npos)
            expected += "To=\"1\" ";
        if (c.xml[0] != 0)
            expected += std::string(c.xml) + " ";
        expected += "AttributeName=\"Alpha\"/>";
        const druxtest::WrittenXML written = AnimationFixture::WriteOp(simple->GetOperation());
        EXPECT_EQ(0, written.Code);
        EXPECT_EQ(expected, written.Text);
    }

    // Simple, set and colour operations need a To or a By; all need a name.
    AnimationFixture other;
    IXEKSimpleAnimationOp* simple = other.Editor->AddSimpleOperation();
    auto* simpleObject = static_cast<CXPLSimpleAnimationOp*>(simple);
    // At this point To, By and the name are all missing, so the code shows that the value is
    // checked before the name. Once To is set, the same call gets as far as the missing name.
    EXPECT_EQ(kXPLAnimWriteNoToOrBy, AnimationFixture::WriteOp(simpleObject).Code);
    simpleObject->To = L"1";
    EXPECT_EQ(kXPLAnimWriteNoAttributeName, AnimationFixture::WriteOp(simpleObject).Code);
    // The name is still missing here, yet the result is 5: a null writer is refused before the
    // operation's content is looked at.
    EXPECT_EQ(5, static_cast<CXPLBaseAnimationOpEditor*>(simpleObject->GetEditor())->Write(nullptr));
}

// Each case gets a fresh animation with one operation and stores one attribute in it, either by
// identifier or by type code. The result code and the name left in the operation must agree.
TEST(AnimationOps, EachKindTakesTheAttributesItCanAnimate)
{
    struct Case {
        const char* name;
        int kind;  // 0 simple, 1 set, 3 colour
        // Chooses the call: true passes value as a type code to StoreAttributeType, which finds
        // the element itself, so index is not used. False passes value and index to
        // StoreAttribute.
        bool byType;
        int32_t value;
        uint32_t index;
        int expected;
        const wchar_t* attributeName;  // null: stays empty
    };
    // Whether the kind fits is decided before the name is looked up: 0x7F001000 has no name, yet
    // on a simple operation it ends in the missing name and not in "not numeric". The decision
    // follows the identifier and not the word in the name, so SamplePoint[1].Color is refused by a
    // colour operation but taken by a set operation.
    const Case cases[] = {
        {"alpha on simple", 0, false, 0x00041FFF, 0, 0, L"Alpha"},
        {"colour on simple", 0, false, 0x01032005, 0, kXPLSimpleAnimNotNumeric, nullptr},
        {"colour on colour", 3, false, 0x01032005, 0, 0, L"FillColor"},
        {"sample colour on colour", 3, false, 0x02040420, 1, kXPLColorAnimNotColor, nullptr},
        {"sample colour on set", 1, false, 0x02040420, 1, 0, L"SamplePoint[1].Color"},
        {"nothing on set", 1, false, 0, 0, kXPLSetAnimNoAttribute, nullptr},
        {"unknown on set", 1, false, 0x12345678, 0, kXPLSetAnimNoName, nullptr},
        {"unknown numeric on simple", 0, false, 0x7F001000, 0, kXPLSimpleAnimNoName, nullptr},
        {"unknown colour on colour", 3, false, 0x7F002000, 0, kXPLColorAnimNoName, nullptr},
        {"type 14 on simple", 0, true, 14, 0, 0, L"Ellipse[1].Center"},
        {"type 29 on simple", 0, true, 29, 0, kXPLSimpleAnimTypeNotNumeric, nullptr},
        {"type 36 on colour", 3, true, 36, 0, 0, L"Ellipse[1].Color"},
        {"type 40 on colour", 3, true, 40, 0, kXPLColorAnimTypeNotColor, nullptr},
        {"type 40 on set", 1, true, 40, 0, 0, L"Invisible"},
        {"type 0 on set", 1, true, 0, 0, kXPLSetAnimTypeNoAttribute, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationFixture fixture;
        IXEKUnknown* face = c.kind == 0   ? static_cast<IXEKUnknown*>(fixture.Editor->AddSimpleOperation())
                            : c.kind == 1 ? static_cast<IXEKUnknown*>(fixture.Editor->AddSetOperation())
                                          : static_cast<IXEKUnknown*>(fixture.Editor->AddColorOperation());
        const int32_t editorID = c.kind == 0   ? kXEKIIDSimpleAnimationOpEditor
                                 : c.kind == 1 ? kXEKIIDSetAnimationOpEditor
                                               : kXEKIIDColorAnimationOpEditor;
        // The fixture holds only the operation just added, so position 0 is the one under test.
        // The cast to the attribute editor holds for simple, set and colour operations, the only
        // kinds this table creates.
        auto* editor = static_cast<CXPLAttributeAnimationOpEditor*>(
            static_cast<CXPLBaseAnimationOpEditor*>(fixture.Animation.GetOperationObject(0)->GetEditor()));
        ASSERT_NE(nullptr, face->QueryInterface(editorID));
        fixture.Top.GetEditor()->EndChange();
        // Read after EndChange, so that whatever adding the operation did to the owner's state is
        // not mistaken for an effect of the store.
        const bool modifiedBefore = fixture.Top.IsModified();
        const int rc = c.byType ? editor->StoreAttributeType(c.value) : editor->StoreAttribute(c.value, c.index);
        EXPECT_EQ(c.expected, rc);
        CXPLAttributeAnimationOp* op = editor->GetAttributeOperation();
        if (c.attributeName != nullptr) {
            EXPECT_EQ(std::wstring(c.attributeName), WideOf(op->AttributeName));
        } else {
            EXPECT_TRUE(op->AttributeName.IsEmpty());
        }
        // A name that cannot be made keeps the identifier and tells no one.
        if (c.expected == kXPLSetAnimNoName) {
            // The identifier stays although the store failed, so a nonzero AttributeCode alone
            // does not prove that the operation has a usable attribute; the name is empty in this
            // case.
            EXPECT_EQ(c.value, op->AttributeCode);
            EXPECT_EQ(modifiedBefore, fixture.Top.IsModified());
        }
    }
}

TEST(AnimationEdits, MovesRemovalsAndTargets)
{
    AnimationFixture fixture;
    CXPLAnimationEditor* editor = fixture.Editor;
    // An animation without operations has its own result code. With operations present, the bad
    // positions further down give 5 instead.
    EXPECT_EQ(kXPLAnimMoveNoOperations, editor->MoveOperation(0, 1));
    IXEKSimpleAnimationOp* a = editor->AddSimpleOperation();
    IXEKSetAnimationOp* b = editor->AddSetOperation();
    IXEKMotionAnimationOp* c = editor->AddMotionOperation();
    // The list holds CXPLBaseAnimationOp pointers, while the editor returned interface pointers,
    // whose addresses may differ for the same object. Casting down to the class and up to the base
    // gives the addresses that the list really contains.
    const std::vector<void*> abc = {static_cast<CXPLBaseAnimationOp*>(static_cast<CXPLSimpleAnimationOp*>(a)),
                                    static_cast<CXPLBaseAnimationOp*>(static_cast<CXPLSetAnimationOp*>(b)),
                                    static_cast<CXPLBaseAnimationOp*>(static_cast<CXPLMotionAnimationOp*>(c))};
    // Names each operation by its place in abc, so the text shows the current order. The entries
    // of abc are compared as addresses and never read through, so they may stay there after an
    // operation is removed. An operation not in abc would show as D.
    auto order = [&] {
        std::string text;
        for (CXPLBaseAnimationOp* op : *fixture.Animation.Operations)
            text += static_cast<char>('A' + (std::find(abc.begin(), abc.end(), op) - abc.begin()));
        return text;
    };
    // The second argument is the final position, counted after the operation has been taken out:
    // moving A from 0 to 2 in ABC gives BCA, not BAC.
    EXPECT_EQ(0, editor->MoveOperation(0, 2));
    EXPECT_EQ("BCA", order());
    EXPECT_EQ(0, editor->MoveOperation(2, 0));
    EXPECT_EQ("ABC", order());
    EXPECT_EQ(0, editor->MoveOperation(2, 0));
    EXPECT_EQ("CAB", order());
    // Moving to the same position is refused like a position out of range. The valid positions are
    // 0 to 2, so 3, the count itself, is already too large.
    EXPECT_EQ(5, editor->MoveOperation(1, 1));
    EXPECT_EQ(5, editor->MoveOperation(3, 0));
    EXPECT_EQ(5, editor->MoveOperation(0, 3));
    EXPECT_EQ(5, editor->RemoveOperation(3));
    // The order is CAB at this point, so this removes C, the motion operation, and leaves AB.
    EXPECT_EQ(0, editor->RemoveOperation(0));
    EXPECT_EQ("AB", order());
    EXPECT_EQ(3u - 1u, fixture.Animation.GetOperationCount());
    EXPECT_EQ(0, editor->RemoveAllOperations());
    // Removing all operations drops the list itself, not only its entries. Code that reads
    // Operations must expect null, as GetOperation does here by answering null.
    EXPECT_EQ(nullptr, fixture.Animation.Operations);
    EXPECT_EQ(nullptr, fixture.Animation.GetOperation(0));

    const int64_t ids[] = {12, 13};
    // A null array and a count of 0 are both refused, so an empty list cannot be set this way;
    // ClearRefIDList is the call for that.
    EXPECT_EQ(5, editor->SetRefIDList(nullptr, 2));
    EXPECT_EQ(5, editor->SetRefIDList(ids, 0));
    EXPECT_EQ(0, editor->SetRefIDList(ids, 2));
    EXPECT_EQ(2u, fixture.Animation.GetRefIDCount());
    EXPECT_EQ(13, fixture.Animation.GetRefID(1));
    // Reading past the end answers 0 instead of failing, so a caller needs GetRefIDCount to tell a
    // missing entry from a stored 0.
    EXPECT_EQ(0, fixture.Animation.GetRefID(2));
    EXPECT_EQ(0, editor->ClearRefIDList());
    EXPECT_EQ(0u, fixture.Animation.GetRefIDCount());
}

// The test repairs one missing part at a time, so each result code also proves the order of the
// checks: writer, targets, trigger, operations, and last whether any operation was written.
TEST(AnimationEdits, SavingNeedsTargetsATriggerAndOperations)
{
    AnimationFixture fixture;
    CXPLAnimationEditor* editor = fixture.Editor;
    EXPECT_EQ(5, editor->SaveTo(nullptr));
    EXPECT_EQ(kXPLAnimSaveNoTarget, fixture.Save().Code);
    const int64_t ids[] = {12, 13};
    editor->SetRefIDList(ids, 2);
    // Trigger 0 fails after the targets were written.
    druxtest::WrittenXML written = fixture.Save();
    EXPECT_EQ(kXPLAnimSaveBadTrigger, written.Code);
    EXPECT_EQ("<Animation RefIDList=\"[12 13]\"/>", written.Text);
    // Trigger 1 is written as Click. With targets and trigger in place, the save gets as far as
    // the absent operations.
    editor->SetTrigger(1);
    EXPECT_EQ(kXPLAnimSaveNoOperation, fixture.Save().Code);
    auto* simple = AnimationFixture::EditorOf<CXPLSimpleAnimationOpEditor>(editor->AddSimpleOperation(),
                                                                           kXEKIIDSimpleAnimationOpEditor);
    simple->SetFrom(L"0");
    simple->SetTo(L"1");
    DK_CLOCKTIME duration{1500, false};
    simple->SetDuration(&duration);
    simple->SetFill(1);
    simple->SetAttribute(0x00041FFF, 0);
    written = fixture.Save();
    EXPECT_EQ(0, written.Code);
    // The element of an operation is named after its kind and is nested in the animation, after
    // the animation's own attributes.
    EXPECT_EQ("<Animation RefIDList=\"[12 13]\" Trigger=\"Click\"><SimpleAnimation From=\"0\" To=\"1\" "
              "Duration=\"1.5\" Fill=\"Freeze\" AttributeName=\"Alpha\"/></Animation>",
              written.Text);

    // Operations of no known kind are passed over; nothing left fails.
    struct Odd : CXPLMotionAnimationOp {
        // Only the reported kind differs from a motion operation, which shows that saving goes by
        // GetKind and not by the class of the object.
        int32_t GetKind() override { return 9; }
    };
    editor->RemoveAllOperations();
    // The list is put in directly, since the editor can only add its own kinds. Operations is null
    // after RemoveAllOperations, so no earlier list is lost, and the animation frees the new list
    // and its operation when it is destroyed.
    fixture.Animation.Operations = new std::vector<CXPLBaseAnimationOp*>{new Odd()};
    written = fixture.Save();
    // This is a different code from that of an animation without operations: here the list has an
    // entry, but no entry produced an element.
    EXPECT_EQ(kXPLAnimSaveNothingWritten, written.Code);
    EXPECT_EQ("<Animation RefIDList=\"[12 13]\" Trigger=\"Click\"/>", written.Text);
}

TEST(AnimationQueries, ObjectsAndEditorsAnswerTheirOwnIdentifiers)
{
    AnimationFixture fixture;
    IXEKAnimation* animation = &fixture.Animation;
    EXPECT_EQ(animation, animation->QueryInterface(kXEKIIDAnimation));
    EXPECT_NE(nullptr, animation->QueryInterface(kXEKIIDAnimationEditor));
    EXPECT_EQ(nullptr, animation->QueryInterface(kXEKIIDAnimationOp));

    // The order of these four calls must match the arrays below, because position i picks the
    // operation, its face, its editor and its kind together.
    fixture.Editor->AddSimpleOperation();
    fixture.Editor->AddSetOperation();
    fixture.Editor->AddMotionOperation();
    fixture.Editor->AddColorOperation();
    const int32_t faces[] = {kXEKIIDSimpleAnimationOp, kXEKIIDSetAnimationOp, kXEKIIDMotionAnimationOp,
                             kXEKIIDColorAnimationOp};
    const int32_t editors[] = {kXEKIIDSimpleAnimationOpEditor, kXEKIIDSetAnimationOpEditor,
                               kXEKIIDMotionAnimationOpEditor, kXEKIIDColorAnimationOpEditor};
    const int32_t kinds[] = {kXPLAnimOpSimple, kXPLAnimOpSet, kXPLAnimOpMotion, kXPLAnimOpColor};
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        IXEKAnimationOp* op = animation->GetOperation(i);
        EXPECT_EQ(kinds[i], op->GetKind());
        EXPECT_EQ(op, op->QueryInterface(kXEKIIDAnimationOp));
        // Asks each operation for all four faces and all four editors, so a kind that answers for
        // another one fails here as well as a kind that does not answer for itself.
        for (uint32_t k = 0; k < 4; ++k) {
            // A set operation answers its own face only, not the simple one.
            EXPECT_EQ(k == i, op->QueryInterface(faces[k]) != nullptr) << k;
            EXPECT_EQ(k == i, op->QueryInterface(editors[k]) != nullptr) << k;
        }
        auto* editor = static_cast<IXEKUnknown*>(op->QueryInterface(editors[i]));
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(editor, editor->QueryInterface(editors[i]));
        // An editor passes questions about the operation on to it: both ways lead to the same
        // address, so a holder of the editor can get back to the operation.
        EXPECT_EQ(op->QueryInterface(faces[i]), editor->QueryInterface(faces[i]));
        EXPECT_EQ(op, editor->QueryInterface(kXEKIIDAnimationOp));
        EXPECT_NE(nullptr, editor->QueryInterface(kXEKIIDAnimationOpEditor));
    }
    // Refused editing gives no editor.
    fixture.Top.Refuses = true;
    // A fresh operation is used because those in the loop were given their editors while editing
    // was still allowed. It belongs to Top directly and shows that the refusal covers the specific
    // and the general editor identifier alike.
    CXPLSimpleAnimationOp lone;
    lone.SetOwner(&fixture.Top);
    EXPECT_EQ(nullptr, lone.QueryInterface(kXEKIIDSimpleAnimationOpEditor));
    EXPECT_EQ(nullptr, lone.QueryInterface(kXEKIIDAnimationOpEditor));
}

TEST(AnimationEdits, TakenIntoAnotherDocumentItsTargetsAreRenumbered)
{
    AnimationFixture fixture;
    const int64_t ids[] = {12, 13, 14};
    fixture.Editor->SetRefIDList(ids, 3);
    fixture.Editor->AddColorOperation();
    CXPLDocContext target{CUnicodeString(L"")};
    // New numbers continue from 40 in the order of the Add calls: 13 becomes 41 and 12 becomes 42.
    // The identifier 14 is never added, so it has to keep its value.
    CXPLIDRemapTable* table = target.SetMaxUnitID(40);
    table->Add(13);
    table->Add(12);
    fixture.Editor->AttachContext(target);
    // The targets keep their order in the list while each value is replaced: 12, 13, 14 turn into
    // 42, 41, 14.
    EXPECT_EQ((std::vector<int64_t>{42, 41, 14}), *fixture.Animation.RefIDList);
    EXPECT_EQ(&target, fixture.Animation.Context);
    // The new context has to reach the operations too, not only the animation that holds them.
    EXPECT_EQ(&target, fixture.Animation.GetOperationObject(0)->Context);
}

}  // namespace
