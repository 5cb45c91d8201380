// The document facade over the DRUX engine and druxgen books, as a library
// lists them: the cover the book stores, its title, author and publisher
// from its custom information items, its page count, and a protected book
// that waits for its password still listed with its cover and title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DRUXInfoBook.h"
#include "orvelkit/OrvelKitDoc.h"
#include "orvelkit/OrvelKitDocInfo.h"
#include "DocEngineTestSupport.h"
#include "core/Text.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

TEST(DocFacadeDRUX, ALibraryListsTheStoredCoverAndTheInformationOfTheCustomItems) {
    plat::test::Harness harness;
    orveltest::OrvelDruxKit kit;
    const std::string lines = std::string("author Someone\ncustom Title=A\ncustom 书名=B\ncustom Publisher=P\n") +
                              "cover DocInfo/cover.png|hex:" + orveltest::kDRUXInfoPicture + "\n";
    const plat::Str plain = kit.Book(orveltest::DRUXInfoBook(lines), "plain.drux");
    const plat::Str locked = kit.Book(orveltest::DRUXInfoBook(lines), "locked.drux");
    ASSERT_TRUE(orveltest::DRUXInfoProtect(locked));
    struct Row {
        const char* name;
        const plat::Str* book;
        int32_t answer;
        uint64_t number;
    };
    const Row rows[] = {
        {"an open book", &plain, OrvelKitDoc::kOpened, 3},
        {"a book waiting for its password", &locked, OrvelKitDoc::kOpenNeedsPassword, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = OrvelKitDoc::create();
        ASSERT_EQ(row.answer, doc->openWithType(*row.book, CMKDocEngine::kDocTypeDRUX));
        auto cover = doc->getCoverWithSize(false, plat::Size{200, 300});
        ASSERT_TRUE(cover);
        EXPECT_EQ(4, cover->pixelWidth());
        EXPECT_EQ(2, cover->pixelHeight());
        EXPECT_EQ(0xFF2080C0u, cover->pixel(2, 1));
        auto info = doc->getDocInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ("B", plat::str::toUtf8(info->title()));
        EXPECT_EQ("Someone", plat::str::toUtf8(info->author()));
        EXPECT_EQ("P", plat::str::toUtf8(info->publisher()));
        EXPECT_EQ(row.number, info->number());
        doc->close();
        EXPECT_FALSE(doc->getCoverWithSize(false, plat::Size{200, 300}));
        EXPECT_FALSE(doc->getDocInfo());
        OrvelKitDoc::destroy(doc);
    }
}
