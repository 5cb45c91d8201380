// The forms part of a document: what it reads (its forms, their data and
// the control styles) and what it refuses, values by binding, the form
// data objects, and the part and the data parts written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLForms.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "package/xml/XMLDOM.h"

namespace {

using namespace formstest;
using druxgen::FormSpec;

// Loads the shared forms part once and reads it back by name, by index and through the interfaces.
// The answers are compared as pointers, so a lookup that built a fresh object for its caller would
// fail here.
TEST(FormsPart, TwoFormsAndTwoStylesOfADruxgenPartLoad)
{
    // The package gets three data parts: default data and data for "survey", default data alone
    // for "order". That difference is what the checks of Data further down rest on.
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    ASSERT_EQ(0, book.LoadCode);
    CXPLForms* forms = book.Forms();
    ASSERT_NE(nullptr, forms);
    EXPECT_EQ(forms, book.Context().Forms);
    EXPECT_EQ(std::wstring(kFormsPath), WideOfText(forms->PartName));
    ASSERT_EQ(2u, forms->GetFormCount());
    ASSERT_EQ(2u, forms->GetControlStyleCount());
    CXPLForm* survey = forms->FindForm(L"survey");
    ASSERT_NE(nullptr, survey);
    EXPECT_EQ(7, survey->ID);
    EXPECT_EQ(survey, forms->GetForm(0));
    EXPECT_EQ(1, forms->IndexOfForm(forms->FindForm(L"order")));
    EXPECT_EQ(nullptr, forms->FindForm(L"Survey"));  // exact
    EXPECT_EQ(nullptr, forms->FindForm(L""));
    EXPECT_EQ(nullptr, forms->FindForm(nullptr));
    // With two forms, index 2 is the first one out of range. It is answered with null, so a caller
    // can't take the result of GetForm unchecked.
    EXPECT_EQ(nullptr, forms->GetForm(2));
    // Data paths are held as package paths.
    EXPECT_EQ(L"/Doc_1/survey_Data.xml", WideOfText(survey->FormData.GetPath()));
    ASSERT_NE(nullptr, survey->Data);
    ASSERT_NE(nullptr, survey->DefaultData);
    // Data read from its part starts unmodified. CXPLFormData::LoadText differs: it sets the flag,
    // because its text did not come from a part.
    EXPECT_FALSE(survey->Data->Modified);
    // "order" names no data part, so Data stays null even though its default data was read.
    // Default data does not stand in for it.
    EXPECT_EQ(nullptr, forms->FindForm(L"order")->Data);

    CXPLControlStyle* framed = forms->FindControlStyle(L"framed");
    ASSERT_NE(nullptr, framed);
    EXPECT_EQ(framed, forms->GetControlStyle(1));
    __XEK_FORMTEXTSTYLE text;
    ASSERT_EQ(0, framed->GetTextStyle(&text));
    EXPECT_EQ(L"Serif", std::wstring(text.Font));
    EXPECT_EQ(12.0, text.Size);
    DKColorARGB argb{};
    // "framed" was built with an empty background colour. That is answered with 1, apart from the
    // 0 that comes with a colour, so the caller has to look at the code before using argb.
    EXPECT_EQ(1, framed->GetBackgroundARGB(&argb));  // no colour
    // "plain" has the background [R #F0 #F0 #F0], which gives no alpha. The colour comes back
    // opaque: alpha 255, then 0xF0 three times.
    ASSERT_EQ(0, forms->FindControlStyle(L"plain")->GetBackgroundARGB(&argb));
    EXPECT_EQ((std::vector<int32_t>{255, 0xF0, 0xF0, 0xF0}),
              (std::vector<int32_t>{argb.alpha, argb.red, argb.green, argb.blue}));
    EXPECT_EQ(255, framed->GetBorder()->Color.Red());
    // A new CXPLFormBorder has Appearance 0, so the 1 found here was set while the part was loaded
    // and is not the default.
    EXPECT_EQ(1, static_cast<int32_t>(framed->GetUIBorder()->Appearance));

    // The kit faces answer the same.
    auto* face = static_cast<IXEKForms*>(forms->QueryInterface(kXEKIIDForms));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(static_cast<IXEKForm*>(survey), face->FindForm(L"survey"));
    EXPECT_EQ(L"survey", std::wstring(face->GetForm(0)->GetName()));
    // The cast on the left matters: it gives the address of the IXEKForm base, which need not be
    // that of the CXPLForm itself. QueryInterface has to answer with that same base address, or a
    // caller casting its result would use a wrong pointer.
    EXPECT_EQ(static_cast<IXEKForm*>(survey), survey->QueryInterface(kXEKIIDForm));
    EXPECT_EQ(static_cast<IXEKControlStyle*>(framed), framed->QueryInterface(kXEKIIDControlStyle));
    // An object answers for its own interfaces, not for those of what it contains: the forms
    // object gives its editor but not a single form.
    EXPECT_EQ(nullptr, forms->QueryInterface(kXEKIIDForm));
    EXPECT_NE(nullptr, forms->QueryInterface(kXEKIIDFormsEditor));
}

// One forms part with its data parts, and what must be left of it after loading. When loads is
// false there is no forms object, and the two counts are not looked at.
struct LoadVariant {
    const char* what;
    std::string forms;
    std::vector<std::pair<std::wstring, std::string>> parts;
    bool loads;        // the document keeps forms
    size_t formCount;  // forms read
    size_t styleCount;
    std::vector<int64_t> logged;  // codes that must be in the log
};

// In each variant the document itself must load with code 0. What is wrong in the forms part shows
// in the log and in the forms and styles that are left, not in the document's load code.
TEST(FormsPart, WhatAPartThatBreaksTheRulesLeaves)
{
    const druxgen::Element plain = druxgen::ControlStyleElement(L"plain", L"[R #0 #0 #0]", L"", L"", L"10");
    druxgen::Element noUIBackground = plain;
    // Index 3 relies on the order in which druxgen::ControlStyleElement adds its children. If that
    // order changes, this removes another child and the variant no longer tests what its name
    // says.
    noUIBackground.Children.erase(noUIBackground.Children.begin() + 3);
    // The entries at 2, 4 and 8 are used again by index after the loop, so new variants belong at
    // the end. A nameless form or one with a slash is dropped and its neighbour kept (count 1),
    // while a duplicate name keeps both forms (count 2). The style without UIBackground is
    // dropped, and "plain" after it is still read (1 of 2 styles).
    const std::vector<LoadVariant> variants = {
        {"no form", FormsText({}, {plain}), {}, false, 0, 0, {1140}},
        {"a nameless form",
         FormsText({{L"1", L"", L"a.xml", L"", L""}, {L"2", L"b", L"b.xml", L"", L""}}, {}),
         {},
         true,
         1,
         0,
         {1141}},
        {"a duplicate name",
         FormsText({{L"1", L"a", L"a1.xml", L"", L""}, {L"2", L"a", L"a2.xml", L"", L""}}, {}),
         {{L"/Doc_1/a1.xml", "<one/>"}, {L"/Doc_1/a2.xml", "<two/>"}},
         true,
         2,
         0,
         {1146}},
        {"a slash in a name",
         FormsText({{L"1", L"a/b", L"a.xml", L"", L""}, {L"2", L"c", L"c.xml", L"", L""}}, {}),
         {},
         true,
         1,
         0,
         {1023}},
        {"a data schema with text",
         FormsText({{L"1", L"a", L"a.xml", L"", L"a.xsd"}}, {}),
         {{L"/Doc_1/a.xml", "<a/>"}},
         true,
         1,
         0,
         {1004}},
        {"a style without UIBackground", FormsText({{L"1", L"a", L"a.xml", L"", L""}}, {noUIBackground, plain}),
         {{L"/Doc_1/a.xml", "<a/>"}}, true, 1, 1, {1010}},
        {"a data part the package lacks",
         FormsText({{L"1", L"a", L"a.xml", L"missing.xml", L""}}, {}),
         {{L"/Doc_1/a.xml", "<a/>"}},
         true,
         1,
         0,
         {1144}},
        {"a default data part that is not XML",
         FormsText({{L"1", L"a", L"a.xml", L"", L""}}, {}),
         {{L"/Doc_1/a.xml", "not <xml"}},
         true,
         1,
         0,
         {1145}},
        {"data parts outside the document's folder",
         FormsText({{L"1", L"a", L"../Doc_2/a.xml", L"/Other/b.xml", L""}}, {}),
         {{L"/Doc_2/a.xml", "<a/>"}, {L"/Other/b.xml", "<b/>"}},
         true,
         1,
         0,
         {1144, 1145}},
    };
    for (const LoadVariant& v : variants) {
        SCOPED_TRACE(v.what);
        FormsDocument book(v.forms, v.parts);
        ASSERT_EQ(0, book.LoadCode);
        const std::vector<int64_t> codes = book.Test.TakeCodes();
        // Looks for the expected codes and ignores others, so a variant may log more than it
        // lists.
        for (int64_t code : v.logged)
            EXPECT_TRUE(Has(codes, code)) << code;
        CXPLForms* forms = book.Forms();
        // This has to be an ASSERT: it ends the test on a mismatch. Past it, a null forms object
        // is one that was expected, and the continue below skips its counts.
        ASSERT_EQ(v.loads, forms != nullptr);
        EXPECT_EQ(v.loads ? forms : nullptr, book.Context().Forms);
        if (forms == nullptr)
            continue;
        EXPECT_EQ(v.formCount, forms->GetFormCount());
        EXPECT_EQ(v.styleCount, forms->GetControlStyleCount());
    }

    // The first of two equal names wins; the second gets no data.
    FormsDocument duplicates(variants[2].forms, variants[2].parts);
    CXPLForm* found = duplicates.Forms()->FindForm(L"a");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(1, found->ID);
    // /Doc_1/a2.xml is in the package and is good XML, so the null comes from the repeated name
    // and not from a part that failed to load.
    EXPECT_EQ(nullptr, duplicates.Forms()->GetForm(1)->DefaultData);
    // The data schema's member stays empty.
    FormsDocument schema(variants[4].forms, variants[4].parts);
    EXPECT_TRUE(schema.Forms()->GetForm(0)->DataSchema.GetPath().IsEmpty());
    // Paths out of the folder are forgotten, so nothing is ever written there.
    FormsDocument outside(variants[8].forms, variants[8].parts);
    // "../Doc_2/a.xml" leads from /Doc_1/ to /Doc_2/a.xml, and "/Other/b.xml" is absolute. Both
    // parts exist and are good XML, so it is their place that gets them refused, with 1145 for the
    // default data and 1144 for the data.
    CXPLForm* form = outside.Forms()->GetForm(0);
    EXPECT_TRUE(form->DefaultFormData.GetPath().IsEmpty());
    EXPECT_TRUE(form->FormData.GetPath().IsEmpty());
    EXPECT_EQ(nullptr, form->Data);
    EXPECT_FALSE(outside.Forms()->IsDataPathAllowed(CUnicodeString(L"/Doc_2/a.xml")));
    EXPECT_TRUE(outside.Forms()->IsDataPathAllowed(CUnicodeString(L"/Doc_1/sub/a.xml")));
}

TEST(FormsPart, AFormsPartOfVersion10OrOneThatCannotBeReadLeavesNoForms)
{
    // The same text and parts load in a 1.3 document, as the first test shows, so the version is
    // the sole reason that no forms are left.
    FormsDocument old(TwoFormsText(), TwoFormsParts(), kXPLVersion1_0);
    ASSERT_EQ(0, old.LoadCode);
    EXPECT_EQ(nullptr, old.Forms());
    FormsDocument garbage("\x01\x02 not xml at all");
    ASSERT_EQ(0, garbage.LoadCode);
    EXPECT_EQ(nullptr, garbage.Forms());

    // Straight: a forms object without a part name, or whose part is missing.
    modeltest::TestDocument test(kXPLVersion1_3);
    // The forms object keeps to a document it does not own. It is declared after test, so it is
    // destroyed first, while the document still exists.
    CXPLForms unnamed(test.Document.get(), CUnicodeString(L""));
    EXPECT_EQ(kXPLFormsLoadNoPartName, unnamed.LoadPart(nullptr));
    CXPLForms missing(test.Document.get(), CUnicodeString(L"/Doc_1/None.xml"));
    EXPECT_EQ(kXPLFormsLoadParse, missing.LoadPart(nullptr));
}

// A binding is a form name, a colon and a path in that form's data. "survey:/data/age" asks the
// form "survey" for /data/age and finds 7.
TEST(FormsBinding, ValuesAreReadFromTheCurrentDataByTheFirstColon)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLForms* forms = book.Forms();
    ASSERT_NE(nullptr, forms);
    struct Case {
        const wchar_t* binding;
        int expected;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"survey:/data/name", 0, L"Ann"},
        {L"survey:/data/age", 0, L"7"},
        {L"survey", kXPLFormsValueNotFound, nullptr},        // the form name only
        {L":/data/name", kXPLFormsValueNotFound, nullptr},   // nothing before the colon
        {L"survey:", kXPLFormsValueNotFound, nullptr},       // nothing after it
        {L"survey:/data/none", kXPLFormsValueNotFound, nullptr},
        {L"nobody:/data/name", kXPLFormsValueNotFound, nullptr},
        {L"order:/order", kXPLFormsValueNotFound, nullptr},  // default data is never read
        {L"", kXPLFormsValueNotFound, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.binding));
        // Starts from a non-null pointer, so a failing call passes only if it sets the pointer to
        // null itself. Wide turns null into "(null)", which keeps a missing value apart from an
        // empty one. The copy below is checked the same way.
        const wchar_t* value = reinterpret_cast<const wchar_t*>(1);
        EXPECT_EQ(c.expected, forms->GetValue(c.binding, &value));
        EXPECT_EQ(Wide(c.value), Wide(value));
        wchar_t* copy = reinterpret_cast<wchar_t*>(1);
        // The two calls report a missing value with different codes, so a caller can't test the
        // result of one against the code of the other.
        EXPECT_EQ(c.expected == 0 ? 0 : kXPLFormsValueCopyNotFound, forms->GetValueCopy(c.binding, &copy));
        EXPECT_EQ(Wide(c.value), Wide(copy));
        // Runs for the failing cases too, where copy is null, so FreeValue has to accept null.
        forms->FreeValue(copy);
    }

    // Several colons: the form is named before the first; the path keeps
    // the others.
    CXPLFormsEditor* editor = book.Editor();
    ASSERT_NE(nullptr, editor);
    // Split at the first colon, this gives the form "survey" and the path /data/a:b. Split at the
    // last, it would look for a form named "survey:/data/a" and fail.
    ASSERT_EQ(0, editor->SetValueByBinding(L"survey:/data/a:b", L"x:y"));
    const wchar_t* value = nullptr;
    ASSERT_EQ(0, forms->GetValue(L"survey:/data/a:b", &value));
    EXPECT_EQ(L"x:y", Wide(value));
    CUnicodeString direct;
    EXPECT_EQ(0, forms->FindForm(L"survey")->Data->GetValue(CUnicodeString(L"/data/a:b"), direct));

    // The value text is the forms object's own, until the next query.
    const wchar_t* second = nullptr;
    // This query reuses ValueText, so the pointer in value from the query before must not be read
    // any more. A caller who needs a text for longer takes it with GetValueCopy.
    forms->GetValue(L"survey:/data/age", &second);
    EXPECT_EQ(forms->ValueText.GetBuffer(), second);
}

// Follows one value from the binding to the package: the editor makes the missing data object,
// names its part and builds the elements, and writing the forms part then writes the data part as
// well.
TEST(FormsBinding, AValueForAFormWithoutDataMakesItsPartRootAndElements)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLForms* forms = book.Forms();
    CXPLFormsEditor* editor = book.Editor();
    ASSERT_NE(nullptr, editor);
    CXPLForm* order = forms->FindForm(L"order");
    ASSERT_EQ(nullptr, order->Data);
    EXPECT_EQ(kXPLFormsBindingNoForm, editor->SetValueByBinding(L"nobody:/a", L"1"));
    // A binding without a colon names no form, so it gets the same code as an unknown form,
    // although "order" exists.
    EXPECT_EQ(kXPLFormsBindingNoForm, editor->SetValueByBinding(L"order", L"1"));
    // There is no data yet, so the whole path is made: the root order, then items, then two item
    // elements, because item[2] can't exist without an item[1] before it.
    ASSERT_EQ(0, editor->SetValueByBinding(L"order:/order/items/item[2]", L"pen"));
    ASSERT_NE(nullptr, order->Data);
    EXPECT_TRUE(order->Data->Modified);
    EXPECT_EQ(L"/Doc_1/order_Data.xml", WideOfText(order->FormData.GetPath()));
    const wchar_t* value = nullptr;
    ASSERT_EQ(0, forms->GetValue(L"order:/order/items/item[2]", &value));
    EXPECT_EQ(L"pen", Wide(value));
    ASSERT_EQ(0, forms->GetValue(L"order:/order/items/item[1]", &value));
    // The item[1] made on the way exists but has no text. The query succeeds with 0 and a null
    // value, so a code of 0 alone does not mean there is text to read.
    EXPECT_EQ(nullptr, value);
    // The root is the path's first step: another root is refused.
    EXPECT_EQ(kXPLFormsBindingPath, editor->SetValueByBinding(L"order:/other/x", L"1"));
    EXPECT_TRUE(editor->IsModified());

    // The form now names its data part, and the part is written with it.
    int rc = -1;
    // WriteXML also puts the data part into the package, which the last check reads. The path held
    // as /Doc_1/order_Data.xml is written relative to the document's folder, as order_Data.xml.
    const std::string xml = FormsPartXML(forms, &rc);
    ASSERT_EQ(0, rc);
    EXPECT_NE(std::string::npos,
              xml.find("<Form ID=\"8\" Name=\"order\"><DefaultFormData>order_DefaultData.xml</DefaultFormData>"
                       "<FormData>order_Data.xml</FormData></Form>"))
        << xml;
    EXPECT_NE(std::string::npos, book.Test.Package.Get(L"/Doc_1/order_Data.xml")
                                     .find("<order><items><item /><item>pen</item></items></order>"));
}

TEST(FormData, LoadsSavesAndFindsValues)
{
    modeltest::TestDocument test(kXPLVersion1_3);
    CXPLDocContext& context = test.Context();
    CXPLFormData data;
    CUnicodeString text;
    EXPECT_EQ(4, data.GetValue(CUnicodeString(L"/a"), text));  // no document
    EXPECT_EQ(kXPLFormDataLoadArguments, data.LoadPart(nullptr, CUnicodeString(L"/Doc_1/d.xml")));
    EXPECT_EQ(kXPLFormDataLoadArguments, data.LoadPart(&context, CUnicodeString(L"")));
    EXPECT_EQ(kXPLFormDataLoadRead, data.LoadPart(&context, CUnicodeString(L"/Doc_1/none.xml")));
    test.Package.Put(L"/Doc_1/bad.xml", "<a><b></a>");
    EXPECT_EQ(kXPLFormDataLoadParse, data.LoadPart(&context, CUnicodeString(L"/Doc_1/bad.xml")));
    // UTF-16 text (a byte-order mark) reads as well.
    const std::string utf16("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 18);
    // The text holds zero bytes, so its length had to be given: 2 bytes of byte-order mark and 8
    // characters of 2 bytes make 18. Without it the string would end at the first zero.
    test.Package.Put(L"/Doc_1/wide.xml", utf16);
    ASSERT_EQ(0, data.LoadPart(&context, CUnicodeString(L"/Doc_1/wide.xml")));
    EXPECT_FALSE(data.Modified);
    ASSERT_EQ(0, data.GetValue(CUnicodeString(L"/a"), text));
    EXPECT_EQ(L"x", WideOfText(text));
    EXPECT_EQ(1, data.GetValue(CUnicodeString(L"/a/b"), text));
    // text still held "x" from the query before. A path that finds nothing clears it, so no old
    // value is left behind.
    EXPECT_TRUE(text.IsEmpty());
    // Code 4 stands for a query that can't be made, with no document or an empty path; code 1 is
    // for a good path that finds nothing.
    EXPECT_EQ(4, data.GetValue(CUnicodeString(L""), text));

    const char good[] = "<n><v>1</v></n>";
    EXPECT_EQ(kXPLFormDataTextArguments, data.LoadText(nullptr, reinterpret_cast<const uint8_t*>(good), 5));
    EXPECT_EQ(kXPLFormDataTextArguments, data.LoadText(&context, reinterpret_cast<const uint8_t*>(good), 0));
    EXPECT_EQ(kXPLFormDataTextParse, data.LoadText(&context, reinterpret_cast<const uint8_t*>("<n>"), 3));
    // The failed LoadText calls leave the flag as LoadPart set it; it changes with the text that
    // parses.
    EXPECT_FALSE(data.Modified);
    ASSERT_EQ(0, data.LoadText(&context, reinterpret_cast<const uint8_t*>(good), std::strlen(good)));
    EXPECT_TRUE(data.Modified);
    // SetValue answers an empty path with 1, where GetValue gives 4.
    EXPECT_EQ(1, data.SetValue(CUnicodeString(L""), CUnicodeString(L"x")));
    ASSERT_EQ(0, data.SetValue(CUnicodeString(L"/n/w"), CUnicodeString(L"2")));

    EXPECT_EQ(kXPLFormDataSaveArguments, data.Save(nullptr, CUnicodeString(L"/Doc_1/s.xml")));
    EXPECT_EQ(kXPLFormDataSaveArguments, data.Save(&context, CUnicodeString(L"")));
    ASSERT_EQ(0, data.Save(&context, CUnicodeString(L"/Doc_1/s.xml")));
    EXPECT_TRUE(data.Modified);  // stays set after saving
    EXPECT_NE(std::string::npos, test.Package.Get(L"/Doc_1/s.xml").find("<n><v>1</v><w>2</w></n>"));

    // An empty data object is written as the declaration alone, 39 bytes.
    CXPLFormData empty;
    ASSERT_EQ(0, empty.Save(&context, CUnicodeString(L"/Doc_1/e.xml")));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", test.Package.Get(L"/Doc_1/e.xml"));
    EXPECT_EQ(39u, test.Package.Get(L"/Doc_1/e.xml").size());
    // What an empty data object wrote reads back as an empty one.
    CXPLFormData reread;
    ASSERT_EQ(0, reread.LoadPart(&context, CUnicodeString(L"/Doc_1/e.xml")));
    EXPECT_EQ(nullptr, reread.Document);
    // A declaration without a root is not well-formed XML, yet it must load with 0 here, while
    // "<n>" fails above. Without this exception an empty data object could be saved but not read
    // again.
    EXPECT_EQ(0, reread.LoadText(&context, reinterpret_cast<const uint8_t*>(kXPLEmptyFormData), 39));
    EXPECT_TRUE(reread.Modified);
    // An object with no Document still takes a value: the root r and its child v are made from the
    // path.
    ASSERT_EQ(0, reread.SetValue(CUnicodeString(L"/r/v"), CUnicodeString(L"1")));
    context.SaveTarget = nullptr;
    // From here on writes to the package fail. The two saves report it with different codes,
    // because an empty object writes the bare declaration and a filled one writes its DOM.
    test.Package.FailWriteCode = 1;
    EXPECT_EQ(kXPLFormDataSaveDeclaration, empty.Save(&context, CUnicodeString(L"/Doc_1/e.xml")));
    EXPECT_EQ(kXPLFormDataSaveDOM, data.Save(&context, CUnicodeString(L"/Doc_1/s.xml")));
}

}  // namespace
