// Device profiles, the environment and the singleton registry.
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Env.h"
#include "core/Threads.h"

namespace plat {

// Builds the device profiles, derives the preferred languages from the environment, and holds the
// process-wide Env and the list of singleton resets. The Device queries read the profile in the
// current Env at each call, so replacing that profile changes their next answers. The first use of
// Env also builds a tablet profile through its member default, which looks up the host name and
// languages. The reset list is independent of Env and has its own mutex.
const char* const kDefaultPlatformName = "touch";

namespace {

std::string HostName() {
    char buffer[256] = {};
    // The zeroed buffer is offered one byte short, so a name that fills it still ends in a zero
    // byte.
    if (gethostname(buffer, sizeof buffer - 1) != 0 || !buffer[0]) return "Lectra";
    return buffer;
}

DeviceProfile Make(std::string name, double w, double h, double scale, Idiom idiom, std::string machine) {
    DeviceProfile p;
    p.name = std::move(name);
    p.screen = Size{w, h};
    p.scale = scale;
    p.idiom = idiom;
    p.systemVersion = "10.3";
    p.machine = std::move(machine);
    p.platformName = kDefaultPlatformName;
    p.deviceName = HostName();
    p.languages = LanguagesFromEnvironment();
    return p;
}

}  // namespace

DeviceProfile DeviceProfile::tablet() { return Make("tablet", 768, 1024, 2, Idiom::Pad, "iPad1,1"); }
DeviceProfile DeviceProfile::tablet1366() { return Make("tablet-1366", 1024, 1366, 2, Idiom::Pad, "iPad6,7"); }
DeviceProfile DeviceProfile::phone568() { return Make("phone-568", 320, 568, 2, Idiom::Phone, "iPhone6,1"); }
DeviceProfile DeviceProfile::phone667() { return Make("phone-667", 375, 667, 2, Idiom::Phone, "iPhone7,2"); }
DeviceProfile DeviceProfile::phone736() { return Make("phone-736", 414, 736, 3, Idiom::Phone, "iPhone7,1"); }
DeviceProfile DeviceProfile::phone812() { return Make("phone-812", 375, 812, 3, Idiom::Phone, "iPhone10,3"); }

DeviceProfile DeviceProfile::named(const std::string& name) {
    if (name == "tablet-1366") return tablet1366();
    if (name == "phone-568") return phone568();
    if (name == "phone-667") return phone667();
    if (name == "phone-736") return phone736();
    if (name == "phone-812") return phone812();
    return tablet();
}

std::vector<std::string> LanguagesFromEnvironment() {
    std::vector<std::string> out;
    auto add = [&](std::string tag) {
        // The cut comes before the comparisons, so "zh_CN.UTF-8" is matched as "zh_CN" and
        // "C.UTF-8" is dropped as "C".
        size_t cut = tag.find_first_of(".@");
        if (cut != std::string::npos) tag.resize(cut);
        if (tag.empty() || tag == "C" || tag == "POSIX") return;
        std::string result;
        if (tag == "zh_CN" || tag == "zh_SG" || tag == "zh") result = "zh-Hans";
        else if (tag == "zh_TW" || tag == "zh_HK" || tag == "zh_MO") result = "zh-Hant";
        else result = tag.substr(0, tag.find('_'));
        // "en_US:en_GB" yields one "en", at the place of its first mention.
        for (const auto& known : out)
            if (known == result) return;
        out.push_back(result);
    };
    if (const char* language = std::getenv("LANGUAGE"); language && *language) {
        std::string list = language;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            add(list.substr(start, end - start));
            start = end + 1;
        }
    }
    // LANG counts only when LANGUAGE gave nothing usable, which includes LANGUAGE set to "C".
    if (out.empty())
        if (const char* lang = std::getenv("LANG"); lang && *lang) add(lang);
    if (out.empty()) out.push_back("en");
    return out;
}

const DeviceProfile& Device::profile() { return Env::current().profile; }

Rect Device::screenBounds() {
    const DeviceProfile& p = profile();
    return Rect(0, 0, p.screen.width, p.screen.height);
}

double Device::screenScale() { return profile().scale; }
Idiom Device::userInterfaceIdiom() { return profile().idiom; }
bool Device::isPad() { return profile().idiom == Idiom::Pad; }

Env::Env() : queueMode(QueueMode::Threaded) {}

Env& Env::current() {
    // Made on first use and not destroyed, so the reference stays good while other statics are
    // torn down at exit.
    static Env* env = new Env();
    return *env;
}

namespace {
std::mutex g_singletonMutex;
// Callers hold g_singletonMutex while they use the list.
std::vector<std::pair<std::string, std::function<void()>>>& Singletons() {
    static auto* list = new std::vector<std::pair<std::string, std::function<void()>>>();
    return *list;
}
}  // namespace

void SingletonRegistry::add(std::string name, std::function<void()> reset) {
    std::lock_guard<std::mutex> hold(g_singletonMutex);
    // The first reset under a name stays; a later one with the same name is dropped.
    for (auto& entry : Singletons())
        if (entry.first == name) return;
    Singletons().emplace_back(std::move(name), std::move(reset));
}

void SingletonRegistry::resetAll() {
    std::vector<std::pair<std::string, std::function<void()>>> list;
    {
        std::lock_guard<std::mutex> hold(g_singletonMutex);
        // The resets run on a copy, outside the lock: one that called add() would otherwise lock
        // the same non-recursive mutex twice. The entries stay registered, so the next call runs
        // them again.
        list = Singletons();
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) it->second();
}

}  // namespace plat
