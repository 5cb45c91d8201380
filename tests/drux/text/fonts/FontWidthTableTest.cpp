// The glyph width table: its compact texts as read, the lookups with their
// defaults, the element's end step, the renaming of codes and the writer.
#include <gtest/gtest.h>

#include "../FontsTestSupport.h"
#include "drux/text/fonts/XPLFontWidthTable.h"

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace fontstest;

using WidthMap = std::map<int64_t, int32_t>;
using WidthRun = XPLWidthRanges::Run;

// Every code of a table with its value, one entry a code.
template <typename Value>
std::map<int64_t, Value> Expand(const CXPLCodeRanges<Value>& table)
{
    std::map<int64_t, Value> map;
    // Runs are expanded code by code, so the cost grows with the codes and not with the runs.
    // Tests over the full code range compare the runs directly instead.
    for (const auto& run : table.Runs())
        for (int64_t code = run.First; code <= run.Last; ++code)
            map.emplace(code, run.Value);
    return map;
}

// The width map a "Widths" text gives; nothing when the table is dropped.
std::optional<WidthMap> ParsedWidths(const std::wstring& text)
{
    CXPLFontWidthTable table;
    // The table takes over the allocated text and parses it on the first GetWidths call, so no
    // explicit parse step is needed here.
    table.WidthsText = new CUnicodeString(text.c_str());
    const XPLWidthRanges* widths = table.GetWidths();
    // A malformed text gives null and a valid text without widths gives an empty table. The two
    // have to stay apart, as callers compare against nullopt and against an empty map.
    if (widths == nullptr)
        return std::nullopt;
    return Expand(*widths);
}

WidthMap Range(int64_t first, int64_t last, int32_t width)
{
    // Both ends are included, as in the "first last width" form of the text: 40, 45 covers six
    // codes.
    WidthMap map;
    for (int64_t code = first; code <= last; ++code)
        map[code] = width;
    return map;
}

WidthMap Join(WidthMap a, const WidthMap& b)
{
    // insert leaves existing keys alone, so a code present in both maps keeps the value from the
    // first one, which is also the table's own rule.
    a.insert(b.begin(), b.end());
    return a;
}

std::string WriteTable(CXPLFontWidthTable& table)
{
    // The path can be empty because a width table names no parts that would have to be written
    // relative to a folder.
    const WrittenXML written = WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
        if (writer->StartElement(L"WidthTable", nullptr) != 0)
            return -1;
        const int rc = table.Write(writer);
        writer->EndElement(L"WidthTable", nullptr);
        return rc;
    });
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a string.
    EXPECT_EQ(0, written.Code);
    return written.Text;
}

TEST(FontWidthTable, WidthTextsGiveTheirMapsOrAreMalformed)
{
    struct Case {
        const wchar_t* Text;
        std::optional<WidthMap> Expected;
    };
    // A group is either a code with a list of widths or a first code, a last code and one width.
    // In [10 [100] 10 [200] 9 11 300 10 10 400], code 10 takes 100, the 200 is ignored, the range
    // 9 to 11 fills only 9 and 11 with 300, and the final 400 finds code 10 taken. One malformed
    // group drops the whole table, including the groups before it.
    const Case cases[] = {
        {L"[32 [250 300] 40 45 500]", Join(WidthMap{{32, 250}, {33, 300}}, Range(40, 45, 500))},
        // A code followed by nothing gives an empty map, which is kept.
        {L"[5]", WidthMap{}},
        {L"[5 3 100]", std::nullopt},
        // A code listed again keeps its first width, whichever form gave it.
        {L"[10 [100] 10 [200] 9 11 300 10 10 400]", WidthMap{{9, 300}, {10, 100}, {11, 300}}},
        // A list inside a list of widths is passed over and keeps its place.
        {L"[10 [100 [7] 300]]", WidthMap{{10, 100}, {12, 300}}},
        {L"[65 [-20]]", WidthMap{{65, -20}}},
        {L"\n[ 1\t[2]\r\n]", WidthMap{{1, 2}}},
        {L"[-1 [5]]", std::nullopt},
        {L"[1 -3 5]", std::nullopt},
        {L"[1 2 [5]]", std::nullopt},
        {L"[[1] [5]]", std::nullopt},
        {L"[7 []]", std::nullopt},
        {L"[]", std::nullopt},
        {L"no list", std::nullopt},
        {L"[1 [2", std::nullopt},
        // Codes end at 0x10FFFF: a group reaching beyond is malformed, so a
        // crafted range inserts nothing.
        {L"[0 2000000000 500]", std::nullopt},
        {L"[0 4000000000 500]", std::nullopt},
        {L"[1114110 [1 2 3]]", std::nullopt},
        {L"[1114110 [1 2]]", WidthMap{{1114110, 1}, {1114111, 2}}},
        {L"[1114111 1114111 9]", WidthMap{{1114111, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.Text));
        EXPECT_EQ(c.Expected, ParsedWidths(c.Text));
    }
}

TEST(FontWidthTable, OverlappingRangesKeepTheFirstWidthOfEveryCode)
{
    // Range i runs from i*1000 to i*1000 + 99999 with the width 500 + i, so neighbours overlap by
    // 99000 codes and a new range adds only its last thousand.
    std::wstring text = L"[";
    for (int i = 0; i < 50; ++i)
        text += std::to_wstring(i * 1000) + L" " + std::to_wstring(i * 1000 + 99999) + L" " +
                std::to_wstring(500 + i) + L" ";
    text += L"70000 [1] 60000 160000 2]";
    const std::optional<WidthMap> map = ParsedWidths(text);
    ASSERT_TRUE(map.has_value());
    // The fifty ranges together reach from 0 to 148999, and the last group extends this to 160000,
    // which makes 160001 codes with 0 included.
    EXPECT_EQ(160001u, map->size());
    EXPECT_EQ(500, map->at(1000));
    EXPECT_EQ(500, map->at(70000));
    // Range 0 ends at 99999 and range 1 at 100999, so 100500 gets 501. In the same way 148500 is
    // reached only by range 49, and 149000 only by the closing group.
    EXPECT_EQ(501, map->at(100500));
    EXPECT_EQ(549, map->at(148500));
    EXPECT_EQ(2, map->at(149000));
}

TEST(FontWidthTable, ARangeCostsOneRunHoweverManyCodesItNames)
{
    struct Case {
        const wchar_t* Text;
        std::vector<WidthRun> Runs;
    };
    const Case cases[] = {
        {L"[0 1114111 500]", {{0, 1114111, 500}}},
        // Later groups give nothing to codes an earlier group gave a width.
        {L"[0 1114111 500 10 20 7 65 [1 2]]", {{0, 1114111, 500}}},
        // An earlier group keeps its codes inside a later, wider range.
        {L"[10 20 7 65 [1 2] 0 1114111 500]",
         {{0, 9, 500}, {10, 20, 7}, {21, 64, 500}, {65, 65, 1}, {66, 66, 2}, {67, 1114111, 500}}},
        // Touching groups of one width become one run.
        {L"[0 9 3 10 [3 3] 12 1114111 3]", {{0, 1114111, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.Text));
        CXPLFontWidthTable table;
        table.WidthsText = new CUnicodeString(c.Text);
        const XPLWidthRanges* widths = table.GetWidths();
        ASSERT_NE(nullptr, widths);
        EXPECT_EQ(c.Runs, widths->Runs());
        // All four texts cover the whole code range, so the count is the same whether it is held
        // in one run or in six.
        EXPECT_EQ(kXPLWidthTableMaxCode + 1, widths->CodeCount());
        for (const WidthRun& run : c.Runs) {
            // At size 1000 the advance equals the stored width. Probing the two ends of a run is
            // enough to catch a wrong boundary without walking a million codes.
            EXPECT_DOUBLE_EQ(run.Value, table.GetAdvance(run.First, 1000));
            EXPECT_DOUBLE_EQ(run.Value, table.GetAdvance(run.Last, 1000));
        }
        // The first code beyond the limit lies in no run and gets the default width of 1000.
        EXPECT_DOUBLE_EQ(1000, table.GetAdvance(kXPLWidthTableMaxCode + 1, 1000));
    }

    // Taking a code out of a long run splits it; the writer and a second
    // read agree with the split table.
    CXPLFontWidthTable table;
    table.WidthsText = new CUnicodeString(L"[0 1114111 500]");
    // Code 0 already has a width and keeps it, so the move only takes 70000 out. The call still
    // answers true because the old code was found.
    EXPECT_TRUE(table.ReplaceCode(70000, 0));
    EXPECT_EQ((std::vector<WidthRun>{{0, 69999, 500}, {70001, 1114111, 500}}), table.GetWidths()->Runs());
    EXPECT_DOUBLE_EQ(1000, table.GetAdvance(70000, 1000));
    EXPECT_EQ("<WidthTable><Widths>[0 69999 500 70001 1114111 500 ]</Widths></WidthTable>", WriteTable(table));
    // A code given back its value joins the two runs again.
    EXPECT_TRUE(table.ReplaceCode(1114111, 70000));
    EXPECT_EQ((std::vector<WidthRun>{{0, 1114110, 500}}), table.GetWidths()->Runs());
}

TEST(FontWidthTable, RunsAgreeWithOneEntryPerCodeOverRandomGroupsAndMoves)
{
    // Overlapping ranges and lists over a few hundred codes, each checked
    // against a plain per-code map filled the same way (a code keeps its
    // first width), and then against the same codes moved in both.
    std::mt19937 random(20261217);
    for (int round = 0; round < 100; ++round) {
        std::wstring text = L"[";
        WidthMap expected;
        const int groups = 1 + int(random() % 12);
        for (int g = 0; g < groups; ++g) {
            const int64_t first = random() % 300;
            if (random() % 2 == 0) {
                const int64_t last = first + random() % 80;
                // Only four different widths are drawn, so touching groups often share one and the
                // joining of runs is exercised.
                const int32_t width = int32_t(random() % 4);
                text += std::to_wstring(first) + L" " + std::to_wstring(last) + L" " + std::to_wstring(width) + L" ";
                for (int64_t code = first; code <= last; ++code)
                    expected.emplace(code, width);
            } else {
                text += std::to_wstring(first) + L" [";
                const int values = 1 + int(random() % 8);
                for (int v = 0; v < values; ++v) {
                    const int32_t width = int32_t(random() % 4);
                    text += std::to_wstring(width) + L" ";
                    // emplace does nothing for a code that already has a width, which mirrors the
                    // table's rule. Assigning through the index operator would let the last group
                    // win and make the comparison wrong.
                    expected.emplace(first + v, width);
                }
                text += L"] ";
            }
        }
        text += L"]";
        SCOPED_TRACE(Narrow(text));
        CXPLFontWidthTable table;
        table.WidthsText = new CUnicodeString(text.c_str());
        ASSERT_NE(nullptr, table.GetWidths());
        EXPECT_EQ(expected, Expand(*table.GetWidths()));
        // Equal tables compare equal however they were built: here from one
        // run a code, given in reverse order.
        std::vector<WidthRun> single;
        for (auto it = expected.rbegin(); it != expected.rend(); ++it)
            single.push_back({it->first, it->first, it->second});
        // The constructor is given unsorted runs of single codes and has to sort and join them.
        // Without that, a comparison of the runs would call equal tables different.
        EXPECT_TRUE(XPLWidthRanges(std::move(single)) == *table.GetWidths());
        for (int move = 0; move < 20; ++move) {
            // The groups reach at most code 378, so drawing from 400 also picks codes that have no
            // entry, and the answer false is covered too.
            const int64_t from = random() % 400;
            const int64_t to = random() % 400;
            const auto found = expected.find(from);
            const bool had = found != expected.end();
            if (had) {
                const int32_t width = found->second;
                // The entry is erased before the new one is added. This matters when both codes
                // are equal: the entry is put back unchanged, while adding first and erasing
                // afterwards would lose it.
                expected.erase(found);
                expected.emplace(to, width);
            }
            EXPECT_EQ(had, table.ReplaceCode(from, to));
        }
        EXPECT_EQ(expected, Expand(*table.GetWidths()));
        // Touching runs of one width are always joined.
        const auto& runs = table.GetWidths()->Runs();
        for (size_t r = 1; r < runs.size(); ++r)
            EXPECT_FALSE(runs[r - 1].Last + 1 == runs[r].First && runs[r - 1].Value == runs[r].Value);
    }
}

TEST(FontWidthTable, VerticalTextsGiveTriples)
{
    using VMap = std::map<int64_t, XPLVerticalMetrics>;
    struct Case {
        const wchar_t* Text;
        std::optional<VMap> Expected;
    };
    // A triple is the vertical advance, the origin x and the origin y. An incomplete triple at the
    // end of a list is dropped, but a range with two numbers instead of three is malformed. A list
    // inside the list is malformed as well, whereas a width list passes over it.
    const Case cases[] = {
        {L"[100 [1000 500 -880 900 450 -800]]", VMap{{100, {1000, 500, -880}}, {101, {900, 450, -800}}}},
        // Numbers beyond the last whole triple are ignored.
        {L"[7 [1 2 3 4 5]]", VMap{{7, {1, 2, 3}}}},
        {L"[1 3 10 20 30]", VMap{{1, {10, 20, 30}}, {2, {10, 20, 30}}, {3, {10, 20, 30}}}},
        {L"[7 [1 [2] 3]]", std::nullopt},
        {L"[1 3 10 20]", std::nullopt},
        {L"[1 1114112 1 2 3]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.Text));
        CXPLFontWidthTable table;
        table.VMetricsText = new CUnicodeString(c.Text);
        const XPLVerticalRanges* vertical = table.GetVerticalMetrics();
        // An expected failure is checked as a null pointer and the loop moves on, because there is
        // no table to expand.
        if (!c.Expected.has_value()) {
            EXPECT_EQ(nullptr, vertical);
            continue;
        }
        ASSERT_NE(nullptr, vertical);
        EXPECT_EQ(*c.Expected, Expand(*vertical));
    }
}

TEST(FontWidthTable, LookupsScaleTheCodeOrTheDefaultsByTheSize)
{
    CXPLFontWidthTable table;
    // The table has neither a context nor texts, and the end step still succeeds with its built-in
    // defaults.
    EXPECT_EQ(0, table.OnElementEnd());
    EXPECT_DOUBLE_EQ(12.0, table.GetAdvance(65, 12));
    double advance = 0;
    double x = 0;
    double y = 0;
    // The defaults of 1000, 500 and -880 are scaled by size / 1000, so size 10 gives 10, 5 and
    // -8.8.
    table.GetVMetrics(65, &advance, &x, &y, 10);
    EXPECT_DOUBLE_EQ(10.0, advance);
    EXPECT_DOUBLE_EQ(5.0, x);
    EXPECT_DOUBLE_EQ(-8.8, y);

    CXPLFontWidthTable listed;
    listed.DefaultWidth = 600;
    listed.WidthsText = new CUnicodeString(L"[65 [250]]");
    listed.VMetricsText = new CUnicodeString(L"[65 [900 450 -800]]");
    EXPECT_EQ(0, listed.OnElementEnd());
    EXPECT_DOUBLE_EQ(3.0, listed.GetAdvance(65, 12));
    // Code 66 is not listed, so it falls back to the table's own default: 600 * 12 / 1000 = 7.2.
    // The listed code 65 gives 250 * 12 / 1000 = 3.
    EXPECT_DOUBLE_EQ(7.2, listed.GetAdvance(66, 12));
    listed.GetVMetrics(65, &advance, &x, &y, 10);
    EXPECT_DOUBLE_EQ(9.0, advance);
    EXPECT_DOUBLE_EQ(4.5, x);
    EXPECT_DOUBLE_EQ(-8.0, y);
}

TEST(FontWidthTable, ElementEndChecksTheDefaultsAndParsesAtOnceOnlyWhenValidating)
{
    CXPLFontWidthTable zero;
    zero.DefaultWidth = 0;
    // A default width has to be positive: zero and negative values are refused with the same code.
    EXPECT_EQ(1053, zero.OnElementEnd());
    CXPLFontWidthTable negative;
    negative.DefaultWidth = -5;
    EXPECT_EQ(1053, negative.OnElementEnd());

    // "[origin y, vertical advance]"; the origin x is half the width.
    CXPLFontWidthTable vertical;
    // The width is odd on purpose: 901 / 2 is truncated to 450.
    vertical.DefaultWidth = 901;
    vertical.DefaultVMetricsList = new DK_ARRAY();
    ASSERT_NE(nullptr, DK_ARRAY::ParseText(L"[-900 800]", vertical.DefaultVMetricsList));
    EXPECT_EQ(0, vertical.OnElementEnd());
    EXPECT_EQ(-900, vertical.DefaultOriginY);
    EXPECT_EQ(450, vertical.DefaultOriginX);
    EXPECT_EQ(800, vertical.DefaultVAdvance);
    // The end step moves the numbers into the plain fields and releases the list, so the list must
    // not be used after it.
    EXPECT_EQ(nullptr, vertical.DefaultVMetricsList);

    CXPLFontWidthTable flat;
    flat.DefaultVMetricsList = new DK_ARRAY();
    ASSERT_NE(nullptr, DK_ARRAY::ParseText(L"[-900 0]", flat.DefaultVMetricsList));
    // The second number is the vertical advance, and zero is refused for it just as it is for the
    // width.
    EXPECT_EQ(1053, flat.OnElementEnd());

    CXPLDocContext context{CUnicodeString(L"")};
    CXPLFontWidthTable lazy;
    lazy.Context = &context;
    lazy.WidthsText = new CUnicodeString(L"[1 [2]]");
    EXPECT_EQ(0, lazy.OnElementEnd());
    // The context does not validate, so the end step leaves the text unread, and a malformed one
    // would not be noticed until the first lookup.
    EXPECT_FALSE(lazy.WidthsParsed);
    // There is no vertical text, so nothing is left to parse and the mark is set at once.
    EXPECT_TRUE(lazy.VMetricsParsed);
    EXPECT_DOUBLE_EQ(2.0, lazy.GetAdvance(1, 1000));
    EXPECT_TRUE(lazy.WidthsParsed);
    EXPECT_EQ(nullptr, lazy.WidthsText);

    // The flag has to be set before the end step, which reads it to decide whether the texts are
    // parsed there.
    context.Validating = true;
    CXPLFontWidthTable eager;
    eager.Context = &context;
    eager.WidthsText = new CUnicodeString(L"[1 [2]]");
    eager.VMetricsText = new CUnicodeString(L"[1 [2 3 4]]");
    EXPECT_EQ(0, eager.OnElementEnd());
    EXPECT_TRUE(eager.WidthsParsed);
    EXPECT_TRUE(eager.VMetricsParsed);
    EXPECT_EQ(nullptr, eager.WidthsText);
    EXPECT_EQ(nullptr, eager.VMetricsText);
}

TEST(FontWidthTable, ReplaceCodeMovesEntriesWithoutOverwriting)
{
    CXPLFontWidthTable table;
    table.WidthsText = new CUnicodeString(L"[65 [100 200]]");
    table.VMetricsText = new CUnicodeString(L"[67 [1 2 3]]");
    EXPECT_TRUE(table.ReplaceCode(65, 70));
    EXPECT_EQ((WidthMap{{66, 200}, {70, 100}}), Expand(*table.GetWidths()));
    // An existing entry of the new code keeps its value.
    EXPECT_TRUE(table.ReplaceCode(70, 66));
    EXPECT_EQ((WidthMap{{66, 200}}), Expand(*table.GetWidths()));
    // Code 67 has an entry in the vertical table only. One match in either table is enough for
    // true, and false means that both lack the code.
    EXPECT_TRUE(table.ReplaceCode(67, 68));
    EXPECT_NE(nullptr, table.GetVerticalMetrics()->Find(68));
    EXPECT_FALSE(table.ReplaceCode(99, 100));
}

TEST(FontWidthTable, TheWriterGivesTheCompactTextsBack)
{
    CXPLFontWidthTable table;
    table.Widths = std::make_unique<XPLWidthRanges>(
        std::vector<WidthRun>{{10, 12, 500}, {13, 13, 600}, {14, 14, 700}, {20, 20, 300}});
    // The widths are set directly and not through a text, so the marks are set by hand to show
    // that there is nothing left to parse.
    table.WidthsParsed = true;
    table.VMetricsParsed = true;
    // A run of several codes is written as a range. Single codes that follow one another share a
    // list, so 13 and 14 become 13 [600 700], while 20 starts a new group because of the gap.
    EXPECT_EQ("<WidthTable><Widths>[10 12 500 13 [600 700] 20 [300] ]</Widths></WidthTable>", WriteTable(table));

    struct Case {
        const wchar_t* Text;
        const char* Written;
    };
    // Two equal neighbours are enough for a range: [1 [5 6 7 7]] becomes the list 1 [5 6] and the
    // range 3 4 7. A range in the middle closes the open list, and the codes after it start a new
    // one.
    const Case cases[] = {
        // Widths are written signed, so a negative one reads back the same.
        {L"[65 [-20 -20 7]]", "[65 66 -20 67 [7] ]"},
        {L"[5]", ""},
        {L"[1 [5 6 6 6 7]]", "[1 [5] 2 4 6 5 [7] ]"},
        {L"[1 [5 6 7 7]]", "[1 [5 6] 3 4 7 ]"},
        {L"[1 [5 5 6 7 8 8]]", "[1 2 5 3 [6 7] 5 6 8 ]"},
        {L"[0 99999 3]", "[0 99999 3 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.Text));
        CXPLFontWidthTable read;
        read.WidthsText = new CUnicodeString(c.Text);
        // The text has not been parsed at this point, so the writer has to do it first. Otherwise
        // the table would come out without its widths.
        const std::string written = WriteTable(read);
        EXPECT_EQ(std::string("<WidthTable><Widths>") + c.Written + "</Widths></WidthTable>", written);
        // What was written reads back to the same map.
        if (*c.Written != 0) {
            // The empty result is left out of this check, because an empty text is malformed when
            // read and would not give the empty map back.
            EXPECT_EQ(Expand(*read.GetWidths()), ParsedWidths(Wide(c.Written)));
        }
    }

    CXPLFontWidthTable vertical;
    vertical.DefaultWidth = 800;
    vertical.VMetricsText = new CUnicodeString(L"[100 [1000 500 -880 1000 500 -880 900 450 -800]]");
    // The width 800 is written because it differs from the default of 1000. Codes 100 and 101 have
    // equal triples and form a range, and 102 follows as a list. With no widths present, no Widths
    // element is written.
    EXPECT_EQ("<WidthTable DefaultWidth=\"800\"><VMetrics>[100 101 1000 500 -880 102 [900 450 -800] ]"
              "</VMetrics></WidthTable>",
              WriteTable(vertical));
    EXPECT_EQ(5, vertical.Write(nullptr));
}

TEST(FontWidthTable, TheDefaultVerticalListIsNotWrittenAfterTheElementEnds)
{
    CXPLFontWidthTable table;
    table.DefaultVMetricsList = new DK_ARRAY();
    ASSERT_NE(nullptr, DK_ARRAY::ParseText(L"[-900 800]", table.DefaultVMetricsList));
    table.DefaultVAdvance = 800;
    table.DefaultOriginY = -900;
    table.WidthsParsed = true;
    table.VMetricsParsed = true;
    // The attribute is written from the list object, which is still there because the element has
    // not ended yet.
    EXPECT_EQ("<WidthTable DefaultVMetrics=\"[-900 800]\"/>", WriteTable(table));
    EXPECT_EQ(0, table.OnElementEnd());
    // The end step has released the list, so the attribute disappears although the advance and the
    // origin stay in their fields and still serve lookups.
    EXPECT_EQ("<WidthTable/>", WriteTable(table));
    EXPECT_EQ(800, table.DefaultVAdvance);
}

}  // namespace
