// Control styles, borders and backgrounds: what their element writers
// write and refuse, how their words read, their backgrounds' units, copies
// into another document, and the borders of a new style, whose edits are
// asked for and reported like the style's own.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../core/ScriptedSecurity.h"
#include "FormsTestSupport.h"
#include "drux/interactive/XPLForms.h"
#include "drux/interactive/XPLFormsEditor.h"

namespace {

using namespace formstest;

// The writer runs inside a lambda because Written supplies the IEosXMLSAXWriter and hands back the
// text it collected; the writer's own result goes to code when the caller passes one. The last
// argument is null here since WriteBorderElement opens its own element, while an editor's Write
// needs Written to open the element it fills.
std::string BorderXML(const CXPLFormBorder& border, int* code = nullptr)
{
    return Written(
        [&](IEosXMLSAXWriter* writer) { return CXPLControlStyleEditor::WriteBorderElement(L"Border", &border, writer); },
        code, nullptr);
}

// Works as BorderXML does, for a text style. The element name is fixed, so the tables below can
// compare whole strings.
std::string TextStyleXML(const __XPL_FORMTEXTSTYLE& style, int* code = nullptr)
{
    return Written(
        [&](IEosXMLSAXWriter* writer) {
            return CXPLControlStyleEditor::WriteTextStyleElement(L"TextStyle", &style, writer);
        },
        code, nullptr);
}

// Goes from the written text of a new style to a save and a second reading, then takes the parts
// away one at a time. Each missing part has a code of its own, so a caller can tell which one
// stopped the write.
TEST(ControlStyleWrite, ANewStyleWritesItsDefaults)
{
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLControlStyle* style = book.Editor()->AddControlStyle(L"fresh");
    ASSERT_NE(nullptr, style);
    auto* editor = static_cast<CXPLControlStyleEditor*>(style->GetEditor());
    // Starts at -1 so that the 0 expected below has to come from the writer.
    int rc = -1;
    const std::string xml =
        Written([&](IEosXMLSAXWriter* writer) { return editor->Write(writer); }, &rc, L"ControlStyle");
    EXPECT_EQ(0, rc);
    // Raised and Solid are not written, nor Left and Middle; the font is
    // written although it is empty (a reader requires it).
    EXPECT_EQ("<ControlStyle Name=\"fresh\"><Border LineWidth=\"0\" Color=\"[R #0 #0 #0]\"/><Background/>"
              "<UIBorder LineWidth=\"0\" Color=\"[R #0 #0 #0]\"/><UIBackground/>"
              "<TextStyle Font=\"\" Size=\"10\" Color=\"[R #0 #0 #0]\"/></ControlStyle>",
              xml);

    // Written and read again, the style is whole.
    ASSERT_EQ(0, book.Editor()->WritePart(16, kXPLVersion1_3));
    // The second document is built from the text that WritePart stored in the package, so the new
    // style passes through the reader too. The data parts are supplied again because the forms in
    // that text still name them.
    FormsDocument again(book.Test.Package.Get(kFormsPath), TwoFormsParts());
    ASSERT_NE(nullptr, again.Forms());
    CXPLControlStyle* read = again.Forms()->FindControlStyle(L"fresh");
    ASSERT_NE(nullptr, read);
    ASSERT_NE(nullptr, read->TextStyle);
    EXPECT_TRUE(read->TextStyle->Font.IsEmpty());

    // A style without one of its parts cannot be written.
    struct Missing {
        // Pointers to members let one loop reach four different members. Borders and backgrounds
        // differ in type, hence two columns, and each row sets just one of them, which the loop
        // uses to choose its branch.
        CXPLFormBorder* CXPLControlStyle::*border;
        __XPL_FORMBACKGROUND* CXPLControlStyle::*background;
        int code;
    };
    const Missing missing[] = {
        {&CXPLControlStyle::Border, nullptr, kXPLStyleNoBorder},
        {nullptr, &CXPLControlStyle::Background, kXPLStyleNoBackground},
        {&CXPLControlStyle::UIBorder, nullptr, kXPLStyleNoUIBorder},
        {nullptr, &CXPLControlStyle::UIBackground, kXPLStyleNoUIBackground},
    };
    for (const Missing& m : missing) {
        // A fresh style for each row keeps the losses apart: with two parts gone, the code could
        // not be tied to the one under test.
        CXPLControlStyle partial;
        auto* partialEditor = static_cast<CXPLControlStyleEditor*>(partial.GetEditor());
        partial.Name = L"p";
        // CreateDefaults fills in the parts, and the name is given as well, since a style without
        // one is refused for that reason and the code of the missing part would not show.
        partialEditor->CreateDefaults();
        if (m.border != nullptr) {
            delete (partial.*m.border);
            // The pointer is cleared after the delete because a dangling one would still pass for
            // a present part when Write looks at it.
            partial.*m.border = nullptr;
        } else {
            delete (partial.*m.background);
            partial.*m.background = nullptr;
        }
        Written([&](IEosXMLSAXWriter* writer) { return partialEditor->Write(writer); }, &rc, L"ControlStyle");
        EXPECT_EQ(m.code, rc);
    }
    // Neither a name nor a CreateDefaults call: the code that comes back is the name's, so the
    // name is looked at before the missing text style.
    CXPLControlStyle nameless;
    Written([&](IEosXMLSAXWriter* writer) { return static_cast<CXPLControlStyleEditor*>(nameless.GetEditor())->Write(writer); },
            &rc, L"ControlStyle");
    EXPECT_EQ(kXPLStyleNoName, rc);
}

// Feeds numbers to the element writers, including some that no enumerator has, and compares the
// words written. A value that equals the reader's default is left out of the text, so an absent
// attribute in the expected strings is as much a result as a present one.
TEST(ControlStyleWrite, TheElementWritersTable)
{
    struct TextCase {
        int32_t hAlign, vAlign;
        const char* expected;
        int code;
    };
    // Horizontally 0 is the unwritten default, but vertically it is 1: the row {1, 0} therefore
    // writes both HAlign="Middle" and VAlign="Top". The last two rows go one past the highest
    // value of each, 4 after Justify and 3 after Bottom.
    const TextCase texts[] = {
        {0, 1, "<TextStyle Font=\"\" Size=\"10\" Color=\"[R #0 #0 #0]\"/>", 0},
        {1, 0, "<TextStyle HAlign=\"Middle\" VAlign=\"Top\" Font=\"\" Size=\"10\" Color=\"[R #0 #0 #0]\"/>", 0},
        {2, 2, "<TextStyle HAlign=\"Right\" VAlign=\"Bottom\" Font=\"\" Size=\"10\" Color=\"[R #0 #0 #0]\"/>", 0},
        {3, 1, "<TextStyle HAlign=\"Justify\" Font=\"\" Size=\"10\" Color=\"[R #0 #0 #0]\"/>", 0},
        {4, 1, "<TextStyle/>", kXPLTextStyleBadHAlign},  // after the start tag
        {0, 3, "<TextStyle/>", kXPLTextStyleBadVAlign},
    };
    for (const TextCase& t : texts) {
        SCOPED_TRACE(t.expected);
        __XPL_FORMTEXTSTYLE style;
        // The casts carry the table's plain integers into the enumeration members, which is how
        // the out-of-range 4 and 3 reach the writer.
        style.HAlign = static_cast<DK_FORM_TEXTHALIGN_TYPE>(t.hAlign);
        style.VAlign = static_cast<DK_FORM_TEXTVALIGN_TYPE>(t.vAlign);
        int rc = -1;
        const std::string xml = TextStyleXML(style, &rc);
        EXPECT_EQ(t.code, rc);
        // A refused alignment is found after the start tag has gone out, so a nonzero code does
        // not mean that the output is empty. Only the beginning of the text is checked then.
        if (rc == 0)
            EXPECT_EQ(t.expected, xml);
        else
            EXPECT_EQ(0u, xml.find("<TextStyle"));
    }

    // A sideType of -1 means that the border gets no side at all; 0 is a real value and gives a
    // Top line of type None.
    struct BorderCase {
        int32_t appearance, type, sideType;
        const char* expected;
        int code;
    };
    // Appearance 0 and type 1 are the unwritten defaults. In the third row the side's type 0 is
    // written as None and its width as 0, since the side is a new object whose width is never set;
    // the border's own width of 2 is not passed down to it.
    const BorderCase borders[] = {
        {0, 1, -1, "<Border LineWidth=\"2\" Color=\"[R #0 #0 #0]\"/>", 0},
        {1, 0, -1, "<Border Appearance=\"Sunken\" LineWidth=\"2\" Color=\"[R #0 #0 #0]\" Type=\"None\"/>", 0},
        {2, 2, 0,
         "<Border Appearance=\"Flat\" LineWidth=\"2\" Color=\"[R #0 #0 #0]\" Type=\"Dash\"><Top LineWidth=\"0\" "
         "Color=\"[R #0 #0 #0]\" Type=\"None\"/></Border>",
         0},
        {3, 1, -1, "", kXPLBorderBadAppearance},
        {0, 5, -1, "", kXPLBorderBadType},
        {0, 1, 7, "", kXPLSideBadType},
    };
    for (const BorderCase& b : borders) {
        SCOPED_TRACE(b.expected);
        CXPLFormBorder border;
        // Differs from the default of 0, so the attribute shows that the member was read.
        border.LineWidth = 2;
        border.Appearance = static_cast<DK_FORMBORDER_APPEARANCE_TYPE>(b.appearance);
        border.Type = static_cast<DK_DASHSTYLE_TYPE>(b.type);
        if (b.sideType >= 0) {
            border.Top = new __XPL_FORMBORDERLINESTYLE();
            border.Top->Type = static_cast<DK_DASHSTYLE_TYPE>(b.sideType);
        }
        int rc = -1;
        const std::string xml = BorderXML(border, &rc);
        EXPECT_EQ(b.code, rc);
        if (rc == 0) {
            EXPECT_EQ(b.expected, xml);
        }
    }
    int rc = 0;
    Written([&](IEosXMLSAXWriter* writer) { return CXPLControlStyleEditor::WriteBorderElement(L"B", nullptr, writer); },
            &rc, nullptr);
    EXPECT_EQ(5, rc);
    // The writer is null here as well and the answer is still 5, so the missing background is
    // refused before anything is written.
    EXPECT_EQ(5, CXPLControlStyleEditor::WriteBackgroundElement(L"B", nullptr, nullptr));
}

TEST(ControlStyleRead, WordsBackgroundsAndTheirUnits)
{
    // Words are read without regard to case; unknown ones take the
    // defaults. A colour's index is kept and not written.
    const std::string styles =
        "<ControlStyle Name=\"words\"><Border Appearance=\"sunken\" Type=\"dash\"/>"
        "<Background><Color Value=\"[R #FF #0 #0]\" Index=\"4\"/><Image>12</Image><Shading>13</Shading></Background>"
        "<UIBorder Appearance=\"Beveled\" Type=\"Dotted\"/><UIBackground/>"
        "<TextStyle HAlign=\"justify\" VAlign=\"centre\" Font=\"\" Size=\"12\"/></ControlStyle>"
        "<ControlStyle Name=\"bare\"><Border/><Background/><UIBorder/><UIBackground/><TextStyle Font=\"\" "
        "Size=\"10\"/></ControlStyle>";
    const std::string text = TwoFormsText();
    // The two extra styles go in just before the last closing tag, which is then put back. They
    // follow the two styles the text already has, so "words" is at index 2, "bare" at index 3, and
    // the count is 4.
    const size_t end = text.rfind("</Forms>");
    FormsDocument book(text.substr(0, end) + styles + "</Forms>", TwoFormsParts());
    ASSERT_NE(nullptr, book.Forms());
    const std::vector<int64_t> codes = book.Test.TakeCodes();
    // 12 and 13 name nothing of the resources: the style is invalid and left
    // out of the name index (it stays in the list and is written).
    EXPECT_TRUE(Has(codes, kXPLStyleInvalid));
    EXPECT_EQ(nullptr, book.Forms()->FindControlStyle(L"words"));
    ASSERT_EQ(4u, book.Forms()->GetControlStyleCount());
    // Fetched by position, since the lookup by name above does not find an invalid style.
    CXPLControlStyle* words = book.Forms()->GetControlStyle(2);
    EXPECT_EQ(1, static_cast<int32_t>(words->Border->Appearance));
    EXPECT_EQ(2, static_cast<int32_t>(words->Border->Type));
    // "Beveled" and "Dotted" are no known words, so the numbers are 0 and 1, the same that the
    // bare border gets further down. The lower-case "sunken" and "dash" above gave 1 and 2, and
    // "centre" below falls back to 1.
    EXPECT_EQ(0, static_cast<int32_t>(words->UIBorder->Appearance));
    EXPECT_EQ(1, static_cast<int32_t>(words->UIBorder->Type));
    EXPECT_EQ(3, static_cast<int32_t>(words->TextStyle->HAlign));
    EXPECT_EQ(1, static_cast<int32_t>(words->TextStyle->VAlign));
    EXPECT_EQ(4, words->Background->Color.Index);
    // Resolving again with a null argument finds no unit for 12 or 13 either, and the style
    // answers with the code for a background's unit.
    EXPECT_EQ(kXPLStyleBackgroundUnit, words->ResolveBackgrounds(nullptr));
    // A border without attributes: raised, width 0, opaque black, solid.
    const CXPLFormBorder* bare = book.Forms()->FindControlStyle(L"bare")->Border;
    EXPECT_EQ(0, static_cast<int32_t>(bare->Appearance));
    EXPECT_EQ(0, bare->LineWidth);
    EXPECT_EQ(0xFF000000u, bare->Color.argb);
    EXPECT_EQ(1, static_cast<int32_t>(bare->Type));
    EXPECT_EQ(nullptr, bare->Top);

    // The background's IDs are written, found or not, so that a save loses
    // no reference; the index is not.
    int rc = -1;
    const std::string xml = Written(
        [&](IEosXMLSAXWriter* writer) {
            return CXPLControlStyleEditor::WriteBackgroundElement(L"Background", words->Background, writer);
        },
        &rc, nullptr);
    EXPECT_EQ(0, rc);
    EXPECT_EQ("<Background><Color Value=\"[R #FF #0 #0]\"/><Image>12</Image><Shading>13</Shading></Background>", xml);

    // A text style's record, and a style without one.
    __XEK_FORMTEXTSTYLE record;
    // A marker value: GetTextStyle on a style without a text style returns 1 and must leave the
    // caller's record alone, so 99 has to survive. The later call on "words" replaces it with 12.
    record.Size = 99;
    CXPLControlStyle empty;
    EXPECT_EQ(1, empty.GetTextStyle(&record));
    EXPECT_EQ(99, record.Size);
    EXPECT_EQ(nullptr, empty.GetName());
    ASSERT_EQ(0, words->GetTextStyle(&record));
    EXPECT_EQ(3, record.HAlign);
    EXPECT_EQ(12, record.Size);
    // The record's Font has to point to an empty string and not be null, because a std::wstring
    // cannot be built from a null pointer.
    EXPECT_EQ(std::wstring(L""), std::wstring(record.Font));
}

// The source style "framed" has a text size of 12. A scale of 2 gives 12 / 2 = 6 and a scale of
// 0.5 gives 12 / 0.5 = 24; a scale that cannot be divided by leaves 12 as it is. These results are
// exact in a float, so they are compared for equality.
TEST(ControlStyleCopy, TheTextSizeIsDividedByTheCopysScale)
{
    struct Case {
        double scale;
        float expected;
    };
    const Case cases[] = {
        {2, 6.0f},
        {0.5, 24.0f},
        {0, 12.0f},                                          // no division by 0
        {std::numeric_limits<double>::infinity(), 12.0f},   // nor by a scale that is not finite
        {std::numeric_limits<double>::quiet_NaN(), 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // Both documents are made anew for each scale. In a target that already held "framed" the
        // copy would take another name, and the lookup below would find the earlier copy.
        FormsDocument source(TwoFormsText(), TwoFormsParts());
        FormsDocument target(FormsText({{L"1", L"other", L"o.xml", L"", L""}}, {}), {{L"/Doc_1/o.xml", "<o/>"}});
        ASSERT_NE(nullptr, target.Forms());
        XPLFormsCopyContext copy;
        // Set before CopyForms, which reads the scale from the context while it copies the styles.
        copy.Scale = c.scale;
        ASSERT_EQ(0, target.Editor()->CopyForms(source.Forms(), copy));
        CXPLControlStyle* framed = target.Forms()->FindControlStyle(L"framed");
        ASSERT_NE(nullptr, framed);
        EXPECT_EQ(c.expected, framed->TextStyle->Size);
        // The source keeps its own.
        EXPECT_EQ(12.0f, source.Forms()->FindControlStyle(L"framed")->TextStyle->Size);
        // The copy has a border object of its own, and that border's Owner is the copied style.
        // Were either pointer shared with the source, an edit in one document would show in the
        // other or be reported to it.
        EXPECT_NE(source.Forms()->FindControlStyle(L"framed")->Border, framed->Border);
        EXPECT_EQ(framed, framed->Border->Owner);
    }
}

TEST(FormBorders, TheEditorsSidesAndTheChangesOfADefaultBorder)
{
    // A border made on its own, outside any style or document, still hands out an editor.
    CXPLFormBorder border;
    auto* editor = static_cast<CXPLFormBorderEditor*>(border.GetEditor());
    ASSERT_NE(nullptr, editor);
    __XEK_FORMBORDERLINESTYLE side;
    // Two different refusals: 1 says that the border has no such side, 5 that the record passed is
    // null.
    EXPECT_EQ(1, border.GetTopStyle(&side));
    EXPECT_EQ(5, editor->SetTopStyle(nullptr));
    // A record whose colour kind is 0 gives its ARGB with 8 bits.
    side.LineWidth = 3;
    side.Type = 2;
    side.ARGB = {200, 10, 20, 30};
    side.Color.kind = 0;
    ASSERT_EQ(0, editor->SetTopStyle(&side));
    ASSERT_NE(nullptr, border.Top);
    EXPECT_EQ(kDKColorARGB, border.Top->Color.kind);
    EXPECT_EQ(8, border.Top->Color.bits);
    // The four ARGB values 200, 10, 20 and 30 are C8, 0A, 14 and 1E in hexadecimal, packed with
    // alpha in the highest byte.
    EXPECT_EQ(0xC80A141Eu, border.Top->Color.argb);
    EXPECT_EQ(3, border.Top->LineWidth);
    EXPECT_EQ(2, static_cast<int32_t>(border.Top->Type));
    // Its component values when given.
    side.Color.kind = kDKColorRGB;
    side.Color.bits = 8;
    side.Color.ints[0] = 255;
    side.Color.ints[1] = 0;
    side.Color.ints[2] = 0;
    ASSERT_EQ(0, editor->SetBottomStyle(&side));
    EXPECT_EQ(0xFFFF0000u, border.Bottom->Color.argb);
    __XEK_FORMBORDERLINESTYLE read;
    ASSERT_EQ(0, border.GetBottomStyle(&read));
    // Reading a side fills both forms of the colour: the ARGB values worked out from the
    // components and the kind that was set.
    EXPECT_EQ(255, read.ARGB.red);
    EXPECT_EQ(kDKColorRGB, read.Color.kind);
    EXPECT_EQ(1, border.GetLeftStyle(&read));
    // The casts give the address of the interface within the object, which can differ from the
    // object's own address when a class has several bases.
    EXPECT_EQ(static_cast<IXEKFormBorderEditor*>(editor), border.QueryInterface(kXEKIIDFormBorderEditor));
    EXPECT_EQ(static_cast<IXEKFormBorder*>(&border), editor->QueryInterface(kXEKIIDFormBorder));

    // A new style's borders belong to it: their edits reach the forms.
    FormsDocument book(TwoFormsText(), TwoFormsParts());
    CXPLFormsEditor* forms = book.Editor();
    CXPLControlStyle* style = forms->AddControlStyle(L"fresh");
    // Adding the style marked the forms as modified. Writing the part clears that mark, so when it
    // is set again below only SetLineWidth can be the cause.
    ASSERT_EQ(0, forms->WritePart(16, kXPLVersion1_3));
    ASSERT_FALSE(forms->IsModified());
    EXPECT_EQ(style, style->Border->Owner);
    auto* borderEditor = static_cast<CXPLFormBorderEditor*>(style->UIBorder->GetEditor());
    ASSERT_NE(nullptr, borderEditor);
    ASSERT_EQ(0, borderEditor->SetLineWidth(4));
    EXPECT_TRUE(forms->IsModified());
    // And they ask the document's rights.
    druxtest::ScriptedSecurity security(&book.Context(), false, L"");
    security.Allow = false;
    book.Context().Security = &security;
    // The right is asked for at each GetEditor call: the same style gave out an editor for its
    // other border while no security was attached.
    EXPECT_EQ(nullptr, style->Border->GetEditor());
}

}  // namespace
