// The search screen's status row while a step runs: the searching text goes
// into the cell's standard text label; an information label and an activity
// indicator are in place for the row but left empty and still.
#pragma once

#include <memory>
#include <string>

#include "search/PublicSettingsCell.h"
#include "ui/Controls.h"

namespace app::search {

class SearchingCell : public PublicSettingsCell {
public:
    static constexpr char kReuseIdentifier[] = "SearchingCell";

    SearchingCell(plat::TableViewCellStyle style, std::string reuseIdentifier);

    plat::Label* infoLabel() const { return m_infoLabel.get(); }
    plat::ActivityIndicatorView* activityView() const { return m_activityView.get(); }

private:
    std::shared_ptr<plat::Label> m_infoLabel;
    std::shared_ptr<plat::ActivityIndicatorView> m_activityView;
};

}  // namespace app::search
