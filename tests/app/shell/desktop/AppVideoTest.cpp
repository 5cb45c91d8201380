// A DRUX book's video in lectra's window under a virtual X server, as a
// reader plays it: the book (written by druxgen) has on its page a video
// whose poster shows where it stands; a click there, sent through the X
// server's test extension, plays its media part. With a movie the media
// framework's test source made as that part, the program reports the video
// playing and the pictures in its place change, then reports it ended and
// the player's placeholder (the dark box with the play mark) takes their
// place; a click on it plays the movie again, and a click on its pictures
// while they play pauses it and the next plays it on. With a text file as
// the part, it reports the video failed, the placeholder shows the
// crossed-out mark, nothing moves, and one line says why. A window closed while its movie
// plays ends the program cleanly. With LECTRA_TEST_OUTPUT set, the window
// is written there as PNGs: before the click, while the movie plays, and at
// rest after it. Skipped (with the reason) when no display is set; a
// display that is set and does not answer fails them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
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
#include "app/shell/desktop/AppWindows.h"
#include "app/shell/desktop/XDriver.h"

namespace {

using apptest::AppProcess;
using apptest::DisplayHandle;
using apptest::FindWindow;
using Picture = apptest::XDriver::Picture;

// One page with the video (unit 190, 120 x 90 mm at (45, 100), its poster
// a picture of one colour, #2080C0) whose media part is the file `media`.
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

bool Near(uint32_t colour, uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((colour >> shift) & 255) - int((expected >> shift) & 255)) > tolerance) return false;
    return true;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The pixels of `box` of a picture as one text, to compare pictures whole.
std::string PixelsOf(const Picture& shown, Box box) {
    std::string bytes;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const uint32_t p = shown.at(x, y);
            bytes.append(reinterpret_cast<const char*>(&p), 3);
        }
    return bytes;
}

// Writes the window as "<LECTRA_TEST_OUTPUT>/<name>.png" when that is set.
void KeepPicture(const Picture& shown, const std::string& name) {
    const char* output = std::getenv("LECTRA_TEST_OUTPUT");
    if (!output || !*output) return;
    plat::fs::createDirectories(output, 0755);
    std::vector<uint32_t> words;
    for (uint32_t p : shown.pixels) words.push_back(0xFF000000u | p);
    auto picture = plat::Image::copy(reinterpret_cast<const uint8_t*>(words.data()), shown.width, shown.height,
                                     shown.width * 4, true, 1);
    EXPECT_TRUE(picture && picture->writePng(plat::fs::join(output, name + ".png"))) << name;
}

// lectra with --report on the book, its window and the test's pointer.
struct VideoReader {
    VideoReader(Display* display, const std::string& book, const std::string& home, const std::string& folder)
        : input(display), app({"--home", home, "--report", book}, folder) {
        window = FindWindow(display, "Lectra", 120);
    }
    std::optional<Picture> Shown() const { return input.picture(*window); }
    // The video states the program reported, in order, each once.
    std::vector<std::string> VideoStates() const {
        std::vector<std::string> states;
        const std::string out = app.Output();
        for (size_t at = out.find("\tvideo="); at != std::string::npos; at = out.find("\tvideo=", at + 1)) {
            const size_t from = at + 7;
            const std::string state = out.substr(from, out.find_first_of("\t\n", from) - from);
            if (state != "none" && (states.empty() || states.back() != state)) states.push_back(state);
        }
        return states;
    }
    bool Reported(const std::string& state, double seconds) const {
        return apptest::WaitFor([&] {
            const auto states = VideoStates();
            return !states.empty() && states.back() == state;
        }, seconds);
    }
    // The poster's box, once the page shows it; empty when it does not
    // within `seconds`.
    Box PosterBox(double seconds) const {
        Box found;
        apptest::WaitFor([&] {
            auto shown = Shown();
            if (!shown) return false;
            int x0 = shown->width, y0 = shown->height, x1 = -1, y1 = -1;
            for (int y = 0; y < shown->height; y += 2)
                for (int x = 0; x < shown->width; x += 2)
                    if (Near(shown->at(x, y), 0x2080C0, 6)) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
            if (x1 - x0 > 100 && y1 - y0 > 80) found = Box{x0, y0, x1 - x0, y1 - y0};
            return found.width > 0;
        }, seconds);
        return found;
    }
    // A click in the middle of `box` (a window without a manager lies at
    // the root's origin).
    void Click(Box box) { input.click(box.x + box.width / 2, box.y + box.height / 2); }

    apptest::XDriver input;
    AppProcess app;
    std::optional<Window> window;
};

// What the video's place showed, looked at every 0.1 s for at most
// `seconds` or until it has seen `enough` pictures: how many different pictures of the movie (neither the poster
// nor the placeholder), whether it came to rest on the placeholder (its
// corner dark grey) with or without the red cross-out, and whether the
// player was taken away (the poster showing again after it, or after the
// player reported itself stopped or failed). It has come
// to rest once the placeholder shows as the state last reported draws it:
// the cross-out for a failure, the play mark alone at the end of a movie
// whose pictures this watch saw.
struct Watched {
    size_t pictures = 0;
    bool placeholder = false, crossedOut = false, removed = false;
};
Watched WatchVideo(const VideoReader& reader, Box video, double seconds, const std::string& name,
                   size_t enough = SIZE_MAX) {
    Watched seen;
    std::set<std::string> pictures;
    // Inside the box, clear of its edges.
    const Box inner{video.x + 12, video.y + 12, video.width - 24, video.height - 24};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const size_t statesBefore = reader.VideoStates().size();
    bool player = false;
    std::optional<std::chrono::steady_clock::time_point> posterSince;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto shown = reader.Shown();
        if (!shown) continue;
        const uint32_t corner = shown->at(inner.x + 2, inner.y + 2);
        if (Near(corner, 0x2080C0, 6)) {
            if (player) {
                seen.removed = true;
                break;
            }
            // Also when the player went before its view was seen, having
            // reported itself stopped or failed in this watch (a click
            // again on a failed one changes nothing). A player reports a
            // failure before its view is first painted, so the poster must
            // stay for a while after the report to count.
            const auto states = reader.VideoStates();
            if (states.size() <= statesBefore || (states.back() != "stopped" && states.back() != "failed")) continue;
            const auto now = std::chrono::steady_clock::now();
            if (!posterSince) posterSince = now;
            if (now - *posterSince < std::chrono::seconds(5)) continue;
            seen.removed = true;
            break;
        }
        player = true;
        if (!Near(corner, 0x1A1A1A, 4)) {
            if (pictures.insert(PixelsOf(*shown, inner)).second && pictures.size() == 2)
                KeepPicture(*shown, name + "-playing");
            if (pictures.size() >= enough) break;
            continue;
        }
        seen.crossedOut = false;
        for (int y = inner.y; y < inner.y + inner.height; y += 2)
            for (int x = inner.x; x < inner.x + inner.width; x += 2) {
                const uint32_t p = shown->at(x, y);
                seen.crossedOut = seen.crossedOut || (((p >> 16) & 255) > 150 && ((p >> 8) & 255) < 100 && (p & 255) < 100);
            }
        const auto states = reader.VideoStates();
        const bool failed = !states.empty() && states.back() == "failed" && seen.crossedOut;
        const bool ended = !states.empty() && states.back() == "ended" && !seen.crossedOut && !pictures.empty();
        if (failed || ended) {
            seen.placeholder = true;
            KeepPicture(*shown, name + "-at-rest");
            break;
        }
    }
    seen.pictures = pictures.size();
    return seen;
}

// A click on the video, then its place watched as WatchVideo does. The
// reading scene draws the page sharp again 0.6 s after each drawing of the
// page, about when the test's first click comes: the movie plays on
// through it, its player kept.
Watched PlayAndWatch(VideoReader& reader, Box video, double seconds, const std::string& name,
                     size_t enough = SIZE_MAX) {
    reader.Click(video);
    const Watched seen = WatchVideo(reader, video, seconds, name, enough);
    EXPECT_FALSE(seen.removed) << "the player was taken away\n" << reader.app.Output();
    return seen;
}

// The last `count` video states reported.
std::vector<std::string> LastStates(const VideoReader& reader, size_t count) {
    auto states = reader.VideoStates();
    if (states.size() > count) states.erase(states.begin(), states.end() - static_cast<std::ptrdiff_t>(count));
    return states;
}

TEST(AppVideo, AClickOnAVideoPlaysItsMovieToItsEndAndAMediaPartThatIsNoMovieFails) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    DisplayHandle display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display) << "the display " << std::getenv("DISPLAY") << " does not answer";
    ASSERT_TRUE(apptest::XDriver(display.get()).available()) << "the display has no X test extension";
    plat::fs::TempFolder folder("lectra-video-");
    const std::string movie = folder.path() + "/bars.ogv", notes = folder.path() + "/notes.ogv";
    ASSERT_TRUE(plat::test::WriteTestMovie(movie, 45));
    ASSERT_TRUE(plat::fs::writeAtomic(notes, "These are notes, not a film.\n"));
    enum class Run { ToTheEnd, Failing, ClosedWhilePlaying };
    const struct {
        const char* name;
        std::string media;
        Run run;
    } books[] = {{"film.drux", movie, Run::ToTheEnd}, {"notes.drux", notes, Run::Failing},
                 {"cut.drux", movie, Run::ClosedWhilePlaying}};
    for (const auto& b : books) {
        SCOPED_TRACE(b.name);
        const std::string book = folder.path() + "/" + b.name;
        ASSERT_TRUE(WriteVideoBook(folder.path(), b.media, book));
        VideoReader reader(display.get(), book, folder.path() + "/home-" + b.name, folder.path());
        ASSERT_TRUE(reader.window) << reader.app.Errors();
        const Box video = reader.PosterBox(120);
        ASSERT_GT(video.width, 0) << "the page with the video's poster never showed\n" << reader.app.Errors();
        const std::string name = plat::fs::deletingExtension(b.name);
        if (auto shown = reader.Shown()) KeepPicture(*shown, name + "-before");
        EXPECT_TRUE(reader.VideoStates().empty());
        if (b.run == Run::ClosedWhilePlaying) {
            EXPECT_GE(PlayAndWatch(reader, video, 60, name, 2).pictures, 2u) << "the movie did not play";
            EXPECT_EQ(LastStates(reader, 1), std::vector<std::string>{"playing"}) << reader.app.Output();
            // A click on the playing movie's picture pauses it, the next
            // plays it on. A reader's clicks come further apart than a
            // double click's (which zooms the page): the pointer is let
            // alone for longer than the taps of one gesture may be apart
            // (0.35 s).
            const auto apart = std::chrono::milliseconds(500);
            std::this_thread::sleep_for(apart);
            reader.Click(video);
            EXPECT_TRUE(reader.Reported("paused", 20)) << reader.app.Output();
            std::this_thread::sleep_for(apart);
            reader.Click(video);
            EXPECT_TRUE(reader.Reported("playing", 20)) << reader.app.Output();
            EXPECT_EQ(LastStates(reader, 3), (std::vector<std::string>{"playing", "paused", "playing"}));
        } else if (b.run == Run::ToTheEnd) {
            const Watched seen = PlayAndWatch(reader, video, 60, name);
            EXPECT_TRUE(seen.placeholder) << "the video's place never came to rest on the placeholder";
            EXPECT_GE(seen.pictures, 3u) << "the movie's pictures did not change in its place";
            EXPECT_FALSE(seen.crossedOut) << "the movie ended in failure";
            EXPECT_TRUE(reader.Reported("ended", 10));
            EXPECT_EQ(LastStates(reader, 2), (std::vector<std::string>{"playing", "ended"})) << reader.app.Output();
            // A click on the play mark plays it again.
            reader.Click(video);
            const Watched again = WatchVideo(reader, video, 60, name + "-again");
            EXPECT_GE(again.pictures, 3u) << "the movie did not play again";
            EXPECT_TRUE(again.placeholder);
            EXPECT_TRUE(reader.Reported("ended", 10));
            EXPECT_EQ(LastStates(reader, 4), (std::vector<std::string>{"playing", "ended", "playing", "ended"}));
            EXPECT_EQ(std::string::npos, reader.app.Errors().find("cannot be played")) << reader.app.Errors();
        } else {
            const Watched seen = PlayAndWatch(reader, video, 60, name);
            EXPECT_TRUE(seen.placeholder) << "the video's place never came to rest on the placeholder";
            EXPECT_EQ(0u, seen.pictures) << "something moved in the video's place";
            EXPECT_TRUE(seen.crossedOut) << "the failure is not shown";
            EXPECT_EQ(reader.VideoStates(), std::vector<std::string>{"failed"}) << reader.app.Output();
            EXPECT_NE(std::string::npos, reader.app.Errors().find("movie player: 190.ogv cannot be played: "))
                << reader.app.Errors();
        }
        apptest::CloseWindow(display.get(), *reader.window);
        EXPECT_EQ(0, reader.app.Wait(120)) << reader.app.Errors();
    }
}

}  // namespace
