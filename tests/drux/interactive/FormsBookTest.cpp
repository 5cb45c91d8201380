// Forms in whole books: read when a book opens, saved with it (in place,
// as a new block and rewritten) and read again alike, carried with pages
// copied into another book under new names that the copied controls
// follow, and kept from changes by a protected book's rights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/EditingTestSupport.h"
#include "DruxGenSecurity.h"
#include "FormsTestSupport.h"
#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"

namespace {

using namespace druxtest;
using formstest::FormsPartXML;
using formstest::Wide;

// SquaresBook(1) with forms ("Forms.xml": the forms given, each with its
// data parts, and the styles), and druxgen's controls bound to `form` on
// its page, the text field (314) placed at (10, 50).
druxgen::Book FormsBook(const std::vector<std::wstring>& forms, const std::vector<std::wstring>& styles,
                        const std::wstring& form = L"survey")
{
    // Starts from a one-page book and adds the forms, then the styles, then a resource chain that
    // the page's item ends in: item 600 refers to unit 314, the controls show text 120, and text
    // 120 uses font 119.
    druxgen::Book book = SquaresBook(1);
    druxgen::Document& document = book.Documents[0];
    // Set above the IDs written below, the highest of them 600, because forms added later take
    // their IDs from this counter upwards.
    document.MaxUnitID = L"700";
    document.Forms = L"Forms.xml";
    int64_t id = 1;
    for (const std::wstring& name : forms) {
        document.FormList.push_back(
            {std::to_wstring(id++), name, name + L"_DefaultData.xml", name + L"_Data.xml", L""});
        // Narrows one character at a time, which is right only for ASCII names such as those used
        // here.
        const std::string narrow(name.begin(), name.end());
        // The stored data holds the form's own name as its value, while the default data is empty.
        // A test can thus tell whose data a form carries, and that it came from the stored part
        // and not from the defaults.
        const std::string data = "<data><name>" + narrow + "</name></data>";
        document.FormDataParts.push_back({name + L"_Data.xml", druxgen::Bytes(data.begin(), data.end())});
        const std::string defaults = "<data/>";
        document.FormDataParts.push_back(
            {name + L"_DefaultData.xml", druxgen::Bytes(defaults.begin(), defaults.end())});
    }
    for (const std::wstring& style : styles)
        document.ControlStyles.push_back(druxgen::ControlStyleElement(style, L"[R #0 #0 #0]", L"", L"", L"12"));
    druxgen::ResourcePart& part = book.Resources[0];
    part.Collections.push_back(druxgen::Element{
        L"Fonts", {}, L"", {druxgen::Element{L"Font", {{L"ID", L"119"}, {L"FontName", L"Serif"}}, L"", {}}}});
    part.Collections.push_back(druxgen::Element{
        L"Texts",
        {},
        L"",
        {druxgen::Element{L"Text",
                          {{L"ID", L"120"}, {L"Font", L"119"}, {L"Size", L"12"}},
                          L"",
                          {druxgen::Element{L"TextCode", {{L"x", L"0"}, {L"y", L"10"}}, L"Hi", {}}}}}});
    // Added after the font and the text that the controls need. The controls are numbered from
    // 300, which is how unit 314 comes to exist for the item below, and they are bound to the form
    // named by the last argument.
    part.Collections.push_back(druxgen::FormControls(300, L"120", form));
    druxgen::BlockItem item;
    item.Object.ID = L"600";
    item.Object.BaseRef = L"314";
    // The first four numbers are the identity, so the field is only moved and keeps its size.
    item.Object.CTM = L"1 0 0 1 10 50";
    book.Pages[0].Layers[0].Blocks[0].Items.push_back(item);
    return book;
}

// The text fields placed on a page.
std::vector<CXPLTextField*> TextFieldsOf(CXPLPage* page)
{
    std::vector<CXPLTextField*> fields;
    // A page that is missing, cannot be loaded or has no content gives an empty list, so a caller
    // that checks the size stops there instead of following a null pointer.
    if (page == nullptr || page->Load(2) != 0 || page->Content == nullptr)
        return fields;
    CXPLGraphicUnitEnumerator walk(page->Content->Layers);
    while (walk.MoveNext()) {
        // The static_cast is unchecked, so the walk has to yield references. The unit behind each
        // one is then tested with dynamic_cast, which passes over a null unit as well as other
        // kinds. The pointers returned stay the page's own.
        auto* reference = static_cast<CXPLGraphicRef*>(walk.Current());
        if (auto* field = dynamic_cast<CXPLTextField*>(reference->GetUnit()))
            fields.push_back(field);
    }
    return fields;
}

std::wstring ValueOf(CXPLForms* forms, const wchar_t* binding)
{
    const wchar_t* value = nullptr;
    // The null test comes first, so GetValue is not called without forms. A failed lookup gives
    // "(none)", which keeps it apart from a value that is present but empty.
    return forms != nullptr && forms->GetValue(binding, &value) == 0 ? Wide(value) : L"(none)";
}

// Edits the forms in four ways, through a control, by binding, with a new form and with a new
// style, then saves and compares the reopened book with the text taken before the save. Both ways
// of saving must give the same result.
TEST(FormsBook, ABookSavedAndOpenedAgainHasEqualFormsStylesAndValues)
{
    for (uint8_t incremental : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(incremental != 0 ? "a new block" : "rewritten");
        // A new book for each way of saving, so the second round does not start from the first
        // one's edits.
        EditedBook book(FormsBook({L"survey", L"order"}, {L"plain", L"framed"}));
        ASSERT_EQ(0, book.OpenCode);
        CXPLForms* forms = book.Doc->GetForms();
        ASSERT_NE(nullptr, forms);
        EXPECT_EQ(L"survey", ValueOf(forms, L"survey:/data/name"));
        // A value through a control on the page, one straight, a new form
        // and a new style.
        std::vector<CXPLTextField*> fields = TextFieldsOf(book.Face->LoadPage(1));
        ASSERT_EQ(1u, fields.size());
        auto* field = static_cast<CXPLControlEditor*>(fields[0]->GetEditor());
        ASSERT_NE(nullptr, field);
        // The control is bound to survey:/data/textfield, an element that the form's stored data
        // does not have yet. The value is looked for there after the book is opened again.
        ASSERT_EQ(0, field->SetBoundValue(L"typed"));
        auto* editor = static_cast<CXPLFormsEditor*>(forms->GetEditor());
        ASSERT_NE(nullptr, editor);
        ASSERT_EQ(0, editor->SetValueByBinding(L"order:/data/name", L"Bob"));
        ASSERT_NE(nullptr, editor->AddForm(L"extra"));
        ASSERT_NE(nullptr, editor->AddControlStyle(L"new"));
        // Taken after the last edit and before the save, so that it describes just what the save
        // has to keep.
        const std::string written = FormsPartXML(forms);

        ASSERT_EQ(0, book.Editor->SaveWithFlags(incremental, 0, nullptr));
        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        // Forms, page and fields are fetched anew after Reopen, as the earlier pointers belong to
        // the book that was open before.
        forms = book.Doc->GetForms();
        ASSERT_NE(nullptr, forms);
        EXPECT_EQ(written, FormsPartXML(forms));
        EXPECT_EQ(3u, forms->GetFormCount());
        EXPECT_EQ(3u, forms->GetControlStyleCount());
        EXPECT_EQ(L"typed", ValueOf(forms, L"survey:/data/textfield"));
        EXPECT_EQ(L"Bob", ValueOf(forms, L"order:/data/name"));
        ASSERT_NE(nullptr, forms->FindForm(L"extra"));
        EXPECT_NE(nullptr, forms->FindForm(L"extra")->DefaultData);
        fields = TextFieldsOf(book.Face->LoadPage(1));
        ASSERT_EQ(1u, fields.size());
        const wchar_t* value = nullptr;
        // The same value is read once by binding and once through the control, which shows that
        // the saved control still leads to the saved data.
        ASSERT_EQ(0, fields[0]->GetBoundValue(&value));
        EXPECT_EQ(L"typed", Wide(value));
    }
}

TEST(FormsBook, FormsCopiedWithPagesTakeFreeNamesThatTheirControlsFollow)
{
    BundleKit kit;
    const std::wstring source = kit.Dir.WFile("source.drux");
    ASSERT_EQ("", druxgen::WriteFile(FormsBook({L"survey", L"order"}, {L"plain"}), source));
    // The target already has both "survey" and "survey-1", so a copied "survey" must go on to
    // "survey-2". Its own control is bound to "survey-1", which lets the two controls be told
    // apart after the insertion.
    EditedBook book(FormsBook({L"survey", L"survey-1"}, {L"plain"}, L"survey-1"));
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(0, book.Editor->InsertPagesFromFile(2, source.c_str(), 1, 1));
    {
        CXPLForms* forms = book.Doc->GetForms();
        ASSERT_NE(nullptr, forms);
        // Two forms of its own and two copies. The copies come after them in the source's order,
        // at indexes 2 and 3, and "order" keeps its name because nothing in the target has it.
        ASSERT_EQ(4u, forms->GetFormCount());
        EXPECT_EQ(L"survey-2", formstest::WideOfText(forms->GetForm(2)->Name));
        EXPECT_EQ(L"order", formstest::WideOfText(forms->GetForm(3)->Name));
        // The copy holds the source's stored data.
        EXPECT_EQ(L"survey", ValueOf(forms, L"survey-2:/data/name"));
        EXPECT_EQ(L"survey-1", ValueOf(forms, L"survey-1:/data/name"));
        ASSERT_EQ(2u, forms->GetControlStyleCount());
        EXPECT_NE(nullptr, forms->FindControlStyle(L"plain-1"));
        // The page's own control keeps its form; the copied one names the
        // copy.
        std::vector<CXPLTextField*> own = TextFieldsOf(book.Face->LoadPage(1));
        std::vector<CXPLTextField*> copied = TextFieldsOf(book.Face->LoadPage(2));
        ASSERT_EQ(1u, own.size());
        ASSERT_EQ(1u, copied.size());
        EXPECT_EQ(L"survey-1:/data/textfield", formstest::WideOfText(own[0]->Binding));
        EXPECT_EQ(L"survey-2:/data/textfield", formstest::WideOfText(copied[0]->Binding));
        // The copied control must belong to the target's context, so that the edit below changes
        // the target's forms and is asked of the target's rights.
        EXPECT_EQ(book.Doc->Context, copied[0]->Context);
        auto* field = static_cast<CXPLControlEditor*>(copied[0]->GetEditor());
        ASSERT_NE(nullptr, field);
        ASSERT_EQ(0, field->SetBoundValue(L"copied"));
        EXPECT_EQ(L"copied", ValueOf(forms, L"survey-2:/data/textfield"));
        // Once the insertion is over, the context no longer points to any state of a forms copy.
        EXPECT_EQ(nullptr, book.Doc->Context->FormsCopy);
    }
    // Saved and opened again, the copied control still names the copy.
    ASSERT_EQ(0, book.Editor->SaveWithFlags(0, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    {
        // Fetched from the reopened book, because the pointers of the block above end with that
        // block and belong to the document before Reopen.
        std::vector<CXPLTextField*> copied = TextFieldsOf(book.Face->LoadPage(2));
        ASSERT_EQ(1u, copied.size());
        EXPECT_EQ(L"survey-2:/data/textfield", formstest::WideOfText(copied[0]->Binding));
        EXPECT_EQ(L"copied", ValueOf(book.Doc->GetForms(), L"survey-2:/data/textfield"));
    }

    // Without copying forms, the source's forms stay behind.
    EditedBook plain(FormsBook({L"survey"}, {}));
    __XEK_PAGEEDITOPTIONS options;
    // Has to be set before the insertion, which follows the options then in force. With forms
    // copied, the count below would be 1 + 2 = 3.
    options.CopyForms = 0;
    plain.Editor->SetPageEditOptions(options);
    ASSERT_EQ(0, plain.Editor->InsertPagesFromFile(2, source.c_str(), 1, 1));
    EXPECT_EQ(1u, plain.Doc->GetForms()->GetFormCount());
}

// Opens the same protected book twice, once with each password. The reader can read values but
// gets no editor from any object, and the owner can edit, save and open the result again.
TEST(FormsBook, AReaderWithoutTheRightToEditChangesNoForm)
{
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"reader";
    protection.Permissions = {{0, 1, 0xFFFF}};  // viewing only
    // Passed to both EditedBook objects, so the two books are protected alike and differ only in
    // the password they are opened with.
    auto protect = [&](const std::wstring& path) { EXPECT_EQ("", druxgen::ProtectFile(path, protection, 0)); };
    {
        EditedBook reader(FormsBook({L"survey"}, {L"plain"}), "book.drux", L"reader", protect);
        ASSERT_EQ(0, reader.OpenCode);
        ASSERT_EQ(10, reader.Face->GetAccessLevel());
        CXPLForms* forms = reader.Doc->GetForms();
        ASSERT_NE(nullptr, forms);
        // Reading a value needs no right to edit.
        EXPECT_EQ(L"survey", ValueOf(forms, L"survey:/data/name"));
        // The refusal is made at every level, since each object hands out its own editor: the
        // forms, a form, a style, that style's border and the control on the page. If one of them
        // did not ask, it would be a way to change the forms.
        EXPECT_EQ(nullptr, forms->GetEditor());
        EXPECT_EQ(nullptr, forms->QueryInterface(kXEKIIDFormsEditor));
        EXPECT_EQ(nullptr, forms->GetForm(0)->GetEditor());
        EXPECT_EQ(nullptr, forms->GetControlStyle(0)->GetEditor());
        EXPECT_EQ(nullptr, forms->GetControlStyle(0)->Border->GetEditor());
        std::vector<CXPLTextField*> fields = TextFieldsOf(reader.Face->LoadPage(1));
        ASSERT_EQ(1u, fields.size());
        EXPECT_EQ(nullptr, fields[0]->GetEditor());
    }
    EditedBook owner(FormsBook({L"survey"}, {L"plain"}), "book.drux", L"owner", protect);
    ASSERT_EQ(0, owner.OpenCode);
    CXPLForms* forms = owner.Doc->GetForms();
    ASSERT_NE(nullptr, forms);
    auto* editor = static_cast<CXPLFormsEditor*>(forms->GetEditor());
    // The null check is what shows the owner's right; the steps after it show that the edit also
    // survives a save of a protected book.
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(0, editor->SetValueByBinding(L"survey:/data/name", L"owned"));
    ASSERT_EQ(0, owner.Editor->SaveWithFlags(0, 0, nullptr));
    owner.Reopen();
    ASSERT_EQ(0, owner.OpenCode);
    EXPECT_EQ(L"owned", ValueOf(owner.Doc->GetForms(), L"survey:/data/name"));
}

// Parses a textual description, checks the structures that come out of it and then opens the
// resulting book, so that the statements are tested up to the values a reader sees.
TEST(FormsBook, TheDescriptionsFormsStatements)
{
    const std::string description =
        "document\n"
        "forms Forms.xml\n"
        "form 7|survey|survey_DefaultData.xml|survey_Data.xml|\n"
        "form 8|order|order_DefaultData.xml\n"
        "formdata survey_DefaultData.xml|text:<data/>\n"
        "formdata survey_Data.xml|text:<data><name>Ann</name></data>\n"
        "formdata order_DefaultData.xml|text:<order/>\n"
        "controlstyle <ControlStyle Name=\"plain\"><Border/><Background/><UIBorder/><UIBackground/>"
        "<TextStyle Font=\"\" Size=\"10\"/></ControlStyle>\n"
        "resource Doc_1/Res.xml|.\n"
        "formcontrols 300|120|survey\n";
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(description, states));
    ASSERT_EQ(1u, states.size());
    const druxgen::Document& document = states[0].Documents[0];
    EXPECT_EQ(L"Forms.xml", document.Forms);
    ASSERT_EQ(2u, document.FormList.size());
    EXPECT_EQ(L"order_DefaultData.xml", document.FormList[1].DefaultFormData);
    // Form 8 gives only its default data, so the stored data stays empty. The line for form 7 ends
    // in a bar, which leaves its last field empty.
    EXPECT_TRUE(document.FormList[1].FormData.empty());
    EXPECT_EQ(3u, document.FormDataParts.size());
    ASSERT_EQ(1u, document.ControlStyles.size());
    ASSERT_EQ(1u, states[0].Resources.size());
    // The controls are added as the last collection of the resource part that the statement before
    // them opened.
    EXPECT_EQ(L"Controls", states[0].Resources[0].Collections.back().Name);
    std::vector<druxgen::Book> refused;
    // Parse answers with a message when it refuses. The first text has an element other than
    // ControlStyle, the second has no resource statement before its controls.
    EXPECT_NE("", druxgen::Parse("document\ncontrolstyle <Other/>\n", refused));
    EXPECT_NE("", druxgen::Parse("document\nformcontrols 1|2|f\n", refused));

    // The book opens with them.
    OpenedBook book(states[0]);
    ASSERT_EQ(0, book.OpenCode);
    CXPLForms* forms = book.Doc->GetForms();
    ASSERT_NE(nullptr, forms);
    EXPECT_EQ(2u, forms->GetFormCount());
    // "Ann" is only in the stored data, so the form was opened with that part and not with its
    // empty defaults.
    EXPECT_EQ(L"Ann", ValueOf(forms, L"survey:/data/name"));
    EXPECT_NE(nullptr, forms->FindControlStyle(L"plain"));
}

}  // namespace
