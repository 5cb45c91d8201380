// The forms editors: forms and styles added, removed and renamed under the
// name rule and the document's rights, the forms part written (and only
// when it changed), against druxgen's own text of the same forms, and
// copied into another document.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../core/ScriptedSecurity.h"
#include "FormsTestSupport.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLForms.h"
#include "drux/interactive/XPLFormsEditor.h"

namespace {

using namespace formstest;

// The parts the package was asked to write, by path.
bool WasWritten(const druxtest::FakeContainer& package, const std::wstring& path)
{
    // Looks for an exact path in the package's log of writes. The log grows until it is cleared,
    // so the tests clear Writes before each save they want to ask about.
    for (const auto& write : package.Writes) {
        if (write.Path == path)
            return true;
    }
    return false;
}

TEST(FormsEditor, AddedFormsAndStylesFollowTheNameRuleAndTakeNewUnitIDs)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLForms* forms = book.Forms();
    CXPLFormsEditor* editor = book.Editor();
    ASSERT_NE(nullptr, editor);
    // Read before any form is added, because AddForm moves the counter on.
    const int64_t before = book.Context().GetMaxUnitID();
    struct Name {
        const wchar_t* name;
        bool taken;
    };
    // A form's name becomes part of a part's path and stands before the colon in a binding, which
    // is where slashes, backslashes, ".." and ":" would do harm. "survey" obeys the rule but is
    // taken. A single dot, a space, a hyphen and an underscore are allowed.
    const Name names[] = {
        {L"", false},       {nullptr, false},   {L"a/b", false}, {L"a\\b", false},  {L"..", false},
        {L"a..b", false},   {L"a:b", false},    {L"a\tb", false}, {L"a\x7F", false}, {L"survey", false},
        {L"Survey 2", true}, {L"a.b-c_d", true},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.name != nullptr ? Narrow(n.name) : std::string("(null)"));
        CXPLForm* added = editor->AddForm(n.name);
        ASSERT_EQ(n.taken, added != nullptr);
        // A name that breaks the rule makes the left side false, and FindForm is not called.
        // "survey" passes the rule, but FindForm returns the form that was there before while
        // added is null, so the two differ.
        EXPECT_EQ(n.taken, XPLIsValidFormName(n.name) && forms->FindForm(n.name) == added);
    }
    ASSERT_EQ(4u, forms->GetFormCount());
    // A version above 1.0 gives new forms the next IDs, and empty default
    // data with a part of their own.
    CXPLForm* added = forms->GetForm(2);
    // The accepted names get before + 1 and before + 2 although ten names were refused ahead of
    // them: a refused AddForm uses up no ID.
    EXPECT_EQ(before + 1, added->ID);
    EXPECT_EQ(before + 2, forms->GetForm(3)->ID);
    ASSERT_NE(nullptr, added->DefaultData);
    // The new data is marked as modified so that the next save writes its part, which the package
    // does not hold yet.
    EXPECT_TRUE(added->DefaultData->Modified);
    EXPECT_EQ(L"/Doc_1/Survey 2_DefaultData.xml", WideOfText(added->DefaultFormData.GetPath()));
    EXPECT_TRUE(editor->IsModified());

    // A version-1.0 document has no ID counter: new forms take temporary
    // IDs, never 0.
    modeltest::TestDocument old(kXPLVersion1_0);
    // Forms made directly on a document, without reading a part. They are declared after the
    // document and so destroyed before it, which matters as they keep a pointer to it.
    CXPLForms loose(old.Document.get(), CUnicodeString(L"/Doc_1/Forms.xml"));
    auto* looseEditor = static_cast<CXPLFormsEditor*>(loose.GetEditor());
    CXPLForm* first = looseEditor->AddForm(L"a");
    CXPLForm* second = looseEditor->AddForm(L"b");
    ASSERT_NE(nullptr, second);
    // Temporary IDs count downwards from -1, so they differ from each other and from the positive
    // IDs of a book.
    EXPECT_EQ(-1, first->ID);
    EXPECT_EQ(-2, second->ID);

    // Styles: a null or empty name, or one taken, makes none.
    EXPECT_EQ(nullptr, editor->AddControlStyle(nullptr));
    EXPECT_EQ(nullptr, editor->AddControlStyle(L""));
    EXPECT_EQ(nullptr, editor->AddControlStyle(L"plain"));
    CXPLControlStyle* style = editor->AddControlStyle(L"new");
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(style, forms->FindControlStyle(L"new"));
    EXPECT_EQ(forms, style->Owner);
}

TEST(FormsEditor, RemovalsRenamesAndTheirCodes)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLForms* forms = book.Forms();
    CXPLFormsEditor* editor = book.Editor();
    ASSERT_NE(nullptr, editor);
    // Two forms have the indexes 0 and 1, so 2 is the first one out of range. A null name and a
    // name that is not found have separate codes.
    EXPECT_EQ(kXPLFormsRemoveIndex, editor->RemoveForm(2));
    EXPECT_EQ(kXPLFormsRemoveByNameArguments, editor->RemoveFormByName(nullptr));
    EXPECT_EQ(kXPLFormsRemoveByNameNone, editor->RemoveFormByName(L"nobody"));
    ASSERT_EQ(0, editor->RemoveFormByName(L"survey"));
    EXPECT_EQ(nullptr, forms->FindForm(L"survey"));
    EXPECT_EQ(1u, forms->GetFormCount());
    // Its data parts leave the package.
    EXPECT_EQ(0u, book.Test.Package.Entries.count(L"/Doc_1/survey_Data.xml"));
    EXPECT_EQ(0u, book.Test.Package.Entries.count(L"/Doc_1/survey_DefaultData.xml"));
    // Only the removed form's parts go; the other form still needs its own.
    EXPECT_EQ(1u, book.Test.Package.Entries.count(L"/Doc_1/order_DefaultData.xml"));

    EXPECT_EQ(kXPLStylesRemoveIndex, editor->RemoveControlStyle(5));
    EXPECT_EQ(kXPLStylesRemoveByNameArguments, editor->RemoveControlStyleByName(nullptr));
    // Removing a style by a name that no style has counts as success, unlike the same call for a
    // form, which returns kXPLFormsRemoveByNameNone above.
    EXPECT_EQ(0, editor->RemoveControlStyleByName(L"nobody"));
    ASSERT_EQ(0, editor->RemoveControlStyleByName(L"plain"));
    EXPECT_EQ(nullptr, forms->FindControlStyle(L"plain"));
    EXPECT_EQ(1u, forms->GetControlStyleCount());

    // A rename follows the name rule, refuses a taken name and moves the
    // form in the index. Bindings keep the old name.
    CXPLForm* order = forms->FindForm(L"order");
    auto* formEditor = static_cast<CXPLFormEditor*>(order->GetEditor());
    ASSERT_NE(nullptr, formEditor);
    // Added to give the duplicate check below a name that is taken.
    ASSERT_NE(nullptr, editor->AddForm(L"other"));
    EXPECT_EQ(kXPLFormEditBadName, formEditor->SetName(L""));
    EXPECT_EQ(kXPLFormEditBadName, formEditor->SetName(nullptr));
    EXPECT_EQ(kXPLFormEditBadName, formEditor->SetName(L"x/../y"));
    EXPECT_EQ(kXPLFormEditDuplicateName, formEditor->SetName(L"other"));
    // None of the refused renames has touched the name.
    EXPECT_EQ(L"order", WideOfText(order->Name));
    ASSERT_EQ(0, formEditor->SetName(L"orders"));
    EXPECT_EQ(order, forms->FindForm(L"orders"));
    EXPECT_EQ(nullptr, forms->FindForm(L"order"));
    // A binding is resolved by the form's present name, so after the rename the old one finds no
    // form and the new one works.
    EXPECT_EQ(kXPLFormsBindingNoForm, editor->SetValueByBinding(L"order:/order/x", L"1"));
    EXPECT_EQ(0, editor->SetValueByBinding(L"orders:/order/x", L"1"));
}

// Both editors are obtained while the security still allows it and are used after it refuses. The
// edits must therefore ask again at every call and not rely on the answer given when the editor
// was handed out.
TEST(FormsEditor, EveryFormEditFollowsTheDocumentsRights)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLForms* forms = book.Forms();
    druxtest::ScriptedSecurity security(&book.Context(), false, L"");
    book.Context().Security = &security;
    CXPLFormsEditor* editor = book.Editor();
    ASSERT_NE(nullptr, editor);
    CXPLForm* survey = forms->FindForm(L"survey");
    auto* formEditor = static_cast<CXPLFormEditor*>(survey->GetEditor());
    ASSERT_NE(nullptr, formEditor);
    // The forms ask as Edit requests on everything, a form on form data.
    ASSERT_FALSE(security.Asked.empty());
    // Requests are recorded in order: the first comes from fetching the forms' editor, the last
    // from fetching the form's.
    EXPECT_EQ(5, security.Asked[0].Kind);
    EXPECT_EQ(0xFFFF, security.Asked[0].Argument);
    EXPECT_EQ(0x200, security.Asked.back().Argument);

    security.Allow = false;
    // Kept to be compared after the refused calls, which must leave the forms' text as well as the
    // modified mark unchanged.
    const std::string before = FormsPartXML(forms);
    EXPECT_EQ(nullptr, editor->AddForm(L"new"));
    EXPECT_EQ(nullptr, editor->AddControlStyle(L"new"));
    EXPECT_EQ(kXPLFormsEditRefused, editor->RemoveForm(0));
    EXPECT_EQ(kXPLFormsEditRefused, editor->RemoveFormByName(L"survey"));
    EXPECT_EQ(kXPLFormsEditRefused, editor->RemoveControlStyle(0));
    EXPECT_EQ(kXPLFormsEditRefused, editor->RemoveControlStyleByName(L"plain"));
    EXPECT_EQ(kXPLFormsEditRefused, editor->SetValueByBinding(L"survey:/data/name", L"Bob"));
    XPLFormsCopyContext copy;
    // The target's own forms serve as the source, because the refusal has to come before anything
    // is copied.
    EXPECT_EQ(kXPLFormsEditRefused, editor->CopyForms(forms, copy));
    EXPECT_EQ(kXPLFormEditRefused, formEditor->SetName(L"renamed"));
    const char text[] = "<data/>";
    // 7 is the length of "<data/>" without the terminating zero that the array also holds.
    EXPECT_EQ(kXPLFormEditRefused, formEditor->LoadFormDataText(reinterpret_cast<const uint8_t*>(text), 7));
    EXPECT_EQ(kXPLFormEditRefused, formEditor->LoadDefaultFormDataText(reinterpret_cast<const uint8_t*>(text), 7));
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(before, FormsPartXML(forms));
    const wchar_t* value = nullptr;
    ASSERT_EQ(0, forms->GetValue(L"survey:/data/name", &value));
    EXPECT_EQ(L"Ann", Wide(value));

    // Refused from the start: no editor at all.
    FormsDocument other(TwoFormsText(), TwoFormsParts());
    druxtest::ScriptedSecurity refusing(&other.Context(), false, L"");
    refusing.Allow = false;
    other.Context().Security = &refusing;
    EXPECT_EQ(nullptr, other.Editor());
    // Asking for the editor by interface ID gives the same refusal as GetEditor, for the forms and
    // for a single form.
    EXPECT_EQ(nullptr, other.Forms()->QueryInterface(kXEKIIDFormsEditor));
    EXPECT_EQ(nullptr, other.Forms()->GetForm(0)->QueryInterface(kXEKIIDFormEditor));
}

TEST(FormsEditor, ACopyOfFormsTakesFreeNamesAndRefusesNamesThatBreakTheRule)
{
    FormsDocument source(TwoFormsText(), TwoFormsParts());
    FormsDocument target(FormsText({{L"1", L"survey", L"s.xml", L"", L""}, {L"2", L"survey-1", L"t.xml", L"", L""}},
                                   {druxgen::ControlStyleElement(L"plain", L"[R #0 #0 #0]", L"", L"", L"10")}),
                         {{L"/Doc_1/s.xml", "<s/>"}, {L"/Doc_1/t.xml", "<t/>"}});
    XPLFormsCopyContext copy;
    ASSERT_EQ(0, target.Editor()->CopyForms(source.Forms(), copy));
    // The maps hold only the names that changed: "order" and "framed" were free in the target and
    // are missing here. Code that follows the maps must take an absent name as unchanged. "survey"
    // became "survey-2" because "survey-1" was taken too.
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"survey", L"survey-2"}}), copy.FormNames);
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"plain", L"plain-1"}}), copy.StyleNames);
    CXPLForms* forms = target.Forms();
    ASSERT_NE(nullptr, forms->FindForm(L"survey-2"));
    ASSERT_NE(nullptr, forms->FindForm(L"order"));
    const wchar_t* value = nullptr;
    ASSERT_EQ(0, forms->GetValue(L"survey-2:/data/name", &value));
    EXPECT_EQ(L"Ann", Wide(value));
    EXPECT_NE(nullptr, forms->FindForm(L"order")->DefaultData);
    EXPECT_NE(nullptr, forms->FindControlStyle(L"plain-1"));

    // A book's form name that the reader lets through but the name rule
    // refuses is not copied.
    FormsDocument odd(FormsText({{L"1", L"a:b", L"a.xml", L"", L""}}, {}), {{L"/Doc_1/a.xml", "<a/>"}});
    ASSERT_NE(nullptr, odd.Forms());
    // A new context, so that the names recorded by the first copy play no part in this one.
    XPLFormsCopyContext refused;
    EXPECT_EQ(kXPLFormsCopyBadName, target.Editor()->CopyForms(odd.Forms(), refused));
    EXPECT_EQ(nullptr, forms->FindForm(L"a:b"));
}

TEST(FormsWrite, ThePartIsDruxgensOwnTextOfTheSameForms)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    int rc = -1;
    const std::string written = FormsPartXML(book.Forms(), &rc);
    ASSERT_EQ(0, rc);
    const std::string original = TwoFormsText();
    // TwoFormsText begins with an XML declaration that the written text lacks, so the comparison
    // starts two characters after the position of "?>".
    EXPECT_EQ(original.substr(original.find("?>") + 2), written);
    // The whole part, reviewed once.
    EXPECT_EQ(
        "<Forms><Form ID=\"7\" Name=\"survey\"><DefaultFormData>survey_DefaultData.xml</DefaultFormData>"
        "<FormData>survey_Data.xml</FormData></Form><Form ID=\"8\" Name=\"order\"><DefaultFormData>"
        "order_DefaultData.xml</DefaultFormData></Form><ControlStyle Name=\"plain\"><Border LineWidth=\"1\" "
        "Color=\"[R #0 #0 #0]\"/><Background><Color Value=\"[R #F0 #F0 #F0]\"/></Background><UIBorder "
        "Appearance=\"Sunken\" LineWidth=\"1\" Color=\"[R #0 #0 #0]\"/><UIBackground><Color Value=\"[R #F0 #F0 "
        "#F0]\"/></UIBackground><TextStyle Font=\"\" Size=\"10\" Color=\"[R #0 #0 #0]\"/></ControlStyle>"
        "<ControlStyle Name=\"framed\"><Border LineWidth=\"1\" Color=\"[R #FF #0 #0]\"/><Background/>"
        "<UIBorder Appearance=\"Sunken\" LineWidth=\"1\" Color=\"[R #FF #0 #0]\"/><UIBackground/><TextStyle "
        "Font=\"Serif\" Size=\"12\" Color=\"[R #0 #0 #0]\"/></ControlStyle></Forms>",
        written);

    // A data schema named (the member reads empty from a book) is written
    // back as the other parts are, relative.
    book.Forms()->GetForm(1)->DataSchema.SetPath(L"/Doc_1/order.xsd");
    // Only the file name is left of the path, since the schema lies in the same folder as the
    // forms part.
    EXPECT_NE(std::string::npos, FormsPartXML(book.Forms()).find("<DataSchema>order.xsd</DataSchema>"));
}

// Follows one editor through a series of saves, so the order of the steps counts: each depends on
// the modified marks that the step before it left behind.
TEST(FormsWrite, ThePartIsWrittenWholeForTheFullSubsetFrom11AndOnlyWhenItChanged)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLFormsEditor* editor = book.Editor();
    ASSERT_NE(nullptr, editor);
    druxtest::FakeContainer& package = book.Test.Package;
    // A target of version 1.0 and any subset but the full one are refused with separate codes, and
    // neither refusal writes anything, as the empty log below shows.
    EXPECT_EQ(kXPLFormsWriteVersion, editor->WritePart(16, kXPLVersion1_0));
    EXPECT_EQ(kXPLFormsWriteSubset, editor->WritePart(1, kXPLVersion1_3));
    EXPECT_EQ(kXPLFormsWriteSubset, editor->WritePart(8, kXPLVersion1_3));
    // Unchanged: nothing is written.
    ASSERT_EQ(0, editor->WritePart(16, kXPLVersion1_3));
    EXPECT_TRUE(package.Writes.empty());
    // Every part asked for: the part and the data parts.
    book.Context().SetRewriteAll(true);
    ASSERT_EQ(0, editor->WritePart(16, kXPLVersion1_3));
    EXPECT_TRUE(WasWritten(package, kFormsPath));
    EXPECT_TRUE(WasWritten(package, L"/Doc_1/survey_Data.xml"));
    // Turned off again so that the writes from here on come from changes alone.
    book.Context().SetRewriteAll(false);
    package.Writes.clear();
    // A value changed: the part and that form's data, and the data again
    // at every later save (the change stays).
    ASSERT_EQ(0, editor->SetValueByBinding(L"survey:/data/name", L"Bob"));
    ASSERT_EQ(0, editor->WritePart(16, kXPLVersion1_3));
    EXPECT_TRUE(WasWritten(package, kFormsPath));
    EXPECT_TRUE(WasWritten(package, L"/Doc_1/survey_Data.xml"));
    EXPECT_FALSE(WasWritten(package, L"/Doc_1/order_DefaultData.xml"));
    // Two marks are at work. The forms' own mark is cleared by a successful write, while the
    // changed data keeps its mark, which is why the next save skips the part but writes
    // survey_Data.xml again.
    EXPECT_FALSE(editor->IsModified());
    package.Writes.clear();
    ASSERT_EQ(0, editor->WritePart(16, kXPLVersion1_3));
    EXPECT_FALSE(WasWritten(package, kFormsPath));
    EXPECT_TRUE(WasWritten(package, L"/Doc_1/survey_Data.xml"));
    EXPECT_NE(std::string::npos, package.Get(L"/Doc_1/survey_Data.xml").find("<name>Bob</name>"));

    // A failed write leaves the stored part as it was.
    const std::string stored = package.Get(kFormsPath);
    ASSERT_NE(nullptr, editor->AddForm(L"later"));
    package.FailWriteCode = 1;
    EXPECT_NE(0, editor->WritePart(16, kXPLVersion1_3));
    EXPECT_EQ(stored, package.Get(kFormsPath));
    // The mark outlives a failed write, so a later save tries again instead of losing the added
    // form.
    EXPECT_TRUE(editor->IsModified());

    // The document's save: a subset-1 target leaves the forms out and
    // writes the rest.
    package.FailWriteCode = 0;
    package.Writes.clear();
    auto* documentEditor = static_cast<CXPLDocumentEditor*>(book.Test.Document->GetEditor());
    ASSERT_NE(nullptr, documentEditor);
    // WritePart refuses subset 1, but the document's save succeeds with it, so the document editor
    // has to pass over the forms and not take them as an error.
    ASSERT_EQ(0, documentEditor->SaveTo(1, kXPLVersion1_3, false, false, false, nullptr));
    EXPECT_TRUE(WasWritten(package, modeltest::kDocumentPart));
    EXPECT_FALSE(WasWritten(package, kFormsPath));
    package.Writes.clear();
    // The forms are written now without a further edit: neither the failed write nor the save that
    // left them out has cleared their modified mark, and "later" reaches the package at last.
    ASSERT_EQ(0, documentEditor->SaveTo(16, kXPLVersion1_3, false, false, false, nullptr));
    EXPECT_TRUE(WasWritten(package, kFormsPath));
    EXPECT_NE(std::string::npos, package.Get(kFormsPath).find("Name=\"later\""));
}

TEST(FormsWrite, AFormWithoutANameOrWithASlashIsNotWritten)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLForm* survey = book.Forms()->FindForm(L"survey");
    auto* editor = static_cast<CXPLFormEditor*>(survey->GetEditor());
    int rc = 0;
    // Assigned to the member directly, because SetName would refuse both names. The writer checks
    // the name by itself, so a name that came from elsewhere cannot get into the text.
    survey->Name = L"";
    Written([&](IEosXMLSAXWriter* writer) { return editor->Write(writer); }, &rc, L"Form");
    EXPECT_EQ(kXPLFormNoName, rc);
    survey->Name = L"a/b";
    Written([&](IEosXMLSAXWriter* writer) { return editor->Write(writer); }, &rc, L"Form");
    EXPECT_EQ(kXPLFormBadNameCharacters, rc);
    // Restored before the next write, as the default data's file name is built from it: "survey"
    // followed by "_DefaultData.xml".
    survey->Name = L"survey";
    // Without default data, empty data is made and named.
    delete survey->DefaultData;
    // Both the data and its path are taken away, so the name found in the text can only be one
    // that Write made up.
    survey->DefaultData = nullptr;
    survey->DefaultFormData.SetPath(L"");
    const std::string xml = Written([&](IEosXMLSAXWriter* writer) { return editor->Write(writer); }, &rc, L"Form");
    EXPECT_EQ(0, rc);
    EXPECT_NE(std::string::npos, xml.find("<DefaultFormData>survey_DefaultData.xml</DefaultFormData>")) << xml;
}

}  // namespace
