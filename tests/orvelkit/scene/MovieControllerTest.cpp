// The movie player over a page: placed at once, started only by play, and
// gone from the screen when released, also while it plays; the states it
// reads are the platform player's, so where nothing plays movies it never
// reads playing; and the files a player may be given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <memory>
#include "controller/CMKMovieController.h"
#include "core/Files.h"
#include "testkit/Fakes.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace {

TEST(MovieController, PlacedInFrontAndGoneWhenReleasedWhilePlaying) {
    plat::test::Harness harness;
    plat::test::FakeMoviePlayer::install();
    auto page = plat::View::make(plat::Rect(0, 0, 768, 1024));
    page->addSubview(plat::View::make(plat::Rect(0, 0, 10, 10)));
    auto movie = std::make_shared<CMKMovieController>("file:///caches/1.mp4", 4, plat::Rect(20, 30, 320, 180), page);
    auto player = movie->moviePlayer();
    ASSERT_NE(nullptr, player);
    auto playerView = player->view();
    EXPECT_EQ(page.get(), playerView->superview());
    EXPECT_EQ(page->subviews().back(), playerView);
    EXPECT_EQ(plat::Rect(20, 30, 320, 180), playerView->frame());
    EXPECT_TRUE(playerView->isUserInteractionEnabled());
    EXPECT_TRUE(player->isPreparedToPlay());
    EXPECT_FALSE(movie->isPlaying()) << "made, not started";
    EXPECT_EQ(4, movie->pageNumber());

    movie->play();
    EXPECT_TRUE(movie->isPlaying());
    movie->pause();
    EXPECT_TRUE(movie->isPaused());
    movie->play();
    std::static_pointer_cast<plat::test::FakeMoviePlayer>(player)->interrupt();
    EXPECT_TRUE(movie->isInterrupted());
    movie->play();

    movie->setMovieFrame(plat::Rect(1, 2, 3, 4));
    EXPECT_EQ(plat::Rect(1, 2, 3, 4), movie->rectInView());
    EXPECT_EQ(plat::Rect(1, 2, 3, 4), playerView->frame());
    movie->setVisible(false);
    EXPECT_TRUE(playerView->isHidden());
    movie->setVisible(true);
    EXPECT_FALSE(playerView->isHidden());

    movie.reset();
    EXPECT_EQ(plat::MoviePlaybackState::Stopped, player->playbackState()) << "stopped first";
    EXPECT_EQ(nullptr, playerView->superview());
    EXPECT_EQ(1u, page->subviews().size());
}

// Headless there is no player of movies: play reads as neither playing,
// paused nor interrupted, the player has failed, and the placeholder shows
// the crossed-out mark.
TEST(MovieController, WithoutAPlayerOfMoviesItNeverReadsPlaying) {
    plat::test::Harness harness;
    std::string file = plat::fs::join(harness.sandbox().caches(), "5.mp4");
    std::ofstream(file) << "movie";
    auto page = plat::View::make(plat::Rect(0, 0, 768, 1024));
    CMKMovieController movie("file://" + file, 1, plat::Rect(0, 0, 320, 180), page);
    movie.play();
    EXPECT_FALSE(movie.isPlaying());
    EXPECT_FALSE(movie.isPaused());
    EXPECT_FALSE(movie.isInterrupted());
    EXPECT_EQ(plat::MoviePlaybackState::Failed, movie.moviePlayer()->playbackState());
    movie.pause();
    movie.play();
    EXPECT_EQ(plat::MoviePlaybackState::Failed, movie.moviePlayer()->playbackState()) << "a failure stays";
    auto placeholder = std::dynamic_pointer_cast<plat::MoviePlaceholderView>(movie.moviePlayer()->view());
    ASSERT_NE(nullptr, placeholder);
    EXPECT_TRUE(placeholder->isFailed());
}

TEST(MovieController, PlaysOnlyFilesOfTheCachesFolder) {
    plat::test::Harness harness;
    std::string caches = harness.sandbox().caches();
    std::string inside = plat::fs::join(caches, "7.mp4");
    std::ofstream(inside) << "movie";
    std::string outside = plat::fs::join(harness.sandbox().documents(), "7.mp4");
    std::ofstream(outside) << "movie";
    std::string link = plat::fs::join(caches, "8.mp4");
    ASSERT_EQ(0, ::symlink(outside.c_str(), link.c_str()));
    std::string folder = plat::fs::join(caches, "folder.mp4");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    struct Row {
        std::string path;
        bool playable;
    };
    const Row rows[] = {
        {inside, true},
        {outside, false},
        {caches + "/../Documents/7.mp4", false},
        {link, false},                                   // a link out of the folder
        {plat::fs::join(caches, "missing.mp4"), false},  // no such file
        {folder, false},
        {caches, false},
        {"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.playable, CMKMovieController::isPlayableFile(row.path)) << row.path;
    }
}

}  // namespace
