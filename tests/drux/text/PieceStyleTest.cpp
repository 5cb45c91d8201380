// Piece styles and the style table: values resolved along the base chain,
// setters and display copies, background images stored as parts, the CSS
// of the styles, and the table written at each version and read back.
#include <gtest/gtest.h>

#include "StructureTestSupport.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/schema/ValueTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using structuretest::kStylePart;
using structuretest::StructureDocument;

// The numeric order of these values matters: the round trip below compares with >= to decide
// whether a table gets the block properties.
constexpr int32_t kStyleV10 = 0x100;
constexpr int32_t kStyleV11 = 0x101;
constexpr int32_t kStyleV12 = 0x102;
constexpr int32_t kStyleV13 = 0x103;

// ElementPartBytes answers with an error text, empty on success. EXPECT is used because an ASSERT
// cannot stand in a function that returns a value.
std::string StyleTableText(const std::vector<druxgen::PieceStyleSpec>& styles)
{
    druxgen::Bytes bytes;
    EXPECT_EQ("", druxgen::ElementPartBytes(druxgen::StyleTableElement(styles), bytes));
    return std::string(bytes.begin(), bytes.end());
}

druxgen::PieceStyleFontSpec StyleFont(const wchar_t* name, const wchar_t* size = L"10")
{
    druxgen::PieceStyleFontSpec font;
    font.Name = name;
    font.Size = size;
    return font;
}

// A missing font gets a text of its own, so the checks can tell it from a font with an empty name.
std::wstring FontName(const __XPL_PIECESTYLEFONT* font)
{
    return font != nullptr ? std::wstring(font->Name.GetBuffer()) : L"(none)";
}

// The name is set through the editor and not through the style itself, hence this cast.
CXPLPieceStyleEditor* StyleEditorOf(CXPLPieceStyle& style)
{
    return static_cast<CXPLPieceStyleEditor*>(style.GetEditor());
}

// Five styles cover the chain: a base, a style derived from it, one naming itself and two naming
// each other. The base sets an indent of 0 on purpose, since the default is 2 and an explicit zero
// must count as a value and not as missing.
TEST(PieceStyleResolution, ValuesComeFromTheNearestStyleOfTheChain)
{
    druxgen::PieceStyleSpec base;
    base.ID = L"1";
    base.Color = L"[R 255 0 0]";
    base.Indent = L"0";
    base.ParaSpacing = L"1.3";
    base.Fonts = {StyleFont(L"B"), StyleFont(L"C")};
    base.Margin = {{L"Left", L"5"}, {L"Top", L"7"}};
    base.HAlign = L"Right";
    druxgen::PieceStyleSpec derived;
    derived.ID = L"2";
    derived.Base = L"1";
    derived.Align = L"Center";
    derived.Fonts = {StyleFont(L"A")};
    derived.Margin = {{L"Left", L"3"}};
    druxgen::PieceStyleSpec self;  // names itself
    self.ID = L"3";
    self.Base = L"3";
    // When this style is read, its base 5 is not in the table yet. Style 5 then names 4 again,
    // which would close a circle.
    druxgen::PieceStyleSpec first;  // names a style read later
    first.ID = L"4";
    first.Base = L"5";
    first.Indent = L"4";
    druxgen::PieceStyleSpec second;
    second.ID = L"5";
    second.Base = L"4";
    StructureDocument doc(kStyleV13);
    ASSERT_EQ(0, doc.ReadStyles(StyleTableText({base, derived, self, first, second})));

    CXPLPieceStyle* style = doc.Styles.FindStyle(2);
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(0xFFFF0000u, style->GetTextColor());
    EXPECT_EQ(2, style->GetTextAlign());
    EXPECT_EQ(0.0, style->GetIndent());
    // Neither the style nor its base gives a line gap, so this is the default, while the 1.3 below
    // comes from the base.
    EXPECT_EQ(1.0, style->GetLineGap());
    EXPECT_EQ(1.3, style->GetParaSpacing());
    double margin[4];
    style->GetMarginSides(margin);
    // The sides are left, right, top, bottom, and each is looked up on its own: left 3 is the
    // style's, top 7 the base's, and the other two are set nowhere and stay 0.
    EXPECT_EQ((std::vector<double>{3, 0, 7, 0}), std::vector<double>(margin, margin + 4));
    __XEK_STYLEBLOCKINFO block;
    EXPECT_EQ(0, style->GetBlock(&block));
    EXPECT_EQ(1, block.HAlign);
    EXPECT_EQ(1, block.VAlign);  // the default: top

    // Font lists are not merged: [A] over [B, C].
    EXPECT_EQ(3u, style->GetFontCount());
    EXPECT_EQ(L"A", FontName(style->GetTextFont(0)));
    EXPECT_EQ(L"C", FontName(style->GetTextFont(1)));
    EXPECT_EQ(L"(none)", FontName(style->GetTextFont(2)));
    __XEK_PIECESTYLEFONTINFO info;
    EXPECT_EQ(1, style->GetFont(2, &info));

    // A style naming itself has no base; of two naming each other, the one
    // read first has none and the other inherits from it.
    EXPECT_EQ(nullptr, doc.Styles.FindStyle(3)->GetBaseStyle());
    EXPECT_EQ(nullptr, doc.Styles.FindStyle(4)->GetBaseStyle());
    EXPECT_EQ(doc.Styles.FindStyle(4), doc.Styles.FindStyle(5)->GetBaseStyle());
    // Style 5 takes its indent from style 4, where 4 is the style's own value. Style 3 has lost
    // its base and shows the default of 2.
    EXPECT_EQ(4.0, doc.Styles.FindStyle(5)->GetIndent());
    EXPECT_EQ(2.0, doc.Styles.FindStyle(3)->GetIndent());

    // The display copy has no base: its own values and the defaults.
    CXPLPieceStyle* copy = style->GetDisplayCopy();
    ASSERT_NE(nullptr, copy);
    // A copy has no copy of its own, so the copying stops after one step.
    EXPECT_EQ(nullptr, copy->GetDisplayCopy());
    EXPECT_EQ(0xFF000000u, copy->GetTextColor());
    // The style itself answers 0 here, through its base. The copy shows 2, so a caller who reads
    // the copy does not see inherited values.
    EXPECT_EQ(2.0, copy->GetIndent());
    EXPECT_EQ(2, copy->GetTextAlign());
    EXPECT_EQ(1u, copy->GetFontCount());
}

// GetText fills the structure with resolved values, and SetText stores all of them, not just the
// changed one. After a change of the alignment alone, the indent and the line gap no longer follow
// the base.
TEST(PieceStyleResolution, SetTextMakesTheInheritedValuesItsOwn)
{
    druxgen::PieceStyleSpec base;
    base.ID = L"1";
    base.Indent = L"3";
    base.LineGap = L"1.5";
    druxgen::PieceStyleSpec derived;
    derived.ID = L"2";
    derived.Base = L"1";
    StructureDocument doc(kStyleV13);
    ASSERT_EQ(0, doc.ReadStyles(StyleTableText({base, derived})));
    CXPLPieceStyle* parent = doc.Styles.FindStyle(1);
    CXPLPieceStyle* style = doc.Styles.FindStyle(2);

    __XEK_PIECESTYLETEXTINFO text;
    ASSERT_EQ(0, style->GetText(&text));
    EXPECT_EQ(3.0, text.Indent);
    text.Align = 3;
    ASSERT_EQ(0, style->SetText(&text));
    // The base changes after the derived style was written, so a value still inherited would show
    // up as 9 or 4 in the checks below.
    __XEK_PIECESTYLETEXTINFO parentText;
    ASSERT_EQ(0, parent->GetText(&parentText));
    parentText.Indent = 9;
    parentText.LineGap = 4;
    ASSERT_EQ(0, parent->SetText(&parentText));
    EXPECT_EQ(3.0, style->GetIndent());
    EXPECT_EQ(1.5, style->GetLineGap());
    EXPECT_EQ(3, style->GetTextAlign());
    EXPECT_EQ(9.0, parent->GetIndent());
    EXPECT_TRUE(doc.Styles.IsModified());
}

// A border has one common line and, where set, a line for a single side that goes before it.
// Setting the common line must clear the side lines, or the old ones would go on hiding it.
TEST(PieceStyleSetters, BorderSidesAndTheCommonLine)
{
    CXPLPieceStyle style;
    __XEK_STYLELINEINFO line;
    line.Width = 2;
    line.DashType = 2;
    line.Red = 255;
    ASSERT_EQ(0, style.SetBorder(kXEKBorderLeft, &line));
    ASSERT_EQ(0, style.SetBorder(kXEKBorderTop, &line));
    line.Width = 0.5;
    line.DashType = 0;
    line.Red = 0;
    line.Blue = 255;
    ASSERT_EQ(0, style.SetBorder(kXEKBorderAll, &line));
    // The loop counts through the side constants and needs Left to Bottom to be consecutive
    // numbers.
    for (int32_t side = kXEKBorderLeft; side <= kXEKBorderBottom; ++side) {
        SCOPED_TRACE(side);
        __XEK_STYLELINEINFO got;
        ASSERT_EQ(0, style.GetBorder(side, &got));
        EXPECT_EQ(0.5, got.Width);
        EXPECT_EQ(0, got.DashType);
        EXPECT_EQ(255, got.Blue);
        EXPECT_EQ(0, got.Red);
    }
    // The side lines are gone, not overwritten with equal values: the answers above came from the
    // common line.
    EXPECT_EQ(nullptr, style.Block->Border->Left);
    EXPECT_EQ(nullptr, style.Block->Border->Top);
    // Another side changes nothing.
    ASSERT_EQ(0, style.SetBorder(5, &line));
    // The common line has the same values, so this has to look at the stored side itself.
    // GetBorder could not show a difference.
    EXPECT_EQ(nullptr, style.Block->Border->Right);
    __XEK_STYLELINEINFO untouched;
    // An unknown side also returns 0 and leaves the output alone. The 42 put in before the call is
    // what shows that nothing was written.
    untouched.Width = 42;
    EXPECT_EQ(0, style.GetBorder(7, &untouched));
    EXPECT_EQ(42.0, untouched.Width);
}

TEST(PieceStyleSetters, TheDisplayCopyFollowsTheStyleAndKeepsItsOwnChanges)
{
    StructureDocument doc(kStyleV13);
    CXPLPieceStyle* style = nullptr;
    ASSERT_EQ(0, doc.Styles.NewStyle(&style));
    // The copy is fetched before the changes, so what it shows afterwards has been passed on by
    // the setters and was not copied when it was made.
    IXEKPieceStyle* copy = doc.Styles.GetStyle(0);
    ASSERT_NE(nullptr, copy);
    __XEK_EDGEDISTANCEINFO margin{1, 2, 3, 4};
    ASSERT_EQ(0, style->SetMargin(&margin));
    __XEK_PIECESTYLEFONTINFO font;
    font.Name = L"Serif";
    font.Size = 12;
    ASSERT_EQ(0, style->AddFont(&font));
    ASSERT_EQ(0, StyleEditorOf(*style)->SetName(L"body"));
    __XEK_EDGEDISTANCEINFO got;
    ASSERT_EQ(0, copy->GetMargin(&got));
    // The four values are left, right, top, bottom, which makes the fourth one the bottom.
    EXPECT_EQ(4.0, got.Bottom);
    EXPECT_EQ(1u, copy->GetFontCount());
    EXPECT_EQ(std::wstring(L"body"), copy->GetName());

    // A change through the copy stays in the copy and is lost with it.
    __XEK_EDGEDISTANCEINFO own{9, 9, 9, 9};
    ASSERT_EQ(0, copy->SetPadding(&own));
    __XEK_EDGEDISTANCEINFO padding;
    ASSERT_EQ(0, style->GetPadding(&padding));
    EXPECT_EQ(0.0, padding.Left);
    // After the release the old pointer is not used again: the next GetStyle(0) makes a new copy
    // from the style, whose padding is still 0. Index 1 lies past the single style and is answered
    // with 1.
    EXPECT_EQ(0, doc.Styles.ReleaseStyle(0));
    EXPECT_EQ(1, doc.Styles.ReleaseStyle(1));
    ASSERT_EQ(0, doc.Styles.GetStyle(0)->GetPadding(&padding));
    EXPECT_EQ(0.0, padding.Left);
}

TEST(PieceStyleSetters, ABackgroundImageIsStoredAsAPartAndAFailedWriteKeepsTheOldOne)
{
    StructureDocument doc(kStyleV13);
    // This table was not read from a part, so its path is set by hand before an image is stored
    // for it.
    doc.Styles.PartPath = kStylePart;
    CXPLPieceStyle* style = nullptr;
    ASSERT_EQ(0, doc.Styles.NewStyle(&style));
    doc.Styles.GetStyle(0);  // the style has a display copy
    uint8_t first[] = {1, 2, 3};
    __XEK_DATABUFFER image{};
    XEKSetTypeName(&image, L"png");
    image.Length = 3;
    image.Data = first;
    // The braces clear the structure, so green and blue are 0. The red of 10 is looked for again
    // in the answer of the copy.
    DKColorValue colour{};
    colour.kind = kDKColorRGB;
    colour.bits = 8;
    colour.ints[0] = 10;
    // The structure points to the local image and colour. Later changes of those two are seen by
    // the next SetBackground without filling this in again.
    __XEK_PIECESTYLEBACKGROUNDINFO background{nullptr, &colour, &image};
    const size_t writesBefore = doc.Document.Package.Writes.size();
    // The copy keeps the bytes in memory; the style stores a part; 0.
    ASSERT_EQ(0, style->SetBackground(&background));
    // The part name is made from the style's ID and the type name of the image, so another type
    // gives another path.
    const std::wstring stored = L"/Doc_1/Styles/Image_" + std::to_wstring(style->ID) + L"_Background.png";
    // One write and not two: the display copy takes the change as well but stores no part.
    ASSERT_EQ(writesBefore + 1, doc.Document.Package.Writes.size());
    EXPECT_EQ(std::string("\x01\x02\x03", 3), doc.Document.Package.Get(stored));
    EXPECT_EQ(stored, std::wstring(style->GetBackgroundImage()->GetPath().GetBuffer()));
    __XEK_PIECESTYLEBACKGROUNDINFO got{};
    IXEKPieceStyle* copy = doc.Styles.GetStyle(0);
    ASSERT_EQ(0, copy->GetBackground(&got));
    ASSERT_NE(nullptr, got.Image);
    EXPECT_EQ(3, got.Image->Length);
    ASSERT_NE(nullptr, got.ARGB);
    EXPECT_EQ(10, got.ARGB->red);
    // What GetBackground hands out is given back through the copy, which also sets the image
    // pointer to null, so it must not be read afterwards.
    copy->FreeBackground(&got);
    EXPECT_EQ(nullptr, got.Image);
    EXPECT_TRUE(doc.Styles.IsModified());

    // A write that fails keeps the old part and the old path.
    doc.Document.Package.FailWriteCode = 6;
    uint8_t second[] = {4, 5};
    image.Data = second;
    image.Length = 2;
    // The new type would lead to a new path. If the style took that path before the write had
    // succeeded, the check of the old path would fail.
    XEKSetTypeName(&image, L"jpg");
    EXPECT_NE(0, style->SetBackground(&background));
    EXPECT_EQ(std::string("\x01\x02\x03", 3), doc.Document.Package.Get(stored));
    EXPECT_EQ(stored, std::wstring(style->GetBackgroundImage()->GetPath().GetBuffer()));
    // The simulated failure stays on until it is cleared, and the next call has to succeed.
    doc.Document.Package.FailWriteCode = 0;

    // A colour without an image removes the image.
    background.Image = nullptr;
    // The colour pointer is still set, so this is a background with a colour alone and not an
    // empty one.
    ASSERT_EQ(0, style->SetBackground(&background));
    EXPECT_EQ(nullptr, style->GetBackgroundImage());
    ASSERT_NE(nullptr, style->GetBackgroundColor());
}

// ---- Style table ---------------------------------------------------------------------

TEST(StyleTableIndex, LookupInsertionRemovalAndSettings)
{
    StructureDocument doc(kStyleV13);
    // New styles take the next ID of the document, so 40 here makes the inserted one 41.
    doc.Document.Context().SetMaxUnitID(40);
    druxgen::PieceStyleSpec a, b, c;
    a.ID = L"9";
    a.Name = L"a";
    b.ID = L"3";
    c.ID = L"9";
    c.Name = L"c";
    // Styles a and c share the ID 9. Both stay in the list, which is why the inserted style lands
    // at place 3, but a lookup finds the one read first.
    ASSERT_EQ(0, doc.ReadStyles(StyleTableText({a, b, c})));
    EXPECT_EQ(nullptr, doc.Styles.FindStyle(0));
    size_t position = 7;
    ASSERT_NE(nullptr, doc.Styles.FindStyleIndex(9, &position));
    // This is the place among the IDs in order and not in the list: 3 comes before 9, so 9 is at 1
    // although its style is the first of the list.
    EXPECT_EQ(1u, position);
    EXPECT_EQ(doc.Styles.GetStyleAt(0), doc.Styles.FindStyle(9));

    CXPLPieceStyle* inserted = nullptr;
    // A place past the end is no error: the style is put at the end. Removing is stricter, and 4
    // is refused when there are four styles.
    ASSERT_EQ(0, doc.Styles.InsertStyle(99, &inserted));
    EXPECT_EQ(41, inserted->ID);
    EXPECT_EQ(inserted, doc.Styles.GetStyleAt(3));
    EXPECT_EQ(inserted, doc.Styles.FindStyle(41));
    EXPECT_EQ(kXPLStyleTableNoStyleAt, doc.Styles.RemoveStyle(4));
    EXPECT_EQ(4u, doc.Styles.GetStyleCount());

    double size = 0;
    EXPECT_EQ(0, doc.Styles.GetMaximumFontSize(&size));
    // Switching the limit on with size 0 leaves it off. It takes both the flag and a size to make
    // GetMaximumFontSize answer 1.
    doc.Styles.SetMaximumFontSize(true, 0);
    EXPECT_EQ(0, doc.Styles.GetMaximumFontSize(&size));
    doc.Styles.SetMaximumFontSize(true, 14);
    EXPECT_EQ(1, doc.Styles.GetMaximumFontSize(&size));
    EXPECT_EQ(14.0, size);
    double value = 20;
    // The value is changed in place: 20 is above the limit of 14 and is cut to it.
    doc.Styles.ClampToMaximum(value);
    EXPECT_EQ(14.0, value);
    doc.Styles.SetMaximumFontSize(false, 20);
    EXPECT_EQ(0, doc.Styles.GetMaximumFontSize(&size));
    doc.Styles.SetMaximumFontSize(true, 30);
    EXPECT_EQ(1, doc.Styles.GetMaximumFontSize(&size));
    EXPECT_EQ(30.0, size);
    EXPECT_EQ(0xFFFFFFFFu, doc.Styles.GetLayoutOptions());
    EXPECT_TRUE(doc.Styles.GetLayoutFlag());
    ASSERT_NE(nullptr, doc.Styles.GetDefaultStyle());
    EXPECT_EQ(1u, doc.Styles.GetDefaultStyle()->GetFontCount());
    EXPECT_EQ(0, doc.Styles.ReleaseDefaultStyle());
}

TEST(StyleTableIndex, RemovingABaseStyleLeavesTheDerivedStyleItsOwnValues)
{
    druxgen::PieceStyleSpec base;
    base.ID = L"1";
    base.Indent = L"5";
    base.Fonts = {StyleFont(L"B")};
    druxgen::PieceStyleSpec derived;
    derived.ID = L"2";
    derived.Base = L"1";
    derived.LineGap = L"2";
    StructureDocument doc(kStyleV13);
    ASSERT_EQ(0, doc.ReadStyles(StyleTableText({base, derived})));
    CXPLPieceStyle* style = doc.Styles.FindStyle(2);
    // The inherited 5 is read before the base goes, so the check after the removal also shows that
    // no earlier answer is kept.
    EXPECT_EQ(5.0, style->GetIndent());
    auto* editor = static_cast<CXPLStyleTableEditor*>(doc.Styles.GetEditor());
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(0, editor->RemoveStyle(0));
    // Without its base: its own line gap, the default indent, no font.
    EXPECT_EQ(nullptr, style->GetBaseStyle());
    EXPECT_EQ(2.0, style->GetIndent());
    EXPECT_EQ(2.0, style->GetLineGap());
    EXPECT_EQ(0u, style->GetFontCount());
    // The removal moves the remaining style from place 1 to 0. Finding it by its ID shows that the
    // index was brought up to date, and the pointer taken before is still the same style.
    EXPECT_EQ(style, doc.Styles.FindStyle(2));
    EXPECT_EQ(nullptr, doc.Styles.FindStyle(1));
    EXPECT_EQ(0, editor->RemoveAllStyles());
    EXPECT_EQ(nullptr, doc.Styles.FindStyle(2));
}

// The style of the CSS example: ID 7, red text, centred, indent 2, no
// paragraph spacing, a bold 12-point font and margins of 50 units at left
// and right.
CXPLPieceStyle* CSSExampleStyle(CXPLStyleTable& table, const wchar_t* fontName)
{
    CXPLPieceStyle* style = nullptr;
    EXPECT_EQ(0, table.NewStyle(&style));
    // The ID is overwritten so that the class name is .style7 whatever number the table gave out.
    style->ID = 7;
    // Fields not set here keep the structure's initial values, and the expected line-height
    // depends on that.
    __XEK_PIECESTYLETEXTINFO text;
    text.Red = 255;
    text.Align = 2;
    text.Indent = 2;
    text.ParaSpacing = 0;
    EXPECT_EQ(0, style->SetText(&text));
    __XEK_PIECESTYLEFONTINFO font;
    font.Name = fontName;
    font.Size = 12;
    font.Weight = 1;
    EXPECT_EQ(0, style->AddFont(&font));
    // The order is left, right, top, bottom. 50 units come out as 5.0mm, ten to the millimetre.
    __XEK_EDGEDISTANCEINFO margin{50, 50, 0, 0};
    EXPECT_EQ(0, style->SetMargin(&margin));
    return style;
}

std::wstring TableCSS(CXPLStyleTable& table)
{
    wchar_t* text = nullptr;
    EXPECT_EQ(0, table.GetCSS(&text));
    // The text is copied before it goes back to the table that made it. A null gets its own
    // wording, so it is not taken for the empty text of a table without styles.
    std::wstring css = text != nullptr ? text : L"(null)";
    table.FreeCSS(text);
    return css;
}

TEST(StyleTableCSS, TheExampleIsWrittenByteForByte)
{
    StructureDocument doc(kStyleV13);
    EXPECT_EQ(L"", TableCSS(doc.Styles));
    CSSExampleStyle(doc.Styles, nullptr);
    // The two blanks before font-weight and the missing one after "bold;" belong to the expected
    // text. A font without a name gives a size and a weight but no font-family, and a paragraph
    // spacing of 0 is written as 0.5em in the rule for neighbours.
    EXPECT_EQ(L".style7 { color: #FF0000; text-align: center; text-indent: 2.0em; line-height: 1.5em; "
              L"font-size: 12.0pt;  font-weight: bold;margin-left: 5.0mm; margin-right: 5.0mm; margin-top: 0.0mm; "
              L"margin-bottom: 0.0mm; }\n"
              L"p + p.style7 { margin-top: 0.5em; }\n",
              TableCSS(doc.Styles));

    StructureDocument named(kStyleV13);
    CSSExampleStyle(named.Styles, L"Serif");
    const std::wstring css = TableCSS(named.Styles);
    // With a name the family comes directly after the line height, without a blank between them.
    EXPECT_NE(std::wstring::npos, css.find(L"line-height: 1.5em;font-family: \"Serif\"; font-size: 12.0pt;"));
}

TEST(StyleTableCSS, SpacingFloorsFontsAndEscapedNames)
{
    struct Case {
        double Spacing;
        const wchar_t* Sibling;
    };
    // 0.5 is the floor of the spacing: 0.2 is raised to it, and 1.3 passes unchanged.
    const Case cases[] = {{0.2, L"p + p.style7 { margin-top: 0.5em; }\n"},
                          {1.3, L"p + p.style7 { margin-top: 1.3em; }\n"}};
    for (const Case& c : cases) {
        StructureDocument doc(kStyleV13);
        CXPLPieceStyle* style = CSSExampleStyle(doc.Styles, nullptr);
        __XEK_PIECESTYLETEXTINFO text;
        // The text values are read first so that SetText, which stores all of them, changes
        // nothing but the spacing.
        style->GetText(&text);
        text.ParaSpacing = c.Spacing;
        style->SetText(&text);
        const std::wstring css = TableCSS(doc.Styles);
        // The rule for neighbours is the last thing in the text, so everything from its start to
        // the end is compared.
        EXPECT_EQ(c.Sibling, css.substr(css.find(L"p + p")));
    }
    // Without fonts no font property; a hostile name stays one string.
    StructureDocument doc(kStyleV13);
    CXPLPieceStyle* bare = nullptr;
    ASSERT_EQ(0, doc.Styles.NewStyle(&bare));
    // The search is for "font" alone, which covers the family, the size and the weight at once.
    EXPECT_EQ(std::wstring::npos, TableCSS(doc.Styles).find(L"font"));
    __XEK_PIECESTYLEFONTINFO font;
    font.Name = L"x\"; } body { color: red; } <\\";
    ASSERT_EQ(0, bare->AddFont(&font));
    const std::wstring css = TableCSS(doc.Styles);
    // The quote, the less-than sign and the backslash become hexadecimal escapes. The blank after
    // each one ends the escape and is not part of the name. Braces and semicolons need no escape
    // inside a quoted string.
    EXPECT_NE(std::wstring::npos, css.find(L"font-family: \"x\\22 ; } body { color: red; } \\3C \\5C \";"));
}

// The resolved values of every style of a table, as text.
std::string ResolvedStyles(CXPLStyleTable& table)
{
    std::string out;
    for (uint32_t i = 0; i < table.GetStyleCount(); ++i) {
        CXPLPieceStyle* style = table.GetStyleAt(i);
        out += std::to_string(style->ID) + ":" + std::to_string(style->GetTextColor()) + "," +
               std::to_string(style->GetTextAlign()) + "," + std::to_string(style->GetIndent()) + "," +
               std::to_string(style->GetLineGap()) + "," + std::to_string(style->GetParaSpacing());
        for (uint32_t f = 0; f < style->GetFontCount(); ++f) {
            // The count can be higher than the fonts that can be reached. For Mono over Serif and
            // Sans it is 3, index 0 gives Mono, 1 gives Sans and 2 gives none.
            if (const __XPL_PIECESTYLEFONT* font = style->GetTextFont(f))
                out += ",font " + druxtest::Narrow(font->Name.GetBuffer()) + " " + std::to_string(font->Size) + " [" +
                       druxtest::Narrow(font->Encoding.GetBuffer()) + "] " +
                       std::to_string(static_cast<int32_t>(font->Weight));
        }
        double margin[4];
        style->GetMarginSides(margin);
        // Left and bottom are the two sides that the round-trip styles set.
        out += ",margin " + std::to_string(margin[0]) + " " + std::to_string(margin[3]);
        __XEK_STYLEBLOCKINFO block;
        style->GetBlock(&block);
        out += ",ops " + std::to_string(block.WidthOp.First) + " " + std::to_string(block.WidthOp.Second) + " " +
               std::to_string(block.WidthOp.HasSecond) + " " + std::to_string(block.HeightOp.First) + "," +
               std::to_string(block.HAlign) + "," + std::to_string(block.VAlignInline);
        __XEK_STYLELINEINFO line;
        // The left side has a line of its own in the block form, so both that line and its place
        // before the common one are tested.
        style->GetBorder(kXEKBorderLeft, &line);
        out += ",border " + std::to_string(line.Width) + " " + std::to_string(line.DashType);
        const __DK_COLOR* background = style->GetBackgroundColor();
        out += ",bg " + (background != nullptr ? std::to_string(background->argb) : std::string("none"));
        const CXPLContainerFile* image = style->GetBackgroundImage();
        out += ",image " + (image != nullptr ? druxtest::Narrow(image->GetPath().GetBuffer()) : std::string("none"));
        out += "\n";
    }
    return out;
}

// The flag chooses the block form, which the save test asks for from kStyleV13 on. Operators,
// borders, padding and the horizontal alignment are filled in for that form alone.
std::vector<druxgen::PieceStyleSpec> RoundTripStyles(bool inBlock)
{
    druxgen::PieceStyleSpec base;
    base.ID = L"1";
    base.Name = L"body";
    base.Color = L"[R 20 30 40]";
    base.Align = L"Justify";
    base.Indent = L"1.5";
    base.LineGap = L"1.25";
    druxgen::PieceStyleFontSpec serif = StyleFont(L"Serif", L"12");
    serif.Weight = L"Bold";
    serif.Encoding = L"UCS-2";
    base.Fonts = {serif, StyleFont(L"Sans", L"9")};  // Sans has an empty encoding
    base.InBlock = inBlock;
    base.BgColor = L"[R 250 250 240]";
    base.BgImage = L"Images/paper.png";
    base.Margin = {{L"Left", L"4"}, {L"Bottom", L"2"}};
    if (inBlock) {
        base.WidthOp = L"10 200";
        // The width is given plain and the height in brackets, so both spellings have to be read.
        base.HeightOp = L"[5.000]";
        base.VAlignInline = L"Middle";
        base.Border = {{L"LineWidth", L"0.3"}};
        base.BorderSides = {{L"Left", {{L"Type", L"Dash"}, {L"LineWidth", L"2"}}}};
        base.HAlign = L"Center";
        base.Padding = {{L"Left", L"1"}};
    }
    // This style has few values of its own. Its resolved values agree after reading back only if
    // the link to its base was written too.
    druxgen::PieceStyleSpec derived;
    derived.ID = L"2";
    derived.Base = L"1";
    derived.ParaSpacing = L"0.8";
    derived.Fonts = {StyleFont(L"Mono", L"8")};
    return {base, derived};
}

TEST(StyleTableSave, EachVersionReadsBackTheSameResolvedValues)
{
    // kStyleV10 is left out because saving at that version is refused, as the next test shows.
    for (int32_t version : {kStyleV11, kStyleV12, kStyleV13}) {
        SCOPED_TRACE(version);
        StructureDocument doc(version);
        ASSERT_EQ(0, doc.ReadStyles(StyleTableText(RoundTripStyles(version >= kStyleV13))));
        const std::string before = ResolvedStyles(doc.Styles);
        auto* editor = static_cast<CXPLStyleTableEditor*>(doc.Styles.GetEditor());
        ASSERT_NE(nullptr, editor);
        // The part that was read is removed first, so the text fetched below can come from this
        // save alone.
        doc.Document.Package.Entries.erase(kStylePart);
        // Save writes nothing for an unchanged table, and reading the styles does not count as a
        // change.
        editor->BeginChange();
        ASSERT_EQ(0, editor->Save(16, version));
        const std::string written = doc.Document.Package.Get(kStylePart);
        ASSERT_FALSE(written.empty());
        EXPECT_FALSE(editor->IsModified());

        StructureDocument again(version);
        ASSERT_EQ(0, again.ReadStyles(written)) << written;
        // Equal values are not enough: the written table must also be read without any code being
        // reported.
        EXPECT_TRUE(again.TakeCodes().empty()) << written;
        EXPECT_EQ(before, ResolvedStyles(again.Styles)) << written;
    }
}

TEST(StyleTableSave, WhatIsNotWritten)
{
    StructureDocument doc(kStyleV13);
    ASSERT_EQ(0, doc.ReadStyles(StyleTableText(RoundTripStyles(true))));
    auto* editor = static_cast<CXPLStyleTableEditor*>(doc.Styles.GetEditor());
    doc.Document.Package.Entries.erase(kStylePart);
    editor->BeginChange();
    // The version and the kind are refused before anything is written, even though the table is
    // marked as changed.
    EXPECT_EQ(kXPLStyleTableSaveVersion, editor->Save(16, kStyleV10));
    EXPECT_EQ(kXPLStyleTableSaveKind, editor->Save(1, kStyleV13));
    EXPECT_TRUE(doc.Document.Package.Get(kStylePart).empty());
    // Unchanged: nothing is written.
    editor->EndChange();
    // A save with nothing to do returns 0 like one that has written, so the return code does not
    // tell whether there is a part.
    ASSERT_EQ(0, editor->Save(16, kStyleV13));
    EXPECT_TRUE(doc.Document.Package.Get(kStylePart).empty());
    // Without styles: nothing either, and the writer refuses.
    ASSERT_EQ(0, editor->RemoveAllStyles());
    ASSERT_EQ(0, editor->Save(16, kStyleV13));
    EXPECT_TRUE(doc.Document.Package.Get(kStylePart).empty());
    IEosStream* stream = nullptr;
    ASSERT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    // Save passes over an empty table without an error, but the writer called directly returns a
    // code, so the check for styles is needed on both ways.
    EXPECT_EQ(kXPLStyleTableWriteNoStyles, editor->WriteXML(stream, 16, kStyleV13));
    ReleaseEosStream(&stream);
    // The lambda keeps the table local. It belongs to no document and has no part to load, and it
    // says so with a code of its own.
    EXPECT_EQ(1191, [] {
        CXPLStyleTable table;
        return table.Load();
    }());
}

TEST(StyleTableSave, CopiedStylesTakeNewIDsWithoutTheirBase)
{
    StructureDocument source(kStyleV13);
    ASSERT_EQ(0, source.ReadStyles(StyleTableText(RoundTripStyles(true))));
    StructureDocument target(kStyleV13);
    target.Document.Context().SetMaxUnitID(100);
    auto* editor = static_cast<CXPLStyleTableEditor*>(target.Styles.GetEditor());
    // A table cannot be copied into itself. Both this and a null source are refused before any ID
    // is used, so the copies below start at 101.
    EXPECT_EQ(5, editor->CopyStylesFrom(&target.Styles));
    EXPECT_EQ(5, editor->CopyStylesFrom(nullptr));
    ASSERT_EQ(0, editor->CopyStylesFrom(&source.Styles));
    ASSERT_EQ(2u, target.Styles.GetStyleCount());
    CXPLPieceStyle* copied = target.Styles.GetStyleAt(1);
    EXPECT_EQ(102, copied->ID);
    // The base ID is translated to the new number of the copied base, but the two styles are not
    // linked. The indent is therefore the default 2 and not the 1.5 of the base.
    EXPECT_EQ(101, copied->BaseID);
    EXPECT_EQ(nullptr, copied->GetBaseStyle());
    EXPECT_EQ(2.0, copied->GetIndent());
    EXPECT_EQ(copied, target.Styles.FindStyle(102));
    // The copies are full styles of the target and not display copies, and they come with display
    // copies of their own.
    EXPECT_FALSE(copied->IsDisplayCopy());
    EXPECT_NE(nullptr, copied->GetDisplayCopy());
    EXPECT_TRUE(editor->IsModified());
}

TEST(StyleOperators, BracketedTextReadsBackAsWritten)
{
    struct Case {
        const wchar_t* Text;
        int Code;
        double First;
        int32_t HasSecond;
        double Second;
    };
    // Brackets and blanks around the numbers are ignored. One number leaves HasSecond at 0, while
    // a text without a number, with or without brackets, is refused with 1.
    const Case cases[] = {
        {L"10 200", 0, 10, 1, 200},
        {L"[10.000 200.000]", 0, 10, 1, 200},
        {L" [ 5.000 ] ", 0, 5, 0, 0},
        {L"[5.000]", 0, 5, 0, 0},
        {L"7", 0, 7, 0, 0},
        {L"[]", 1, 0, 0, 0},
        {L"", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(druxtest::Narrow(c.Text));
        XMLSAXValue value{};
        value.type = XMLSAXValue::kText;
        value.text = c.Text;
        __XEK_MINMAXOP op;
        EXPECT_EQ(c.Code, XPLConvertText(&op, value));
        // After a refusal the operator is not looked at, so the zeros in those rows only fill the
        // table.
        if (c.Code != 0)
            continue;
        EXPECT_EQ(c.First, op.First);
        EXPECT_EQ(c.HasSecond, op.HasSecond);
        EXPECT_EQ(c.Second, op.Second);
    }
}

}  // namespace
