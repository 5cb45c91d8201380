// The background of a row of a grouped list: a flat fill with a one-point
// border, its corners rounded by the row's place in its group. Positions:
// 0 a group of one (all corners rounded), 1 the first row (top corners),
// 2 the last row (bottom corners), 3 a middle row (square); rows 2 and 3
// start one point above their bounds, so the row above's bottom border is
// the only line between them. -1 (a row in edit mode) and any other value
// draw nothing.
#pragma once

#include <cstdint>

#include "orvelkit/GroupedRowOutline.h"
#include "ui/Draw.h"
#include "ui/View.h"

class CMKCellBackgroundView : public plat::View {
public:
    static plat::Color fillColor();
    static plat::Color selectedFillColor();
    // Kept in single precision, as the border has always been drawn.
    static plat::Color borderColor();

    explicit CMKCellBackgroundView(plat::Rect frame = plat::Rect());

    int32_t position() const { return position_; }
    // Redraws only when the position changes.
    void setPosition(int32_t position);
    bool isSelectedBackgroundView() const { return isSelectedBackgroundView_; }
    // Chooses the fill; the owner sets it before the first drawing.
    void setIsSelectedBackgroundView(bool selected) { isSelectedBackgroundView_ = selected; }

    // The outline clipped, filled and stroked 1 wide in both variants.
    void drawRect(plat::Rect rect) override;

private:
    int32_t position_ = 0;
    bool isSelectedBackgroundView_ = false;
};
