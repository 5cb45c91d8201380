// The shell of a build without the desktop part.
#include "ui/Shell.h"

#include "core/Runtime.h"
#include "ui/Draw.h"

#if !LECTRA_HAS_DESKTOP

namespace plat::shell {

// Answers the shell's calls with no desktop behind them: no display, exit status 2, and empty
// results.
bool available() { return false; }

int run(std::shared_ptr<Window>, const std::string&, int, char**) { return 2; }

void quit() {}

// Posted rather than called directly, so `done` runs from the main loop after this call has
// returned.
void captureWindow(std::function<void(std::shared_ptr<const Image>)> done) {
    MainLoop::main().post([done] { done(nullptr); });
}

void chooseFile(const std::string&, const std::vector<std::string>&, std::function<void(std::optional<std::string>)> done) {
    MainLoop::main().post([done] { done(std::nullopt); });
}

}  // namespace plat::shell

#endif
