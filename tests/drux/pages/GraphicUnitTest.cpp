// The graphic-unit base on a concrete test unit: the interface query of a
// unit and its editor, the drawing entry's permission, watermark and
// annotation gating recorded by the fake output system, the common
// attributes and elements as written, and the custom objects.
#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "../core/ScriptedSecurity.h"
#include "PagesTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLPath.h"

#include <cmath>
#include <memory>

namespace {

using namespace druxtest;
using namespace pagestest;

// A context whose security descriptor the test scripts.
struct SecuredContext {
    // Declaration order counts here: Security is built from the address of Context, and members
    // are destroyed in reverse, so Security is gone before Context.
    CXPLDocContext Context{CUnicodeString(L"/")};
    ScriptedSecurity Security{&Context, true, L""};
    SecuredContext() { Context.Security = &Security; }
    // Clears the pointer while both members still exist. Without it Context would be destroyed
    // while still pointing at a Security that no longer exists.
    ~SecuredContext() { Context.Security = nullptr; }
};

// Addresses are compared as void*, and one object can have a different address for each of its
// bases. Each expected value is therefore cast to the exact interface before it is stored;
// comparing with the plain object address could fail for a correct answer.
TEST(GraphicUnit, QueryChainOfUnitAndEditor)
{
    TestGraphicUnit unit(5);
    auto* self = static_cast<CXPLGraphicUnit*>(&unit);
    auto* editor = static_cast<TestGraphicUnitEditor*>(unit.GetEditor());
    ASSERT_NE(editor, nullptr);
    struct Case {
        int32_t id;
        void* fromUnit;
        // The editor answers the unit's own ids, kXEKSelf included, with the unit's addresses
        // rather than its own, so both columns agree in every row.
        void* fromEditor;
    } cases[] = {
        {kXEKSelf, static_cast<CXPLBaseUnit*>(self), static_cast<CXPLBaseUnit*>(self)},
        {kXEKIIDBaseUnit, static_cast<IXEKBaseUnit*>(self), static_cast<IXEKBaseUnit*>(self)},
        {kXEKIIDGraphicUnit, static_cast<IXEKGraphicUnit*>(self), static_cast<IXEKGraphicUnit*>(self)},
        {kXEKIIDBaseUnitEditor, static_cast<IXEKBaseUnitEditor*>(editor), static_cast<IXEKBaseUnitEditor*>(editor)},
        {kXEKIIDGraphicUnitEditor, static_cast<IXEKGraphicUnitEditor*>(editor),
         static_cast<IXEKGraphicUnitEditor*>(editor)},
        {kXEKIIDPath, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(unit.QueryInterface(c.id), c.fromUnit);
        EXPECT_EQ(editor->QueryInterface(c.id), c.fromEditor);
        // A query through a kit face answers as the object does.
        EXPECT_EQ(static_cast<IXEKGraphicUnit*>(&unit)->QueryInterface(c.id), c.fromUnit);
    }

    // The base alone does not answer 52; the path does.
    CXPLPath path;
    EXPECT_EQ(path.QueryInterface(kXEKIIDGraphicUnit), static_cast<IXEKGraphicUnit*>(&path));
    EXPECT_EQ(path.GetUnitKind(), kXPLUnitPath);
    EXPECT_TRUE(path.IsGraphic());
}

// Refusal is set before anything asks for the editor. Both editor ids then give null and HasEditor
// stays false, so a refused query leaves no half-made editor behind, while the unit's own
// interface still answers.
TEST(GraphicUnit, EditorIsRefusedWithoutLeave)
{
    SecuredContext secured;
    secured.Security.Allow = false;
    TestGraphicUnit unit(5);
    unit.Context = &secured.Context;
    EXPECT_EQ(unit.QueryInterface(kXEKIIDGraphicUnitEditor), nullptr);
    EXPECT_EQ(unit.QueryInterface(kXEKIIDBaseUnitEditor), nullptr);
    EXPECT_FALSE(unit.HasEditor());
    EXPECT_NE(unit.QueryInterface(kXEKIIDBaseUnit), nullptr);
}

// A failed ASSERT in a helper returns from the helper only and the calling test runs on. That is
// why the render test checks IsWatermark itself before it draws.
void MarkWatermark(TestGraphicUnit& unit)
{
    auto* editor = static_cast<TestGraphicUnitEditor*>(unit.GetEditor());
    // A refused add gives -1, which the cast below turns into a huge index. The property call is
    // checked for 0, so such a failure shows there.
    const int32_t index = editor->AddCustomObject(kXPLWatermarkAppName, L"1.0");
    ASSERT_EQ(editor->SetCustomObjectProperty(static_cast<uint32_t>(index), kXPLWatermarkProperty,
                                              kXPLWatermarkPropertyValue),
              0);
}

// Each flag counts in one mode only: 0x80 hides a watermark on screen and is ignored in print,
// 0x8000 the reverse. The crossed rows, such as printing with 0x80, prove that the two are not
// mixed up.
TEST(GraphicUnitRender, WatermarksFollowTheHiddenContentFlags)
{
    struct Case {
        bool printing;
        uintptr_t flags;
        bool drawn;
    } cases[] = {
        {false, 0, true},         {false, 0x80, false},     {false, 0x8000, true},
        {true, 0, true},          {true, 0x8000, false},    {true, 0x80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printing << " " << c.flags);
        TestGraphicUnit unit(3);
        MarkWatermark(unit);
        ASSERT_TRUE(unit.IsWatermark());
        CRecordingOutputSystem output;
        FakeDevice device;
        device.Begin(output, c.printing);
        output.SetDisplayFlags(c.flags);
        unit.Render(&output, kIdentity, nullptr);
        // Drawn gains an entry when the unit really draws. The unit is new in each round, so the
        // size is 1 or 0 for this single Render call.
        EXPECT_EQ(unit.Drawn.size(), c.drawn ? 1u : 0u);
    }
    // Another property value is no watermark.
    TestGraphicUnit other(4);
    // The application name and the property name match here and only the value differs, so all of
    // them have to fit before a unit counts as a watermark.
    auto* editor = static_cast<TestGraphicUnitEditor*>(other.GetEditor());
    editor->AddCustomObject(kXPLWatermarkAppName, L"1.0");
    editor->SetCustomObjectProperty(0, kXPLWatermarkProperty, L"Other");
    EXPECT_FALSE(other.IsWatermark());
}

// Two independent gates must both pass: the annotation's own flags, then the output's hidden bits
// for its type and mode. A printable link is hidden in print by 0x400 but not by 0x4, which is its
// screen bit. 0x1 hides a text annotation on screen and leaves a note visible.
TEST(GraphicUnitRender, AnnotationsFollowTheirFlagsAndTypeBits)
{
    struct Case {
        int32_t type;
        uint32_t annotFlags;
        bool printing;
        // These bits are set on the output system and apply to whole annotation types, unlike
        // annotFlags, which belongs to the one annotation.
        uintptr_t hidden;
        bool drawn;
    } cases[] = {
        {kXPLAnnotLink, 0, false, 0, true},
        {kXPLAnnotLink, kXPLAnnotHidden, false, 0, false},
        {kXPLAnnotLink, 0, true, 0, false},  // not printable
        {kXPLAnnotLink, kXPLAnnotPrintable, true, 0, true},
        {kXPLAnnotLink, kXPLAnnotPrintable, true, 0x400, false},
        {kXPLAnnotLink, kXPLAnnotPrintable, true, 0x4, true},
        {kXPLAnnotLink, 0, false, 0x4, false},
        {kXPLAnnotText, 0, false, 0x1, false},
        {kXPLAnnotNote, 0, false, 0x1, true},
        {kXPLAnnotAttachment, kXPLAnnotPrintable, true, 0x4000, false},
        {kXPLAnnotWatermark, 0, false, 0x80, false},
        {5, 0, false, 0xFFFF, true},  // a type without bits is always shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.annotFlags << " " << c.printing << " " << c.hidden);
        TestGraphicUnit unit(3);
        CXPLAnnotation* annotation = static_cast<TestGraphicUnitEditor*>(unit.GetEditor())->GetOrCreateAnnotation();
        ASSERT_NE(annotation, nullptr);
        annotation->Type = c.type;
        annotation->Flags = c.annotFlags;
        CRecordingOutputSystem output;
        FakeDevice device;
        device.Begin(output, c.printing);
        output.SetDisplayFlags(c.hidden);
        unit.Render(&output, kIdentity, nullptr);
        EXPECT_EQ(unit.Drawn.size(), c.drawn ? 1u : 0u);
    }
}

TEST(GraphicUnitRender, NoZoomAndNoRotateUndoTheView)
{
    // The offset (10, 20) reveals the order of multiplication. With scale(0.5) applied before this
    // matrix, (1, 0) lands at 0.5 * 2 + 10 = 11 and 20; applied after it, the offset would be
    // halved too and the point would land at (6, 10).
    const __DK_MATRIX ctm{2, 0, 0, 2, 10, 20};
    struct Case {
        uint32_t flags;
        // Horizontal scale, vertical scale and rotation in degrees of the view. The row with flags
        // 0 has both zoom and rotation, and shows that neither is undone unless the annotation
        // asks for it.
        double view[3];
        __DK_POS expected;  // where (1, 0) lands
    } cases[] = {
        // scale(0.5, 0.5) . CTM
        {kXPLAnnotNoZoom, {2, 2, 0}, {11, 20}},
        // the CTM unchanged
        {kXPLAnnotNoZoom, {1, 1, 0}, {12, 20}},
        {0, {2, 2, 90}, {12, 20}},
        // rotation by 90 degrees, then the CTM
        {kXPLAnnotNoRotate, {1, 1, 90}, {10, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TestGraphicUnit unit(3);
        CXPLAnnotation* annotation = static_cast<TestGraphicUnitEditor*>(unit.GetEditor())->GetOrCreateAnnotation();
        annotation->Type = kXPLAnnotLink;
        annotation->Flags = c.flags;
        CRecordingOutputSystem output;
        FakeDevice device;
        device.Begin(output, false, c.view);
        unit.Render(&output, ctm, nullptr);
        ASSERT_EQ(unit.Drawn.size(), 1u);
        const __DK_MATRIX& m = unit.Drawn[0];
        // For the point (1, 0) the c and d terms vanish, so x is a + e and y is b + f. In the
        // rotated case a is 0 and b is 2, which gives (10, 22). The tolerance absorbs rounding in
        // the rotation.
        EXPECT_NEAR(m.a * 1 + m.e, c.expected.x, 1e-4);
        EXPECT_NEAR(m.b * 1 + m.f, c.expected.y, 1e-4);
    }
}

// Permission is denied in every round, so a unit that still draws proves that the answer was never
// sought, not that it was favourable.
TEST(GraphicUnitRender, PermissionIsAskedOnlyForProtectedDocuments)
{
    for (const bool isProtected : {false, true}) {
        for (const bool printing : {false, true}) {
            SCOPED_TRACE(testing::Message() << isProtected << " " << printing);
            SecuredContext secured;
            secured.Security.SetProtected(isProtected);
            secured.Security.Allow = false;
            TestGraphicUnit unit(3);
            unit.Context = &secured.Context;
            CRecordingOutputSystem output;
            FakeDevice device;
            device.Begin(output, printing);
            unit.Render(&output, kIdentity, nullptr);
            EXPECT_EQ(unit.Drawn.size(), isProtected ? 0u : 1u);
            if (isProtected) {
                // One Render asks exactly once. The assertion also stops the test before Asked[0]
                // is read from an empty list.
                ASSERT_EQ(secured.Security.Asked.size(), 1u);
                EXPECT_EQ(secured.Security.Asked[0].Kind, printing ? 3 : 1);
            } else {
                EXPECT_TRUE(secured.Security.Asked.empty());
            }
        }
    }
    // Without an output system nothing is asked and the unit draws.
    SecuredContext secured;
    secured.Security.Allow = false;
    TestGraphicUnit unit(3);
    unit.Context = &secured.Context;
    // A null output system is accepted: the denied permission set above has no effect, and the
    // unit draws once.
    unit.Render(nullptr, kIdentity, nullptr);
    EXPECT_EQ(unit.Drawn.size(), 1u);
}

// WriteXML adds attributes and children to an element that is already open, so the helper supplies
// the Path element around it. Without a code pointer a failed write fails the test here; tests
// that expect a failure pass one and judge the code themselves.
std::string WriteUnit(TestGraphicUnit& unit, uint32_t subset, int32_t version, int* code = nullptr)
{
    // The editor is used unchecked. A unit whose security refuses editing must have obtained its
    // editor beforehand, since a first request would give null.
    auto* editor = static_cast<TestGraphicUnitEditor*>(unit.GetEditor());
    const WrittenXML written = WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Path", nullptr);
        const int rc = editor->WriteXML(writer, subset, version);
        // The element is closed even after a failed write, so the writer's start and end calls
        // stay paired.
        writer->EndElement(L"Path", nullptr);
        return rc;
    });
    if (code != nullptr)
        *code = written.Code;
    else
        EXPECT_EQ(written.Code, 0);
    return written.Text;
}

// The attribute appears for 0 <= alpha < 1; 1 and values outside the range are left out. The test
// is made on the value and not on its text: 0.00005 is written as "0" and yet still counts as a
// fraction.
TEST(GraphicUnitWrite, AlphaIsWrittenOnlyWhenItIsATrueFraction)
{
    struct Case {
        float alpha;
        const char* expected;
    } cases[] = {
        {1.0f, "<Path ID=\"9\"/>"},
        {0.5f, "<Path ID=\"9\" Alpha=\"0.5\"/>"},
        {0.0f, "<Path ID=\"9\" Alpha=\"0\"/>"},
        {0.00005f, "<Path ID=\"9\" Alpha=\"0\"/>"},
        {1.5f, "<Path ID=\"9\"/>"},
        {-0.5f, "<Path ID=\"9\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        TestGraphicUnit unit(9);
        unit.Alpha = c.alpha;
        EXPECT_EQ(WriteUnit(unit, 16, 258), c.expected);
    }
}

TEST(GraphicUnitWrite, NameInvisibleAndCustomObjects)
{
    TestGraphicUnit unit(9);
    auto* editor = static_cast<TestGraphicUnitEditor*>(unit.GetEditor());
    // An empty name is accepted with 0 but stored as no name, so GetName gives null and no Name
    // attribute is written.
    EXPECT_EQ(editor->SetName(L""), 0);
    EXPECT_EQ(unit.GetName(), nullptr);
    EXPECT_EQ(WriteUnit(unit, 16, 258), "<Path ID=\"9\"/>");

    editor->SetName(L"Logo");
    editor->SetInvisible(true);
    const int32_t index = editor->AddCustomObject(L"App", L"2");
    // The property is needed for the write to succeed at all, because a custom object without
    // properties makes it fail.
    editor->SetCustomObjectProperty(static_cast<uint32_t>(index), L"Key", L"Value");
    const std::string full = "<Path ID=\"9\" Name=\"Logo\" Invisible=\"true\">"
                             "<CustomObject AppName=\"App\" AppVersion=\"2\"><Property Type=\"Key\" Data=\"Value\"/>"
                             "</CustomObject></Path>";
    EXPECT_EQ(WriteUnit(unit, 16, 258), full);
    EXPECT_EQ(WriteUnit(unit, 16, 257), full);
    // No custom objects for the archive subset or before version 257.
    EXPECT_EQ(WriteUnit(unit, 1, 258), "<Path ID=\"9\" Name=\"Logo\" Invisible=\"true\"/>");
    // Leaving the custom object out is no failure: WriteUnit gets no code pointer here, so it also
    // checks that the write returned 0.
    EXPECT_EQ(WriteUnit(unit, 16, 256), "<Path ID=\"9\" Name=\"Logo\" Invisible=\"true\"/>");

    // A visible unit carries no Invisible attribute.
    editor->SetInvisible(false);
    // The unit still holds its custom object; subset 1 keeps it out of the expected text.
    EXPECT_EQ(WriteUnit(unit, 1, 258), "<Path ID=\"9\" Name=\"Logo\"/>");
}

TEST(GraphicUnitWrite, PartsThatCannotBeWrittenFailTheWrite)
{
    SecuredContext secured;
    TestGraphicUnit unit(9);
    unit.Context = &secured.Context;
    auto* editor = static_cast<TestGraphicUnitEditor*>(unit.GetEditor());
    ASSERT_NE(editor, nullptr);
    // The actions have to be created while editing is still allowed, so that the later refusal
    // meets actions that already exist.
    ASSERT_NE(editor->GetOrCreateActions(), nullptr);
    // Once editing is refused, the actions cannot give their editor: the
    // write fails rather than dropping them.
    secured.Security.Allow = false;
    int code = 0;
    WriteUnit(unit, 16, 258, &code);
    EXPECT_EQ(code, 8);

    // A custom object left without properties cannot be written.
    TestGraphicUnit bare(10);
    static_cast<TestGraphicUnitEditor*>(bare.GetEditor())->AddCustomObject(L"App", L"1");
    WriteUnit(bare, 16, 258, &code);
    EXPECT_EQ(code, kXPLCustomObjectWriteEmpty);
    // A null writer gives 5 from both halves of the write, even though editing is still refused
    // for this unit.
    EXPECT_EQ(editor->WriteCommonAttributes(nullptr, 16, 258), 5);
    EXPECT_EQ(editor->WriteCommonElements(nullptr, 16, 258), 5);
}

// An object is identified by its application name and version together. Adding A/1, B/1, A/1, A/2
// gives the indexes 0, 1, 0, 2, and the refused calls add nothing, so the count ends at 3.
TEST(GraphicUnitCustomObjects, AddFindAndEdit)
{
    TestGraphicUnit unit(9);
    auto* editor = static_cast<TestGraphicUnitEditor*>(unit.GetEditor());
    EXPECT_EQ(editor->AddCustomObject(L"A", L"1"), 0);
    EXPECT_EQ(editor->AddCustomObject(L"B", L"1"), 1);
    EXPECT_EQ(editor->AddCustomObject(L"A", L"1"), 0);  // the existing one
    EXPECT_EQ(editor->AddCustomObject(L"A", L"2"), 2);  // another version
    EXPECT_EQ(editor->AddCustomObject(L"", L"1"), -1);
    EXPECT_EQ(editor->AddCustomObject(nullptr, L"1"), -1);
    EXPECT_EQ(editor->AddCustomObject(L"C", nullptr), -1);
    EXPECT_EQ(unit.GetCustomObjectCount(), 3u);

    EXPECT_EQ(unit.FindCustomObject(L"A"), 0);
    // The search starts after the given index, so -1 covers the whole list and each result can be
    // passed back in to continue: -1 gives 0, 0 gives 2, and 2 gives -1.
    EXPECT_EQ(unit.FindNextCustomObject(L"A", -1), 0);
    EXPECT_EQ(unit.FindNextCustomObject(L"A", 0), 2);
    EXPECT_EQ(unit.FindNextCustomObject(L"A", 2), -1);
    EXPECT_EQ(unit.FindCustomObject(nullptr), -1);
    EXPECT_EQ(unit.GetCustomObjectAppName(3), nullptr);
    EXPECT_STREQ(unit.GetCustomObjectAppVersion(2), L"2");

    // Property edits are reported, so that a save knows the unit changed.
    const int before = editor->Notices;
    // Adding a property and overwriting it each count as one notice, but the second call replaces
    // the value, so the object still has a single property.
    EXPECT_EQ(editor->SetCustomObjectProperty(1, L"k", L"v1"), 0);
    EXPECT_EQ(editor->SetCustomObjectProperty(1, L"k", L"v2"), 0);
    EXPECT_EQ(editor->Notices, before + 2);
    EXPECT_EQ(unit.GetCustomObjectPropertyCount(1), 1u);
    EXPECT_STREQ(unit.GetCustomObjectProperty(1, L"k"), L"v2");
    const wchar_t* name = nullptr;
    const wchar_t* value = nullptr;
    EXPECT_EQ(unit.GetCustomObjectPropertyAt(1, 0, &name, &value), 0);
    EXPECT_STREQ(name, L"k");
    EXPECT_EQ(unit.GetCustomObjectPropertyAt(1, 1, &name, &value), 1);
    // The code depends on what is left: an unknown name among existing properties gives one code,
    // any name on an emptied object another. Failed removals give no notice, hence three notices
    // in total and not four.
    EXPECT_EQ(editor->RemoveCustomObjectProperty(1, L"x"), kXPLCustomObjectNoSuchProperty);
    EXPECT_EQ(editor->RemoveCustomObjectProperty(1, L"k"), 0);
    EXPECT_EQ(editor->Notices, before + 3);
    EXPECT_EQ(editor->RemoveCustomObjectProperty(1, L"k"), kXPLCustomObjectNoProperties);
    EXPECT_EQ(editor->RemoveCustomObjectProperty(7, L"k"), 5);
    EXPECT_EQ(editor->SetCustomObjectProperty(7, L"k", L"v"), 5);
    EXPECT_EQ(editor->SetCustomObjectProperty(1, L"", L"v"), 5);

    EXPECT_EQ(editor->SetCustomObjectAppVersion(0, L"9"), 0);
    EXPECT_STREQ(unit.GetCustomObjectAppVersion(0), L"9");
    // Removal closes the gap: B moves from index 1 to 0, so indexes held from before are no longer
    // valid.
    EXPECT_EQ(editor->RemoveCustomObject(0), 0);
    EXPECT_EQ(unit.FindCustomObject(L"B"), 0);
    // An index past the end gives 1 here, whereas the property calls above answer it with 5.
    EXPECT_EQ(editor->RemoveCustomObject(5), 1);
}

// Holding an editor is not enough: creating and removing an annotation each ask for permission
// again, so switching Allow between the calls changes their outcome.
TEST(GraphicUnitEditor, AnnotationNeedsLeaveAndBoundaryIsRefreshed)
{
    SecuredContext secured;
    TestGraphicUnit unit(9);
    unit.Context = &secured.Context;
    auto* editor = static_cast<TestGraphicUnitEditor*>(unit.GetEditor());
    ASSERT_NE(editor, nullptr);
    secured.Security.Allow = false;
    EXPECT_EQ(editor->GetOrCreateAnnotation(), nullptr);
    ASSERT_FALSE(secured.Security.Asked.empty());
    EXPECT_EQ(secured.Security.Asked.back().Kind, 5);
    EXPECT_EQ(secured.Security.Asked.back().Argument, 32);
    secured.Security.Allow = true;
    ASSERT_NE(editor->GetOrCreateAnnotation(), nullptr);
    secured.Security.Allow = false;
    // The refusal shows only in the annotation still being there afterwards.
    editor->RemoveAnnotation();
    EXPECT_NE(unit.GetAnnotation(), nullptr);
    secured.Security.Allow = true;
    editor->RemoveAnnotation();
    EXPECT_EQ(unit.GetAnnotation(), nullptr);

    // The cached boundary is not computed on reading. It stays at 0 until UpdateCachedBoundary
    // runs and then takes the test unit's value of 3.
    EXPECT_EQ(unit.GetCachedBoundary()->x1, 0);
    editor->UpdateCachedBoundary();
    EXPECT_EQ(unit.GetCachedBoundary()->x1, 3);
}

TEST(GraphicUnitEditor, AttachTakesANewIDFromTheTarget)
{
    // Declared before the unit, so it is destroyed after it; the unit keeps a pointer to this
    // context once attached.
    CXPLDocContext target{CUnicodeString(L"/")};
    target.SetMaxUnitID(100);
    TestGraphicUnit unit(7);
    unit.GetEditor()->AttachContext(target);
    // The new ID is the target's highest ID plus one, 100 + 1. The target also records 7 -> 101,
    // so the new ID can be found from the old one.
    EXPECT_EQ(unit.ID, 101);
    EXPECT_EQ(unit.Context, &target);
    EXPECT_EQ(target.UnitIDs->Lookup(7), 101);
}

}  // namespace
