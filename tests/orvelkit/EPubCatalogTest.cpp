// The EPUB table of contents: the kit's outline from the navigation map or
// the guide with its cursors, and the SDK's entries, chapter titles and
// chapter of a fraction.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/epub/CMKEPubCatalog.h"
#include "epub/book/EKOutline.h"
#include "epub/book/EPKBook.h"

namespace {

using orvelepub::EPubWorld;

// A null pointer becomes "(null)", so a missing title shows up in a failed comparison as something
// other than an empty one.
std::string EPubOutlineText(const wchar_t* text) { return text ? plat::str::toUtf8(*CMKDocEngineBuilder::WCharArrayToNSString(text)) : "(null)"; }

// "title>chapter#anchor" of an entry, with its children's in brackets.
std::string EPubOutlineRow(IEPKOutlineElem* entry) {
    // Each entry must have a target, since its chapter is read at once. The anchor is optional and
    // adds its "#" part only when set: "Two>2#s2" is chapter 2 at anchor s2, "Three>3" has none.
    std::string row = EPubOutlineText(entry->GetTitle()) + ">" + std::to_string(entry->GetTarget()->chapter);
    if (entry->GetTarget()->anchor) row += '#' + EPubOutlineText(entry->GetTarget()->anchor);
    // HasChildren is expected to answer 0 even for "Two", which has a child, so children are
    // looked for with GetFirstChild and not by this answer.
    EXPECT_EQ(0, entry->HasChildren());
    if (IEPKOutlineElem* child = entry->GetFirstChild()) {
        row += "[";
        // The next child is asked of the parent, not of the child itself. Each child's row ends in
        // ";", which gives "[Two, inside>2;]" for a single one.
        for (; child; child = entry->GetNextChild(child)) row += EPubOutlineRow(child) + ";";
        row += "]";
    }
    return row;
}

std::vector<std::string> EPubOutlineRows(IEPKOutline* outline) {
    std::vector<std::string> rows;
    // GetNext takes the entry just visited and stays on the top level; deeper entries reach the
    // rows only through the recursion in EPubOutlineRow.
    for (IEPKOutlineElem* entry = outline->GetFirst(); entry; entry = outline->GetNext(entry))
        rows.push_back(EPubOutlineRow(entry));
    return rows;
}

TEST(EPubOutline, TheKitWalksTheNavigationMapOrElseTheGuide) {
    EPubWorld world;
    auto sized = world.Open("engine-sizes.epub");
    auto guided = world.Open("engine-guide.epub");
    ASSERT_TRUE(sized && guided);
    IEPKOutline* outline = sized->book()->GetOutline();
    IEPKOutline* guide = guided->book()->GetOutline();
    ASSERT_TRUE(outline && guide);
    // "Elsewhere" stays in the list although its target is chapter 0, which is no chapter of the
    // book.
    EXPECT_EQ((std::vector<std::string>{"One>1", "Two>2#s2[Two, inside>2;]", "Three>3", "Three again>3#s3",
                                        "Elsewhere>0"}),
              EPubOutlineRows(outline));
    EXPECT_EQ((std::vector<std::string>{"Cover>1", "Beginning>2#start", "Contents>3"}), EPubOutlineRows(guide));

    // Entries that are not top-level entries of the list have no next one,
    // and a walk goes on after them.
    IEPKOutlineElem* first = outline->GetFirst();
    IEPKOutlineElem* second = outline->GetNext(first);
    IEPKOutlineElem* child = second->GetFirstChild();
    // The guide's first entry is a top-level one, but of another outline; the child belongs to
    // this outline, but lies a level below. Neither may be followed.
    EXPECT_EQ(nullptr, outline->GetNext(guide->GetFirst()));
    EXPECT_EQ(nullptr, outline->GetNext(child));
    EXPECT_EQ(nullptr, outline->GetNext(nullptr));
    EXPECT_EQ(nullptr, second->GetNextChild(child));
    EXPECT_EQ(nullptr, second->GetNextChild(first));
    // Asked again after the refused calls, the same entry must still lead to the same next one.
    EXPECT_EQ(second, outline->GetNext(first));
    IEPKOutlineElem* last = first;
    while (IEPKOutlineElem* next = outline->GetNext(last)) last = next;
    EXPECT_EQ(nullptr, outline->GetNext(last));
}

TEST(EPubCatalog, EntriesCarryChapterAnchorAndChildrenAndTheLaterTitleWins) {
    EPubWorld world;
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    // The entries must be built before getOutline is asked for them. The work is done when this
    // call returns, so nothing waits here.
    engine->getOutlineInBackground();
    auto entries = engine->getOutline();
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(5u, entries->size());
    struct Row {
        const char16_t* title;
        int64_t chapter;
        const char16_t* tag;  // null: no "tag"
        size_t children;
    } rows[] = {
        {u"One", 1, nullptr, 0}, {u"Two", 2, u"s2", 1}, {u"Three", 3, nullptr, 0}, {u"Three again", 3, u"s3", 0},
        {u"Elsewhere", 0, nullptr, 0},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto entry = entries->at(i).dict();
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(plat::Str(rows[i].title), entry->get(kCMKCatalogTitle).toStr());
        EXPECT_EQ(rows[i].chapter, entry->get(kCMKCatalogChapter).toInt());
        // The page is 0 in each entry, and its key must be there too; has() is asked separately so
        // that the check does not rest on what a missing key reads as.
        EXPECT_EQ(0, entry->get(kCMKCatalogPage).toInt());
        EXPECT_TRUE(entry->has(kCMKCatalogPage));
        // An entry without an anchor has no tag key at all, rather than an empty tag.
        EXPECT_EQ(rows[i].tag != nullptr, entry->has(kCMKCatalogTag));
        if (rows[i].tag) { EXPECT_EQ(plat::Str(rows[i].tag), entry->get(kCMKCatalogTag).toStr()); }
        // The flag is expected to match in each entry, while the array of children exists only
        // where there is a child.
        EXPECT_EQ(rows[i].children > 0, entry->get(kCMKCatalogHasChild).toBool());
        EXPECT_EQ(rows[i].children > 0, entry->has(kCMKCatalogChildren));
        if (rows[i].children) { EXPECT_EQ(rows[i].children, entry->get(kCMKCatalogChildren).array()->size()); }
    }
    // A child replaces its parent's title, a later entry an earlier one; a
    // chapter outside the book has none.
    auto catalog = std::dynamic_pointer_cast<CMKEPubCatalog>(engine->getDocCatalog());
    ASSERT_NE(nullptr, catalog);
    EXPECT_EQ((std::map<int64_t, plat::Str>{{1, u"One"}, {2, u"Two, inside"}, {3, u"Three again"}}),
              catalog->titlesDictionary());
    // "Elsewhere" is an entry of chapter 0, yet its title must not be found under that number.
    EXPECT_EQ(std::nullopt, catalog->getCatalogTextByChapterIndex(0));
    // Converted once: the same entries again.
    EXPECT_EQ(entries, catalog->getOutline());
    EXPECT_EQ(entries, engine->getOutline());

    // The guide's references: three entries without children.
    auto guided = world.Open("engine-guide.epub");
    ASSERT_NE(nullptr, guided);
    guided->getOutlineInBackground();
    auto references = guided->getOutline();
    ASSERT_NE(nullptr, references);
    ASSERT_EQ(3u, references->size());
    for (const plat::Value& value : references->items()) {
        EXPECT_FALSE(value.dict()->get(kCMKCatalogHasChild).toBool());
        EXPECT_FALSE(value.dict()->has(kCMKCatalogChildren));
    }
    EXPECT_EQ(plat::Str(u"start"), references->at(1).dict()->get(kCMKCatalogTag).toStr());
}

TEST(EPubCatalog, TheChapterOfAFractionOfTheBook) {
    EPubWorld world;
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    engine->getOutlineInBackground();
    auto catalog = std::dynamic_pointer_cast<CMKEPubCatalog>(engine->getDocCatalog());
    ASSERT_NE(nullptr, catalog);
    // Shares 0.1, 0.3 and 0.6: a boundary belongs to the earlier chapter.
    struct Row {
        // The shares add up to chapter ends at 0.1, 0.4 and 1.0. So 0.25 is past the first end but
        // not the second and gives chapter 2. Values outside the range and NaN give the last
        // chapter, and that includes -0.5, which does not go to chapter 1.
        double fraction;
        int64_t chapter;
    } rows[] = {{0.0, 1},    {0.1, 1}, {0.1000001, 2}, {0.25, 2}, {0.4, 2},
                {0.4000001, 3}, {1.0, 3}, {1.5, 3},        {-0.5, 3}, {std::numeric_limits<double>::quiet_NaN(), 3}};
    // The catalog and the strategy must agree on each fraction.
    for (const Row& row : rows) {
        EXPECT_EQ(row.chapter, catalog->getChapterOfPercent(row.fraction)) << row.fraction;
        EXPECT_EQ(row.chapter, engine->epubStrategy()->getChapterOfPercent(row.fraction)) << row.fraction;
    }
    // The fraction is turned into a chapter first, then into that chapter's title: 0.25 is chapter
    // 2, whose title is its child entry's.
    EXPECT_EQ(plat::Str(u"Two, inside"), catalog->getCatalogTextByPercent(0.25));
    EXPECT_EQ(plat::Str(u"Three again"), engine->getCatalogTextByPercent(0.9));
    // Without a book: chapter 1 and no entries.
    CMKEPubCatalog bookless(nullptr, 3, nullptr);
    // The fallback differs from the one with a book: 0.7 gives the first chapter here, where an
    // unusable fraction above gave the last.
    EXPECT_EQ(1, bookless.getChapterOfPercent(0.7));
    EXPECT_EQ(nullptr, bookless.getOutline());
}

}  // namespace
