// Book document access: the book type of a path, a picture file scaled to a
// width, and the library's facts and cover files of real books opened
// through the SDK (the main job's plain-text sample, the EPUB engine
// fixture, damaged books).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/shared/AppTestSupport.h"
#include "core/Files.h"
#include "shared/CatalogueDatabase.h"
#include "shared/FileKinds.h"
#include "shared/LibraryService.h"
#include "shell/BookDocument.h"
#include "shell/BookDocumentService.h"
#include "shell/BookType.h"
#include "shell/CoverImages.h"
#include "shell/LocalFileService.h"
#include "support/StartedSdk.h"
#include "testkit/Harness.h"
#include "tk/ServiceLocator.h"
#include "ui/Draw.h"

namespace {

using app::shell::BookDocument;
using app::shell::BookDocumentService;

TEST(BookType, FromTheExtensionInAnyLetterCase) {
    const struct {
        const char* path;
        int32_t type;
        bool book;
    } cases[] = {
        {"/books/a.drux", 0, true},  {"/books/a.txt", 2, true},   {"/books/a.epub", 3, true},
        {"/books/a.pdf", 1, true},   {"a.tar.pdf", 1, true},      {"/books/a.PDF", 1, true},
        {"/books/a.Epub", 3, true},  {"x8.PDF", 1, true},         {"/books/A.TXT", 2, true},
        {"/books/a.DRUX", 0, true},  {"/books/a", 0, false},      {"/books/a.doc", 0, false},
        {"", 0, false},              {"/books/a.pdf.", 0, false}, {"/books.pdf/a", 0, false},
        {"/books/.pdf", 0, false},   {"/books/a.pdf ", 0, false}, {"/books/a.pdfx", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type, app::shell::BookTypeFromExtension(c.path)) << c.path;
        EXPECT_EQ(c.book, app::shell::IsBookFileName(c.path)) << c.path;
    }
}

class BookImageScaling : public ::testing::Test {
protected:
    std::string Write(const std::string& name, int width, int height) {
        const std::string path = folder_.path() + "/" + name;
        EXPECT_TRUE(plat::Image::solid(width, height, plat::Color::rgba(0.2, 0.4, 0.8))->writePng(path));
        return path;
    }
    plat::test::Harness harness_;
    plat::fs::TempFolder folder_{"lectra-book-scaling-"};
};

TEST_F(BookImageScaling, ScalesToTheWidthKeepingProportionsAndRefusesWhatItCannotScale) {
    const struct {
        int width, height, to;
        bool scaled;
        int newWidth, newHeight;
    } cases[] = {
        {1000, 500, 200, true, 200, 100},
        {500, 1000, 200, true, 200, 400},
        {1000, 333, 200, true, 200, 66},  // 66.6 cut to whole pixels
        {1000, 1, 200, true, 200, 1},  // never a picture without height
        {1000, 500, 0, false, 1000, 500},
        {1000, 500, -200, false, 1000, 500},
        {10, 500, 16384, false, 10, 500},  // taller than any picture that decodes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " to " + std::to_string(c.to));
        const std::string path = Write("picture.png", c.width, c.height);
        EXPECT_EQ(c.scaled, app::shell::ScaleImageToWidth(path, c.to));
        auto image = plat::Image::fromFile(path);
        ASSERT_TRUE(image);
        EXPECT_EQ(c.newWidth, image->pixelWidth());
        EXPECT_EQ(c.newHeight, image->pixelHeight());
        if (c.scaled) { EXPECT_EQ(0xFF3366CCu, image->pixel(c.newWidth / 2, c.newHeight / 2)); }
    }
    // Not a picture, and no file: refused, the bytes left as they were.
    const std::string text = folder_.path() + "/notes.png";
    ASSERT_TRUE(plat::fs::writeAtomic(text, "not a picture"));
    EXPECT_FALSE(app::shell::ScaleImageToWidth(text, 200));
    EXPECT_EQ("not a picture", plat::fs::readFile(text).value_or(""));
    EXPECT_FALSE(app::shell::ScaleImageToWidth(folder_.path() + "/missing.png", 200));
    EXPECT_FALSE(plat::fs::exists(folder_.path() + "/missing.png"));
}

// The SDK started as the application starts it, over the build's bundle, in
// the harness's sandbox.
class BookDocumentBooks : public ::testing::Test {
protected:
    void SetUp() override {
        sdk_.emplace(LECTRA_BUILD_RESOURCES);
        ASSERT_TRUE(sdk_->started()) << sdk_->error();
    }
    void TearDown() override {
        BookDocument::Instance().Release();
        sdk_.reset();
    }
    std::string Covers() const { return harness_.sandbox().caches() + "/Covers"; }

    plat::test::Harness harness_;
    std::optional<testsupport::StartedSdk> sdk_;
    plat::fs::TempFolder folder_{"lectra-book-document-"};
    const std::string txt_ = std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt";
    const std::string epub_ = std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub";
};

// Dark pixels (text) in the rectangle of the image.
int BookDocumentInk(const plat::Image& image, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = image.pixel(x, y);
            if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60 && (p >> 24) > 0xC0)
                ++count;
        }
    return count;
}

TEST_F(BookDocumentBooks, ABookWithoutACoverGetsAPngOfItsFirstPageNamedFromItsPath) {
    BookDocumentService service;
    ASSERT_TRUE(service.Open(txt_, plat::Secret()));
    EXPECT_FALSE(service.Title().empty());
    EXPECT_GT(service.Number(), 0u);
    const std::string cover = service.SaveCover();
    service.Close();
    ASSERT_FALSE(cover.empty());
    EXPECT_EQ(app::shell::CoverPathFor(txt_), cover);
    EXPECT_EQ(Covers(), plat::fs::parent(cover));
    // Named by a hash alone: sixteen hexadecimal digits, the same for the
    // same book however its path is spelt.
    const std::string name = plat::fs::fileName(cover);
    EXPECT_EQ(20u, name.size()) << name;
    EXPECT_EQ(std::string::npos, name.substr(0, 16).find_first_not_of("0123456789abcdef")) << name;
    EXPECT_EQ(cover, app::shell::CoverPathFor(plat::fs::parent(txt_) + "/./" + plat::fs::fileName(txt_)));
    const auto bytes = plat::fs::readFile(cover);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string("\x89PNG", 4), bytes->substr(0, 4));
    auto image = plat::Image::fromData(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(1080, image->pixelWidth());
    EXPECT_EQ(1920, image->pixelHeight());
    // Page 1's text is in the top half, on a light page.
    EXPECT_GE(BookDocumentInk(*image, 0, 0, 1080, 960), 1000);
    EXPECT_NE(image->pixel(540, 1900), 0u);

    // At a size of its own, a thumbnail of the same page.
    BookDocumentService thumbnails;
    thumbnails.SetCoverSize(200, 356);
    ASSERT_TRUE(thumbnails.Open(txt_, plat::Secret()));
    auto thumbnail = plat::Image::fromFile(thumbnails.SaveCover());
    thumbnails.Close();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(200, thumbnail->pixelWidth());
    EXPECT_EQ(356, thumbnail->pixelHeight());
    EXPECT_GE(BookDocumentInk(*thumbnail, 0, 0, 200, 178), 20);
}

TEST_F(BookDocumentBooks, TwoBooksGetTwoCoverFilesAndTheServiceReadsThemBack) {
    BookDocumentService service;
    std::string covers[2];
    int i = 0;
    for (const std::string& book : {txt_, epub_}) {
        SCOPED_TRACE(book);
        app::DocumentService& documents = service;
        ASSERT_TRUE(documents.Open(book, std::string()));
        // The text book's first page drawn; the EPUB's own cover as it is.
        auto image = documents.ReadCover();
        ASSERT_TRUE(image);
        EXPECT_EQ(i == 0 ? 1080 : 2, image->pixelWidth());
        covers[i++] = app::shell::CoverPathFor(book);
        EXPECT_TRUE(plat::fs::isRegularFile(covers[i - 1]));
        documents.Close();
    }
    EXPECT_NE(covers[0], covers[1]);
    EXPECT_EQ(2u, plat::fs::listDirectory(Covers()).size());
}

// The library stores the cover the document service read: one import, one
// cover file (the book's own, named from its path), written once, and the
// row names it.
TEST_F(BookDocumentBooks, AnImportWritesTheBooksCoverOnce) {
    plat::tk::ServiceLocator::registerService<app::FileService>(std::make_shared<app::shell::LocalFileService>());
    plat::tk::ServiceLocator::registerService<app::DocumentService>(std::make_shared<BookDocumentService>());
    const std::string book = harness_.sandbox().documents() + "/engine.epub";
    ASSERT_TRUE(plat::fs::copyFile(epub_, book));
    std::string name;
    apptest::AwaitTask(harness_, app::LibraryService::Instance()->ImportFromPath(book, name));
    auto row = apptest::AwaitTask(harness_, app::CatalogueDatabase::Instance()->FindFileByTextAAsync(name));
    ASSERT_TRUE(row);
    const std::string cover = app::shell::CoverPathFor(book);
    EXPECT_EQ(row->CoverPath, std::optional<std::string>("Covers/" + plat::fs::fileName(cover)));
    EXPECT_EQ(std::vector<std::string>{plat::fs::fileName(cover)}, plat::fs::listDirectory(Covers()));
    // Its pixels are the book's own cover's.
    BookDocument& document = BookDocument::Instance();
    ASSERT_EQ(0, document.Open(book, plat::Secret()));
    auto own = document.GetCover(false, app::shell::kCoverWidth, app::shell::kCoverHeight);
    document.Close();
    auto stored = plat::Image::fromFile(cover);
    ASSERT_TRUE(own && stored);
    ASSERT_EQ(own->pixelWidth(), stored->pixelWidth());
    ASSERT_EQ(own->pixelHeight(), stored->pixelHeight());
    for (int y = 0; y < own->pixelHeight(); ++y)
        for (int x = 0; x < own->pixelWidth(); ++x) EXPECT_EQ(own->pixel(x, y), stored->pixel(x, y)) << x << "," << y;
}

TEST_F(BookDocumentBooks, ACoverThatCannotBeWrittenIsTheEmptyText) {
    // A file where the covers' folder belongs: nothing can be written there
    // (whoever runs the test).
    ASSERT_TRUE(plat::fs::createDirectories(harness_.sandbox().caches()));
    ASSERT_TRUE(plat::fs::writeAtomic(Covers(), "in the way"));
    BookDocumentService service;
    ASSERT_TRUE(service.Open(txt_, plat::Secret()));
    EXPECT_EQ("", service.SaveCover());
    EXPECT_FALSE(service.ReadCover());
    service.Close();
    EXPECT_EQ("in the way", plat::fs::readFile(Covers()).value_or(""));
}

// A password of one character or more opens with the password, an empty
// one without; the password names nothing: the cover of a protected book
// is where the same book's cover goes whatever opened it.
TEST_F(BookDocumentBooks, APasswordOpensAProtectedBookAndNeverNamesItsCover) {
    const std::string locked = std::string(LECTRA_TEST_DATA_DIR) + "/pdf/enc_r4_aes_128.pdf";
    BookDocument& document = BookDocument::Instance();
    const struct {
        const char* password;
        int32_t code;
    } opens[] = {{"", 2}, {"u", 1}, {"wrong", 1}, {"user", 0}};
    for (const auto& open : opens) {
        EXPECT_EQ(open.code, document.Open(locked, plat::Secret(open.password))) << open.password;
        document.Close();
    }
    BookDocumentService service;
    app::DocumentService& documents = service;
    ASSERT_TRUE(documents.Open(locked, std::string("user")));
    EXPECT_EQ(3, documents.ReadInfoNumber());
    const std::string cover = service.SaveCover();
    service.Close();
    EXPECT_EQ(app::shell::CoverPathFor(locked), cover);
    EXPECT_TRUE(plat::fs::isRegularFile(cover));
    EXPECT_EQ(std::vector<std::string>{plat::fs::fileName(cover)}, plat::fs::listDirectory(Covers()));
}

TEST_F(BookDocumentBooks, ADamagedBookAnswersWithoutInformation) {
    const struct {
        const char* name;
        std::string bytes;
    } books[] = {
        {"broken.pdf", "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 9 0 R >>\nendobj\ntrailer << /Root 1 0 R >>\n"},
        {"broken.epub", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + std::string(200, '\xEE')},
        {"broken.drux", std::string(300, '\x5A')},
        {"empty.epub", ""},
    };
    BookDocumentService service;
    for (const auto& book : books) {
        SCOPED_TRACE(book.name);
        const std::string path = folder_.path() + "/" + book.name;
        ASSERT_TRUE(plat::fs::writeAtomic(path, book.bytes));
        EXPECT_FALSE(service.Open(path, plat::Secret()));
        EXPECT_EQ(app::FileKinds::NameWithoutExtension(path), service.Title());
        EXPECT_EQ("", service.Author());
        EXPECT_EQ("", service.Publisher());
        EXPECT_EQ(0u, service.Number());
        EXPECT_EQ("", service.SaveCover());
        service.Close();
    }
    EXPECT_FALSE(plat::fs::exists(Covers()) && !plat::fs::listDirectory(Covers()).empty());
}

}  // namespace
