// CMKMovieController: a movie player laid over a page to play a video
// object of a DRUX book. The page controller makes one when the reader taps
// a video, starts it, and stops and releases it when the page changes,
// another video is tapped or the controller goes. The player's view is
// placed in the given view at once; releasing the controller stops a
// playing movie and takes its view out, so nothing of it stays on screen.
// Main thread only, like every view.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "core/Geometry.h"
#include "core/Runtime.h"
namespace plat {
class MoviePlayer;
class View;
}  // namespace plat
class CMKMovieController : public plat::Object {
public:
    // initWithURL:withPageNumber:withRectInView:inView: a player for the
    // file URL, prepared but not playing, its view at `rectInView` in
    // `view`, in front of the view's other subviews.
    CMKMovieController(std::string url, int64_t pageNumber, plat::Rect rectInView,
                       const std::shared_ptr<plat::View>& view);
    ~CMKMovieController() override;
    CMKMovieController(const CMKMovieController&) = delete;
    CMKMovieController& operator=(const CMKMovieController&) = delete;

    // Whether `path` is a file the page controller may hand to a player: an
    // existing regular file inside the sandbox's caches folder, where the
    // engine writes the video objects of a book. Anything else (a path a
    // book could steer elsewhere) is refused.
    static bool isPlayableFile(const std::string& path);

    void play();
    void pause();
    void stop();
    // The player's state is playing (1), paused (2), interrupted (3).
    bool isPlaying() const;
    bool isPaused() const;
    bool isInterrupted() const;
    // The player's frame becomes `rect` (and rectInView), in front of its
    // siblings.
    void setMovieFrame(plat::Rect rect);
    // The player's view is hidden exactly when `visible` is false.
    void setVisible(bool visible);

    // Stops a playing movie and takes the view out of its superview; the
    // destructor does it too. Repeating it does nothing.
    void teardown();

    const std::string& url() const { return url_; }
    std::shared_ptr<plat::MoviePlayer> moviePlayer() const { return moviePlayer_; }
    plat::Rect rectInPage() const { return rectInPage_; }
    void setRectInPage(plat::Rect rect) { rectInPage_ = rect; }
    plat::Rect rectInView() const { return rectInView_; }
    void setRectInView(plat::Rect rect) { rectInView_ = rect; }
    int64_t pageNumber() const { return pageNumber_; }
    void setPageNumber(int64_t pageNumber) { pageNumber_ = pageNumber; }
    int64_t movieID() const { return movieID_; }
    void setMovieID(int64_t movieID) { movieID_ = movieID; }

private:
    std::shared_ptr<plat::MoviePlayer> moviePlayer_;
    std::string url_;
    plat::Rect rectInPage_;
    plat::Rect rectInView_;
    int64_t pageNumber_ = 0;
    int64_t movieID_ = 0;
};
