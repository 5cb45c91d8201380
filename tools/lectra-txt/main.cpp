// lectra-txt BOOK --view WxH@S --page N [--tablet] [--toc] -o OUT.png
//
// Starts the DRUX kit over the resource bundle, registers the reader's
// default fonts as the SDK's start-up does, takes a headless phone (or with
// --tablet a tablet) profile of W x H points at scale S, opens BOOK as a
// plain-text book, pages forward to page N (from 1) and writes that page as
// a PNG file. It prints the book's text coding and the start and end offset
// of every page it laid out; with --toc also the chapters it finds. A
// failure prints one line and exits 1.
//
// The resource bundle is looked for in LECTRA_RESOURCES, else in the build
// folder.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PageBitmap.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTCatalog.h"
#include "engines/txt/CMKTXTEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"

namespace {

// The parsed command line, where the defaults stand for options not given. The book and the output
// have no default, and main refuses to go on while either is empty.
struct TxtToolOptions {
    std::string book;
    std::string output;
    double width = 375, height = 667, scale = 2;
    int64_t page = 1;
    bool tablet = false;
    bool toc = false;
};

// Returns the exit code, so main can report and leave in one statement.
int TxtToolFail(const std::string& message) {
    std::fprintf(stderr, "lectra-txt: %s\n", message.c_str());
    return 1;
}

// The number must fill the whole text: "12" passes, while "12a", " 12" and an empty text are
// refused. Integers and doubles both go through here, the type following the option's field.
template <class Number>
bool TxtToolNumber(std::string_view text, Number* value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "WxH@S"
bool TxtToolView(const std::string& text, TxtToolOptions* options) {
    // For "375x667@2" x is 3 and at is 7: the width is the 3 characters from 0, the height the 3
    // from 4, the scale the rest from 8.
    size_t x = text.find('x'), at = text.find('@');
    if (x == std::string::npos || at == std::string::npos || at < x) return false;
    // The fields are filled in as they parse, so after a false the options may be half changed;
    // the caller gives up then. The upper limits hold for the scaled sides: 375x667@2 counts as
    // 750 by 1334. A NaN fails the comparisons with 1, an infinity those with 32767.
    return TxtToolNumber(std::string_view(text).substr(0, x), &options->width) &&
           TxtToolNumber(std::string_view(text).substr(x + 1, at - x - 1), &options->height) &&
           TxtToolNumber(std::string_view(text).substr(at + 1), &options->scale) && options->width >= 1 &&
           options->height >= 1 && options->scale >= 1 && options->width * options->scale <= 32767 &&
           options->height * options->scale <= 32767;
}

std::wstring TxtToolWide(const plat::Str& text) {
    // Each code point becomes one wide character, which relies on a wchar_t of 32 bits.
    std::u32string wide = plat::str::toUtf32(text);
    return std::wstring(wide.begin(), wide.end());
}

}  // namespace

int main(int argc, char** argv) {
    TxtToolOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch and ends at the usage
        // message, as does a second plain argument once the book is set.
        if (arg == "--view" && i + 1 < argc) {
            if (!TxtToolView(argv[++i], &options)) return TxtToolFail("the view must read WxH@S, for example 375x667@2");
        } else if (arg == "--page" && i + 1 < argc) {
            if (!TxtToolNumber(std::string_view(argv[++i]), &options.page) || options.page < 1)
                return TxtToolFail("the page must be a number from 1");
        } else if (arg == "-o" && i + 1 < argc) {
            options.output = argv[++i];
        } else if (arg == "--tablet") {
            options.tablet = true;
        } else if (arg == "--toc") {
            options.toc = true;
        } else if (!arg.empty() && arg[0] != '-' && options.book.empty()) {
            options.book = arg;
        } else {
            return TxtToolFail("usage: lectra-txt BOOK --view WxH@S --page N [--tablet] [--toc] -o OUT.png");
        }
    }
    if (options.book.empty() || options.output.empty())
        return TxtToolFail("usage: lectra-txt BOOK --view WxH@S --page N [--tablet] [--toc] -o OUT.png");
    if (!plat::fs::isRegularFile(options.book)) return TxtToolFail("no book at " + options.book);

    // A reference, so the assignments below change the current environment itself. They come
    // before the bundle lookup and the kit's start.
    plat::Env& env = plat::Env::current();
    const char* resources = std::getenv("LECTRA_RESOURCES");
    // A variable that is set but empty counts as not set.
    env.resources = resources && *resources ? resources : LECTRA_TXT_BUNDLES;
    plat::DeviceProfile profile = options.tablet ? plat::DeviceProfile::tablet() : plat::DeviceProfile::phone667();
    profile.name = options.tablet ? "tablet" : "phone";
    profile.screen = plat::Size{options.width, options.height};
    profile.scale = options.scale;
    env.profile = profile;
    auto bundle = plat::Bundle::named("OrvelKitResources");
    if (!bundle) return TxtToolFail("no resource bundle OrvelKitResources.bundle in " + env.resources);

    plat::fs::TempFolder work("lectra-txt-");
    // Both folders are handed to the kit with a closing slash.
    std::wstring resourceFolder = TxtToolWide(plat::str::fromUtf8(bundle->resourcePath() + "/"));
    std::wstring workFolder = TxtToolWide(plat::str::fromUtf8(work.path() + "/"));
    if (DruxKitInitialize(resourceFolder.c_str(), workFolder.c_str(), nullptr) != 0)
        return TxtToolFail("the DRUX kit did not start");
    // Declared only once the kit has started, so the returns above never stop a kit that isn't
    // running. Locals go in reverse order: on every later return the engine and pages declared
    // below are released first, then the kit stops, and the work folder object goes last.
    struct StopKit {
        ~StopKit() { DruxKitTerminate(); }
    } stopKit;
    auto setting = CMKSettingData::sharedSetting();
    for (auto [name, path] : {std::pair{setting->defaultGBFontFileName(), setting->defaultGBFontFilePath()},
                              std::pair{setting->defaultAnsiFontFileName(), setting->defaultAnsiFontFilePath()}}) {
        // Named variables keep the wide text alive while the kit is given bare pointers to it.
        std::wstring wideName = TxtToolWide(name), widePath = TxtToolWide(path);
        if (DruxKitRegisterFont(wideName.c_str(), widePath.c_str()) != 0)
            return TxtToolFail("the default font " + plat::str::toUtf8(path) + " cannot be registered");
    }

    auto engine = std::dynamic_pointer_cast<CMKTXTEngine>(CMKDocEngine::createEngineWithType(CMKDocEngine::kDocTypeTXT));
    // The engine is tested first, so a failed creation or cast ends in the same message as a book
    // that does not open.
    if (!engine || engine->openBookfromPath(plat::str::fromUtf8(options.book)) != CMKDocEngine::kOpenDone)
        return TxtToolFail("the book " + options.book + " cannot be opened");
    std::printf("coding %d (%s), %lld bytes, text from %lld\n", engine->textCoding(), engine->stringEncoding(),
                static_cast<long long>(engine->totalFileLength()), static_cast<long long>(engine->fileStartPos()));

    if (options.toc) {
        // The catalog is built before it is fetched. A missing catalog or outline is no failure
        // here: it prints as 0 chapters.
        engine->createDocCatalog();
        auto catalog = std::dynamic_pointer_cast<CMKTXTCatalog>(engine->getDocCatalog());
        auto entries = catalog ? catalog->getOutline() : nullptr;
        size_t count = entries ? entries->size() : 0;
        std::printf("%zu chapters\n", count);
        for (size_t i = 0; i < count; ++i) {
            auto entry = entries->at(i).dict();
            std::printf("  %lld %s\n", static_cast<long long>(entry->get(kCMKCatalogPage).toInt()),
                        plat::str::toUtf8(entry->get(kCMKCatalogTitle).toStr()).c_str());
        }
    }

    // A seed, not a page to show: both its offsets stand at the start of the text, and the first
    // page down from it gives page 1.
    auto page = std::make_shared<CMKTXTDocPageData>();
    page->setRcPage(plat::Rect(0, 0, options.width, options.height));
    page->setStartOffset(engine->fileStartPos());
    page->setCurrentOffset(engine->fileStartPos());
    std::shared_ptr<CMKTXTDocPageData> shown;
    // Pages are laid out one after another, each from the one before. For page 3 the rounds start
    // from the seed, page 1 and page 2. If the book ends sooner, the loop breaks with the earlier
    // pages already printed and falls through to the failure at the end.
    for (int64_t number = 1; number <= options.page; ++number) {
        // Not asked in the first round, when there is no shown page yet.
        if (shown && !engine->canPageNext(shown)) break;
        auto next = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getPageDownPageData(shown ? shown : page));
        if (!next) break;
        shown = next;
        std::printf("page %lld: %lld-%lld\n", static_cast<long long>(number),
                    static_cast<long long>(shown->startOffset()), static_cast<long long>(shown->currentOffset()));
        if (number == options.page) {
            int64_t width = 0, height = 0;
            // The engine reports the picture's size through the two variables. They are used for
            // the bitmap instead of the view's size in points.
            CMKDocEngineBuilder::PixelBuffer bytes = engine->getPageImageBytesToWidthToHeight(shown, &width, &height);
            if (!bytes) return TxtToolFail("page " + std::to_string(number) + " could not be drawn");
            lectrapage::PageBitmap bitmap;
            bitmap.width = static_cast<int32_t>(width);
            bitmap.height = static_cast<int32_t>(height);
            // Four bytes a pixel, copied unchanged, so they are taken to be in PageBitmap's order.
            // WritePng refuses a bitmap whose byte count differs from width times height times 4.
            bitmap.pixels.assign(bytes.get(), bytes.get() + width * height * 4);
            std::string error;
            if (!lectrapage::WritePng(bitmap, options.output, &error)) return TxtToolFail(error);
            engine->closeBook();
            return 0;
        }
    }
    // Reached only when the pages ran out before the wanted one, since drawing it returns from
    // inside the loop.
    engine->closeBook();
    return TxtToolFail("the book has no page " + std::to_string(options.page));
}
