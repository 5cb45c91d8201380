// Drawing a settings-style row background.
#include "search/UACellBackgroundView.h"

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
    const double minX = b.minX(), midX = b.midX(), maxX = b.maxX();
    const double minY = b.minY(), midY = b.midY(), maxY = b.maxY();
    const plat::Color fill = m_isSelectBackgroundView ? selectedRowFillColor() : rowFillColor();
    const double lineWidth = m_isSelectBackgroundView ? 0 : 1;
    gc->setStrokeColor(rowBorderColor());
    gc->setLineWidth(lineWidth);
    gc->setShouldAntialias(true);
    if (m_position < 0 || m_position > 3) return;

    const double top = m_position <= 1 ? minY : minY - 1;
    const double r = kCornerRadius;
    auto outline = [&] {
        gc->beginPath();
        switch (m_position) {
        case 0:
            gc->moveToPoint(minX, midY);
            gc->addArcToPoint(minX, top, midX, top, r);
            gc->addArcToPoint(maxX, top, maxX, midY, r);
            gc->addArcToPoint(maxX, maxY, midX, maxY, r);
            gc->addArcToPoint(minX, maxY, minX, midY, r);
            break;
        case 1:
            gc->moveToPoint(minX, maxY);
            gc->addArcToPoint(minX, top, midX, top, r);
            gc->addArcToPoint(maxX, top, maxX, maxY, r);
            gc->addLineToPoint(maxX, maxY);
            gc->addLineToPoint(minX, maxY);
            break;
        case 2:
            gc->moveToPoint(minX, top);
            gc->addArcToPoint(minX, maxY, midX, maxY, r);
            gc->addArcToPoint(maxX, maxY, maxX, top, r);
            gc->addLineToPoint(maxX, top);
            gc->addLineToPoint(minX, top);
            break;
        default:
            gc->moveToPoint(minX, top);
            gc->addLineToPoint(maxX, top);
            gc->addLineToPoint(maxX, maxY);
            gc->addLineToPoint(minX, maxY);
            gc->addLineToPoint(minX, top);
            break;
        }
        gc->closePath();
    };

    gc->saveGState();
    outline();
    gc->clip();
    // Two equal stops: the fill is flat.
    gc->drawLinearGradient({{0, fill}, {1, fill}}, plat::Point{minX, top}, plat::Point{minX, maxY}, 0);
    // Stroked inside the clip, so only the inner half of the border shows.
    if (lineWidth > 0) {
        outline();
        gc->strokePath();
    }
    gc->restoreGState();
}

}  // namespace app::search
