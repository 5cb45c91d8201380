// The EPUB reflow strategy's layout and chapters: the percent table, the
// scale list, the parsed chapters, and the reader's settings as the kit's
// layout record, paragraph overrides, text colour and fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>

#include "EPubTestSupport.h"
#include "engines/epub/CMKEPubCatalog.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/book/EpubKit.h"
#include "render/FontManager.h"
#include "ui/Draw.h"

namespace {

using orvelepub::EPubWorld;

// The cast is unchecked: it holds only while the engine's book is a CEPKBook. The tests call this
// after Open has returned an engine, and use it to read back what the strategy wrote into the
// kit's book.
CEPKBook* EPubKitBook(const std::shared_ptr<CMKEPubEngine>& engine) {
    return static_cast<CEPKBook*>(engine->book());
}

// The font manager keeps names without regard to case.
bool EPubSameFontName(const wchar_t* expected, const wchar_t* actual) {
    // The null test comes first because wcscasecmp may not be given a null pointer; a font the
    // manager has no name for counts as a mismatch.
    return actual && wcscasecmp(expected, actual) == 0;
}

// Whether a chapter is parsed is judged by its content pointer, not by the strategy's own list, so
// the tests can check that the two agree. A null chapter counts as not parsed.
bool EPubChapterParsed(const std::shared_ptr<CMKEPubEngine>& engine, int32_t number) {
    auto* chapter = static_cast<CEPKChapter*>(engine->book()->GetChapter(number));
    return chapter && chapter->GetContent() != nullptr;
}

TEST(EPubStrategy, ThePercentTableAddsTheChaptersShares) {
    // Declared before the engine, so it is destroyed after it: the harness and the started kits
    // outlive the engine and its strategy.
    EPubWorld world;
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    auto strategy = engine->epubStrategy();
    // The entries are running totals, not shares: shares of 0.1, 0.3 and 0.6 give 0.1, 0.4 and
    // 1.0.
    EXPECT_EQ((CMKEPubPage::PercentTable{{1, 0.1f}, {2, 0.4f}, {3, 1.0f}}), *strategy->getPercentDic());
    EXPECT_EQ(3, strategy->nTotalNumber());
    struct Row {
        double fraction;
        int64_t chapter;
    } rows[] = {{0.1, 1}, {0.25, 2}, {1.0, 3}, {1.5, 3}};
    // A fraction belongs to the first chapter whose total reaches it: 0.1 is still chapter 1, and
    // 0.25 lies between 0.1 and 0.4, so it is chapter 2. Past the end, 1.5 gives the last chapter.
    for (const Row& row : rows) EXPECT_EQ(row.chapter, strategy->getChapterOfPercent(row.fraction)) << row.fraction;
    // The share must be exact to double precision. The difference of the table's floats, 0.4f -
    // 0.1f taken in double, is about 4e-9 too large and would fail here.
    EXPECT_DOUBLE_EQ(0.3, strategy->getSizePercentOfChapter(2));
    // Chapter numbers start at 1; numbers on either side of the book's three chapters have a share
    // of 0.
    EXPECT_EQ(0.0, strategy->getSizePercentOfChapter(0));
    EXPECT_EQ(0.0, strategy->getSizePercentOfChapter(4));
    // The engine hands the same table to its catalog.
    engine->createDocCatalog();
    auto catalog = std::dynamic_pointer_cast<CMKEPubCatalog>(engine->getDocCatalog());
    ASSERT_NE(nullptr, catalog);
    // This compares the pointers, so the catalog must hold the same table object and not an equal
    // copy.
    EXPECT_EQ(strategy->getPercentDic(), catalog->percentDic());
}

TEST(EPubStrategy, ScalesAreClampedAndSnappedToTheList) {
    EPubWorld world;
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    auto strategy = engine->epubStrategy();
    ASSERT_EQ(18u, strategy->scaleArray().size());
    struct Row {
        double asked, scale;
    } rows[] = {
        {5, 3.0},
        {0.2, 0.5},
        {1.12, static_cast<double>(1.1f)},
        {1.75, 2.0},  // halfway: the larger
        {0.9, static_cast<double>(0.8f)},  // there is no 0.9; the single-precision 0.8 lies nearer
        {0.55, 0.5},
        {1.25, static_cast<double>(1.25f)},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    const __DK_BOX box{20, 30, 770, 1364};
    // The comparisons are exact, which is why the rows spell 1.1 and 0.8 as widened floats: the
    // chosen scale is a single-precision list entry. NaN, which has no nearest entry, gives 1.0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        strategy->setLayoutParamWithScale(box, row.asked);
        EXPECT_EQ(row.scale, strategy->dScale());
        // The kit's layout record must get the snapped scale, not the one asked for.
        EXPECT_EQ(row.scale, EPubKitBook(engine)->GetLayoutParam().scale);
    }
    // The NaN row has left the strategy at 1.0, so the 1.1f here comes from the argument and not
    // from the current scale.
    EXPECT_EQ(static_cast<double>(1.1f), strategy->getCurrentReflowScale(1.1));
}

TEST(EPubStrategy, ParsedChaptersGoFirstInFirstOut) {
    EPubWorld world;
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto strategy = engine->epubStrategy();
    const plat::Size size{375, 667};
    for (int64_t chapter = 1; chapter <= 4; ++chapter) EXPECT_TRUE(strategy->setParsedChapterWithSize(chapter, size));
    // The list is newest first and holds three chapters, so parsing chapter 4 pushed out chapter 1
    // and dropped its content.
    EXPECT_EQ((std::vector<int64_t>{4, 3, 2}), strategy->chapterParsed());
    EXPECT_FALSE(EPubChapterParsed(engine, 1));
    EXPECT_TRUE(EPubChapterParsed(engine, 2));
    // Using chapter 2 again does not move it: chapter 5 releases it.
    EXPECT_TRUE(strategy->setParsedChapterWithSize(2, size));
    EXPECT_TRUE(strategy->setParsedChapterWithSize(5, size));
    // If use counted, the repeat would have moved 2 to the front and the list would now be 5, 2,
    // 4.
    EXPECT_EQ((std::vector<int64_t>{5, 4, 3}), strategy->chapterParsed());
    EXPECT_FALSE(EPubChapterParsed(engine, 2));
    // A chapter the book does not have releases nothing.
    EXPECT_FALSE(strategy->setParsedChapterWithSize(11, size));
    EXPECT_EQ((std::vector<int64_t>{5, 4, 3}), strategy->chapterParsed());
    EXPECT_TRUE(EPubChapterParsed(engine, 3));

    // Releasing from the middle closes the gap and keeps the order of the others.
    strategy->releaseChapter(4);
    EXPECT_EQ((std::vector<int64_t>{5, 3}), strategy->chapterParsed());
    EXPECT_FALSE(EPubChapterParsed(engine, 4));
    engine->cleanCacheData();
    EXPECT_TRUE(strategy->chapterParsed().empty());
    // All ten chapters of the book are checked, so content left behind by a chapter no longer in
    // the list would show up too.
    for (int32_t chapter = 1; chapter <= 10; ++chapter) EXPECT_FALSE(EPubChapterParsed(engine, chapter));
}

TEST(EPubStrategy, ThePaintBoxBecomesPageAndMarginsOnTheirOwnAxes) {
    EPubWorld world;
    auto setting = CMKSettingData::sharedSetting();
    // The box is in pixels, and this resolution decides what lengths they become in the layout
    // record.
    setting->setAppDPI(326);
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    engine->epubStrategy()->setLayoutParamWithScale(__DK_BOX{20, 30, 770, 1364}, 1.0);
    const __EKLAYOUTPARAM& layout = EPubKitBook(engine)->GetLayoutParam();
    // The page is the box without its margins, in millimetres: (770 - 20) / 326 * 25.4 = 58.44
    // across and (1364 - 30) / 326 * 25.4 = 103.94 down.
    EXPECT_NEAR(58.44, layout.portraitBox.x1 - layout.portraitBox.x0, 0.005);
    EXPECT_NEAR(103.94, layout.portraitBox.y1 - layout.portraitBox.y0, 0.005);
    // The box's offset is used on both sides of its axis: 20 / 326 * 25.4 = 1.56 left and right,
    // 30 / 326 * 25.4 = 2.34 top and bottom. Swapped axes would fail here.
    EXPECT_NEAR(1.56, layout.portraitMargins.left, 0.005);
    EXPECT_NEAR(1.56, layout.portraitMargins.right, 0.005);
    EXPECT_NEAR(2.34, layout.portraitMargins.top, 0.005);
    EXPECT_NEAR(2.34, layout.portraitMargins.bottom, 0.005);
    EXPECT_EQ(326u, layout.resolution);
    EXPECT_EQ(1, layout.marginRule);
    EXPECT_EQ(0, layout.orientation);
    EXPECT_EQ(10.0, layout.baseFontSize);
    EXPECT_EQ(2u, layout.layoutOption);
    // The two default fonts, by the names the settings give them.
    EXPECT_EQ(plat::Str(u"DefaultAnsiFontName"), engine->epubStrategy()->enFontName());
    EXPECT_EQ(plat::Str(u"DefaultGBKFontName"), engine->epubStrategy()->gbkFontName());
    CFontManager* manager = EpubKitGetFontManager();
    ASSERT_NE(nullptr, manager);
    // The names must reach the font manager as its defaults too, not just the strategy.
    EXPECT_TRUE(EPubSameFontName(L"DefaultAnsiFontName", manager->GetDefaultFontName(0)));
    EXPECT_TRUE(EPubSameFontName(L"DefaultGBKFontName", manager->GetDefaultFontName(134)));

    // The reader's hyphenation setting as the layout's code.
    struct Row {
        int32_t setting, code;
    } rows[] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}, {9, 1}, {-1, 1}};
    // The codes are not the setting's numbers: 1 becomes 2 and 2 becomes 3. Settings outside 0 to
    // 3 fall back to code 1, the same as setting 3. The layout is set again for each row because
    // that call carries the setting over.
    for (const Row& row : rows) {
        setting->setNHyphenationLanguage(row.setting);
        engine->epubStrategy()->setLayoutParamWithScale(__DK_BOX{20, 30, 770, 1364}, 1.0);
        EXPECT_EQ(row.code, EPubKitBook(engine)->GetLayoutParam().hyphenationLanguage) << row.setting;
    }
}

TEST(EPubStrategy, ParagraphOverridesCarryOnlyTheSettingsThatSaySomething) {
    EPubWorld world;
    auto setting = CMKSettingData::sharedSetting();
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    struct Row {
        double lineSpace, paraSpace, indent;
        int32_t align;
        int32_t overrides;
        double lineGap, spacing, firstLine;
        int32_t alignment;
    } rows[] = {
        // Everything set: the usual indent setting, 2, is no indent.
        {1.5, 0.8, 2, 1, kEKOverrideLineGap | kEKOverrideParagraphSpacing | kEKOverrideIndent | kEKOverrideAlignment,
         1.5, 0.8, 0.0, 3},
        // An indent setting of 0 (or less than 1) is an indent of 2 em;
        // spacing above 50 overrides nothing; an alignment outside 0 to 3
        // neither.
        {60, 51, 0, 5, kEKOverrideIndent, 1.0, 0.5, 2.0, 1},
        {1.0, 60, 0.5, 5, kEKOverrideLineGap | kEKOverrideIndent, 1.0, 0.5, 2.0, 1},
        // Every other setting is none, and still replaces the book's.
        {1.0, 60, 1, 3, kEKOverrideLineGap | kEKOverrideIndent | kEKOverrideAlignment, 1.0, 0.5, 0.0, 4},
        {1.0, 0.5, -1, 2, kEKOverrideLineGap | kEKOverrideParagraphSpacing | kEKOverrideIndent | kEKOverrideAlignment,
         1.0, 0.5, 0.0, 2},
    };
    // The alignment settings are renumbered: 1 becomes 3, 2 stays 2 and 3 becomes 4. Of the indent
    // settings, 0 and 0.5 give 2 em, while -1, 1 and 2 give none.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lineSpace);
        setting->setLineSpace(row.lineSpace);
        setting->setParaSpace(row.paraSpace);
        setting->setFirstLineIndent(row.indent);
        setting->setTextAlign(row.align);
        engine->epubStrategy()->updateCustomStyle();
        const __EKPARAGRAPHSTYLE& style = EPubKitBook(engine)->GetParagraphStyle();
        // The flags alone tell a setting from a default: a line space of 1.0 and a rejected one of
        // 60 both leave lineGap at 1.0, but only the first sets kEKOverrideLineGap. The indent
        // flag is set in every row.
        EXPECT_EQ(row.overrides, style.overrides);
        EXPECT_EQ(row.lineGap, style.lineGap);
        EXPECT_EQ(row.spacing, style.paragraphSpacing);
        EXPECT_EQ(row.firstLine, style.firstLineIndent);
        EXPECT_EQ(row.alignment, style.alignment);
        EXPECT_TRUE(style.spareHeadings);
        EXPECT_FALSE(style.joinBrokenParagraphs);
    }
}

TEST(EPubStrategy, TheTextColourIsForcedAsArgbAndClearedWithoutOne) {
    EPubWorld world;
    auto setting = CMKSettingData::sharedSetting();
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    struct Row {
        std::optional<plat::Color> colour;
        EKColorValue forced;
    } rows[] = {
        {plat::Color::rgba(1, 0, 0, 1), {2, 255, 255, 0, 0}},
        // A grey: red, green and blue alike.
        {plat::Color::white(0.5, 1), {2, 255, 127, 127, 127}},
        {plat::Color::rgba(0.2, 0.4, 0.6, 0.5), {2, 127, 51, 102, 153}},
        {std::nullopt, {0, 0, 0, 0, 0}},
    };
    // Components are scaled by 255 and cut, not rounded: 0.5 * 255 = 127.5 becomes 127. The row
    // without a colour comes last, when the book still holds the forced colour of the row before,
    // so it shows that the colour is cleared.
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        setting->setTextColor(rows[i].colour);
        engine->epubStrategy()->updateCustomStyle();
        const EKColorValue& forced = EPubKitBook(engine)->GetForcedTextColor();
        EXPECT_EQ(rows[i].forced.kind, forced.kind);
        // Without a forced colour only the kind has a meaning, so the components are not compared.
        if (forced.kind != 2) continue;
        EXPECT_EQ(rows[i].forced.alpha, forced.alpha);
        EXPECT_EQ(rows[i].forced.red, forced.red);
        EXPECT_EQ(rows[i].forced.green, forced.green);
        EXPECT_EQ(rows[i].forced.blue, forced.blue);
    }
}

TEST(EPubStrategy, AFontTheSettingsNameIsRegisteredOnceAndTheDefaultComesBack) {
    EPubWorld world;
    auto setting = CMKSettingData::sharedSetting();
    // Both paths are read before the settings change, so that the test has two font files to
    // register under a name of its own.
    const plat::Str serif = setting->defaultAnsiFontFilePath(), fallback = setting->defaultGBFontFilePath();
    auto engine = world.Open("engine-sizes.epub");
    ASSERT_NE(nullptr, engine);
    auto strategy = engine->epubStrategy();
    CFontManager* manager = EpubKitGetFontManager();
    ASSERT_NE(nullptr, manager);
    // Gives the file the manager holds for a name, or an empty string when it knows none, so that
    // a missing registration fails the comparison and shows in its message.
    auto registered = [&](const wchar_t* name) {
        CUnicodeString path;
        return manager->GetFontPath(name, path, nullptr) ? plat::str::toUtf8(
                                                               *CMKDocEngineBuilder::WCharArrayToNSString(path.GetBuffer()))
                                                         : std::string();
    };
    const __DK_BOX box{20, 30, 770, 1364};
    setting->setDefaultAnsiFontFileName(u"ReaderLatin");
    setting->setDefaultAnsiFontFilePath(serif);
    // Name and path are both set before this call, which reads the settings and registers the
    // font.
    strategy->setLayoutParamWithScale(box, 1.0);
    EXPECT_EQ(plat::Str(u"ReaderLatin"), strategy->enFontName());
    EXPECT_EQ(plat::str::toUtf8(serif), registered(L"ReaderLatin"));
    EXPECT_TRUE(EPubSameFontName(L"ReaderLatin", manager->GetDefaultFontName(0)));

    // Somebody else registers the name anew: the same settings do not
    // register it again.
    const std::u32string other = plat::str::toUtf32(fallback);
    // Each UTF-32 unit is copied into one wchar_t, which keeps every character only where wchar_t
    // has 32 bits.
    EpubKitRegisterFont(L"ReaderLatin", std::wstring(other.begin(), other.end()).c_str());
    strategy->setLayoutParamWithScale(box, 1.0);
    // The other file must still be there: a second registration would have put the serif path
    // back. This tells something only while the two default files differ.
    EXPECT_EQ(plat::str::toUtf8(fallback), registered(L"ReaderLatin"));

    // No name: the default's.
    setting->setDefaultAnsiFontFileName(plat::Str());
    strategy->setLayoutParamWithScale(box, 1.0);
    // The empty name decides alone: the path setting still points at the serif file, yet the
    // default's name returns in the strategy and in the manager.
    EXPECT_EQ(plat::Str(u"DefaultAnsiFontName"), strategy->enFontName());
    EXPECT_TRUE(EPubSameFontName(L"DefaultAnsiFontName", manager->GetDefaultFontName(0)));
}

}  // namespace
