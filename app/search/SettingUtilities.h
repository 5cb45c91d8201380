// The settings-style interface factory the application's list screens share:
// backgrounds built from the "SearchResources" pictures, the brown and white
// navigation buttons and the title label, each made new on every call and
// kept by the caller's view tree; and a lock flag the application keeps for
// its settings screens. One shared instance per process, used on the main
// thread.
#pragma once

#include <atomic>
#include <memory>

#include "core/Geometry.h"
#include "core/Value.h"
#include "ui/Controls.h"

namespace app::search {

class SettingUtilities {
public:
    // The tag of the title strip in the phone backgrounds.
    static constexpr int64_t kTitleStripTag = 200;

    static SettingUtilities& sharedInstance();

    void setSettingViewStatus(bool locked) { m_isLocked = locked; }
    bool isSettingViewLocked() const { return m_isLocked; }

    std::shared_ptr<plat::View> getBackgroundImageViewForiPhone(double height) const;
    std::shared_ptr<plat::View> getBackgroundImageView() const;
    std::shared_ptr<plat::View> getColorWheelBackgroundImageViewForiPhone(double height) const;
    std::shared_ptr<plat::View> getColorWheelBackgroundImageView() const;
    std::shared_ptr<plat::View> getCatalogBackgroundImageViewForiPhone(plat::Size size) const;
    std::shared_ptr<plat::View> getCatalogBackgroundImageView() const;
    std::shared_ptr<plat::Button> getSettingButton() const;
    std::shared_ptr<plat::Button> getBackButton() const;
    std::shared_ptr<plat::Button> getSettingDoneButton() const;
    std::shared_ptr<plat::Button> getButtonWithTitle(const plat::Str& title) const;
    std::shared_ptr<plat::Label> getSettingTitleLabel() const;
    std::shared_ptr<plat::View> getGeneralSettingBackgroundImageView() const;

    // The main screen's shorter and longer side, in points.
    static double portraitWidth();
    static double portraitHeight();

private:
    SettingUtilities() = default;
    std::atomic<bool> m_isLocked{false};
};

}  // namespace app::search
