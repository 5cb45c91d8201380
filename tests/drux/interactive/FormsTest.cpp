// Forms: the check of a form that was read, whose parts a form owns, and
// what the forms object, control styles, borders, captions and custom
// objects free.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drux/core/XPLDocContext.h"
#include "drux/interactive/XPLForms.h"
#include "drux/pages/XPLGraphicRef.h"
#include "InteractiveTestSupport.h"
#include "LiveHeap.h"

namespace {

// A forms object with a context but no document, enough for a form to find the parse log through
// its owner. The context is declared first, so it outlives the forms object that points to it.
class FormCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms.Context = &context;
        // A disabled log records nothing, so the counts compared in the tests need it on.
        context.ParseLog.Enable(true);
    }

    CXPLDocContext context{CUnicodeString(L"/res")};
    CXPLForms forms;
};

TEST_F(FormCheck, AFormNeedsANameWithoutSlashes)
{
    struct Case {
        const wchar_t* name;
        int expected;
    };
    const Case cases[] = {
        {L"", kXPLFormNoName},
        {L"a/b", kXPLFormNameHasSlash},
        {L"a\\b", kXPLFormNameHasSlash},
        {L"/", kXPLFormNameHasSlash},
        {L"survey\\", kXPLFormNameHasSlash},
        {L"Survey 2", 0},
        {L"a:b", 0},
    };
    for (const Case& c : cases) {
        // Narrows the name character by character, which is good enough for the plain ASCII names
        // in the table.
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        CXPLForm form;
        form.ID = 42;
        // SetOwner hands the form the context of the forms object. Without it CompleteLoad gives
        // the same answer but has no log to write to.
        ASSERT_EQ(0, form.SetOwner(&forms));
        form.Name = c.name;
        const uint32_t before = context.ParseLog.GetCount();
        EXPECT_EQ(c.expected, form.CompleteLoad());
        // CompleteLoad logs a missing name but not a slash, which it reports by its code alone.
        // The seven cases therefore leave one entry in the log, the one examined below.
        EXPECT_EQ(before + (c.expected == kXPLFormNoName ? 1 : 0), context.ParseLog.GetCount());
    }

    ASSERT_EQ(1u, context.ParseLog.GetCount());
    const XPLParseLogEntry* entry = context.ParseLog.GetLogEntry(0);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(kXPLLevelWarning, entry->Level);
    EXPECT_EQ(1141, entry->Code);
    EXPECT_EQ(L"Form 42 has no Name.",
              std::wstring(entry->Message.GetBuffer(), entry->Message.GetLength()));

    // Without a context, or with the log disabled, the answer is the same
    // and nothing is recorded.
    CXPLForm loose;
    EXPECT_EQ(kXPLFormNoName, loose.CompleteLoad());
    context.ParseLog.Enable(false);
    CXPLForm quiet;
    quiet.SetOwner(&forms);
    EXPECT_EQ(kXPLFormNoName, quiet.CompleteLoad());
    EXPECT_EQ(1u, context.ParseLog.GetCount());
}

TEST_F(FormCheck, AFormOwnsItsThreePartsWhichShareItsContext)
{
    CXPLForm form;
    // A null owner is refused with 1 before anything is changed, so the parts have no owner yet.
    EXPECT_EQ(1, form.SetOwner(nullptr));
    EXPECT_EQ(nullptr, form.DefaultFormData.Owner);

    EXPECT_EQ(0, form.SetOwner(&forms));
    EXPECT_EQ(&forms, form.Owner);
    EXPECT_EQ(&context, form.Context);
    // The parts belong to the form, not to the forms object, but they hold the same context
    // directly. A part added to the form needs both pointers set by SetOwner.
    for (const CXPLContainerFile* part : {&form.DataSchema, &form.DefaultFormData, &form.FormData}) {
        EXPECT_EQ(&form, part->Owner);
        EXPECT_EQ(&context, part->Context);
    }
    // CXPLGraphicRef answers object kind 6 as well; the unit kind tells them apart, 5 for a form
    // and 3 for a graphic reference.
    EXPECT_EQ(6, form.GetObjectKind());
    EXPECT_EQ(5, form.GetUnitKind());
}

TEST(FormOwnership, DestroyingTheFormsFreesFormsStylesAndTheirRecords)
{
    // Taken before the first allocation, so whatever is made below and not freed shows up in
    // Change at the end.
    const LiveHeapMark heap;
    auto* forms = new CXPLForms();
    // The null in the middle makes sure that the destructor passes over empty entries and still
    // frees the form after them.
    forms->Forms = new std::vector<CXPLForm*>{new CXPLForm(), nullptr, new CXPLForm()};
    (*forms->Forms)[0]->Name = L"Survey";
    (*forms->Forms)[0]->DefaultFormData.SetPath(L"/Doc/Survey_DefaultData.xml");
    (*forms->Forms)[2]->SetOwner(forms);

    auto* style = new CXPLControlStyle();
    style->Name = L"Plain";
    style->Border = new CXPLFormBorder();
    style->Border->Top = new __XPL_FORMBORDERLINESTYLE();
    style->Border->Bottom = new __XPL_FORMBORDERLINESTYLE();
    style->Border->Left = new __XPL_FORMBORDERLINESTYLE();
    style->Border->Right = new __XPL_FORMBORDERLINESTYLE();
    // Gives the colour an array of three int32_t, 12 bytes, with a matching count. The colour owns
    // it from here on: nothing in the test frees it, so a leak would show in the balance.
    style->Border->Right->Color.components = ::operator new[](3 * sizeof(int32_t));
    style->Border->Right->Color.count = 3;
    style->Background = new __XPL_FORMBACKGROUND();
    // A background's colour holds its __DK_COLOR through a pointer, one level deeper than the
    // border's. UIBackground below keeps that pointer null, so both cases are destroyed.
    style->Background->Color.Value = new __DK_COLOR();
    style->Background->Color.Index = 2;
    style->UIBorder = new CXPLFormBorder();
    style->UIBackground = new __XPL_FORMBACKGROUND();
    style->TextStyle = new __XPL_FORMTEXTSTYLE();
    style->TextStyle->Font = L"Serif";
    // The second style is left as constructed, so a style without borders, backgrounds or text
    // style is freed too.
    forms->ControlStyles = new std::vector<CXPLControlStyle*>{style, new CXPLControlStyle()};
    delete forms;

    // A forms object that was never given any forms or styles has to be destroyed as well.
    delete new CXPLForms();
    EXPECT_EQ(0, heap.Change());
}

TEST(FormOwnership, CaptionsAndCustomObjectsFreeWhatTheyHold)
{
    const LiveHeapMark heap;
    auto* caption = new __XPL_FORMCAPTION();
    caption->TextObjs = new std::vector<CXPLGraphicRef*>{new CXPLGraphicRef(), nullptr, new CXPLGraphicRef()};
    EXPECT_EQ(6, (*caption->TextObjs)[0]->GetObjectKind());
    EXPECT_EQ(3, (*caption->TextObjs)[0]->GetUnitKind());
    delete caption;

    auto* custom = new CXPLCustomObject();
    custom->AppName = L"Quiz";
    // As with the caption, a null entry among the properties must not stop the others from being
    // freed.
    custom->Properties = new std::vector<__XPL_CUSTOMOBJPROP*>{new __XPL_CUSTOMOBJPROP(), nullptr};
    (*custom->Properties)[0]->Type = L"answer";
    delete custom;
    delete new CXPLCustomObject();
    EXPECT_EQ(0, heap.Change());
}

TEST(FormRecords, NewRecordsHoldTheirDefaults)
{
    const __XPL_FORMBACKGROUND background;
    EXPECT_EQ(-1, background.Color.Index);
    EXPECT_EQ(nullptr, background.Color.Value);
    EXPECT_EQ(0, background.Image);
    EXPECT_EQ(0, background.Shading);

    const __XPL_FORMBORDERLINESTYLE side;
    const CXPLFormBorder border;
    const __XPL_FORMTEXTSTYLE text;
    // The three colours have no components (count 0) and still answer as opaque black: alpha 255
    // and red, green and blue 0. Reading a colour that was never set is therefore allowed.
    for (const __DK_COLOR* color : {&side.Color, &border.Color, &text.Color}) {
        EXPECT_EQ(kDKColorRGB, color->kind);
        EXPECT_EQ(8, color->bits);
        EXPECT_EQ(0, color->count);
        EXPECT_EQ(255, color->Alpha());
        EXPECT_EQ(0, color->Red() + color->Green() + color->Blue());
    }
    EXPECT_EQ(1, static_cast<int32_t>(side.Type));
    EXPECT_EQ(0, side.LineWidth);
    EXPECT_EQ(1, static_cast<int32_t>(border.Type));
    // Type starts at 1 but Appearance at 0, so a border whose Appearance is something else has had
    // it set.
    EXPECT_EQ(0, static_cast<int32_t>(border.Appearance));
    EXPECT_EQ(nullptr, border.Top);
    EXPECT_EQ(0, static_cast<int32_t>(text.HAlign));
    EXPECT_EQ(1, static_cast<int32_t>(text.VAlign));
    EXPECT_EQ(10.0f, text.Size);

    // Object kinds: style 27, border 28, forms 29, caption 30.
    EXPECT_EQ(27, CXPLControlStyle().GetObjectKind());
    EXPECT_EQ(28, border.GetObjectKind());
    EXPECT_EQ(29, CXPLForms().GetObjectKind());
    EXPECT_EQ(30, __XPL_FORMCAPTION().GetObjectKind());
}

}  // namespace
