// The background of a row of a grouped, settings-style list: a flat fill
// with a one-point border, its corners rounded by the row's place in its
// group. Positions: 0 a group of one (all corners rounded), 1 the first row
// (top corners), 2 the last row (bottom corners), 3 a middle row (square);
// rows 2 and 3 start one point higher, so the row above's bottom border is
// the only line between them. -1 and any other value draw nothing.
#pragma once

#include <cstdint>

#include "ui/Draw.h"
#include "ui/View.h"

namespace app::search {

class UACellBackgroundView : public plat::View {
public:
    static constexpr double kCornerRadius = 10;
    static plat::Color rowFillColor();
    static plat::Color selectedRowFillColor();
    static plat::Color rowBorderColor();

    UACellBackgroundView();
    explicit UACellBackgroundView(plat::Rect frame);

    int32_t position() const { return m_position; }
    // Redraws only when the position changes.
    void setPosition(int32_t position);
    bool isSelectBackgroundView() const { return m_isSelectBackgroundView; }
    // A plain store: the owner sets it before the first drawing or redraws.
    void setIsSelectBackgroundView(bool selected) { m_isSelectBackgroundView = selected; }

    void drawRect(plat::Rect rect) override;

private:
    int32_t m_position = 0;
    bool m_isSelectBackgroundView = false;
};

}  // namespace app::search
