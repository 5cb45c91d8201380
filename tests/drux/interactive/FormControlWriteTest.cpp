// Form controls of every kind written back and edited: each kind's element
// as druxgen wrote it, defaults left out, the first failure of each writer,
// a resource part of controls read again equal; the kinds' faces and
// editors, radios and items added, moved and removed, text styles set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/interactive/XPLButton.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLDropdownList.h"
#include "drux/interactive/XPLImageField.h"
#include "drux/interactive/XPLListBox.h"
#include "drux/interactive/XPLRadio.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLRichTextField.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/schema/ParseLog.h"

namespace {

using namespace formstest;

// The content a control's editor writes into its element.
std::string KindXML(CXPLControl* control, const wchar_t* element, int* code = nullptr)
{
    // A null control and a control without an editor end alike: one failed expectation and an
    // empty string. The code is then left untouched, so callers that start it at -1 also see that
    // no writer ran.
    auto* editor = control != nullptr ? static_cast<CXPLControlEditor*>(control->GetEditor()) : nullptr;
    EXPECT_NE(nullptr, editor);
    if (editor == nullptr)
        return "";
    return Written([&](IEosXMLSAXWriter* writer) { return editor->WriteXML(writer, 16, kXPLVersion1_3); }, code,
                   element);
}

// The element of the kind in druxgen's text, from its start to its end.
std::string DruxgenElement(const std::string& text, const std::string& element)
{
    // The blank after the name keeps a name from matching a longer one that begins with it:
    // "<Radio " does not find "<RadioGroup ". The first element of the name is the one taken.
    const size_t start = text.find("<" + element + " ");
    const std::string end = "</" + element + ">";
    // A missing start needs no check of its own: a search from npos finds nothing, so stop is npos
    // as well and the one expectation below covers both. The cut ends at the first end tag, so an
    // element nested in another of its own name would be cut short.
    const size_t stop = text.find(end, start);
    EXPECT_NE(std::string::npos, stop) << element;
    return stop == std::string::npos ? "" : text.substr(start, stop + end.size() - start);
}

// The text to replace must not be empty, since an empty one is found at every position and the
// loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search goes on behind the text just put in, so a replacement that contains what it
    // replaces is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

TEST(FormControlWrite, EveryKindWritesTheElementDruxgenWrote)
{
    // The same text is loaded and cut up for the expected elements, so both sides of the
    // comparison come from one source. The first unit ID given here is 300, and the IDs in the
    // table below count on it.
    const std::string source = ControlsText(druxgen::FormControls(300, L"120", L"survey"));
    ControlsDocument controls(source);
    ASSERT_EQ(0, controls.LoadCode);
    // Where the element differs from druxgen's, by the format's rules:
    // defaults are left out and items without values are numbered.
    struct Case {
        int64_t id;
        const char* element;
        // Each pair is a piece of druxgen's text and what the writer puts in its place; an empty
        // second half means that the attribute disappears. Attribute order and spacing must match
        // as well, because the whole element is compared as one string.
        std::vector<std::pair<std::string, std::string>> differences;
    };
    const std::vector<Case> cases = {
        {300, "Button", {}},
        {302, "ImageField", {}},
        {304, "CheckBox", {{" Shape=\"SolidSquare\"", ""}}},
        {306, "RadioGroup", {}},
        {314, "TextField", {{" HAlign=\"Left\" VAlign=\"Middle\"", ""}}},
        {316, "RichTextField", {}},
        {318, "DropdownList", {}},
        {320, "ListBox",
         {{"ItemText=\"One\"/>", "ItemText=\"One\" ItemValue=\"1\"/>"},
          {"ItemText=\"Two\"/>", "ItemText=\"Two\" ItemValue=\"2\"/>"},
          {"ItemText=\"Three\"/>", "ItemText=\"Three\" ItemValue=\"3\"/>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::string expected = DruxgenElement(source, c.element);
        for (const auto& [from, to] : c.differences) {
            // A difference that no longer occurs in druxgen's text would replace nothing and go
            // unnoticed, so it has to be found before it is applied.
            ASSERT_NE(std::string::npos, expected.find(from));
            ReplaceAll(expected, from, to);
        }
        int rc = -1;
        // Widening char by char is enough here because the element names are plain ASCII.
        const std::wstring element(c.element, c.element + std::strlen(c.element));
        EXPECT_EQ(expected, KindXML(controls.Unit<CXPLControl>(c.id), element.c_str(), &rc));
        EXPECT_EQ(0, rc);
        // No writer.
        auto* editor = static_cast<CXPLControlEditor*>(controls.Unit<CXPLControl>(c.id)->GetEditor());
        // The null writer is refused with 5, the code the editors also give below for an index out
        // of range.
        EXPECT_EQ(5, editor->WriteXML(nullptr, 16, kXPLVersion1_3));
    }
}

TEST(FormControlWrite, DefaultsAreLeftOutAndOtherValuesWritten)
{
    const std::string caption = "<Caption/>";
    // Builds a control with ID 1 that has the size, binding, border and caption in place, so that
    // only the attributes under test vary. The children follow the caption, which is where the
    // lists get their items.
    auto bound = [&](const std::string& kind, const std::string& attributes, const std::string& children = "") {
        return "<" + kind + " ID=\"1\" Width=\"20\" Height=\"20\" Binding=\"survey:/data/x\" UIBoundary=\"0 0 9 9\" " +
               attributes + ">" + caption + children + "</" + kind + ">";
    };
    const std::string items = "<Items ItemHeight=\"0\"><Item ItemText=\"a\" ItemValue=\"1\"/></Items>";
    // A radio is written only as part of its group, so the attributes under test go on a radio
    // inside a group with ID 1. They follow Value directly, which lets a case check the order of
    // Value, Shape and Mark in one piece.
    auto radio = [&](const std::string& attributes) {
        return "<RadioGroup ID=\"1\" Width=\"20\" Height=\"20\" Binding=\"survey:/data/x\">" + caption +
               "<Radio ID=\"2\" Width=\"9\" Height=\"9\" UIBoundary=\"0 0 9 9\" Pos=\"1 1\" Value=\"v\" " + attributes +
               ">" + caption + "</Radio></RadioGroup>";
    };
    struct Case {
        const char* what;
        std::string control;
        const wchar_t* element;
        // The entries of written are exact fragments, often several attributes in their order;
        // those of left are bare attribute names, which must not occur anywhere in the element,
        // its children included.
        std::vector<std::string> written, left;
    };
    // Words are read without regard to case and written in the format's spelling: "push" comes
    // back as "Push", "STAR" as "Star". An unknown word falls back to the default and is therefore
    // left out. A line spacing of 1.00005 counts as 1, and MaxChars 0 is a real value while -1 is
    // the default. The spacing 0 case must stay at index 13, because the end of the test picks it
    // by that number.
    const std::vector<Case> cases = {
        {"a button Inverted", "<Button ID=\"1\" Width=\"5\" Height=\"5\" Highlighting=\"Inverted\">" + caption +
                                  "</Button>", L"Button", {}, {"Highlighting"}},
        {"a button of another word", "<Button ID=\"1\" Width=\"5\" Height=\"5\" Highlighting=\"glow\">" + caption +
                                         "</Button>", L"Button", {}, {"Highlighting"}},
        {"a button push", "<Button ID=\"1\" Width=\"5\" Height=\"5\" Highlighting=\"push\">" + caption + "</Button>",
         L"Button", {"Highlighting=\"Push\""}, {}},
        {"an image field's flags", bound("ImageField", "ScaleToFit=\"true\" Anisotropic=\"true\""), L"ImageField",
         {"ScaleToFit=\"true\" Anisotropic=\"true\""}, {}},
        {"an image field's defaults", bound("ImageField", ""), L"ImageField", {}, {"ScaleToFit", "Anisotropic"}},
        {"a check box of the defaults",
         bound("CheckBox", "Shape=\"SolidSquare\" Mark=\"Check\" OnValue=\"True\" OffValue=\"False\" "
                           "NeutralValue=\"Neutral\""),
         L"CheckBox", {}, {"Shape", "Mark", "OnValue", "OffValue", "NeutralValue", "AllowNeutral"}},
        {"a check box of unknown words", bound("CheckBox", "Shape=\"Hexagon\" Mark=\"Tick\" OnValue=\"\""),
         L"CheckBox", {}, {"Shape", "Mark", "OnValue"}},
        {"a check box of other values",
         bound("CheckBox", "Shape=\"sunkensquare\" Mark=\"STAR\" AllowNeutral=\"true\" OnValue=\"Yes\" "
                           "OffValue=\"No\" NeutralValue=\"true\""),
         L"CheckBox",
         {"Shape=\"SunkenSquare\" Mark=\"Star\" AllowNeutral=\"true\" OnValue=\"Yes\" OffValue=\"No\" "
          "NeutralValue=\"true\""},
         {}},
        {"a check box's other shapes", bound("CheckBox", "Shape=\"SolidCircle\" Mark=\"Circle\""), L"CheckBox",
         {"Shape=\"SolidCircle\" Mark=\"Circle\""}, {}},
        {"a radio of the defaults", radio("Shape=\"SolidCircle\" Mark=\"Circle\""), L"RadioGroup", {},
         {"Shape", "Mark"}},
        {"a radio of unknown words", radio("Shape=\"Hexagon\" Mark=\"Tick\""), L"RadioGroup", {}, {"Shape", "Mark"}},
        {"a radio of other values", radio("Shape=\"sunkensquare\" Mark=\"check\""), L"RadioGroup",
         {"Value=\"v\" Shape=\"SunkenSquare\" Mark=\"Check\""}, {}},
        {"a text field of the defaults", bound("TextField", "LineSpacing=\"1.00005\" MaxChars=\"-1\""),
         L"TextField", {}, {"LineSpacing", "MaxChars", "EchoChar", "ReadOnly"}},
        {"a text field's spacing 0", bound("TextField", "LineSpacing=\"0\""), L"TextField", {}, {"LineSpacing"}},
        {"a text field of other values",
         bound("TextField", "EchoChar=\"true\" ReadOnly=\"true\" NumberOnly=\"true\" MultipleLine=\"true\" "
                            "Vertical=\"true\" RightToLeft=\"true\" LineSpacing=\"1.5\" MaxChars=\"0\""),
         L"TextField",
         {"EchoChar=\"true\" ReadOnly=\"true\" NumberOnly=\"true\" MultipleLine=\"true\" Vertical=\"true\" "
          "RightToLeft=\"true\" LineSpacing=\"1.5\" MaxChars=\"0\""},
         {}},
        {"a rich text field of RTF", bound("RichTextField", "ContentType=\"rtf\" ReadOnly=\"true\" "
                                                            "MultipleLine=\"true\""),
         L"RichTextField", {"ContentType=\"RTF\" ReadOnly=\"true\" MultipleLine=\"true\""}, {}},
        {"a rich text field of another type", bound("RichTextField", "ContentType=\"HTML\""), L"RichTextField", {},
         {"ContentType", "ReadOnly"}},
        {"a read-only drop-down list", bound("DropdownList", "ReadOnly=\"true\"", items), L"DropdownList", {},
         {"ReadOnly"}},
        {"a drop-down list open to typing", bound("DropdownList", "ReadOnly=\"false\"", items), L"DropdownList",
         {"ReadOnly=\"false\""}, {}},
        {"a list box of one choice", bound("ListBox", "", items), L"ListBox", {}, {"MultipleSelection"}},
        {"a list box of many", bound("ListBox", "MultipleSelection=\"true\"", items), L"ListBox",
         {"MultipleSelection=\"true\""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsDocument controls(ControlText(c.control));
        ASSERT_EQ(0, controls.LoadCode);
        int rc = -1;
        // Unit 1 is the control itself, or the group in the radio cases, whose text then holds the
        // radio's attributes.
        const std::string xml = KindXML(controls.Unit<CXPLControl>(1), c.element, &rc);
        EXPECT_EQ(0, rc);
        for (const std::string& part : c.written)
            EXPECT_NE(std::string::npos, xml.find(part)) << xml;
        // The blank before and the equals sign after make this a search for a whole attribute
        // name, so the same word inside a value does not count.
        for (const std::string& name : c.left)
            EXPECT_EQ(std::string::npos, xml.find(" " + name + "=")) << xml;
    }
    // A spacing of 0 reads back as 1.
    ControlsDocument zero(ControlText(cases[13].control));
    // The first document's output is wrapped and loaded as a new document, so the values below
    // come from the reader's defaults for absent attributes and not from what the first document
    // held.
    ControlsDocument again(ControlText(KindXML(zero.Unit<CXPLControl>(1), L"TextField")));
    auto* field = again.Unit<CXPLTextField>(1);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(1.0, field->GetLineSpacing());
    EXPECT_EQ(-1, field->GetMaxChars());
}

TEST(FormControlWrite, TheFirstFailureOfEachWriter)
{
    ControlsDocument controls;
    // An empty binding: 1164, nothing written after the control's own
    // attributes.
    const std::pair<int64_t, const wchar_t*> bound[] = {
        {302, L"ImageField"},    {304, L"CheckBox"},     {306, L"RadioGroup"}, {314, L"TextField"},
        {316, L"RichTextField"}, {318, L"DropdownList"}, {320, L"ListBox"},
    };
    for (const auto& [id, element] : bound) {
        SCOPED_TRACE(Narrow(element));
        auto* control = controls.Unit<CXPLControl>(id);
        ASSERT_NE(nullptr, control);
        // The member is emptied directly, with no editor in between, so that the writer is what
        // meets the empty binding. All seven kinds answer it with the same code.
        control->Binding.Empty();
        int rc = -1;
        const std::string xml = KindXML(control, element, &rc);
        EXPECT_EQ(1164, rc);
        EXPECT_EQ(std::string::npos, xml.find("Binding")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("UIBoundary")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("Caption")) << xml;
    }
    // A button needs none.
    int rc = -1;
    // This is the same document in which the other controls have lost their bindings; a button is
    // written on its own and does not depend on them.
    KindXML(controls.Unit<CXPLControl>(300), L"Button", &rc);
    EXPECT_EQ(0, rc);
}

TEST(FormControlWrite, ARadioWithoutValueFailsItsGroupAfterTheRadiosBeforeIt)
{
    ControlsDocument controls;
    auto* group = controls.Unit<CXPLRadioGroup>(306);
    ASSERT_NE(nullptr, group);
    // The editor accepts an empty value and returns 0; only writing refuses it. A caller therefore
    // learns of a radio without a value when the group is written, not when the value is set.
    ASSERT_EQ(0, static_cast<CXPLRadioEditor*>((*group->Radios)[1]->GetEditor())->SetValue(L""));
    int rc = -1;
    const std::string xml = KindXML(group, L"RadioGroup", &rc);
    // The group hands on the radio's own code unchanged, so the code tells that a radio failed and
    // not the group itself.
    EXPECT_EQ(kXPLRadioWriteNoValue, rc);
    // The first radio whole, the second up to its position, no third.
    EXPECT_NE(std::string::npos, xml.find("Pos=\"2 2\" Value=\"a\">")) << xml;
    // The fragment stops after Pos, since the value that would follow is the one that is missing.
    // The text written up to a failure stays in the output, so a caller has to look at the code
    // and cannot judge by the text.
    EXPECT_NE(std::string::npos, xml.find("<Radio ID=\"310\" Width=\"16\" Height=\"16\" UIBoundary=\"0 0 16 16\" "
                                          "Pos=\"28 2\"")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("ID=\"312\"")) << xml;
    // A group without radios: 1161 after its attributes and elements.
    ControlsDocument empty;
    // A fresh document is needed, because the group above still holds the radio without a value
    // and would fail with that radio's code.
    group = empty.Unit<CXPLRadioGroup>(306);
    auto* editor = static_cast<CXPLRadioGroupEditor*>(group->GetEditor());
    // Index 0 is removed each time because the remaining radios move down; counting the index up
    // would miss the second radio and run past the end.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(0, editor->RemoveRadio(0));
    const std::string bare = KindXML(group, L"RadioGroup", &rc);
    EXPECT_EQ(1161, rc);
    EXPECT_NE(std::string::npos, bare.find("</Background>")) << bare;
    // Read so, it misses the element its tree requires and is dropped.
    ControlsDocument read(ControlText(bare));
    EXPECT_TRUE(Has(read.Codes, kXPLDiagMissingElement)) << ::testing::PrintToString(read.Codes);
    EXPECT_EQ(nullptr, read.Unit<CXPLRadioGroup>(306));
}

TEST(FormControlWrite, AListWithoutItemsFailsAfterItsElements)
{
    struct Case {
        int64_t id;
        const wchar_t* element;
        int code;
    };
    // Each kind has its own code for the same failure, so the expected code is part of the case.
    for (const Case& c : {Case{318, L"DropdownList", kXPLDropdownWriteNoItems},
                          Case{320, L"ListBox", kXPLListBoxWriteNoItems}}) {
        SCOPED_TRACE(Narrow(c.element));
        ControlsDocument controls;
        auto* list = controls.Unit<CXPLControl>(c.id);
        ASSERT_NE(nullptr, list);
        // Both list editors are driven through their common base, whose Edit methods stand for the
        // calls of each kind; this is what lets one loop serve both.
        auto* editor = static_cast<CXPLListEditor*>(list->GetEditor());
        ASSERT_EQ(0, editor->EditRemoveAllItems());
        // The item count is asked of the concrete class, hence the cast chosen by ID. A wrong
        // pairing of ID and class here would be undefined behaviour and not a failed expectation.
        const uint32_t count = c.id == 318 ? static_cast<CXPLDropdownList*>(list)->GetItemCount()
                                           : static_cast<CXPLListBox*>(list)->GetItemCount();
        EXPECT_EQ(0u, count);
        int rc = -1;
        const std::string xml = KindXML(list, c.element, &rc);
        EXPECT_EQ(c.code, rc);
        EXPECT_NE(std::string::npos, xml.find("</Background>")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("<Items")) << xml;
        // A negative item height fails alike.
        ASSERT_EQ(0, editor->EditAddItem(nullptr, L"x", L"1"));
        // An item has been added first, so the list is no longer empty and the failure can come
        // only from the height. The editor takes -1 without complaint; as with a radio's empty
        // value, the refusal comes when the list is written.
        ASSERT_EQ(0, editor->EditItemHeight(-1));
        KindXML(list, c.element, &rc);
        EXPECT_EQ(c.code, rc);
    }
}

TEST(FormControlWrite, APartOfEveryKindReadsBackEqual)
{
    ControlsDocument first;
    // Values other than the defaults, so that they travel too.
    auto* check = first.Unit<CXPLCheckBox>(304);
    auto* checkEditor = first.EditorOf<CXPLCheckBoxEditor>(check);
    ASSERT_EQ(0, checkEditor->SetShape(2));
    ASSERT_EQ(0, checkEditor->SetMark(1));
    ASSERT_EQ(0, checkEditor->SetOnValue(L"on"));
    auto* text = first.Unit<CXPLTextField>(314);
    auto* textEditor = first.EditorOf<CXPLTextFieldEditor>(text);
    ASSERT_EQ(0, textEditor->SetLineSpacing(1.25));
    ASSERT_EQ(0, textEditor->SetMaxChars(12));
    ASSERT_EQ(0, textEditor->SetEchoChar(true));
    auto* list = first.Unit<CXPLListBox>(320);
    ASSERT_EQ(0, first.EditorOf<CXPLListBoxEditor>(list)->SetItemHeight(7.5));
    int rc = -1;
    // The part is written, loaded into a second document and written again. Equal texts mean that
    // reading lost nothing of what the first writing put down.
    const std::string written = first.PartXML(&rc);
    ASSERT_EQ(0, rc);
    ControlsDocument second(written);
    ASSERT_EQ(0, second.LoadCode);
    // The load code alone would not do: what the parser reports on single elements is gathered in
    // Codes, and a control can be dropped that way.
    EXPECT_TRUE(second.Codes.empty()) << ::testing::PrintToString(second.Codes);
    EXPECT_EQ(written, second.PartXML(&rc));
    EXPECT_EQ(0, rc);
    // Equal texts cannot show a value that the first writing already left out, since it would be
    // absent from both. The values set above are therefore read from the second document as well.
    auto* read = second.Unit<CXPLCheckBox>(304);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(2, read->GetShape());
    EXPECT_EQ(1, read->GetMark());
    EXPECT_EQ(L"on", Wide(read->GetOnValue()));
    // 1.25 and 7.5 have exact binary forms, so they can be compared for equality after the trip
    // through text.
    EXPECT_EQ(1.25, second.Unit<CXPLTextField>(314)->GetLineSpacing());
    EXPECT_EQ(12, second.Unit<CXPLTextField>(314)->GetMaxChars());
    EXPECT_EQ(7.5, second.Unit<CXPLListBox>(320)->GetItemHeight());
}

// ---- Faces and editors ---------------------------------------------------------------------

TEST(FormControlEdit, EveryKindAnswersItsFacesAndItsEditors)
{
    ControlsDocument controls;
    struct Case {
        int64_t id;
        int32_t face, editor;
    };
    const Case cases[] = {
        {300, kXEKIIDButton, kXEKIIDButtonEditor},
        {302, kXEKIIDImageField, kXEKIIDImageFieldEditor},
        {304, kXEKIIDCheckBox, kXEKIIDCheckBoxEditor},
        {306, kXEKIIDRadioGroup, kXEKIIDRadioGroupEditor},
        {308, kXEKIIDRadio, kXEKIIDRadioEditor},
        {314, kXEKIIDTextField, kXEKIIDTextFieldEditor},
        {316, kXEKIIDRichTextField, kXEKIIDRichTextFieldEditor},
        {318, kXEKIIDDropdownList, kXEKIIDDropdownListEditor},
        {320, kXEKIIDListBox, kXEKIIDListBoxEditor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The radio is taken from its group's array and not looked up by its ID; 308 is the first
        // of the three.
        CXPLControl* control = c.id == 308 ? (*controls.Unit<CXPLRadioGroup>(306)->Radios)[0]
                                           : controls.Unit<CXPLControl>(c.id);
        ASSERT_NE(nullptr, control);
        void* face = control->QueryInterface(c.face);
        void* editorFace = control->QueryInterface(c.editor);
        ASSERT_NE(nullptr, face);
        ASSERT_NE(nullptr, editorFace);
        // The interface pointer may differ from the object's own address when a class has several
        // bases, and the void pointer hides that. The answer must equal the cast one, or a caller
        // casting it back would use the wrong address.
        EXPECT_EQ(static_cast<IXEKControl*>(control), control->QueryInterface(kXEKIIDControl));
        auto* editor = static_cast<CXPLControlEditor*>(control->GetEditor());
        // Control and editor must give the very same pointer for each of the two faces, so it does
        // not matter which of them a caller asks.
        EXPECT_EQ(face, editor->QueryInterface(c.face));
        EXPECT_EQ(editorFace, editor->QueryInterface(c.editor));
        EXPECT_EQ(static_cast<IXEKControlEditor*>(editor), editor->QueryInterface(kXEKIIDControlEditor));
        // Another kind's face is not answered.
        EXPECT_EQ(nullptr, control->QueryInterface(c.face == kXEKIIDButton ? kXEKIIDCheckBox : kXEKIIDButton));
    }
}

TEST(FormControlEdit, RadiosAddedMovedAndRemoved)
{
    ControlsDocument controls;
    auto* group = controls.Unit<CXPLRadioGroup>(306);
    ASSERT_NE(nullptr, group);
    auto* editor = static_cast<CXPLRadioGroupEditor*>(group->GetEditor());
    auto values = [&] {
        std::wstring out;
        for (uint32_t i = 0; i < group->GetRadioCount(); ++i)
            out += Wide(group->GetRadio(i)->GetValue());
        return out;
    };
    // The assertion inside leaves only the lambda when it fails; the test itself goes on.
    auto name = [&](const wchar_t* a, const wchar_t* b, const wchar_t* c) {
        const wchar_t* names[] = {a, b, c};
        for (uint32_t i = 0; i < 3; ++i)
            ASSERT_EQ(0, static_cast<CXPLRadioEditor*>(group->GetRadio(i)->GetEditor())->SetValue(names[i]));
    };
    struct Case {
        uint32_t from, to;
        int code;
        const wchar_t* after;
    };
    // The second index is the place the radio has after the move: from ABC, moving 0 to 2 takes A
    // out and gives BCA, and moving 2 to 0 gives CAB. With three radios, index 3 is refused on
    // either side, and so is a move onto the same place; after a refusal the order is unchanged.
    const Case cases[] = {
        {0, 2, 0, L"BCA"}, {2, 0, 0, L"CAB"}, {0, 1, 0, L"BAC"}, {1, 1, 5, L"ABC"},
        {0, 3, 5, L"ABC"}, {3, 0, 5, L"ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        // The names go by position, not by radio, so every case starts from ABC whatever order the
        // moves before it left.
        name(L"A", L"B", L"C");
        EXPECT_EQ(c.code, editor->MoveRadio(c.from, c.to));
        EXPECT_EQ(std::wstring(c.after), values());
    }
    EXPECT_EQ(nullptr, group->GetRadio(3));
    EXPECT_EQ(5, editor->RemoveRadio(3));
    ASSERT_EQ(0, editor->RemoveRadio(1));
    EXPECT_EQ(L"AC", values());

    // New radios take new unit IDs, their group as owner, and stand where
    // they are put.
    CXPLRadio* added = editor->AddRadio();
    ASSERT_NE(nullptr, added);
    CXPLRadio* front = editor->InsertRadio(0);
    CXPLRadio* back = editor->InsertRadio(99);
    ASSERT_NE(nullptr, front);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(front, group->GetRadio(0));
    EXPECT_EQ(added, group->GetRadio(3));
    EXPECT_EQ(back, group->GetRadio(4));
    EXPECT_EQ(group, added->Owner);
    EXPECT_EQ(3, added->GetMark());
    EXPECT_EQ(0, added->GetShape());
    EXPECT_NE(0, added->ID);
    EXPECT_NE(added->ID, front->ID);
    EXPECT_NE(front->ID, back->ID);
    for (CXPLRadio* radio : {added, front, back}) {
        // A lookup of the new ID among the resource's control units finds nothing, so code that
        // holds only the ID cannot reach the radio this way; it is reached through its group.
        EXPECT_EQ(nullptr, controls.Resource->FindUnit(radio->ID, kXPLUnitControl));
        EXPECT_NE(nullptr, radio->GetEditor());
    }
    // A radio's new border is the radio's.
    auto* radioEditor = static_cast<CXPLRadioEditor*>(added->GetEditor());
    CXPLFormBorder* border = radioEditor->GetOrCreateUIBorder();
    ASSERT_NE(nullptr, border);
    EXPECT_EQ(added, border->Owner);
    EXPECT_NE(nullptr, border->GetEditor());
    // A second call answers the border already made and does not replace it, so pointers to it
    // stay good.
    EXPECT_EQ(border, radioEditor->GetOrCreateUIBorder());

    // Without the radio array.
    std::vector<CXPLRadio*>* radios = group->Radios;
    group->Radios = nullptr;
    EXPECT_EQ(kXPLRadioGroupMoveNoRadios, editor->MoveRadio(0, 1));
    group->Radios = radios;
}

TEST(FormControlEdit, NewRadiosOfAnOldDocumentTakeTemporaryIDs)
{
    // A 1.0 document without a highest unit ID: new radios are numbered
    // -1, -2, ... as every new unit of such a document is.
    modeltest::TestDocument test(kXPLVersion1_0);
    ASSERT_EQ(0, test.Context().GetMaxUnitID());
    CXPLRadioGroup group;
    // The group stands outside any part, so the owner set here is its link to the document from
    // which new IDs come. It is declared after the document and is therefore destroyed before it.
    group.SetOwner(test.Document.get());
    auto* editor = static_cast<CXPLRadioGroupEditor*>(group.GetEditor());
    ASSERT_NE(nullptr, editor);
    CXPLRadio* first = editor->AddRadio();
    CXPLRadio* second = editor->AddRadio();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_LT(first->ID, 0);
    EXPECT_LT(second->ID, 0);
    EXPECT_NE(first->ID, second->ID);
}

TEST(FormControlEdit, ItemsAddedMovedAndRemoved)
{
    ControlsDocument controls;
    auto* list = controls.Unit<CXPLListBox>(320);
    ASSERT_NE(nullptr, list);
    auto* editor = static_cast<CXPLListBoxEditor*>(list->GetEditor());
    auto texts = [&] {
        std::wstring out;
        for (uint32_t i = 0; i < list->GetItemCount(); ++i) {
            const wchar_t* text = nullptr;
            const wchar_t* value = nullptr;
            list->GetItem(i, &text, &value);
            out += Wide(text);
        }
        return out;
    };
    // The items are overwritten by index, which needs all three to be present; the moves change
    // their order but not their number.
    auto reset = [&] {
        ASSERT_EQ(0, editor->SetItem(0, L"A", L"a"));
        ASSERT_EQ(0, editor->SetItem(1, L"B", L"b"));
        ASSERT_EQ(0, editor->SetItem(2, L"C", L"c"));
    };
    struct Case {
        uint32_t from, to;
        int code;
        const wchar_t* after;
    };
    // The indexes work as they do for radios: the second is the place after the move, so 1 to 2
    // turns ABC into ACB. Equal or out-of-range indexes give 5 and change nothing.
    const Case cases[] = {
        {2, 0, 0, L"CAB"}, {0, 2, 0, L"BCA"}, {1, 2, 0, L"ACB"}, {1, 1, 5, L"ABC"}, {3, 0, 5, L"ABC"},
        {0, 3, 5, L"ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        reset();
        EXPECT_EQ(c.code, editor->MoveItem(c.from, c.to));
        EXPECT_EQ(std::wstring(c.after), texts());
    }
    reset();
    // AddItem answers the new item's index; InsertItem past the end
    // appends; the out-of-range index is refused.
    uint32_t index = 99;
    // The index starts at 99, so the 3 can only come from AddItem. From ABCD, Z then goes to the
    // front and E, put at 99, to the end, which gives ZABCDE; with six items, 6 is the first index
    // refused.
    ASSERT_EQ(0, editor->AddItem(&index, L"D", L"d"));
    EXPECT_EQ(3u, index);
    ASSERT_EQ(0, editor->InsertItem(0, L"Z", nullptr));
    ASSERT_EQ(0, editor->InsertItem(99, L"E", L"e"));
    EXPECT_EQ(L"ZABCDE", texts());
    EXPECT_EQ(5, editor->SetItem(6, L"x", L"x"));
    EXPECT_EQ(5, editor->RemoveItem(6));
    const wchar_t* text = L"-";
    const wchar_t* value = L"-";
    // An index out of range is not reported by a code here: both pointers are set to null,
    // overwriting the "-" they held.
    list->GetItem(6, &text, &value);
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(nullptr, value);
    list->GetItem(0, &text, &value);
    // Z was inserted with a null value, which is accepted and compares as empty text.
    EXPECT_EQ(L"", Wide(value));
    ASSERT_EQ(0, editor->RemoveItem(0));
    EXPECT_EQ(L"ABCDE", texts());
    ASSERT_EQ(0, editor->RemoveAllItems());
    EXPECT_EQ(0u, list->GetItemCount());
    // Removing all items empties the list but keeps the record that holds them.
    EXPECT_NE(nullptr, list->Items);

    // Without items, or without their array.
    __XPL_CTRL_LISTITEMS* items = list->Items;
    list->Items = nullptr;
    // The record and the array inside it can each be missing, and a move has a separate code for
    // either. The getters treat a missing record as an empty list of height 0.
    EXPECT_EQ(kXPLListBoxMoveNoItems, editor->MoveItem(0, 1));
    EXPECT_EQ(0, list->GetItemHeight());
    EXPECT_EQ(0u, list->GetItemCount());
    list->Items = items;
    std::vector<__XPL_CTRL_LISTITEM*>* array = items->Items;
    items->Items = nullptr;
    EXPECT_EQ(kXPLListBoxMoveNoArray, editor->MoveItem(0, 1));
    items->Items = array;
    // An item height makes what is missing.
    ControlsDocument bare(ControlText("<ListBox ID=\"1\" Width=\"9\" Height=\"9\" Binding=\"survey:/data/x\" "
                                      "UIBoundary=\"0 0 9 9\"><Caption/><Items ItemHeight=\"0\"><Item "
                                      "ItemText=\"a\"/></Items></ListBox>"));
    auto* small = bare.Unit<CXPLListBox>(1);
    ASSERT_NE(nullptr, small);
    // The pointer has to be cleared after the delete, because the editor decides by it whether to
    // make a new record; left as it was, the height would be written into freed memory.
    delete small->Items;
    small->Items = nullptr;
    ASSERT_EQ(0, static_cast<CXPLListBoxEditor*>(small->GetEditor())->SetItemHeight(4));
    ASSERT_NE(nullptr, small->Items);
    EXPECT_NE(nullptr, small->Items->Items);
    EXPECT_EQ(4, small->GetItemHeight());
}

TEST(FormControlEdit, AListsNewInputBorderIsTheLists)
{
    ControlsDocument controls;
    for (int64_t id : {318, 320}) {
        SCOPED_TRACE(id);
        auto* list = controls.Unit<CXPLControl>(id);
        auto* editor = static_cast<CXPLListEditor*>(list->GetEditor());
        // The border is removed first, since an existing one would simply be returned and its
        // owner would say nothing about how a new one is made.
        ASSERT_EQ(0, editor->EditRemoveInputFieldBorder());
        CXPLFormBorder* border = editor->EditInputFieldBorder();
        ASSERT_NE(nullptr, border);
        // Owned by the list, it asks the list's rights for its editor.
        EXPECT_EQ(list, border->Owner);
        EXPECT_NE(nullptr, border->GetEditor());
        EXPECT_EQ(border, editor->EditInputFieldBorder());
    }
    // The text field's and the image field's alike.
    auto* field = controls.Unit<CXPLTextField>(314);
    auto* fieldEditor = controls.EditorOf<CXPLTextFieldEditor>(field);
    ASSERT_EQ(0, fieldEditor->RemoveUIBorder());
    EXPECT_EQ(field, fieldEditor->GetOrCreateUIBorder()->Owner);
    auto* image = controls.Unit<CXPLImageField>(302);
    auto* imageEditor = controls.EditorOf<CXPLImageFieldEditor>(image);
    ASSERT_EQ(0, imageEditor->RemoveUIBorder());
    // The plain getter answers null and makes nothing; only the editor's GetOrCreateUIBorder
    // creates a border.
    EXPECT_EQ(nullptr, image->GetUIBorder());
    EXPECT_EQ(image, imageEditor->GetOrCreateUIBorder()->Owner);
}

TEST(FormControlEdit, TextStylesSetFromTheKitsRecord)
{
    struct Case {
        const char* what;
        int32_t colorKind;
        const wchar_t* font;
        uint32_t argb;  // what the style's colour becomes
    };
    // With kind 0 the four ARGB bytes are packed with alpha on top: 80, 10, 20, 30 give
    // 0x80102030. With the RGB kind they are ignored, and the values 10, 11 and 12 become 0A, 0B
    // and 0C under a full alpha of FF.
    const Case cases[] = {
        {"the ARGB form when the colour's kind is 0", 0, L"Serif", 0x80102030u},
        {"the colour value otherwise", kDKColorRGB, nullptr, 0xFF0A0B0Cu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsDocument controls;
        auto* field = controls.Unit<CXPLTextField>(314);
        auto* editor = controls.EditorOf<CXPLTextFieldEditor>(field);
        // Without a stored style the getter answers 1, and SetTextStyle has to make the record
        // itself, which is the path wanted here.
        delete field->TextStyle;
        field->TextStyle = nullptr;
        __XEK_FORMTEXTSTYLE style;
        EXPECT_EQ(1, field->GetTextStyle(&style));
        style.HAlign = 2;
        style.VAlign = 0;
        style.Font = c.font;
        style.Size = 11.75;
        style.ARGB = {0x80, 0x10, 0x20, 0x30};
        style.Color.kind = c.colorKind;
        style.Color.bits = 8;
        style.Color.ints[0] = 10;
        style.Color.ints[1] = 11;
        style.Color.ints[2] = 12;
        ASSERT_EQ(0, editor->SetTextStyle(style));
        ASSERT_NE(nullptr, field->TextStyle);
        __XEK_FORMTEXTSTYLE read;
        ASSERT_EQ(0, field->GetTextStyle(&read));
        EXPECT_EQ(2, read.HAlign);
        EXPECT_EQ(0, read.VAlign);
        EXPECT_EQ(c.font != nullptr ? std::wstring(c.font) : std::wstring(), Wide(read.Font));
        EXPECT_EQ(11.75, read.Size);
        // The colour is checked on the stored record, where it is already packed into one number,
        // so both ways of giving it can be compared in the same form.
        EXPECT_EQ(c.argb, field->TextStyle->Color.argb);
        // The lists take theirs alike.
        auto* list = controls.Unit<CXPLDropdownList>(318);
        ASSERT_EQ(0, controls.EditorOf<CXPLDropdownListEditor>(list)->SetTextStyle(style));
        ASSERT_EQ(0, list->GetTextStyle(&read));
        EXPECT_EQ(c.argb, list->TextStyle->Color.argb);
    }
}

TEST(FormControlEdit, CheckBoxValuesAndShapes)
{
    ControlsDocument controls;
    auto* check = controls.Unit<CXPLCheckBox>(304);
    auto* editor = controls.EditorOf<CXPLCheckBoxEditor>(check);
    struct Case {
        const wchar_t* value;
        int state;
    };
    // The bound text is compared with the check box's own values, and case counts: "True" is on,
    // "true" is not. Whatever matches neither the on nor the neutral value gives 0, the empty text
    // included.
    const Case cases[] = {
        {L"True", 1}, {L"Neutral", 2}, {L"true", 0}, {L"False", 0}, {L"TRUE", 0}, {L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.value));
        controls.SetValue(304, c.value);
        EXPECT_EQ(c.state, check->GetState());
    }
    // A null text empties a value: the check box then writes none.
    ASSERT_EQ(0, editor->SetOnValue(nullptr));
    EXPECT_EQ(nullptr, check->GetOnValue());
    ASSERT_EQ(0, editor->SetNeutralValue(L"Maybe"));
    controls.SetValue(304, L"Maybe");
    // The state follows the value just set by the editor, so the same data can change its meaning
    // when a check box's values are edited.
    EXPECT_EQ(2, check->GetState());
    EXPECT_EQ(std::string::npos, KindXML(check, L"CheckBox").find("OnValue"));
    // Shapes and marks are stored as given.
    ASSERT_EQ(0, editor->SetShape(7));
    EXPECT_EQ(7, check->GetShape());
    // The editor accepts 7 without a check, but the writer leaves the attribute out and still
    // succeeds in silence, so such a shape is lost when the document is written and read again.
    EXPECT_EQ(std::string::npos, KindXML(check, L"CheckBox").find("Shape"));
}

}  // namespace
