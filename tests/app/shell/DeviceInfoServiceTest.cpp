// Device facts over pinned device profiles: the tablet test, the four
// screen heights to within 0.0001 point, the screen in pixels truncated
// toward zero, and the report log's header texts.
#include <gtest/gtest.h>

#include <string>

#include "engines/base/CMKDocDictKeys.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "shared/StorageRoots.h"
#include "shell/NativeKeys.h"
#include "shell/DeviceInfoService.h"
#include "testkit/Harness.h"

namespace {

using app::shell::DeviceInfoService;
using app::shell::FixedText;
using app::shell::NativeKeys;

// Builds harness options for a made-up screen. The 667-point phone profile is the base, so what is
// not overridden here, such as the system version, keeps that profile's value. The options do
// nothing until a Harness is constructed from them, which the tests do before they ask
// DeviceInfoService anything.
plat::test::HarnessOptions WithScreen(double width, double height, double scale,
                                      plat::Idiom idiom = plat::Idiom::Phone) {
    plat::test::HarnessOptions options;
    options.profile = plat::DeviceProfile::phone667();
    options.profile.screen = plat::Size{width, height};
    options.profile.scale = scale;
    options.profile.idiom = idiom;
    return options;
}

// Only the height varies; width, scale and idiom stay fixed, so 1366 has to match even on a phone
// 320 points wide. The near misses pin the tolerance from both sides: 568.00005 is 0.00005 away
// and counts as 568, while 568.00011 is 0.00011 away and matches none of the four.
TEST(DeviceInfoServiceTest, ScreenHeightsMatchWithinATenThousandthOfAPoint) {
    struct Case {
        double height;
        bool is568, is667, is736, is1366;
    } cases[] = {
        {568.0, true, false, false, false},       {568.00005, true, false, false, false},
        {568.0002, false, false, false, false},   {567.99995, true, false, false, false},
        {568.00011, false, false, false, false},   {667.0, false, true, false, false},
        {736.0, false, false, true, false},       {1366.0, false, false, false, true},
        {812.0, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The queries are static and take no device argument, so each case needs its own harness,
        // gone again before the next one is built.
        plat::test::Harness harness(WithScreen(320, c.height, 2));
        SCOPED_TRACE(c.height);
        EXPECT_EQ(DeviceInfoService::IsScreenHeight568(), c.is568);
        EXPECT_EQ(DeviceInfoService::IsScreenHeight667(), c.is667);
        EXPECT_EQ(DeviceInfoService::IsScreenHeight736(), c.is736);
        EXPECT_EQ(DeviceInfoService::IsScreenHeight1366(), c.is1366);
    }
}

// The product of points and scale is cut, not the factors: 375 x 2.999 is 1124.625 and gives 1124,
// where rounding would give 1125 and cutting the scale to 2 first would give 750. The zero screen
// must still yield a well-formed text.
TEST(DeviceInfoServiceTest, ScreenPixelsAreTruncatedNotRounded) {
    struct Case {
        double width, height, scale;
        const char* pixels;
    } cases[] = {
        {375, 667, 2, "750x1334"},
        {414, 736, 3, "1242x2208"},
        {375, 667, 1.5, "562x1000"},   // 562.5 and 1000.5
        {375, 667, 2.999, "1124x2000"},  // 1124.625 and 2000.333
        {0, 0, 2, "0x0"},
    };
    for (const Case& c : cases) {
        plat::test::Harness harness(WithScreen(c.width, c.height, c.scale));
        EXPECT_EQ(DeviceInfoService::ScreenPixels(), c.pixels) << c.width << " " << c.height << " @" << c.scale;
    }
}

// The two blocks keep the harnesses from overlapping, so the second answer cannot come from the
// tablet profile.
TEST(DeviceInfoServiceTest, OnlyATabletProfileIsATablet) {
    {
        plat::test::Harness harness(plat::test::HarnessOptions{.profile = plat::DeviceProfile::tablet()});
        EXPECT_TRUE(DeviceInfoService::IsTablet());
    }
    {
        plat::test::Harness harness(plat::test::HarnessOptions{.profile = plat::DeviceProfile::phone568()});
        EXPECT_FALSE(DeviceInfoService::IsTablet());
        EXPECT_TRUE(DeviceInfoService::IsScreenHeight568());
    }
}

TEST(DeviceInfoServiceTest, HeaderTextsComeFromTheProfileAndTheSandbox) {
    plat::test::HarnessOptions options = WithScreen(375, 667, 2);
    options.profile.platformName = "Desk";
    options.profile.systemVersion = "10.3";
    // Declared outside the block because the identifier has to outlive the first harness to be
    // compared with the second one's.
    std::string first;
    {
        plat::test::Harness harness(options);
        DeviceInfoService service;
        EXPECT_EQ(service.DeviceText2(), "Desk 10.3");
        // 375 x 667 points at scale 2, the same text that ScreenPixels gives for this screen.
        EXPECT_EQ(service.DeviceText3(), "750x1334");
        first = service.DeviceText1();
        EXPECT_EQ(first.size(), 16u);
        EXPECT_EQ(first, DeviceInfoService::DeviceId());  // stable within one sandbox
        // No application bundle in the test's resources: both values empty.
        EXPECT_EQ(service.DeviceText4(), " ()");
    }
    // Built from the very same options, so a difference in the identifier cannot come from the
    // profile. An identifier derived from device facts alone would fail here.
    plat::test::Harness other(options);
    EXPECT_NE(DeviceInfoService::DeviceId(), first);  // another sandbox, another installation
}

TEST(DeviceInfoServiceTest, TheVersionTextReadsTheBundlesInformation) {
    plat::test::Harness harness;
    // The bundle is made by hand inside the harness's output folder, which leaves the build's real
    // resources untouched.
    const std::string bundle = harness.outputFolder() + "/resources/Lectra.bundle";
    plat::fs::createDirectories(bundle);
    // Resources must name the folder that holds Lectra.bundle, not the bundle itself, and must be
    // set before the version is first read.
    plat::Env::current().resources = harness.outputFolder() + "/resources";
    auto info = plat::Dict::make();
    info->set("CFBundleShortVersionString", plat::Value("2.1"));
    ASSERT_TRUE(plat::plist::writeFile(bundle + "/Info.plist", plat::Value(info)));
    EXPECT_EQ(DeviceInfoService::AppVersionText(), "2.1 ()");  // no build number: empty
    // The build number is stored as an integer, while the short version is a string; the text has
    // to show both.
    info->set("CFBundleVersion", plat::Value(int64_t(57)));
    // Overwrites the same file, so the next check also requires the information to be read afresh:
    // a version text remembered from the first call would still end in empty brackets.
    ASSERT_TRUE(plat::plist::writeFile(bundle + "/Info.plist", plat::Value(info)));
    EXPECT_EQ(DeviceInfoService::AppVersionText(), "2.1 (57)");
}

// The keys agree with the reading SDK's dictionaries, and the names with
// the folders the application uses.
TEST(DeviceInfoServiceTest, FixedTextsAgreeWithTheSdkAndTheFolders) {
    // Each row ties one fixed text to the constant the SDK itself uses as a dictionary key. If the
    // two drifted apart, a value stored under one would not be found under the other.
    struct Case {
        FixedText which;
        const char* text;
    } cases[] = {
        {FixedText::PositionPage, kCMKPosPage},
        {FixedText::PositionPercent, kCMKPosPercent},
        {FixedText::PositionCatalogInfo, kCMKPosCatalogInfo},
        {FixedText::PositionTotalNumber, kCMKPosTotalNumber},
        {FixedText::PositionCurrentPageNumber, kCMKPosCurrentPageNumber},
        {FixedText::PositionFlowScale, kCMKPosFlowScale},
        {FixedText::PositionPara, kCMKPosPara},
        {FixedText::PositionElem, kCMKPosElem},
        {FixedText::PositionXPos, kCMKPosXPos},
        {FixedText::PositionYPos, kCMKPosYPos},
        {FixedText::PositionChapter, kCMKPosChapter},
        {FixedText::PositionStartOffset, kCMKPosStartOffset},
        {FixedText::BookMarkFlag, kCMKBookMarkFlag},
        {FixedText::BookMarkPageNo, kCMKBookMarkPageNo},
        {FixedText::BookMarkParaIndex, kCMKBookMarkParaIndex},
        {FixedText::BookMarkElemIndex, kCMKBookMarkElemIndex},
        {FixedText::BookMarkTitle, kCMKBookMarkTitle},
        {FixedText::BookMarkDate, kCMKBookMarkDate},
        {FixedText::BookMarkIsReflow, kCMKBookMarkIsReflow},
        {FixedText::CatalogTitle, kCMKCatalogTitle},
        {FixedText::CatalogHasChild, kCMKCatalogHasChild},
        {FixedText::CatalogChildren, kCMKCatalogChildren},
        {FixedText::CatalogTag, kCMKCatalogTag},
        {FixedText::InfoAuthor, kCMKInfoAuthor},
        {FixedText::InfoPublisher, kCMKInfoPublisher},
        {FixedText::InfoNumber, kCMKInfoNumber},
        {FixedText::SearchResultsArray, kCMKSearchResultsArray},
        {FixedText::SearchIsEnd, kCMKSearchIsEnd},
        {FixedText::ResultContentText, kCMKResultContentText},
    };
    // Runs before any harness exists, so looking up a fixed text must not depend on a device or a
    // sandbox.
    for (const Case& c : cases) EXPECT_EQ(DeviceInfoService::Text(c.which), c.text) << c.text;

    // From here on the checks compare with real folders, which need a sandbox to be current.
    plat::test::Harness harness;
    std::string reading = app::StorageRoots::DocumentsSubfolder();
    // Compares the whole path, so the reading folder must sit directly under Documents; the two
    // checks after it compare the last path component only.
    EXPECT_EQ(reading, plat::Sandbox::current().documents() + "/" +
                           std::string(DeviceInfoService::Text(FixedText::ReadingFontFolder)));
    EXPECT_EQ(plat::fs::fileName(plat::Sandbox::current().documents()),
              DeviceInfoService::Text(FixedText::DocumentsFolder));
    EXPECT_EQ(plat::fs::fileName(plat::Sandbox::current().caches()), DeviceInfoService::Text(FixedText::CachesFolder));
    EXPECT_EQ(DeviceInfoService::Text(FixedText::AppName), app::StorageRoots::BundleName);
    // Count stands for no text of its own, and asking for it gives the empty text instead of
    // failing.
    EXPECT_EQ(DeviceInfoService::Text(FixedText::Count), "");
}

TEST(DeviceInfoServiceTest, NativeKeysAreTheFixedTextsAsPlatformStrings) {
    // Called ahead of the first accessor, so the test does not show that the keys can be read
    // without it.
    NativeKeys::EnsureKeys();
    // The expected values are written out as UTF-16 literals rather than taken from
    // DeviceInfoService, so a change to a fixed text shows up here as well.
    EXPECT_EQ(NativeKeys::Page(), u"page");
    EXPECT_EQ(NativeKeys::Para(), u"para");
    EXPECT_EQ(NativeKeys::Elem(), u"elem");
    EXPECT_EQ(NativeKeys::Percent(), u"percent");
    EXPECT_EQ(NativeKeys::TotalNumber(), u"totalNumber");
    EXPECT_EQ(NativeKeys::FlowScale(), u"flowScale");
    EXPECT_EQ(NativeKeys::CurrentPageNumber(), u"currentPageNumber");
    // Compares addresses, not contents: two equal strings in different objects would fail.
    EXPECT_EQ(&NativeKeys::Page(), &NativeKeys::Page());  // made once
}

}  // namespace
