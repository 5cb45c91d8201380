// The stored state of a plain-text book read back from damaged files, as a
// reader's next opening reads it: the fuzzer's bytes are the book's stored
// outline (a property list in the catalog folder) and, where they read as
// one, the positions a reader's records hand back. A small book of chapters
// (plain ASCII, UTF-8 with a byte-order mark, or UTF-16 with one, by the
// input's length) is opened by the plain-text engine; the catalog loads the stored outline
// and titles pages by it, and every dictionary the bytes hold (the list's
// entries, or the one dictionary they are) is taken as a position to go to
// and as a page position and a percent to ask for. Pages must stay inside
// the file and percents between 0 and 1.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTCatalog.h"
#include "engines/txt/CMKTXTEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"

namespace {

// The book: chapters the scan finds, each a heading and a few lines.
std::string TxtPositionsBook() {
    std::string text;
    for (int chapter = 1; chapter <= 6; ++chapter) {
        text += "Chapter " + std::to_string(chapter) + "\n";
        for (int line = 0; line < 8; ++line)
            text += "The river ran past the mill, and the miller counted the sacks again.\n";
    }
    return text;
}

// The book in three codings, each with a byte-order mark but the first.
std::string TxtPositionsCoded(int coding) {
    const std::string text = TxtPositionsBook();
    if (coding == 0) return text;
    if (coding == 1) return "\xEF\xBB\xBF" + text;
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    return utf16;
}

constexpr const char* kTxtPositionsNames[] = {"ascii.txt", "utf8.txt", "utf16.txt"};

struct TxtPositionsState {
    std::string folder;
    bool ready = false;
};

const TxtPositionsState& TxtPositionsStart() {
    static const TxtPositionsState state = [] {
        TxtPositionsState s;
        s.folder = "/tmp/lectra-txtpositions-XXXXXX";
        if (const char* tmp = getenv("TMPDIR"); tmp != nullptr && *tmp != 0)
            s.folder = std::string(tmp) + "/lectra-txtpositions-XXXXXX";
        if (mkdtemp(s.folder.data()) == nullptr) return s;
        static std::string kept;
        kept = s.folder;
        std::atexit([] {
            for (const char* name : kTxtPositionsNames) {
                unlink((kept + "/" + name).c_str());
                unlink((kept + "/" + name + ".plist").c_str());
            }
            rmdir(kept.c_str());
        });
        for (int coding = 0; coding < 3; ++coding) {
            if (!plat::fs::writeAtomic(s.folder + "/" + kTxtPositionsNames[coding], TxtPositionsCoded(coding)))
                return s;
        }
        plat::Env::current().resources = LECTRA_TXT_FUZZ_BUNDLES;
        const std::wstring work = std::wstring(s.folder.begin(), s.folder.end()) + L"/";
        if (DruxKitInitialize(nullptr, work.c_str(), nullptr) != 0) return s;
        if (DruxKitRegisterFont(L"DefaultGBKFontName", L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc") != 0) return s;
        CMKSettingData::sharedSetting()->setDirectoryOfCatalog(plat::str::fromUtf8(s.folder));
        s.ready = true;
        return s;
    }();
    return state;
}

void TxtPositionsCheck(bool condition) {
    if (!condition) std::abort();
}

void TxtPositionsCheckPage(const std::shared_ptr<CMKTXTDocPageData>& page, int64_t length) {
    TxtPositionsCheck(page->startOffset() >= 0 && page->startOffset() <= length);
    TxtPositionsCheck(page->currentOffset() >= page->startOffset() && page->currentOffset() <= length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const TxtPositionsState& state = TxtPositionsStart();
    if (!state.ready) std::abort();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string book = state.folder + "/" + kTxtPositionsNames[size % 3];
    if (!plat::fs::writeAtomic(book + ".plist", bytes)) std::abort();

    auto engine = std::make_shared<CMKTXTEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(book)) != CMKDocEngine::kOpenDone) std::abort();
    const int64_t length = engine->totalFileLength();

    // The stored outline, when the bytes are one, titles the pages.
    CMKTXTCatalog catalog(plat::str::fromUtf8(book), engine->textCoding());
    auto entries = catalog.getOutline();
    for (int64_t offset : {int64_t(-1), int64_t(0), length / 2, length, length + 1})
        catalog.getCatalogTextByPageIndex(offset);

    // Every dictionary the bytes hold, as a position.
    std::vector<std::shared_ptr<plat::Dict>> positions;
    if (auto value = plat::plist::read(bytes)) {
        if (auto dict = value->dict()) positions.push_back(dict->copy());
        if (auto list = value->array()) {
            for (const plat::Value& item : list->items()) {
                if (positions.size() >= 16) break;
                if (auto dict = item.dict()) positions.push_back(dict->copy());
            }
        }
    }
    for (const auto& position : positions) {
        for (int64_t offset : {position->get(kCMKPosPage).toInt(), position->get(kCMKPosStartOffset).toInt()})
            catalog.getCatalogTextByPageIndex(offset);
        auto page = std::make_shared<CMKTXTDocPageData>();
        page->setRcPage(plat::Rect(0, 0, 320, 480));
        page->setStartOffset(engine->fileStartPos());
        page->setCurrentOffset(engine->fileStartPos());
        engine->gotoPositionWithPosition(page, position->copy());
        TxtPositionsCheckPage(page, length);
        auto asked = plat::Dict::make();
        if (engine->getPositionfromDataToPosition(page, asked)) {
            const double percent = asked->get(kCMKPosPercent).toDouble(0.0);
            TxtPositionsCheck(std::isfinite(percent) && percent >= 0.0 && percent <= 1.0);
        }
        const double percent = engine->getReadingPercent(page);
        TxtPositionsCheck(std::isfinite(percent) && percent >= 0.0 && percent <= 1.0);
        const double fraction = position->get(kCMKPosPercent).toDouble(0.0);
        auto atPercent = plat::Dict::make();
        if (engine->getPosfromPercentToPos(fraction, atPercent)) {
            const int64_t offset = atPercent->get(kCMKPosPage).toInt();
            TxtPositionsCheck(offset >= 0 && offset <= length);
        }
    }
    engine->closeBook();
    return 0;
}
