// lectra-read BOOK [--page N] [--view WxH@S] [--mode fixed|reflow] [--home DIR]
//                  [--brightness B] [--press X,Y [--mark highlight|underline|cross|note [--text T]]]
//                  [--list-annotations] [--annotation-list] [-o OUT.png]
// lectra-read BOOK [--info] [--cover WxH -o OUT.png] [--home DIR]
//
// The reader's command: opens BOOK in the SDK's reading scene, headless, as
// a reading application does (through the application's proxies of the
// SDK's facade), and writes the screen as a PNG file. The book's type comes
// from its extension (.drux, .pdf, .txt, .epub). The device is a tablet
// (768 x 1024 points at scale 2) unless --view gives a screen of W x H
// points at scale S. The application's settings: the scene's boundary is
// the window, one page on the screen (layout 0), at the brightness the
// reader keeps (--brightness, 0.2 to 1, default 1). The scene facade opens
// the book; its view goes into the window and is given the screen as its
// frame; the page is laid out and drawn; --mode shows the
// book's fixed pages or its reflowed text when it has both; --page goes to
// page N (a fixed page by its number, a reflowed book by turning N - 1
// pages). --press makes a long press at the screen point X,Y (points) and
// prints the text it selected with its rectangles ("press: nothing" when it
// found none); the picture then shows the selection. --mark then turns the
// selection into a highlight, underline, cross-line or note through the
// page controller's menu action, as the reader's menu does; a note gets the
// text T (else the selected text) typed into it and is closed, which
// stores it. The new mark is printed ("marked: " and its line), and the
// book is closed and saved when the command ends.
// --list-annotations prints the book's marks and bookmarks, one line each
// ("annotation: " and the line of ReadAnnotations.h). The loop runs on a
// virtual clock until the page is drawn and the screen has settled (the
// marks are dated by the system's clock all the same); then
// the scene facade closes the book and is destroyed, and the SDK is shut
// down. Without -o no picture is written (then --list-annotations is
// needed).
// --annotation-list opens the book's annotation list screen (DRUX and PDF
// books only) over the shown page, as the contents screen's notes tab
// shows it, lets it gather, and prints what it shows, one line each
// ("annotation list: " and the line of ReadAnnotations.h); the picture is
// then the list screen on a white ground.
//
// --info and --cover open the book in a document facade only, as a
// library screen does (no scene): --info prints the book's title, author,
// publisher and number, one "key: value" line each; --cover draws its
// first page into a W x H picture (1 to 4096 pixels a side) written to -o.
//
// The data folder is DIR (made private; never the home folder itself), or a
// private temporary folder removed at the end. As a reading application
// does, the command opens its database there before the book
// (Library/lectra-read.sqlite, in WAL mode, with the book's row in its
// FileInfo table) and hands it to the SDK, which keeps a DRUX book's
// annotations in it while the book is open.
//
// A protected DRUX or encrypted PDF book's password comes from the
// environment variable LECTRA_PASSWORD or, when that is not set, from the
// first line of standard input; never from the command line. Standard input
// that ends before a line gives no password (the book needs one); an empty
// line is the empty password.
//
// Exit status: 0 written; the scene's own code when the book does not open
// (1 it cannot be opened, a wrong password included, or the file is not
// one or cannot be read; 2 it needs a password and none is at hand; 4 no
// engine reads it); 3 another failure (no such page, the
// PNG cannot be written, the SDK does not start, nothing selected to mark
// or the mark not made, no cover drawn); 5 the close could not keep the
// reader's marks in the book; 64 a usage error. Each failure prints one
// line.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "director/CMKDirector.h"
#include "EngineKits.h"
#include "views/AnnNoteView.h"
#include "controller/AnnotationViewController.h"
#include "ReadAnnotations.h"
#include "ReadDatabase.h"
#include "scene/CMKScene.h"
#include "engines/base/CMKDocDictKeys.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/ProgramExit.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Text.h"
#include "shell/sdk/OrvelKitProxies.h"
#include "ui/Draw.h"
#include "ui/View.h"

namespace {

constexpr int kReadUsage = 64;
constexpr int kReadFailed = 3;
constexpr int kReadMarksNotKept = 5;
// How long the virtual clock runs, at most, for one drawing or one turn,
// and in what steps.
constexpr double kReadWait = 30;
constexpr double kReadStep = 0.05;
// The real time the loop may wait for the background work of one step.
constexpr double kReadGuard = 120;

int ReadUsage() {
    std::fprintf(stderr,
                 "usage: lectra-read BOOK [--page N] [--view WxH@S] [--mode fixed|reflow] [--home DIR] [--brightness B]\n"
                 "                   [--press X,Y [--mark highlight|underline|cross|note [--text T]]] [--list-annotations]\n"
                 "                   [--annotation-list] [-o OUT.png]\n"
                 "       lectra-read BOOK [--info] [--cover WxH -o OUT.png] [--home DIR]\n"
                 "  BOOK: a .drux, .pdf, .txt or .epub book\n"
                 "  the password of a protected book: the environment variable LECTRA_PASSWORD, else the first\n"
                 "  line of standard input (never an argument)\n");
    return kReadUsage;
}

int ReadFail(int code, const std::string& message) {
    std::fprintf(stderr, "lectra-read: %s\n", message.c_str());
    return code;
}

// Two numbers of type T parted by `separator` ("X,Y", "WxH"), each within
// the bounds.
template <class T>
std::optional<std::pair<T, T>> ReadPair(const std::string& text, char separator, T least, T most) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return std::nullopt;
    T first{}, second{};
    auto ok = [&](size_t from, size_t to, T* value) {
        auto result = std::from_chars(text.data() + from, text.data() + to, *value);
        return result.ec == std::errc() && result.ptr == text.data() + to && *value >= least && *value <= most;
    };
    if (!ok(0, at, &first) || !ok(at + 1, text.size(), &second)) return std::nullopt;
    return std::make_pair(first, second);
}

// "X,Y": a point of the screen, in points.
std::optional<plat::Point> ReadPoint(const std::string& text) {
    auto pair = ReadPair<double>(text, ',', 0, 4096);
    if (!pair) return std::nullopt;
    return plat::Point(pair->first, pair->second);
}

// The book type of a file name's extension, or -1.
int32_t ReadBookType(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return -1;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extension == "drux") return CMKDocEngine::kDocTypeDRUX;
    if (extension == "pdf") return CMKDocEngine::kDocTypePDF;
    if (extension == "txt") return CMKDocEngine::kDocTypeTXT;
    if (extension == "epub") return CMKDocEngine::kDocTypeEPUB;
    return -1;
}

// The first opened note view in the tree under `view`.
std::shared_ptr<AnnNoteView> ReadOpenedNote(const plat::View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto note = std::dynamic_pointer_cast<AnnNoteView>(subview); note && note->bOpened()) return note;
        if (auto found = ReadOpenedNote(*subview)) return found;
    }
    return nullptr;
}

// The reader's menu action for the selection, sent to the scene facade as
// the application's responder sends it; a note gets its text and is closed.
void ReadMark(app::sdk::OrvelKitScene& scene, const plat::View& window, const std::string& kind,
              const std::optional<std::string>& text) {
    // The menu item the reader chose.
    auto sender = std::make_shared<plat::Object>();
    if (kind == "highlight") scene.highlightMenuItem(sender);
    if (kind == "underline") scene.underlineMenuItem(sender);
    if (kind == "cross") scene.crosslineMenuItem(sender);
    if (kind != "note") return;
    scene.noteMenuItem(sender);
    plat::MainLoop::main().advance(plat::Seconds(1), plat::Seconds(kReadGuard));
    auto note = ReadOpenedNote(window);
    if (!note) return;
    if (text) note->textViewRemarkContent()->setText(plat::str::fromUtf8(*text));
    note->onClickCloseButton(nullptr);
}

// What the command hears of the scene: the drawings of the current page,
// and a close that could not keep the reader's marks.
class ReadListener : public app::sdk::OrvelKitSceneDelegate {
public:
    ReadListener() : OrvelKitSceneDelegate(overridesOf<ReadListener>()) {}
    void donePageDrawing() override { ++drawings; }
    void didFailToSaveAnnotations() override { marksLost = true; }
    int drawings = 0;
    bool marksLost = false;
};

// "WxH": a cover's size in pixels, 1 to 4096 a side.
std::optional<plat::Size> ReadCoverSize(const std::string& text) {
    auto pair = ReadPair<int>(text, 'x', 1, 4096);
    if (!pair) return std::nullopt;
    return plat::Size(pair->first, pair->second);
}

// The library screen's job: the book opened in a document facade (with the
// reader's password when it asks for one), its information printed and its
// cover drawn. The exit status as main's.
int ReadDocument(const std::string& book, const std::string& bookPath, int32_t type, bool info,
                 std::optional<plat::Size> cover, const std::string& output) {
    auto doc = app::sdk::OrvelKitDoc::create();
    int32_t result = doc.openWithType(bookPath, type);
    const bool asked = result == ::OrvelKitDoc::kOpenNeedsPassword;
    // Without a password at hand the book still needs one.
    if (asked) {
        if (std::optional<plat::Secret> password = lectraengine::GivenPassword())
            result = doc.openWithKeyWithType(bookPath, &*password, type);
    }
    int status = 0;
    if (result != ::OrvelKitDoc::kOpened) {
        const char* why = result == ::OrvelKitDoc::kOpenNeedsPassword ? "needs a password"
                          : result != ::OrvelKitDoc::kOpenFailed      ? "is not read by any engine"
                          : asked                                     ? "does not open with that password"
                                                                      : "cannot be opened (a damaged or unknown book)";
        status = ReadFail(result, book + " " + why + " (code " + std::to_string(result) + ")");
    }
    if (status == 0 && info) {
        if (auto docInfo = doc.getDocInfo()) {
            std::printf("title: %s\nauthor: %s\npublisher: %s\nnumber: %llu\n", docInfo->title().c_str(),
                        docInfo->author().c_str(), docInfo->publisher().c_str(),
                        static_cast<unsigned long long>(docInfo->number()));
        } else {
            status = ReadFail(kReadFailed, book + " gives no document information");
        }
    }
    if (status == 0 && cover) {
        auto picture = doc.getCoverWithSize(true, *cover);
        if (!picture) {
            status = ReadFail(kReadFailed, book + " has no cover to draw");
        } else if (!picture->writePng(output)) {
            status = ReadFail(kReadFailed, "cannot write " + output);
        } else {
            std::printf("%s: cover written to %s (%d x %d pixels)\n", book.c_str(), output.c_str(),
                        picture->pixelWidth(), picture->pixelHeight());
        }
    }
    doc.close();
    app::sdk::OrvelKitDoc::destroy(&doc);
    return status;
}

// Runs the loop on the virtual clock until `done` or the wait is over.
bool ReadRunUntil(const std::function<bool()>& done) {
    for (double waited = 0; waited < kReadWait; waited += kReadStep) {
        if (done()) return true;
        plat::MainLoop::main().advance(plat::Seconds(kReadStep), plat::Seconds(kReadGuard));
    }
    return done();
}

// Whether the view's current group shows a page with its image.
bool ReadCurrentShown(const std::shared_ptr<CMKDocView>& view) {
    auto group = view ? view->getCurrentReadingPageView() : nullptr;
    auto cell = group ? group->imageViewLeft() : nullptr;
    return cell && cell->docPageData() && cell->hasImage();
}

}  // namespace

int main(int argc, char** argv) {
    std::string book, output, home, mode;
    int64_t page = 1;
    std::optional<std::pair<plat::Size, double>> view;
    std::optional<plat::Point> press;
    bool listAnnotations = false;
    bool annotationList = false;
    bool info = false;
    std::optional<plat::Size> cover;
    double brightness = 1.0;
    std::string mark;
    std::optional<std::string> markText;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--page" && i + 1 < argc) {
            const std::string text = argv[++i];
            auto result = std::from_chars(text.data(), text.data() + text.size(), page);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size() || page < 1 || page > 100000)
                return ReadUsage();
        } else if (arg == "--view" && i + 1 < argc) {
            plat::Size size;
            double scale = 0;
            // A screen a reader could hold: 100 to 4096 points a side.
            if (!lectraengine::ParseView(argv[++i], &size, &scale) || size.width < 100 || size.height < 100 ||
                size.width > 4096 || size.height > 4096 || scale < 1 || scale > 4)
                return ReadUsage();
            view.emplace(size, scale);
        } else if (arg == "--mode" && i + 1 < argc) {
            mode = argv[++i];
            if (mode != "fixed" && mode != "reflow") return ReadUsage();
        } else if (arg == "--press" && i + 1 < argc) {
            press = ReadPoint(argv[++i]);
            if (!press) return ReadUsage();
        } else if (arg == "--mark" && i + 1 < argc) {
            mark = argv[++i];
            if (mark != "highlight" && mark != "underline" && mark != "cross" && mark != "note") return ReadUsage();
        } else if (arg == "--text" && i + 1 < argc) {
            markText = argv[++i];
        } else if (arg == "--list-annotations") {
            listAnnotations = true;
        } else if (arg == "--annotation-list") {
            annotationList = true;
        } else if (arg == "--info") {
            info = true;
        } else if (arg == "--cover" && i + 1 < argc) {
            cover = ReadCoverSize(argv[++i]);
            if (!cover) return ReadUsage();
        } else if (arg == "--brightness" && i + 1 < argc) {
            // The brightness the reader keeps; the scene shows 0.2 to 1.
            const std::string text = argv[++i];
            auto result = std::from_chars(text.data(), text.data() + text.size(), brightness);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !(brightness >= 0.2) ||
                !(brightness <= 1))
                return ReadUsage();
        } else if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && book.empty()) {
            book = arg;
        } else {
            return ReadUsage();
        }
    }
    // The library's job (information, cover) opens no scene.
    const bool document = info || cover;
    if (book.empty()) return ReadUsage();
    if (document && (press || listAnnotations || annotationList || !mark.empty() || markText || page != 1 || view || !mode.empty() ||
                     (cover && output.empty()) || (!cover && !output.empty())))
        return ReadUsage();
    if (!document && output.empty() && !listAnnotations && !annotationList && mark.empty()) return ReadUsage();
    // A mark needs a press to select its text; a text only goes into a note.
    if ((!mark.empty() && !press) || (markText && mark != "note")) return ReadUsage();
    const int32_t type = ReadBookType(book);
    if (type < 0)
        return ReadFail(CMKScene::kOpenError, book + ": not a book this reader knows (.drux, .pdf, .txt or .epub)");
    if (const std::string why = lectraengine::UnreadableBook(book); !why.empty())
        return ReadFail(CMKScene::kOpenFailed, book + " " + why);

    plat::Env& env = plat::Env::current();
    env.profile = plat::DeviceProfile::tablet();
    if (view) lectraengine::UseViewProfile(view->first, view->second);
    env.resources = lectraengine::ResourcesFolder();
    env.queueMode = plat::QueueMode::Threaded;
    // A private data folder: the one given, or a temporary one.
    std::optional<plat::fs::TempFolder> temporary;
    if (home.empty()) {
        temporary.emplace("lectra-read-home-");
        home = temporary->path();
    } else if (home[0] != '/') {
        std::error_code failed;
        home = (std::filesystem::current_path(failed) / home).string();
    }
    std::string error;
    auto sandbox = plat::Sandbox::open(home, &error);
    if (!sandbox) return ReadFail(kReadFailed, home + ": " + error);
    env.home = sandbox->root();
    // The loop runs on virtual time; the marks a reader makes are dated by
    // the system's clock.
    plat::MainLoop::main().reset(std::make_shared<plat::VirtualClock>(plat::VirtualClock::SystemWall{}));

    if (!app::sdk::OrvelKit::initialize()) {
        app::sdk::OrvelKit::destroy();
        return ReadFail(kReadFailed, "the reading kits do not start");
    }
    std::optional<lectraengine::EngineKits> kits(std::in_place);
    if (!kits->started()) {
        app::sdk::OrvelKit::destroy();
        return ReadFail(kReadFailed, kits->error());
    }
    // The book by its absolute path, under which the database knows it.
    std::error_code unresolved;
    const std::string bookPath = std::filesystem::absolute(book, unresolved).lexically_normal().string();
    ReadDatabase database;
    if (!database.open(sandbox->databasePath(ReadDatabase::kFileName), plat::str::fromUtf8(bookPath), &error)) {
        kits.reset();
        app::sdk::OrvelKit::destroy();
        return ReadFail(kReadFailed, "the database does not open: " + error);
    }
    int status = 0;
    if (document) {
        status = ReadDocument(book, bookPath, type, info, cover, output);
    } else {
        // What an application sets before it opens a book.
        const plat::Rect screen = plat::Device::screenBounds();
        app::sdk::OrvelKitSetting::setViewBoundryRect(screen);
        app::sdk::OrvelKitSetting::setViewLayout(0);
        app::sdk::OrvelKitSetting::setViewDegree(brightness);
        auto window = std::make_shared<plat::Window>(screen);
        window->setBackgroundColor(plat::Color::whiteColor());

        auto facade = app::sdk::OrvelKitScene::create();
        auto listener = std::make_shared<ReadListener>();
        int32_t result = facade.openWithType(bookPath, type);
        const bool asked = result == CMKScene::kOpenNeedsPassword;
        if (asked) {
            if (std::optional<plat::Secret> password = lectraengine::GivenPassword())
                result = facade.openWithKeyWithType(bookPath, &*password, type);
        }
        // The facade's view and, for what the command inspects (the
        // engine's pages and marks, the reading views), the scene it opened.
        std::shared_ptr<plat::View> shownView;
        std::shared_ptr<CMKScene> scene;
        if (result == CMKScene::kOpened) {
            facade.setDelegate(listener);
            if (auto kitView = facade.getOrvelKitView()) shownView = kitView->handle();
            scene = CMKDirector::sharedDirector()->getActiveScene();
            if (!shownView || !scene || scene->getView() != shownView) result = CMKScene::kOpenError;
        }
        if (result != CMKScene::kOpened) {
            facade.close();
            const char* why = result == CMKScene::kOpenNeedsPassword ? "needs a password"
                              : result != CMKScene::kOpenFailed      ? "is not read by any engine"
                              : asked                                ? "does not open with that password"
                                                                     : "cannot be opened (a damaged or unknown book)";
            status = ReadFail(result, book + " " + why + " (code " + std::to_string(result) + ")");
        } else {
            window->addSubview(shownView);
            facade.setOrvelKitViewFrame(screen);
            // The stored brightness over the page, then the page laid out
            // and drawn.
            facade.updateViewWithoutDrawing();
            facade.updateView();
            // A book with nothing to read shows only its notice: there is
            // no page to wait for.
            if (!facade.holdsText())
                status = ReadFail(kReadFailed, book + " holds no text that can be shown: it is empty, or nothing in it "
                                                      "decodes");
            bool drawn = status == 0 && ReadRunUntil([&] { return listener->drawings > 0; });
            auto engine = scene->docEngine();
            // The engines of EPUB and plain-text books keep no marks.
            if (status == 0 && !mark.empty() && !engine->enableAnnotation())
                status = ReadFail(kReadFailed, std::string(type == CMKDocEngine::kDocTypeEPUB ? "EPUB" : "plain-text") +
                                                   " books take no marks here");
            const bool both = scene->fixedView() && scene->reflowView();
            if (status == 0 && !mode.empty()) {
                const int64_t wanted = mode == "fixed" ? CMKDocEngine::kStrategyFixed : CMKDocEngine::kStrategyFlow;
                if (!both && facade.getDocStrategy() != wanted) {
                    std::fprintf(stderr, "lectra-read: %s has no %s layout; it is shown as it is\n", book.c_str(),
                                 mode.c_str());
                } else if (facade.getDocStrategy() != wanted) {
                    facade.setDocStrategy(static_cast<int32_t>(wanted));
                    const int before = listener->drawings;
                    facade.updateView();
                    drawn = ReadRunUntil([&] { return listener->drawings > before; });
                }
            }
            const bool fixed = facade.getDocStrategy() == CMKDocEngine::kStrategyFixed;
            int64_t shown = 1;
            if (status == 0 && page > 1 && fixed) {
                if (page > static_cast<int64_t>(engine->getTotalPageNum())) {
                    status = ReadFail(kReadFailed, book + " has " + std::to_string(engine->getTotalPageNum()) +
                                                       " pages, no page " + std::to_string(page));
                } else {
                    auto position = plat::Dict::make();
                    position->set(kCMKPosPage, page);
                    const int before = listener->drawings;
                    facade.gotoPosition(position);
                    drawn = ReadRunUntil([&] { return listener->drawings > before; });
                    shown = page;
                }
            }
            // A reflowed book is turned page by page, each turn once its
            // next page has been prepared.
            auto reading = std::dynamic_pointer_cast<CMKReadingFixedDocView>(scene->getActiveDocView());
            while (status == 0 && !fixed && shown < page && reading) {
                const bool ready = ReadRunUntil([&] {
                    auto next = reading->getNextPageView();
                    auto queue = reading->getPageLoadingQueue();
                    return (next && next->imageViewLeft() && next->imageViewLeft()->hasImage()) ||
                           (!next && queue && queue->operationCount() == 0);
                });
                if (!ready || !reading->getNextPageView()) {
                    status = ReadFail(kReadFailed, book + " ends at page " + std::to_string(shown) + ", no page " +
                                                       std::to_string(page));
                    break;
                }
                reading->scrollToNextPage();
                ++shown;
            }
            if (status == 0) {
                // The page, its neighbours and any animation settle.
                ReadRunUntil([&] { return ReadCurrentShown(scene->getActiveDocView()); });
                plat::MainLoop::main().advance(plat::Seconds(1), plat::Seconds(kReadGuard));
                if (press) {
                    // A finger held on the point until the long press is
                    // recognised, then lifted.
                    window->sendTouches(plat::TouchPhase::Began, {{1, *press}});
                    plat::MainLoop::main().advance(plat::Seconds(0.7), plat::Seconds(kReadGuard));
                    window->sendTouches(plat::TouchPhase::Ended, {{1, *press}});
                    plat::MainLoop::main().advance(plat::Seconds(0.5), plat::Seconds(kReadGuard));
                    if (auto text = facade.getSelectText()) {
                        std::printf("press: \"%s\"", text->c_str());
                        if (auto rects = facade.getSelectTextRectArray())
                            for (const plat::Value& value : rects->items()) {
                                const plat::Rect r = value.toRect();
                                std::printf(" [%.1f,%.1f %.1fx%.1f]", r.origin.x, r.origin.y, r.size.width,
                                            r.size.height);
                            }
                        std::printf("\n");
                    } else {
                        std::printf("press: nothing\n");
                    }
                    if (!mark.empty() && !facade.getSelectText()) {
                        status = ReadFail(kReadFailed, "nothing selected at the press to mark");
                    } else if (!mark.empty()) {
                        const std::vector<std::string> before = ReadAnnotationLines(*engine);
                        ReadMark(facade, *window, mark, markText);
                        plat::MainLoop::main().advance(plat::Seconds(2), plat::Seconds(kReadGuard));
                        int made = 0;
                        for (const std::string& line : ReadAnnotationLines(*engine))
                            if (std::find(before.begin(), before.end(), line) == before.end()) {
                                std::printf("marked: %s\n", line.c_str());
                                ++made;
                            }
                        if (made == 0) status = ReadFail(kReadFailed, "the " + mark + " was not made");
                    }
                }
                if (status == 0 && listAnnotations)
                    for (const std::string& line : ReadAnnotationLines(*engine))
                        std::printf("annotation: %s\n", line.c_str());
                // The list screen on its ground, over the page, gathered one
                // loop turn after it appears.
                std::shared_ptr<plat::View> listGround;
                std::shared_ptr<AnnotationViewController> list;
                if (status == 0 && annotationList) {
                    list = scene->getAnnotationViewController();
                    if (!list) {
                        status = ReadFail(kReadFailed, book + ": a plain-text or EPUB book has no annotation list");
                    } else {
                        listGround = std::make_shared<plat::View>(screen);
                        listGround->setBackgroundColor(plat::Color::whiteColor());
                        window->addSubview(listGround);
                        listGround->addSubview(list->view());
                        list->viewWillAppear(false);
                        ReadRunUntil([&] { return list->bGetAnnotationFinished(); });
                        plat::MainLoop::main().advance(plat::Seconds(0.5), plat::Seconds(kReadGuard));
                        for (const std::string& line : ReadAnnotationListLines(*list))
                            std::printf("annotation list: %s\n", line.c_str());
                    }
                }
                std::shared_ptr<const plat::Image> picture;
                if (status != 0) {
                } else if (!drawn || !ReadCurrentShown(scene->getActiveDocView())) {
                    status = ReadFail(kReadFailed, book + " has no page to show");
                } else if (!output.empty() && (!(picture = plat::Compositor::snapshot(*window)) ||
                                               !picture->writePng(output))) {
                    status = ReadFail(kReadFailed, "cannot write " + output);
                } else {
                    std::string wrote;
                    if (picture)
                        wrote = "; wrote " + output + " (" + std::to_string(picture->pixelWidth()) + " x " +
                                std::to_string(picture->pixelHeight()) + " pixels)";
                    std::printf("%s: %s book, %llu %s, %s layout, page %lld shown%s\n", book.c_str(),
                                type == CMKDocEngine::kDocTypeDRUX  ? "DRUX"
                                : type == CMKDocEngine::kDocTypePDF ? "PDF"
                                : type == CMKDocEngine::kDocTypeTXT ? "plain-text"
                                                                    : "EPUB",
                                static_cast<unsigned long long>(engine->getTotalPageNum()),
                                type == CMKDocEngine::kDocTypeEPUB  ? "chapters"
                                : type == CMKDocEngine::kDocTypeTXT ? "bytes"
                                                                    : "pages",
                                fixed ? "fixed" : "reflow", static_cast<long long>(shown), wrote.c_str());
                }
                if (listGround) listGround->removeFromSuperview();
            }
            // The close saves the reader's marks into the book.
            engine.reset();
            reading.reset();
            scene.reset();
            facade.close();
            if (listener->marksLost && status == 0)
                status = ReadFail(kReadMarksNotKept, "the reader's marks could not be kept in " + book);
            shownView->removeFromSuperview();
        }
        app::sdk::OrvelKitScene::destroy(&facade);
        scene.reset();
        window.reset();
        plat::MainLoop::main().advance(plat::Seconds(0.1), plat::Seconds(kReadGuard));
    }
    kits.reset();
    app::sdk::OrvelKit::destroy();
    database.close();
    // The workers join before the data folder and the static objects go.
    return plat::ExitAfterWorkers(status, plat::kExitWorkersLimit);
}
