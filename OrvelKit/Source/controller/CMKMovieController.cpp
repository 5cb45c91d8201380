/*
 * Lays a platform movie player over a page and steers it. The constructor creates, prepares and
 * places the player, play, pause and stop are handed on to it, and teardown stops it, takes its
 * view out and releases it. The player is null when creation failed and after teardown; the
 * methods then do nothing to it, and the state questions answer false.
 */
#include "controller/CMKMovieController.h"
#include <sys/stat.h>
#include "core/Files.h"
#include "ui/Controls.h"
#include "ui/View.h"

CMKMovieController::CMKMovieController(std::string url, int64_t pageNumber, plat::Rect rectInView,
                                       const std::shared_ptr<plat::View>& view)
    : url_(std::move(url)), rectInView_(rectInView), pageNumber_(pageNumber) {
    moviePlayer_ = plat::MoviePlayer::create(url_);
    // An object without a player still answers for its page number and rectangle.
    if (!moviePlayer_) return;
    moviePlayer_->prepareToPlay();
    auto playerView = moviePlayer_->view();
    if (!playerView) return;
    playerView->setFrame(rectInView);
    playerView->setUserInteractionEnabled(true);
    if (view) {
        view->addSubview(playerView);
        view->bringSubviewToFront(playerView.get());
    }
}

CMKMovieController::~CMKMovieController() { teardown(); }

void CMKMovieController::teardown() {
    if (!moviePlayer_) return;
    if (isPlaying()) moviePlayer_->stop();
    // The view is reached through the player, so it must come out before the pointer is reset.
    if (auto playerView = moviePlayer_->view()) playerView->removeFromSuperview();
    moviePlayer_.reset();
    url_.clear();
}

bool CMKMovieController::isPlayableFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat info {};
    // Missing files, folders and devices fail here, before the location is tested.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return plat::fs::isInside(plat::Sandbox::current().caches(), path);
}

void CMKMovieController::play() {
    if (moviePlayer_) moviePlayer_->play();
}

void CMKMovieController::pause() {
    if (moviePlayer_) moviePlayer_->pause();
}

void CMKMovieController::stop() {
    if (moviePlayer_) moviePlayer_->stop();
}

bool CMKMovieController::isPlaying() const {
    return moviePlayer_ && moviePlayer_->playbackState() == plat::MoviePlaybackState::Playing;
}

bool CMKMovieController::isPaused() const {
    return moviePlayer_ && moviePlayer_->playbackState() == plat::MoviePlaybackState::Paused;
}

bool CMKMovieController::isInterrupted() const {
    return moviePlayer_ && moviePlayer_->playbackState() == plat::MoviePlaybackState::Interrupted;
}

void CMKMovieController::setMovieFrame(plat::Rect rect) {
    // Stored before the checks, so rectInView() gives the new rectangle even when there is no
    // player to move.
    rectInView_ = rect;
    if (!moviePlayer_) return;
    auto playerView = moviePlayer_->view();
    if (!playerView) return;
    if (auto* parent = playerView->superview()) parent->bringSubviewToFront(playerView.get());
    playerView->setFrame(rect);
    playerView->setNeedsDisplay();
}

void CMKMovieController::setVisible(bool visible) {
    if (!moviePlayer_) return;
    if (auto playerView = moviePlayer_->view()) playerView->setHidden(!visible);
}
