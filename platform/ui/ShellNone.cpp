// The shell of a build without the desktop part.
#include "ui/Shell.h"

#if !LECTRA_HAS_DESKTOP

namespace plat::shell {

bool available() { return false; }

int run(std::shared_ptr<Window>, const std::string&, int, char**) { return 2; }

}  // namespace plat::shell

#endif
