// Opens arbitrary bytes as a DRUX book through the SDK's DRUX engine, first
// as a library shows a book it was handed (pre-opened: its cover decoded and
// its information read), then as a reader opens it: page 1 of a phone view
// drawn and tapped at a grid of points for an audio or video object, each
// video found copied into the caches folder of a private sandbox, and the
// book closed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "EngineKits.h"
#include "engines/base/CMKDocPageData.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"

namespace {

// Taps per side of the grid over page 1.
constexpr int kDRUXEngineFuzzGrid = 8;

std::wstring DRUXEngineFuzzWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class DRUXEngineFuzzState {
public:
    static DRUXEngineFuzzState& Get() {
        static DRUXEngineFuzzState state;
        return state;
    }

    bool Ready() const { return ready_; }

    // The bytes written as the book file; its path, or empty.
    std::string WriteBook(const uint8_t* data, size_t size) {
        std::ofstream out(book_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return out ? book_ : std::string();
    }

    // Empties the caches folder, so that the copies of one input do not
    // pile up over a run.
    void ClearCaches() { plat::fs::removeTree(plat::Sandbox::current().caches()); }

    DRUXEngineFuzzState(const DRUXEngineFuzzState&) = delete;
    DRUXEngineFuzzState& operator=(const DRUXEngineFuzzState&) = delete;

private:
    DRUXEngineFuzzState() {
        plat::Env::current().profile = plat::DeviceProfile::phone667();
        plat::Env::current().resources = lectraengine::ResourcesFolder();
        plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
        kits_ = std::make_unique<lectraengine::EngineKits>();
        std::string pattern = (std::filesystem::temp_directory_path() / "lectra-druxenginefuzz-XXXXXX").string();
        if (!kits_->started() || !mkdtemp(pattern.data())) return;
        folder_ = pattern;
        std::filesystem::create_directory(folder_ + "/resources");
        std::filesystem::create_directory(folder_ + "/work");
        if (DruxKitInitialize(DRUXEngineFuzzWide(folder_ + "/resources/").c_str(),
                              DRUXEngineFuzzWide(folder_ + "/work/").c_str(), nullptr) != 0)
            return;
        auto sandbox = plat::Sandbox::open(folder_ + "/home");
        if (!sandbox) return;
        plat::Env::current().home = sandbox->root();
        book_ = folder_ + "/book.drux";
        ready_ = true;
    }
    ~DRUXEngineFuzzState() {
        while (DruxKitGetStartCount() > 0) DruxKitTerminate();
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }

    std::unique_ptr<lectraengine::EngineKits> kits_;
    std::string folder_;
    std::string book_;
    bool ready_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    DRUXEngineFuzzState& state = DRUXEngineFuzzState::Get();
    if (!state.Ready()) return 0;
    const std::string path = state.WriteBook(data, size);
    if (path.empty()) return 0;
    const plat::Str book = plat::str::fromUtf8(path);
    {
        auto library = std::make_shared<CMKDRUXEngine>();
        library->setIsPreOpenBook(true);
        library->openBookfromPath(book);
        library->getCover();
        library->getDocInfo(plat::Dict::make());
        library->closeBook();
    }
    auto engine = std::make_shared<CMKDRUXEngine>();
    if (engine->openBookfromPath(book) != CMKDocEngine::kOpenDone) {
        engine->closeBook();
        return 0;
    }
    engine->setCurrentStrategy(CMKDocEngine::kStrategyFixed);
    const plat::Size view{375, 667};
    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, view);
    if (page) {
        page->setNPageNumber(1);
        page->setRcPage(plat::Rect(0, 0, view.width, view.height));
        int64_t width = 0, height = 0;
        engine->getPageImageBytesToWidthToHeight(page, &width, &height);
        for (int row = 0; row < kDRUXEngineFuzzGrid; ++row) {
            for (int column = 0; column < kDRUXEngineFuzzGrid; ++column) {
                const plat::Point point{(column + 0.5) * view.width / kDRUXEngineFuzzGrid,
                                        (row + 0.5) * view.height / kDRUXEngineFuzzGrid};
                engine->hitTestObjectByPos(page, point);
                engine->createVideoDataFileByPos(page, point);
                engine->hitTestObjectBoxByPos(page, point);
            }
        }
    }
    engine->closeBook();
    state.ClearCaches();
    return 0;
}
