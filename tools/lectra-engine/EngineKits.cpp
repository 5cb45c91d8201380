#include "EngineKits.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "core/Value.h"
#include "epub/book/EpubKit.h"
#include "reflow/BlockLayoutLibrary.h"

namespace lectraengine {

namespace {

std::wstring EngineKitsWide(const std::string& utf8) {
    std::u32string text = plat::str::toUtf32(plat::str::fromUtf8(utf8));
    return std::wstring(text.begin(), text.end());
}

std::wstring EngineKitsWide(const plat::Str& text) {
    std::u32string wide = plat::str::toUtf32(text);
    return std::wstring(wide.begin(), wide.end());
}

}  // namespace

bool ParseView(const std::string& text, plat::Size* view, double* scale) {
    const size_t x = text.find('x'), at = text.find('@');
    if (x == std::string::npos || at == std::string::npos || at < x) return false;
    auto part = [&](size_t from, size_t to, double* value) {
        const char* end = text.data() + to;
        auto result = std::from_chars(text.data() + from, end, *value);
        return result.ec == std::errc() && result.ptr == end;
    };
    return part(0, x, &view->width) && part(x + 1, at, &view->height) && part(at + 1, text.size(), scale) &&
           view->width > 0 && view->height > 0 && *scale > 0 && view->width <= 100000 && view->height <= 100000 &&
           *scale <= 8;
}

void UseViewProfile(plat::Size view, double scale) {
    plat::DeviceProfile& device = plat::Env::current().profile;
    device.name = "view";
    device.screen = view;
    device.scale = scale;
    device.idiom = std::min(view.width, view.height) >= 768 ? plat::Idiom::Pad : plat::Idiom::Phone;
}

std::optional<plat::Secret> ReadPassword() {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "password: ");
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool given = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!given) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    plat::Secret password(line);
    if (!line.empty()) explicit_bzero(line.data(), line.size());
    return password;
}

std::optional<plat::Secret> GivenPassword() {
    if (const char* given = std::getenv("LECTRA_PASSWORD")) return plat::Secret(given);
    return ReadPassword();
}

std::string UnreadableBook(const std::string& path) {
    // Opened without waiting, so that a pipe at the path does not hold the
    // command up.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG) return "is not a file";
        return std::string("is unreadable (") + strerror(error) + ")";
    }
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    return regular ? "" : "is not a file";
}

std::string ResourcesFolder() {
    if (const char* folder = std::getenv("LECTRA_RESOURCES"); folder && *folder) return folder;
    return LECTRA_ENGINE_BUILD_RESOURCES;
}

EngineKits::EngineKits() {
    auto bundle = plat::Bundle::named("OrvelKitResources");
    if (!bundle) {
        error_ = "the resource bundle OrvelKitResources is not in " + plat::Env::current().resources;
        return;
    }
    std::error_code failed;
    std::string pattern = (std::filesystem::temp_directory_path(failed) / "lectra-engine-XXXXXX").string();
    if (failed || !mkdtemp(pattern.data())) {
        error_ = "cannot make a private working folder";
        return;
    }
    working_ = pattern;
    // The kits read their resources below the bundle's folder, which they
    // take with a slash after it.
    const std::wstring resources = EngineKitsWide(bundle->resourcePath() + "/");
    const std::wstring working = EngineKitsWide(working_ + "/");
    layoutStarted_ = InitBlockLayoutLibrary(resources.c_str()) != 0;
    epubStarted_ = EpubKitInitialize(resources.c_str(), working.c_str()) == 0;
    if (!epubStarted_) {
        error_ = "the EPUB kit does not start";
        return;
    }
    auto setting = CMKSettingData::sharedSetting();
    EpubKitRegisterFont(EngineKitsWide(setting->defaultAnsiFontFileName()).c_str(),
                        EngineKitsWide(setting->defaultAnsiFontFilePath()).c_str());
    EpubKitRegisterFont(EngineKitsWide(setting->defaultGBFontFileName()).c_str(),
                        EngineKitsWide(setting->defaultGBFontFilePath()).c_str());
    started_ = true;
}

EngineKits::~EngineKits() {
    if (epubStarted_) EpubKitTerminate();
    if (layoutStarted_) ReleaseBlockLayoutLibrary();
    if (!working_.empty()) {
        std::error_code failed;
        std::filesystem::remove_all(working_, failed);
    }
}

}  // namespace lectraengine
