// The device the reader runs as: screen size in points and scale, idiom,
// system version, machine string, platform and device names, and the
// preferred languages. The program picks a profile; tests pin one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace plat {

enum class Idiom : int64_t { Phone = 0, Pad = 1 };

struct DeviceProfile {
    std::string name;           // "tablet", "phone-667", ...
    Size screen;                // points, portrait
    double scale = 2;
    Idiom idiom = Idiom::Pad;
    std::string systemVersion;  // "10.3"
    std::string machine;        // hardware model string
    std::string platformName;
    std::string deviceName;     // the annotation author
    std::vector<std::string> languages;

    static DeviceProfile tablet();      // 768 x 1024 @2
    static DeviceProfile tablet1366();  // 1024 x 1366 @2
    static DeviceProfile phone568();    // 320 x 568 @2
    static DeviceProfile phone667();    // 375 x 667 @2
    static DeviceProfile phone736();    // 414 x 736 @3
    static DeviceProfile phone812();    // 375 x 812 @3
    // By name ("tablet", "tablet-1366", "phone-568", ...); tablet when unknown.
    static DeviceProfile named(const std::string& name);
};

// The platform name every profile carries unless a program sets another.
extern const char* const kDefaultPlatformName;

// Languages from LANGUAGE, then LANG: "zh_CN" → "zh-Hans", "zh_TW" and
// "zh_HK" → "zh-Hant", "de_DE.UTF-8" → "de"; "en" when none is set.
std::vector<std::string> LanguagesFromEnvironment();

// The current profile (from Env) and its derived facts.
class Device {
public:
    static const DeviceProfile& profile();
    static Rect screenBounds();
    static double screenScale();
    static Idiom userInterfaceIdiom();
    static bool isPad();
};

}  // namespace plat
