// The desktop shell: shows a window's composited picture in a real window
// and feeds pointer, wheel and key input back through Window::sendRawEvent.
// Built only with -DLECTRA_DESKTOP; otherwise `available` answers false.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Image;
class Window;
}

namespace plat::shell {

// Whether this build has the desktop shell and a display answers; when one
// does, the web views WebView::create makes from then on are the desktop's
// (unless Env names a factory of its own).
bool available();
// Runs the main loop with `window` shown until the window closes; answers
// the exit status. `--zoom=F` among the arguments scales the window.
int run(std::shared_ptr<Window> window, const std::string& title, int argc, char** argv);
// Closes the window `run` shows, as the user's closing does, so that `run`
// returns; nothing when no window is shown. Main thread.
void quit();
// The title of the window `run` shows (a book's title while it is open);
// nothing when no window is shown.
void setWindowTitle(const std::string& title);
// Reads the shown window back from the display, as the display shows it,
// once a frame drawn after this call has reached it; `done` (on main) gets
// the picture in the display's pixels, or null when no window is shown.
void captureWindow(std::function<void(std::shared_ptr<const Image>)> done);
// Asks the user for a file (glob `patterns` such as "*.epub"); `done` gets
// the path, or nullopt when cancelled or when there is no desktop.
void chooseFile(const std::string& title, const std::vector<std::string>& patterns,
                std::function<void(std::optional<std::string>)> done);

}  // namespace plat::shell
