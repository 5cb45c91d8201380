// Drawing a settings-style row background.
#include "search/UACellBackgroundView.h"

#include "orvelkit/GroupedRowOutline.h"

namespace app::search {

plat::Color UACellBackgroundView::rowFillColor() { return plat::Color::rgba(249 / 255.0, 245 / 255.0, 240 / 255.0, 1); }

plat::Color UACellBackgroundView::selectedRowFillColor() {
    return plat::Color::rgba(236 / 255.0, 227 / 255.0, 215 / 255.0, 0.6);
}

// Kept in single precision, as the border has always been drawn.
plat::Color UACellBackgroundView::rowBorderColor() {
    return plat::Color::rgba(static_cast<double>(0.69f), static_cast<double>(0.58f), static_cast<double>(0.49f), 1);
}

UACellBackgroundView::UACellBackgroundView() : UACellBackgroundView(plat::Rect()) {}

UACellBackgroundView::UACellBackgroundView(plat::Rect frame) : plat::View(frame) { setOpaque(false); }

void UACellBackgroundView::setPosition(int32_t position) {
    if (position == m_position) return;
    m_position = position;
    setNeedsDisplay();
}

void UACellBackgroundView::drawRect(plat::Rect) {
    if (m_position == -1) return;
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    if (!gc) return;
    const plat::Rect b = bounds();
    const plat::Color fill = m_isSelectBackgroundView ? selectedRowFillColor() : rowFillColor();
    const double lineWidth = m_isSelectBackgroundView ? 0 : 1;
    gc->setStrokeColor(rowBorderColor());
    gc->setLineWidth(lineWidth);
    gc->setShouldAntialias(true);
    if (m_position < 0 || m_position > 3) return;

    const double top = CMKGroupedRowTop(b, m_position);
    gc->saveGState();
    CMKAddGroupedRowOutline(*gc, b, m_position);
    gc->clip();
    // Two equal stops: the fill is flat.
    gc->drawLinearGradient({{0, fill}, {1, fill}}, plat::Point{b.minX(), top}, plat::Point{b.minX(), b.maxY()}, 0);
    // Stroked inside the clip, so only the inner half of the border shows.
    if (lineWidth > 0) {
        CMKAddGroupedRowOutline(*gc, b, m_position);
        gc->strokePath();
    }
    gc->restoreGState();
}

}  // namespace app::search
