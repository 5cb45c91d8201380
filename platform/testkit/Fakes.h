// Fakes for tests: the web view that lets a test play the page, an opener
// that records instead of launching, and a movie player whose movie the
// test plays through its states.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Web.h"

namespace plat::test {

// The headless web view: deliver(handler, body, pageUrl), navigateFrame,
// finishNavigation, evaluated(), failNextEvaluation(); it applies WebPolicy.
using FakeWebView = HeadlessWebView;

// A player as if every file were a movie: play() reports playing at once
// (prepared, from any state but failed; from the end it starts over),
// pause() paused while playing, stop() stopped; the test ends the movie
// (finish), fails it or interrupts it as the system would. `install` makes
// MoviePlayer::create answer such players until Env is reset.
class FakeMoviePlayer final : public MoviePlayer {
public:
    explicit FakeMoviePlayer(std::string fileUrl);
    static void install();
    void prepareToPlay() override { m_prepared = true; }
    void play() override;
    void pause() override;
    void stop() override;
    MoviePlaybackState playbackState() const override { return m_state; }
    std::shared_ptr<View> view() override;
    bool isPreparedToPlay() const override { return m_prepared; }
    void finish();
    void fail();
    void interrupt();

private:
    bool m_prepared = false;
    std::shared_ptr<MoviePlaceholderView> m_view;
};

// Records what it would open; refuses what the real opener refuses.
class RecordingOpener : public SystemOpener {
public:
    bool open(const std::string& url) override;
    std::vector<std::string> opened;
};

}  // namespace plat::test
