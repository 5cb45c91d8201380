// Opens the fuzzer's bytes as a PDF book through the SDK's PDF engine, as
// the reading scene does (the password "user" offered for an encrypted
// one): reads the document information, builds the table of contents and
// looks titles up, steps a search and the page navigation, draws page 1
// small, whole and in part, and reads, rewrites and deletes its marks and
// adds a highlight (saved into the file when the book closes). The bytes
// are written to a file in a private folder, since the engine opens books
// by path; the PDF kit is started once, before the first input, over the
// build's resource bundle.
#include "../pdf/PdfFuzzLimits.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "director/CMKKitStartup.h"
#include "core/Env.h"
#include "core/Secret.h"
#include "core/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kEngineFuzzMaxInput = 1u << 20;

// The file each input is written to, in a folder made once.
const std::string& EngineFuzzBookPath() {
    static const std::string path = [] {
        std::string folder = "/tmp/lectra-pdfengine-XXXXXX";
        if (const char* tmp = getenv("TMPDIR"); tmp != nullptr && *tmp != 0)
            folder = std::string(tmp) + "/lectra-pdfengine-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) return std::string();
        static std::string kept;
        kept = folder;
        std::atexit([] {
            unlink((kept + "/book.pdf").c_str());
            rmdir(kept.c_str());
        });
        return folder + "/book.pdf";
    }();
    return path;
}

bool EngineFuzzStart() {
    static const bool started = [] {
        plat::Env& env = plat::Env::current();
        env.profile = plat::DeviceProfile::phone667();
        env.profile.scale = 1;
        env.resources = LECTRA_BUILD_RESOURCES;
        return CMKKitStartup::start(CMKKitStartup::kPDFKit, plat::Str(), plat::Str()) == CMKKitStartup::kPDFKit;
    }();
    return started && !EngineFuzzBookPath().empty();
}

std::shared_ptr<CMKDocPageData> EngineFuzzPage(int64_t number, plat::Rect view) {
    auto page = std::make_shared<CMKDocPageData>();
    page->setNPageNumber(number);
    page->setRcPage(view);
    return page;
}

void EngineFuzzWalk(CMKDocEngine& engine) {
    auto info = plat::Dict::make();
    engine.getDocInfo(info);
    engine.createDocCatalog();
    if (auto catalog = engine.getDocCatalog()) catalog->getOutline();
    const auto pages = static_cast<int64_t>(engine.nTotalPageNumber());
    for (int64_t page : {int64_t(1), pages / 2, pages}) engine.getCatalogTextByNumber(page);
    auto position = plat::Dict::make();
    engine.getPosfromPercentToPos(0.5, position);

    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"the"));
    for (int step = 0; step < 2 && !search->has(kCMKSearchIsEnd); ++step) engine.searchingFor(search);

    const plat::Rect view(0, 0, 60, 80);
    auto first = EngineFuzzPage(1, view);
    engine.getDocPageDatafromWithAction(first, 1);
    engine.getPageSizeToViewFromRectFitType(1, view, 0);
    engine.logicalToDevicePointWithViewRectAndPageNumber(plat::Point{10, 10}, view, 1);
    int64_t width = 0, height = 0;
    engine.getPageImageBytesToWidthToHeight(first, &width, &height);
    first->setBDrawPart(true);
    first->setRcPart(plat::Rect(20, 30, 16, 12));
    first->setNFitType(1);
    engine.getPageImageBytesToWidthToHeight(first, &width, &height);

    // The reader's marks of page 1 through the annotation store: read, the
    // text under each, each written again, the first deleted; the close
    // saves what changed into the file.
    if (auto objects = engine.getAnnObjectsfromPageNumberWithViewRect(1, view)) {
        std::vector<std::shared_ptr<CMKAnnotationObject>> marks;
        for (const plat::Value& value : objects->annObjects()->items())
            if (auto mark = std::dynamic_pointer_cast<CMKAnnotationObject>(value.objectPtr())) marks.push_back(mark);
        for (const auto& mark : marks) {
            engine.getContentTextforAnnObject(mark);
            engine.updateAnnObject(mark);
        }
        if (!marks.empty()) engine.deleteAnnot(marks.front());
    }
    auto highlight = std::make_shared<CMKAnnHighlightObject>();
    highlight->setNPageNumber(1);
    auto rects = plat::Array::make();
    rects->push(plat::Rect(10, 60, 40, -12));
    highlight->setRectsArray(rects);
    engine.addAnnot(highlight);
}

}  // namespace

// The kit starts before the first input rather than inside it: its start-up
// is not timed as that input's, nor taken for memory the input kept, for
// which libFuzzer runs an input a second time to look for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pdffuzz::LimitContentForFuzzing();
    EngineFuzzStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kEngineFuzzMaxInput || !EngineFuzzStart()) return 0;
    {
        std::ofstream out(EngineFuzzBookPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return 0;
    }
    auto engine = CMKDocEngine::createEngineWithType(CMKDocEngine::kDocTypePDF);
    plat::Secret password("user");
    const plat::Str path = plat::str::fromUtf8(EngineFuzzBookPath());
    if (engine->openBookfromPathWithCode(path, &password) == CMKDocEngine::kOpenDone) EngineFuzzWalk(*engine);
    engine->closeBook();
    return 0;
}
