// The PDF engine: opening with and without passwords, the pre-open, closing,
// document information, navigation and positions, page images with their
// fit, parts, zoom, crops and rotations, and the text a copy permission
// gives or keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PDFEngineTestSupport.h"
#include "engines/pdf/CMKPDFAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "engines/pdf/CMKPDFSelectPage.h"
#include "engines/pdf/COVKFileOP.h"
#include "shared/CMKSettingData.h"
#include "render/IFontManager.h"
#include "testkit/Harness.h"

namespace {

using orvelpdf::OrvelPdfKit;
using orvelpdf::PdfFill;
using orvelpdf::PdfFixture;
using orvelpdf::PdfPixel;
using orvelpdf::PdfTestBook;
using orvelpdf::PdfTestPage;

// The cast gives null if the factory answers another kind of engine, and the first test below
// checks for that.
std::shared_ptr<CMKPDFEngine> PdfEngine() {
    return std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(CMKDocEngine::kDocTypePDF));
}

// Opens the book with the password (none when nullopt).
int32_t OpenWith(CMKDocEngine& engine, const plat::Str& path, const std::optional<std::string>& password) {
    // No password and an empty password take different paths. For the same encrypted file the
    // first answers kOpenNeedsPassword and the second kOpenFailed, as the cases "R4 without code"
    // and "R4 empty" show.
    if (!password) return engine.openBookfromPath(path);
    // The secret lives until the open call has returned, and the engine is handed a pointer to it.
    // The tests expect passCode() to be null after a successful open, so nothing points to the
    // secret afterwards.
    plat::Secret secret(*password);
    return engine.openBookfromPathWithCode(path, &secret);
}

// A code given for an unencrypted book is ignored. For an encrypted one, a missing code asks for a
// password and a wrong one fails. A file that is no PDF, or that does not exist, fails as well and
// does not ask.
TEST(PDFEngine, OpenAnswersByFileAndPassword) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const plat::Str plain = kit.Write(PdfTestBook({{}, {}}));
    const plat::Str text = kit.Write("just some text, no PDF here\n", "notes.pdf");
    const struct {
        std::string name;
        plat::Str path;
        std::optional<std::string> password;
        int32_t result;
        // 0 means that the count is not checked, as for the corpus book, or that the book does not
        // open.
        uint64_t pages;
        // True only for the unencrypted books in this table. Even the owner password leaves
        // annotations disabled.
        bool annotations;
    } cases[] = {
        {"plain", plain, std::nullopt, CMKDocEngine::kOpenDone, 2, true},
        {"plain with any code", plain, "anything", CMKDocEngine::kOpenDone, 2, true},
        {"R4 without code", PdfFixture("enc_r4_aes_128.pdf"), std::nullopt, CMKDocEngine::kOpenNeedsPassword, 0, false},
        {"R4 wrong", PdfFixture("enc_r4_aes_128.pdf"), "wrong", CMKDocEngine::kOpenFailed, 0, false},
        {"R4 empty", PdfFixture("enc_r4_aes_128.pdf"), "", CMKDocEngine::kOpenFailed, 0, false},
        {"R4 user", PdfFixture("enc_r4_aes_128.pdf"), "user", CMKDocEngine::kOpenDone, 3, false},
        {"R4 owner", PdfFixture("enc_r4_aes_128.pdf"), "owner", CMKDocEngine::kOpenDone, 3, false},
        // Keyed by its document-encoding bytes; the reader types UTF-8.
        {"R4 caf\xC3\xA9", PdfFixture("enc_r4_latin_password.pdf"), "caf\xC3\xA9", CMKDocEngine::kOpenDone, 3, false},
        {"R6 CJK", PdfFixture("enc_r6_utf8_password.pdf"), "p\xC3\xA4ssw\xC3\xB6rd-\xE5\xAF\x86\xE7\xA0\x81",
         CMKDocEngine::kOpenDone, 3, false},
        {"R6 CJK wrong", PdfFixture("enc_r6_utf8_password.pdf"), "p\xC3\xA4ssw\xC3\xB6rd", CMKDocEngine::kOpenFailed,
         0, false},
        {"not a PDF", text, std::nullopt, CMKDocEngine::kOpenFailed, 0, false},
        {"no file", plat::str::fromUtf8(kit.folder() + "/missing.pdf"), "x", CMKDocEngine::kOpenFailed, 0, false},
        {"corpus", orvelpdf::PdfCorpus("libreoffice-writer-password.pdf"), "openpassword", CMKDocEngine::kOpenDone,
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PdfCorpus gives an empty path when the corpus is absent. Only this case is passed over,
        // so the others still run, which a skip of the whole test would prevent.
        if (c.path.empty()) {
            std::cout << "no corpus: skipping " << c.name << "\n";
            continue;
        }
        // Every case gets its own engine, because an engine refuses a second book while it holds
        // one.
        auto engine = PdfEngine();
        ASSERT_NE(nullptr, engine);
        EXPECT_EQ(c.result, OpenWith(*engine, c.path, c.password));
        // The document stays (unopened) until the book is closed.
        EXPECT_NE(nullptr, engine->document());
        EXPECT_NE(nullptr, engine->fileOperation());
        if (c.result == CMKDocEngine::kOpenDone) {
            // The braces keep the macro, which expands to an if and else of its own, from pairing
            // with the surrounding condition.
            if (c.pages) { EXPECT_EQ(c.pages, engine->nTotalPageNumber()); }
            EXPECT_EQ(c.annotations, engine->enableAnnotation());
            EXPECT_EQ(CMKDocEngine::kStrategyFixed, engine->getCurrentStrategy());
            EXPECT_NE(nullptr, std::dynamic_pointer_cast<CMKPDFAnnotation>(engine->annotationStore()));
            // The password is not kept once the book is open.
            EXPECT_EQ(nullptr, engine->passCode());
        } else {
            // The strategy is set by a successful open only, so it tells an opened book from one
            // that merely has a document object.
            EXPECT_FALSE(engine->hasFixedStrategy());
        }
        // Closing is needed and succeeds after a failed open too; it is what lets go of the
        // document kept since then.
        EXPECT_TRUE(engine->closeBook());
        EXPECT_EQ(nullptr, engine->document());
    }
}

// The default font belongs to the font manager, which is shared by all engines and outlives them.
// The test can therefore tell whether an open touched it by planting a known name first and
// reading it back afterwards.
TEST(PDFEngine, APreOpenSetsNoFontsAndMakesNoStore) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const plat::Str book = kit.Write(PdfTestBook({{}}));
    IFontManager* fonts = PdfKitGetFontManager();
    ASSERT_NE(nullptr, fonts);
    // The Latin default names another registered font before each open.
    const std::wstring probe = L"ProbeFontName";
    const plat::Str ansi = CMKSettingData::sharedSetting()->defaultAnsiFontFilePath();
    // The cast below reads 32-bit characters as wchar_t, which holds only where wchar_t is 32 bits
    // wide. The string is kept in a variable so that its pointer stays valid during the call.
    const std::u32string ansiKit = plat::str::toKit(ansi);
    PdfKitRegisterFont(probe.c_str(), reinterpret_cast<const wchar_t*>(ansiKit.c_str()));
    // The manager keeps names in lower case.
    auto defaultName = [&] {
        // A null name is turned into an empty string, since building a std::wstring from a null
        // pointer is undefined.
        const wchar_t* name = fonts->GetDefaultFontName(0);
        return name ? std::wstring(name) : std::wstring();
    };

    for (bool preOpen : {true, false}) {
        SCOPED_TRACE(preOpen ? "pre-open" : "open");
        // Set again in each pass, so that what one pass leaves behind cannot decide the next.
        ASSERT_TRUE(fonts->SetDefaultFont(probe.c_str(), 0));
        auto engine = PdfEngine();
        // The flag has to be set before the open, because the open is where fonts and the
        // annotation store are dealt with.
        engine->setIsPreOpenBook(preOpen);
        ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(book));
        EXPECT_EQ(1u, engine->nTotalPageNumber());
        EXPECT_TRUE(engine->hasFixedStrategy());
        if (preOpen) {
            // A pre-open leaves the planted name in place, in lower case. The book still has its
            // pages and its strategy, but no annotation store.
            EXPECT_EQ(L"probefontname", defaultName());
            EXPECT_EQ(nullptr, engine->annotationStore());
            EXPECT_FALSE(engine->enableAnnotation());
        } else {
            // A full open replaces the planted name with the engine's own default.
            EXPECT_EQ(L"defaultansifontname", defaultName());
            EXPECT_NE(nullptr, engine->annotationStore());
            EXPECT_TRUE(engine->enableAnnotation());
        }
        EXPECT_TRUE(engine->closeBook());
    }
}

// closeBook answers true whether the engine holds an open book, a failed one or none, so callers
// may close without asking first.
TEST(PDFEngine, ClosingTwiceOrWithoutABookLeavesNothing) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const plat::Str book = kit.Write(PdfTestBook({{}}));
    auto unopened = PdfEngine();
    EXPECT_TRUE(unopened->closeBook());
    EXPECT_TRUE(unopened->closeBook());

    auto engine = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(book));
    // The catalog is created so that the checks below can show the close drops it together with
    // the document, the file operation, the strategy and the annotation store.
    engine->createDocCatalog();
    ASSERT_NE(nullptr, engine->getDocCatalog());
    // A second book is refused while one is open.
    EXPECT_EQ(CMKDocEngine::kOpenFailed, engine->openBookfromPath(book));
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(nullptr, engine->document());
    EXPECT_EQ(nullptr, engine->fileOperation());
    EXPECT_EQ(nullptr, engine->getDocCatalog());
    EXPECT_FALSE(engine->hasFixedStrategy());
    EXPECT_EQ(nullptr, engine->annotationStore());
    EXPECT_TRUE(engine->closeBook());

    // A failed open keeps its document until the close, or until the engine
    // goes.
    auto needsPassword = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenNeedsPassword, needsPassword->openBookfromPath(PdfFixture("enc_r4_aes_128.pdf")));
    auto dropped = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenFailed, dropped->openBookfromPath(u"/no/such/book.pdf"));
    // This engine goes without a closeBook call, so its destructor has to deal with the document
    // of the failed open. The other engine still holds one of its own at that moment and must be
    // able to close it afterwards.
    dropped.reset();
    EXPECT_TRUE(needsPassword->closeBook());
    EXPECT_EQ(nullptr, needsPassword->document());
}

// One three-page book serves all parts of this test. A second, bare one shows what a file without
// an information dictionary answers.
TEST(PDFEngine, DocumentInformationNavigationAndPositions) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    auto engine = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Write(PdfTestBook({{}, {}, {}}))));
    auto info = plat::Dict::make();
    engine->getDocInfo(info);
    EXPECT_EQ(u"A Test Book", info->get(kCMKInfoTitle).toStr());
    EXPECT_EQ(u"M\u00E9", info->get(kCMKInfoAuthor).toStr());
    EXPECT_EQ(u"", info->get(kCMKInfoPublisher).toStr());
    // This is the number of pages.
    EXPECT_EQ(3, info->get(kCMKInfoNumber).toInt());
    EXPECT_EQ(nullptr, engine->getCover());

    // A book without information still gets every key.
    pdfgen::Builder bare;
    // The smallest useful book: a catalog, a page tree and one page, with no /Info in the trailer.
    // Title and author must then be empty strings, while the page count is still filled in.
    bare.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    bare.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    bare.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    bare.Trailer("/Root 1 0 R");
    bare.XRefTable();
    bare.StartXRef();
    auto plain = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone, plain->openBookfromPath(kit.Write(bare.Bytes(), "bare.pdf")));
    auto none = plat::Dict::make();
    plain->getDocInfo(none);
    EXPECT_EQ(u"", none->get(kCMKInfoTitle).toStr());
    EXPECT_EQ(u"", none->get(kCMKInfoAuthor).toStr());
    EXPECT_EQ(1, none->get(kCMKInfoNumber).toInt());

    auto page = std::make_shared<CMKDocPageData>();
    page->setRcPage(plat::Rect(0, 0, 300, 400));
    // Action 0 steps back, 1 steps forward and 2 stays; other values such as 3 and -1 give nil.
    // Stepping off either end gives nil too: page 1 with action 0, and page 3 of 3 with action 1.
    const struct {
        int64_t page;
        int32_t action;
        int64_t result;  // 0: nil
    } steps[] = {{1, 0, 0}, {2, 0, 1}, {2, 1, 3}, {3, 1, 0}, {2, 2, 2}, {2, 3, 0}, {2, -1, 0}};
    for (const auto& s : steps) {
        // The same page object is reused for all steps, so its number has to be set again each
        // time.
        page->setNPageNumber(s.page);
        auto next = engine->getDocPageDatafromWithAction(page, s.action);
        if (s.result == 0) {
            EXPECT_EQ(nullptr, next) << s.page << " " << s.action;
            continue;
        }
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(s.result, next->nPageNumber());
        EXPECT_EQ(page->rcPage(), next->rcPage());
        // Staying on the page answers the very object that was passed in. A step answers a new one
        // with the same rectangle and leaves the original unchanged.
        EXPECT_EQ(s.action == 2, next == page);
    }
    EXPECT_EQ(nullptr, engine->getDocPageDatafromWithAction(nullptr, 1));
    page->setNPageNumber(3);
    // A true answer is no promise of a next page: the step table above gives nil for page 3 with
    // action 1. Callers still have to check the page they get.
    EXPECT_TRUE(engine->canPageNext(page));  // the last page too, as the strategies answer
    EXPECT_TRUE(engine->canPagePrevious(page));
    page->setNPageNumber(1);
    EXPECT_FALSE(engine->canPagePrevious(page));

    auto position = plat::Dict::make();
    // 0.7 of three pages is 2.1, which lands on page 2.
    ASSERT_TRUE(engine->getPosfromPercentToPos(0.7, position));
    EXPECT_EQ(3, position->get(kCMKPosTotalNumber).toInt());
    EXPECT_EQ(2, position->get(kCMKPosPage).toInt());
    page->setNPageNumber(3);
    auto fromPage = plat::Dict::make();
    ASSERT_TRUE(engine->getPositionfromDataToPosition(page, fromPage));
    EXPECT_EQ(3, fromPage->get(kCMKPosTotalNumber).toInt());
    // The percentage counts the current page as reached: page 3 of 3 is 1.0.
    EXPECT_DOUBLE_EQ(1.0, fromPage->get(kCMKPosPercent).toDouble());
    auto target = plat::Dict::make();
    target->set(kCMKPosPage, int64_t(2));
    // The jump changes the page object in place. A null position leaves the number as it was,
    // which the second call shows.
    engine->gotoPositionWithPosition(page, target);
    EXPECT_EQ(2, page->nPageNumber());
    engine->gotoPositionWithPosition(page, nullptr);
    EXPECT_EQ(2, page->nPageNumber());
    EXPECT_TRUE(engine->closeBook());
    EXPECT_TRUE(plain->closeBook());
}

// A page image drawn by the engine: its pixels and size, or nothing.
struct PdfImage {
    CMKDocEngineBuilder::PixelBuffer pixels;
    // Both stay at -1 when the engine draws nothing, which lets the tests see that a refused draw
    // did not write its outputs.
    int64_t width = -1, height = -1;
    // The width serves as the row length. The height is not passed along, so the caller has to
    // keep y within the image.
    uint32_t at(int64_t x, int64_t y) const { return PdfPixel(pixels.get(), width, x, y); }
};

// The view and the part are given in points and the resulting size is in pixels, twice as many at
// the harness's scale of 2. The part counts from the top left of the page as it is laid out in the
// view.
PdfImage Draw(CMKPDFEngine& engine, int64_t page, plat::Rect view, int32_t fit = 0,
              std::optional<plat::Rect> part = std::nullopt) {
    auto data = std::make_shared<CMKDocPageData>();
    data->setNPageNumber(page);
    data->setRcPage(view);
    data->setNFitType(fit);
    if (part) {
        // The flag and the rectangle are set together; without a part both keep their defaults and
        // the whole page is drawn.
        data->setBDrawPart(true);
        data->setRcPart(*part);
    }
    PdfImage image;
    image.pixels = engine.getPageImageBytesToWidthToHeight(data, &image.width, &image.height);
    return image;
}

// Fit 0 shows the whole page and takes the smaller of the two ratios; fit 1 fills the width even
// if the page grows taller than the view. A 200 by 400 page in a 300 by 300 view has the ratios
// 1.5 and 0.75. Fit 0 gives 150 by 300 points, or 300 by 600 pixels; fit 1 gives 300 by 600
// points, or 600 by 1200 pixels.
TEST(PDFEngine, PageImagesFitTheViewAtTheScreensScale) {
    plat::test::Harness h;  // a tablet: scale 2
    OrvelPdfKit kit;
    auto engine = PdfEngine();
    const std::string red = PdfFill(0, 0, 300, 400, "1 0 0");
    ASSERT_EQ(CMKDocEngine::kOpenDone,
              engine->openBookfromPath(kit.Write(PdfTestBook({{"[0 0 300 400]", "", red},
                                                              {"[0 0 400 200]", "", PdfFill(0, 0, 400, 200, "0 0 1")},
                                                              {"[0 0 200 400]", "", ""}}))));
    const struct {
        std::string name;
        int64_t page;
        plat::Rect view;
        int32_t fit;
        int64_t width, height;      // pixels
        double pointW, pointH;      // the page's size for the view
    } cases[] = {
        {"same proportions", 1, plat::Rect(0, 0, 300, 400), 0, 600, 800, 300, 400},
        {"wide page, fit 0: the width", 2, plat::Rect(0, 0, 300, 400), 0, 600, 300, 300, 150},
        {"tall page, fit 0: the height", 3, plat::Rect(0, 0, 300, 300), 0, 300, 600, 150, 300},
        {"tall page, fit 1: the width", 3, plat::Rect(0, 0, 300, 300), 1, 600, 1200, 300, 600},
        {"wide page, fit 1", 2, plat::Rect(0, 0, 300, 400), 1, 600, 300, 300, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfImage image = Draw(*engine, c.page, c.view, c.fit);
        ASSERT_NE(nullptr, image.pixels);
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.height, image.height);
        // The size in points must be exactly half the image's size in pixels, since layout uses
        // the one and drawing the other.
        const plat::Size size = engine->getPageSizeToViewFromRectFitType(c.page, c.view, c.fit);
        EXPECT_DOUBLE_EQ(c.pointW, size.width);
        EXPECT_DOUBLE_EQ(c.pointH, size.height);
    }
    // The page fills its image; an image is the page's, not white.
    PdfImage whole = Draw(*engine, 1, plat::Rect(0, 0, 300, 400));
    // The first and the last pixel of the 600 by 800 image are among the samples, so a page drawn
    // one pixel short would show white at its edge.
    for (auto [x, y] : {std::pair{0, 0}, {599, 799}, {300, 400}}) EXPECT_EQ(0xFF0000u, whole.at(x, y)) << x << "," << y;
    PdfImage blue = Draw(*engine, 2, plat::Rect(0, 0, 300, 400));
    EXPECT_EQ(0x0000FFu, blue.at(599, 299));
    PdfImage white = Draw(*engine, 3, plat::Rect(0, 0, 300, 300));
    EXPECT_EQ(0xFFFFFFu, white.at(10, 10));

    // The image made from the buffer has the screen's scale.
    auto data = std::make_shared<CMKDocPageData>();
    data->setRcPage(plat::Rect(0, 0, 300, 400));
    auto image = engine->getPageImage(data);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(600, image->pixelWidth());
    EXPECT_DOUBLE_EQ(2.0, image->scale());

    // Outside the book: no image and no size; an empty part: no image.
    for (int64_t page : {0, 4, -1}) {
        PdfImage none = Draw(*engine, page, plat::Rect(0, 0, 300, 400));
        EXPECT_EQ(nullptr, none.pixels) << page;
        EXPECT_EQ(-1, none.width);
        EXPECT_EQ(plat::Size(), engine->getPageSizeToViewFromRectFitType(page, plat::Rect(0, 0, 300, 400), 0));
    }
    for (plat::Rect part : {plat::Rect(10, 10, 0, 50), plat::Rect(10, 10, 50, 0), plat::Rect(10, 10, -5, 50)})
        EXPECT_EQ(nullptr, Draw(*engine, 1, plat::Rect(0, 0, 300, 400), 0, part).pixels);
    // A page the book counts but the document cannot give is no white page.
    pdfgen::Builder short_;
    short_.Raw("%" + std::string(100, '.') + "\n");
    short_.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // /Count says two pages while /Kids lists one. The engine reports the count, so page 2 passes
    // the range check and fails only when the page itself is loaded.
    short_.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 2 >>");
    short_.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << >> /MediaBox [0 0 300 400] >>");
    short_.Trailer("/Root 1 0 R");
    short_.XRefTable();
    short_.StartXRef();
    auto shortBook = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone, shortBook->openBookfromPath(kit.Write(short_.Bytes(), "short.pdf")));
    ASSERT_EQ(2u, shortBook->nTotalPageNumber());
    EXPECT_NE(nullptr, Draw(*shortBook, 1, plat::Rect(0, 0, 300, 400)).pixels);
    EXPECT_EQ(nullptr, Draw(*shortBook, 2, plat::Rect(0, 0, 300, 400)).pixels);
    EXPECT_TRUE(shortBook->closeBook());
    // An empty view gives no image either, and one beyond the bitmap none.
    EXPECT_EQ(nullptr, Draw(*engine, 1, plat::Rect(0, 0, 0, 0)).pixels);
    // At scale 2 this asks for 60,000 by 80,000 pixels, or 4.8 billion. The same view is used with
    // a small part in the next test and draws there, so the limit applies to the image and not to
    // the zoom.
    EXPECT_EQ(nullptr, Draw(*engine, 1, plat::Rect(0, 0, 30000, 40000)).pixels);
    EXPECT_TRUE(engine->closeBook());
    // A draw after the close answers null like a page outside the book.
    EXPECT_EQ(nullptr, Draw(*engine, 1, plat::Rect(0, 0, 300, 400)).pixels);
}

// Each part is compared pixel by pixel with the same region of the whole image. Slanted edges are
// included because their blended pixels shift visibly if a part is placed a fraction of a pixel
// off.
TEST(PDFEngine, APartImageIsThatRegionOfTheWholeAtAnyZoom) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    // Squares of three colours, one with slanted edges.
    const std::string content = PdfFill(20, 300, 60, 60, "1 0 0") + PdfFill(110, 180, 70, 90, "0 0.6 0") +
                                "0 0 1 rg 200 40 m 280 60 l 240 140 l f\n" + PdfFill(141, 200, 9, 39, "0 0 1");
    auto engine = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone,
              engine->openBookfromPath(kit.Write(PdfTestBook({{"[0 0 300 400]", "", content}}))));
    const plat::Rect view(0, 0, 300, 400);
    PdfImage whole = Draw(*engine, 1, view);
    ASSERT_NE(nullptr, whole.pixels);
    // Origins and sizes are multiples of half a point, so at scale 2 they fall on whole pixels.
    // The last part starts at (10.5, 20.5), which is pixel (21, 41). Finer fractions would have no
    // matching pixel to compare with.
    for (plat::Rect part : {plat::Rect(100, 150, 80, 60), plat::Rect(0, 0, 300, 400), plat::Rect(190, 250, 110, 150),
                            plat::Rect(10.5, 20.5, 40, 40)}) {
        SCOPED_TRACE(std::to_string(part.origin.x) + "," + std::to_string(part.origin.y));
        PdfImage piece = Draw(*engine, 1, view, 0, part);
        ASSERT_NE(nullptr, piece.pixels);
        ASSERT_EQ(static_cast<int64_t>(part.size.width * 2), piece.width);
        ASSERT_EQ(static_cast<int64_t>(part.size.height * 2), piece.height);
        const auto left = static_cast<int64_t>(part.origin.x * 2), top = static_cast<int64_t>(part.origin.y * 2);
        int64_t differ = 0, coloured = 0;
        for (int64_t y = 0; y < piece.height; ++y) {
            for (int64_t x = 0; x < piece.width; ++x) {
                // Colours are compared with a tolerance rather than for equality.
                differ += !orvelpdf::PdfNear(piece.at(x, y), whole.at(left + x, top + y));
                // Counts pixels that are not white. Without it, a part and a whole that were both
                // blank would agree and the test would pass.
                coloured += piece.at(x, y) != 0xFFFFFFu;
            }
        }
        EXPECT_EQ(0, differ);
        EXPECT_GT(coloured, 0);
    }

    // Zoomed so that the whole page would be 60,000 × 80,000 pixels (200
    // pixels a unit): a part of 400 × 400 pixels at page (140, 240) draws,
    // inside the green square, with the blue bar from (141, 239) down and
    // right.
    PdfImage zoomed = Draw(*engine, 1, plat::Rect(0, 0, 30000, 40000), 0, plat::Rect(14000, 16000, 200, 200));
    ASSERT_NE(nullptr, zoomed.pixels);
    EXPECT_EQ(400, zoomed.width);
    EXPECT_EQ(400, zoomed.height);
    // The fill's 0.6 green is 153 of 255, or 0x99.
    EXPECT_EQ(0x009900u, zoomed.at(100, 100));
    EXPECT_EQ(0x009900u, zoomed.at(100, 300));
    // At 200 pixels a unit, the bar's left edge at x 141 is (141 - 140) * 200 = pixel 200, and its
    // top at y 239 is (240 - 239) * 200 = pixel 200. So the corner lies at (200, 200), and the
    // samples around it sit five pixels to either side.
    EXPECT_EQ(0x0000FFu, zoomed.at(300, 300));
    EXPECT_EQ(0x0000FFu, zoomed.at(205, 205));
    // Left of the bar's edge, then above its top: both still show the green square, so the corner
    // is right in each direction separately.
    EXPECT_EQ(0x009900u, zoomed.at(195, 205));
    EXPECT_EQ(0x009900u, zoomed.at(205, 195));
    EXPECT_TRUE(engine->closeBook());
}

// With parity on, odd pages take the odd crop and even pages the even one; with it off, all pages
// take the odd crop. The crop is cut to the page's own box, and the result is then fitted into the
// view like a page of that size.
TEST(PDFEngine, CropsCutEachPageByItsParity) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    auto engine = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone,
              engine->openBookfromPath(kit.Write(PdfTestBook({{}, {}, {}, {"[0 0 300 400]", "/CropBox [0 0 200 400]", ""}}))));
    auto crops = std::make_shared<CMKBookCropsInfo>();
    crops->setECropsType(2);
    crops->setRcCropsOdd(plat::Rect(10, 20, 100, 200));
    // Reaches beyond every page on purpose. On a page 300 wide it is cut to 150 by 100, and on
    // page 4, which is 200 wide, to 50 by 100.
    crops->setRcCropsEven(plat::Rect(150, 50, 400, 100));
    engine->setCropsInfo(crops);
    const plat::Rect view(0, 0, 300, 400);
    struct Row {
        bool parity;
        int64_t page;
        plat::Rect rect;
        // Worked for page 2 with parity: 150 by 100 in a view of 300 by 400 has the ratios 2 and
        // 4. The smaller gives 300 by 200 points, or 600 by 400 pixels.
        int64_t width, height;  // the image's pixels
    } rows[] = {
        {true, 3, plat::Rect(10, 20, 100, 200), 400, 800},
        // The even crop meets the page's own box (cut to 200 wide).
        {true, 4, plat::Rect(150, 50, 50, 100), 400, 800},
        {true, 2, plat::Rect(150, 50, 150, 100), 600, 400},
        {false, 4, plat::Rect(10, 20, 100, 200), 400, 800},
        {false, 2, plat::Rect(10, 20, 100, 200), 400, 800},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.page) + (row.parity ? " with parity" : " without"));
        // The engine holds this same object, so the switch takes effect without handing the crops
        // over again.
        crops->setIsParityEnabled(row.parity);
        // The engine hands its crops to the strategy before sizes and images.
        engine->getPageSizeToViewFromRectFitType(row.page, view, 0);
        EXPECT_EQ(row.rect, engine->getPageRectFromCropsType(row.page, 2));
        PdfImage image = Draw(*engine, row.page, view);
        EXPECT_EQ(row.width, image.width);
        EXPECT_EQ(row.height, image.height);
    }
    // Other crop types use the page's own box.
    EXPECT_EQ(plat::Rect(0, 0, 200, 400), engine->getPageRectFromCropsType(4, 0));
    EXPECT_EQ(plat::Rect(0, 0, 300, 400), engine->getPageRectFromCropsType(1, 1));
    // Page 5 is past the end of the book and answers an empty rectangle.
    EXPECT_EQ(plat::Rect(), engine->getPageRectFromCropsType(5, 0));
    EXPECT_TRUE(engine->closeBook());
}

// Ties two computations together: where the page is drawn and where the conversion places a
// rectangle. If they disagreed on rotation, marks placed through the conversion would lie beside
// the content they belong to.
TEST(PDFEngine, ASquareOnARotatedPageLiesWhereTheConversionPutsIt) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const std::string square = PdfFill(50, 300, 50, 50, "1 0 0");
    std::vector<PdfTestPage> pages;
    // The same square in the same box, so that only the rotation differs between the first four
    // pages.
    for (int rotation : {0, 90, 180, 270}) pages.push_back({"[0 0 300 400]", "/Rotate " + std::to_string(rotation), square});
    // This box does not start at zero. Less its origin (100, 200), the square is again at (50,
    // 300), so the expected place equals that of page 2.
    pages.push_back({"[100 200 400 600]", "/Rotate 90", PdfFill(150, 500, 50, 50, "1 0 0")});
    auto engine = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Write(PdfTestBook(pages))));
    // The square in each page's own frame (y upwards, turned with the
    // page): its left and top edges and its size.
    const struct {
        int64_t page;
        // The origin is the left and top edge, with y growing upwards. At 90 degrees a point (x,
        // y) of the 300 wide page goes to (y, 300 - x), so the square from (50, 300) to (100, 350)
        // covers x 300 to 350 and y 200 to 250. That gives the origin (300, 250).
        plat::Rect logical;
        // Width and height are exchanged for quarter turns, so each page fills its view at one
        // point a unit.
        plat::Rect view;
    } cases[] = {
        {1, plat::Rect(50, 350, 50, 50), plat::Rect(0, 0, 300, 400)},
        {2, plat::Rect(300, 250, 50, 50), plat::Rect(0, 0, 400, 300)},
        {3, plat::Rect(200, 100, 50, 50), plat::Rect(0, 0, 300, 400)},
        {4, plat::Rect(50, 100, 50, 50), plat::Rect(0, 0, 400, 300)},
        {5, plat::Rect(300, 250, 50, 50), plat::Rect(0, 0, 400, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        PdfImage image = Draw(*engine, c.page, c.view);
        ASSERT_NE(nullptr, image.pixels);
        ASSERT_EQ(static_cast<int64_t>(c.view.size.width * 2), image.width);
        const plat::Rect device = engine->logicalToDeviceRectWithViewRectAndPageNumber(c.logical, c.view, c.page);
        // The conversion answers view points, counted downwards from the top; doubling them gives
        // pixels at the harness's scale.
        const int64_t left = static_cast<int64_t>(device.origin.x * 2), top = static_cast<int64_t>(device.origin.y * 2);
        const int64_t right = left + static_cast<int64_t>(device.size.width * 2);
        const int64_t bottom = top + static_cast<int64_t>(device.size.height * 2);
        EXPECT_EQ(0xFF0000u, image.at((left + right) / 2, (top + bottom) / 2));
        // The corner samples stay two or three pixels away from each edge, inside for red and
        // outside for white, so that a blended edge pixel cannot decide the result.
        EXPECT_EQ(0xFF0000u, image.at(left + 2, top + 2));
        EXPECT_EQ(0xFF0000u, image.at(right - 3, bottom - 3));
        EXPECT_EQ(0xFFFFFFu, image.at(left - 3, top + 10));
        EXPECT_EQ(0xFFFFFFu, image.at(left + 10, top - 3));
        EXPECT_EQ(0xFFFFFFu, image.at(right + 2, bottom - 10));
        EXPECT_EQ(0xFFFFFFu, image.at(right - 10, bottom + 2));
    }
    EXPECT_TRUE(engine->closeBook());
}

// A user unit of 2 makes the 150 by 200 box a page of 300 by 400 points. If the size took the unit
// into account and the drawing did not, the blue would end at half the width and height, short of
// both samples.
TEST(PDFEngine, APageWithAUserUnitFillsItsImage) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    auto engine = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Write(PdfTestBook(
                                           {{"[0 0 150 200]", "/UserUnit 2", PdfFill(0, 0, 150, 200, "0 0 1")}}))));
    PdfImage image = Draw(*engine, 1, plat::Rect(0, 0, 300, 400));
    ASSERT_NE(nullptr, image.pixels);
    EXPECT_EQ(600, image.width);
    EXPECT_EQ(0x0000FFu, image.at(590, 790));
    EXPECT_EQ(0x0000FFu, image.at(5, 5));
    EXPECT_TRUE(engine->closeBook());
}

// Text is drawn for reading: black glyphs with soft edges, about a tenth of
// their marked pixels here (one-bit glyphs have 7 %, only where the page's
// scale places their masks between pixels).
TEST(PDFEngine, TextShowsSmoothGlyphEdges) {
    plat::test::Harness h;  // scale 2
    OrvelPdfKit kit;
    auto engine = PdfEngine();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(PdfFixture("peers/truetype-all-caps.pdf")));
    PdfImage image = Draw(*engine, 1, plat::Rect(0, 0, 300, 300));
    ASSERT_NE(nullptr, image.pixels);
    int64_t marked = 0, soft = 0;
    for (int64_t y = 0; y < image.height; ++y) {
        for (int64_t x = 0; x < image.width; ++x) {
            const uint32_t rgb = image.at(x, y);
            // The mean of the three channels serves as brightness.
            const uint32_t grey = ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3;
            // Anything noticeably darker than paper counts as marked, including the soft pixels,
            // so soft is a subset of marked.
            marked += grey < 240;
            // The middle range leaves out nearly black cores and nearly white fringes. What
            // remains are the blended pixels of glyph edges.
            soft += grey >= 48 && grey < 208;
        }
    }
    // Guards the ratio below: a page without text would divide by zero, and a few pixels would say
    // little.
    ASSERT_GT(marked, 1000);
    EXPECT_GT(double(soft) / double(marked), 0.09) << soft << " of " << marked;
    EXPECT_TRUE(engine->closeBook());
}

// Pages of a few points and fractions of one: the page fills its image, a
// red square in its lower left quarter and a blue one in its upper right
// quarter, whatever the fractions of its size.
TEST(PDFEngine, ASmallPageFillsItsImage) {
    plat::test::Harness h;  // scale 2
    OrvelPdfKit kit;
    // On so small a page rounding its size to whole points would be a large error: 2.5 taken as 3
    // would leave a sixth of the image uncovered.
    for (double side : {3.84, 2.5, 1.5}) {
        SCOPED_TRACE(side);
        const double half = side / 2;
        // std::to_string writes six decimals, so 3.84 becomes 3.840000 and the box keeps its
        // fraction.
        const std::string box = "[0 0 " + std::to_string(side) + " " + std::to_string(side) + "]";
        auto engine = PdfEngine();
        ASSERT_EQ(CMKDocEngine::kOpenDone,
                  engine->openBookfromPath(kit.Write(PdfTestBook(
                      {{box, "", PdfFill(0, 0, half, half, "1 0 0") + PdfFill(half, half, half, half, "0 0 1")}}))));
        PdfImage image = Draw(*engine, 1, plat::Rect(0, 0, 300, 300));
        ASSERT_NE(nullptr, image.pixels);
        ASSERT_EQ(600, image.width);
        ASSERT_EQ(600, image.height);
        // Image rows count downwards, so the page's lower left quarter has small x and large y.
        // The second sample lies five pixels from the centre at (300, 300), where the two squares
        // meet.
        for (auto [x, y] : {std::pair{5, 595}, {295, 305}}) EXPECT_EQ(0xFF0000u, image.at(x, y)) << x << "," << y;
        for (auto [x, y] : {std::pair{595, 5}, {305, 295}}) EXPECT_EQ(0x0000FFu, image.at(x, y)) << x << "," << y;
        // The two remaining quarters stay white, which shows that neither square is stretched or
        // mirrored.
        for (auto [x, y] : {std::pair{5, 5}, {595, 595}}) EXPECT_EQ(0xFFFFFFu, image.at(x, y)) << x << "," << y;
        const plat::Size size = engine->getPageSizeToViewFromRectFitType(1, plat::Rect(0, 0, 300, 300), 0);
        EXPECT_DOUBLE_EQ(300, size.width);
        EXPECT_DOUBLE_EQ(300, size.height);
        EXPECT_TRUE(engine->closeBook());
    }
}

}  // namespace

// The copy permission decides whether the book's text is given: with it
// (or the owner password) a search hit has its context, the page selected
// whole its text and the page its text; without it a hit keeps only its
// rectangles and nothing is selected.
TEST(PDFEngine, TheCopyPermissionDecidesWhetherTextIsGiven) {
    // This test stands after the unnamed namespace, whose helpers and using declarations remain
    // visible in the rest of the file.
    plat::test::Harness h;
    OrvelPdfKit kit;
    const struct {
        const char* file;
        const char* password;
        // The same file appears with both of its passwords, so the difference lies in the rights
        // that the password gives and not in the book.
        bool textGiven;
    } cases[] = {
        {"enc_r3_rc4_128.pdf", "user", true},
        {"enc_r3_deny_all.pdf", "user", false},
        {"enc_r3_deny_all.pdf", "owner", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with " + c.password);
        auto engine = PdfEngine();
        ASSERT_EQ(CMKDocEngine::kOpenDone, OpenWith(*engine, PdfFixture(c.file), std::string(c.password)));
        // The dictionary carries the request in and the result out: the word and the starting page
        // are set here, and the search adds its array of hits.
        auto search = plat::Dict::make();
        search->set(kCMKSearchTitle, plat::Str(u"one"));
        search->set(kCMKPosPage, int64_t(1));
        engine->searchingFor(search);
        auto hits = search->get(kCMKSearchResultsArray).array();
        ASSERT_TRUE(hits && hits->size() == 1);
        auto hit = hits->at(0).dict();
        ASSERT_TRUE(hit);
        // The rectangles are expected in every case, so a hit can still be marked on the page when
        // its text is withheld.
        EXPECT_GT(hit->get(kCMKResultRects).array()->size(), 0u);
        EXPECT_EQ(c.textGiven ? u"Page one" : u"", hit->get(kCMKResultContentText).toStr());

        CMKPDFSelectPage select(engine->document());
        const plat::Rect page{0, 0, 300, 400};
        plat::Point a, b;
        // Without the permission the selection is null rather than an object with empty text, so
        // callers have to check it before reading its content.
        auto all = select.getSelectAll(1, page, page, 1, plat::Point{}, &a, &b);
        if (c.textGiven) {
            ASSERT_NE(nullptr, all);
            EXPECT_EQ(u"Page one", all->strContent());
        } else {
            EXPECT_EQ(nullptr, all);
        }
        IDPKPage* first = engine->document()->GetPage(1);
        ASSERT_NE(nullptr, first);
        const wchar_t* text = nullptr;
        int32_t length = 0;
        // The same rule is checked at the page itself, below the search and the selection: a
        // refusal answers 0 and leaves the length at 0.
        EXPECT_EQ(c.textGiven ? 1 : 0, first->GetText(&text, &length, 0, kDPKTextWholePage));
        EXPECT_EQ(c.textGiven, length > 0);
        // The page is released before the book is closed, since it comes from the document that
        // the close takes away.
        engine->document()->ReleasePage(first, 0);
        EXPECT_TRUE(engine->closeBook());
    }
}
