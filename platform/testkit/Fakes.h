// Fakes for tests: the web view that lets a test play the page, an opener
// that records instead of launching, and a movie player that only keeps its
// state.
#pragma once

#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Web.h"

namespace plat::test {

// The headless web view: deliver(handler, body, pageUrl), navigateFrame,
// finishNavigation, evaluated(), failNextEvaluation(); it applies WebPolicy.
using FakeWebView = HeadlessWebView;
using FakeMoviePlayer = NullMoviePlayer;

// Records what it would open; refuses what the real opener refuses.
class RecordingOpener : public SystemOpener {
public:
    bool open(const std::string& url) override;
    std::vector<std::string> opened;
};

}  // namespace plat::test
