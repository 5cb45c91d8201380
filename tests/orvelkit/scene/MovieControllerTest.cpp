// The movie player over a page: placed at once, started only by play, and
// gone from the screen when released, also while it plays; and the files a
// player may be given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <memory>
#include "Scene/CMKMovieController.h"
#include "core/Files.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace {

TEST(MovieController, PlacedInFrontAndGoneWhenReleasedWhilePlaying) {
    plat::test::Harness harness;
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
    std::static_pointer_cast<plat::NullMoviePlayer>(player)->interrupt();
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
