// The settings-style list cell the search screen and the application's
// lists share: a row background and a selected background that the owner
// places in their group, brown bold texts on a clear ground, and a custom
// accessory picture in place of the standard accessories.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "search/UACellBackgroundView.h"
#include "ui/Controls.h"

namespace app::search {

class PublicSettingsCell : public plat::TableViewCell {
public:
    static plat::Color brownTextColor();
    static plat::Color lightBrownTextColor();

    PublicSettingsCell(plat::TableViewCellStyle style, std::string reuseIdentifier);

    // The two backgrounds installed at creation (position 0, normal variant).
    UACellBackgroundView* backgroundCellView() const { return m_backgroundCell.get(); }
    UACellBackgroundView* selectedBackgroundCellView() const { return m_selectedBackgroundCell.get(); }

    // Always installs a custom accessory view: the chevron for a disclosure
    // indicator (1), the check mark for a check mark (3), an empty view with
    // a zero frame for any other type.
    void setAccssoryView(int64_t accessoryType);

private:
    std::shared_ptr<UACellBackgroundView> m_backgroundCell, m_selectedBackgroundCell;
};

}  // namespace app::search
