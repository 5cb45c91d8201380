// The document facade: a book opened pre-opened for its cover and its
// information, the engine's answers mapped to the facade's codes, a second
// open closing the first book, the number kept in 64 bits, and the cover of
// each of the four kinds of book drawn without a reading scene, protected
// books and a hundred opens on one facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "director/CMKDirector.h"
#include "orvelkit/OrvelKit.h"
#include "orvelkit/OrvelKitDoc.h"
#include "orvelkit/OrvelKitDocInfo.h"
#include "DRUXReflowBook.h"
#include "DocEngineTestSupport.h"
#include "DruxGenSecurity.h"
#include "PdfGen.h"
#include "SampleBook.h"
#include "engines/base/CMKDocDictKeys.h"
#include "shared/CMKSettingData.h"
#include "core/Files.h"
#include "support/StartedSdk.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"
#include "support/WholeFile.h"

namespace {

// An engine whose answers the test sets and which records what the facade
// asks of it.
class DocFacadeEngine : public CMKDocEngine {
public:
    struct Log {
        int opens = 0, closes = 0;
        bool preOpened = false;
        plat::Str path;
        std::string password;
        std::vector<std::shared_ptr<CMKDocPageData>> drawn;
    };

    DocFacadeEngine(int32_t answer, std::shared_ptr<Log> log) : answer_(answer), log_(std::move(log)) {}

    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override {
        ++log_->opens;
        log_->preOpened = isPreOpenBook();
        log_->path = path;
        log_->password = password ? std::string(password->reveal()) : std::string();
        return answer_;
    }
    bool closeBook() override {
        ++log_->closes;
        return CMKDocEngine::closeBook();
    }
    void getDocInfo(const std::shared_ptr<plat::Dict>& info) override {
        info->set(kCMKInfoTitle, plat::Str(u"Harbour"));
        info->set(kCMKInfoAuthor, plat::Str(u"作者甲"));
        info->set(kCMKInfoPublisher, plat::Str(u"Quay Press"));
        info->set(kCMKInfoNumber, int64_t(1) << 40);
    }
    std::shared_ptr<const plat::Image> getCover() override {
        return CMKDocEngineBuilder::createImageByARGBDataWithContextWidthHeight(Solid(3, 4).get(), 3, 4);
    }
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                      int64_t* height) override {
        log_->drawn.push_back(pageData);
        *width = static_cast<int64_t>(pageData->rcPage().size.width);
        *height = static_cast<int64_t>(pageData->rcPage().size.height);
        return Solid(*width, *height);
    }

    // Opaque blue pixels.
    static CMKDocEngineBuilder::PixelBuffer Solid(int64_t width, int64_t height) {
        CMKDocEngineBuilder::PixelBuffer pixels(new uint8_t[static_cast<size_t>(width * height * 4)]);
        auto* words = reinterpret_cast<uint32_t*>(pixels.get());
        for (int64_t i = 0; i < width * height; ++i) words[i] = 0xFF0000FFu;
        return pixels;
    }

private:
    int32_t answer_;
    std::shared_ptr<Log> log_;
};

// The facade with the fake engine for every type but 7, for which no
// engine exists.
class DocFacadeUnderTest : public OrvelKitDoc {
public:
    explicit DocFacadeUnderTest(int32_t answer) : answer_(answer) {}
    std::shared_ptr<DocFacadeEngine::Log> log = std::make_shared<DocFacadeEngine::Log>();
    void setAnswer(int32_t answer) { answer_ = answer; }

protected:
    std::shared_ptr<CMKDocEngine> createEngineWithType(int32_t type) override {
        if (type == 7) return nullptr;
        auto engine = std::make_shared<DocFacadeEngine>(answer_, log);
        engine->setDocType(type);
        return engine;
    }

private:
    int32_t answer_;
};

TEST(DocFacade, MapsTheEngineAnswersAndKeepsTheEngineWhateverTheAnswer) {
    plat::test::Harness harness;
    struct Row {
        int32_t engineAnswer, result;
    } rows[] = {
        {CMKDocEngine::kOpenDone, OrvelKitDoc::kOpened},
        {CMKDocEngine::kOpenFailed, OrvelKitDoc::kOpenFailed},
        {CMKDocEngine::kOpenNeedsPassword, OrvelKitDoc::kOpenNeedsPassword},
        {2, OrvelKitDoc::kOpenError},
        {-1, OrvelKitDoc::kOpenError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.engineAnswer);
        DocFacadeUnderTest doc(row.engineAnswer);
        EXPECT_EQ(row.result, doc.openWithType(u"/books/harbour.drux", CMKDocEngine::kDocTypeDRUX));
        EXPECT_TRUE(doc.log->preOpened) << "opened for the cover and the information only";
        EXPECT_EQ(u"/books/harbour.drux", doc.log->path);
        EXPECT_EQ("", doc.log->password);
        ASSERT_TRUE(doc.docEngine());
        EXPECT_TRUE(doc.getDocInfo()) << "the engine stays with the facade";
        doc.close();
        EXPECT_EQ(1, doc.log->closes);
        EXPECT_FALSE(doc.docEngine());
        EXPECT_FALSE(doc.getDocInfo());
        EXPECT_FALSE(doc.getCoverWithSize(true, plat::Size{200, 300}));
        EXPECT_FALSE(doc.getCoverWithSize(false, plat::Size{200, 300}));
    }

    // The password reaches the engine; no engine for type 7 leaves the
    // facade empty.
    DocFacadeUnderTest doc(CMKDocEngine::kOpenDone);
    EXPECT_EQ(OrvelKitDoc::kOpened, doc.openWithKeyWithType(u"/books/locked.pdf", plat::Secret("quay"), 1));
    EXPECT_EQ("quay", doc.log->password);
    EXPECT_EQ(1, doc.docType());
    EXPECT_EQ(OrvelKitDoc::kOpenError, doc.openWithType(u"/books/harbour.xyz", 7));
    EXPECT_EQ(1, doc.log->closes) << "the first book was closed before the next open";
    EXPECT_EQ(7, doc.docType());
    EXPECT_FALSE(doc.docEngine());
    EXPECT_FALSE(doc.getDocInfo());
    EXPECT_FALSE(doc.getCoverWithSize(true, plat::Size{200, 300}));
}

TEST(DocFacade, ASecondOpenClosesTheFirstBookAndTheEndOfTheFacadeClosesTheLast) {
    plat::test::Harness harness;
    auto log = std::make_shared<DocFacadeEngine::Log>();
    {
        auto doc = std::make_shared<DocFacadeUnderTest>(CMKDocEngine::kOpenDone);
        log = doc->log;
        ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(u"/books/one.pdf", 1));
        auto first = doc->docEngine();
        ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(u"/books/two.pdf", 1));
        EXPECT_EQ(1, log->closes);
        EXPECT_NE(first, doc->docEngine());
        OrvelKitDoc::destroy(doc);
        EXPECT_EQ(2, log->closes);
        OrvelKitDoc::destroy(nullptr);
        ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(u"/books/three.pdf", 1));
    }
    EXPECT_EQ(3, log->closes) << "the facade's end closes its book";
    EXPECT_EQ(3, log->opens);
}

TEST(DocFacade, InformationKeepsAllSixtyFourBitsOfTheNumber) {
    plat::test::Harness harness;
    DocFacadeUnderTest doc(CMKDocEngine::kOpenDone);
    ASSERT_EQ(OrvelKitDoc::kOpened, doc.openWithType(u"/books/harbour.txt", CMKDocEngine::kDocTypeTXT));
    auto info = doc.getDocInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(u"Harbour", info->title());
    EXPECT_EQ(u"作者甲", info->author());
    EXPECT_EQ(u"Quay Press", info->publisher());
    EXPECT_EQ(uint64_t(1) << 40, info->number());
    EXPECT_NE(info, doc.getDocInfo()) << "a new record each time";
}

// The drawn cover is page 1 in page data of the facade's own, of the book's
// kind and the size asked for; without render the stored cover.
TEST(DocFacade, TheDrawnCoverIsPageOneInPageDataOfItsOwn) {
    plat::test::Harness harness;
    const int32_t types[] = {CMKDocEngine::kDocTypeDRUX, CMKDocEngine::kDocTypePDF, CMKDocEngine::kDocTypeTXT,
                             CMKDocEngine::kDocTypeEPUB};
    for (int32_t type : types) {
        SCOPED_TRACE(type);
        DocFacadeUnderTest doc(CMKDocEngine::kOpenDone);
        ASSERT_EQ(OrvelKitDoc::kOpened, doc.openWithType(u"/books/harbour", type));
        auto cover = doc.getCoverWithSize(true, plat::Size{200, 300});
        ASSERT_TRUE(cover);
        EXPECT_EQ(200, cover->pixelWidth());
        EXPECT_EQ(300, cover->pixelHeight());
        EXPECT_EQ(0xFF0000FFu, cover->pixel(100, 150));
        auto again = doc.getCoverWithSize(true, plat::Size{200, 300});
        ASSERT_EQ(2u, doc.log->drawn.size());
        EXPECT_NE(doc.log->drawn[0], doc.log->drawn[1]) << "fresh page data for each cover";
        for (const auto& drawn : doc.log->drawn) {
            EXPECT_EQ(1, drawn->nPageNumber());
            EXPECT_EQ(plat::Rect(0, 0, 200, 300), drawn->rcPage());
            EXPECT_FALSE(drawn->bDrawPart());
        }
        const CMKDocPageData& first = *doc.log->drawn[0];
        const bool kindOfBook = type == CMKDocEngine::kDocTypePDF
                                    ? typeid(first) == typeid(CMKDocPageData)
                                : type == CMKDocEngine::kDocTypeDRUX
                                    ? dynamic_cast<CMKDRUXDocPageData*>(doc.log->drawn[0].get()) != nullptr
                                : type == CMKDocEngine::kDocTypeTXT
                                    ? dynamic_cast<CMKTXTDocPageData*>(doc.log->drawn[0].get()) != nullptr
                                    : dynamic_cast<CMKEPubDocPageData*>(doc.log->drawn[0].get()) != nullptr;
        EXPECT_TRUE(kindOfBook);
        auto stored = doc.getCoverWithSize(false, plat::Size{200, 300});
        ASSERT_TRUE(stored);
        EXPECT_EQ(3, stored->pixelWidth());
        EXPECT_EQ(2u, doc.log->drawn.size()) << "the stored cover draws nothing";
    }
}

std::string DocFacadeRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

// The SDK started as an application starts it, over the build's bundle.
class DocFacadeBooks : public ::testing::Test {
protected:
    void SetUp() override {
        sdk_.emplace(LECTRA_BUILD_RESOURCES);
        ASSERT_TRUE(sdk_->started()) << sdk_->error();
    }
    void TearDown() override { sdk_.reset(); }
    // Writes the DRUX sample of lectra-render and lectra-read's PDF sample
    // into the folder.
    void WriteBooks() {
        std::string error;
        ASSERT_EQ("", druxgen::WriteFile(lectrarender::SampleBook(&error), orveltest::OrvelWide(drux_))) << error;
        std::ofstream(pdf_, std::ios::binary)
            << pdfgen::Build(DocFacadeRead(std::string(LECTRA_READ_SAMPLES) + "/sample-book.pdfgen"), &error);
    }
    plat::test::Harness harness_;
    std::optional<testsupport::StartedSdk> sdk_;
    plat::fs::TempFolder folder_{"lectra-doc-facade-"};
    const std::string drux_ = folder_.path() + "/sample.drux", pdf_ = folder_.path() + "/sample.pdf";
    const std::string txt_ = std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt";
    const std::string epub_ = std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub";
};

// The four books the build writes, each drawn into a 200 × 300 cover with
// ink of its first page, and none of them on the director.
TEST_F(DocFacadeBooks, DrawsTheCoverOfEachKindOfBookWithoutAScene) {
    WriteBooks();
    // Where each book's page 1 puts ink of a colour, in the cover's pixels:
    // the DRUX sample's red square some 20 mm from the left and 120 mm down
    // its A4 page, the PDF's blue band across its top, the text of the
    // plain-text and EPUB books in their top halves. The number: pages of
    // the DRUX and PDF books, bytes of the plain-text book, chapters of the
    // EPUB.
    struct Book {
        std::string name, path;
        int32_t type;
        plat::Rect box;
        uint32_t colour;
        int atLeast;
        uint64_t number;
    } books[] = {
        {"drux", drux_, CMKDocEngine::kDocTypeDRUX, {30, 220, 55, 55}, 0xFFFF0000, 1000, 3},
        {"pdf", pdf_, CMKDocEngine::kDocTypePDF, {0, 0, 400, 70}, 0xFF1A4DCC, 20000, 3},
        {"txt", txt_, CMKDocEngine::kDocTypeTXT, {40, 50, 320, 250}, 0xFF000000, 1000,
         static_cast<uint64_t>(plat::fs::fileSize(txt_).value_or(0))},
        {"epub", epub_, CMKDocEngine::kDocTypeEPUB, {40, 50, 320, 250}, 0xFF000000, 1000, 10},
    };
    for (const Book& book : books) {
        SCOPED_TRACE(book.name);
        auto doc = OrvelKitDoc::create();
        ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(plat::str::fromUtf8(book.path), book.type));
        auto cover = doc->getCoverWithSize(true, plat::Size{200, 300});
        ASSERT_TRUE(cover);
        // Drawn at the screen's scale into the 200 × 300 points asked for, a
        // fixed page fitted whole (touching two sides), a reflowed one filling
        // them.
        EXPECT_EQ(2.0, cover->scale());
        EXPECT_LE(cover->size().width, 200.5);
        EXPECT_LE(cover->size().height, 300.5);
        EXPECT_TRUE(cover->size().width >= 199.5 || cover->size().height >= 299.5)
            << cover->size().width << " x " << cover->size().height;
        if (book.type == CMKDocEngine::kDocTypeTXT || book.type == CMKDocEngine::kDocTypeEPUB) {
            EXPECT_EQ(400, cover->pixelWidth());
            EXPECT_EQ(600, cover->pixelHeight());
        }
        EXPECT_GE(orveltest::OrvelNearCount(*cover, book.box, book.colour), book.atLeast);
        // No picture of no size.
        for (plat::Size none : {plat::Size{0, 0}, plat::Size{200, 0}, plat::Size{-200, 300}, plat::Size{NAN, 300}})
            EXPECT_FALSE(doc->getCoverWithSize(true, none)) << none.width << " x " << none.height;
        auto info = doc->getDocInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(book.number, info->number());
        EXPECT_FALSE(CMKDirector::existingDirector() && CMKDirector::existingDirector()->sceneCount())
            << "no scene was made";
        OrvelKitDoc::destroy(doc);
        EXPECT_FALSE(doc->docEngine());
    }
}

// A host lists its library while a book is open: the covers of reflowed
// books leave the page-break switch and the stored page breaks of the
// settings as the reader set them.
TEST_F(DocFacadeBooks, ACoverLeavesTheReadersPageBreakSettingsAlone) {
    auto settings = CMKSettingData::sharedSetting();
    settings->setBEnablePagesBreak(true);
    auto breaks = plat::Array::make();
    breaks->push(int64_t(12));
    breaks->push(int64_t(34));
    settings->setPagesBreakInfo(breaks);
    const std::pair<std::string, int32_t> books[] = {{txt_, CMKDocEngine::kDocTypeTXT},
                                                     {epub_, CMKDocEngine::kDocTypeEPUB}};
    for (const auto& [path, type] : books) {
        SCOPED_TRACE(path);
        auto doc = OrvelKitDoc::create();
        ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(plat::str::fromUtf8(path), type));
        EXPECT_TRUE(doc->getCoverWithSize(true, plat::Size{200, 300}));
        EXPECT_TRUE(doc->getDocInfo());
        doc->close();
        EXPECT_TRUE(settings->bEnablePagesBreak());
        auto kept = settings->pagesBreakInfo();
        ASSERT_TRUE(kept);
        ASSERT_EQ(2u, kept->size());
        EXPECT_EQ(34, kept->at(1).toInt());
    }
}

// A hundred books listed one after another on one facade leave no file
// open.
TEST_F(DocFacadeBooks, OpeningAndClosingAHundredTimesLeavesNoFileOpen) {
    auto openFiles = [] { return plat::fs::listDirectory("/proc/self/fd").size(); };
    WriteBooks();
    const std::pair<std::string, int32_t> books[] = {{drux_, CMKDocEngine::kDocTypeDRUX},
                                                     {pdf_, CMKDocEngine::kDocTypePDF},
                                                     {txt_, CMKDocEngine::kDocTypeTXT},
                                                     {epub_, CMKDocEngine::kDocTypeEPUB}};
    auto doc = OrvelKitDoc::create();
    // One round first, so that what the kits open once (fonts) is open.
    for (const auto& [path, type] : books) {
        ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(plat::str::fromUtf8(path), type));
        ASSERT_TRUE(doc->getCoverWithSize(true, plat::Size{120, 160}));
    }
    doc->close();
    const size_t before = openFiles();
    for (int round = 0; round < 25; ++round)
        for (const auto& [path, type] : books) {
            ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(plat::str::fromUtf8(path), type));
            ASSERT_TRUE(doc->getDocInfo());
        }
    doc->close();
    EXPECT_EQ(before, openFiles());
}

// Protected books: without the password the facade answers 2 and keeps
// the engine, which draws no page; a wrong password answers 1; the user's
// password opens the book, whose first page is then drawn.
TEST_F(DocFacadeBooks, AProtectedBookAsksForItsPasswordAndOpensWithIt) {
    const std::string locked = folder_.path() + "/locked.drux";
    ASSERT_EQ("", druxgen::WriteFile(orveltest::OrvelPagedBook(3), orveltest::OrvelWide(locked)));
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner-secret";
    protection.UserPassword = L"user-secret";
    ASSERT_EQ("", druxgen::ProtectFile(orveltest::OrvelWide(locked), protection, 0));
    struct Book {
        std::string path;
        int32_t type;
        std::string user;
        uint64_t pages;
    } books[] = {
        {locked, CMKDocEngine::kDocTypeDRUX, "user-secret", 3},
        {std::string(LECTRA_TEST_DATA_DIR) + "/pdf/enc_r4_aes_128.pdf", CMKDocEngine::kDocTypePDF, "user", 3},
    };
    for (const Book& book : books) {
        SCOPED_TRACE(book.path);
        const plat::Str path = plat::str::fromUtf8(book.path);
        auto doc = OrvelKitDoc::create();
        EXPECT_EQ(OrvelKitDoc::kOpenNeedsPassword, doc->openWithType(path, book.type));
        EXPECT_TRUE(doc->docEngine()) << "the engine stays";
        EXPECT_FALSE(doc->getCoverWithSize(true, plat::Size{200, 300})) << "no page without the password";
        EXPECT_EQ(OrvelKitDoc::kOpenFailed, doc->openWithKeyWithType(path, plat::Secret("wrong"), book.type));
        EXPECT_FALSE(doc->getCoverWithSize(true, plat::Size{200, 300}));
        ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithKeyWithType(path, plat::Secret(book.user), book.type));
        auto cover = doc->getCoverWithSize(true, plat::Size{200, 300});
        ASSERT_TRUE(cover);
        EXPECT_LE(cover->size().width, 200.5);
        auto info = doc->getDocInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(book.pages, info->number());
    }
}

// On a phone a DRUX book with a logical structure is read reflowed: its
// drawn cover is its first reflowed page, the start of its text filling
// the size asked for.
TEST(DocFacadePhone, TheCoverOfAReflowableDRUXBookIsItsFirstReflowedPage) {
    plat::test::HarnessOptions options;
    options.profile = plat::DeviceProfile::phone667();
    plat::test::Harness harness(options);
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    ASSERT_TRUE(OrvelKit::initialize());
    plat::fs::TempFolder folder("lectra-doc-facade-phone-");
    const std::string path = folder.path() + "/reflow.drux";
    ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), orveltest::OrvelWide(path)));
    auto doc = OrvelKitDoc::create();
    ASSERT_EQ(OrvelKitDoc::kOpened, doc->openWithType(plat::str::fromUtf8(path), CMKDocEngine::kDocTypeDRUX));
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, doc->docEngine()->getCurrentStrategy());
    auto cover = doc->getCoverWithSize(true, plat::Size{200, 300});
    ASSERT_TRUE(cover);
    EXPECT_EQ(400, cover->pixelWidth());
    EXPECT_EQ(600, cover->pixelHeight());
    EXPECT_GE(orveltest::OrvelNearCount(*cover, plat::Rect(0, 0, 400, 300), 0xFF000000), 500) << "its text";
    auto info = doc->getDocInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(static_cast<uint64_t>(orveltest::kDRUXReflowPages), info->number());
    OrvelKitDoc::destroy(doc);
    OrvelKit::destroy();
}

}  // namespace
