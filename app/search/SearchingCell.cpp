// The status row's cell while a step runs.
#include "search/SearchingCell.h"

namespace app::search {

SearchingCell::SearchingCell(plat::TableViewCellStyle style, std::string reuseIdentifier)
    : PublicSettingsCell(style, std::move(reuseIdentifier)),
      m_infoLabel(std::make_shared<plat::Label>(plat::Rect(56, 6, 244, 29))),
      m_activityView(std::make_shared<plat::ActivityIndicatorView>(plat::Rect(20, 15, 20, 20))) {
    m_infoLabel->setFont(plat::Font::boldSystemFontOfSize(15));
    m_infoLabel->setTextColor(brownTextColor());
    m_infoLabel->setBackgroundColor(plat::Color::clear());
    m_activityView->setColor(plat::Color::whiteColor());
    contentView()->addSubview(m_infoLabel);
    contentView()->addSubview(m_activityView);
}

}  // namespace app::search
