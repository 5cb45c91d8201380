// The desktop shell's picker, and the choice of picker.
#include "tk/FilePicker.h"

#include <coroutine>
#include <vector>

#include "core/Env.h"
#include "ui/Shell.h"

namespace plat::tk {

namespace {

// Awaits the shell's chooser, which answers on main.
class ShellChooseAwaitable {
public:
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        shell::chooseFile("Choose a picture", {"*.png", "*.jpg", "*.jpeg", "*.PNG", "*.JPG", "*.JPEG"},
                          [this, handle](std::optional<std::string> path) {
                              m_path = std::move(path);
                              // Comes last, after the path is stored: resuming can run `Pick` to
                              // its end and destroy the awaitable, so `this` must not be touched
                              // afterwards.
                              handle.resume();
                          });
    }
    std::optional<std::string> await_resume() { return std::move(m_path); }

private:
    std::optional<std::string> m_path;
};

class ShellFilePicker final : public FilePicker {
public:
    bool IsSupported() override { return shell::available(); }
    Task<std::optional<std::string>> Pick() override {
        // Without a display the answer is the same nullopt as a cancelled choice, so callers tell
        // the two apart through `IsSupported`.
        if (!shell::available()) co_return std::nullopt;
        // A local of the coroutine, kept in its frame while suspended, so the `this` captured by
        // the chooser's callback stays valid until the answer comes.
        ShellChooseAwaitable choose;
        auto path = co_await choose;
        co_return path;
    }
};

}  // namespace

std::shared_ptr<FilePicker> FilePicker::current() {
    const Env& env = Env::current();
    if (env.makeFilePicker) {
        // A factory that answers null falls through to the shell's picker, so the result is never
        // null.
        if (auto made = env.makeFilePicker()) return made;
    }
    return std::make_shared<ShellFilePicker>();
}

}  // namespace plat::tk
