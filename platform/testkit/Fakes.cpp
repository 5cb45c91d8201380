// Test fakes.
#include "testkit/Fakes.h"

#include "core/Env.h"

namespace plat::test {

bool RecordingOpener::open(const std::string& url) {
    if (!isAllowed(url)) return false;
    opened.push_back(url);
    return true;
}

FakeMoviePlayer::FakeMoviePlayer(std::string fileUrl) : MoviePlayer(std::move(fileUrl)) {}

void FakeMoviePlayer::install() {
    Env::current().makeMoviePlayer = [](const std::string& fileUrl) {
        return std::make_shared<FakeMoviePlayer>(fileUrl);
    };
}

void FakeMoviePlayer::play() {
    if (m_state == MoviePlaybackState::Failed) return;
    m_prepared = true;
    setPlaybackState(MoviePlaybackState::Playing);
}

void FakeMoviePlayer::pause() {
    // A pause before play() or after the end changes nothing.
    if (m_state == MoviePlaybackState::Playing) setPlaybackState(MoviePlaybackState::Paused);
}

void FakeMoviePlayer::stop() {
    if (m_state != MoviePlaybackState::Failed) setPlaybackState(MoviePlaybackState::Stopped);
}

void FakeMoviePlayer::finish() {
    if (m_state == MoviePlaybackState::Playing) setPlaybackState(MoviePlaybackState::Ended);
}

void FakeMoviePlayer::fail() {
    if (m_view) m_view->setFailed(true);
    setPlaybackState(MoviePlaybackState::Failed);
}

void FakeMoviePlayer::interrupt() {
    if (m_state == MoviePlaybackState::Playing) setPlaybackState(MoviePlaybackState::Interrupted);
}

std::shared_ptr<View> FakeMoviePlayer::view() {
    // Made on the first request and then shared, so fail() marks the same view the caller shows.
    if (!m_view) m_view = std::make_shared<MoviePlaceholderView>(Rect(0, 0, 320, 180));
    return m_view;
}

}  // namespace plat::test
