// A row of the transfer screen's status table: an information text on the
// left (what happened, to which file) and a short status text on the right.
// The cell only builds and lays out its two labels; the screen fills in
// their texts and colours and sets the row heights (22 points on the phone,
// 44 on the tablet).
//
// The frames are fixed when the cell is made, from the device's idiom and
// the first preferred language:
//   phone, "ja..."   info (10, 0, W-150, 22)  status (W-140, 0, 110, 22)
//   phone, other     info (10, 0, W-100, 22)  status (W-90, 0, 60, 22)
//   tablet, "en..."  info (10, 0, 380, 44)    status (390, 0, 120, 44)
//   tablet, other    info (10, 0, 400, 44)    status (410, 0, 100, 44)
// where W is the screen's portrait width (its shorter side), so a cell made
// in landscape is laid out as in portrait. Phone status labels are aligned
// right; tablet ones keep the label's default. Both labels are subviews of
// the cell itself, not of its content view, and do not follow later changes
// of the cell's size. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "ui/Controls.h"

namespace ferrylink {

class StatusCell : public plat::TableViewCell {
public:
    // The screen passes the default style and no reuse identifier, and makes
    // a new cell for every row.
    static std::shared_ptr<StatusCell> initWithStyleReuseIdentifier(plat::TableViewCellStyle style,
                                                                    std::string reuseIdentifier);
    StatusCell(plat::TableViewCellStyle style, std::string reuseIdentifier);

    // The labels. Setting one keeps the new label; it does not move it into
    // the cell's view tree.
    const std::shared_ptr<plat::Label>& _infoText() const { return infoText_; }
    void set_infoText(std::shared_ptr<plat::Label> label) { infoText_ = std::move(label); }
    const std::shared_ptr<plat::Label>& _statusText() const { return statusText_; }
    void set_statusText(std::shared_ptr<plat::Label> label) { statusText_ = std::move(label); }

private:
    std::shared_ptr<plat::Label> infoText_;
    std::shared_ptr<plat::Label> statusText_;
};

}  // namespace ferrylink
