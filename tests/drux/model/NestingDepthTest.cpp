// Page sets, outline entries and page blocks nested as deep as the reader
// allows load, number and free without trouble; one level more fails the
// part as a whole and leaves nothing behind.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPages.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLOutlineElem.h"

#include <string>

namespace {

using namespace modeltest;

// `levels` nested elements around the innermost text.
std::string Nest(int levels, const std::string& open, const std::string& close,
                 const std::string& inner)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

constexpr int kLimit = static_cast<int>(kXPLMaxParseDepth);

// Page sets below "Document", "Pages" and the top set, with one page at the
// bottom: `levels` nested sets put the page at depth levels + 4.
std::string DeepPageSets(int levels)
{
    const std::string sets =
        Nest(levels, "<PageSet Count=\"1\">", "</PageSet>", "<Page ID=\"4\" BaseLoc=\"Deep.xml\"/>");
    std::string text = DocumentWith("");
    const std::string top = "<Page ID=\"1\" BaseLoc=\"P1.xml\"/>";
    text.replace(text.find(top), top.size(), top + sets);
    return text;
}

// Entries below "Document" and "Outlines": `levels` entries end at depth
// levels + 2.
std::string DeepOutlines(int levels)
{
    return DocumentWith("", "", "",
                        "<Outlines>" +
                            Nest(levels, "<OutlineElem Title=\"T\">", "</OutlineElem>", "") +
                            "</Outlines>");
}

TEST(NestingDepth, PageSetsAndOutlinesAtTheLimitLoadAndOneMoreFailsThePart)
{
    {
        TestDocument test(kXPLVersion1_3);
        ASSERT_EQ(0, test.Load(DeepPageSets(kLimit - 4)));
        // Depth first: the top set's page, then the one at the bottom.
        ASSERT_EQ(2u, test.Document->Pages->GetPageCount());
        EXPECT_EQ(4, test.Document->Pages->GetPageID(2));
    }
    {
        TestDocument test(kXPLVersion1_3);
        EXPECT_NE(0, test.Load(DeepPageSets(kLimit - 3)));
        EXPECT_FALSE(test.Document->Loaded);
        EXPECT_EQ(nullptr, test.Document->Pages);
    }
    {
        TestDocument test(kXPLVersion1_3);
        ASSERT_EQ(0, test.Load(DeepOutlines(kLimit - 2)));
        const CXPLOutlineElem* entry = test.Document->Outlines;
        int depth = 0;
        while (entry->Children != nullptr && !entry->Children->empty()) {
            entry = entry->Children->front();
            ++depth;
        }
        EXPECT_EQ(kLimit - 2, depth);
    }
    {
        TestDocument test(kXPLVersion1_3);
        EXPECT_NE(0, test.Load(DeepOutlines(kLimit - 1)));
        EXPECT_EQ(nullptr, test.Document->Outlines);
    }
}

TEST(NestingDepth, PageBlocksAtTheLimitLoadAndOneMoreFailsThePart)
{
    // "Page", "Content", "Layer" and the outer block hold the nested ones.
    auto blocks = [](int levels) {
        return BlockWith(Nest(levels, "<PageBlock ID=\"2\">", "</PageBlock>",
                              "<PageObject ID=\"3\" BaseRef=\"4\"/>"));
    };
    TestDocument test(kXPLVersion1_3);
    int rc = -1;
    auto page = test.LoadPage(blocks(kLimit - 5), &rc);
    ASSERT_EQ(0, rc);
    const CXPLPageBlock* block = page->Content->Layers->front()->PageBlocks->front();
    int depth = 0;
    while (block->Units != nullptr && block->Units->front()->GetUnitKind() == kXPLUnitPageBlock) {
        block = static_cast<const CXPLPageBlock*>(block->Units->front());
        ++depth;
    }
    EXPECT_EQ(kLimit - 5, depth);
    EXPECT_EQ(3, block->Units->front()->ID);

    page = test.LoadPage(blocks(kLimit - 4), &rc);
    EXPECT_NE(0, rc);
}

}  // namespace
