// Helpers of the EPUB engine tests: the harness with the build's resource
// bundle and the kits started as the SDK starts them, the fixture books of
// tools/epub-fixtures, engines opened on them, EPUB page data, and a
// delegate that records the page-break reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EngineKits.h"
#include "engines/base/CMKDocPageData.h"
#include "engines/epub/CMKEPubEngine.h"
#include "engines/epub/CMKEPubPage.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace orvelepub {

inline std::string EPubFixture(const std::string& name) {
    const char* root = std::getenv("LECTRA_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/epub/" + name;
}

inline plat::test::HarnessOptions EPubHarnessOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    return options;
}

// The harness on a device profile, the build's bundle as the resource
// folder, and the layout library and EPUB kit started with the settings'
// default fonts.
class EPubWorld {
public:
    explicit EPubWorld(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : harness(EPubHarnessOptions(std::move(profile))), resources_(SetResources()) {
        EXPECT_TRUE(kits.started()) << kits.error();
    }

    // An EPUB engine with the fixture book opened (null when it did not open).
    std::shared_ptr<CMKEPubEngine> Open(const std::string& fixture) {
        auto engine = std::make_shared<CMKEPubEngine>();
        if (engine->openBookfromPath(plat::str::fromUtf8(EPubFixture(fixture))) != CMKDocEngine::kOpenDone)
            return nullptr;
        return engine;
    }

    plat::test::Harness harness;

private:
    static bool SetResources() {
        plat::Env::current().resources = lectraengine::ResourcesFolder();
        return true;
    }
    bool resources_;

public:
    lectraengine::EngineKits kits;
};

// The page size of the profile's screen in points.
inline plat::Size EPubScreenSize() { return plat::Env::current().profile.screen; }

// EPUB page data of a page of `size` points.
inline std::shared_ptr<CMKEPubDocPageData> EPubPage(int64_t chapter, int64_t page, plat::Size size) {
    auto data = std::static_pointer_cast<CMKEPubDocPageData>(
        CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatEPUB, size));
    data->setNPageNumber(chapter);
    data->setNPageNumberOfChapter(page);
    return data;
}

// A page-break list of numbers.
inline std::shared_ptr<plat::Array> EPubList(const std::vector<int64_t>& values) {
    auto list = plat::Array::make();
    for (int64_t value : values) list->push(value);
    return list;
}

inline std::vector<int64_t> EPubValues(const std::shared_ptr<plat::Array>& list) {
    std::vector<int64_t> values;
    if (list)
        for (const plat::Value& value : list->items()) values.push_back(value.toInt());
    return values;
}

// Records the page-break reports; `exists` answers isPageBreakExists.
class EPubBreaksDelegate : public CMKDocEngineDelegate {
public:
    void generatingProcess(double) override {}
    void completedCatalog() override {}
    bool isPageBreakExists(double) override { return exists; }
    void startingProcessPages() override {
        std::lock_guard<std::mutex> hold(mutex);
        ++starts;
    }
    void processingPages(double done) override {
        std::lock_guard<std::mutex> hold(mutex);
        progress.push_back(done);
        if (onProgress) onProgress();
    }
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) override {
        std::lock_guard<std::mutex> hold(mutex);
        reports.push_back(EPubValues(info));
    }

    bool exists = false;
    std::function<void()> onProgress;
    std::mutex mutex;
    int starts = 0;
    std::vector<double> progress;
    std::vector<std::vector<int64_t>> reports;
};

}  // namespace orvelepub
