// The CSS reader: rules, selectors, declarations and shorthands as the style
// the registry gives an element, at-rules, comments and the built-in sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StyleDump.h"
#include "StyleTestSupport.h"

using epubtest::Dump;

namespace {

// Feeds small style sheets to the parser and checks what comes out, mostly as the Dump of the
// style computed for an element. Most tests are tables: a case is parsed under a sheet key, and
// the style is then asked for with that key, since the key is what links the two steps. Tests that
// need isolation build a package of their own for each case, while the others share the fixture's
// package and keep their cases apart by key or by family name. Selectors are also checked
// directly, before any style is computed from them, and the import and font-face tests look into
// the registry's sheets and families.
class StyleParser : public epubtest::StyleFixture {};

}  // namespace

TEST_F(StyleParser, RulesAndDeclarations)
{
    // Several rows pin down how declarations combine. A later color wins even over one marked
    // !important, and an unreadable one clears the colour before it. A second font-family goes in
    // front of the first, giving B|C|A. A three-value margin takes its left edge from the right
    // one, so 1px 2px 3px ends in L2px. The order inside a shorthand counts: "square inside" sets
    // type and position, "inside square" the position alone.
    struct Case {
        const wchar_t* css;
        const wchar_t* element;
        const char* expected;
    } cases[] = {
        {L"p{color:red}", L"p", "color=255,0,0"},
        {L"  p  {  color :  red  ;  }  ", L"p", "color=255,0,0"},
        {L"p{color:red", L"p", ""},  // no closing brace, no rule
        {L"P{COLOR:RED}", L"p", "color=255,0,0"},
        {L"h1, h2 {color:red}", L"h2", "color=255,0,0"},
        {L"p{color:red !important; color: blue}", L"p", "color=0,0,255"},
        {L"p{color:blue; color:bogus}", L"p", ""},
        {L"p{color:rgb(300,0,0)}", L"p", ""},
        {L"p{font-family: A; font-family: B, \"C\"}", L"p", "families=B|C|A"},
        // Either kind of quote is taken off a family's name.
        {L"p{font-family: 'Q', , \"\"R\"\"}", L"p", "families=Q|R"},
        {L"p{font-family: 'Times New Roman', \"Book Face\", serif}", L"p", "families=Times New Roman|Book Face|serif"},
        {L"p{margin:1px 2px 3px}", L"p", "margin=T1px,R2px,B3px,L2px"},
        {L"p{margin:1px 2px 3px 4px 5px}", L"p", "margin=T1px,R2px,B3px,L4px"},
        {L"p{margin:1px}", L"p", "margin=T1px,R1px,B1px,L1px"},
        {L"p{margin:1px auto}", L"p", "margin=T1px,R-,B1px,L-"},
        {L"p{margin:-.5em 0; padding-left:2%}", L"p", "margin=T-0.5em,R0,B-0.5em,L0 padding=T-,R-,B-,L2%"},
        {L"p{border-top-color:red; border-width:2px}", L"p",
         "bl=k1:2px bt=k1:2px:255,0,0 br=k1:2px bb=k1:2px"},
        {L"p{border:1px solid #00f}", L"p",
         "bl=k1:1px:s5:0,0,255 bt=k1:1px:s5:0,0,255 br=k1:1px:s5:0,0,255 bb=k1:1px:s5:0,0,255"},
        {L"p{border-style:dotted solid; border-left: thick}", L"p", "bl=k4:s5 bt=s3 br=s5 bb=s3"},
        {L"p{font: bold 12px/1.5 serif}", L"p", "families=serif weight=700 size=12px lh=1.5"},
        {L"p{font: bold italic 12px serif}", L"p", "families=serif weight=700 size=12px"},
        {L"p{font: italic small-caps 10pt Georgia, \"Times New\", serif}", L"p",
         "families=Georgia|Times New|serif style=2 size=10pt variant=2"},
        {L"p{font: \"Only\"}", L"p", ""},
        {L"p{font-size: larger}", L"p", "size=1.2em"},
        {L"p{font-size: x-large; font-weight: lighter}", L"p", "weight=200 size=1.44dsf"},
        {L"p{float: none}", L"p", ""},
        {L"p{float: right; vertical-align: -2px}", L"p", "float=8 valign=0 valignlen=-2px"},
        {L"p{text-decoration: underline blink bogus}", L"p", "decoration=3"},
        {L"p{letter-spacing: normal; text-indent: 2em}", L"p", "indent=2em letter=0"},
        {L"p{white-space: pre-wrap; text-align: justify}", L"p", "align=4 ws=4"},
        {L"p{background: #fff url(../img/bg.png) no-repeat fixed right top}", L"p",
         "bg=255,255,255 bgimg=OEBPS/img/bg.png(res) repeat=2 attach=2 bgpos=100%/0%"},
        {L"p{background: url(\"missing.png\") center}", L"p", "bgimg=OEBPS/styles/missing.png bgpos=50%/50%"},
        {L"p{background-position: 10px}", L"p", "bgpos=10px/50%"},
        {L"p{list-style: square inside url(../img/bg.png)}", L"p",
         "list=4 listpos=1 listimg=OEBPS/img/bg.png(res)"},
        {L"p{list-style: inside square}", L"p", "listpos=1"},
        {L"p{border-spacing: 3px}", L"p", "spacingH=3px spacingV=3px"},
        {L"p{border-spacing: 3px 4px 5px}", L"p", ""},
        {L"p{width: 50%; page-break-after: always}", L"p", "width=50% after=2"},
        {L"p{outline: dashed 2px}", L"p", "outline=k1:2px:s4"},
        {L"p{unknown: 1px; width: wide}", L"p", ""},
        {L"p{src: url(x.ttf)}", L"p", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(epubtest::Utf8(std::wstring(c.css)));
        // A new package for each case keeps the rules of earlier rows, which use the same sheet
        // key, out of this row's style.
        EpubPackage fresh;
        fresh.container = std::make_unique<COCFContainer>(nullptr);
        // The archive holds one picture, so url(../img/bg.png) is found and dumped with "(res)",
        // while missing.png keeps its path without the mark.
        const std::string archive = epubtest::StoredArchive({{"OEBPS/img/bg.png", "png"}});
        ASSERT_EQ(0, fresh.container->OpenStream(epubtest::MemoryStream(archive)));
        CE2DPageStyleParser parser(&fresh);
        // Relative addresses start from this sheet's folder: ../img/bg.png becomes
        // OEBPS/img/bg.png, and missing.png becomes OEBPS/styles/missing.png.
        const CUnicodeString base(L"OEBPS/styles/book.css");
        EKStyleParseInput input;
        input.text = c.css;
        input.basePath = &base;
        input.sheetKey = 1;
        // Malformed sheets are expected to return 0 as well. A missing brace or a bad value costs
        // the rule or the declaration, not the parse.
        EXPECT_EQ(0, parser.Parse(input));
        auto frame = Frame(c.element);
        // The key list must name the sheet key given to the parser above, or the rule would not be
        // considered for the element.
        const EKStyle* style = fresh.styles.ComputeElementStyle({frame.get()}, {1});
        EXPECT_EQ(c.expected, Dump(style));
    }
}

TEST_F(StyleParser, Selectors)
{
    // The dump reads from the subject outwards, nearest ancestor first, and a step's combinator is
    // the one between it and the compound to its right. Thus "ul  li + a#x" gives a#x, then li
    // with '+', then ul with a blank. Id 0 stands where no element is named, as in "*.c" or "#i",
    // and id 1 where the name is not recognised, as in "xyz" or "a:hover".
    struct Case {
        const wchar_t* text;
        const char* expected;  // per selector: subject then ancestors "element name combinator"
    } cases[] = {
        {L"h1, h2", "[37 ][38 ]"},
        {L"div > p.note", "[64 .note|27  >]"},
        {L"div>p", "[64 |27  >]"},
        {L"ul  li + a#x", "[2 #x|53  +|90   ]"},
        {L"*.c, #i, .a.b", "[0 .c][0 #i][0 .a.b]"},
        {L"a:link, a:hover, q:link", "[2 ][1 ][1 ]"},
        {L"xyz, , p", "[1 ][64 ]"},
        {L"ol\tli", "[1 ]"},  // a tab is no separator
        {L"p:not(a, b), em", "[1 |1   ][30 ]"},  // commas in parentheses stay, spaces split
        // Attribute conditions, written {prefix|name match value}: filed
        // under "[" without a class or id; inside brackets '~', '>', '.' and
        // blanks separate nothing.
        {L"span[id='p1']", "[73 [{|id =p1}]"},
        {L"span[epub|type~=\"pagebreak\"]", "[73 [{epub|type ~pagebreak}]"},
        {L"[hidden], a[*|href]", "[0 [{|hidden }][2 [{*|href }]"},
        {L"a[href^=http].ext[title $= '.pdf' i]", "[2 .ext{|href ^http}{|title $.pdf}]"},
        {L"div[lang|=en] > p[title='a > b ~ c.d']", "[64 [{|title =a > b ~ c.d}|27 [{|lang |en} >]"},
        {L"p[=x], p[*='y']", "[64 ][64 ]"},  // no name, no condition
        // A first-line pseudo-element (written "::") ends the subject only.
        {L"p::first-line, P.x:FIRST-LINE, p::first-line em", "[64 ::][64 .x::][30 |1   ]"},
    };
    // Writes the conditions in source order. A condition that tests mere presence has no match
    // character, so [hidden] comes out as {|hidden } with nothing after the blank.
    const auto conditions = [](const std::vector<EKAttributeCondition>& list) {
        std::string out;
        for (const EKAttributeCondition& c : list)
            out += "{" + epubtest::Utf8(c.prefix) + "|" + epubtest::Utf8(c.name) + " " +
                   (c.match ? std::string(1, static_cast<char>(c.match == L'=' ? '=' : c.match)) : "") +
                   epubtest::Utf8(c.value) + "}";
        return out;
    };
    for (const Case& c : cases) {
        // The parser is given a pair of pointers into this string, so the string needs a name and
        // must outlive the call.
        const std::wstring text = c.text;
        std::vector<EKSelector> selectors;
        package.styleParser->ParseSelectors({text.data(), text.data() + text.size()}, selectors);
        std::string got;
        for (const EKSelector& s : selectors) {
            got += '[' + std::to_string(s.elementId) + " " + epubtest::Utf8(s.name) + conditions(s.attributes) +
                   (s.pseudo == kEKPseudoFirstLine ? "::" : "");
            // A blank follows the id and another precedes the combinator, even when the name
            // between them is empty. A descendant step therefore ends in three blanks, as in "|90
            // ", because its combinator is itself a blank.
            for (const EKSelectorStep& step : s.ancestors)
                got += '|' + std::to_string(step.elementId) + " " + epubtest::Utf8(step.name) +
                       conditions(step.attributes) + " " + std::string(1, static_cast<char>(step.combinator));
            got += "]";
        }
        EXPECT_EQ(c.expected, got) << epubtest::Utf8(text);
    }
}

TEST_F(StyleParser, AtRulesAndComments)
{
    struct Case {
        const wchar_t* css;
        const char* p;
        const char* h1;
    } cases[] = {
        {L"@charset \"utf-8\"; p{color:red} h1{color:blue}", "color=255,0,0", "color=0,0,255"},
        // Statements on lines of their own, as most books write them, keep
        // the rule that follows them.
        {L"\n@charset \"utf-8\";\np{color:red} h1{color:blue}", "color=255,0,0", "color=0,0,255"},
        {L"@charset \"UTF-8\";\n@namespace \"http://www.w3.org/1999/xhtml\";\n"
         L"@namespace epub \"http://www.idpf.org/2007/ops\";\n\np {color:red}",
         "color=255,0,0", ""},
        {L"/* head */\n\t@namespace x url(y);p{color:red}", "color=255,0,0", ""},
        {L"@namespace x url(y);p{color:red}", "color=255,0,0", ""},
        // An '@' inside a selector is an ordinary character: the selector
        // names no element and the statement's ';' makes it an error.
        {L"p @namespace x;h1{color:blue} p{color:red}", "color=255,0,0", ""},
        {L"@media print { p {color:red} } h1{color:blue}", "", "color=0,0,255"},
        {L"@page { margin: 1in } p{color:red}", "color=255,0,0", ""},
        {L"/* note */ p{color:red}", "color=255,0,0", ""},
        {L"p /* note */ {color:red} h1{color:blue}", "", "color=0,0,255"},
        {L"p{color:/**/red}", "color=255,0,0", ""},
        {L"p{color:red} /* unterminated h1{color:blue}", "color=255,0,0", ""},
        {L"/*/ p{color:red} */ h1{color:blue}", "", "color=0,0,255"},
        {L"; p{color:red} h1{color:blue}", "", "color=0,0,255"},
        {L"p{color:red}} h1{color:blue}", "color=255,0,0", "color=0,0,255"},
        {L"@ p{color:red}", "", ""},
        {L"p{color:red}@", "color=255,0,0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(epubtest::Utf8(std::wstring(c.css)));
        // No container is set here, as these sheets refer to no file that has to be found.
        EpubPackage fresh;
        CE2DPageStyleParser parser(&fresh);
        EKStyleParseInput input;
        input.text = c.css;
        input.sheetKey = 1;
        EXPECT_EQ(0, parser.Parse(input));
        auto p = Frame(L"p");
        auto h1 = Frame(L"h1");
        // Both elements are resolved against the same parsed sheet, so a rule lost to an error
        // shows next to the one that survived it.
        EXPECT_EQ(c.p, Dump(fresh.styles.ComputeElementStyle({p.get()}, {1})));
        EXPECT_EQ(c.h1, Dump(fresh.styles.ComputeElementStyle({h1.get()}, {1})));
    }
    // An input without text gets a code of its own instead of the 0 returned for text that merely
    // yields no rules. Null and empty text are treated alike.
    EKStyleParseInput none;
    EXPECT_EQ(kEKStyleNoText, package.styleParser->Parse(none));
    none.text = L"";
    EXPECT_EQ(kEKStyleNoText, package.styleParser->Parse(none));
}

TEST_F(StyleParser, ImportsJoinTheSheetsAndThePendingList)
{
    bool created = false;
    // The sheet is registered first because the parser hangs the imported sheets on it. The
    // created flag proves that it is new, so its import list starts empty.
    EKStyleSheet* sheet = package.styles.FindOrAddStyleSheet(CUnicodeString(L"OEBPS/styles/book.css"), &created);
    ASSERT_TRUE(created);
    std::vector<EKStyleSheet*> pending;
    // A statement ends at ';' or at a line break; white space may stand
    // before the next one.
    EXPECT_EQ(0, Parse(L"@import url(a.css);@import \"../b.css\"\n@import url(\"a.css\") screen;\n  "
                       L"@import 'c.css';p{color:red}",
                       1, &pending, sheet));
    std::vector<std::string> imports;
    for (const EKStyleSheet* s : sheet->imports)
        imports.push_back(epubtest::Utf8(s->path));
    // The list follows the statements and keeps repeats, so a.css stands in it twice, the second
    // time despite its "screen" condition. The single-quoted c.css adds no entry.
    EXPECT_EQ((std::vector<std::string>{"OEBPS/styles/a.css", "OEBPS/b.css", "OEBPS/styles/a.css"}), imports);
    // The pending list takes a sheet once, when it is first met: a.css and b.css, although there
    // are three imports. Loading from this list therefore does not read a.css twice.
    ASSERT_EQ(2u, pending.size());
    EXPECT_EQ(sheet->imports[0], pending[0]);
    // An imported sheet has a key of its own, which keeps its rules apart from those of the sheet
    // that imports it.
    EXPECT_NE(sheet->key, pending[0]->key);
    // The rule after the last import is still read, so the import statements do not swallow what
    // follows them.
    EXPECT_EQ("color=255,0,0", Dump(StyleOf(L"p")));

    // Without a pending list @import is ignored.
    EXPECT_EQ(0, Parse(L"@import url(z.css);", 1, nullptr, sheet));
    // The three are those of the first parse. The sheet is passed again, so it is the null list
    // alone that turns imports off.
    EXPECT_EQ(3u, sheet->imports.size());
}

TEST_F(StyleParser, FontFaceRegistersFacesWithTheBooksFiles)
{
    // The three faces differ in their source: a file in the book, a file that is absent, and no
    // source at all. The p rule then names the first two families, followed by a generic one.
    EXPECT_EQ(0, Parse(L"@font-face { font-family: \"Book Face\"; src: url(../fonts/a.ttf) }\n"
                       L"@font-face { font-family: Gone; font-weight: bold; src: url(../fonts/none.ttf) }\n"
                       L"@font-face { font-family: NoSource }\n"
                       L"p { font-family: \"Book Face\", Gone, serif }"));
    const EKFontFamily* book = package.styles.FindFamily(CUnicodeString(L"Book Face"));
    ASSERT_NE(nullptr, book);
    ASSERT_EQ(1u, book->faces.size());
    ASSERT_EQ(1u, book->faces[0]->files.size());
    EXPECT_EQ("OEBPS/fonts/a.ttf", epubtest::Utf8(book->faces[0]->files[0]->path));
    EXPECT_EQ(kEKResourceFont, book->faces[0]->files[0]->kind);
    EXPECT_TRUE(book->faces[0]->hasFiles);

    const EKFontFamily* gone = package.styles.FindFamily(CUnicodeString(L"Gone"));
    ASSERT_NE(nullptr, gone);
    // The rule for p asks for a normal weight, which the bold face does not meet, so a second face
    // joins the family.
    ASSERT_EQ(2u, gone->faces.size());  // the bold face of the rule and the plain one of p
    EXPECT_EQ(700, gone->faces[0]->fontWeight);
    EXPECT_TRUE(gone->faces[0]->files.empty());
    // A missing file must not leave a resource behind; the face stays registered with an empty
    // file list. The face without a src, checked next, does not even create its family.
    EXPECT_EQ(nullptr, package.FindResource(CUnicodeString(L"OEBPS/fonts/none.ttf")));
    EXPECT_EQ(nullptr, package.styles.FindFamily(CUnicodeString(L"NoSource")));

    // The rule after the faces keeps index 0: font-face rules are not counted.
    const EKStyle* p = StyleOf(L"p");
    // Stops the test here if the rule was lost, before the pointers are followed.
    ASSERT_TRUE(p && p->font);
    // There is one face per listed family, in the order of the list: Book Face, Gone, serif. A
    // generic family carries a nonzero code and a named one has 0.
    ASSERT_EQ(3u, p->font->faces.size());
    EXPECT_EQ(1, p->font->faces[2]->genericCode);
    EXPECT_EQ(0, p->font->faces[0]->genericCode);
}

// A face is found by the rules that name its family under another spelling:
// the quotes, either kind or none, and the ASCII case do not matter.
TEST_F(StyleParser, FontFaceFamiliesMatchWhateverTheQuotesAndCase)
{
    struct Case {
        const wchar_t* face;
        const wchar_t* rule;
    } cases[] = {
        {L"'Stix One'", L"'Stix One'"},
        {L"'STIX Two'", L"\"stix two\""},
        {L"\"Stix Three\"", L"STIX THREE"},
        {L"stix four", L"'Stix  Four'"},
    };
    // The cases share one package, so each takes the next key, from 2 to 5, and the style is asked
    // for under that key alone. The families do pile up, which is why each case uses a different
    // name.
    int64_t key = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(epubtest::Utf8(std::wstring(c.face) + L" / " + c.rule));
        ++key;
        ASSERT_EQ(0, Parse(std::wstring(L"@font-face { font-family: ") + c.face +
                               L"; src: url(../fonts/a.ttf) }\np { font-family: " + c.rule + L", serif }",
                           key));
        // The last row also shows that a run of blanks counts as one: 'Stix  Four' finds the face
        // declared as stix four.
        const EKStyle* p = StyleOf(L"p", {}, {key});
        ASSERT_TRUE(p && p->font);
        // The named family and serif make two faces. Had the spelling not matched, the first would
        // still be there but without a file, so the file check below is the one that decides.
        ASSERT_EQ(2u, p->font->faces.size());
        ASSERT_NE(nullptr, p->font->faces[0]);
        ASSERT_EQ(1u, p->font->faces[0]->files.size());
        EXPECT_EQ("OEBPS/fonts/a.ttf", epubtest::Utf8(p->font->faces[0]->files[0]->path));
    }
    // A family keeps the spelling it was first given, without its quotes.
    const EKFontFamily* two = package.styles.FindFamily(CUnicodeString(L"stix two"));
    // The second case declared the face as 'STIX Two' and its rule asked for "stix two". The
    // lookup ignores case, and the later spelling has not replaced the first.
    ASSERT_NE(nullptr, two);
    EXPECT_EQ("STIX Two", epubtest::Utf8(two->name));
}

TEST_F(StyleParser, BuiltInSheet)
{
    const CUnicodeString base(kEKDefaultSheetPath);
    EKStyleParseInput input;
    input.text = kEKDefaultStyleSheet;
    input.basePath = &base;
    // Key 0 is the built-in sheet's. The lookups below pass an empty key list and still get its
    // rules, so it applies without being named.
    input.sheetKey = 0;
    ASSERT_EQ(0, package.styleParser->Parse(input));
    struct Case {
        const wchar_t* element;
        const char* expected;
    } cases[] = {
        {L"body", "margin=T8px,R8px,B8px,L8px"},
        {L"p", "margin=T1.12em,R0,B1.12em,L0"},
        {L"ul", "margin=T1.12em,R0,B1.12em,L40px"},
        {L"h1", "weight=700 size=2em margin=T0.67em,R0,B0.67em,L0"},
        {L"a", "color=0,0,255 decoration=1"},
        {L"pre", "families=monospace ws=2"},
        {L"th", "weight=900 align=3 display=17"},
        {L"hr", "margin=T0.5em,R0,B0.5em,L0 bl=k1:1px:s9 bt=k1:1px:s9 br=k1:1px:s9 bb=k1:1px:s9"},
        {L"td", "display=17"},
        {L"table", "spacingH=2px spacingV=2px display=9"},
        {L"small", "size=0.8333333333em"},
        {L"span", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Dump(StyleOf(c.element, {}, {}))) << epubtest::Utf8(std::wstring(c.element));
}

TEST_F(StyleParser, RulesBeyondTheCapAreSkipped)
{
    std::wstring css;
    // The loop runs to the cap inclusive and so writes one rule too many: classes .c0 up to .c
    // followed by the cap itself.
    for (int32_t i = 0; i <= kEKMaxRulesPerSheet; ++i)
        css += L".c" + std::to_wstring(i) + L"{color:red}";
    // Going over the cap is no error; the surplus rule is dropped and the parse still returns 0.
    ASSERT_EQ(0, Parse(css));
    // Counting starts at 0, so the last rule kept has the number cap - 1. Both names are held in
    // variables because the calls below pass bare pointers into them.
    const std::wstring last = L".c" + std::to_wstring(kEKMaxRulesPerSheet - 1);
    const std::wstring beyond = L".c" + std::to_wstring(kEKMaxRulesPerSheet);
    EXPECT_EQ("color=255,0,0", Dump(StyleOf(L"p", {{last.c_str(), 2}})));
    // This compares addresses: an element that no rule matches gets the shared empty style, not a
    // new style with nothing set.
    EXPECT_EQ(GetEmptyStyle(), StyleOf(L"p", {{beyond.c_str(), 2}}));
}
