// A DRUX book's video in lectra's window under a virtual X server, as a
// reader plays it: the book (written by druxgen) has on its page a video
// whose poster shows where it stands; a click there plays its media part.
// With a movie the media framework's test source made as that part, the
// pictures in the video's place change while it plays, at its end the
// player's placeholder (the dark box with the play mark) takes their place,
// and a click on it plays the movie again; with a text file as the part,
// the placeholder shows the crossed-out mark, nothing moves, and the
// program says why the video cannot be played. A window closed while its
// movie plays ends the program cleanly. With LECTRA_TEST_OUTPUT set, the
// window is written there as PNGs: before the click, while the movie
// plays, and at rest after it. Skipped (with the reason) when no display
// is set; a display that is set and does not answer fails them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/AppProcess.h"
#include "core/Files.h"
#include "platform/desktop/TestMovie.h"
#include "testkit/Display.h"
#include "ui/Draw.h"

// Last: Xlib's macros.
#include <X11/extensions/XTest.h>

#include "app/shell/desktop/AppWindows.h"

namespace {

using apptest::AppProcess;
using apptest::DisplayHandle;
using apptest::FindWindow;

// One page with the video (unit 190, 120 x 90 mm at (45, 100), its poster
// a picture of one colour, #2080C0) whose media part is `media`.
std::string VideoBookText(const std::string& media) {
    return "version 1.3\n"
           "subset DRUX_Full\n"
           "document\n"
           "title Film\n"
           "unit 1\n"
           "maxid 400\n"
           "publicres Img/Img.xml\n"
           "page 1001|Pages/Page_1.xml\n"
           "pagepart Doc_1/Pages/Page_1.xml\n"
           "layer Body\n"
           "block 10\n"
           "object 15|190|120 0 0 90 45 100\n"
           "endblock\n"
           "imageres Doc_1/Img/Img.xml|.|300|hex:89504E470D0A1A0A0000000D4948445200000004000000020802000000F0CAEA34"
           "000000104944415478DA6350683800470CC81C008A1A0B012588B3AE0000000049454E44AE426082\n"
           "resunit Media|<Video ID=\"190\" Type=\"video/ogg\" UnitWidth=\"1\" UnitHeight=\"1\"><File>Film.ogv</File>"
           "<Poster><Image>302</Image></Poster></Video>\n"
           "part /Doc_1/Img/Film.ogv|file:" +
           media + "\n";
}

bool WriteVideoBook(const std::string& folder, const std::string& media, const std::string& book) {
    const std::string description = plat::fs::join(folder, plat::fs::fileName(book) + ".txt");
    if (!plat::fs::writeAtomic(description, VideoBookText(media))) return false;
    std::string command = LECTRA_DRUXGEN_COMMAND;
    for (const std::string* argument : {&description, &book}) command.append(" '").append(*argument).append("'");
    command.append(" > /dev/null");
    return std::system(command.c_str()) == 0;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's pixels as the display shows them.
class Shot {
public:
    Shot(Display* display, Window window, Box box)
        : m_image(XGetImage(display, window, box.x, box.y, unsigned(box.width), unsigned(box.height), AllPlanes,
                            ZPixmap)),
          m_box(box) {}
    ~Shot() {
        if (m_image) XDestroyImage(m_image);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return m_image != nullptr; }
    // 0xRRGGBB at a point of the window.
    uint32_t at(int x, int y) const {
        return static_cast<uint32_t>(XGetPixel(m_image, x - m_box.x, y - m_box.y)) & 0xFFFFFF;
    }
    // The shot as a picture, written as the PNG `path`.
    bool write(const std::string& path) const {
        std::vector<uint32_t> words;
        for (int y = m_box.y; y < m_box.y + m_box.height; ++y)
            for (int x = m_box.x; x < m_box.x + m_box.width; ++x) words.push_back(0xFF000000u | at(x, y));
        auto picture = plat::Image::copy(reinterpret_cast<const uint8_t*>(words.data()), m_box.width, m_box.height,
                                         m_box.width * 4, true, 1);
        return picture && picture->writePng(path);
    }
    // The pixels as one text, to compare pictures whole.
    std::string text() const {
        std::string bytes;
        for (int y = m_box.y; y < m_box.y + m_box.height; ++y)
            for (int x = m_box.x; x < m_box.x + m_box.width; ++x) {
                const uint32_t p = at(x, y);
                bytes.append(reinterpret_cast<const char*>(&p), 3);
            }
        return bytes;
    }

private:
    XImage* m_image;
    Box m_box;
};

bool Near(uint32_t colour, uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((colour >> shift) & 255) - int((expected >> shift) & 255)) > tolerance) return false;
    return true;
}

bool Reddish(uint32_t p) { return ((p >> 16) & 255) > 150 && ((p >> 8) & 255) < 100 && (p & 255) < 100; }

// The poster's box in the window, once the page shows it; empty when it
// does not within `seconds`.
Box PosterBox(Display* display, Window window, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        Shot shot(display, window, Box{0, 0, 768, 1024});
        Box found;
        if (shot.ok()) {
            int x0 = 768, y0 = 1024, x1 = -1, y1 = -1;
            for (int y = 0; y < 1024; y += 2)
                for (int x = 0; x < 768; x += 2)
                    if (Near(shot.at(x, y), 0x2080C0, 6)) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
            if (x1 - x0 > 100 && y1 - y0 > 80) found = Box{x0, y0, x1 - x0, y1 - y0};
        }
        if (found.width > 0) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

// A click at a point of the window, as the pointer makes it.
void Click(Display* display, Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// Writes the window as "<LECTRA_TEST_OUTPUT>/<name>.png" when that is set.
void KeepWindow(Display* display, Window window, const std::string& name) {
    const char* output = std::getenv("LECTRA_TEST_OUTPUT");
    if (!output || !*output) return;
    plat::fs::createDirectories(output, 0755);
    Shot shot(display, window, Box{0, 0, 768, 1024});
    EXPECT_TRUE(shot.ok() && shot.write(plat::fs::join(output, name + ".png"))) << name;
}

// The video's place after the click, looked at every 0.1 s for `seconds`:
// how many different pictures it showed, and whether it then showed the
// placeholder (its corner dark grey) with or without the red cross-out.
struct Watched {
    size_t pictures = 0;
    bool placeholder = false, crossedOut = false;
};
Watched WatchVideo(Display* display, Window window, Box video, double seconds, const std::string& name) {
    Watched seen;
    std::set<std::string> pictures;
    // Inside the box, clear of its edges.
    const Box inner{video.x + 12, video.y + 12, video.width - 24, video.height - 24};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int placeholderLooks = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Shot shot(display, window, inner);
        if (!shot.ok()) continue;
        const bool dark = Near(shot.at(inner.x + 2, inner.y + 2), 0x1A1A1A, 4);
        if (!dark) {
            placeholderLooks = 0;
            if (!Near(shot.at(inner.x + 2, inner.y + 2), 0x2080C0, 6) && pictures.insert(shot.text()).second &&
                pictures.size() == 2)
                KeepWindow(display, window, name + "-playing");
            continue;
        }
        bool red = false;
        for (int y = inner.y; y < inner.y + inner.height && !red; y += 2)
            for (int x = inner.x; x < inner.x + inner.width && !red; x += 2) red = Reddish(shot.at(x, y));
        seen.crossedOut = red;
        // The placeholder several looks in a row: the video has stopped.
        if (++placeholderLooks == 5) {
            KeepWindow(display, window, name + "-at-rest");
            seen.placeholder = true;
            break;
        }
    }
    seen.pictures = pictures.size();
    return seen;
}

TEST(AppVideo, AClickOnAVideoPlaysItsMovieToItsEndAndAMediaPartThatIsNoMovieFails) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    DisplayHandle display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "the display " << std::getenv("DISPLAY") << " does not answer";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display.get(), &event, &error, &major, &minor)) << "no XTEST on the display";
    plat::fs::TempFolder folder("lectra-video-");
    const std::string movie = folder.path() + "/bars.ogv", notes = folder.path() + "/notes.ogv";
    ASSERT_TRUE(plat::test::WriteTestMovie(movie, 45));
    ASSERT_TRUE(plat::fs::writeAtomic(notes, "These are notes, not a film.\n"));
    // The film once to its end, once closed while it plays.
    const struct {
        const char* name;
        std::string media;
        bool plays;
        double watch;  // seconds
    } books[] = {{"film.drux", movie, true, 60}, {"notes.drux", notes, false, 60}, {"cut.drux", movie, true, 1.5}};
    for (const auto& b : books) {
        SCOPED_TRACE(b.name);
        const std::string book = folder.path() + "/" + b.name;
        ASSERT_TRUE(WriteVideoBook(folder.path(), b.media, book));
        AppProcess app({"--home", folder.path() + "/home-" + b.name, book}, folder.path());
        ASSERT_GT(app.pid, 0);
        auto window = FindWindow(display.get(), "Lectra", 120);
        ASSERT_TRUE(window) << app.Errors();
        const Box video = PosterBox(display.get(), *window, 120);
        ASSERT_GT(video.width, 0) << "the page with the video's poster never showed\n" << app.Errors();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string name = plat::fs::deletingExtension(b.name);
        KeepWindow(display.get(), *window, name + "-before");
        Click(display.get(), *window, video.x + video.width / 2, video.y + video.height / 2);
        const Watched seen = WatchVideo(display.get(), *window, video, b.watch, name);
        const std::string errors = app.Errors();
        if (b.watch < 60) {
            // Closed below while it plays.
            EXPECT_GE(seen.pictures, 2u) << "the movie did not play";
            EXPECT_FALSE(seen.placeholder);
        } else if (b.plays) {
            EXPECT_TRUE(seen.placeholder) << "the video's place never came to rest on the placeholder";
            EXPECT_GE(seen.pictures, 3u) << "the movie's pictures did not change in its place";
            EXPECT_FALSE(seen.crossedOut) << "the movie ended in failure: " << errors;
            EXPECT_EQ(std::string::npos, errors.find("cannot be played")) << errors;
            // A click on the play mark plays it again.
            Click(display.get(), *window, video.x + video.width / 2, video.y + video.height / 2);
            const Watched again = WatchVideo(display.get(), *window, video, 60, name + "-again");
            EXPECT_GE(again.pictures, 3u) << "the movie did not play again";
            EXPECT_TRUE(again.placeholder);
        } else {
            EXPECT_TRUE(seen.placeholder) << "the video's place never came to rest on the placeholder";
            EXPECT_EQ(0u, seen.pictures) << "something moved in the video's place";
            EXPECT_TRUE(seen.crossedOut) << "the failure is not shown";
            EXPECT_NE(std::string::npos, errors.find("movie player: 190.ogv cannot be played: ")) << errors;
        }
        apptest::CloseWindow(display.get(), *window);
        EXPECT_EQ(0, app.Wait(120)) << app.Errors();
    }
}

}  // namespace
