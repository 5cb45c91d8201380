// The EPUB book: opening and closing with its codes, chapters by number,
// in-book links, the layout settings and their rejections, page geometry,
// fonts, the cover, and chapters that share a document or frame each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ChapterDump.h"
#include "EpubTestSupport.h"
#include "epub/book/EKKeptRecord.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKCallBack.h"
#include "epub/book/EPKChapter.h"
#include "epub/book/EpubKit.h"
#include "epub/render/EPKMPFontEngine.h"

using epubtest::Dump;
using epubtest::FixtureW;
using epubtest::ScratchFolder;

namespace {

// Each test runs between a start and a stop of the kit, with two scratch folders of its own, and
// holds one book at a time in m_book. The folders are members, so they outlast both the book and
// the kit's run.
class BookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, EpubKitInitialize(m_resources.PathW().c_str(), m_working.PathW().c_str()));
    }
    void TearDown() override
    {
        // The order matters: the book is destroyed while the kit is still running, and the kit
        // stops afterwards.
        m_book.reset();
        EpubKitTerminate();
    }

    // A second call destroys the book of the first one, so references and chapters taken from that
    // book must not be used any more.
    CEPKBook& MakeBook(const char* fixture)
    {
        // EXPECT is used because GoogleTest's ASSERT macros need a function that returns void.
        m_book.reset(static_cast<CEPKBook*>(EpubKitCreateBook(FixtureW(fixture).c_str())));
        EXPECT_TRUE(m_book);
        return *m_book;
    }

    // Chapters are numbered from 1. For a number outside the book GetChapter returns null, and the
    // cast keeps it null.
    static CEPKChapter* ChapterOf(CEPKBook& book, int32_t n) { return static_cast<CEPKChapter*>(book.GetChapter(n)); }

    ScratchFolder m_resources;
    ScratchFolder m_working;
    std::unique_ptr<CEPKBook> m_book;
};

TEST_F(BookTest, OpeningTwiceRebuildsChapters)
{
    CEPKBook& book = MakeBook("chapters.epub");
    // Before the book is opened even a valid number finds no chapter.
    EXPECT_EQ(nullptr, book.GetChapter(1));
    EXPECT_EQ(0, book.GetChapterCount());
    ASSERT_EQ(0, book.Open());
    EXPECT_EQ(kEPKBookOpen, book.GetState());
    ASSERT_EQ(19, book.GetChapterCount());
    EXPECT_EQ(nullptr, book.GetChapter(0));
    EXPECT_EQ(nullptr, book.GetChapter(20));
    EXPECT_NE(nullptr, book.GetChapter(19));
    ASSERT_TRUE(book.GetMetadata());
    EXPECT_EQ("Chapters", epubtest::Utf8(*book.GetMetadata()->Get(kEKMetaTitle)));
    // Gives chapter 2 parsed content, so that the check after the second opening has something
    // that must have gone.
    ASSERT_EQ(0, ChapterOf(book, 2)->EnsureParsed());

    // Opening again replaces the chapter objects. A chapter pointer from before is stale, which is
    // why chapter 2 is fetched by number once more below.
    ASSERT_EQ(0, book.OpenTimed());
    EXPECT_EQ(19, book.GetChapterCount());
    // The new chapters hold no content of the old package.
    EXPECT_EQ(nullptr, ChapterOf(book, 2)->GetContent());
    EXPECT_NE(nullptr, book.GetOutline());
    const EKBookTimes* times = book.GetTimes();
    EXPECT_EQ(0.0, times->open + times->parse + times->layout + times->spare);

    EXPECT_EQ(0, book.ComputeChapterSizes());
    EXPECT_GT(book.GetTotalSize(), 0);
    EXPECT_GT(ChapterOf(book, 2)->GetSize(), 0);
}

TEST_F(BookTest, OpenFailures)
{
    CEPKBook& empty = MakeBook("empty-spine.epub");
    EXPECT_EQ(kEPKBookNoChapters, empty.Open());
    EXPECT_EQ(kEPKBookFailed, empty.GetState());
    EXPECT_EQ(0, empty.GetChapterCount());
    EXPECT_EQ(nullptr, empty.GetMetadata());

    // A local book, independent of m_book. A missing path gives the same code as the missing
    // resource folder further down.
    CEPKBook nameless(nullptr);
    EXPECT_EQ(kEPKBookNoPath, nameless.Open());

    // Once the kit has stopped it has no resource folder.
    CEPKBook& book = MakeBook("chapters.epub");
    // Stops the kit under a book that exists already. The book looks for the resource folder when
    // it is opened, not when it is created, so Open fails here and works after the restart.
    EpubKitTerminate();
    EXPECT_EQ(kEPKBookNoPath, book.Open());
    EXPECT_EQ(kEPKBookFailed, book.GetState());
    // The working folder may be null: opening succeeds without it. This start also gives TearDown
    // a running kit to stop.
    ASSERT_EQ(0, EpubKitInitialize(m_resources.PathW().c_str(), nullptr));
    // A failed book opens later.
    EXPECT_EQ(0, book.Open());
}

TEST_F(BookTest, LinkChapters)
{
    CEPKBook& book = MakeBook("chapters.epub");
    struct Case {
        const wchar_t* link;
        int rc;
        int32_t chapter;
    };
    // The number follows C's integer notation: 0x1A is 16 + 10 = 26, 010 is octal 8, and reading
    // ends at the '#'. Negative or absent numbers give 0. The book is not open here, so a number
    // is not measured against the 19 chapters and 26 passes.
    const Case cases[] = {
        {L"ePub2DRUX://12#note3", 0, 12},
        {L"ePub2DRUX://0x1A", 0, 26},
        {L"ePub2DRUX://-3", 0, 0},
        {L"ePub2DRUX://010", 0, 8},
        {L"ePub2DRUX://", 0, 0},
        {L"OEBPS/text/ids.xhtml", kEPKBookNotALink, 0},
        {nullptr, kEPKBookNotALink, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 to show that the output is set to 0 even when the string is refused as a
        // link.
        int32_t chapter = -1;
        // The null link needs its own text, as a std::wstring cannot be built from a null pointer.
        EXPECT_EQ(c.rc, book.GetLinkChapter(c.link, &chapter)) << (c.link ? epubtest::Utf8(std::wstring(c.link)) : "null");
        EXPECT_EQ(c.chapter, chapter);
    }
}

TEST_F(BookTest, ScaleAndLayoutSettings)
{
    CEPKBook& book = MakeBook("chapters.epub");
    EXPECT_EQ(0, book.SetScale(1, 1.25));
    EXPECT_EQ(0, book.SetScale(1, 1.25));
    // Mode 1 multiplies the current scale: 1.25 * 1.25 = 1.5625. Mode 0 sets it, so the 2.0 below
    // is stored as it is and does not become 3.125.
    EXPECT_DOUBLE_EQ(1.5625, book.GetLayoutParam().scale);
    EXPECT_EQ(kEPKBookBadArgument, book.SetScale(0, 0));
    EXPECT_EQ(0, book.SetScale(0, 2.0));
    EXPECT_DOUBLE_EQ(2.0, book.GetLayoutParam().scale);

    EXPECT_EQ(kEPKBookBadSettings, book.SetLayoutParam(nullptr));
    // A plain function pointer is enough, because lambdas without captures convert to it.
    struct Rejection {
        void (*change)(__EKLAYOUTPARAM&);
        int rc;
    };
    const Rejection rejections[] = {
        {[](__EKLAYOUTPARAM& p) { p.resolution = 0; }, kEPKBookBadSettings},
        {[](__EKLAYOUTPARAM& p) { p.baseFontSize = 0.0001; }, kEPKBookBadSettings},
        {[](__EKLAYOUTPARAM& p) { p.scale = 0; }, kEPKBookBadSettings},
        {[](__EKLAYOUTPARAM& p) { p.portraitBox = {0, 0, 0, 0}; p.baseFontSize = 30; }, kEPKBookDegeneratePortrait},
        {[](__EKLAYOUTPARAM& p) { p.orientation = 1; p.landscapeBox = {5, 5, 5, 5}; }, kEPKBookDegenerateLandscape},
    };
    for (const Rejection& r : rejections) {
        __EKLAYOUTPARAM settings;
        // Each case starts from default settings and spoils them. The fourth also sets a base size
        // of 30, so a call that stored some values before refusing the box would show in the
        // checks that follow.
        r.change(settings);
        EXPECT_EQ(r.rc, book.SetLayoutParam(&settings));
        // Nothing was stored.
        EXPECT_DOUBLE_EQ(10.0, book.GetLayoutParam().baseFontSize);
        EXPECT_DOUBLE_EQ(600.0, book.GetLayoutParam().portraitBox.x1);
    }
    // The degenerate portrait box is accepted under orientation 1.
    __EKLAYOUTPARAM landscape;
    landscape.orientation = 1;
    landscape.portraitBox = {0, 0, 0, 0};
    landscape.resolution = 326;
    EXPECT_EQ(0, book.SetLayoutParam(&landscape));
    EXPECT_EQ(1, book.GetLayoutParam().orientation);
    // The box of the orientation not in use is stored without a check, so a later switch to
    // portrait has to bring a proper box with it.
    EXPECT_DOUBLE_EQ(0.0, book.GetLayoutParam().portraitBox.x1);
    ASSERT_TRUE(book.GetFontEngine());
    // The resolution reaches the font engine through the settings, although the book has not been
    // opened.
    EXPECT_EQ(326u, book.GetFontEngine()->GetResolution());
}

TEST_F(BookTest, FontListChangesEmptyTheFontCache)
{
    CEPKBook& book = MakeBook("chapters.epub");
    const __EKFONTFORCHARSET fonts[] = {{L"Serif Font", 0, kEKGenericSerif}, {L"Chinese Font", 134, kEKGenericSerif}};
    __EKLAYOUTPARAM settings;
    settings.fonts = fonts;
    settings.fontCount = 2;
    ASSERT_EQ(0, book.SetLayoutParam(&settings));
    const wchar_t* names[] = {L"SERIF", L"monospace"};
    book.MapGenericFamilies(names, 2, 134);
    // The names are replaced in place, by pointer. The generic family is matched without regard to
    // case, and charset 134 picks the second font. No font is listed for monospace, so that name
    // stays.
    EXPECT_EQ(std::wstring(L"Chinese Font"), names[0]);
    EXPECT_EQ(std::wstring(L"monospace"), names[1]);

    // A planted entry serves as a marker: it is still there if the cache was kept and gone if it
    // was emptied.
    book.m_fontCache[EKStyleCharsetKey{7, 0}] = CEPKBook::CachedFont{1, nullptr};
    // The same two fonts (copies with other pointers) rebuild nothing.
    const std::wstring again = L"Serif Font";
    const __EKFONTFORCHARSET same[] = {{again.c_str(), 0, kEKGenericSerif}, {L"Chinese Font", 134, kEKGenericSerif}};
    settings.fonts = same;
    // Fonts are compared by the text of their names. A comparison of pointers would take this list
    // for a new one and empty the cache.
    ASSERT_EQ(0, book.SetLayoutParam(&settings));
    EXPECT_EQ(1u, book.m_fontCache.size());
    // A changed name replaces the list and empties the cache.
    const __EKFONTFORCHARSET changed[] = {{L"Other Font", 0, kEKGenericSerif}, {L"Chinese Font", 134, kEKGenericSerif}};
    settings.fonts = changed;
    ASSERT_EQ(0, book.SetLayoutParam(&settings));
    EXPECT_TRUE(book.m_fontCache.empty());
    const wchar_t* serif[] = {L"serif"};
    book.MapGenericFamilies(serif, 1, 0);
    EXPECT_EQ(std::wstring(L"Other Font"), serif[0]);
}

TEST_F(BookTest, PageGeometry)
{
    CEPKBook& book = MakeBook("chapters.epub");
    const __EKMARGIN margins{1, 2, 3, 4};
    // A null box leaves the box alone and a null margin pointer the margins. The fourth member of
    // __EKMARGIN is the right margin, hence the 4.0.
    EXPECT_EQ(0, book.SetPageGeometry(0, nullptr, &margins));
    EXPECT_DOUBLE_EQ(4.0, book.GetLayoutParam().portraitMargins.right);
    const __DK_BOX flat{7, 7, 7, 7};
    EXPECT_EQ(kEPKBookLandscapeBox, book.SetPageGeometry(1, &flat, nullptr));
    // Unlike SetLayoutParam, a refused call here still has an effect: the orientation is stored
    // before the box is checked, and the old box of 800 stays.
    EXPECT_EQ(1, book.GetLayoutParam().orientation);
    EXPECT_DOUBLE_EQ(800.0, book.GetLayoutParam().landscapeBox.x1);
    EXPECT_EQ(kEPKBookPortraitBox, book.SetPageGeometry(0, &flat, nullptr));
    EXPECT_EQ(kEPKBookBadOrientation, book.SetPageGeometry(2, nullptr, nullptr));
    // The refused portrait call set the orientation back to 0, and the unknown orientation 2
    // changed nothing.
    EXPECT_EQ(0, book.GetLayoutParam().orientation);
}

TEST_F(BookTest, CoverWithoutCandidates)
{
    CEPKBook& book = MakeBook("chapters.epub");
    EKResourceData* image = nullptr;
    int32_t chapter = -1;
    EXPECT_EQ(kEPKBookNotOpen, book.GetCover(&image, &chapter));
    ASSERT_EQ(0, book.Open());
    // Having no cover is not an error: the code is 0, with a null image and chapter 0. Callers
    // must look at the image and the chapter as well as the code. ReleaseCover accepts the null
    // image too.
    EXPECT_EQ(0, book.GetCover(&image, &chapter));
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(0, chapter);
    book.ReleaseCover(&image);

    // The metadata's cover image is read whole.
    CEPKBook& basic = MakeBook("basic.epub");
    ASSERT_EQ(0, basic.Open());
    ASSERT_EQ(0, basic.GetCover(&image, &chapter));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(std::wstring(L"png"), image->extension);
    ASSERT_GT(image->byteCount, 8);
    // 0x89 is the first byte of the eight-byte PNG signature, so the length check asks for more
    // than the signature alone.
    EXPECT_EQ(0x89, image->bytes[0]);
    EXPECT_EQ(0, chapter);
    basic.ReleaseCover(&image);
    EXPECT_EQ(nullptr, image);
}

// Frames naming their own document or each other parse without recursion;
// a document listed twice in the spine parses once, and releasing one
// position leaves the other's content readable.
TEST_F(BookTest, SharedAndFramedChapters)
{
    CEPKBook& book = MakeBook("chapters.epub");
    ASSERT_EQ(0, book.Open());
    for (int32_t n : {14, 15, 16})
        EXPECT_EQ(0, ChapterOf(book, n)->EnsureParsed()) << n;

    CEPKChapter* first = ChapterOf(book, 2);
    CEPKChapter* second = ChapterOf(book, 19);
    ASSERT_EQ(0, first->EnsureParsed());
    ASSERT_EQ(0, second->EnsureParsed());
    // Both spine positions point to one content object, not to equal copies, so freeing it has to
    // wait for the second position.
    EXPECT_EQ(first->GetContent(), second->GetContent());
    // Copied into strings now, because the content may be freed before it is compared.
    const std::vector<std::string> expected = Dump(first->GetContent());
    first->Release(false);
    EXPECT_EQ(nullptr, first->GetContent());
    ASSERT_NE(nullptr, second->GetContent());
    EXPECT_EQ(expected, Dump(second->GetContent()));

    book.ReleaseChapters(false);
    EXPECT_EQ(nullptr, second->GetContent());
    // The spine counts from 0, so chapter 19 is entry 18. Its pointer must be null once the
    // content is freed, or the next parse would take the old one.
    EXPECT_EQ(nullptr, book.GetPackage()->spine[18]->content);
    // The chapter object itself outlives ReleaseChapters and parses again on demand, with the same
    // result.
    ASSERT_EQ(0, second->EnsureParsed());
    EXPECT_EQ(expected, Dump(second->GetContent()));
}

}  // namespace

namespace {

// Fonts are recorded once per key (source, family, weight, style); images
// are extracted once per source.
TEST_F(BookTest, FontAndImageRegistration)
{
    CEPKBook& book = MakeBook("chapters.epub");
    ASSERT_EQ(0, book.Open());
    // Without a family there is no record, and the id is set to 0 instead of keeping -1.
    int64_t id = -1;
    EXPECT_EQ(nullptr, book.RegisterFont(&id, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, id);
    EKFontRecord* plain = book.RegisterFont(&id, nullptr, L"Serif", nullptr);
    ASSERT_TRUE(plain);
    EXPECT_GT(id, 0);
    EXPECT_EQ(400, plain->weight);
    EXPECT_EQ(1, plain->style);
    EXPECT_FALSE(plain->embedded);
    int64_t again = -1;
    EXPECT_EQ(plain, book.RegisterFont(&again, nullptr, L"Serif", nullptr));
    EXPECT_EQ(id, again);
    EKStyle bold;
    bold.font = new EKStyleFont;
    bold.font->fontWeight = 700;
    // Differs from the first request in its weight alone, which is part of the key, so a second
    // record with its own id is made.
    EKFontRecord* heavy = book.RegisterFont(&again, nullptr, L"Serif", &bold);
    ASSERT_TRUE(heavy);
    EXPECT_NE(plain, heavy);
    EXPECT_EQ(700, heavy->weight);
    EXPECT_EQ(heavy, book.m_fontsById.at(again));

    book.RegisterImage(L"OEBPS/images/pic.png", 41);
    book.RegisterImage(L"OEBPS/images/pic.png", 42);
    ASSERT_FALSE(book.m_images.at(41).path.IsEmpty());
    // Two image ids with one source share the path of a single extracted file.
    EXPECT_EQ(book.m_images.at(41).path, book.m_images.at(42).path);
    EXPECT_TRUE(EosFileExists(book.m_images.at(41).path.GetBuffer()));
    // An image missing from the package still gets an entry, with an empty path. Readers must test
    // the path, not the presence of the id.
    book.RegisterImage(L"OEBPS/images/none.png", 43);
    EXPECT_TRUE(book.m_images.at(43).path.IsEmpty());
}

}  // namespace

namespace {

// A chapter whose layout is under way gives its layout up before its parsed
// content is freed, so that a later continuation finds no flow pointing
// into freed content.
TEST_F(BookTest, ReleasingContentDropsTheLayoutUnderWay)
{
    CEPKBook& book = MakeBook("layout.epub");
    ASSERT_EQ(0, book.Open());
    // A small page, so that the first call stops with more to come; the
    // chapter's rules move down the pages whatever the fonts.
    const __DK_BOX box{0, 0, 40, 40};
    ASSERT_EQ(0, book.SetPageGeometry(0, &box, nullptr));
    const int32_t longChapter = 9;
    CEPKChapter* chapter = ChapterOf(book, longChapter);
    ASSERT_EQ(0, chapter->EnsureParsed());
    int32_t pages = 0;
    // Stops after page 1 and leaves a flow that points into the parsed content.
    ASSERT_TRUE(book.ContinueLayout(longChapter, 1, -1, &pages));
    chapter->Release(false);
    EXPECT_EQ(nullptr, chapter->GetContent());
    // Asks for page 2 with the old content gone. A flow kept from the first call would go on
    // through freed elements here.
    EXPECT_TRUE(book.ContinueLayout(longChapter, 2, -1, &pages));
    ASSERT_EQ(0, chapter->EnsureParsed());
    EXPECT_TRUE(book.ContinueLayout(longChapter, 2, -1, &pages));
}

}  // namespace

namespace {

// What the layout hands the callback to keep lives with its chapter, the
// last one included, and with the book for any index outside the book.
TEST_F(BookTest, KeptObjectsGoToTheirChapterUpToTheLastAndElseToTheBook)
{
    CEPKBook& book = MakeBook("chapters.epub");
    ASSERT_EQ(0, book.Open());
    const int32_t last = book.GetChapterCount();
    ASSERT_EQ(19, last);
    // The list counts from 0: chapter n has its entry at n - 1, so the last chapter uses index 18.
    ASSERT_EQ(size_t(last), book.m_chapterKept.size());
    CEPKCallBack callback(&book);
    callback.KeepForChapter(nullptr, nullptr, 1);  // nothing to keep
    callback.KeepForChapter(nullptr, new EKKeptObject, 1);
    callback.KeepForChapter(nullptr, new EKKeptObject, last);
    // 20 and 0 lie just outside the chapters 1 to 19, so these two objects make up the count of 2
    // in m_bookKept.
    callback.KeepForChapter(nullptr, new EKKeptObject, last + 1);
    callback.KeepForChapter(nullptr, new EKKeptObject, 0);
    EXPECT_EQ(1u, book.m_chapterKept[0].objects.size());
    EXPECT_EQ(1u, book.m_chapterKept[size_t(last) - 1].objects.size());
    EXPECT_EQ(2u, book.m_bookKept.objects.size());

    // Releasing the last chapter's layout drops what was kept for it.
    ASSERT_EQ(0, ChapterOf(book, last)->EnsureParsed());
    ChapterOf(book, last)->Release(true);
    EXPECT_TRUE(book.m_chapterKept[size_t(last) - 1].objects.empty());
    // Chapter 1's object stays, as a release touches its own chapter's list and no other.
    EXPECT_EQ(1u, book.m_chapterKept[0].objects.size());
}

}  // namespace
