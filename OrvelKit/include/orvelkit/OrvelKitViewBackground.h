// OrvelKitViewBackground: the page background a host hands the SDK
// (OrvelKitSetting::setBackground): night mode, whether the background
// image is stretched over the page (else tiled), the background image, the
// background colour and the text colour. A colour wins over an image when
// both are set. Empty members clear the setting they stand for.
#pragma once

#include <memory>
#include <optional>

#include "core/Runtime.h"
#include "ui/Draw.h"

class OrvelKitViewBackground : public plat::Object {
public:
    bool isNightMode() const { return isNightMode_; }
    void setIsNightMode(bool nightMode) { isNightMode_ = nightMode; }
    bool isStretch() const { return isStretch_; }
    void setIsStretch(bool stretch) { isStretch_ = stretch; }
    const std::shared_ptr<const plat::Image>& bacgroundImage() const { return bacgroundImage_; }
    void setBacgroundImage(std::shared_ptr<const plat::Image> image) { bacgroundImage_ = std::move(image); }
    const std::optional<plat::Color>& bacgroundColor() const { return bacgroundColor_; }
    void setBacgroundColor(std::optional<plat::Color> color) { bacgroundColor_ = std::move(color); }
    const std::optional<plat::Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<plat::Color> color) { textColor_ = std::move(color); }

private:
    bool isNightMode_ = false;
    bool isStretch_ = false;
    std::shared_ptr<const plat::Image> bacgroundImage_;
    std::optional<plat::Color> bacgroundColor_;
    std::optional<plat::Color> textColor_;
};
