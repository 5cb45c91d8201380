// The main screen's scale and bounds from the device profile.
#include "shared/CMKScreen.h"

#include <cmath>

#include "core/Device.h"

double CMKMainScreenScale() {
    double scale = plat::Device::screenScale();
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

plat::Rect CMKMainScreenBounds() { return plat::Device::screenBounds(); }
