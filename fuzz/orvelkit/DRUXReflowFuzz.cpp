// Reads an arbitrary structure part as the logical structure of the DRUX
// reflow tests' book (three A4 pages of thirty DejaVu Sans texts, objects 1
// to 30 on the pages 1001 to 1003, a style table of one style, 1) and reads
// the book reflowed through the SDK's DRUX engine as a
// reader does: the first reflowed page laid out and drawn, pages stepped
// forward while the engine allows it (each drawn) and one back, the first
// reflowed page of the fixed page, the reflowed page under a point, the
// rectangles of a page's range, selections on the page (a drag both ways,
// from its start, to its end, a word, the whole page), the switch to the
// fixed layout, and a search stepped to its end. The input's first byte chooses the reader's settings
// (text scale, line and paragraph spacing, text colour, page size) and the
// searched word; the rest is the structure part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DRUXReflowBook.h"
#include "DruxGen.h"
#include "EngineKits.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocPageData.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"

namespace {

// Steps a reader's input may take: pages forward, search steps.
constexpr int kReflowFuzzPages = 8;
constexpr int kReflowFuzzSearchSteps = 12;

std::wstring ReflowFuzzWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class DRUXReflowFuzzState {
public:
    static DRUXReflowFuzzState& Get() {
        static DRUXReflowFuzzState state;
        return state;
    }

    bool Ready() const { return ready_; }

    // The fixed book with the structure part; its path, or empty when it
    // cannot be written.
    std::string WriteBook(const uint8_t* data, size_t size) {
        druxgen::Book book = book_;
        book.Parts.push_back(druxgen::Part{L"/Doc_1/Structure.xml", druxgen::Bytes(data, data + size)});
        if (!druxgen::WriteFile(book, ReflowFuzzWide(path_)).empty()) return {};
        return path_;
    }

    DRUXReflowFuzzState(const DRUXReflowFuzzState&) = delete;
    DRUXReflowFuzzState& operator=(const DRUXReflowFuzzState&) = delete;

private:
    DRUXReflowFuzzState() {
        plat::Env::current().profile = plat::DeviceProfile::phone667();
        plat::Env::current().resources = lectraengine::ResourcesFolder();
        plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
        kits_ = std::make_unique<lectraengine::EngineKits>();
        std::string pattern = (std::filesystem::temp_directory_path() / "lectra-reflowfuzz-XXXXXX").string();
        if (!kits_->started() || !mkdtemp(pattern.data())) return;
        folder_ = pattern;
        std::filesystem::create_directory(folder_ + "/resources");
        std::filesystem::create_directory(folder_ + "/work");
        if (DruxKitInitialize(ReflowFuzzWide(folder_ + "/resources/").c_str(),
                              ReflowFuzzWide(folder_ + "/work/").c_str(), nullptr) != 0)
            return;
        path_ = folder_ + "/book.drux";
        ready_ = MakeBook();
    }
    ~DRUXReflowFuzzState() {
        while (DruxKitGetStartCount() > 0) DruxKitTerminate();
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }

    // The reflow tests' book, its structure part left for the input.
    bool MakeBook() {
        book_ = orveltest::DRUXReflowBook();
        auto& parts = book_.Parts;
        const size_t before = parts.size();
        std::erase_if(parts, [](const druxgen::Part& part) { return part.Path == L"/Doc_1/Structure.xml"; });
        return parts.size() + 1 == before;
    }

    std::unique_ptr<lectraengine::EngineKits> kits_;
    std::string folder_;
    std::string path_;
    druxgen::Book book_;
    bool ready_ = false;
};

std::shared_ptr<CMKDRUXDocPageData> ReflowFuzzStep(CMKDRUXEngine& engine, const CMKDocEngine::PageData& page,
                                                   int32_t action) {
    return std::dynamic_pointer_cast<CMKDRUXDocPageData>(engine.getDocPageDatafromWithAction(page, action));
}

void ReflowFuzzDraw(CMKDRUXEngine& engine, const CMKDocEngine::PageData& page) {
    int64_t width = 0, height = 0;
    engine.getPageImageBytesToWidthToHeight(page, &width, &height);
}

// The reader's settings of the selector; the same on every run for the
// same byte.
void ReflowFuzzSettings(uint8_t selector, CMKDRUXEngine& engine) {
    static const double kScales[] = {1.0, 0.5, 2.0, 7.0};
    static const double kSpacings[] = {CMKDRUXFlow::kBookSpacing, 1.2, 3.0, 60.0};
    auto setting = CMKSettingData::sharedSetting();
    setting->setLineSpace(kSpacings[(selector >> 2) & 3]);
    setting->setParaSpace(kSpacings[(selector >> 4) & 3]);
    if ((selector & 0x40) != 0)
        setting->setTextColor(plat::Color::rgba(0.2, 0.3, 0.9, 1.0));
    else
        setting->setTextColor(std::nullopt);
    if (auto flow = engine.flowStrategy()) flow->setDScale(kScales[selector & 3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 18)) return 0;
    DRUXReflowFuzzState& state = DRUXReflowFuzzState::Get();
    if (!state.Ready()) return 0;
    const uint8_t selector = data[0];
    const std::string path = state.WriteBook(data + 1, size - 1);
    if (path.empty()) return 0;
    auto engine = std::make_shared<CMKDRUXEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(path)) != CMKDocEngine::kOpenDone) {
        engine->closeBook();
        return 0;
    }
    if (!engine->hasReflowStrategy()) {
        engine->closeBook();
        return 0;
    }
    engine->setCurrentStrategy(CMKDocEngine::kStrategyFlow);
    ReflowFuzzSettings(selector, *engine);
    // A phone page, or a small one that takes many pages.
    const plat::Size view = (selector & 0x80) != 0 ? plat::Size{120, 90} : plat::Size{375, 667};
    auto first = std::dynamic_pointer_cast<CMKDRUXDocPageData>(
        CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, view));
    if (!first) {
        engine->closeBook();
        return 0;
    }
    first->setRcPage(plat::Rect(0, 0, view.width, view.height));

    auto page = ReflowFuzzStep(*engine, first, 2);
    for (int step = 0; page && step < kReflowFuzzPages; ++step) {
        ReflowFuzzDraw(*engine, page);
        if (!engine->canPageNext(page)) break;
        auto next = ReflowFuzzStep(*engine, page, 1);
        if (!next) break;
        page = next;
    }
    if (page) {
        if (engine->canPagePrevious(page))
            if (auto previous = ReflowFuzzStep(*engine, page, 0)) ReflowFuzzDraw(*engine, previous);
        ReflowFuzzStep(*engine, page, 3);
        if (auto* flow = dynamic_cast<CMKDRUXFlow*>(engine->flowStrategy().get()))
            flow->getPageImageByPointWithPoint(page, plat::Point{100, 150});
        auto range = plat::Dict::make();
        range->set(kCMKPosPara, static_cast<int64_t>(page->posStart().nParaIndex));
        range->set(kCMKPosElem, static_cast<int64_t>(page->posStart().nElemIndex));
        range->set(kCMKResultEndPara, static_cast<int64_t>(page->posEnd().nParaIndex));
        range->set(kCMKResultEndElem, static_cast<int64_t>(page->posEnd().nElemIndex));
        range->set(kCMKPosCurrent, plat::Value(std::static_pointer_cast<plat::Object>(page)));
        engine->getRectsfromPosition(range);
        // A reader's selections on the page: a drag, from the page's start
        // and to its end, the word under a point and the whole page.
        const plat::Point a{20, 30}, b{view.width - 10, view.height / 2};
        engine->hitTestByLineFromStartToEnd(page, a, b);
        engine->hitTestByLineFromStartToEnd(page, b, a);
        engine->selectTextFromPageStartToEnd(page, b);
        engine->selectTextToPageEndFromStart(page, a);
        plat::Point from, to;
        engine->getWordByPoint(page, a, &from, &to, false);
        engine->getWordByPoint(page, a, &from, &to, true);
        // To the fixed page that holds the page's start, and back.
        engine->switchStrategy(page);
        engine->setCurrentStrategy(CMKDocEngine::kStrategyFlow);
    }

    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::str::fromUtf8((selector & 0x20) != 0 ? "e" : "the"));
    for (int step = 0; step < kReflowFuzzSearchSteps && !search->get(kCMKSearchIsEnd).toBool(false); ++step)
        engine->searchingFor(search);
    engine->closeBook();
    return 0;
}
