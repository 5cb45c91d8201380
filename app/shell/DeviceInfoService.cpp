// Device facts from the platform's device profile.
#include "shell/DeviceInfoService.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/Device.h"
#include "core/Files.h"
#include "core/Value.h"
#include "shared/StorageRoots.h"
#include "shell/Digest.h"

namespace app::shell {

namespace {

// Reads the device's facts from the platform anew on each call, keeping no state, and looks fixed
// texts up in a constant table. The screen height tests share one comparison with a small
// tolerance, since heights are floating-point points. The screen size goes from points through a
// clamping conversion to decimal text, and the version is put together from two entries of the
// application bundle.
bool HeightIs(double points) {
    return std::fabs(plat::Device::screenBounds().size.height - points) < 0.0001;
}

// A size in pixels as a 32-bit integer, truncated toward zero; sizes beyond
// the range are clamped rather than left undefined.
int32_t Pixels(double points, double scale) {
    // For example, 360.5 points at scale 3 give 1081.5, which becomes 1081.
    double pixels = std::trunc(points * scale);
    // Only NaN differs from itself. It would slip past both range checks below, and converting it
    // to an integer is undefined.
    if (!(pixels == pixels)) return 0;
    if (pixels >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (pixels <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(pixels);
}

std::string IntText(int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room. It writes no terminator, hence the end pointer below.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string InfoText(const plat::Bundle& bundle, const char* key) {
    plat::Value value = bundle.infoValue(key);
    return value.isNull() ? std::string() : value.toUtf8();
}

}  // namespace

std::string_view DeviceInfoService::Text(FixedText which) {
    // Entries must stand in the order of FixedText. The assertion below compares only the counts,
    // so two swapped entries would still compile and answer the wrong key.
    static constexpr std::string_view kTexts[] = {
        "page", "percent", "catalogInfo", "totalNumber", "currentPageNumber", "flowScale", "para", "elem",
        "xpos", "ypos", "chapter", "hasBookMark", "PageDatas", "startOffset",
        "bookMark", "pageNo", "paraIndex", "elemIndex", "title", "date", "isReflow",
        "title", "hasChild", "children", "tag",
        "author", "publisher", "number",
        "searchResultsArray", "isEnd", "contentText",
        "Lectra", "Documents", "Caches", "Resources/Fonts/Reading", "lectra-app:///Web/library.html",
    };
    static_assert(std::size(kTexts) == static_cast<size_t>(FixedText::Count));
    auto index = static_cast<size_t>(which);
    // A negative value became a huge index in the unsigned cast, so this one comparison rejects it
    // along with Count and anything above.
    return index < std::size(kTexts) ? kTexts[index] : std::string_view();
}

bool DeviceInfoService::IsTablet() { return plat::Device::userInterfaceIdiom() == plat::Idiom::Pad; }

bool DeviceInfoService::IsScreenHeight568() { return HeightIs(568); }
bool DeviceInfoService::IsScreenHeight667() { return HeightIs(667); }
bool DeviceInfoService::IsScreenHeight736() { return HeightIs(736); }
bool DeviceInfoService::IsScreenHeight1366() { return HeightIs(1366); }

std::string DeviceInfoService::DeviceId() {
    // The same root path gives the same 16 digits; a changed path gives a new identifier.
    return HexDigest(plat::Sandbox::current().root());
}

std::string DeviceInfoService::SystemText() {
    const plat::DeviceProfile& profile = plat::Device::profile();
    return profile.platformName + " " + profile.systemVersion;
}

std::string DeviceInfoService::ScreenPixels() {
    plat::Size size = plat::Device::screenBounds().size;
    double scale = plat::Device::screenScale();
    return IntText(Pixels(size.width, scale)) + "x" + IntText(Pixels(size.height, scale));
}

std::string DeviceInfoService::AppVersionText() {
    std::string version;
    std::string build;
    // Without the bundle both texts stay empty and the answer is " ()".
    if (auto bundle = plat::Bundle::named(StorageRoots::BundleName)) {
        version = InfoText(*bundle, "CFBundleShortVersionString");
        build = InfoText(*bundle, "CFBundleVersion");
    }
    return version + " (" + build + ")";
}

}  // namespace app::shell
