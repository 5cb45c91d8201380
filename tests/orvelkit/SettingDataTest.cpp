// The shared reader settings: device defaults per profile, one shared
// object, the page size that follows the view rectangle, the Outlines
// folder, and default font paths that name fonts FreeType opens.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "shared/CMKSettingData.h"
#include "core/Files.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace {

// Takes the profile by value so it can be moved into the options; every other option keeps the
// harness default.
plat::test::HarnessOptions SettingOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    return options;
}

// Each row builds its own harness before it asks for the shared settings, because the defaults
// must be worked out under that row's profile. A settings object left over from the row before
// would still report the earlier dpi and margins.
TEST(SettingData, DefaultsFollowTheDevice) {
    plat::DeviceProfile unscaledPhone = plat::DeviceProfile::phone667();
    unscaledPhone.scale = 0;  // a screen that reports no scale counts as 1
    struct Row {
        const char* name;
        plat::DeviceProfile profile;
        // Expected dpi goes with the screen scale: 163 x 2 = 326 and 163 x 3 = 489 for two of the
        // phones, and 163 x 1 for the one without a scale. The 736 phone breaks the pattern with
        // 402 = 134 x 3, so scale alone does not decide the value.
        int64_t dpi;
        int32_t marginX, marginY;
        double lineSpace, paraSpace;
    } rows[] = {
        {"tablet @2", plat::DeviceProfile::tablet(), 264, 40, 50, 1.5, 1.0},
        {"phone 736 @3", plat::DeviceProfile::phone736(), 402, 10, 15, 1.0, 0.5},
        {"phone 667 @2", plat::DeviceProfile::phone667(), 326, 10, 15, 1.0, 0.5},
        {"phone 812 @3", plat::DeviceProfile::phone812(), 489, 10, 15, 1.0, 0.5},
        {"phone without scale", unscaledPhone, 163, 10, 15, 1.0, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::test::Harness h(SettingOptions(row.profile));
        auto setting = CMKSettingData::sharedSetting();
        EXPECT_EQ(setting->appDPI(), row.dpi);
        EXPECT_EQ(setting->nMarginX(), row.marginX);
        EXPECT_EQ(setting->nMarginY(), row.marginY);
        // Exact comparison of doubles works here because 0.5, 1.0 and 1.5 have exact binary forms.
        EXPECT_EQ(setting->lineSpace(), row.lineSpace);
        EXPECT_EQ(setting->paraSpace(), row.paraSpace);
        // The same on every device.
        EXPECT_EQ(setting->dScale(), 1.0);
        EXPECT_EQ(setting->textAlign(), 3);
        EXPECT_EQ(setting->nHyphenationLanguage(), 1);
        EXPECT_EQ(setting->firstLineIndent(), 2.0);
        EXPECT_TRUE(setting->bEnableHorizontalPage());
        EXPECT_FALSE(setting->bEnableVerticalPage());
        EXPECT_TRUE(setting->bEnableShared());
        EXPECT_EQ(setting->viewDegree(), 0.0);
        EXPECT_FALSE(setting->backgroundColor());
        // No list at all, which is different from an empty one.
        EXPECT_EQ(setting->pagesBreakInfo(), nullptr);
        EXPECT_EQ(setting->defaultAnsiFontFileName(), u"DefaultAnsiFontName");
        EXPECT_EQ(setting->defaultGBFontFileName(), u"DefaultGBKFontName");
    }
}

TEST(SettingData, OneSharedObjectUntilReleased) {
    plat::test::Harness h;
    auto first = CMKSettingData::sharedSetting();
    // 7 is neither of the default margins, 10 and 40, so reading it back through the second handle
    // shows that both reach one object.
    first->setNMarginX(7);
    auto second = CMKSettingData::sharedSetting();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->nMarginX(), 7);

    // Shut-down drops it; the next use starts again from the defaults.
    CMKSettingData::releaseSharedSetting();
    auto fresh = CMKSettingData::sharedSetting();
    // The first handle is still held here, so its object is alive and the new one cannot reuse its
    // address; without that, comparing pointers would prove nothing.
    EXPECT_NE(fresh, first);
    EXPECT_EQ(fresh->nMarginX(), 40);
    EXPECT_EQ(first->nMarginX(), 7);  // a holder keeps its object
}

// The link runs one way: setting the rectangle also sets the page size, but setting the page size
// leaves the rectangle alone. Halving 768 to 384 must therefore come after the rectangle is set,
// or the full width would replace it.
TEST(SettingData, BoundryRectSetsThePageSize) {
    plat::test::Harness h;
    auto setting = CMKSettingData::sharedSetting();
    setting->setBoundryRect(plat::Rect(0, 0, 768, 1024));
    EXPECT_EQ(setting->boundryRect(), plat::Rect(0, 0, 768, 1024));
    EXPECT_EQ(setting->pageSize(), (plat::Size{768, 1024}));
    // The scene halves it for two-page layouts afterwards.
    setting->setPageSize(plat::Size{384, 1024});
    EXPECT_EQ(setting->boundryRect().size, (plat::Size{768, 1024}));
}

// The caller's list grows to three entries after the set and the returned list is emptied after
// the get, yet the setting still holds two. Changing a returned list has no effect until it is
// passed back to the setter.
TEST(SettingData, PageBreakListIsCopiedBothWays) {
    plat::test::Harness h;
    auto setting = CMKSettingData::sharedSetting();
    auto list = std::make_shared<plat::Array>(plat::Array{plat::Value(0), plat::Value(4096)});
    setting->setPagesBreakInfo(list);
    list->push(plat::Value(9999));
    auto read = setting->pagesBreakInfo();
    // Stops the test on null, since the next lines dereference the list.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 2u);
    read->clear();
    EXPECT_EQ(setting->pagesBreakInfo()->size(), 2u);
    // Null removes the stored list, and the getter then returns null again.
    setting->setPagesBreakInfo(nullptr);
    EXPECT_EQ(setting->pagesBreakInfo(), nullptr);
}

TEST(SettingData, OutlinesFolderIsMadeUnderTheLibrary) {
    plat::test::Harness h;
    // A sandbox whose UserData folder is missing gets it back.
    plat::fs::removeTree(h.sandbox().userData());
    auto setting = CMKSettingData::sharedSetting();
    // Asking for the path is what creates the folder, including the missing UserData level above
    // it.
    std::string folder = plat::str::toUtf8(setting->directoryOfCatalog());
    EXPECT_EQ(folder, h.sandbox().library() + "/UserData/Outlines");
    EXPECT_TRUE(plat::fs::isDirectory(folder));
}

TEST(SettingData, DefaultFontPathsNameFontsInTheBundle) {
    plat::test::Harness h;
    // Must be set before the rows below are built, as they call the path getters and expect this
    // folder at the front.
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto setting = CMKSettingData::sharedSetting();
    std::string bundle = std::string(LECTRA_BUILD_RESOURCES) + "/OrvelKitResources.bundle";
    struct Row {
        plat::Str path;
        const char* file;
        // A Unicode code point; FreeType selects a Unicode charmap by default when a face has one.
        FT_ULong character;  // one the font must draw
    } rows[] = {
        {setting->defaultAnsiFontFilePath(), "DroidSerif-Regular.ttf", 'A'},
        {setting->defaultGBFontFilePath(), "DroidSansFallback.ttf", 0x4E2D},
    };
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const Row& row : rows) {
        std::string path = plat::str::toUtf8(row.path);
        SCOPED_TRACE(path);
        // The resource folder, a slash, then "/Resource/DefaultFonts/".
        EXPECT_EQ(path, bundle + "//Resource/DefaultFonts/" + row.file);
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        // A failed open is recorded without ending the test, so a null face must be skipped here.
        if (face) {
            // Index 0 is the missing glyph, so any other value means the font covers the
            // character.
            EXPECT_NE(FT_Get_Char_Index(face, row.character), 0u);
            // Released before the library, which would otherwise destroy the face itself and leave
            // this handle dangling.
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
}

// The two kinds of path differ when resources are missing: a font path only has to name no
// existing file, while the image paths must be empty strings.
TEST(SettingData, WithoutTheBundleTheFontPathsNameNoFile) {
    plat::test::Harness h;
    plat::Env::current().resources = h.sandbox().root();  // holds no bundle
    auto setting = CMKSettingData::sharedSetting();
    EXPECT_FALSE(plat::fs::exists(plat::str::toUtf8(setting->defaultAnsiFontFilePath())));
    EXPECT_TRUE(setting->selectTextImagePath().empty());
    EXPECT_TRUE(setting->selectMagicGlassImagePath().empty());
}

}  // namespace
