// Arbitrary bytes as a plain-text book, as a reader opens it: the plain-text
// engine opens the file (encoding detection), pages three pages forward and
// one back, draws a page, runs one search step and the chapter scan, and
// asks for the word at a point. Pages must follow each other by offset and
// stay inside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTCatalog.h"
#include "engines/txt/CMKTXTEngine.h"
#include "core/Env.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"

namespace {

// Made once per process; a failure is remembered too, and every later call then returns an empty
// string.
std::string TxtBookFuzzFolder() {
    static std::string folder;
    static const bool made = [] {
        folder = "/tmp/lectra-txtbook-XXXXXX";
        if (const char* tmp = getenv("TMPDIR"); tmp != nullptr && *tmp != 0)
            folder = std::string(tmp) + "/lectra-txtbook-XXXXXX";
        // mkdtemp replaces the X's inside the string itself, so folder holds the real name
        // afterwards.
        if (mkdtemp(folder.data()) == nullptr) return false;
        // Registered after folder is constructed, so it runs before that string is destroyed. The
        // book goes first because rmdir removes only an empty folder.
        std::atexit([] {
            unlink((folder + "/book.txt").c_str());
            rmdir(folder.c_str());
        });
        return true;
    }();
    return made ? folder : std::string();
}

// The lambda runs on the first call alone, so the folder passed then is the one the kit keeps as
// its work folder. If initialising or registering the font fails, every later input returns early.
bool TxtBookFuzzStart(const std::string& folder) {
    static const bool started = [&] {
        plat::Env::current().resources = LECTRA_TXT_FUZZ_BUNDLES;
        const std::wstring work = std::wstring(folder.begin(), folder.end()) + L"/";
        if (DruxKitInitialize(nullptr, work.c_str(), nullptr) != 0) return false;
        return DruxKitRegisterFont(L"DefaultGBKFontName", L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc") == 0;
    }();
    return started;
}

// Unlike assert, this still stops the run when NDEBUG is defined.
void TxtBookFuzzCheck(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string folder = TxtBookFuzzFolder();
    if (folder.empty() || !TxtBookFuzzStart(folder)) return 0;
    std::string path = folder + "/book.txt";
    {
        // Truncating drops the tail of a longer earlier input, and the enclosing block closes the
        // stream, so the bytes are flushed before the engine opens the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto engine = std::make_shared<CMKTXTEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(path)) != CMKDocEngine::kOpenDone) return 0;
    int64_t length = engine->totalFileLength();

    auto page = std::make_shared<CMKTXTDocPageData>();
    page->setRcPage(plat::Rect(0, 0, 320, 480));
    // Both offsets sit at the file's start, making an empty page from which the first step down
    // begins.
    page->setStartOffset(engine->fileStartPos());
    page->setCurrentOffset(engine->fileStartPos());
    std::shared_ptr<CMKTXTDocPageData> shown;
    for (int i = 0; i < 3; ++i) {
        auto next = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getPageDownPageData(shown ? shown : page));
        if (!next) break;
        // A page's current offset is where it ends and the next must start: after a page from 0 to
        // 500, the next one starts at 500.
        TxtBookFuzzCheck(next->startOffset() == (shown ? shown->currentOffset() : engine->fileStartPos()));
        // The strict comparison demands progress on each page; the end is exclusive, so it may
        // equal the file length.
        TxtBookFuzzCheck(next->currentOffset() > next->startOffset() && next->currentOffset() <= length);
        shown = next;
        if (!engine->canPageNext(shown)) break;
    }
    if (shown) {
        // Going back may give the same start but not a later one, and never one before the text's
        // first offset.
        if (auto back = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getPageUpPageData(shown))) {
            TxtBookFuzzCheck(back->startOffset() >= engine->fileStartPos() &&
                             back->startOffset() <= shown->startOffset());
        }
        // The results of drawing, word lookup and selection are not compared with anything; these
        // calls only have to complete.
        int64_t width = 0, height = 0;
        engine->getPageImageBytesToWidthToHeight(shown, &width, &height);
        plat::Point start, end;
        engine->getWordByPoint(shown, plat::Point{60, 40}, &start, &end, false);
        engine->hitTestByLineFromStartToEnd(shown, plat::Point{20, 30}, plat::Point{200, 300});
    }

    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::str::fromUtf8("\xE7\xAC\xAC"));  // 第
    search->set(kCMKSearchOffset, int64_t(0));
    engine->searchingFor(search);
    // The dictionary carries the search position in and out: 0 goes in, and after one step the
    // offset may reach the file length but not pass it.
    TxtBookFuzzCheck(search->get(kCMKSearchOffset).toInt() <= length);

    CMKTXTCatalog catalog(plat::str::fromUtf8(path), engine->textCoding());
    auto entries = catalog.getOutline();
    // Starting at -1 lets a chapter begin at offset 0. Offsets must then rise strictly: 0, 120,
    // 120 aborts at the third entry, while an empty outline passes.
    int64_t previous = -1;
    for (const plat::Value& entry : entries->items()) {
        int64_t offset = entry.dict()->get(kCMKCatalogPage).toInt();
        TxtBookFuzzCheck(offset > previous && offset < length);
        previous = offset;
    }
    engine->closeBook();
    return 0;
}
