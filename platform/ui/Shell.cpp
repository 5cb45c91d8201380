// The shell: ui/Shell.h's functions load the desktop module (beside this
// library) the first time a display is named, and forward to it. Without a
// display, or in a build without the desktop part, nothing is loaded and
// the program runs headless: no window, and a capture or a file choice
// answers nothing.
#include "ui/Shell.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "core/Runtime.h"
#include "ui/Draw.h"
#include "ui/ShellModule.h"

namespace plat::shell {

namespace {

#if LECTRA_HAS_DESKTOP

bool ShellDisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The module's file: beside the library this function is in.
std::string ShellModulePath() {
    const std::string file = "liblectra_platform_desktop.so";
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ShellModulePath), &info) && info.dli_fname) {
        const std::string library = info.dli_fname;
        const size_t slash = library.rfind('/');
        if (slash != std::string::npos) return library.substr(0, slash + 1) + file;
    }
    return file;
}

// The module's entry, loaded once (on main, as the shell runs there); null
// when no display is named or the module does not load, said once. With
// `load` false, only a module loaded before.
const ModuleEntry* ShellModule(bool load = true) {
    static bool tried = false;
    static const ModuleEntry* entry = nullptr;
    if (tried || !load) return entry;
    if (!ShellDisplayNamed()) return nullptr;
    tried = true;
    // Kept loaded for the process: GTK and WebKit do not unload.
    void* module = dlopen(ShellModulePath().c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
        const char* why = dlerror();
        Log(std::string("desktop shell: the module does not load (") + (why ? why : "no reason given") +
            "); running headless");
        return nullptr;
    }
    using EntryFunction = const ModuleEntry* (*)();
    auto function = reinterpret_cast<EntryFunction>(dlsym(module, LECTRA_SHELL_MODULE_ENTRY));
    entry = function ? function() : nullptr;
    if (!entry) Log("desktop shell: the module has no entry; running headless");
    return entry;
}

#else

const ModuleEntry* ShellModule(bool = true) { return nullptr; }

#endif

}  // namespace

bool available() {
    const ModuleEntry* module = ShellModule();
    return module && module->available();
}

int run(std::shared_ptr<Window> window, const std::string& title, int argc, char** argv) {
    const ModuleEntry* module = ShellModule();
    return module ? module->run(std::move(window), title, argc, argv) : 2;
}

void quit() {
    if (const ModuleEntry* module = ShellModule()) module->quit();
}

void setWindowTitle(const std::string& title) {
    // Only a module a running shell loaded has a window to title.
    if (const ModuleEntry* module = ShellModule(false); module && module->setWindowTitle)
        module->setWindowTitle(title);
}

void captureWindow(std::function<void(std::shared_ptr<const Image>)> done) {
    if (const ModuleEntry* module = ShellModule()) return module->captureWindow(std::move(done));
    MainLoop::main().post([done] { done(nullptr); });
}

void chooseFile(const std::string& title, const std::vector<std::string>& patterns,
                std::function<void(std::optional<std::string>)> done) {
    if (const ModuleEntry* module = ShellModule()) return module->chooseFile(title, patterns, std::move(done));
    MainLoop::main().post([done] { done(std::nullopt); });
}

}  // namespace plat::shell
