// Helpers of the document engine tests: the DRUX kit started over private
// folders, a kit's font file by name, a colour probe of a picture, the phone the reflow tests read on, druxgen books of numbered pages with an outline, an engine whose
// strategies a test sets, a catalog whose titles a test publishes, and a
// delegate that records the engine's reports.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "DruxGen.h"
#include "engines/base/CMKDocAnnotation.h"
#include "engines/base/CMKDocCatalog.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "foundation/UnicodeString.h"
#include "render/IFontManager.h"
#include "ui/Draw.h"

namespace orveltest {

inline std::wstring OrvelWide(const std::string& utf8) {
    std::u32string text = plat::str::toUtf32(plat::str::fromUtf8(utf8));
    return std::wstring(text.begin(), text.end());
}

// The file a kit's font manager gives for exactly this name ("" when it
// knows none).
inline std::string OrvelFontPath(IFontManager* manager, const std::string& name) {
    if (!manager) return "";
    CUnicodeString path;
    const wchar_t* resolved = nullptr;
    if (!manager->GetFontPath(OrvelWide(name).c_str(), path, &resolved) || !path.GetBuffer()) return "";
    std::u32string wide;
    for (const wchar_t* c = path.GetBuffer(); *c; ++c) wide += static_cast<char32_t>(*c);
    return plat::str::toUtf8(plat::str::fromUtf32(wide));
}

// How many pixels of the box (in pixels, cut to the picture) are near the
// colour, each channel within 40.
inline int OrvelNearCount(const plat::Image& image, plat::Rect box, uint32_t colour) {
    int count = 0;
    for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()) && y < image.pixelHeight(); ++y)
        for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()) && x < image.pixelWidth(); ++x) {
            const uint32_t pixel = image.pixel(x, y);
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                        static_cast<int>((colour >> shift) & 0xFF)) <= 40;
            count += near ? 1 : 0;
        }
    return count;
}

// The DRUX kit started with a resource and a working folder below a private
// folder, stopped (as often as it was started) at the end.
class OrvelDruxKit {
public:
    OrvelDruxKit() : folder_("lectra-orvel-") {
        std::filesystem::create_directory(folder_.path() + "/resources");
        std::filesystem::create_directory(folder_.path() + "/work");
        EXPECT_EQ(0, DruxKitInitialize(OrvelWide(folder_.path() + "/resources/").c_str(),
                                       OrvelWide(folder_.path() + "/work/").c_str(), nullptr));
    }
    ~OrvelDruxKit() {
        while (DruxKitGetStartCount() > 0) DruxKitTerminate();
    }
    OrvelDruxKit(const OrvelDruxKit&) = delete;
    OrvelDruxKit& operator=(const OrvelDruxKit&) = delete;

    // Writes the book into the private folder and answers its path.
    plat::Str Book(const druxgen::Book& book, const std::string& name = "book.drux") {
        std::string path = folder_.path() + "/" + name;
        EXPECT_EQ("", druxgen::WriteFile(book, OrvelWide(path)));
        return plat::str::fromUtf8(path);
    }

private:
    plat::fs::TempFolder folder_;
};

// A phone screen of 375 × 667 points at scale 2, with appDPI 264 and
// margins of 20 × 30 points: a reflowed page's paint box is 670 × 1214
// pixels at (40, 60).
// Adds a bookmark to the open book, with its bookmark file blocked (a
// folder standing at its path) when asked, and answers the book's close.
inline bool OrvelCloseAfterABookmark(CMKDocEngine& engine, bool blocked) {
    const std::string file = engine.annotationStore() ? engine.annotationStore()->bookMarkFilePath() : "";
    EXPECT_FALSE(file.empty());
    if (blocked) { EXPECT_TRUE(plat::fs::createDirectories(file + "/in the way")); }
    auto bookMark = plat::Dict::make();
    bookMark->set(kCMKBookMarkPageNo, int64_t(2));
    engine.addBookMark(bookMark);
    const bool kept = engine.closeBook();
    if (blocked) { EXPECT_TRUE(plat::fs::removeTree(file)); }
    return kept;
}

inline void OrvelReflowPhone() {
    plat::Env::current().profile.scale = 2;
    plat::Env::current().profile.screen = plat::Size{375, 667};
    plat::Env::current().profile.idiom = plat::Idiom::Phone;
    auto setting = CMKSettingData::sharedSetting();
    setting->setAppDPI(264);
    setting->setNMarginX(20);
    setting->setNMarginY(30);
}

// A book of `pages` pages of 100 × 200 units, each in its own part.
inline druxgen::Book OrvelPagedBook(int pages) {
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"0.1";
    for (int n = 1; n <= pages; ++n) {
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, std::to_wstring(1000 + n), path, {}, {}, {}});
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        page.HasArea = true;
        page.Area.PhysicalBox = L"0 0 100 200";
        page.Area.ApplicationBox.clear();
        page.Area.ContentBox.clear();
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(pages);
    book.Documents = {document};
    return book;
}

// An outline entry going to the destination (its "Dest" attributes), with
// children; no destination gives an entry without actions.
inline druxgen::OutlineEntry OrvelEntry(const plat::Str& title, druxgen::Attributes destination,
                                        std::vector<druxgen::OutlineEntry> children = {}) {
    druxgen::OutlineEntry entry;
    entry.Title = OrvelWide(plat::str::toUtf8(title));
    if (!destination.empty())
        entry.Actions = {druxgen::ActionElement(L"LMU", {}, {druxgen::GotoElement(destination)})};
    entry.Children = std::move(children);
    return entry;
}

// An outline entry going to a page with XYZ.
inline druxgen::OutlineEntry OrvelPageEntry(const plat::Str& title, int64_t page,
                                            std::vector<druxgen::OutlineEntry> children = {}) {
    return OrvelEntry(title, {{L"Type", L"XYZ"}, {L"PageNum", std::to_wstring(page)}}, std::move(children));
}

// An engine whose strategies and store a test sets.
class OrvelTestEngine : public CMKDocEngine {
public:
    ~OrvelTestEngine() override { stopBackgroundWork(); }
    void setStrategies(std::shared_ptr<CMKDocFixed> fixed, std::shared_ptr<CMKDocFlow> flow,
                       std::shared_ptr<CMKDocStrategy> current) {
        fixed_ = std::move(fixed);
        flow_ = std::move(flow);
        currentStrategy_ = std::move(current);
    }
    void useCatalog(std::shared_ptr<CMKDocCatalog> catalog) { setDocCatalog(std::move(catalog)); }
};

// A catalog whose entries and titles the test publishes.
class OrvelTitledCatalog : public CMKDocCatalog {
public:
    explicit OrvelTitledCatalog(int64_t pages) { _nTotalPageNumber = pages; }
    // Pages first to last carry the title.
    void publishTitles(const std::vector<std::tuple<int64_t, int64_t, plat::Str>>& runs) {
        CMKCatalogTitles titles(_nTotalPageNumber);
        for (const auto& [first, last, title] : runs) titles.assign(first, last, title);
        publishOutline(plat::Array::make(), std::move(titles));
    }
};

// Records the engine's reports, with the table-of-contents state each
// completedCatalog found.
class OrvelRecordingDelegate : public CMKDocEngineDelegate {
public:
    void generatingProcess(double progress) override {
        std::lock_guard<std::mutex> hold(mutex);
        progresses.push_back(progress);
    }
    void completedCatalog() override {
        std::lock_guard<std::mutex> hold(mutex);
        statesAtCompletion.push_back(engine ? engine->eGenerateOutLine() : -1);
    }
    bool isPageBreakExists(double) override { return false; }
    void startingProcessPages() override {}
    void processingPages(double) override {}
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>&) override {}

    std::vector<int32_t> completions() {
        std::lock_guard<std::mutex> hold(mutex);
        return statesAtCompletion;
    }

    CMKDocEngine* engine = nullptr;
    std::mutex mutex;
    std::vector<double> progresses;
    std::vector<int32_t> statesAtCompletion;
};

}  // namespace orveltest
