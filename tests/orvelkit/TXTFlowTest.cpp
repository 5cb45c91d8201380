// The plain-text flow: pages drawn into page images (margins, ink, colours),
// search with context block by block, search-hit rectangles, the line hit
// test and words at a point.
#include <gtest/gtest.h>

#include <algorithm>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTFlow.h"
#include "TXTTestSupport.h"
#include "ui/Draw.h"

namespace {

using namespace txttest;

// A page image's pixel as 0xRRGGBB.
struct TxtImage {
    CMKDocEngineBuilder::PixelBuffer bytes;
    int64_t width = 0, height = 0;
    uint32_t rgb(int64_t x, int64_t y) const {
        const uint8_t* p = bytes.get() + (y * width + x) * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Pixels of the rectangle (pixels) that are not `colour`.
    int64_t other(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) const {
        int64_t count = 0;
        for (int64_t y = std::max<int64_t>(0, y0); y < std::min(y1, height); ++y)
            for (int64_t x = std::max<int64_t>(0, x0); x < std::min(x1, width); ++x) count += rgb(x, y) != colour;
        return count;
    }
};

TxtImage TxtDraw(CMKTXTEngine& engine, const TxtPageData& page) {
    TxtImage image;
    image.bytes = engine.getPageImageBytesToWidthToHeight(page, &image.width, &image.height);
    return image;
}

TEST(TXTFlow, PagesDrawInsideTheMarginsInTheSettingsColours) {
    TxtSession session;  // phone 375 x 667 at 2: margins 10 and 15 points
    auto setting = CMKSettingData::sharedSetting();
    setting->setBackgroundColor(plat::Color::rgba(1, 1, 0.8));
    setting->setTextColor(plat::Color::rgba(0.8, 0, 0));
    auto engine = session.Open(TxtFixture("river-gb18030.txt"));
    TxtPageData page = TxtNext(*engine, TxtNext(*engine, TxtPageAt(0)));
    TxtImage image = TxtDraw(*engine, page);
    ASSERT_TRUE(image.bytes);
    ASSERT_EQ(750, image.width);
    ASSERT_EQ(1334, image.height);
    const uint32_t paper = 0xFFFFCC;
    EXPECT_EQ(0, image.other(0, 0, 20, 1334, paper));      // left margin
    EXPECT_EQ(0, image.other(730, 0, 750, 1334, paper));   // right margin
    EXPECT_EQ(0, image.other(0, 0, 750, 30, paper));       // top margin
    EXPECT_EQ(0, image.other(0, 1304, 750, 1334, paper));  // bottom margin

    // Ink in the first line's box, in the text colour where it is solid.
    const __MP_LINEINFO& line = TxtPageOf(page)->lineInfoVec.front();
    auto x0 = static_cast<int64_t>(20 + line.dLeft), x1 = static_cast<int64_t>(20 + line.dRight);
    auto y0 = static_cast<int64_t>(30 + line.dBaseline - line.dAscent);
    auto y1 = static_cast<int64_t>(30 + line.dBaseline - line.dDescent);
    EXPECT_GT(image.other(x0, y0, x1, y1, paper), (x1 - x0) * (y1 - y0) / 20);
    int64_t solid = 0;
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) solid += image.rgb(x, y) == 0xCC0000;
    EXPECT_GT(solid, 100);

    // A page of line feeds draws the background only.
    auto feeds = session.Open(session.Book(std::string(40, '\n'), "feeds.txt"));
    TxtImage empty = TxtDraw(*feeds, TxtNext(*feeds, TxtPageAt(0)));
    ASSERT_TRUE(empty.bytes);
    EXPECT_EQ(0, empty.other(0, 0, 750, 1334, paper));
    // Anything but a laid-out plain-text page draws nothing.
    int64_t w = 0, h = 0;
    EXPECT_FALSE(engine->getPageImageBytesToWidthToHeight(TxtPageAt(0), &w, &h));
    EXPECT_TRUE(engine->getPageImage(page));
}

TEST(TXTFlow, ABadByteShowsAsAReplacementMarkInTheTextColour) {
    // The default Chinese font has no U+FFFD: the mark is drawn all the
    // same, in the text colour, over the box the layout gave it.
    TxtSession session;
    CMKSettingData::sharedSetting()->setBackgroundColor(plat::Color::rgba(1, 1, 1));
    CMKSettingData::sharedSetting()->setTextColor(plat::Color::rgba(0, 0, 0.6));
    std::string gb = plat::text::encode(u"河边的书店", "GB18030").bytes + "\x81 " +
                     plat::text::encode(u"开门了。\n", "GB18030").bytes;
    auto engine = session.Open(session.Book(gb));
    TxtPageData page = TxtNext(*engine, TxtPageAt(0));
    auto text = TxtPageOf(page);
    ASSERT_TRUE(text);
    auto mark = std::find_if(text->charInfoVec.begin(), text->charInfoVec.end(),
                             [](const __MP_CHARINFO& info) { return info.nChar == 0xFFFD; });
    ASSERT_NE(text->charInfoVec.end(), mark);
    auto next = mark + 1;
    ASSERT_NE(text->charInfoVec.end(), next);
    TxtImage image = TxtDraw(*engine, page);
    ASSERT_TRUE(image.bytes);
    const auto x0 = static_cast<int64_t>(20 + mark->dX), x1 = static_cast<int64_t>(20 + next->dX);
    const auto y1 = static_cast<int64_t>(30 + mark->dY), y0 = y1 - static_cast<int64_t>(engine->fontSize() * 0.7);
    ASSERT_GT(x1, x0);
    int64_t ink = 0;
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) ink += image.rgb(x, y) == 0x000099;
    EXPECT_GT(ink, (x1 - x0) * (y1 - y0) / 10);
}

// One search step from `offset`.
std::shared_ptr<plat::Dict> TxtSearchStep(CMKTXTEngine& engine, const plat::Str& sought, int64_t offset) {
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, sought);
    search->set(kCMKSearchOffset, offset);
    engine.searchingFor(search);
    return search;
}

std::vector<std::shared_ptr<plat::Dict>> TxtResults(const std::shared_ptr<plat::Dict>& search) {
    std::vector<std::shared_ptr<plat::Dict>> out;
    if (auto array = search->get(kCMKSearchResultsArray).array())
        for (const plat::Value& value : array->items()) out.push_back(value.dict());
    return out;
}

TEST(TXTFlowSearch, ResultsWithContextBlockByBlock) {
    TxtSession session;
    std::string gb = plat::text::encode(u"书店在河边。\n老周的书店很小，书店里有很多书。\n", "GB18030").bytes;
    auto engine = session.Open(session.Book(gb));
    auto step = TxtSearchStep(*engine, u"书店", 0);
    std::vector<std::shared_ptr<plat::Dict>> results = TxtResults(step);
    ASSERT_EQ(3u, results.size());
    EXPECT_EQ(static_cast<int64_t>(gb.size()), step->get(kCMKSearchOffset).toInt());
    EXPECT_TRUE(step->get(kCMKSearchIsEnd).toBool());
    int64_t last = -1;
    for (const auto& result : results) {
        EXPECT_GT(result->get(kCMKPosStartOffset).toInt(), last);
        last = result->get(kCMKPosStartOffset).toInt();
        EXPECT_EQ(u"书店", result->get(kCMKResultText).toStr());
        EXPECT_EQ(2, result->get(kCMKResultMatchLength).toInt());
    }
    // The second hit: three characters after a line feed, context without
    // "..." and from the line's start; without a page list the offset is
    // the context's. The third hit's context starts after the second hit.
    EXPECT_EQ(u"老周的书店很小，书店里有很多书。", results[1]->get(kCMKResultContentText).toStr());
    EXPECT_EQ(3, results[1]->get(kCMKResultMatchBegin).toInt());
    size_t lineStart = gb.find('\n') + 1;
    EXPECT_EQ(static_cast<int64_t>(lineStart), results[1]->get(kCMKPosStartOffset).toInt());
    EXPECT_FLOAT_EQ(static_cast<float>(lineStart) / gb.size(),
                    static_cast<float>(results[1]->get(kCMKPosPercent).toDouble()));
    EXPECT_EQ(u"很小，书店里有很多书。", results[2]->get(kCMKResultContentText).toStr());
    // With a page list, the hit's own offset.
    CMKSettingData::sharedSetting()->setPagesBreakInfo(std::make_shared<plat::Array>(plat::Array{int64_t(0)}));
    auto listed = TxtResults(TxtSearchStep(*engine, u"书店", 0));
    EXPECT_EQ(static_cast<int64_t>(lineStart + 6), listed[1]->get(kCMKPosStartOffset).toInt());
    // A step past the end says so, with no results.
    auto after = TxtSearchStep(*engine, u"书店", static_cast<int64_t>(gb.size()));
    EXPECT_TRUE(after->get(kCMKSearchIsEnd).toBool());
    EXPECT_TRUE(TxtResults(after).empty());
    // No title: nothing changes.
    auto untitled = plat::Dict::make();
    engine->searchingFor(untitled);
    EXPECT_TRUE(untitled->empty());
}

TEST(TXTFlowSearch, ALongLineGivesDotsAndAMatchAcrossBlocksIsFoundOnce) {
    TxtSession session;
    plat::Str line;
    for (int i = 0; i < 60; ++i) line += u"河边小镇";
    plat::Str text = line + u"旧书单" + line + u"\n";
    std::string gb = plat::text::encode(text, "GB18030").bytes;
    auto engine = session.Open(session.Book(gb));
    auto results = TxtResults(TxtSearchStep(*engine, u"旧书单", 0));
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(23, results[0]->get(kCMKResultMatchBegin).toInt());
    plat::Str context = results[0]->get(kCMKResultContentText).toStr();
    EXPECT_EQ(u"...", context.substr(0, 3));
    EXPECT_EQ(u"...", context.substr(context.size() - 3));
    EXPECT_EQ(u"旧书单", context.substr(23, 3));

    // A word placed across the end of the first block: found in the first
    // step, not again in the second.
    plat::Str filler;
    while (plat::text::encode(filler, "GB18030").bytes.size() + 2 < static_cast<size_t>(engine->pageBlockSize()) - 1)
        filler += u"字";
    std::string across = plat::text::encode(filler + u"书店 之后的文字\n", "GB18030").bytes;
    auto book = session.Open(session.Book(across, "across.txt"));
    int64_t offset = 0;
    size_t found = 0;
    int steps = 0;
    while (steps++ < 10) {
        auto step = TxtSearchStep(*book, u"书店 之后", offset);
        found += TxtResults(step).size();
        offset = step->get(kCMKSearchOffset).toInt();
        if (step->get(kCMKSearchIsEnd).toBool()) break;
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(1u, found);
}

TEST(TXTFlowSearch, RectanglesOfAHitOverTwoLines) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("river-gb18030.txt"));
    TxtPageData page = TxtNext(*engine, TxtPageAt(0));
    auto text = TxtPageOf(page);
    const __MP_LINEINFO& second = text->lineInfoVec[2];  // a line of the first paragraph
    // The sought text runs from the line's last two characters onto the next.
    size_t at = plat::str::utf16Index(text->pageContent, static_cast<size_t>(second.nStartPos + second.nCharCount - 2));
    plat::Str sought = text->pageContent.substr(at, 5);
    auto position = plat::Dict::make();
    position->set(kCMKResultText, sought);
    position->set(kCMKPosCurrent, std::static_pointer_cast<plat::Object>(page));
    auto rects = engine->getRectsfromPosition(position);
    ASSERT_TRUE(rects);
    ASSERT_EQ(2u, rects->size());
    plat::Rect first = rects->at(0).toRect(), next = rects->at(1).toRect();
    const __MP_LINEINFO& third = text->lineInfoVec[3];
    EXPECT_DOUBLE_EQ(CMKTXTFlow::viewX(text->charInfoVec[second.nFirstChar + second.nCharCount - 2].dX), first.origin.x);
    EXPECT_DOUBLE_EQ(CMKTXTFlow::viewX(second.dRight), first.maxX());
    EXPECT_DOUBLE_EQ(CMKTXTFlow::viewX(third.dLeft), next.origin.x);
    EXPECT_DOUBLE_EQ(CMKTXTFlow::viewX(text->charInfoVec[third.nFirstChar + 3].dX), next.maxX());
    EXPECT_DOUBLE_EQ(CMKTXTFlow::viewY(third.dBaseline - third.dAscent), next.origin.y);
    // Without a page under "Current": nothing.
    EXPECT_FALSE(engine->getRectsfromPosition(plat::Dict::make()));
}

// The view point of a character's middle.
plat::Point TxtMiddleOf(const CMKTXTPage& page, int64_t index) {
    const __MP_CHARINFO& info = page.charInfoVec[static_cast<size_t>(index)];
    double x = (info.box.X0 + info.box.X1) / 2, y = (info.box.Y0 + info.box.Y1) / 2;
    return {CMKTXTFlow::viewX(x), CMKTXTFlow::viewY(y)};
}

TEST(TXTFlowSelection, LinesBetweenTwoPointsSnapToABreakPosition) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("field-notes.txt"));
    TxtPageData page = TxtNext(*engine, TxtPageAt(0));
    auto text = TxtPageOf(page);
    // From inside "harbour" on one line to inside a word two lines down.
    size_t harbour = text->pageContent.find(u"harbour");
    ASSERT_NE(plat::Str::npos, harbour);
    auto startIndex = static_cast<int64_t>(harbour + 2);
    int64_t line = 0;
    while (!(text->lineInfoVec[line].nFirstChar + text->lineInfoVec[line].nCharCount > startIndex)) ++line;
    const __MP_LINEINFO& later = text->lineInfoVec[static_cast<size_t>(line + 2)];
    int64_t endIndex = later.nFirstChar + 2;
    while (text->charInfoVec[static_cast<size_t>(endIndex)].nChar == ' ') ++endIndex;
    auto selection = engine->hitTestByLineFromStartToEnd(page, TxtMiddleOf(*text, startIndex), TxtMiddleOf(*text, endIndex));
    ASSERT_TRUE(selection);
    EXPECT_EQ(3u, selection->textRectArray()->size());
    plat::Str selected = selection->strContent();
    EXPECT_EQ(u"rbour", selected.substr(0, 5));
    // It ends at the first space after the end point's word.
    size_t wordEnd = static_cast<size_t>(endIndex);
    while (text->charInfoVec[wordEnd].nChar != ' ') ++wordEnd;
    EXPECT_EQ(text->pageContent.substr(harbour + 2, wordEnd - harbour - 2), selected);

    // From the page's start, and to its end.
    auto fromStart = engine->selectTextFromPageStartToEnd(page, TxtMiddleOf(*text, startIndex));
    EXPECT_EQ(0u, text->pageContent.find(fromStart->strContent().substr(0, 10)));
    auto toEnd = engine->selectTextToPageEndFromStart(page, TxtMiddleOf(*text, startIndex));
    EXPECT_EQ(u"rbour", toEnd->strContent().substr(0, 5));
}

TEST(TXTFlowSelection, WordsAtAPoint) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("river-gb18030.txt"));
    // Page 3 holds "用 Lectra 阅读器看书".
    TxtPageData page = TxtNext(*engine, TxtNext(*engine, TxtNext(*engine, TxtPageAt(0))));
    auto text = TxtPageOf(page);
    size_t latin = text->pageContent.find(u"Lectra");
    ASSERT_NE(plat::Str::npos, latin);
    plat::Point start, end;
    auto word = engine->getWordByPoint(page, TxtMiddleOf(*text, static_cast<int64_t>(latin + 2)), &start, &end, false);
    ASSERT_TRUE(word);
    EXPECT_EQ(u"Lectra", word->strContent());
    ASSERT_EQ(1u, word->textRectArray()->size());
    plat::Rect rect = word->textRectArray()->at(0).toRect();
    EXPECT_DOUBLE_EQ(rect.origin.x + 1, start.x);
    EXPECT_DOUBLE_EQ(rect.maxX() - 1, end.x);

    // Chinese: the segmenter's word around the touched character.
    size_t reader = text->pageContent.find(u"阅读器看书");
    ASSERT_NE(plat::Str::npos, reader);
    auto chinese =
        engine->getWordByPoint(page, TxtMiddleOf(*text, static_cast<int64_t>(reader + 1)), &start, &end, false);
    ASSERT_TRUE(chinese);
    EXPECT_EQ(u"阅读器", chinese->strContent());

    // Everything on the page.
    auto all = engine->getWordByPoint(page, {0, 0}, &start, &end, true);
    ASSERT_TRUE(all);
    EXPECT_EQ(text->pageContent, all->strContent());
    auto inked = std::count_if(text->lineInfoVec.begin(), text->lineInfoVec.end(),
                               [](const __MP_LINEINFO& line) { return line.dRight > line.dLeft; });
    EXPECT_EQ(static_cast<size_t>(inked), all->textRectArray()->size());
    // A point on no line: nothing.
    EXPECT_FALSE(engine->getWordByPoint(page, {5, 5}, &start, &end, false));
}

}  // namespace
