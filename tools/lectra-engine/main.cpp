// lectra-engine TYPE BOOK [--profile NAME] [--pages N] [--out DIR] [--breaks]
//   [--contents] [--info]: opens a book through the SDK's engine of its type
//   (3 EPUB) as the reader does on the device profile NAME ("phone-667",
//   "tablet", ...; tablet by default), and shows what the engine gives:
//   --pages N draws N pages, stepping with "next" from the first page, and
//   prints each page's place and drawing time (with --out, each page is
//   written as DIR/pageNNNN.png); --breaks counts the pages of every
//   chapter and prints the page-break list; --contents prints the table of
//   contents; --info the title, author and chapter count. Prints how long
//   the open took. Exits 1 with one line on a book that does not open.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EngineKits.h"
#include "Scene/DocEngine/CMKDocDictKeys.h"
#include "Scene/DocEngine/CMKDocEngine.h"
#include "Scene/DocEngine/CMKDocPageData.h"
#include "Shared/CMKScreen.h"
#include "Shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: lectra-engine TYPE BOOK [--profile NAME] [--pages N] [--out DIR] [--breaks] [--contents] "
                 "[--info]\n");
    return 2;
}

bool Number(const std::string& text, int64_t* value) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

std::string Text(const plat::Value& value) { return plat::str::toUtf8(value.toStr()); }

// Keeps the page-break list the engine reports.
class BreaksListener : public CMKDocEngineDelegate {
public:
    void generatingProcess(double) override {}
    void completedCatalog() override {}
    bool isPageBreakExists(double) override { return false; }
    void startingProcessPages() override {}
    void processingPages(double) override {}
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) override { list = info; }
    std::shared_ptr<plat::Array> list;
};

void PrintContents(const std::shared_ptr<plat::Array>& entries, int depth) {
    if (!entries) return;
    for (const plat::Value& value : entries->items()) {
        auto entry = value.dict();
        if (!entry) continue;
        std::printf("%*s%s -> chapter %s%s%s\n", depth * 2, "", Text(entry->get(kCMKCatalogTitle)).c_str(),
                    Text(entry->get(kCMKCatalogChapter)).c_str(), entry->has(kCMKCatalogTag) ? " #" : "",
                    entry->has(kCMKCatalogTag) ? Text(entry->get(kCMKCatalogTag)).c_str() : "");
        PrintContents(entry->get(kCMKCatalogChildren).array(), depth + 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    int64_t type = 0;
    if (!Number(argv[1], &type)) return Usage();
    const std::string book = argv[2];
    std::string profile = "tablet", out;
    int64_t pages = 0;
    bool breaks = false, contents = false, info = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--profile" && i + 1 < argc) {
            profile = argv[++i];
        } else if (arg == "--pages" && i + 1 < argc) {
            if (!Number(argv[++i], &pages) || pages < 0) return Usage();
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--breaks") {
            breaks = true;
        } else if (arg == "--contents") {
            contents = true;
        } else if (arg == "--info") {
            info = true;
        } else {
            return Usage();
        }
    }
    if (type != CMKDocEngine::kDocTypeEPUB) {
        std::fprintf(stderr, "lectra-engine: books of type %lld are not served by this command yet\n",
                     static_cast<long long>(type));
        return 1;
    }
    if (!plat::fs::isRegularFile(book)) {
        std::fprintf(stderr, "lectra-engine: %s is not a file\n", book.c_str());
        return 1;
    }
    if (!out.empty() && !plat::fs::createDirectories(out)) {
        std::fprintf(stderr, "lectra-engine: cannot make the folder %s\n", out.c_str());
        return 1;
    }
    plat::Env::current().profile = plat::DeviceProfile::named(profile);
    plat::Env::current().resources = lectraengine::ResourcesFolder();
    plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
    lectraengine::EngineKits kits;
    if (!kits.started()) {
        std::fprintf(stderr, "lectra-engine: %s\n", kits.error().c_str());
        return 1;
    }
    auto setting = CMKSettingData::sharedSetting();
    const plat::Size pageSize = CMKMainScreenBounds().size;

    auto engine = CMKDocEngine::createEngineWithType(static_cast<int32_t>(type));
    const auto opening = Clock::now();
    if (!engine || engine->openBookfromPath(plat::str::fromUtf8(book)) != CMKDocEngine::kOpenDone) {
        std::fprintf(stderr, "lectra-engine: %s does not open as a book of type %lld\n", book.c_str(),
                     static_cast<long long>(type));
        return 1;
    }
    std::printf("opened %s: %llu chapters in %.1f ms (%s, %g x %g points)\n", book.c_str(),
                static_cast<unsigned long long>(engine->nTotalPageNumber()), Milliseconds(opening), profile.c_str(),
                pageSize.width, pageSize.height);

    if (info) {
        auto details = plat::Dict::make();
        engine->getDocInfo(details);
        std::printf("title: %s\nauthor: %s\nchapters: %s\n", Text(details->get(kCMKInfoTitle)).c_str(),
                    Text(details->get(kCMKInfoAuthor)).c_str(), Text(details->get(kCMKInfoNumber)).c_str());
    }
    if (contents) {
        engine->getOutlineInBackground();
        PrintContents(engine->getOutline(), 0);
    }

    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatEPUB, pageSize);
    for (int64_t step = 1; step <= pages && page; ++step) {
        auto* epub = static_cast<CMKEPubDocPageData*>(page.get());
        int64_t width = 0, height = 0;
        const auto drawing = Clock::now();
        auto pixels = engine->getPageImageBytesToWidthToHeight(page, &width, &height);
        const double ms = Milliseconds(drawing);
        std::printf("page %lld: chapter %lld, page %lld, %lld x %lld pixels, %.1f ms%s\n",
                    static_cast<long long>(step), static_cast<long long>(epub->nPageNumber()),
                    static_cast<long long>(epub->nPageNumberOfChapter()), static_cast<long long>(width),
                    static_cast<long long>(height), ms, pixels ? "" : " (not drawn)");
        if (pixels && !out.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/page%04lld.png", static_cast<long long>(step));
            auto image = CMKDocEngineBuilder::createImageByARGBDataWidthHeight(std::move(pixels), width, height);
            if (!image || !image->writePng(out + name))
                std::fprintf(stderr, "lectra-engine: cannot write %s%s\n", out.c_str(), name);
        }
        if (step < pages) page = engine->getDocPageDatafromWithAction(page, 1);
    }

    if (breaks) {
        auto listener = std::make_shared<BreaksListener>();
        engine->setDelegate(listener);
        setting->setBEnablePagesBreak(true);
        setting->setPageSize(pageSize);
        const auto counting = Clock::now();
        engine->getPagesBreak(nullptr);
        const double ms = Milliseconds(counting);
        std::printf("page breaks (%.1f ms):", ms);
        if (listener->list)
            for (const plat::Value& value : listener->list->items())
                std::printf(" %lld", static_cast<long long>(value.toInt()));
        std::printf("\n");
    }
    engine->closeBook();
    return 0;
}
