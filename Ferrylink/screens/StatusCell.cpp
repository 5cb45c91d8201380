// The status table's row: two labels laid out once, by device and language.
#include "StatusCell.h"

#include <algorithm>

#include "core/Device.h"
#include "ui/Draw.h"

namespace ferrylink {

namespace {

struct StatusCellLayout {
    plat::Rect info;
    plat::Rect status;
    double fontSize;
    bool alignStatusRight;
};

StatusCellLayout LayoutFor(const plat::DeviceProfile& device) {
    const std::string language = device.languages.empty() ? std::string() : device.languages.front();
    if (device.idiom == plat::Idiom::Pad) {
        if (language.starts_with("en")) return {plat::Rect(10, 0, 380, 44), plat::Rect(390, 0, 120, 44), 17, false};
        return {plat::Rect(10, 0, 400, 44), plat::Rect(410, 0, 100, 44), 17, false};
    }
    // The portrait width: the shorter side, whichever way the screen is held.
    const double width = std::min(device.screen.width, device.screen.height);
    // The two labels end 30 points before the screen's right edge; the
    // status column is wider for Japanese.
    const double statusWidth = language.starts_with("ja") ? 110 : 60;
    const double infoWidth = width - 40 - statusWidth;
    return {plat::Rect(10, 0, infoWidth, 22), plat::Rect(10 + infoWidth, 0, statusWidth, 22), 12, true};
}

std::shared_ptr<plat::Label> MakeStatusLabel(plat::Rect frame, double fontSize) {
    auto label = std::make_shared<plat::Label>(frame);
    label->setFont(plat::Font::boldSystemFontOfSize(fontSize));
    label->setText(plat::Str());
    label->setTextColor(plat::Color::blackColor());
    label->setBackgroundColor(plat::Color::clear());
    return label;
}

}  // namespace

std::shared_ptr<StatusCell> StatusCell::initWithStyleReuseIdentifier(plat::TableViewCellStyle style,
                                                                     std::string reuseIdentifier) {
    return std::make_shared<StatusCell>(style, std::move(reuseIdentifier));
}

StatusCell::StatusCell(plat::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::TableViewCell(style, std::move(reuseIdentifier)) {
    contentView()->setBackgroundColor(plat::Color::clear());
    const StatusCellLayout layout = LayoutFor(plat::Device::profile());
    infoText_ = MakeStatusLabel(layout.info, layout.fontSize);
    statusText_ = MakeStatusLabel(layout.status, layout.fontSize);
    if (layout.alignStatusRight) statusText_->setTextAlignment(plat::TextAlignment::Right);
    addSubview(infoText_);
    addSubview(statusText_);
}

}  // namespace ferrylink
