// The desktop shell's movie player under a virtual X server, over a movie
// the media framework's test source makes: its pictures change in the
// player's view while it reports playing, it reports ended at the movie's
// end and shows its placeholder then, a tap on it plays it again from the
// start and the next pauses it where it is, and it leaves nothing on the
// window when released; what is not
// a movie (text, nothing, a folder, an address off the machine) fails and
// never plays. Skipped (with the reason) when no display is set; a display
// that is set and does not answer fails them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Files.h"
#include "core/Notify.h"
#include "desktop/GtkShell.h"
#include "platform/desktop/DesktopSupport.h"
#include "platform/desktop/TestMovie.h"
#include "testkit/Display.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "ui/Controls.h"
#include "ui/Shell.h"

namespace plat {
namespace {

using test::PumpUntil;

// Where the player's view stands in the window (points, zoom 1).
constexpr int kMovieX = 100, kMovieY = 150, kMovieWidth = 320, kMovieHeight = 240;

// The window's pixels inside the movie's frame as the display shows them,
// as one text, so that two pictures compare whole.
std::string MoviePixels(shell::Shell& shell) {
    GdkWindow* window = gtk_widget_get_window(shell.gtkWindow());
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(window, kMovieX, kMovieY, kMovieWidth, kMovieHeight);
    if (!pixels) return {};
    std::string text;
    const int channels = gdk_pixbuf_get_n_channels(pixels), stride = gdk_pixbuf_get_rowstride(pixels);
    const guchar* data = gdk_pixbuf_get_pixels(pixels);
    for (int y = 0; y < kMovieHeight; ++y)
        for (int x = 0; x < kMovieWidth; ++x)
            text.append(reinterpret_cast<const char*>(data + y * stride + x * channels), 3);
    g_object_unref(pixels);
    return text;
}

// Whether such a picture shows the placeholder's dark grey in its corner
// (the movie's bars are light or coloured there).
bool ShowsPlaceholder(const std::string& pixels) {
    if (pixels.size() < 3) return false;
    const uint32_t corner = (uint32_t(uint8_t(pixels[0])) << 16) | (uint32_t(uint8_t(pixels[1])) << 8) | uint8_t(pixels[2]);
    return test::ColorNear(corner, 0x1A1A1A, 3);
}

// A player's states as it reports them.
struct StateLog {
    explicit StateLog(const std::shared_ptr<MoviePlayer>& player)
        : token(NotificationCenter::defaultCenter().addObserver(
              MoviePlayer::kPlaybackStateDidChange, player.get(),
              [this, raw = player.get()](const Notification&) { states.push_back(raw->playbackState()); })) {}
    bool saw(MoviePlaybackState state) const {
        for (auto s : states)
            if (s == state) return true;
        return false;
    }
    std::vector<MoviePlaybackState> states;
    ObserverToken token;
};

// The desktop window with a player's view in it.
struct MovieWindow {
    MovieWindow() : shell(h.window(), "movie test", 1.0) {
        EXPECT_TRUE(PumpUntil([&] { return shell.framesDrawn() > 0; }, 10)) << "the window never drew";
    }
    std::shared_ptr<MoviePlayer> Show(const std::string& url) {
        auto player = MoviePlayer::create(url);
        auto view = player->view();
        view->setFrame(Rect(kMovieX, kMovieY, kMovieWidth, kMovieHeight));
        h.window()->addSubview(view);
        shell.markDirty();
        return player;
    }
    // The overlay's children besides the composited picture.
    int Overlays() {
        GList* children = gtk_container_get_children(GTK_CONTAINER(shell.overlay()));
        const int count = static_cast<int>(g_list_length(children)) - 1;
        g_list_free(children);
        return count;
    }
    test::Harness h;
    shell::Shell shell;
};

TEST(DesktopMovie, AMoviePlaysInItsViewUntilItEndsAgainFromTheStartAndPausesWhereItIs) {
    if (!test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    MovieWindow w;
    const std::string movie = fs::join(w.h.outputFolder(), "bars.ogv");
    ASSERT_TRUE(test::WriteTestMovie(movie, 30)) << "the test movie could not be made";
    auto player = w.Show("file://" + movie);
    ASSERT_EQ(nullptr, std::dynamic_pointer_cast<NullMoviePlayer>(player)) << "the desktop has no movie player";
    StateLog log(player);
    player->prepareToPlay();
    ASSERT_TRUE(PumpUntil([&] { return player->isPreparedToPlay(); }, 20)) << "it was never ready";
    EXPECT_TRUE(PumpUntil([&] { return ShowsPlaceholder(MoviePixels(w.shell)); }, 10))
        << "the placeholder shows before the movie plays";
    player->play();
    ASSERT_TRUE(PumpUntil([&] { return log.saw(MoviePlaybackState::Playing); }, 20)) << "it never played";
    EXPECT_TRUE(player->isPreparedToPlay());
    // The bars move: each picture shown while it plays is followed by
    // another.
    std::set<std::string> pictures;
    std::string shown;
    const auto playing = [&] { return player->playbackState() == MoviePlaybackState::Playing; };
    while (playing() && pictures.size() < 4) {
        PumpUntil([&] { return !playing() || MoviePixels(w.shell) != shown; }, 10);
        if (!playing()) break;
        shown = MoviePixels(w.shell);
        if (!ShowsPlaceholder(shown)) pictures.insert(shown);
    }
    EXPECT_GE(pictures.size(), 3u) << "the movie's pictures did not change";
    ASSERT_TRUE(PumpUntil([&] { return log.saw(MoviePlaybackState::Ended); }, 20)) << "it never ended";
    EXPECT_EQ(log.states, (std::vector<MoviePlaybackState>{MoviePlaybackState::Playing, MoviePlaybackState::Ended}));
    EXPECT_TRUE(PumpUntil([&] { return ShowsPlaceholder(MoviePixels(w.shell)); }, 10))
        << "the placeholder shows at the end";

    // A tap on it plays it again from the start, and the next pauses it:
    // the picture holds still.
    const Point middle{kMovieX + kMovieWidth / 2.0, kMovieY + kMovieHeight / 2.0};
    test::ClickInShell(w.h, w.shell, middle);
    ASSERT_TRUE(PumpUntil([&] { return player->playbackState() == MoviePlaybackState::Playing; }, 20));
    ASSERT_TRUE(PumpUntil([&] { return !ShowsPlaceholder(MoviePixels(w.shell)); }, 10)) << "no picture shows";
    test::ClickInShell(w.h, w.shell, middle);
    ASSERT_TRUE(PumpUntil([&] { return player->playbackState() == MoviePlaybackState::Paused; }, 10));
    // The picture the sink had in hand as it paused may still come; after
    // it nothing may move in half a second's watch.
    std::string paused = MoviePixels(w.shell);
    if (PumpUntil([&] { return MoviePixels(w.shell) != paused; }, 0.3)) paused = MoviePixels(w.shell);
    EXPECT_FALSE(ShowsPlaceholder(paused)) << "the paused picture shows";
    EXPECT_FALSE(PumpUntil([&] { return MoviePixels(w.shell) != paused; }, 0.5)) << "the picture moved while paused";
    player->stop();
    EXPECT_EQ(MoviePlaybackState::Stopped, player->playbackState());

    // Released while playing: its picture leaves the window with it.
    test::ClickInShell(w.h, w.shell, middle);
    ASSERT_TRUE(PumpUntil([&] { return player->playbackState() == MoviePlaybackState::Playing; }, 20));
    EXPECT_EQ(1, w.Overlays());
    player->view()->removeFromSuperview();
    player.reset();
    EXPECT_EQ(0, w.Overlays());
}

TEST(DesktopMovie, WhatIsNotAMovieFailsAndNeverPlays) {
    if (!test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    MovieWindow w;
    const std::string folder = w.h.outputFolder();
    const std::string text = fs::join(folder, "notes.ogv"), empty = fs::join(folder, "empty.ogv");
    ASSERT_TRUE(fs::writeAtomic(text, "These are notes, not a movie.\n"));
    ASSERT_TRUE(fs::writeAtomic(empty, ""));
    const std::string movie = fs::join(folder, "bars.ogv");
    ASSERT_TRUE(test::WriteTestMovie(movie, 5));
    const std::string cases[] = {
        "file://" + text,
        "file://" + empty,
        "file://" + fs::join(folder, "missing.ogv"),
        "file://" + folder,
        "http://127.0.0.1:9/bars.ogv",  // never fetched
        "file:bars.ogv",                // no path
        movie,                          // a path, not an address
    };
    test::KeptLog log;
    auto& logged = test::KeptLog::lines();
    for (const auto& url : cases) {
        SCOPED_TRACE(url);
        logged.clear();
        auto player = w.Show(url);
        StateLog states(player);
        player->prepareToPlay();
        player->play();
        EXPECT_TRUE(PumpUntil([&] { return states.saw(MoviePlaybackState::Failed); }, 20)) << "it did not fail";
        // Once failed it stays so: played again, it reports nothing.
        player->play();
        EXPECT_EQ(states.states, std::vector<MoviePlaybackState>{MoviePlaybackState::Failed});
        auto placeholder = std::dynamic_pointer_cast<MoviePlaceholderView>(player->view());
        ASSERT_NE(nullptr, placeholder);
        EXPECT_TRUE(placeholder->isFailed());
        ASSERT_EQ(1u, logged.size());
        EXPECT_EQ(0u, logged[0].find("movie player: ")) << logged[0];
        EXPECT_NE(std::string::npos, logged[0].find(" cannot be played: ")) << logged[0];
        player->view()->removeFromSuperview();
    }
    EXPECT_EQ(0, w.Overlays());
}

}  // namespace
}  // namespace plat
