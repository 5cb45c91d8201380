// The background of a row of a grouped list: a flat fill with a one-point
// border, its corners rounded by the row's place in its group. Positions:
// 0 a group of one (all corners rounded), 1 the first row (top corners),
// 2 the last row (bottom corners), 3 a middle row (square); rows 2 and 3
// start one point above their bounds, so the row above's bottom border is
// the only line between them. -1 (a row in edit mode) and any other value
// draw nothing.
#pragma once

#include <cstdint>

#include "ui/Draw.h"
#include "ui/View.h"

// The corner radius of the rounded rows.
inline constexpr double kCMKGroupedRowCornerRadius = 10;

// The top edge of a row's outline at `position`: one point above the bounds
// for the last and middle rows.
double CMKGroupedRowTop(plat::Rect bounds, int32_t position);

// Begins a new path in `gc` with the closed outline of a row at `position`
// within `bounds` (corners of radius 10 drawn as arcs tangent to the
// edges). False, with no path begun, for a position outside 0 to 3. The
// settings lists' row background draws the same outline.
bool CMKAddGroupedRowOutline(plat::Gc& gc, plat::Rect bounds, int32_t position);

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
