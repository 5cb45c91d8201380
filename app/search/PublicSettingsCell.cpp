// The settings-style list cell.
#include "search/PublicSettingsCell.h"

#include "search/SearchResources.h"

namespace app::search {

// The channels run from 0 to 1, so the divisor must stay a floating 255.0: 122 / 255.0 is about
// 0.478, while an integer division would give 0 for each channel here.
plat::Color PublicSettingsCell::brownTextColor() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0, 1); }

plat::Color PublicSettingsCell::lightBrownTextColor() {
    return plat::Color::rgba(174 / 255.0, 133 / 255.0, 108 / 255.0, 1);
}

PublicSettingsCell::PublicSettingsCell(plat::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::TableViewCell(style, std::move(reuseIdentifier)),
      m_backgroundCell(std::make_shared<UACellBackgroundView>()),
      m_selectedBackgroundCell(std::make_shared<UACellBackgroundView>()) {
    setBackgroundView(m_backgroundCell);
    setSelectedBackgroundView(m_selectedBackgroundCell);
    // Either label may be absent, so each is styled only when the cell has it. The highlighted
    // colour equals the normal one, which keeps the title brown on a selected row; the detail text
    // goes from light brown to brown.
    if (plat::Label* label = textLabel()) {
        label->setTextColor(brownTextColor());
        label->setHighlightedTextColor(brownTextColor());
        label->setFont(plat::Font::boldSystemFontOfSize(15));
        label->setBackgroundColor(plat::Color::clear());
    }
    if (plat::Label* detail = detailTextLabel()) {
        detail->setTextColor(lightBrownTextColor());
        detail->setFont(plat::Font::boldSystemFontOfSize(14));
        detail->setHighlightedTextColor(brownTextColor());
        detail->setBackgroundColor(plat::Color::clear());
    }
}

// Each call builds a new image view, so a reused cell does not keep its former row's picture. The
// frames are fixed here and do not follow the picture's own size.
void PublicSettingsCell::setAccssoryView(int64_t accessoryType) {
    auto view = std::make_shared<plat::ImageView>();
    setAccessoryView(nullptr);
    if (accessoryType == static_cast<int64_t>(plat::TableViewCellAccessoryType::DisclosureIndicator)) {
        view->setImage(SearchResourceImage("BookView_AccessoryView"));
        view->setFrame(plat::Rect{0, 0, 9, 13});
    } else if (accessoryType == static_cast<int64_t>(plat::TableViewCellAccessoryType::Checkmark)) {
        view->setImage(SearchResourceImage("BookView_CheckMark"));
        view->setFrame(plat::Rect{0, 0, 13, 13});
    }
    setAccessoryView(view);
}

}  // namespace app::search
