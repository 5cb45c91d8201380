// Facts about the device the reader runs as, read from the platform's device
// profile: whether it is a tablet, which of the four known screen heights it
// has, and the texts the report log's header carries (device identifier,
// system, screen size in pixels, application version).
#pragma once

#include <string>

#include "shared/PlatformServices.h"

namespace app::shell {

class DeviceInfoService : public DeviceInformationService {
public:
    static bool IsTablet();
    // Whether the screen's height in points lies within 0.0001 of the named
    // height.
    static bool IsScreenHeight568();
    static bool IsScreenHeight667();
    static bool IsScreenHeight736();
    static bool IsScreenHeight1366();
    // A stable identifier of this installation: a digest of the sandbox's
    // root, so that no hardware identifier leaves the machine.
    static std::string DeviceId();
    // "<platform> <system version>".
    static std::string SystemText();
    // "<width>x<height>" in pixels, each the size in points times the scale
    // truncated toward zero.
    static std::string ScreenPixels();
    // "<version> (<build>)" from the application bundle's information; a
    // missing value is the empty text.
    static std::string AppVersionText();

    // The report log's header texts, in the order above.
    std::string DeviceText1() override { return DeviceId(); }
    std::string DeviceText2() override { return SystemText(); }
    std::string DeviceText3() override { return ScreenPixels(); }
    std::string DeviceText4() override { return AppVersionText(); }
};

}  // namespace app::shell
