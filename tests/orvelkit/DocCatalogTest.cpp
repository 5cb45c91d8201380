// The catalog base: the page-title table a build assembles (later runs
// replace earlier ones where they meet), checked against a page-by-page
// model, and the lookups by fraction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "DocEngineTestSupport.h"

namespace {

TEST(DocCatalog, TitleRunsMatchAssigningPageByPage) {
    std::mt19937 random(56);
    for (int round = 0; round < 200; ++round) {
        const int64_t pages = 1 + static_cast<int64_t>(random() % 40);
        CMKCatalogTitles titles(pages);
        std::vector<int> model(static_cast<size_t>(pages) + 1, -1);
        std::vector<plat::Str> names;
        const int assignments = static_cast<int>(random() % 30);
        for (int i = 0; i < assignments; ++i) {
            // Runs reach before the first page and past the last one, and some
            // are empty (first after last).
            int64_t first = static_cast<int64_t>(random() % (pages + 6)) - 3;
            int64_t last = static_cast<int64_t>(random() % (pages + 6)) - 3;
            names.push_back(plat::str::fromUtf8('t' + std::to_string(i)));
            titles.assign(first, last, names.back());
            for (int64_t page = std::max<int64_t>(first, 1); page <= std::min(last, pages); ++page)
                model[static_cast<size_t>(page)] = i;
        }
        std::map<int64_t, plat::Str> expected;
        for (int64_t page = 1; page <= pages; ++page) {
            int index = model[static_cast<size_t>(page)];
            const plat::Str* title = titles.titleOfPage(page);
            if (index < 0) {
                EXPECT_EQ(nullptr, title) << round << " page " << page;
            } else {
                expected[page] = names[static_cast<size_t>(index)];
                ASSERT_NE(nullptr, title) << round << " page " << page;
                EXPECT_EQ(names[static_cast<size_t>(index)], *title) << round << " page " << page;
            }
        }
        EXPECT_EQ(expected, titles.toMap()) << round;
        EXPECT_EQ(expected.empty(), titles.empty()) << round;
        EXPECT_EQ(nullptr, titles.titleOfPage(0));
        EXPECT_EQ(nullptr, titles.titleOfPage(pages + 1));
    }
}

TEST(DocCatalog, ARunAsLongAsABookCostsOneEntry) {
    // A book claiming billions of pages: one run covers them, whatever its
    // length.
    const int64_t pages = 4000000000;
    CMKCatalogTitles titles(pages);
    titles.assign(1, pages, u"all");
    titles.assign(2000000000, 2000000000, u"one");
    titles.assign(-5, 0, u"none");
    ASSERT_NE(nullptr, titles.titleOfPage(pages));
    EXPECT_EQ(u"all", *titles.titleOfPage(pages));
    EXPECT_EQ(u"one", *titles.titleOfPage(2000000000));
    EXPECT_EQ(u"all", *titles.titleOfPage(1999999999));
    EXPECT_EQ(nullptr, titles.titleOfPage(0));
    CMKCatalogTitles none(std::numeric_limits<int64_t>::max());
    none.assign(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), u"x");
    EXPECT_EQ(u"x", *none.titleOfPage(std::numeric_limits<int64_t>::max() - 1));
}

TEST(DocCatalog, TheBaseLooksTitlesUpByFractionAndStopsItsBuild) {
    orveltest::OrvelTitledCatalog catalog(10);
    EXPECT_TRUE(catalog.arrayOfCatalog()->empty());
    EXPECT_FALSE(catalog.shouldStopOutline());
    catalog.publishTitles({{1, 10, u"all"}, {5, 5, u"five"}});
    struct Row {
        double fraction;
        std::optional<plat::Str> title;
    } rows[] = {
        {0.55, u"five"},  // page 5
        {0.1, u"all"},    // page 1
        {1.0, u"all"},    // page 10
        {0.05, std::nullopt},  // page 0
        {1.1, std::nullopt},   // page 11
        {-0.05, std::nullopt},  // truncated toward zero: page 0
        {std::nan(""), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {1e300, std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(row.title, catalog.getCatalogTextByPercent(row.fraction)) << row.fraction;
    // The base builds nothing: it stops and answers its entries.
    EXPECT_FALSE(catalog.didGeneratingCatalog());
    EXPECT_TRUE(catalog.getOutline()->empty());
    EXPECT_TRUE(catalog.shouldStopOutline());
    catalog.generateCatalogBegin();
    EXPECT_FALSE(catalog.shouldStopOutline());
}

}  // namespace
