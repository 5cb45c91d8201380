// Helpers of the plain-text engine tests: a session with the platform's
// harness (a phone or tablet profile, the build's resource bundle), the DRUX
// kit started with the default Chinese font registered as the reader's
// start-up registers it, the fixture books of tests/data/txt, books written
// by a test, and paging helpers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DocEngineTestSupport.h"
#include "engines/txt/CMKTXTEngine.h"
#include "engines/txt/CMKTXTPage.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "testkit/Harness.h"
#include "support/TxtFixtures.h"

namespace txttest {

inline const char kTxtZenHei[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

inline plat::test::HarnessOptions TxtOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    return options;
}

// One test's world: harness, bundle, kit and default font.
class TxtSession {
public:
    explicit TxtSession(plat::DeviceProfile profile = plat::DeviceProfile::phone667())
        : harness(TxtOptions(std::move(profile))) {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        std::wstring name = L"DefaultGBKFontName";
        std::wstring path = orveltest::OrvelWide(kTxtZenHei);
        EXPECT_EQ(0, DruxKitRegisterFont(name.c_str(), path.c_str()));
    }

    // Writes bytes into a book of the harness's sandbox and answers its path.
    std::string Book(const std::string& bytes, const std::string& name = "book.txt") {
        std::string path = plat::fs::join(harness.sandbox().documents(), name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A new engine with the book open (expects success).
    std::shared_ptr<CMKTXTEngine> Open(const std::string& path) {
        auto engine = std::make_shared<CMKTXTEngine>();
        EXPECT_EQ(1, engine->openBookfromPath(plat::str::fromUtf8(path))) << path;
        return engine;
    }

    plat::test::Harness harness;
    orveltest::OrvelDruxKit kit;
};

using TxtPageData = std::shared_ptr<CMKTXTDocPageData>;

// Page data of the screen's size starting at `offset`.
inline TxtPageData TxtPageAt(int64_t offset) {
    auto page = std::make_shared<CMKTXTDocPageData>();
    page->setRcPage(plat::Rect(plat::Point{0, 0}, CMKMainScreenBounds().size));
    page->setStartOffset(offset);
    page->setCurrentOffset(offset);
    return page;
}

inline TxtPageData TxtNext(CMKTXTEngine& engine, const TxtPageData& page) {
    return std::dynamic_pointer_cast<CMKTXTDocPageData>(engine.getPageDownPageData(page));
}

inline TxtPageData TxtPrevious(CMKTXTEngine& engine, const TxtPageData& page) {
    return std::dynamic_pointer_cast<CMKTXTDocPageData>(engine.getPageUpPageData(page));
}

inline std::shared_ptr<CMKTXTPage> TxtPageOf(const TxtPageData& page) {
    return page ? std::dynamic_pointer_cast<CMKTXTPage>(page->pageTextData()) : nullptr;
}

// Every page from the text's start to the end, forward (at most `limit`).
inline std::vector<TxtPageData> TxtPagesForward(CMKTXTEngine& engine, size_t limit = 10000) {
    std::vector<TxtPageData> pages;
    TxtPageData page = TxtNext(engine, TxtPageAt(engine.fileStartPos()));
    while (page && pages.size() < limit) {
        pages.push_back(page);
        if (!engine.canPageNext(page)) break;
        page = TxtNext(engine, page);
    }
    return pages;
}

// The text of the book after its mark, decoded whole.
inline plat::Str TxtDecodedBook(const std::string& path, int32_t coding) {
    std::string bytes = TxtReadFile(path);
    bytes.erase(0, static_cast<size_t>(CMKTXTCodec::textStart(coding)));
    return CMKTXTCodec::decode(bytes, coding).value_or(plat::Str());
}

}  // namespace txttest
