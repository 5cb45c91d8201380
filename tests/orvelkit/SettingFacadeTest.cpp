// The settings facade: each class setter's field starts at its device
// default and reads back what was set, objects are kept as given, the
// background is copied whole, the default fonts reach the kits they are
// meant for, the style records start as documented, and the database
// handed over is the one the annotation table uses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "orvelkit/OrvelKit.h"
#include "orvelkit/OrvelKitSetting.h"
#include "orvelkit/OrvelKitViewBackground.h"
#include "DocEngineTestSupport.h"
#include "annotations/CMKDataBase.h"
#include "shared/CMKSettingData.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "pdf/document/PdfKit.h"
#include "render/FontManager.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

// Drives the static setters of OrvelKitSetting and reads the results back through the shared
// CMKSettingData, or through the font managers and CMKDataBase where a value travels further. The
// plain numbers and switches are checked from a table that pairs a reader with a setter; objects,
// fonts and the database have tests of their own. Tests that touch shared state build a Harness
// before they take the shared settings, because some defaults depend on the device profile. Those
// that need the bundle also set the resource folder first, and the font test then starts the kits
// before it asks for their managers.
plat::test::HarnessOptions SettingFacadeOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    return options;
}

// One setter of a number or switch: the field's default on a tablet and on
// a phone, the setter, and a value it is given.
struct SettingRow {
    // Goes into the trace, so a failure in the shared loop names its row.
    const char* name;
    // Integers and switches widen to double here, so one comparison serves all rows; false reads
    // as 0 and true as 1.
    std::function<double(const CMKSettingData&)> read;
    // What the reader must give before the setter runs. Only line spacing (1.5 and 1) and
    // paragraph spacing (1 and 0.5) differ between the two devices.
    double tablet, phone;
    // Turns the double back into the setter's own type: a cast for integers, a test against 0 for
    // switches.
    std::function<void(double)> set;
    // Must differ from both defaults, or the read-back would pass even if the setter did nothing.
    // Paragraph spacing uses 0.25 for this reason, as 1 and 0.5 are taken.
    double value;
};

// The lambdas capture nothing: readers get the settings as an argument and setters go through the
// static facade. The rows therefore hold no tie to one harness and can be built again for each
// device.
std::vector<SettingRow> SettingRows() {
    using S = OrvelKitSetting;
    using D = CMKSettingData;
    // Each row is written in the order label, reader, tablet default, phone default, setter, new
    // value. The two defaults are both plain numbers, so swapping them still compiles.
    return {
        {"animation type", [](const D& d) { return d.animationType(); }, 0, 0,
         [](double v) { S::setAnimationType(static_cast<int32_t>(v)); }, 2},
        {"horizontal pages", [](const D& d) { return d.bEnableHorizontalPage(); }, 1, 1,
         [](double v) { S::setViewHorizontalEnabled(v != 0); }, 0},
        {"vertical pages", [](const D& d) { return d.bEnableVerticalPage(); }, 0, 0,
         [](double v) { S::setViewVerticalEnabled(v != 0); }, 1},
        {"direction reverse", [](const D& d) { return d.bDirectionReverse(); }, 0, 0,
         [](double v) { S::setViewDirectionReverse(v != 0); }, 1},
        {"press page left", [](const D& d) { return d.bEnablePageLelf(); }, 0, 0,
         [](double v) { S::setViewPressPageLeftEnabled(v != 0); }, 1},
        {"page breaks", [](const D& d) { return d.bEnablePagesBreak(); }, 0, 0,
         [](double v) { S::setPagesBreakEnable(v != 0); }, 1},
        {"degree", [](const D& d) { return d.viewDegree(); }, 0, 0, [](double v) { S::setViewDegree(v); }, 0.75},
        {"degree by gesture", [](const D& d) { return d.bEnableAjustLightDegreeByGesture(); }, 0, 0,
         [](double v) { S::setViewDegreeByGesture(v != 0); }, 1},
        {"scale", [](const D& d) { return d.dScale(); }, 1, 1, [](double v) { S::setViewScale(v); }, 1.5},
        {"layout", [](const D& d) { return d.viewLayoutType(); }, 0, 0,
         [](double v) { S::setViewLayout(static_cast<int32_t>(v)); }, 3},
        {"hyphenation language", [](const D& d) { return d.nHyphenationLanguage(); }, 1, 1,
         [](double v) { S::setHyphenationLanguage(static_cast<int32_t>(v)); }, 2},
        {"line spacing", [](const D& d) { return d.lineSpace(); }, 1.5, 1, [](double v) { S::setLineSpacing(v); },
         2.25},
        {"paragraph spacing", [](const D& d) { return d.paraSpace(); }, 1, 0.5,
         [](double v) { S::setParaSpacing(v); }, 0.25},
        {"text alignment", [](const D& d) { return d.textAlign(); }, 3, 3,
         [](double v) { S::setTextAlginType(static_cast<int32_t>(v)); }, 1},
        {"first-line indent", [](const D& d) { return d.firstLineIndent(); }, 2, 2,
         [](double v) { S::setFirstLineIndent(v); }, 0},
        {"blank-line strategy", [](const D& d) { return d.blanklineStrategy(); }, 0, 0,
         [](double v) { S::setBlankLineStrategyType(static_cast<int32_t>(v)); }, 2},
        {"sharing", [](const D& d) { return d.bEnableShared(); }, 1, 1,
         [](double v) { S::setSharedEnabled(v != 0); }, 0},
    };
}

// A row's default is read only after the earlier rows were set, so a setter that also altered a
// later row's field would show up there as a wrong default.
TEST(SettingFacade, EachSetterStartsAtItsDeviceDefaultAndReadsBackWhatWasSet) {
    for (bool tablet : {true, false}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // Built inside the loop so that each device gets its own. The phone pass expects defaults
        // again although the tablet pass changed every row, so it relies on the new harness
        // bringing fresh settings.
        plat::test::Harness harness(
            SettingFacadeOptions(tablet ? plat::DeviceProfile::tablet() : plat::DeviceProfile::phone667()));
        // Set before the settings are taken, as the default font and image paths checked below lie
        // in the bundle.
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        auto settings = CMKSettingData::sharedSetting();
        for (const SettingRow& row : SettingRows()) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(tablet ? row.tablet : row.phone, row.read(*settings));
            row.set(row.value);
            // Exact comparison is fine here: the fractions used, such as 0.75 and 2.25, have exact
            // binary forms.
            EXPECT_EQ(row.value, row.read(*settings));
        }

        // The objects and texts: none, the zero rectangle and the bundle's
        // files by default.
        EXPECT_FALSE(settings->pagesBreakInfo());
        EXPECT_EQ(plat::Rect(), settings->boundryRect());
        EXPECT_FALSE(settings->backgroundColor());
        EXPECT_FALSE(settings->textColor());
        EXPECT_FALSE(settings->backgroundImage());
        EXPECT_FALSE(settings->bStretch());
        EXPECT_FALSE(settings->bNightMode());
        EXPECT_FALSE(settings->highlightStyle());
        EXPECT_FALSE(settings->deletelineStyle());
        EXPECT_FALSE(settings->underlineStyle());
        EXPECT_FALSE(settings->freehandStyle());
        // These are also the names under which the start-up tests look up the default fonts in the
        // kits.
        EXPECT_EQ(u"DefaultGBKFontName", settings->defaultGBFontFileName());
        EXPECT_EQ(u"DefaultAnsiFontName", settings->defaultAnsiFontFileName());
        const std::string gbPath = plat::str::toUtf8(settings->defaultGBFontFilePath());
        const std::string ansiPath = plat::str::toUtf8(settings->defaultAnsiFontFilePath());
        // Only the end of each path is compared, since the folders before it depend on where the
        // build tree and the sandbox are.
        EXPECT_TRUE(gbPath.ends_with("/DroidSansFallback.ttf")) << gbPath;
        EXPECT_TRUE(ansiPath.ends_with("/DroidSerif-Regular.ttf")) << ansiPath;
        EXPECT_TRUE(plat::str::toUtf8(settings->directoryOfCatalog()).ends_with("Library/UserData/Outlines"))
            << plat::str::toUtf8(settings->directoryOfCatalog());
        EXPECT_TRUE(plat::str::toUtf8(settings->selectTextImagePath()).ends_with("/BookView_ChangeSelectText.png"));
        EXPECT_TRUE(plat::str::toUtf8(settings->selectMagicGlassImagePath()).ends_with("/BookView_Glass.png"));

        // Four different numbers, so a swapped origin and size, or width and height, cannot pass.
        OrvelKitSetting::setViewBoundryRect(plat::Rect(10, 20, 300, 400));
        EXPECT_EQ(plat::Rect(10, 20, 300, 400), settings->boundryRect());
        // The page size follows the rectangle without a setter call of its own: 300 by 400, with
        // the origin 10, 20 left out. The extra parentheses keep the macro from splitting its
        // arguments at the comma inside the braces.
        EXPECT_EQ((plat::Size{300, 400}), settings->pageSize());
        OrvelKitSetting::setCatalogFilePath(u"/data/outlines");
        OrvelKitSetting::setSelectTextImagePath(u"/data/handles.png");
        OrvelKitSetting::setMagicGlassImagePath(u"/data/glass.png");
        EXPECT_EQ(u"/data/outlines", settings->directoryOfCatalog());
        EXPECT_EQ(u"/data/handles.png", settings->selectTextImagePath());
        EXPECT_EQ(u"/data/glass.png", settings->selectMagicGlassImagePath());
    }
}

// Styles are kept as given (the scene hands the same objects back); the
// page breaks are kept as the list given.
TEST(SettingFacade, StylesAndPageBreaksAreKeptAsGiven) {
    plat::test::Harness harness;
    auto settings = CMKSettingData::sharedSetting();
    auto highlight = OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphla(1, 1, 0, 0.5);
    auto deleteline = OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyle(1, 0, 0, 1, 2);
    auto underline = OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyleWidth(0, 0, 1, 1, 3, 4);
    auto freehand = OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyleWidth(0, 1, 0, 1, 1, 6);
    OrvelKitSetting::setHighlightStyle(highlight);
    OrvelKitSetting::setDeletelineStyle(deleteline);
    OrvelKitSetting::setUnderlineStyle(underline);
    OrvelKitSetting::setFreehandStyle(freehand);
    // These compare pointers, so an equal copy of a style would fail; the very object handed in
    // must come back.
    EXPECT_EQ(highlight, settings->highlightStyle());
    EXPECT_EQ(deleteline, settings->deletelineStyle());
    EXPECT_EQ(underline, settings->underlineStyle());
    EXPECT_EQ(freehand, settings->freehandStyle());
    // Null is a valid argument and takes the style away again.
    OrvelKitSetting::setHighlightStyle(nullptr);
    EXPECT_FALSE(settings->highlightStyle());

    auto breaks = plat::Array::make();
    for (int64_t offset : {0, 812, 1630}) breaks->push(offset);
    OrvelKitSetting::setPagesBreakInfo(breaks);
    auto kept = settings->pagesBreakInfo();
    ASSERT_TRUE(kept);
    ASSERT_EQ(3u, kept->size());
    // Reads the last of the three offsets, which shows that the contents and their order survived
    // as well as the count.
    EXPECT_EQ(1630, kept->at(2).toInt());
    OrvelKitSetting::setPagesBreakInfo(nullptr);
    EXPECT_FALSE(settings->pagesBreakInfo());
}

// The three initialisers: style 1 and width 0; the given style and width 2;
// both given. Each keeps a colour of the four components in order.
TEST(SettingFacade, StyleInitialisersGiveTheirStylesAndWidths) {
    // No harness is needed, because the styles are built and read without the shared settings.
    struct Row {
        std::shared_ptr<OrvelKitAnnObjectStyle> style;
        int32_t lineStyle;
        double lineWidth;
    } rows[] = {
        {OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphla(0.1, 0.2, 0.3, 0.4), 1, 0},
        {OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyle(0.1, 0.2, 0.3, 0.4, 5), 5, 2},
        {OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyleWidth(0.1, 0.2, 0.3, 0.4, 7, 3.5), 7, 3.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lineStyle);
        EXPECT_EQ(row.lineStyle, row.style->lineStyle());
        EXPECT_EQ(row.lineWidth, row.style->lineWidth());
        ASSERT_TRUE(row.style->color());
        // The components are compared exactly, so they must stay doubles all the way: 0.1 passed
        // through a float would no longer equal 0.1. Four different values also reveal swapped
        // channels.
        EXPECT_EQ(0.1, row.style->color()->red());
        EXPECT_EQ(0.2, row.style->color()->green());
        EXPECT_EQ(0.3, row.style->color()->blue());
        EXPECT_EQ(0.4, row.style->color()->alpha());
    }
    // Both rows were given the same four components, so this holds only because the colour handles
    // are compared, not their values.
    EXPECT_NE(rows[0].style->color(), rows[1].style->color()) << "each style its own colour";
}

// The background is copied whole: a record without an image or colours
// clears them, and no record clears everything.
TEST(SettingFacade, TheBackgroundIsCopiedWholeAndEmptyMembersClearTheirSettings) {
    plat::test::Harness harness;
    auto settings = CMKSettingData::sharedSetting();
    auto background = std::make_shared<OrvelKitViewBackground>();
    auto paper = plat::Image::solid(4, 4, plat::Color::rgba(0.9, 0.85, 0.7));
    background->setBacgroundImage(paper);
    background->setBacgroundColor(plat::Color::rgba(0.1, 0.1, 0.1));
    background->setTextColor(plat::Color::rgba(0.8, 0.8, 0.8));
    background->setIsStretch(true);
    background->setIsNightMode(true);
    OrvelKitSetting::setBackground(background);
    // The image is compared by handle: the settings share the picture given and do not duplicate
    // it.
    EXPECT_EQ(paper, settings->backgroundImage());
    ASSERT_TRUE(settings->backgroundColor());
    EXPECT_EQ(plat::Color::rgba(0.1, 0.1, 0.1), *settings->backgroundColor());
    ASSERT_TRUE(settings->textColor());
    EXPECT_EQ(plat::Color::rgba(0.8, 0.8, 0.8), *settings->textColor());
    EXPECT_TRUE(settings->bStretch());
    EXPECT_TRUE(settings->bNightMode());

    background->setBacgroundImage(nullptr);
    background->setTextColor(std::nullopt);
    background->setIsNightMode(false);
    // The same record goes in a second time with three members changed. The image, the text colour
    // and the night switch must follow, while the background colour and the stretch switch, still
    // set in the record, must stay.
    OrvelKitSetting::setBackground(background);
    EXPECT_FALSE(settings->backgroundImage());
    EXPECT_FALSE(settings->textColor());
    EXPECT_TRUE(settings->backgroundColor());
    EXPECT_TRUE(settings->bStretch());
    EXPECT_FALSE(settings->bNightMode());

    // The two members checked after this are the ones the previous step left set; the rest were
    // already cleared, so they would prove nothing here.
    OrvelKitSetting::setBackground(nullptr);
    EXPECT_FALSE(settings->backgroundColor());
    EXPECT_FALSE(settings->bStretch());
}

// The Chinese default font goes to the DRUX and the PDF kit, the Latin one
// to the DRUX kit only; an empty name is stored and registered nowhere; an
// empty path stores nothing.
TEST(SettingFacade, DefaultFontsReachTheirKitsAndEmptyNamesOrPathsDoNot) {
    plat::test::Harness harness;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    // The kits must be running before their font managers are asked for and fonts are registered
    // with them.
    ASSERT_TRUE(OrvelKit::initialize());
    auto settings = CMKSettingData::sharedSetting();
    IFontManager* drux = DruxKitGetFontManager();
    IFontManager* pdf = PdfKitGetFontManager();
    ASSERT_TRUE(drux && pdf);
    // Two different files, so that a lookup shows which registration it found. The empty-name
    // steps further down swap them between the two fonts, which tells an old path from a new one.
    const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    OrvelKitSetting::setGBKFontWithPath(u"ReaderChinese", plat::str::fromUtf8(sans));
    EXPECT_EQ(u"ReaderChinese", settings->defaultGBFontFileName());
    EXPECT_EQ(plat::str::fromUtf8(sans), settings->defaultGBFontFilePath());
    EXPECT_EQ(sans, orveltest::OrvelFontPath(drux, "ReaderChinese"));
    EXPECT_EQ(sans, orveltest::OrvelFontPath(pdf, "ReaderChinese"));

    OrvelKitSetting::setAnsiFontWithPath(u"ReaderLatin", plat::str::fromUtf8(serif));
    EXPECT_EQ(u"ReaderLatin", settings->defaultAnsiFontFileName());
    EXPECT_EQ(plat::str::fromUtf8(serif), settings->defaultAnsiFontFilePath());
    EXPECT_EQ(serif, orveltest::OrvelFontPath(drux, "ReaderLatin"));
    EXPECT_EQ("", orveltest::OrvelFontPath(pdf, "ReaderLatin")) << "the Latin font is the DRUX kit's only";

    // An empty path: nothing stored, nothing registered.
    OrvelKitSetting::setGBKFontWithPath(u"NoFile", u"");
    OrvelKitSetting::setAnsiFontWithPath(u"NoFile", u"");
    // The values of the earlier calls must still stand: an empty path leaves the stored name alone
    // too, not just the path.
    EXPECT_EQ(u"ReaderChinese", settings->defaultGBFontFileName());
    EXPECT_EQ(plat::str::fromUtf8(sans), settings->defaultGBFontFilePath());
    EXPECT_EQ(u"ReaderLatin", settings->defaultAnsiFontFileName());
    EXPECT_EQ("", orveltest::OrvelFontPath(drux, "NoFile"));
    EXPECT_EQ("", orveltest::OrvelFontPath(pdf, "NoFile"));

    // An empty name: both stored, the name the kits know unchanged.
    OrvelKitSetting::setGBKFontWithPath(u"", plat::str::fromUtf8(serif));
    EXPECT_EQ(u"", settings->defaultGBFontFileName());
    EXPECT_EQ(plat::str::fromUtf8(serif), settings->defaultGBFontFilePath());
    // From here the settings and the kits differ on purpose: the settings hold the serif path,
    // while both kits still answer the sans file for the name registered earlier.
    EXPECT_EQ(sans, orveltest::OrvelFontPath(drux, "ReaderChinese"));
    EXPECT_EQ(sans, orveltest::OrvelFontPath(pdf, "ReaderChinese"));
    OrvelKitSetting::setAnsiFontWithPath(u"", plat::str::fromUtf8(sans));
    EXPECT_EQ(u"", settings->defaultAnsiFontFileName());
    EXPECT_EQ(plat::str::fromUtf8(sans), settings->defaultAnsiFontFilePath());
    EXPECT_EQ(serif, orveltest::OrvelFontPath(drux, "ReaderLatin"));
    // Stops the kits again; the start-up tests assert that each kit's start count is 0 when they
    // begin.
    OrvelKit::destroy();
}

// The annotation table runs its statements on the host's connection.
TEST(SettingFacade, TheDatabaseHandedOverIsTheOneTheAnnotationTableUses) {
    plat::test::Harness harness;
    sqlite3* database = nullptr;
    // An in-memory database is private to its connection, so whoever can see the tables made here
    // must be using this very handle.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &database));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(database, "CREATE TABLE FileInfo (FileID INTEGER, FilePath TEXT)", nullptr,
                                      nullptr, nullptr));
    // Handed over by address, so it has to outlive the shared database's use of it; as a local it
    // lasts until after the clean-up at the end.
    plat::Lock lock;
    EXPECT_FALSE(CMKDataBase::sharedDatabase()->isExistsTable(u"FileInfo")) << "no connection before the hand-over";
    OrvelKitSetting::setDataBaseLock(database, &lock);
    auto shared = CMKDataBase::sharedDatabase();
    EXPECT_TRUE(shared->isExistsTable(u"FileInfo"));
    EXPECT_TRUE(shared->insertAnnotationsInfo());
    // The database held only FileInfo at the hand-over, so finding this table shows that it was
    // created over the host's connection.
    EXPECT_TRUE(shared->isExistsTable(u"FileAnnotationsInfo"));
    // The order matters: the shared instance and the local reference are both let go before the
    // connection closes, so neither is left holding a closed handle.
    CMKDataBase::setSharedDatabase(nullptr);
    shared.reset();
    sqlite3_close(database);
}

}  // namespace
