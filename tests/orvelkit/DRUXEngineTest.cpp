// The DRUX engine's open, strategy choice, annotation acceptance and page
// holds, over fake kit objects (DRUXEngineFakes.h), and its password open
// over druxgen books through the kit.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DRUXEngineFakes.h"
#include "DocEngineTestSupport.h"
#include "DruxGenSecurity.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "testkit/Harness.h"

namespace {

using orveltest::FakeDruxEngine;
using orveltest::FakeDruxFile;
using orveltest::FakeDruxFlow;

XEK_READINGMODE DRUXEngineMode(int32_t screen, int32_t type) {
    XEK_READINGMODE mode;
    mode.ScreenSize = static_cast<XEK_SCREENSIZE>(screen);
    mode.Type = static_cast<XEK_READINGMODE_TYPE>(type);
    return mode;
}

void DRUXEngineDevice(bool tablet) {
    plat::Env::current().profile.idiom = tablet ? plat::Idiom::Pad : plat::Idiom::Phone;
}

}  // namespace

TEST(DRUXEngine, StrategyFromDeviceReadingModesAndStructure) {
    plat::test::Harness harness;
    const std::vector<XEK_READINGMODE> none;
    // (Large, Reflow) never matches; (Medium, Fixed) matches a tablet only.
    const std::vector<XEK_READINGMODE> largeMedium = {DRUXEngineMode(2, 1), DRUXEngineMode(1, 0)};
    const std::vector<XEK_READINGMODE> smallFixed = {DRUXEngineMode(0, 0)};
    struct Row {
        const char* name;
        bool tablet;
        const std::vector<XEK_READINGMODE>* modes;
        bool structure;
        int versionResult;
        int64_t current;  // CMKDocEngine::kStrategy...
    };
    const Row rows[] = {
        {"tablet, no modes", true, &none, true, 0, CMKDocEngine::kStrategyFixed},
        {"phone, no modes", false, &none, true, 0, CMKDocEngine::kStrategyFlow},
        {"tablet, large and medium", true, &largeMedium, true, 0, CMKDocEngine::kStrategyFixed},
        {"phone, large and medium", false, &largeMedium, true, 0, CMKDocEngine::kStrategyFlow},
        {"phone, small fixed", false, &smallFixed, true, 0, CMKDocEngine::kStrategyFixed},
        {"phone, version unknown", false, &smallFixed, true, 7, CMKDocEngine::kStrategyFlow},
        {"tablet, no structure", true, &largeMedium, false, 0, CMKDocEngine::kStrategyFixed},
        {"phone, no structure", false, &none, false, 0, CMKDocEngine::kStrategyFixed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DRUXEngineDevice(row.tablet);
        CXPLStructureRoot structure;
        FakeDruxFile file;
        file.doc.modes = *row.modes;
        file.doc.structure = row.structure ? &structure : nullptr;
        file.versionResult = row.versionResult;
        auto engine = std::make_shared<FakeDruxEngine>(&file);
        ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(u"/books/fake.drux"));
        EXPECT_EQ(row.current, engine->getCurrentStrategy());
        EXPECT_EQ(row.structure, engine->hasReflowStrategy());
        EXPECT_TRUE(engine->hasFixedStrategy());
        EXPECT_NE(nullptr, std::dynamic_pointer_cast<CMKDRUXFixed>(engine->fixedStrategy()));
        if (row.structure) {
            EXPECT_DOUBLE_EQ(row.tablet ? CMKDRUXEngine::kFlowScaleTablet : CMKDRUXEngine::kFlowScalePhone,
                             engine->flowStrategy()->dScale());
        }
        // The document's default fonts and page cache.
        EXPECT_EQ(U"DefaultAnsiFontName", file.doc.defaultFonts[0]);
        EXPECT_EQ(U"DefaultGBKFontName", file.doc.defaultFonts[134]);
        EXPECT_EQ(3u, file.doc.cacheSize);
        EXPECT_EQ(4u, engine->nTotalPageNumber());
        EXPECT_TRUE(engine->closeBook());
        EXPECT_EQ(1, file.released);
        EXPECT_FALSE(engine->hasFixedStrategy());
    }
}

TEST(DRUXEngine, AnnotationsOnlyForTheFullFormatFromVersionOneOne) {
    plat::test::Harness harness;
    struct Row {
        int32_t version, subset;
        int versionResult;
        bool accepted;
    };
    const Row rows[] = {{0x0101, 16, 0, true},  {0x0103, 16, 0, true},  {0x0100, 16, 0, false},
                        {0x0200, 16, 0, false}, {0x0101, 8, 0, false},  {0x0101, 16, 9, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.version << " subset " << row.subset);
        FakeDruxFile file;
        file.version = row.version;
        file.subset = row.subset;
        file.versionResult = row.versionResult;
        auto engine = std::make_shared<FakeDruxEngine>(&file);
        ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(u"/books/fake.drux"));
        EXPECT_EQ(row.accepted, engine->getIsAnnotation());
        EXPECT_EQ(row.accepted, engine->enableAnnotation());
    }
    // Without a file: none.
    CMKDRUXEngine closed;
    EXPECT_FALSE(closed.getIsAnnotation());
}

// Holds of one page are counted: the page goes back to the kit once, at the
// last release; a release of a page not held does nothing.
TEST(DRUXEngine, PageHoldsGiveThePageBackOnceAtTheLastRelease) {
    plat::test::Harness harness;
    FakeDruxFile file;
    auto engine = std::make_shared<FakeDruxEngine>(&file);
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(u"/books/fake.drux"));
    ASSERT_NE(nullptr, engine->getPage(2));
    ASSERT_NE(nullptr, engine->getPage(2));
    EXPECT_EQ(2, engine->parsedPageCount(2));
    engine->releasePage(2);
    EXPECT_TRUE(engine->isParsedPage(2));
    EXPECT_EQ(0, file.doc.unloads[2]);
    engine->releasePage(2);
    EXPECT_FALSE(engine->isParsedPage(2));
    EXPECT_EQ(1, file.doc.unloads[2]);
    engine->releasePage(2);
    EXPECT_EQ(1, file.doc.unloads[2]);
    // Pages outside the book are neither given nor counted.
    for (int64_t page : {int64_t(0), int64_t(-1), int64_t(5), int64_t(1) << 40}) {
        EXPECT_EQ(nullptr, engine->getPage(page));
        EXPECT_FALSE(engine->isParsedPage(page));
    }
}

// A protected document without a password opens nothing but the package:
// no document, no strategy, no annotation store, no base open; the close
// gives the package back.
TEST(DRUXEngine, APasswordNeededOpensNoDocument) {
    plat::test::Harness harness;
    FakeDruxFile file;
    file.protection = 1;
    auto engine = std::make_shared<FakeDruxEngine>(&file);
    EXPECT_EQ(CMKDocEngine::kOpenNeedsPassword, engine->openBookfromPath(u"/books/fake.drux"));
    EXPECT_EQ(nullptr, engine->document());
    EXPECT_NE(nullptr, engine->file());
    EXPECT_FALSE(engine->hasFixedStrategy());
    EXPECT_EQ(nullptr, engine->annotationStore());
    EXPECT_FALSE(engine->filePath().has_value());
    EXPECT_EQ(nullptr, engine->getPage(1));
    EXPECT_EQ(0, file.released);
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(1, file.released);
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(1, file.released);
}

// Through the kit: an unprotected book opens (a password given to it is
// kept but not needed); a protected one needs a password, refuses a wrong
// one (closed again) and opens with the user's or the owner's.
TEST(DRUXEngine, OpensProtectedBooksWithTheReadersPassword) {
    plat::test::Harness harness;
    orveltest::OrvelDruxKit kit;
    const plat::Str plain = kit.Book(orveltest::OrvelPagedBook(3), "plain.drux");
    const plat::Str locked = kit.Book(orveltest::OrvelPagedBook(3), "locked.drux");
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner-secret";
    protection.UserPassword = L"user-secret";
    ASSERT_EQ("", druxgen::ProtectFile(orveltest::OrvelWide(plat::str::toUtf8(locked)), protection, 0));
    struct Row {
        const char* name;
        const plat::Str* book;
        const char* password;  // null: none given
        int32_t result;
    };
    const Row rows[] = {
        {"unprotected", &plain, nullptr, CMKDocEngine::kOpenDone},
        {"unprotected with a password", &plain, "anything", CMKDocEngine::kOpenDone},
        {"protected without a password", &locked, nullptr, CMKDocEngine::kOpenNeedsPassword},
        {"protected, wrong password", &locked, "wrong", CMKDocEngine::kOpenFailed},
        {"protected, user password", &locked, "user-secret", CMKDocEngine::kOpenDone},
        {"protected, owner password", &locked, "owner-secret", CMKDocEngine::kOpenDone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = std::make_shared<CMKDRUXEngine>();
        std::optional<plat::Secret> password;
        if (row.password) password.emplace(row.password);
        EXPECT_EQ(row.result, engine->openBookfromPathWithCode(*row.book, password ? &*password : nullptr));
        EXPECT_EQ(row.result == CMKDocEngine::kOpenDone, engine->document() != nullptr);
        // A failed open keeps nothing open.
        if (row.result == CMKDocEngine::kOpenFailed) { EXPECT_EQ(nullptr, engine->file()); }
        if (row.result == CMKDocEngine::kOpenDone) {
            EXPECT_EQ(3u, engine->nTotalPageNumber());
            EXPECT_EQ(row.password != nullptr, engine->passCode() != nullptr);
        }
        EXPECT_TRUE(engine->closeBook());
        EXPECT_EQ(nullptr, engine->file());
    }
}

// The reader's default fonts: a setting without a file keeps the name the
// SDK registered at start-up; one with a file makes its own name the
// document's default for its charset.
TEST(DRUXEngine, BookSettingsSetTheDocumentsDefaultFonts) {
    plat::test::Harness harness;
    FakeDruxFile file;
    auto engine = std::make_shared<FakeDruxEngine>(&file);
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(u"/books/fake.drux"));
    auto settings = CMKSettingData::sharedSetting();
    settings->setDefaultGBFontFilePath(u"");
    settings->setDefaultAnsiFontFileName(u"Reader Serif");
    settings->setDefaultAnsiFontFilePath(u"/fonts/reader-serif.ttf");
    file.doc.defaultFonts.clear();
    engine->updateBookSettings();
    EXPECT_EQ(U"DefaultGBKFontName", file.doc.defaultFonts[134]);
    EXPECT_EQ(U"Reader Serif", file.doc.defaultFonts[0]);
    // Without a document nothing is set.
    engine->closeBook();
    file.doc.defaultFonts.clear();
    engine->updateBookSettings();
    EXPECT_TRUE(file.doc.defaultFonts.empty());
}
