/*
 * Reads a view argument into a size and a scale, and makes such a view the current device profile.
 * The profile is shared state in plat::Env, so lectra-engine sets it before the kits start and the
 * page size is read.
 */
#include "EngineKits.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "core/Device.h"
#include "core/Env.h"

namespace lectraengine {

bool ParseView(const std::string& text, plat::Size* view, double* scale) {
    const size_t x = text.find('x'), at = text.find('@');
    if (x == std::string::npos || at == std::string::npos || at < x) return false;
    // Each piece must be consumed whole: "375x667@2" passes, "375x667@2x" does not. On failure the
    // outputs may already be partly written.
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

}  // namespace lectraengine
