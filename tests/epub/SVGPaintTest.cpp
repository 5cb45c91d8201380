// The paint of a drawing's shapes and text from its style elements and
// style attributes.
#include <gtest/gtest.h>

#include <string>

#include "epub/xhtml/SVGPaint.h"

namespace {

TEST(SVGPaint, RulesByElementThenClassThenTheStyleAttribute)
{
    EKSVGStyleRules rules;
    rules.Add(L"/* a comment { fill: gray } */ rect { fill: red; stroke: black } .a, circle.b { fill: blue }\n"
              L".b { stroke: green !important; font-size: 20px } g rect, #id, [x], .c.d { fill: white } "
              L"rect.a { fill: yellow }");
    struct Case {
        const wchar_t* element;
        const wchar_t* classes;
        const wchar_t* style;
        const wchar_t* fill;
        const wchar_t* stroke;
        const wchar_t* fontSize;
    };
    const Case cases[] = {
        {L"rect", nullptr, nullptr, L"red", L"black", L""},
        {L"RECT", L"x a", nullptr, L"yellow", L"black", L""},  // class rules after element rules
        {L"circle", L"b", nullptr, L"blue", L"green", L"20px"},
        {L"ellipse", L"b", nullptr, L"", L"green", L"20px"},
        {L"rect", L"a", L"fill: #00ff00; stroke:none", L"#00ff00", L"none", L""},  // the attribute last
        {L"text", L"c d", nullptr, L"", L"", L""},  // selectors of more than one compound are skipped
    };
    for (const Case& c : cases) {
        const EKSVGPaint paint = rules.Resolve(c.element, c.classes, c.style);
        EXPECT_EQ(c.fill, paint.fill) << c.element;
        EXPECT_EQ(c.stroke, paint.stroke) << c.element;
        EXPECT_EQ(c.fontSize, paint.fontSize) << c.element;
    }
    rules.Clear();
    EXPECT_EQ(L"", rules.Resolve(L"rect", nullptr, nullptr).fill);
}

}  // namespace
