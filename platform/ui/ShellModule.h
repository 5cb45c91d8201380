// The entry points of the desktop shell's module (liblectra_platform_desktop,
// GTK 3 and WebKitGTK), which the platform loads the first time a program
// asks for the desktop shell with a display named. Programs that never show
// a window (the command-line runs, the headless tests) then never load GTK,
// WebKit and the libraries below them, whose symbol bindings cost every
// process start about a tenth of a second.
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

// One table per module; the names and signatures are those of ui/Shell.h.
struct ModuleEntry {
    bool (*available)();
    int (*run)(std::shared_ptr<Window> window, const std::string& title, int argc, char** argv);
    void (*quit)();
    void (*captureWindow)(std::function<void(std::shared_ptr<const Image>)> done);
    void (*chooseFile)(const std::string& title, const std::vector<std::string>& patterns,
                       std::function<void(std::optional<std::string>)> done);
    void (*setWindowTitle)(const std::string& title);
};

}  // namespace plat::shell

// The module's one exported entry, looked up by this name.
#define LECTRA_SHELL_MODULE_ENTRY "lectra_platform_desktop_entry"
