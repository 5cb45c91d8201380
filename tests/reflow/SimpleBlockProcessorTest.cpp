// The simple block processor: paragraphs, blank lines, spacing, fonts,
// script hints, vertical boxes and counting, through the fixed-metric fake
// engine (size 10: Latin advance 5, East Asian 10, ascent 8, descent -2,
// line height 10), and whole pages with DejaVu Sans and WenQuanYi Zen Hei.
#include "reflow/BlockLayoutLibrary.h"
#include "reflow/TextServices.h"

#include "FakeFontEngine.h"
#include "ReflowTestSupport.h"
#include "SimpleLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace reflowtest;

namespace {

// Lets unique_ptr hand the processor back to DestroySimpleBlockProcessor, the counterpart of
// CreateSimpleBlockProcessor, instead of calling delete on the interface pointer.
struct ProcessorDeleter {
    void operator()(ISimpleBlockProcessor* processor) const { DestroySimpleBlockProcessor(processor); }
};
using ProcessorPtr = std::unique_ptr<ISimpleBlockProcessor, ProcessorDeleter>;

// A processor over a fake engine with fonts "wide" and "narrow" at size 10,
// aligned to the start.
struct FakeProcessor {
    // Must stay declared before processor: the constructor passes its address to
    // CreateSimpleBlockProcessor, and members are destroyed in reverse order, so the engine
    // outlives the processor that points to it.
    FakeFontEngine engine;
    ProcessorPtr processor;

    // With selectFonts false no font is selected at all, so a test can choose the fonts itself or
    // check that layout is refused. Otherwise script 1 gets "wide" and script 0 gets "narrow".
    explicit FakeProcessor(double width = 100, double height = 1000, bool selectFonts = true)
        : processor(CreateSimpleBlockProcessor({0, 0, width, height}, kVeskUnitPixel, 72, &engine)) {
        processor->SetAlignment(0);
        if (selectFonts) {
            processor->SetFontFile(1, L"wide", 10);
            processor->SetFontFile(0, L"narrow", 10);
        }
    }
    ISimpleBlockProcessor* operator->() { return processor.get(); }
    std::vector<SimpleLine> Lines() { return ReadLines(processor->GetLayoutEnumerator()); }
    std::vector<std::wstring> Texts() { return LineTexts(processor->GetLayoutEnumerator()); }
    // The characters consumed from the text, which is the amount a caller advances by before
    // laying out the next page. Unlike Lines and Texts, it needs an enumerator to exist.
    int32_t Count() { return processor->GetLayoutEnumerator()->GetCharCount(); }
};

TEST(SimpleBlockProcessor, BlankLinesAreKeptCollapsedOrDropped) {
    struct Case {
        int32_t mode;
        std::vector<std::wstring> lines;  // consumed blanks join the line before
        // Lines are 10 high and the ascent is 8, so the baseline of "b" is 10 times the lines
        // before it, plus 8: four lines give 48, two give 28, one gives 18.
        double lastBaseline;
    } cases[] = {
        {0, {L"a\n", L"\n", L"\n", L"\n", L"b"}, 48},
        {1, {L"a\n", L"\n\n\n", L"b"}, 28},
        {2, {L"a\n\n\n\n", L"b"}, 18},
    };
    for (const Case& c : cases) {
        FakeProcessor p;
        p->SetBlankLineMode(c.mode);
        EXPECT_EQ(1, p->LayoutText(L"a\n\n\n\nb", 0)) << c.mode;
        EXPECT_EQ(c.lines, p.Texts()) << c.mode;
        EXPECT_EQ(6, p.Count()) << c.mode;
        EXPECT_DOUBLE_EQ(c.lastBaseline, p.Lines().back().info.dBaseline) << c.mode;
    }
}

// Mode 0 takes all five characters and finishes with 1. The other modes stop after "a\n" and
// return 2, so the caller still has the three spaces to pass on.
TEST(SimpleBlockProcessor, BlanksEndingTheTextWaitUnderCollapsingModes) {
    struct Case {
        int32_t mode;
        int32_t result;
        int32_t count;
    } cases[] = {{0, 1, 5}, {1, 2, 2}, {2, 2, 2}};
    for (const Case& c : cases) {
        FakeProcessor p;
        p->SetBlankLineMode(c.mode);
        EXPECT_EQ(c.result, p->LayoutText(L"a\n   ", 0)) << c.mode;
        EXPECT_EQ(c.count, p.Count()) << c.mode << ": the trailing spaces are not consumed";
    }
}

TEST(SimpleBlockProcessor, ParagraphSpacingAndLineGapMoveTheNextParagraph) {
    struct Case {
        double paragraphSpacing;
        double lineGap;
        // A value of -1 leaves that setting without effect. Traced for the last case: bottom 10,
        // plus max(0.5, 3 - 1) = 2 lines of 10, plus 3 extents of 8, gives 10 + 20 + 24 = 54.
        double secondBaseline;
    } cases[] = {
        {-1, -1, 18},  // bottom 10 + extent 8
        {1.5, -1, 33}, // bottom 10 + 1.5 lines + ascent 8
        // Bottom 10 + 1 line, then the gap doubles the first extent too.
        {-1, 2, 36},
        {0.5, 3, 54},  // the larger of 0.5 and 3 - 1 lines, then 3 extents
    };
    for (const Case& c : cases) {
        FakeProcessor p;
        p->SetParagraphSpacing(c.paragraphSpacing);
        p->SetLineGap(c.lineGap);
        EXPECT_EQ(1, p->LayoutText(L"a\nb", 0));
        const auto lines = p.Lines();
        ASSERT_EQ(2u, lines.size());
        // The same in every case: neither the spacing nor the gap moves the first line of the box.
        EXPECT_DOUBLE_EQ(8, lines[0].info.dBaseline);
        EXPECT_DOUBLE_EQ(c.secondBaseline, lines[1].info.dBaseline)
            << c.paragraphSpacing << " " << c.lineGap;
    }
}

TEST(SimpleBlockProcessor, VerticalTextRunsAlongTheBoxHeightAndIsTurned) {
    FakeProcessor p(300, 500);
    p->SetWritingMode(kWritingVertical);
    // 60 ideographs of 10 need 600, more than the 500 of the box height, so 50 fit in the first
    // line and 10 go to the second.
    EXPECT_EQ(1, p->LayoutText(std::wstring(60, L'中').c_str(), 0));
    const auto lines = p.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(50u, lines[0].items.size()) << "broken at 500";
    EXPECT_EQ(10u, lines[1].items.size());
    MPLayoutTransform transform;
    p->GetLayoutEnumerator()->GetTransform(&transform);
    // Read in the usual order, this maps a layout point (x, y) to (300 - y, x): text runs down the
    // page, and each further line lies more to the left, starting from the right edge at 300.
    EXPECT_EQ((std::vector<double>{0, 1, -1, 0, 300, 0}),
              (std::vector<double>{transform.a, transform.b, transform.c, transform.d, transform.e,
                                   transform.f}));

    p->SetWritingMode(kWritingHorizontal);
    // Drops the vertical records first, so that the line read below comes from the horizontal
    // pass.
    p->GetLayoutEnumerator()->Clear();
    EXPECT_EQ(1, p->LayoutText(std::wstring(60, L'中').c_str(), 0));
    EXPECT_EQ(30u, p.Lines()[0].items.size()) << "broken at 300";
    p->GetLayoutEnumerator()->GetTransform(&transform);
    EXPECT_DOUBLE_EQ(0, transform.e);
}

TEST(SimpleBlockProcessor, TellsTheEngineWhichScriptsTheTextHolds) {
    struct Case {
        const wchar_t* text;
        bool detection;
        // The scripts combine as bits: 1 for the ASCII text, 2 for the Chinese, 1 + 2 = 3 for
        // both. With detection off the engine is told 0, whatever the text holds.
        int32_t hint;
    } cases[] = {
        {L"plain ASCII", true, 1},
        {L"中国。", true, 2},
        {L"a中", true, 3},
        {L"a中", false, 0},
    };
    for (const Case& c : cases) {
        FakeProcessor p;
        p->SetScriptDetection(c.detection);
        EXPECT_EQ(1, p->LayoutText(c.text, 0));
        EXPECT_EQ(c.hint, p.engine.scriptHint) << Utf8(c.text);
    }
}

TEST(SimpleBlockProcessor, AFontForOneScriptServesTheOtherUntilItHasItsOwn) {
    {
        FakeProcessor p(100, 1000, false);
        EXPECT_EQ(1, p->SetFont(1, L"Serif", 10));
        EXPECT_EQ(1, p->LayoutText(L"中a", 0)) << "the narrow font is the wide one";
    }
    {
        FakeProcessor p(100, 1000, false);
        EXPECT_EQ(1, p->SetFont(2, L"Serif", 10)) << "the engine's answer";
        EXPECT_EQ(4, p->LayoutText(L"中a", 0)) << "but no font is recorded";
        EXPECT_EQ(0, p->SetFontFile(2, L"serif.ttf", 10)) << "a file for no script gives 0";
    }
    {
        // Size -1 keeps 12: 'a' advances 6, the ideograph 12.
        FakeProcessor p(100, 1000, false);
        p->SetFontFile(1, L"wide", 12);
        p->SetFontFile(0, L"narrow", -1);
        EXPECT_EQ(1, p->LayoutText(L"a中", 0));
        const auto items = p.Lines()[0].items;
        EXPECT_DOUBLE_EQ(6, items[1].dX);
        // The ideograph starts where 'a' ends, at 6, and is 12 wide, so it ends at 18.
        EXPECT_DOUBLE_EQ(18, items[1].box.X1);
    }
    {
        FakeProcessor p(100, 1000, false);
        p->SetFontFile(1, L"wide", 12);
        p->SetFontFile(0, L"narrow", 8);
        EXPECT_EQ(1, p->LayoutText(L"a中", 0));
        // 'a' at size 8 advances 4; at the wide font's 12 it would advance 6.
        EXPECT_DOUBLE_EQ(4, p.Lines()[0].items[1].dX) << "the narrow font at its own size";
    }
}

TEST(SimpleBlockProcessor, AutomaticHyphenationFollowsTheGuessedLanguage) {
    const wchar_t* text = L"the reader notwithstanding incomprehensibilities";
    // Each call builds a fresh processor and destroys it on return, so the two runs share only the
    // library's state, and no processor is left when the library is released.
    auto lines = [&] {
        FakeProcessor p(120);
        p->SetHyphenation(kHyphenationAutomatic);
        p->SetAdjustThreshold(0.01);
        EXPECT_EQ(1, p->LayoutText(text, 0));
        return p.Texts();
    };
    // Without the library's language data every text counts as Chinese.
    EXPECT_EQ((std::vector<std::wstring>{L"the reader ", L"notwithstanding ", L"incomprehensibilities"}),
              lines());
    ASSERT_EQ(1, InitBlockLayoutLibrary(BundleFolder().c_str()));
    // A line of 120 holds 24 letters of 5. "the reader notwithstanding" needs 26, while "the
    // reader notwithstand-" takes exactly 24 with its hyphen.
    EXPECT_EQ((std::vector<std::wstring>{L"the reader notwithstand-", L"ing ", L"incomprehensibilities"}),
              lines());
    // Unloads the language data again, because the first expectation above holds only while the
    // library is not initialised.
    EXPECT_EQ(1, ReleaseBlockLayoutLibrary());
}

TEST(SimpleBlockProcessor, RefusesWithoutFontsTextOrRoom) {
    FakeProcessor fonts(100, 1000, false);
    EXPECT_EQ(4, fonts->LayoutText(L"a", 0));
    FakeProcessor p;
    EXPECT_EQ(4, p->LayoutText(nullptr, 0));
    EXPECT_EQ(4, p->LayoutText(L"", 0));
    // Zero width, then zero height: either one alone is enough for a refusal. The same processor
    // is used throughout, so the last call also shows that refusals do not stop it from laying out
    // later.
    p->SetRect({0, 0, 0, 100});
    EXPECT_EQ(4, p->LayoutText(L"a", 0));
    p->SetRect({0, 0, 100, 0});
    EXPECT_EQ(4, p->LayoutText(L"a", 0));
    p->SetRect({10, 20, 110, 120});
    EXPECT_EQ(1, p->LayoutText(L"a", 0)) << "only the extents count";
}

// Lays the text out page after page, as the plain-text reader does, and
// returns the characters consumed by each page.
std::vector<int32_t> Paginate(ISimpleBlockProcessor* processor, const std::wstring& text,
                              int32_t flags, std::wstring* recorded = nullptr) {
    std::vector<int32_t> pages;
    size_t done = 0;
    // The limit of 1000 pages ends the loop even if layout keeps returning tiny pages.
    while (done < text.size() && pages.size() < 1000) {
        // Can be null before the first layout, hence the check here and the second fetch after the
        // layout call.
        ISimpleBlockLayoutEnumerator* enumerator = processor->GetLayoutEnumerator();
        if (enumerator) enumerator->Clear();
        // Tells the processor whether this page opens a paragraph. A page that begins in the
        // middle of one must pass 0, or it would be treated as a new paragraph, which matters when
        // a first-line indent is set.
        const uint8_t starts = done == 0 || text[done - 1] == L'\n';
        const int32_t result = processor->LayoutTextContinued(text.c_str() + done, &starts, flags);
        enumerator = processor->GetLayoutEnumerator();
        EXPECT_TRUE(result == 1 || result == 2) << result;
        const int32_t count = enumerator->GetCharCount();
        if (recorded) {
            // Inserted hyphens are not in the source text, so they are left out to keep the
            // recorded string comparable with it.
            for (const __MP_CHARINFO& item : ReadItems(enumerator))
                if (!item.bHyphen) *recorded += static_cast<wchar_t>(item.nChar);
        }
        pages.push_back(count);
        // A page that consumes nothing would be laid out again from the same place without end.
        // Its count is already stored, so the caller sees it.
        if (count <= 0) break;
        done += static_cast<size_t>(count);
        if (result == 1) break;
    }
    return pages;
}

TEST(SimpleBlockProcessor, CountingFindsTheSamePagesAsLayingOut) {
    std::wstring text;
    for (int i = 0; i < 12; ++i)
        text += L"The quick brown fox jumps over the lazy dog.\n\n中文排版，标点“挤压”与（避头尾）。\n";
    // Two processors with equal settings, so that nothing from the laying-out run can reach the
    // counting run. The box takes six lines of 10.
    FakeProcessor laid(120, 60);
    FakeProcessor counted(120, 60);
    laid->SetBlankLineMode(1);
    counted->SetBlankLineMode(1);
    laid->SetFirstLineIndent(2);
    counted->SetFirstLineIndent(2);
    const auto pages = Paginate(laid.processor.get(), text, 0);
    // Makes sure the text really breaks across pages; a single page would compare equal too
    // easily.
    EXPECT_GT(pages.size(), 3u);
    // Flag 1 only counts. The whole vectors are compared, so each page break must agree and not
    // just the total.
    EXPECT_EQ(pages, Paginate(counted.processor.get(), text, 1));
}

TEST(SimpleBlockProcessor, PagesOfRealFontsHoldEveryCharacterOnce) {
    const char* cjkPath = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    struct stat info;
    if (::stat(kDejaVuSans, &info) != 0 || ::stat(cjkPath, &info) != 0)
        GTEST_SKIP() << "DejaVu Sans or WenQuanYi Zen Hei is not installed";
    setenv("LC_ALL", "C", 1);

    std::wstring text;
    for (int i = 0; i < 8; ++i) {
        text += L"Line breaking keeps words whole: http://example.com/a/long/path stays on one "
                L"line, and hyphenation splits only loose lines.\n";
        text += L"\t中文段落的首行缩进两个字，标点符号（括号、引号“如此”）不出现在行首。"
                L"混排English单词与数字2024。\n\n";
    }
    // Without an engine argument the processor uses its own, which loads real font files.
    ProcessorPtr processor(CreateSimpleBlockProcessor({0, 0, 300, 200}, kVeskUnitPixel, 72, nullptr));
    ASSERT_TRUE(processor);
    EXPECT_EQ(0, processor->SetFont(1, L"WenQuanYi Zen Hei", 14)) << "the own engine selects files only";
    // Asserted rather than expected, because layout is refused when no font is selected.
    ASSERT_EQ(1, processor->SetFontFile(1, Wide(cjkPath).c_str(), 14));
    ASSERT_EQ(1, processor->SetFontFile(0, Wide(kDejaVuSans).c_str(), 14));
    processor->SetFirstLineIndent(2);
    processor->SetLayoutFlags(kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation);

    std::wstring recorded;
    const auto pages = Paginate(processor.get(), text, 0, &recorded);
    EXPECT_GT(pages.size(), 4u);
    int32_t total = 0;
    for (int32_t count : pages) total += count;
    // The next page starts where the count of the last one ends, so the sum reaches the text's
    // length only if the pages cover it to the end.
    EXPECT_EQ(static_cast<int32_t>(text.size()), total);
    // Stricter than the total: tabs, spaces and the newlines of blank lines must also appear as
    // records, with nothing repeated at a page break.
    EXPECT_TRUE(recorded == text) << "every character recorded once, in order";
}

}  // namespace
