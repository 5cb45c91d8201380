// The SDK's start-up and shut-down with the real kits over the build tree's
// resource bundle: start counts, fresh settings after a shut-down, and which
// fonts reach which kit under which name (the harness pins fontconfig to
// DejaVu and WenQuanYi Zen Hei).
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "director/CMKDirector.h"
#include "orvelkit/OrvelKit.h"
#include "DocEngineTestSupport.h"
#include "scene/CMKScene.h"
#include "shared/CMKSettingData.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "epub/book/EpubKit.h"
#include "pdf/document/PdfKit.h"
#include "render/FontManager.h"
#include "testkit/Harness.h"

namespace {

std::vector<std::string>& StartupLog() {
    static std::vector<std::string> lines;
    return lines;
}

void StartupLogHook(std::string_view line) { StartupLog().emplace_back(line); }

struct StartupKits {
    IFontManager* drux;
    IFontManager* pdf;
    IFontManager* epub;
};

StartupKits StartupManagers() { return {DruxKitGetFontManager(), PdfKitGetFontManager(), EpubKitGetFontManager()}; }

// Runs with the bundle of the build tree and stops the SDK at the end.
class OrvelKitStartup : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        ASSERT_EQ(0, DruxKitGetStartCount());
        ASSERT_EQ(0, PdfKitGetStartCount());
        ASSERT_EQ(0, EpubKitGetStartCount());
    }
    void TearDown() override {
        OrvelKit::destroy();
        plat::SetLogHook(nullptr);
    }
    plat::test::Harness harness_;
};

}  // namespace

TEST_F(OrvelKitStartup, StartsEachKitOnceAndAgainAfterAShutDownWithFreshSettings) {
    EXPECT_EQ(u"OrvelKit v1.0.0", OrvelKit::version());
    EXPECT_TRUE(OrvelKit::initialize());
    EXPECT_TRUE(OrvelKit::initialize());
    EXPECT_EQ(1, DruxKitGetStartCount());
    EXPECT_EQ(1, PdfKitGetStartCount());
    EXPECT_EQ(1, EpubKitGetStartCount());
    // The kits took the bundle's folder and the sandbox's tmp/ folder.
    DruxKitFolders folders;
    ASSERT_TRUE(DruxKitGetFolders(folders));
    std::u32string resource;
    for (const wchar_t* c = folders.Resource.GetBuffer(); c && *c; ++c) resource += static_cast<char32_t>(*c);
    EXPECT_EQ(std::string(LECTRA_BUILD_RESOURCES) + "/OrvelKitResources.bundle/",
              plat::str::toUtf8(plat::str::fromUtf32(resource)));

    CMKSettingData::sharedSetting()->setAppDPI(999);
    OrvelKit::destroy();
    EXPECT_FALSE(OrvelKit::isStarted());
    EXPECT_EQ(0, DruxKitGetStartCount());
    EXPECT_EQ(0, PdfKitGetStartCount());
    EXPECT_EQ(0, EpubKitGetStartCount());
    // A second shut-down stops nothing that is not started.
    OrvelKit::destroy();
    EXPECT_EQ(0, EpubKitGetStartCount());

    EXPECT_TRUE(OrvelKit::initialize());
    EXPECT_EQ(1, DruxKitGetStartCount());
    EXPECT_EQ(1, PdfKitGetStartCount());
    EXPECT_EQ(1, EpubKitGetStartCount());
    EXPECT_NE(999, CMKSettingData::sharedSetting()->appDPI());
}

// The shut-down drops the director with the scenes it keeps (their books
// closed); the next director is fresh.
TEST_F(OrvelKitStartup, AShutDownDropsTheDirectorAndItsScenes) {
    ASSERT_TRUE(OrvelKit::initialize());
    CMKSettingData::sharedSetting()->setBoundryRect(plat::Rect(0, 0, 768, 1024));
    auto scene = CMKScene::initWithDocWithSettingWithType(
        plat::str::fromUtf8(std::string(LECTRA_TXT_DATA) + "/river-utf8.txt"), nullptr, 2);
    ASSERT_EQ(CMKScene::kOpened, scene->open());
    CMKDirector::sharedDirector()->pushScene(scene);
    EXPECT_EQ(scene, CMKDirector::sharedDirector()->getActiveScene());
    std::weak_ptr<CMKScene> weakScene = scene;
    std::weak_ptr<CMKDocEngine> engine = scene->docEngine();
    scene.reset();
    OrvelKit::destroy();
    EXPECT_TRUE(weakScene.expired());
    EXPECT_TRUE(engine.expired());
    EXPECT_FALSE(CMKDirector::existingDirector());
    EXPECT_FALSE(CMKDirector::sharedDirector()->getActiveScene());
}

TEST_F(OrvelKitStartup, FontsReachTheKitsTheirRoadNames) {
    ASSERT_TRUE(OrvelKit::initialize());
    const StartupKits kits = StartupManagers();
    auto settings = CMKSettingData::sharedSetting();
    const std::string ansi = plat::str::toUtf8(settings->defaultAnsiFontFilePath());
    const std::string gb = plat::str::toUtf8(settings->defaultGBFontFilePath());
    const std::string wqy = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    // The defaults reach all three kits.
    for (IFontManager* manager : {kits.drux, kits.pdf, kits.epub}) {
        EXPECT_EQ(ansi, orveltest::OrvelFontPath(manager, "DefaultAnsiFontName"));
        EXPECT_EQ(gb, orveltest::OrvelFontPath(manager, "DefaultGBKFontName"));
    }
    // Installed faces, by PostScript name, reach the DRUX and PDF kits.
    for (IFontManager* manager : {kits.drux, kits.pdf}) {
        EXPECT_EQ(serif, orveltest::OrvelFontPath(manager, "DejaVuSerif"));
        EXPECT_EQ(wqy, orveltest::OrvelFontPath(manager, "WenQuanYiZenHei"));
    }
    EXPECT_NE(wqy, orveltest::OrvelFontPath(kits.epub, "WenQuanYiZenHei"));
    // UI families reach the DRUX kit only, under the display name of their
    // name table: the Chinese full name where there is one.
    EXPECT_EQ(wqy, orveltest::OrvelFontPath(kits.drux, "文泉驿正黑"));
    EXPECT_NE(wqy, orveltest::OrvelFontPath(kits.pdf, "文泉驿正黑"));
    EXPECT_NE(wqy, orveltest::OrvelFontPath(kits.epub, "文泉驿正黑"));
    // The collection's other faces are not registered: their names would
    // open face 0's outlines.
    for (IFontManager* manager : {kits.drux, kits.pdf}) {
        EXPECT_NE(wqy, orveltest::OrvelFontPath(manager, "文泉驿等宽正黑"));
        EXPECT_NE(wqy, orveltest::OrvelFontPath(manager, "WenQuanYi Zen Hei Mono"));
    }
}

TEST_F(OrvelKitStartup, AMissingDefaultFontIsLoggedAndStartUpCompletes) {
    StartupLog().clear();
    plat::SetLogHook(StartupLogHook);
    CMKSettingData::sharedSetting()->setDefaultAnsiFontFilePath(u"/nonexistent/ansi.ttf");
    EXPECT_TRUE(OrvelKit::initialize());
    EXPECT_EQ(std::vector<std::string>{"ansiFont is not exist"}, StartupLog());
    EXPECT_EQ(1, DruxKitGetStartCount());
    EXPECT_EQ(1, EpubKitGetStartCount());
    // The other default still reaches the kits.
    EXPECT_EQ(plat::str::toUtf8(CMKSettingData::sharedSetting()->defaultGBFontFilePath()),
              orveltest::OrvelFontPath(EpubKitGetFontManager(), "DefaultGBKFontName"));
}

// The folder walk: a family's file is the first entry, in name order, whose
// base is the family's name without spaces or part of it; hidden entries
// and names with a space or a longer base never match.
TEST_F(OrvelKitStartup, FolderWalkMatchesAFamilyToItsFile) {
    ASSERT_TRUE(OrvelKit::initialize());
    const std::string fonts = std::string(LECTRA_TEST_DATA_DIR) + "/orvelkit/fonts/";
    plat::fs::TempFolder temp("lectra-walk-");
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;  // entry name, fixture
        const char* file;      // the entry registered, or null
        const char* shownAs;   // the name it is registered under
    };
    const Case cases[] = {
        {"whole", {{".hidden", "Test.ttf"}, {"Test Serif.ttf", "Test.ttf"}, {"TestSerif.ttf", "TestSerif.ttf"},
                   {"TestSerifBold.ttf", "TestSerifBold.ttf"}},
         "TestSerif.ttf", "Test Serif Book"},
        {"part", {{".hidden", "TestSerif.ttf"}, {"Test.ttf", "Test.ttf"}, {"TestSerifBold.ttf", "TestSerifBold.ttf"}},
         "Test.ttf", "Test Short"},
        {"none", {{".hidden", "Test.ttf"}, {"Test Serif.ttf", "Test.ttf"}, {"TestSerifBold.ttf", "TestSerifBold.ttf"}},
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = temp.path() + "/" + c.name + "/";
        ASSERT_TRUE(plat::fs::createDirectories(folder));
        for (const auto& [entry, fixture] : c.entries)
            ASSERT_TRUE(plat::fs::copyFile(fonts + fixture, folder + entry));
        OrvelKit::registerSysFontsByPathForFamilies(plat::str::fromUtf8(folder), {"Test Serif"});
        for (IFontManager* manager : {StartupManagers().drux, StartupManagers().pdf}) {
            for (const char* shown : {"Test Serif Book", "Test Short", "Test Serif Bold"}) {
                const std::string found = orveltest::OrvelFontPath(manager, shown);
                if (c.shownAs && std::string(shown) == c.shownAs) { EXPECT_EQ(folder + c.file, found) << shown; }
                // No other entry was registered (a lookup may still find the
                // family's file by its file name).
                for (const auto& [entry, fixture] : c.entries)
                    if (!c.file || std::string(entry) != c.file) { EXPECT_NE(folder + entry, found) << shown; }
            }
        }
        EXPECT_EQ("", orveltest::OrvelFontPath(EpubKitGetFontManager(), "Test Serif Book"));
    }
    // A folder that does not exist registers nothing and does no harm.
    OrvelKit::registerSysFontsByPathForFamilies(plat::str::fromUtf8(temp.path() + "/missing/"), {"Test Serif"});
}
