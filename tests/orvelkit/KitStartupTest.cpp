// The kits' start-up and shut-down in one place: counted starts and stops
// over sets of kits (each kit's own count, the layout library the DRUX and
// EPUB kits start, the default fonts each started kit learns), and the
// holder with its private working folder, over the build tree's bundle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocEngineTestSupport.h"
#include "orvelkit/OrvelKit.h"
#include "director/CMKKitStartup.h"
#include "shared/CMKSettingData.h"
#include "core/Files.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "epub/book/EpubKit.h"
#include "pdf/document/PdfKit.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/FontManager.h"
#include "testkit/Harness.h"

namespace {

using Kits = CMKKitStartup;
constexpr unsigned kDrux = Kits::kDRUXKit, kPdf = Kits::kPDFKit, kEpub = Kits::kEPUBKit, kAll = Kits::kAllKits;

std::string KitStartupText(const CUnicodeString& text) {
    std::u32string wide;
    for (const wchar_t* c = text.GetBuffer(); c && *c; ++c) wide += static_cast<char32_t>(*c);
    return plat::str::toUtf8(plat::str::fromUtf32(wide));
}

class KitStartup : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        ASSERT_EQ(0, DruxKitGetStartCount());
        ASSERT_EQ(0, PdfKitGetStartCount());
        ASSERT_EQ(0, EpubKitGetStartCount());
        ASSERT_EQ(0, GetBlockLayoutLibraryStarts());
    }
    void TearDown() override {
        OrvelKit::destroy();
        for (Kits::Kit kit : {Kits::kDRUXKit, Kits::kPDFKit, Kits::kEPUBKit})
            while (Kits::startCount(kit) > 0) Kits::stop(kit);
        EXPECT_EQ(0, DruxKitGetStartCount());
        EXPECT_EQ(0, PdfKitGetStartCount());
        EXPECT_EQ(0, EpubKitGetStartCount());
        EXPECT_EQ(0, GetBlockLayoutLibraryStarts());
    }

    // Each kit's start count, the start-up's and the kit's own alike, and
    // the layout library's (one start for each of the DRUX and EPUB kits
    // while it runs).
    static void ExpectCounts(int drux, int pdf, int epub) {
        EXPECT_EQ(drux, Kits::startCount(Kits::kDRUXKit));
        EXPECT_EQ(pdf, Kits::startCount(Kits::kPDFKit));
        EXPECT_EQ(epub, Kits::startCount(Kits::kEPUBKit));
        EXPECT_EQ(drux, DruxKitGetStartCount());
        EXPECT_EQ(pdf, PdfKitGetStartCount());
        EXPECT_EQ(epub, EpubKitGetStartCount());
        EXPECT_EQ((drux > 0) + (epub > 0), GetBlockLayoutLibraryStarts());
    }

    // Every running kit knows the two default fonts by the settings' names.
    static void ExpectDefaultFonts() {
        auto settings = CMKSettingData::sharedSetting();
        const std::string ansi = plat::str::toUtf8(settings->defaultAnsiFontFilePath());
        const std::string gb = plat::str::toUtf8(settings->defaultGBFontFilePath());
        ASSERT_FALSE(ansi.empty());
        for (IFontManager* manager : {static_cast<IFontManager*>(DruxKitGetFontManager()), PdfKitGetFontManager(),
                                      static_cast<IFontManager*>(EpubKitGetFontManager())}) {
            if (!manager) continue;
            EXPECT_EQ(ansi, orveltest::OrvelFontPath(manager, "DefaultAnsiFontName"));
            EXPECT_EQ(gb, orveltest::OrvelFontPath(manager, "DefaultGBKFontName"));
        }
    }

    plat::test::Harness harness_;
};

}  // namespace

// Steps of starts and stops over sets of kits, each with the set it answers
// and the counts after it.
TEST_F(KitStartup, StartsAndStopsPairPerKit) {
    struct Step {
        bool start;
        unsigned kits, answer;
        int drux, pdf, epub;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"nested starts",
         {{true, kEpub, kEpub, 0, 0, 1},
          {true, kEpub | kPdf, kEpub | kPdf, 0, 1, 2},
          {true, kAll, kAll, 1, 2, 3},
          {false, kEpub, kEpub, 1, 2, 2},
          {false, kAll, kAll, 0, 1, 1},
          {false, kEpub | kPdf, kEpub | kPdf, 0, 0, 0}}},
        {"stops without a start are refused",
         {{false, kAll, 0, 0, 0, 0},
          {true, kPdf, kPdf, 0, 1, 0},
          {false, kAll, kPdf, 0, 0, 0},
          {false, kPdf, 0, 0, 0, 0},
          {true, kDrux, kDrux, 1, 0, 0},
          {false, kAll, kDrux, 0, 0, 0}}},
        {"a start after a full stop",
         {{true, kAll, kAll, 1, 1, 1},
          {false, kAll, kAll, 0, 0, 0},
          {true, kAll, kAll, 1, 1, 1},
          {false, kAll, kAll, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            EXPECT_EQ(step.answer,
                      step.start ? Kits::start(step.kits, plat::Str(), plat::Str()) : Kits::stop(step.kits));
            ExpectCounts(step.drux, step.pdf, step.epub);
            // The kits running took the bundle and learnt the defaults,
            // also when started again after a full stop.
            if (step.epub > 0) {
                EXPECT_EQ(std::string(LECTRA_BUILD_RESOURCES) + "/OrvelKitResources.bundle/",
                          KitStartupText(EpubKitGetResourceFolder()));
            }
            ExpectDefaultFonts();
        }
    }
}

// A stop through the start-up never takes away a start someone else made
// at a kit's own entry point.
TEST_F(KitStartup, AStopLeavesOtherStartsAlone) {
    ASSERT_EQ(0, EpubKitInitialize(nullptr, nullptr));
    EXPECT_EQ(0u, Kits::stop(kEpub));
    EXPECT_EQ(1, EpubKitGetStartCount());
    ASSERT_EQ(kEpub, Kits::start(kEpub, plat::Str(), plat::Str()));
    EXPECT_EQ(kEpub, Kits::stop(kAll));
    EXPECT_EQ(1, EpubKitGetStartCount());
    EXPECT_EQ(0, EpubKitTerminate());
}

// The holder: its kits over the bundle with a working folder of its own,
// made for it and removed with it; beside a start that is already running
// (the SDK's), which it leaves running; and without the bundle.
TEST_F(KitStartup, HolderMakesAndRemovesItsWorkingFolder) {
    const struct {
        const char* name;
        bool sdkFirst;
        const char* resources;
        unsigned kits;
        const char* error;  // "" when the kits start
        int epubDuring, epubAfter;
    } cases[] = {
        {"alone", false, LECTRA_BUILD_RESOURCES, kEpub | kPdf, "", 1, 0},
        {"beside the SDK", true, LECTRA_BUILD_RESOURCES, kEpub, "", 2, 1},
        {"without the bundle", false, "/nonexistent", kEpub,
         "the resource bundle OrvelKitResources is not in /nonexistent", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sdkFirst) {
            ASSERT_TRUE(OrvelKit::initialize());
        }
        plat::Env::current().resources = c.resources;
        std::string folder;
        {
            CMKKitSession session(c.kits);
            EXPECT_EQ(c.error, session.error());
            EXPECT_EQ(c.error[0] == 0, session.started());
            folder = session.workingFolder();
            EXPECT_EQ(c.epubDuring, EpubKitGetStartCount());
            if (c.error[0] == 0) {
                EXPECT_TRUE(plat::fs::isDirectory(folder)) << folder;
                // The first start takes the holder's folder; a nested one
                // keeps the running kit's.
                EXPECT_EQ(c.sdkFirst, KitStartupText(EpubKitGetWorkingFolder()) != folder + "/");
                EXPECT_EQ((c.kits & kPdf) ? 1 : 0, PdfKitGetStartCount() - (c.sdkFirst ? 1 : 0));
            } else {
                EXPECT_EQ("", folder);
            }
        }
        if (!folder.empty()) {
            EXPECT_FALSE(plat::fs::exists(folder)) << folder;
        }
        EXPECT_EQ(c.epubAfter, EpubKitGetStartCount());
        OrvelKit::destroy();
        ExpectCounts(0, 0, 0);
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    }
}
