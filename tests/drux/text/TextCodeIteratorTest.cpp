// The cursors over text codes: one unit's list, and a page content's walk
// that skips units of other kinds and texts without codes and hands out
// each code with its reference, matrix and text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PagesTestSupport.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextCodeIterator.h"

namespace {

// Builds text units in memory and drives both cursors the same way: call Next first, read the
// current code, stop when Next returns 0. MakeText keeps the codes in argument order, and UnitRef
// wraps a unit for placing in a page block. The walk test turns each visit into one string, so a
// single comparison checks order, skipping and the pairing of code with reference.
std::unique_ptr<CXPLText> MakeText(std::vector<const wchar_t*> codes)
{
    auto text = std::make_unique<CXPLText>();
    for (const wchar_t* chars : codes) {
        auto* code = new XPL_TEXTCODE();
        code->Text = chars;
        text->AppendTextCode(code);
    }
    return text;
}

// The default matrix is the identity, so a reference made without one shows as "@1" in the walk's
// strings.
CXPLGraphicRef* UnitRef(int64_t id, CXPLGraphicUnit* unit, __DK_MATRIX ctm = {1, 0, 0, 1, 0, 0})
{
    auto* ref = new CXPLGraphicRef();
    ref->ID = id;
    ref->Unit = unit;
    ref->CTM = ctm;
    return ref;
}

TEST(TextCodeCursor, AUnitsListYieldsEachCodeOnce)
{
    std::unique_ptr<CXPLText> text = MakeText({L"a", L"b"});
    CXPLTextCodeList list(text->TextCodes);
    // No code is current until the first Next.
    EXPECT_EQ(nullptr, list.Current());
    std::wstring seen;
    while (list.Next() != 0)
        seen += list.Current()->Text.GetBuffer();
    EXPECT_EQ(L"ab", seen);
    // At the end Next keeps returning 0 and Current is null again.
    EXPECT_EQ(0, list.Next());
    EXPECT_EQ(nullptr, list.Current());

    CXPLTextCodeList none(nullptr);
    EXPECT_EQ(0, none.Next());
}

TEST(TextCodeCursor, APageWalkVisitsTheCodesOfEveryTextInDrawingOrder)
{
    std::unique_ptr<CXPLText> first = MakeText({L"one", L"two"});
    std::unique_ptr<CXPLText> empty = MakeText({});
    std::unique_ptr<CXPLText> last = MakeText({L"three"});
    pagestest::TestGraphicUnit path(50, kXPLUnitPath);

    auto* outer = new CXPLPageBlock();
    auto* inner = new CXPLPageBlock();
    inner->Units = new std::vector<CXPLBaseUnit*>{UnitRef(13, last.get(), {2, 0, 0, 2, 5, 6})};
    // References 11, 12 and 14 yield nothing, so the walk must pass three in a row before it
    // enters the nested block.
    outer->Units = new std::vector<CXPLBaseUnit*>{UnitRef(10, first.get()), UnitRef(11, &path), UnitRef(12, empty.get()),
                                                  UnitRef(14, nullptr), inner};
    auto* layer = new CXPLLayer();
    layer->PageBlocks = new std::vector<CXPLPageBlock*>{outer};
    CXPLContent content;
    content.Layers = new std::vector<CXPLLayer*>{layer};

    CXPLTextCodeIterator walk(&content);
    std::vector<std::string> seen;
    while (walk.Next() != 0) {
        // Declared inside the loop, so a value left from the previous code cannot satisfy the
        // checks.
        CXPLBaseUnit* reference = nullptr;
        __DK_MATRIX matrix = {};
        CXPLText* text = nullptr;
        XPL_TEXTCODE* code = nullptr;
        walk.GetCurrent(&reference, &matrix, &text, &code);
        ASSERT_NE(nullptr, code);
        const std::wstring chars = code->Text.GetBuffer();
        // For the nested text this gives "13:three@2 last": ID 13, matrix a of 2, and the same
        // unit pointer as last.
        seen.push_back(std::to_string(reference->ID) + ":" + std::string(chars.begin(), chars.end()) + "@" +
                       std::to_string(int(matrix.a)) + (text == last.get() ? " last" : ""));
    }
    EXPECT_EQ((std::vector<std::string>{"10:one@1", "10:two@1", "13:three@2 last"}), seen);
    EXPECT_EQ(0, walk.Next());

    // A null content walks like an empty one.
    CXPLTextCodeIterator nothing(nullptr);
    EXPECT_EQ(0, nothing.Next());
}

}  // namespace
