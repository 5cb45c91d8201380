// The control base: what a control's element end checks, its caption, its
// bound value read and written through its form, its binding carried into
// another document, its common attributes and elements written, and the
// frame and check marks drawn onto the real output system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../core/ScriptedSecurity.h"
#include "../model/ResourceTestSupport.h"
#include "ControlTestSupport.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLButton.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLRadio.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLGraphicRef.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"

namespace {

using namespace formstest;

// Loads form controls from small resource parts, then checks the shared control behaviour by
// reading results back from the control, the written XML or drawn pixels. The ControlBase tests
// build a ControlsDocument, fetch a control by ID with Unit<T> and make most changes through the
// editor that GetEditor() returns; a change made there shows at once on the control. The
// ControlDraw tests need no document: they call the static drawing functions of CXPLControl on a
// white ControlPage. Fixtures are local to each test, but steps inside a test often reuse one
// control, so later expectations depend on earlier edits.
TEST(ControlBase, DruxgensControlsOfEveryKindReadWithTheirCaptions)
{
    ControlsDocument controls;
    ASSERT_EQ(0, controls.LoadCode);
    // The fixture takes away the codes logged while the forms book opened before it loads the
    // controls, so an empty list speaks for this part alone.
    EXPECT_TRUE(controls.Codes.empty());
    // Each kind, its type and its caption bound to the text unit.
    const struct {
        int64_t id;
        int32_t type;
    } kinds[] = {{300, 1}, {302, 2}, {304, 3}, {306, 4}, {314, 6}, {316, 7}, {318, 8}, {320, 9}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.id);
        // Unit<T> is a dynamic_cast, so null means either that the ID was not found or that the
        // unit is of another class.
        auto* control = controls.Unit<CXPLControl>(k.id);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(k.type, control->GetControlType());
        EXPECT_EQ(25, control->GetUnitKind());
        ASSERT_EQ(1u, control->GetCaptionCount());
        CXPLGraphicRef* caption = control->GetCaptionRef(0);
        ASSERT_NE(nullptr, caption->GetUnit());
        // 120 is the ID of the text unit the caption refers to. The reference has an ID of its
        // own, such as 301 in the caption of button 300.
        EXPECT_EQ(120, caption->GetUnit()->ID);
        EXPECT_EQ(static_cast<IXEKGraphicRef*>(caption), control->GetCaptionUnit(0));
        // The index is one past the only caption unit; the getter answers with null there.
        EXPECT_EQ(nullptr, control->GetCaptionUnit(1));
        ASSERT_NE(nullptr, control->GetBorder());
        DKColorARGB argb{};
        EXPECT_EQ(0, control->GetBackgroundARGB(&argb));
        // The casts name the interface whose address is expected, because an object with several
        // interface bases can have a different address for each of them.
        EXPECT_EQ(static_cast<IXEKControl*>(control), control->QueryInterface(kXEKIIDControl));
        EXPECT_EQ(static_cast<IXEKGraphicUnit*>(control), control->QueryInterface(kXEKIIDGraphicUnit));
        __DK_BOX box{};
        ASSERT_TRUE(control->GetBoundingBox(&box));
        EXPECT_EQ(control->Width, box.x1);
    }
    // Radios are not in the table above; they are reached through their group, whose list is
    // indexed directly once its size is known.
    auto* group = controls.Unit<CXPLRadioGroup>(306);
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(3u, group->Radios->size());
    EXPECT_EQ(1u, (*group->Radios)[2]->GetCaptionCount());
}

// Each case is a control element with at most one kind of problem, placed in an otherwise valid
// part, and the codes it logs are compared.
TEST(ControlBase, TheEndChecksOfAControlsElement)
{
    struct Case {
        const char* what;
        std::string control;
        // Compared as a whole and in order, so a repeated, extra or missing code fails the case.
        std::vector<int64_t> logged;
        bool kept;
    };
    // An empty caption logs nothing in the compared range, as the plain button case shows, so it
    // does not disturb the other cases.
    const std::string caption = "<Caption/>";
    // Order matters here: entry 3 (width 0) and entry 4 (the mixed caption) are picked by index
    // after the loop, so a new case belongs at the end.
    const std::vector<Case> cases = {
        {"a text field with an empty binding",
         "<TextField ID=\"1\" Width=\"5\" Height=\"5\" Binding=\"\" UIBoundary=\"0 0 5 5\">" +
                                               caption + "</TextField>",
         {1164}, true},
        {"a button without one", "<Button ID=\"2\" Width=\"5\" Height=\"5\">" + caption + "</Button>", {}, true},
        {"a radio without one",
         "<RadioGroup ID=\"3\" Width=\"5\" Height=\"5\" Binding=\"f:/a\">" + caption +
             "<Radio ID=\"4\" Width=\"5\" Height=\"5\" UIBoundary=\"0 0 5 5\" Pos=\"0 0\" Value=\"a\">" + caption +
             "</Radio></RadioGroup>",
         {}, true},
        {"a width of 0", "<Button ID=\"5\" Width=\"0\" Height=\"5\">" + caption + "</Button>", {1165}, true},
        {"a caption of a path and of a text",
         "<Button ID=\"6\" Width=\"5\" Height=\"5\"><Caption><TextObj ID=\"7\" BaseRef=\"121\"/><TextObj ID=\"8\" "
         "BaseRef=\"120\"/><TextObj ID=\"9\" BaseRef=\"999\"/></Caption></Button>",
         {1160, 1160}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsDocument controls("<Res BaseLoc=\".\">" + kCaptionUnits + "<Controls>" + c.control +
                                  "</Controls></Res>");
        // A problem in a control is logged, but the part as a whole still loads with 0.
        ASSERT_EQ(0, controls.LoadCode);
        std::vector<int64_t> warnings;
        // Only codes from 1160 to 1167 are compared, so other codes the load may log do not affect
        // a case.
        for (int64_t code : controls.Codes) {
            if (code >= 1160 && code <= 1167)
                warnings.push_back(code);
        }
        EXPECT_EQ(c.logged, warnings);
    }
    // The caption keeps the text unit only.
    ControlsDocument mixed("<Res BaseLoc=\".\">" + kCaptionUnits + "<Controls>" + cases[4].control +
                           "</Controls></Res>");
    auto* button = mixed.Unit<CXPLButton>(6);
    ASSERT_NE(nullptr, button);
    ASSERT_EQ(1u, button->GetCaptionCount());
    // Reference 7 names path 121 and reference 9 names 999, which the part does not define. They
    // account for the two 1160 codes, and 8, which names text 120, is what remains.
    EXPECT_EQ(8, button->GetCaptionRef(0)->ID);
    // A control of size 0 is not kept; one made so cannot be written.
    ControlsDocument flat("<Res BaseLoc=\".\">" + kCaptionUnits + "<Controls>" + cases[3].control +
                          "</Controls></Res>");
    EXPECT_EQ(nullptr, flat.Unit<CXPLButton>(5));
    // Loading yields no button of width 0 to work with, so the valid button 6 is changed through
    // its editor instead. SetWidth accepts 0; it is the writing that refuses it.
    auto* zero = mixed.Unit<CXPLButton>(6);
    auto* editor = static_cast<CXPLControlEditor*>(zero->GetEditor());
    ASSERT_EQ(0, editor->SetWidth(0));
    // Starts at a value that is neither success nor the expected code, so the result has to come
    // from the write.
    int rc = -1;
    const std::string xml = Written(
        [&](IEosXMLSAXWriter* writer) { return editor->WriteControlAttributes(writer, 16, kXPLVersion1_3); }, &rc,
        L"Button");
    EXPECT_EQ(kXPLControlBadSize, rc);
    EXPECT_EQ(std::string::npos, xml.find("Width"));
}

// Text field 314 serves the whole test, first with the binding it was loaded with and then with
// bindings assigned straight to the control.
TEST(ControlBase, BoundValuesThroughTheForms)
{
    ControlsDocument controls;
    auto* text = controls.Unit<CXPLTextField>(314);
    ASSERT_NE(nullptr, text);
    const wchar_t* value = nullptr;
    // Nothing at "/data/textfield" yet.
    EXPECT_EQ(kXPLFormsValueNotFound, text->GetBoundValue(&value));
    auto* editor = static_cast<CXPLControlEditor*>(text->GetEditor());
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(0, editor->SetBoundValue(L"typed"));
    ASSERT_EQ(0, text->GetBoundValue(&value));
    EXPECT_EQ(L"typed", Wide(value));
    // Writing a form value counts as a change to the document, so it has to be marked as modified.
    EXPECT_TRUE(controls.Book.Editor()->IsModified());

    struct Case {
        const wchar_t* binding;
        int read;
        int write;
    };
    // An empty binding gives the same codes as a document without forms. One that lacks its form
    // name, path or colon gives a different code for reading than for writing. The complete
    // binding stays last because the checks after the loop go on using it.
    const Case cases[] = {
        {L"", kXPLControlNoValue, kXPLControlSetValueNoForms},
        {L"survey:", kXPLFormsValueNotFound, kXPLFormsBindingNoForm},
        {L":/data/name", kXPLFormsValueNotFound, kXPLFormsBindingNoForm},
        {L"survey", kXPLFormsValueNotFound, kXPLFormsBindingNoForm},
        {L"survey:/data/name", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.binding));
        text->Binding = c.binding;
        // The read comes before the write, so the 0 expected for "survey:/data/name" shows a value
        // that was already in the form, not the one written next.
        EXPECT_EQ(c.read, text->GetBoundValue(&value));
        EXPECT_EQ(c.write, editor->SetBoundValue(L"v"));
    }
    // A button shows no value: its write does nothing.
    auto* button = controls.Unit<CXPLButton>(300);
    EXPECT_EQ(0, static_cast<CXPLControlEditor*>(button->GetEditor())->SetBoundValue(L"x"));
    // Without forms.
    CXPLForms* forms = controls.Book.Context().Forms;
    controls.Book.Context().Forms = nullptr;
    EXPECT_EQ(kXPLControlNoValue, text->GetBoundValue(&value));
    EXPECT_EQ(kXPLControlSetValueNoForms, editor->SetBoundValue(L"v"));
    controls.Book.Context().Forms = forms;
    // The document's rights refuse the value: nothing changes.
    druxtest::ScriptedSecurity security(&controls.Book.Context(), false, L"");
    controls.Book.Context().Security = &security;
    security.Allow = false;
    // A refused write returns the same code as missing forms, so a caller cannot tell the two
    // apart by the code.
    EXPECT_EQ(kXPLControlSetValueNoForms, editor->SetBoundValue(L"refused"));
    ASSERT_EQ(0, text->GetBoundValue(&value));
    // "v" was written by the last case of the loop to "survey:/data/name", which is still the
    // binding.
    EXPECT_EQ(L"v", Wide(value));
}

TEST(ControlBase, TheBindingFollowsARenamedFormIntoAnotherDocument)
{
    ControlsDocument controls;
    auto* text = controls.Unit<CXPLTextField>(314);
    auto* editor = static_cast<CXPLControlEditor*>(text->GetEditor());
    // Maps old form names to new ones. A form that is not in the map keeps its name, and the remap
    // still succeeds.
    const std::map<std::wstring, std::wstring> names = {{L"survey", L"survey-2"}};
    struct Case {
        const wchar_t* binding;
        int expected;
        const wchar_t* after;
    };
    // The first colon ends the form name and the rest is carried over untouched: "survey:a:b"
    // splits into "survey" and "a:b" and becomes "survey-2:a:b". A binding without a form name, a
    // path or a colon fails and stays as it was.
    const Case cases[] = {
        {L"survey:/data/a", 0, L"survey-2:/data/a"},
        {L"other:/data/a", 0, L"other:/data/a"},
        {L"survey:", kXPLControlRemapBinding, L"survey:"},
        {L":/data/a", kXPLControlRemapBinding, L":/data/a"},
        {L"survey", kXPLControlRemapBinding, L"survey"},
        {L"survey:a:b", 0, L"survey-2:a:b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.binding));
        // Set afresh for each case, so the result of one remap does not feed the next.
        text->Binding = c.binding;
        EXPECT_EQ(c.expected, editor->RemapBinding(names));
        EXPECT_EQ(std::wstring(c.after), WideOfText(text->Binding));
    }
}

// The setters run one after another on button 300, and the XML compared further down is the sum of
// them, so a changed value here has to be changed there too.
TEST(ControlBase, TheEditorsSettersAndTheCommonElements)
{
    ControlsDocument controls;
    auto* button = controls.Unit<CXPLButton>(300);
    auto* editor = static_cast<CXPLControlEditor*>(button->GetEditor());
    ASSERT_NE(nullptr, editor);
    // The control and its editor answer for each other: the control hands out its editor's
    // interface, and the editor hands out the control's.
    EXPECT_EQ(static_cast<IXEKControlEditor*>(editor), button->QueryInterface(kXEKIIDControlEditor));
    EXPECT_EQ(static_cast<IXEKControl*>(button), editor->QueryInterface(kXEKIIDControl));
    EXPECT_EQ(static_cast<IXEKGraphicUnitEditor*>(editor), editor->QueryInterface(kXEKIIDGraphicUnitEditor));

    CXPLForm* survey = controls.Book.Forms()->FindForm(L"survey");
    // An empty path succeeds and leaves the binding empty rather than storing "survey:" with
    // nothing behind it.
    EXPECT_EQ(0, editor->SetBinding(survey, L""));
    EXPECT_TRUE(button->Binding.IsEmpty());
    ASSERT_EQ(0, editor->SetBinding(survey, L"/data/pressed"));
    EXPECT_EQ(L"survey:/data/pressed", WideOfText(button->Binding));
    ASSERT_EQ(0, editor->SetStyleName(L"plain"));
    ASSERT_EQ(0, editor->SetPromptText(L"Press"));
    ASSERT_EQ(0, editor->SetDisabled(true));
    // Removing the border first makes the next call create one. The call after that has to return
    // the same border instead of a second one.
    ASSERT_EQ(0, editor->RemoveBorder());
    EXPECT_EQ(nullptr, button->GetBorder());
    CXPLFormBorder* border = editor->GetOrCreateBorder();
    ASSERT_NE(nullptr, border);
    EXPECT_EQ(button, border->Owner);
    EXPECT_EQ(border, editor->GetOrCreateBorder());
    // Three different components reveal a swapped channel: the third, 3, has to come back as blue,
    // and the XML below lists them in the order 1, 2, 3.
    DKColorValue color{};
    color.kind = kDKColorRGB;
    color.bits = 8;
    color.ints[0] = 1;
    color.ints[1] = 2;
    color.ints[2] = 3;
    ASSERT_EQ(0, editor->SetBackgroundColor(color));
    DKColorARGB argb{};
    ASSERT_EQ(0, button->GetBackgroundARGB(&argb));
    EXPECT_EQ(3, argb.blue);
    ASSERT_EQ(0, editor->SetWidth(64));
    // The boundary is cached, so a width change has to reach it as well; otherwise its right edge
    // would stay at the old width.
    EXPECT_EQ(64, button->GetCachedBoundary()->x1);
    IXEKGraphicRef* added = nullptr;
    ASSERT_EQ(0, editor->AddCaptionUnit(&added));
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(2u, button->GetCaptionCount());
    // The new reference is appended at the end and has an ID at once, although it does not refer
    // to a unit yet.
    EXPECT_GT(button->GetCaptionRef(1)->ID, 0);

    int rc = -1;
    std::string xml = Written(
        [&](IEosXMLSAXWriter* writer) { return editor->WriteControlAttributes(writer, 16, kXPLVersion1_3); }, &rc,
        L"Button");
    EXPECT_EQ(0, rc);
    // The width is the one just set, and the height is still the loaded one. The binding set above
    // is not among these common attributes.
    EXPECT_EQ("<Button ID=\"300\" Width=\"64\" Height=\"20\" Disabled=\"true\" StyleName=\"plain\" "
              "PromptText=\"Press\"/>",
              xml);
    // The caption's new reference names no unit yet: the elements stop there.
    xml = Written([&](IEosXMLSAXWriter* writer) { return editor->WriteControlElements(writer, 16, kXPLVersion1_3); },
                  &rc, L"Button");
    EXPECT_NE(0, rc);
    // The new reference is the last in the list. Popping it removes only the pointer, so the
    // object is deleted separately, after the list has let go of it.
    button->Caption.TextObjs->pop_back();
    delete static_cast<CXPLGraphicRef*>(added);
    xml = Written([&](IEosXMLSAXWriter* writer) { return editor->WriteControlElements(writer, 16, kXPLVersion1_3); },
                  &rc, L"Button");
    EXPECT_EQ(0, rc);
    // The elements come in the order caption, border, background. The border was newly created and
    // not changed, so its width of 0 and black colour are what a fresh border writes.
    EXPECT_EQ("<Button><Caption><TextObj ID=\"301\" BaseRef=\"120\"/></Caption><Border LineWidth=\"0\" "
              "Color=\"[R #0 #0 #0]\"/><Background><Color Value=\"[R #1 #2 #3]\"/></Background></Button>",
              xml);
    // An empty caption is still written.
    auto* check = controls.Unit<CXPLCheckBox>(304);
    auto* checkEditor = static_cast<CXPLControlEditor*>(check->GetEditor());
    XPLDeleteOwnedList(check->Caption.TextObjs);
    xml = Written(
        [&](IEosXMLSAXWriter* writer) { return checkEditor->WriteControlElements(writer, 16, kXPLVersion1_3); }, &rc,
        L"CheckBox");
    EXPECT_EQ(0, rc);
    // Position 0 demands that the empty caption comes first; what follows it is not compared.
    EXPECT_EQ(0u, xml.find("<CheckBox><Caption/>")) << xml;
}

// ---- Drawing -------------------------------------------------------------------

CXPLFormBorder* Border(int appearance, double width, uint32_t argb)
{
    // The caller owns the border; the tests hold it in a unique_ptr.
    auto* border = new CXPLFormBorder();
    // The tests pass 0 for raised, 1 for sunken and 2 for flat.
    border->Appearance = static_cast<DK_FORMBORDER_APPEARANCE_TYPE>(appearance);
    border->LineWidth = width;
    // Splits a 0xAARRGGBB value into its channels: 0xFF000080 gives alpha 255, red 0, green 0 and
    // blue 128.
    DKColorSetARGB(argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, border->Color, 8);
    return border;
}

TEST(ControlDraw, ARaisedFrameIsBevelledWhiteAboveAndLightBelow)
{
    const __DK_MATRIX identity{1, 0, 0, 1, 0, 0};
    const __DK_BOX box{20, 20, 120, 100};
    // The pen of width 2 is centred on the box's edge. At x = 20 it covers 19 to 21, so pixel 19
    // has the border's colour and pixel 22 lies in the bevel. On the right edge at 120, pixel 117
    // is the matching bevel pixel.
    std::unique_ptr<CXPLFormBorder> border(Border(0, 2, 0xFF000080));
    __XPL_FORMBACKGROUND noColor;  // light grey 240
    // The light colour is halfway to white, rounded down: 0 becomes 127 (0x7F) and 128 becomes 191
    // (0xBF). The mask drops the alpha, which At() does not return.
    const uint32_t light = CXPLControl::LightColor(0xFF000080) & 0xFFFFFF;
    EXPECT_EQ(0x7F7FBFu, light);
    {
        ControlPage page;
        CXPLControl::DrawFrame(page.System.get(), identity, box, &noColor, border.get());
        EXPECT_EQ(0xF0F0F0u, page.At(70, 60));  // inside
        EXPECT_EQ(0x000080u, page.At(19, 60));  // the stroke on the box's edge
        EXPECT_EQ(0xFFFFFFu, page.At(22, 60));  // x0 side
        EXPECT_EQ(0xFFFFFFu, page.At(70, 22));  // y0 side
        EXPECT_EQ(light, page.At(117, 60));     // x1 side
        EXPECT_EQ(light, page.At(70, 97));      // y1 side
    }
    // Sunken swaps them; Flat draws no bevel; a background colour fills.
    {
        std::unique_ptr<CXPLFormBorder> sunken(Border(1, 2, 0xFF000080));
        ControlPage page;
        CXPLControl::DrawFrame(page.System.get(), identity, box, &noColor, sunken.get());
        EXPECT_EQ(light, page.At(22, 60));
        EXPECT_EQ(0xFFFFFFu, page.At(117, 60));
    }
    {
        std::unique_ptr<CXPLFormBorder> flat(Border(2, 2, 0xFF000080));
        __XPL_FORMBACKGROUND red;
        // Without a colour value the background would fill with the default grey, so one is set to
        // make the fill red.
        red.Color.Value = new __DK_COLOR();
        DKColorSetARGB(255, 255, 0, 0, *red.Color.Value, 8);
        ControlPage page;
        CXPLControl::DrawFrame(page.System.get(), identity, box, &red, flat.get());
        // With no bevel, the fill reaches the border on both sides, while the border itself is
        // still drawn at pixel 19.
        EXPECT_EQ(0xFF0000u, page.At(22, 60));
        EXPECT_EQ(0xFF0000u, page.At(117, 60));
        EXPECT_EQ(0x000080u, page.At(19, 60));
    }
    // Neither background nor border, or no output: nothing.
    ControlPage page;
    // A null background differs from one without a colour: the first fills nothing, the second
    // fills grey.
    CXPLControl::DrawFrame(page.System.get(), identity, box, nullptr, nullptr);
    CXPLControl::DrawFrame(nullptr, identity, box, &noColor, border.get());
    EXPECT_TRUE(page.White());
}

TEST(ControlDraw, CheckMarksOfEveryShapeMarkAndState)
{
    // The box (0, 0, 20, 20) at twice the size, at (40, 40): (40, 40, 80, 80)
    // on the page. A border of width 2 draws with a pen of 4 pixels.
    const __DK_MATRIX ctm{2, 0, 0, 2, 40, 40};
    const __DK_BOX box{0, 0, 20, 20};
    // A point inside each mark: the check's long stroke, the cross's
    // centre, the star's centre, the circle's centre.
    const struct {
        int x, y;
    } inside[] = {{66, 60}, {60, 60}, {60, 58}, {60, 60}};
    // Indexed by state: 0 draws no mark and leaves the white page, 1 is black and 2 is grey.
    const uint32_t expected[] = {0xFFFFFF, 0x000000, 0x808080};
    for (int shape = 0; shape < 4; ++shape) {
        for (int mark = 0; mark < 4; ++mark) {
            for (int state = 0; state < 3; ++state) {
                for (bool bordered : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "shape " << shape << " mark " << mark << " state " << state
                                                      << (bordered ? " bordered" : ""));
                    std::unique_ptr<CXPLFormBorder> border(bordered ? Border(0, 2, 0xFFFF0000) : nullptr);
                    // A fresh page for each of the 96 combinations keeps one drawing's pixels out
                    // of the next one's checks.
                    ControlPage page;
                    CXPLControl::DrawCheckMark(page.System.get(), ctm, box, nullptr, border.get(), shape, mark,
                                               state);
                    // The box only with a border: the middle of its left
                    // edge is on the square and on the circle alike.
                    const uint32_t edge = page.At(40, 60);
                    if (bordered)
                        EXPECT_EQ(0xFF0000u, edge & 0xFFFFFF);
                    else
                        EXPECT_EQ(0xFFFFFFu, edge);
                    // The mark in black, grey 128, or nothing. Without a
                    // border the pen is 1 pixel: only filled marks are
                    // whole at one pixel.
                    if (!bordered && (mark == 0 || mark == 1) && state != 0)
                        continue;
                    // State 0 is checked for the thin marks too, because a missing mark leaves
                    // white whatever the pen's width.
                    EXPECT_EQ(expected[state], page.At(inside[mark].x, inside[mark].y));
                }
            }
        }
    }
    // Without a border the pen is 1.0 and unscaled: a cross is a hairline.
    ControlPage page;
    CXPLControl::DrawCheckMark(page.System.get(), ctm, box, nullptr, nullptr, 1, 1, 1);
    // The centre only has to be dark, not exactly black, since a line one pixel wide may be
    // smoothed over its neighbours.
    EXPECT_LT(page.At(60, 60) & 0xFF, 0x80u);
    EXPECT_EQ(0xFFFFFFu, page.At(63, 60));
    // A SunkenSquare frame draws its border sunken and leaves it raised.
    std::unique_ptr<CXPLFormBorder> raised(Border(0, 2, 0xFF000080));
    ControlPage sunken;
    CXPLControl::DrawCheckMark(sunken.System.get(), ctm, box, nullptr, raised.get(), 3, 0, 0);
    // State 0 leaves out the mark, so only the frame is drawn. The pen of 4 pixels on the edge at
    // 40 covers 38 to 42, which puts pixel 44 in the bevel. A raised border would be white there.
    EXPECT_EQ(CXPLControl::LightColor(0xFF000080) & 0xFFFFFF, sunken.At(44, 60));  // x0 side, light
    // The border belongs to the caller, so drawing it sunken must not change its stored
    // appearance.
    EXPECT_EQ(0, static_cast<int32_t>(raised->Appearance));
}

}  // namespace
