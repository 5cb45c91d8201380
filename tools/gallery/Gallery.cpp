// lectra-gallery: a developer's look at the platform's controls. Headless it
// writes PNGs of every control, a table, a scroll view over a page and page
// transitions caught half-way; with --shell=gtk it opens the same sheet in a
// window (when the desktop part is built).
//
//   lectra-gallery [--out DIR] [--profile NAME] [--shell=gtk]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Threads.h"
#include "ui/Controls.h"
#include "ui/Shell.h"

using namespace plat;

namespace {

// One object answers the table both as data source and as delegate. The row counts (3 and 2) and
// the five titles in the cell method belong together: an added row needs a title, and a new count
// for section 0 needs the same factor in the index.
struct Rows : TableViewDataSource, TableViewDelegate {
    int64_t tableViewNumberOfRowsInSection(TableView*, int64_t section) override { return section == 0 ? 3 : 2; }
    std::optional<int64_t> numberOfSectionsInTableView(TableView*) override { return 2; }
    std::optional<Str> tableViewTitleForHeaderInSection(TableView*, int64_t section) override {
        return section == 0 ? Str(u"Books") : Str(u"Fonts");
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, IndexPath path) override {
        // A dequeued cell may still carry another row's texts, so both labels are set whether the
        // cell is reused or new.
        auto cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
        static const char16_t* titles[] = {u"The Analects", u"红楼梦", u"Moby-Dick", u"DejaVu Sans", u"文泉驿正黑"};
        // Rows are counted through both sections: section 1, row 0 gives 1 * 3 + 0 = 3, "DejaVu
        // Sans". The remainder by 5 keeps the lookup inside the array.
        int64_t i = path.section * 3 + path.row;
        cell->textLabel()->setText(titles[i % 5]);
        cell->detailTextLabel()->setText(path.section == 0 ? u"EPUB · 2.3 MB" : u"Font");
        return cell;
    }
};

// A page with a coloured grid, as a stand-in for a rendered book page.
std::shared_ptr<const Image> Page(Size size, Color tint) {
    ImageContext context(size, true, 2);
    Gc& gc = context.gc();
    gc.setFillColor(Color::rgba(0.98, 0.97, 0.93, 1));
    gc.fillRect(Rect(0, 0, size.width, size.height));
    gc.setStrokeColor(tint.withAlpha(0.35));
    gc.setLineWidth(1);
    // Starting at 40 and stopping short of the far edge keeps the border free: a width of 300 gets
    // seven lines, at 40 to 280.
    for (double x = 40; x < size.width; x += 40) gc.strokeLineSegments({Point{x, 0}, Point{x, size.height}});
    for (double y = 40; y < size.height; y += 40) gc.strokeLineSegments({Point{0, y}, Point{size.width, y}});
    for (int line = 0; line < 20; ++line) {
        gc.setFillColor(Color::white(0.25, 0.8));
        // The bar widths repeat every four lines: 180, 140, 100 and 60 on a page 300 wide, so a
        // page must be wider than 240 for each bar to have a positive width. The last bar starts
        // at 80 + 19 * 36 = 764, inside a page 800 high; at a height of 400 the tenth bar (404)
        // and those after it fall below the image.
        gc.fillRect(Rect(60, 80 + line * 36, size.width - 120 - (line % 4) * 40, 10));
    }
    return context.image();
}

std::shared_ptr<Label> Caption(const char16_t* text, Rect frame) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(Font::boldSystemFontOfSize(13));
    label->setTextColor(Color::white(0.35));
    return label;
}

// Holding the rows here keeps the table's data source alive as long as the sheet. The string in
// each part becomes its PNG's file name, so two parts must not share one, and none may be called
// "sheet", the name of the whole picture.
struct Sheet {
    std::shared_ptr<Window> window;
    std::vector<std::pair<std::string, std::shared_ptr<View>>> parts;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

// The main loop and the device profile must be set before this runs, as main does. Positions are
// fixed rather than taken from the window: the controls reach 744 to the right and 867 down, so a
// smaller screen does not hold them all.
Sheet Build() {
    Sheet s;
    s.window = std::make_shared<Window>(Device::screenBounds());
    s.window->setBackgroundColor(Color::rgba(0.94, 0.94, 0.96, 1));
    // The view needs its final frame before this call, because the caption is placed from it: a
    // view at y 40 gets a caption from 22 to 38, two points above it.
    auto add = [&](const std::string& name, std::shared_ptr<View> view, const char16_t* caption) {
        Rect f = view->frame();
        s.window->addSubview(Caption(caption, Rect(f.minX(), f.minY() - 18, f.size.width, 16)));
        s.window->addSubview(view);
        s.parts.emplace_back(name, view);
    };
    double x = 24;
    auto label = std::make_shared<Label>(Rect(x, 40, 300, 30));
    label->setText(u"Label: The quick brown fox · 中文");
    add("label", label, u"LABEL");

    auto prompt = std::make_shared<Label>(Rect(x + 340, 30, 200, 50));
    prompt->setText(u"This is the last page");
    prompt->setTextAlignment(TextAlignment::Center);
    prompt->setTextColor(Color::whiteColor());
    prompt->setBackgroundColor(Color::blackColor());
    prompt->setAlpha(0.8);
    prompt->layer().setCornerRadius(8);
    prompt->layer().setMasksToBounds(true);
    add("prompt", prompt, u"PROMPT");

    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(Rect(x, 110, 140, 44));
    button->setBackgroundColor(Color::rgba(0.1, 0.45, 0.85, 1));
    button->layer().setCornerRadius(6);
    button->setTitleForState(u"Open book", kControlStateNormal);
    add("button", button, u"BUTTON");

    auto system = Button::buttonWithType(ButtonType::System);
    system->setFrame(Rect(x + 160, 110, 120, 44));
    system->setTitleForState(u"Bookmarks", kControlStateNormal);
    add("button-system", system, u"SYSTEM BUTTON");

    auto field = std::make_shared<TextField>(Rect(x + 300, 110, 260, 36));
    field->setPlaceholder(u"Password");
    field->setText(u"secret");
    field->setSecureTextEntry(true);
    add("text-field", field, u"TEXT FIELD");

    auto progress = std::make_shared<ProgressView>(Rect(x, 190, 260, 4));
    progress->setProgress(0.4f);
    add("progress", progress, u"PROGRESS 40 %");

    auto activity = std::make_shared<ActivityIndicatorView>(Rect(x + 300, 176, 30, 30));
    activity->startAnimating();
    add("activity", activity, u"ACTIVITY");

    auto slider = std::make_shared<Slider>(Rect(x + 360, 176, 300, 30));
    slider->setValue(0.3f);
    add("slider", slider, u"SLIDER 0.3");

    auto search = std::make_shared<SearchBar>(Rect(x, 240, 720, 44));
    search->setText(u"whale");
    search->setShowsCancelButton(true);
    add("search-bar", search, u"SEARCH BAR");

    auto text = std::make_shared<TextView>(Rect(x, 310, 340, 120));
    text->setText(u"A text view wraps its text across lines, as a note on a page does.");
    add("text-view", text, u"TEXT VIEW");

    auto table = std::make_shared<TableView>(Rect(x + 370, 310, 350, 330), TableViewStyle::Grouped);
    // Source and delegate are both set before reloadData, so that the reload has someone to ask
    // for sections and rows.
    table->setDataSource(s.rows);
    table->setTableDelegate(s.rows);
    table->reloadData();
    add("table", table, u"TABLE");

    auto scroll = std::make_shared<ScrollView>(Rect(x, 460, 340, 300));
    auto page = std::make_shared<ImageView>(Page(Size{600, 800}, Color::rgba(0.2, 0.4, 0.8, 1)));
    scroll->addSubview(page);
    // The content size follows the image view's bounds, so a page of another size needs no change
    // here. With the 600 x 800 page, the offset below shows x 80 to 420 and y 120 to 420.
    scroll->setContentSize(page->bounds().size);
    scroll->setContentOffset(Point{80, 120});
    scroll->layer().setBorderWidth(1);
    scroll->layer().setBorderColor(Color::white(0.6));
    add("scroll-view", scroll, u"SCROLL VIEW (offset 80, 120)");

    auto player = MoviePlayer::create("file:///movie.mp4");
    auto movie = player->view();
    movie->setFrame(Rect(x + 370, 670, 350, 197));
    add("movie-player", movie, u"MOVIE PLAYER (null)");
    return s;
}

// A transition caught half-way, written as its own PNG.
bool WriteTransition(const std::string& out, const std::string& type, const std::string& subtype) {
    auto holder = std::make_shared<View>(Rect(0, 0, 300, 400));
    auto pageView = std::make_shared<ImageView>(Rect(0, 0, 300, 400));
    pageView->setImage(Page(Size{300, 400}, Color::rgba(0.8, 0.2, 0.2, 1)));
    holder->addSubview(pageView);
    auto transition = Transition::animation();
    transition->type = type;
    transition->subtype = subtype;
    // The duration also fixes the moment of the snapshot: half of it is 0.175 s for the curl and
    // 0.25 s for the other types.
    transition->duration = type == "pageCurl" ? 0.35 : 0.5;
    transition->endProgress = type == "pageCurl" ? 0.99 : 1.0;
    // The transition is added while the view still holds the red page, and the green one is set
    // after it. In the other order the layer would already hold the new page when the transition
    // is added.
    pageView->layer().addAnimationForKey(transition, "turn");
    pageView->setImage(Page(Size{300, 400}, Color::rgba(0.2, 0.6, 0.2, 1)));
    // This relies on the virtual clock that main installs for the headless run.
    MainLoop::main().advance(Seconds(transition->duration / 2), Seconds(10));
    auto image = Compositor::snapshot(*holder);
    // Only the type goes into the file name, so two transitions of one type with different
    // subtypes would overwrite each other. A null image or a failed write gives false.
    return image && image->writePng(fs::join(out, "transition-" + type + ".png"));
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "gallery", profile = "tablet", shell;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value falls through to the usage message and exit 2. A repeated
        // option keeps its last value.
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--profile" && i + 1 < argc) profile = argv[++i];
        else if (arg.rfind("--shell=", 0) == 0) shell = arg.substr(8);
        else {
            std::fprintf(stderr, "usage: lectra-gallery [--out DIR] [--profile NAME] [--shell=gtk]\n");
            return 2;
        }
    }
    // Build sizes its window from the device's screen, so the profile has to be chosen first.
    Env::current().profile = DeviceProfile::named(profile);
    if (!shell.empty()) {
        MainLoop::main().reset(std::make_shared<RealClock>());
        Sheet sheet = Build();
        // Any name but "gtk" is refused without asking whether the desktop part is available.
        if (shell != "gtk" || !shell::available()) {
            std::fprintf(stderr, "lectra-gallery: this build has no %s shell (configure with -DLECTRA_DESKTOP=ON)\n",
                         shell.c_str());
            return 2;
        }
        return shell::run(sheet.window, "Lectra gallery", argc, argv);
    }
    // Headless: the virtual clock, so that animations stand still where asked.
    MainLoop::main().reset(std::make_shared<VirtualClock>(0));
    if (!fs::createDirectories(out)) {
        std::fprintf(stderr, "lectra-gallery: cannot create %s\n", out.c_str());
        return 1;
    }
    Sheet sheet = Build();
    int written = 0;
    // A null image counts as a failed write. Failures go to standard error and the run continues,
    // so standard output lists just the paths that were written.
    auto write = [&](const std::string& name, const Image* image) {
        std::string path = fs::join(out, name + ".png");
        if (image && image->writePng(path)) {
            std::printf("%s\n", path.c_str());
            ++written;
        } else {
            std::fprintf(stderr, "lectra-gallery: could not write %s\n", path.c_str());
        }
    };
    auto whole = Compositor::snapshot(*sheet.window);
    write("sheet", whole.get());
    // The temporary snapshot lives until the end of the full expression, so the raw pointer stays
    // valid throughout write.
    for (auto& [name, view] : sheet.parts) write(name, Compositor::snapshot(*view).get());
    // The first element spells out std::pair so that the type can be deduced for the bare braces
    // after it.
    for (auto [type, subtype] : {std::pair{"pageCurl", "fromRight"}, {"push", "fromRight"}, {"fade", ""},
                                 {"flipFromLeft", ""}})
        if (WriteTransition(out, type, subtype)) {
            // The elements are plain character pointers, so the std::string is needed for the
            // joining to compile. The path repeats the one built in WriteTransition, and the two
            // must change together.
            std::printf("%s\n", fs::join(out, std::string("transition-") + type + ".png").c_str());
            ++written;
        }
    // One written PNG is enough for exit 0; 1 means that none was written.
    return written > 0 ? 0 : 1;
}
