// The style registry: filing rules, the order in which matching rules
// combine into an element's style, merged styles of element stacks, and font
// families and faces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StyleDump.h"
#include "StyleTestSupport.h"

using epubtest::Dump;

namespace {

class StyleRegistry : public epubtest::StyleFixture {
protected:
    // A rule style that sets the text colour's red component.
    static std::unique_ptr<EKStyle> Red(int32_t red)
    {
        auto style = std::make_unique<EKStyle>();
        style->font = new EKStyleFont;
        style->font->color = EKColor{kEKColorRGB, 255, red, 0, 0};
        return style;
    }

    static std::vector<EKSelector> Select(int32_t elementId)
    {
        EKSelector selector;
        selector.elementId = elementId;
        return {selector};
    }
};

}  // namespace

TEST_F(StyleRegistry, RepeatedSelectorKeepsOneEntryWithLaterDeclarationsWinning)
{
    const int32_t p = ElementId(L"p");
    EXPECT_TRUE(package.styles.RegisterStyleRule(Red(1), Select(p), 1, 0));
    auto second = Red(2);
    second->font->fontWeight = 700;
    EXPECT_FALSE(package.styles.RegisterStyleRule(std::move(second), Select(p), 1, 1));
    // The same selector in another sheet is an entry of its own.
    EXPECT_TRUE(package.styles.RegisterStyleRule(Red(3), Select(p), 2, 0));
    EXPECT_FALSE(package.styles.RegisterStyleRule(nullptr, Select(p), 1, 2));

    EXPECT_EQ("weight=700 color=2,0,0", Dump(StyleOf(L"p", {}, {1})));
    // The later-listed sheet wins.
    EXPECT_EQ("weight=700 color=3,0,0", Dump(StyleOf(L"p", {}, {1, 2})));
    EXPECT_EQ("weight=700 color=2,0,0", Dump(StyleOf(L"p", {}, {2, 1})));
    // A sheet the chapter does not list does not apply; the built-in one
    // (key 0) always does.
    EXPECT_EQ("color=3,0,0", Dump(StyleOf(L"p", {}, {2})));
    EXPECT_EQ(GetEmptyStyle(), StyleOf(L"p", {}, {7}));
}

TEST_F(StyleRegistry, CascadeOrder)
{
    // Every rule sets the colour; the case says whose colour the element ends
    // with. Tokens: id in group 0, classes in group 2.
    ASSERT_EQ(0, Parse(L"p { color: #010000 }"
                       L"div p { color: #020000 }"
                       L".c { color: #030000 }"
                       L"p.c { color: #040000 }"
                       L"#i { color: #050000 }"
                       L"* { color: #060000; font-weight: bold }"
                       L"h1 + p { color: #070000 }"
                       L"div > em { color: #080000 }"
                       L"div ~ span { color: #090000 }"));
    auto div = Frame(L"div");
    auto body = Frame(L"body");
    auto plainP = Frame(L"p");
    auto classP = Frame(L"p", {{L".c", 2}});
    auto idClassP = Frame(L"p", {{L"#i", 0}, {L".c", 2}});
    auto classSpan = Frame(L"span", {{L".c", 2}});
    auto em = Frame(L"em");
    auto span = Frame(L"span");

    struct Case {
        const char* what;
        std::vector<EKElementFrame*> stack;
        int red;
    } cases[] = {
        {"an element rule beats the universal one", {body.get(), plainP.get()}, 1},
        {"ancestor steps outrank a later rule without", {div.get(), plainP.get()}, 2},
        {"the class pass beats the element pass", {div.get(), classP.get()}, 4},
        {"element-qualified beats unqualified", {body.get(), classP.get()}, 4},
        {"the class alone", {body.get(), classSpan.get()}, 3},
        {"id over class over element", {div.get(), idClassP.get()}, 5},
        {"'>' needs the parent", {div.get(), body.get(), em.get()}, 6},
        {"'>' with the parent", {div.get(), em.get()}, 8},
    };
    for (const Case& c : cases) {
        const EKStyle* style = StyleOf(c.stack);
        ASSERT_TRUE(style && style->font) << c.what;
        EXPECT_EQ(c.red, style->font->color.red) << c.what;
        EXPECT_EQ(700, style->font->fontWeight) << c.what;
    }

    // '+' matches only the sibling that closed last; '~' any earlier one.
    body->children.push_back(Frame(L"h1"));
    EXPECT_EQ(7, StyleOf({body.get(), plainP.get()})->font->color.red);
    body->children.push_back(Frame(L"div"));
    EXPECT_EQ(1, StyleOf({body.get(), plainP.get()})->font->color.red);
    EXPECT_EQ(9, StyleOf({body.get(), span.get()})->font->color.red);
    body->children.clear();
    EXPECT_EQ(6, StyleOf({body.get(), span.get()})->font->color.red);

    // Elements matched by the same rules share one computed style.
    auto other = Frame(L"p");
    EXPECT_EQ(StyleOf({div.get(), plainP.get()}), StyleOf({div.get(), other.get()}));
}

TEST_F(StyleRegistry, AttributeSelectorsMatchTheElementsAttributesAndWeighAsClasses)
{
    ASSERT_EQ(0, Parse(L"span { color: rgb(1,0,0) } span[id] { color: rgb(2,0,0) } "
                       L"span[title='a b'] { color: rgb(3,0,0) } span[title~=b] { color: rgb(4,0,0) } "
                       L"span[lang|=en] { color: rgb(5,0,0) } span[href^=http] { color: rgb(6,0,0) } "
                       L"span[href$='.pdf'] { color: rgb(7,0,0) } span[href*=example] { color: rgb(8,0,0) } "
                       L"span[epub|type~=pagebreak] { color: rgb(9,0,0) } span[*|role] { color: rgb(10,0,0) } "
                       L"div[class] > span.c { color: rgb(11,0,0) } .c { color: rgb(12,0,0) }"));
    // An element with attributes carries the token attribute rules are filed
    // under, in the group of its classes (as the chapter parser gives it).
    auto span = [](std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes, bool c = false) {
        auto frame = Frame(L"span");
        for (const auto& [name, value] : attributes)
            frame->attributes.emplace_back(CUnicodeString(name), CUnicodeString(value));
        if (c)
            frame->tokens.push_back({CUnicodeString(L".c"), 2});
        if (!frame->attributes.empty())
            frame->tokens.push_back({CUnicodeString(kEKAttributeToken), 2});
        return frame;
    };
    struct Case {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
        int32_t red;
    };
    const Case cases[] = {
        {{}, 1},
        {{{L"id", L"x"}}, 2},
        {{{L"title", L"a b"}}, 4},  // = and ~= both match; the later rule wins
        {{{L"title", L"ab"}}, 1},
        {{{L"lang", L"en"}}, 5},
        {{{L"lang", L"en-GB"}}, 5},
        {{{L"lang", L"eng"}}, 1},
        {{{L"href", L"http://x/a.pdf"}}, 7},
        {{{L"href", L"ftp://example/a"}}, 8},
        {{{L"href", L"http://x"}}, 6},
        {{{L"epub:type", L"x pagebreak"}}, 9},
        {{{L"type", L"pagebreak"}}, 1},     // the prefix is part of the match
        {{{L"ops:role", L"doc"}}, 10},      // any prefix
        {{{L"ID", L"y"}}, 2},               // names ignore case
    };
    for (const Case& c : cases) {
        auto frame = span(c.attributes);
        SCOPED_TRACE(frame->attributes.empty() ? std::string("none")
                                               : epubtest::Utf8(frame->attributes.front().first) + "=" +
                                                     epubtest::Utf8(frame->attributes.front().second));
        EXPECT_EQ(c.red, StyleOf({frame.get()})->font->color.red);
    }
    // Attribute rules weigh as class rules: span[id] beats .c, which comes
    // later but names no element; an ancestor's condition must hold.
    auto classed = span({{L"id", L"x"}}, true);
    EXPECT_EQ(2, StyleOf({classed.get()})->font->color.red);
    auto plain = span({}, true);
    EXPECT_EQ(12, StyleOf({plain.get()})->font->color.red);
    auto div = Frame(L"div");
    EXPECT_EQ(2, StyleOf({div.get(), classed.get()})->font->color.red);
    div->attributes.emplace_back(CUnicodeString(L"class"), CUnicodeString(L"box"));
    div->tokens.push_back({CUnicodeString(kEKAttributeToken), 2});
    EXPECT_EQ(11, StyleOf({div.get(), classed.get()})->font->color.red);
}

TEST_F(StyleRegistry, FirstLineRulesGiveAStyleOfTheirOwn)
{
    ASSERT_EQ(0, Parse(L"p { color: rgb(1,0,0) } p::first-line { color: rgb(2,0,0) } "
                       L".x:first-line { font-variant: small-caps }"));
    auto p = Frame(L"p");
    auto classed = Frame(L"p", {{CUnicodeString(L".x"), 2}});
    auto div = Frame(L"div");
    // The element's own style knows nothing of its first line's rules.
    EXPECT_EQ("color=1,0,0", Dump(StyleOf({p.get()})));
    EXPECT_EQ("color=1,0,0", Dump(StyleOf({classed.get()})));
    EXPECT_EQ("color=2,0,0", Dump(package.styles.ComputeFirstLineStyle({p.get()}, {1})));
    const EKStyle* both = package.styles.ComputeFirstLineStyle({classed.get()}, {1});
    ASSERT_TRUE(both && both->font);
    EXPECT_EQ(2, both->font->color.red);
    EXPECT_EQ(2, both->font->fontVariant);
    EXPECT_EQ(nullptr, package.styles.ComputeFirstLineStyle({div.get()}, {1}));
}

TEST_F(StyleRegistry, OneRuleGivesItsOwnStyleAndCombinatorsAreNotCompared)
{
    ASSERT_EQ(0, Parse(L"em { color: red } div > p { color: blue } div p { font-weight: bold }"));
    const EKStyle* em = StyleOf(L"em");
    ASSERT_NE(nullptr, em);
    EXPECT_EQ(1u, em->ruleSerials.size());
    EXPECT_EQ(em->serial, em->ruleSerials[0]);

    // "div p" merged into the entry of "div > p", whose matching follows
    // the combinator registered first.
    auto div = Frame(L"div");
    auto span = Frame(L"span");
    auto p = Frame(L"p");
    EXPECT_EQ("weight=700 color=0,0,255", Dump(StyleOf({div.get(), p.get()})));
    EXPECT_EQ(GetEmptyStyle(), StyleOf({div.get(), span.get(), p.get()}));
    EXPECT_EQ(GetEmptyStyle(), StyleOf(std::vector<EKElementFrame*>{}));
    EXPECT_EQ(GetEmptyStyle(), StyleOf(std::vector<EKElementFrame*>{nullptr}));
}

TEST_F(StyleRegistry, MergedStacks)
{
    ASSERT_EQ(0, Parse(L"div { font-size: 20px; color: red; margin: 3px } p { font-size: 150%; text-align: center }"));
    const EKStyle* div = StyleOf(L"div");
    const EKStyle* p = StyleOf(L"p");
    ASSERT_TRUE(div && p);

    EKStyle* merged = package.styles.MergeStyleStack({div->serial, p->serial}, 1, true);
    ASSERT_NE(nullptr, merged);
    // Font and text inherit outwards with the relative size resolved; the
    // margin is not inherited and comes from the default style.
    EXPECT_EQ(kEKUnitPx, merged->font->fontSize.unit);
    EXPECT_DOUBLE_EQ(30.0, merged->font->fontSize.value);
    EXPECT_EQ(255, merged->font->color.red);
    EXPECT_EQ(3, merged->text->textAlign);
    EXPECT_EQ(GetDefaultStyle()->margin, merged->margin);
    EXPECT_EQ(400, merged->font->fontWeight);

    EKStyle* again = package.styles.MergeStyleStack({div->serial, p->serial}, 4, true);
    EXPECT_EQ(merged, again);
    EXPECT_EQ(5, again->usage);
    EXPECT_NE(merged, package.styles.MergeStyleStack({div->serial, p->serial}, 1, false));

    // Only the default: equal to the kit's default style, sharing its records.
    const EKStyle* plain = package.styles.MergeStyleStack({}, 1, true);
    ASSERT_NE(nullptr, plain);
    const EKStyle* d = GetDefaultStyle();
    EXPECT_EQ(Dump(d), Dump(plain));
    EXPECT_EQ(d->font, plain->font);
    EXPECT_EQ(d->ruby, plain->ruby);

    EXPECT_EQ(nullptr, package.styles.MergeStyleStack({}, 1, false));
    EXPECT_EQ(nullptr, package.styles.MergeStyleStack({999999}, 1, false));
}

TEST_F(StyleRegistry, ARelativeLineHeightIsInheritedAsTheLengthItIsWhereDeclared)
{
    ASSERT_EQ(0, Parse(L"body { line-height: 1.33em } div.px { font-size: 20px; line-height: 120% } "
                       L"div.em { font-size: 2em; line-height: 1.5em } div.num { line-height: 1.5 } "
                       L"p { font-size: 1.5em } p.own { line-height: 2em } span { font-size: 10px }"));
    auto frame = [](const wchar_t* element, const wchar_t* name) {
        auto f = Frame(element);
        if (name)
            f->tokens.push_back({CUnicodeString(name), 2});
        return f;
    };
    struct Case {
        const wchar_t* outer;  // class of a div around the p, or a body
        const wchar_t* inner;  // class of the p, or null
        bool span;             // text in a span inside the p
        int32_t unit;
        double value;
    };
    const Case cases[] = {
        // Declared on an element of the reader's size: a factor of it.
        {nullptr, nullptr, false, kEKUnitDefaultSizeFactor, 1.33},
        // Of an element of 20 px: 24 px for every element inside.
        {L".px", nullptr, false, kEKUnitPx, 24},
        {L".px", nullptr, true, kEKUnitPx, 24},
        // Of an element of twice the reader's size: three times it.
        {L".em", nullptr, false, kEKUnitDefaultSizeFactor, 3},
        // A number and the element's own relative line height stay as they are.
        {L".num", nullptr, true, kEKUnitNumber, 1.5},
        {nullptr, L".own", false, kEKUnitEm, 2},
        // The element's own of 2 em at 1.5 times 20 px.
        {L".px", L".own", true, kEKUnitPx, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(epubtest::Utf8(std::wstring(c.outer ? c.outer : L"body")) + " " +
                     epubtest::Utf8(std::wstring(c.inner ? c.inner : L"p")) + (c.span ? " span" : ""));
        std::vector<int64_t> stack;
        auto outer = c.outer ? frame(L"div", c.outer) : frame(L"body", nullptr);
        auto inner = frame(L"p", c.inner);
        auto span = frame(L"span", nullptr);
        stack.push_back(StyleOf({outer.get()})->serial);
        stack.push_back(StyleOf({outer.get(), inner.get()})->serial);
        if (c.span)
            stack.push_back(StyleOf({outer.get(), inner.get(), span.get()})->serial);
        const EKStyle* merged = package.styles.MergeStyleStack(stack, 1, true);
        ASSERT_TRUE(merged && merged->font);
        EXPECT_EQ(c.unit, merged->font->lineHeight.unit);
        EXPECT_NEAR(c.value, merged->font->lineHeight.value, 1e-9);
    }
}

TEST_F(StyleRegistry, FontFacesBorrowFilesOnTheSameSideOfWeight600)
{
    ASSERT_EQ(0, Parse(L"@font-face { font-family: Odd; src: url(../fonts/a.ttf) }"
                       L"p { font-family: Odd, serif }"
                       L"b { font-family: Odd; font-weight: bold }"
                       L"em { font-family: Odd; font-weight: 500; font-style: italic }"));
    const EKStyle* p = StyleOf(L"p");
    ASSERT_TRUE(p && p->font);
    ASSERT_EQ(2u, p->font->faces.size());
    EXPECT_EQ("Odd", epubtest::Utf8(*p->font->faces[0]->familyName));
    EXPECT_EQ(0, p->font->faces[0]->genericCode);
    EXPECT_TRUE(p->font->faces[0]->hasFiles);  // the face of the @font-face rule itself
    EXPECT_EQ("serif", epubtest::Utf8(*p->font->faces[1]->familyName));
    EXPECT_EQ(1, p->font->faces[1]->genericCode);

    const EKFontFamily* odd = package.styles.FindFamily(CUnicodeString(L"Odd"));
    ASSERT_NE(nullptr, odd);
    ASSERT_EQ(3u, odd->faces.size());
    EXPECT_EQ(700, odd->faces[1]->fontWeight);
    EXPECT_TRUE(odd->faces[1]->files.empty());
    EXPECT_FALSE(odd->faces[1]->hasFiles);
    EXPECT_EQ(500, odd->faces[2]->fontWeight);
    ASSERT_EQ(1u, odd->faces[2]->files.size());
    EXPECT_TRUE(odd->faces[2]->hasFiles);
}
