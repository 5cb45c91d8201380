// The desktop shell: shows a window's composited picture in a real window
// and feeds pointer, wheel and key input back through Window::sendRawEvent.
// Built only with -DLECTRA_DESKTOP; otherwise `available` answers false.
#pragma once

#include <memory>
#include <string>

namespace plat {
class Window;
}

namespace plat::shell {

// Whether this build has the desktop shell and a display answers.
bool available();
// Runs the main loop with `window` shown until the window closes; answers
// the exit status. `--zoom=F` among the arguments scales the window.
int run(std::shared_ptr<Window> window, const std::string& title, int argc, char** argv);

}  // namespace plat::shell
