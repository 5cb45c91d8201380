// Helpers of the layout tests: chapter content built element by element
// with styles made on the spot, and the layout harness started over a
// private resource folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EpubTestSupport.h"
#include "epub/css/EKStyle.h"
#include "epub/xhtml/EKChapterContent.h"
#include "support/EpubLayoutHarness.h"

namespace epubtest {

// The identifiers of "p" and "div" in the kit's element table, for content
// built by hand.
constexpr int32_t kElemP = 64;
constexpr int32_t kElemDiv = 27;

inline EKLength Px(double value) { return EKLength{kEKUnitPx, value}; }
// Layout pixels (96 to the inch) in a millimetre, for reading positions and
// page items back in pixels.
inline constexpr double kPixelsPerMillimetre = 96 / 25.4;

// Content elements with their styles, owned together.
class ContentBuilder {
public:
    EKStyle& NewStyle()
    {
        m_styles.push_back(std::make_unique<EKStyle>());
        return *m_styles.back();
    }
    EKContentElement& Add(uint32_t kind, int32_t code = 0, const EKStyle* style = nullptr,
                          const wchar_t* text = nullptr, uint32_t flags = 0)
    {
        auto element = std::make_unique<EKContentElement>();
        element->kind = kind;
        element->code = code;
        element->style = style;
        element->flags = flags;
        element->index = static_cast<uint32_t>(content.elements.size());
        if (text) {
            auto* run = new EKTextRun;
            run->text = text;
            element->data = run;
        }
        content.elements.push_back(std::move(element));
        return *content.elements.back();
    }
    std::vector<EKContentElement*> All() const
    {
        std::vector<EKContentElement*> all;
        for (const auto& element : content.elements)
            all.push_back(element.get());
        return all;
    }

    EKChapterContent content;

private:
    std::vector<std::unique_ptr<EKStyle>> m_styles;
};

// A style's sub-records, made when first asked for.
inline EKStyleFont& FontOf(EKStyle& style) { return *(style.font ? style.font : (style.font = new EKStyleFont)); }
inline EKStyleText& TextOf(EKStyle& style) { return *(style.text ? style.text : (style.text = new EKStyleText)); }
inline EKStyleBox& BoxOf(EKStyle& style) { return *(style.box ? style.box : (style.box = new EKStyleBox)); }
inline EKStyleEdges& MarginOf(EKStyle& style)
{
    return *(style.margin ? style.margin : (style.margin = new EKStyleEdges));
}
inline EKStyleBorder& BorderOf(EKStyle& style)
{
    return *(style.border ? style.border : (style.border = new EKStyleBorder));
}
inline EKStylePageBreak& PageBreakOf(EKStyle& style)
{
    return *(style.pageBreak ? style.pageBreak : (style.pageBreak = new EKStylePageBreak));
}
inline EKStyleList& ListOf(EKStyle& style) { return *(style.list ? style.list : (style.list = new EKStyleList)); }

// The kit started with the layout's fonts for one test.
class LayoutTestBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(harness.Started()); }

    ScratchFolder m_resources;
    LayoutHarness harness{m_resources.PathW().c_str()};
};

}  // namespace epubtest
