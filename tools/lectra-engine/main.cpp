// lectra-engine TYPE BOOK [--profile NAME] [--view WxH@S] [--fit F]
//   [--pages N|F-L] [--page N] [--part X,Y,W,H] [--out DIR] [-o FILE] [--breaks] [--contents]
//   [--info] [--text] [--word X,Y] [--select X1,Y1,X2,Y2] [--search TEXT]
//   [--mode fixed|reflow] [--font-scale S] [--line-space L] [--text-color RRGGBB]:
//   opens a book through the SDK's engine of its type (0 DRUX,
//   1 PDF, 3 EPUB), after the SDK's own start-up, as the reader does
//   on the device profile NAME ("phone-667", "tablet", ...; tablet by
//   default) or on a device whose screen is the view (W x H points at scale
//   S), and shows what the engine gives: the open result (1 opened, 0
//   failed, 3 password needed) and how long the open took; --pages N draws
//   N pages, stepping with "next" from the first page, and prints each
//   page's place and drawing time (with --out, each page is written as
//   DIR/pageNNNN.png, NNNN the step, for a DRUX or PDF book the page
//   number); --page N draws the pages up to N as --pages N does and, with
//   -o FILE, writes page N alone as the PNG file FILE; a DRUX or PDF book
//   also takes --pages F-L, pages F to L; --fit
//   F is a fixed page's fit (0 the whole page, 1 the page's width); --part
//   draws only the part X,Y,W,H of each DRUX page (points from the page's
//   top-left corner at its fit); --breaks counts the pages of every chapter of an EPUB
//   book and prints the page-break list; --contents prints the table of
//   contents with its entry count and build time; --info the title, author
//   and chapter or page count. A DRUX book with a logical structure reads
//   reflowed with --mode reflow (fixed with --mode fixed; the engine's own
//   choice without), at the text scale S (0.5 to 5), the line gap L (100:
//   the book's) and the text colour RRGGBB; each reflowed page prints its
//   fixed page and its first and end positions (paragraph, element), and
//   the pages are written as DIR/pageNNNN.png, NNNN the step; --search
//   searches the layout in use, a reflowed hit printed with its start and
//   end positions. On the last
//   page drawn (the first page
//   without --pages), --text prints the page's text (its whole-page
//   selection), --word the word at the view point X,Y and --select the text
//   between two view points, each with its rectangles in view points;
//   --search prints every hit of TEXT in the book: its page, rectangles and
//   excerpt, and on standard error how long the search took to its first
//   hit and to its end. Exits 1 with one line on a book that does not open.
//
// The password of a protected DRUX or encrypted PDF book is read from the
// environment variable LECTRA_PASSWORD or, when that is not set and the
// book asks for one, from the first line of standard input; never from the
// command line.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvelkit/OrvelKit.h"
#include "EngineKits.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "engines/base/CMKDocPageData.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/ProgramExit.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: lectra-engine TYPE BOOK [--profile NAME] [--view WxH@S] [--fit F] [--pages N|F-L] [--page N]\n"
                 "       [--part X,Y,W,H] [--out DIR] [-o FILE] [--breaks] [--contents] [--info] [--text] [--word X,Y]\n"
                 "       [--select X1,Y1,X2,Y2] [--search TEXT] [--mode fixed|reflow] [--font-scale S]\n"
                 "       [--line-space L] [--text-color RRGGBB]\n"
                 "  TYPE: 0 (DRUX), 1 (PDF) or 3 (EPUB)\n"
                 "  the password of a protected DRUX or PDF book: the environment variable LECTRA_PASSWORD, else\n"
                 "  the first line of standard input (never an argument)\n");
    return 2;
}

bool Number(const std::string& text, int64_t* value) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

// "X,Y,W,H": a part of a page in points, of positive size.
std::optional<plat::Rect> ParsePart(const std::string& text) {
    double values[4];
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = i < 3 ? text.find(',', from) : text.size();
        if (comma == std::string::npos) return std::nullopt;
        const char* end = text.data() + comma;
        auto result = std::from_chars(text.data() + from, end, values[i]);
        if (result.ec != std::errc() || result.ptr != end || !(values[i] >= 0 && values[i] <= 100000))
            return std::nullopt;
        from = comma + 1;
    }
    if (!(values[2] > 0 && values[3] > 0)) return std::nullopt;
    return plat::Rect(values[0], values[1], values[2], values[3]);
}

// "RRGGBB": an opaque colour.
std::optional<plat::Color> ParseColor(const std::string& text) {
    if (text.size() != 6) return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return plat::Color::rgba(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0);
}

std::string Text(const plat::Value& value) { return plat::str::toUtf8(value.toStr()); }

// Two or four numbers apart by commas.
bool ParsePoints(const std::string& text, size_t count, std::vector<double>* values) {
    values->clear();
    size_t at = 0;
    while (values->size() < count) {
        const size_t comma = text.find(',', at);
        const std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        double value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return false;
        values->push_back(value);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return values->size() == count && text.find(',', at) == std::string::npos;
}

void PrintRects(const std::shared_ptr<plat::Array>& rects) {
    if (!rects) return;
    for (const plat::Value& value : rects->items()) {
        const plat::Rect r = value.toRect();
        std::printf(" [%.1f,%.1f %.1fx%.1f]", r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
}

// A selection's text and rectangles, or "nothing".
void PrintSelection(const char* what, const std::shared_ptr<CMKPageTextObject>& selection) {
    if (!selection) {
        std::printf("%s: nothing\n", what);
        return;
    }
    std::printf("%s: \"%s\"", what, plat::str::toUtf8(selection->strContent()).c_str());
    PrintRects(selection->textRectArray());
    std::printf("\n");
}

// Every hit of the text, page by page, as the reader's search steps. How
// long the first hit and the whole search took goes to standard error.
void PrintSearch(CMKDocEngine& engine, const std::string& text) {
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::str::fromUtf8(text));
    int64_t hits = 0, steps = 0;
    const auto searching = Clock::now();
    double firstMs = -1;
    while (steps < 1000000) {
        engine.searchingFor(search);
        ++steps;
        auto results = search->get(kCMKSearchResultsArray).array();
        if (firstMs < 0 && results && results->size() > 0) firstMs = Milliseconds(searching);
        for (size_t i = 0; results && i < results->size(); ++i) {
            auto hit = results->at(i).dict();
            if (!hit) continue;
            ++hits;
            std::printf("hit %lld: page %s", static_cast<long long>(hits), Text(hit->get(kCMKPosPage)).c_str());
            // A reflowed hit's place: its start and end positions.
            if (hit->has(kCMKPosPara))
                std::printf(" at %lld,%lld - %lld,%lld", static_cast<long long>(hit->get(kCMKPosPara).toInt()),
                            static_cast<long long>(hit->get(kCMKPosElem).toInt()),
                            static_cast<long long>(hit->get(kCMKResultEndPara).toInt()),
                            static_cast<long long>(hit->get(kCMKResultEndElem).toInt()));
            PrintRects(hit->get(kCMKResultRects).array());
            std::printf(" \"%s\"\n", Text(hit->get(kCMKResultContentText)).c_str());
        }
        if (search->get(kCMKSearchIsEnd).toBool()) break;
    }
    std::printf("search: %lld hits\n", static_cast<long long>(hits));
    const double allMs = Milliseconds(searching);
    if (firstMs >= 0)
        std::fprintf(stderr, "search: first hit in %.1f ms, %lld steps in %.1f ms\n", firstMs,
                     static_cast<long long>(steps), allMs);
    else
        std::fprintf(stderr, "search: no hit, %lld steps in %.1f ms\n", static_cast<long long>(steps), allMs);
}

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

// Prints the entries, an EPUB entry with its chapter and anchor, a PDF
// entry with its page, and answers how many there are.
int64_t PrintContents(const std::shared_ptr<plat::Array>& entries, int depth, bool pdf) {
    int64_t count = 0;
    if (!entries) return count;
    for (const plat::Value& value : entries->items()) {
        auto entry = value.dict();
        if (!entry) continue;
        ++count;
        if (pdf)
            std::printf("%*s%s -> page %lld\n", depth * 2, "", Text(entry->get(kCMKCatalogTitle)).c_str(),
                        static_cast<long long>(entry->get(kCMKCatalogPage).toInt()));
        else
            std::printf("%*s%s -> chapter %s%s%s\n", depth * 2, "", Text(entry->get(kCMKCatalogTitle)).c_str(),
                        Text(entry->get(kCMKCatalogChapter)).c_str(), entry->has(kCMKCatalogTag) ? " #" : "",
                        entry->has(kCMKCatalogTag) ? Text(entry->get(kCMKCatalogTag)).c_str() : "");
        count += PrintContents(entry->get(kCMKCatalogChildren).array(), depth + 1, pdf);
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    int64_t type = 0;
    if (!Number(argv[1], &type)) return Usage();
    const std::string book = argv[2];
    std::string profile = "tablet", out, outFile;
    int64_t pages = 0, fit = 0, firstPage = 1;
    bool breaks = false, contents = false, info = false, text = false;
    std::vector<double> word, select;
    std::optional<std::string> search;
    std::optional<plat::Rect> part;
    std::optional<std::pair<plat::Size, double>> view;
    std::optional<std::string> mode;
    std::optional<double> fontScale, lineSpace;
    std::optional<plat::Color> textColor;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--profile" && i + 1 < argc) {
            profile = argv[++i];
        } else if (arg == "--view" && i + 1 < argc) {
            plat::Size size;
            double scale = 0;
            if (!lectraengine::ParseView(argv[++i], &size, &scale)) return Usage();
            view.emplace(size, scale);
        } else if (arg == "--fit" && i + 1 < argc) {
            if (!Number(argv[++i], &fit) || fit < 0 || fit > 1) return Usage();
        } else if (arg == "--pages" && i + 1 < argc) {
            // N, or F-L (a PDF book's pages F to L).
            const std::string range = argv[++i];
            const size_t dash = range.find('-');
            int64_t last = 0;
            if (dash == std::string::npos) {
                if (!Number(range, &pages) || pages < 0) return Usage();
            } else if (!Number(range.substr(0, dash), &firstPage) || !Number(range.substr(dash + 1), &last) ||
                       firstPage < 1 || last < firstPage) {
                return Usage();
            } else {
                pages = last - firstPage + 1;
            }
        } else if (arg == "--part" && i + 1 < argc) {
            part = ParsePart(argv[++i]);
            if (!part) return Usage();
        } else if (arg == "--page" && i + 1 < argc) {
            // The page N stepped to from the first.
            if (!Number(argv[++i], &pages) || pages < 1) return Usage();
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "-o" && i + 1 < argc) {
            outFile = argv[++i];
        } else if (arg == "--breaks") {
            breaks = true;
        } else if (arg == "--contents") {
            contents = true;
        } else if (arg == "--info") {
            info = true;
        } else if (arg == "--text") {
            text = true;
        } else if (arg == "--word" && i + 1 < argc) {
            if (!ParsePoints(argv[++i], 2, &word)) return Usage();
        } else if (arg == "--select" && i + 1 < argc) {
            if (!ParsePoints(argv[++i], 4, &select)) return Usage();
        } else if (arg == "--search" && i + 1 < argc) {
            search = argv[++i];
        } else if (arg == "--mode" && i + 1 < argc) {
            mode = argv[++i];
            if (*mode != "fixed" && *mode != "reflow") return Usage();
        } else if ((arg == "--font-scale" || arg == "--line-space") && i + 1 < argc) {
            const std::string given = argv[++i];
            double value = 0;
            const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), value);
            if (given.empty() || error != std::errc() || end != given.data() + given.size() || !(value > 0))
                return Usage();
            (arg == "--font-scale" ? fontScale : lineSpace) = value;
        } else if (arg == "--text-color" && i + 1 < argc) {
            textColor = ParseColor(argv[++i]);
            if (!textColor) return Usage();
        } else {
            return Usage();
        }
    }
    const bool pdf = type == CMKDocEngine::kDocTypePDF, drux = type == CMKDocEngine::kDocTypeDRUX;
    // Books of fixed pages: numbered pages, ranges and fits.
    const bool fixedPages = pdf || drux;
    if (!fixedPages && firstPage != 1) return Usage();
    if (part && !drux) return Usage();
    if ((mode || fontScale || lineSpace || textColor) && !drux) return Usage();
    if (!fixedPages && type != CMKDocEngine::kDocTypeEPUB) {
        std::fprintf(stderr, "lectra-engine: books of type %lld are not served by this command yet\n",
                     static_cast<long long>(type));
        return 1;
    }
    if (const std::string why = lectraengine::UnreadableBook(book); !why.empty()) {
        std::fprintf(stderr, "lectra-engine: %s %s\n", book.c_str(), why.c_str());
        return 1;
    }
    if (!out.empty() && !plat::fs::createDirectories(out)) {
        std::fprintf(stderr, "lectra-engine: cannot make the folder %s\n", out.c_str());
        return 1;
    }
    plat::Env::current().profile = plat::DeviceProfile::named(profile);
    if (view) {
        lectraengine::UseViewProfile(view->first, view->second);
        profile = "view";
    }
    plat::Env::current().resources = lectraengine::ResourcesFolder();
    plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
    // The SDK starts as the reader's does, over a private home whose tmp/
    // folder takes the kits' work files.
    plat::fs::TempFolder home("lectra-engine-home-");
    plat::Env::current().home = home.path();
    const auto starting = Clock::now();
    if (!OrvelKit::initialize()) {
        std::fprintf(stderr, "lectra-engine: the kits do not start\n");
        OrvelKit::destroy();
        return 1;
    }
    const double startMs = Milliseconds(starting);
    lectraengine::EngineKits kits;
    if (!kits.started()) {
        std::fprintf(stderr, "lectra-engine: %s\n", kits.error().c_str());
        return 1;
    }
    auto setting = CMKSettingData::sharedSetting();
    const plat::Size pageSize = CMKMainScreenBounds().size;

    const plat::Str path = plat::str::fromUtf8(book);
    std::optional<plat::Secret> password;
    if (const char* given = std::getenv("LECTRA_PASSWORD"); fixedPages && given) password.emplace(given);
    auto engine = CMKDocEngine::createEngineWithType(static_cast<int32_t>(type));
    auto opening = Clock::now();
    int32_t result = engine ? engine->openBookfromPathWithCode(path, password ? &*password : nullptr)
                            : CMKDocEngine::kOpenFailed;
    if (fixedPages && result == CMKDocEngine::kOpenNeedsPassword && !password) {
        password = lectraengine::ReadPassword();
        // Without a password at hand the book still needs one.
        if (password) {
            engine->closeBook();
            engine = CMKDocEngine::createEngineWithType(static_cast<int32_t>(type));
            opening = Clock::now();
            result = engine->openBookfromPathWithCode(path, &*password);
        }
    }
    const double openMs = Milliseconds(opening);
    password.reset();
    std::printf("start-up: %.1f ms\nopen result: %d\n", startMs, static_cast<int>(result));
    if (result != CMKDocEngine::kOpenDone) {
        std::fprintf(stderr, "lectra-engine: %s %s\n", book.c_str(),
                     result == CMKDocEngine::kOpenNeedsPassword
                         ? "needs a password"
                         : ("does not open as a book of type " + std::to_string(type)).c_str());
        if (engine) engine->closeBook();
        return 1;
    }
    std::printf("opened %s: %llu %s in %.1f ms (%s, %g x %g points)\n", book.c_str(),
                static_cast<unsigned long long>(engine->nTotalPageNumber()), fixedPages ? "pages" : "chapters", openMs,
                profile.c_str(), pageSize.width, pageSize.height);

    if (info) {
        auto details = plat::Dict::make();
        engine->getDocInfo(details);
        std::printf("title: %s\nauthor: %s\n%s: %s\n", Text(details->get(kCMKInfoTitle)).c_str(),
                    Text(details->get(kCMKInfoAuthor)).c_str(), fixedPages ? "pages" : "chapters",
                    Text(details->get(kCMKInfoNumber)).c_str());
    }
    if (contents) {
        const auto building = Clock::now();
        engine->getOutlineInBackground();
        auto entries = engine->getOutline();
        const double ms = Milliseconds(building);
        const int64_t count = PrintContents(entries, 0, fixedPages);
        std::printf("contents: %lld entries in %.1f ms\n", static_cast<long long>(count), ms);
    }

    if (lineSpace) setting->setLineSpace(*lineSpace);
    if (textColor) setting->setTextColor(*textColor);
    if (mode) {
        const bool reflow = *mode == "reflow";
        if (reflow && !engine->hasReflowStrategy()) {
            std::fprintf(stderr, "lectra-engine: %s has no logical structure to reflow\n", book.c_str());
            engine->closeBook();
            return 1;
        }
        engine->setCurrentStrategy(reflow ? CMKDocEngine::kStrategyFlow : CMKDocEngine::kStrategyFixed);
    }
    if (fontScale && engine->flowStrategy()) engine->flowStrategy()->setDScale(*fontScale);
    const bool reflowed = drux && engine->getCurrentStrategy() == CMKDocEngine::kStrategyFlow;
    if (reflowed && (part || firstPage != 1)) {
        std::fprintf(stderr, "lectra-engine: reflowed pages are stepped from the start, without parts\n");
        engine->closeBook();
        return 1;
    }

    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(
        pdf ? CMKDocPageData::kDocFormatPDF : drux ? CMKDocPageData::kDocFormatDRUX : CMKDocPageData::kDocFormatEPUB,
        pageSize);
    if (fixedPages) {
        page->setNPageNumber(firstPage);
        page->setNFitType(static_cast<int32_t>(fit));
    }
    if (part) {
        page->setBDrawPart(true);
        page->setRcPart(*part);
    }
    // The text options need a page drawn at the view.
    if ((text || !word.empty() || !select.empty()) && pages < 1) pages = 1;
    bool wroteFile = false;
    for (int64_t step = 1; step <= pages && page; ++step) {
        int64_t width = 0, height = 0;
        std::shared_ptr<const plat::Image> image;
        bool drawn = false;
        const auto drawing = Clock::now();
        if (pdf) {
            // As the reading scene draws a PDF page: with the engine's crops.
            image = engine->getPageImage(page);
            drawn = image != nullptr;
            if (image) width = image->pixelWidth(), height = image->pixelHeight();
        } else {
            auto pixels = engine->getPageImageBytesToWidthToHeight(page, &width, &height);
            drawn = pixels != nullptr;
            if (pixels && (!out.empty() || (step == pages && !outFile.empty())))
                image = CMKDocEngineBuilder::createImageByARGBDataWidthHeight(std::move(pixels), width, height);
        }
        const double ms = Milliseconds(drawing);
        if (reflowed) {
            auto* flow = static_cast<CMKDRUXDocPageData*>(page.get());
            std::printf("page %lld: page %lld, %u,%u - %u,%u, %lld x %lld pixels, %.1f ms%s\n",
                        static_cast<long long>(step), static_cast<long long>(flow->nPageNumber()),
                        flow->posStart().nParaIndex, flow->posStart().nElemIndex, flow->posEnd().nParaIndex,
                        flow->posEnd().nElemIndex, static_cast<long long>(width), static_cast<long long>(height), ms,
                        drawn ? "" : " (not drawn)");
        } else if (fixedPages) {
            std::printf("page %lld: page %lld, %lld x %lld pixels, %.1f ms%s\n", static_cast<long long>(step),
                        static_cast<long long>(page->nPageNumber()), static_cast<long long>(width),
                        static_cast<long long>(height), ms, drawn ? "" : " (not drawn)");
        } else {
            auto* epub = static_cast<CMKEPubDocPageData*>(page.get());
            std::printf("page %lld: chapter %lld, page %lld, %lld x %lld pixels, %.1f ms%s\n",
                        static_cast<long long>(step), static_cast<long long>(epub->nPageNumber()),
                        static_cast<long long>(epub->nPageNumberOfChapter()), static_cast<long long>(width),
                        static_cast<long long>(height), ms, drawn ? "" : " (not drawn)");
        }
        if (step == pages && !outFile.empty()) wroteFile = drawn && image && image->writePng(outFile);
        if (drawn && !out.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/page%04lld.png",
                          static_cast<long long>(fixedPages && !reflowed ? page->nPageNumber() : step));
            if (!image || !image->writePng(out + name))
                std::fprintf(stderr, "lectra-engine: cannot write %s%s\n", out.c_str(), name);
        }
        if (step == pages) {
            plat::Point start, end;
            if (text) PrintSelection("text", engine->getWordByPoint(page, plat::Point{}, &start, &end, true));
            if (!word.empty())
                PrintSelection("word",
                               engine->getWordByPoint(page, plat::Point{word[0], word[1]}, &start, &end, false));
            if (!select.empty())
                PrintSelection("select", engine->hitTestByLineFromStartToEnd(page, plat::Point{select[0], select[1]},
                                                                             plat::Point{select[2], select[3]}));
        }
        if (step < pages) {
            auto next = engine->getDocPageDatafromWithAction(page, 1);
            // The next page's part is drawn as this one's was.
            if (next && part) {
                next->setBDrawPart(true);
                next->setRcPart(*part);
            }
            page = next;
        }
    }
    if (!outFile.empty() && !wroteFile)
        std::fprintf(stderr, "lectra-engine: page %lld was not written to %s\n", static_cast<long long>(pages),
                     outFile.c_str());

    if (search) {
        // A reflowed book is searched at the page size the reader shows.
        setting->setPageSize(pageSize);
        PrintSearch(*engine, *search);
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
    engine.reset();
    OrvelKit::destroy();
    // The workers join before the kits, the home and the static objects go.
    return plat::ExitAfterWorkers(outFile.empty() || wroteFile ? 0 : 1, plat::kExitWorkersLimit);
}
