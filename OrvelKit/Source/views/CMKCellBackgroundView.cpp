// Drawing a grouped list's row background.
#include "views/CMKCellBackgroundView.h"

// Gives the outline and the start of the fill the same top edge. With bounds starting at 0,
// positions 0 and 1 give 0, positions 2 and 3 give -1.
double CMKGroupedRowTop(plat::Rect bounds, int32_t position) {
    return position <= 1 ? bounds.minY() : bounds.minY() - 1;
}

bool CMKAddGroupedRowOutline(plat::Gc& gc, plat::Rect bounds, int32_t position) {
    // An unknown position leaves before beginPath, so the context keeps the path it had.
    if (position < 0 || position > 3) return false;
    const double minX = bounds.minX(), midX = bounds.midX(), maxX = bounds.maxX();
    const double midY = bounds.midY(), maxY = bounds.maxY();
    const double top = CMKGroupedRowTop(bounds, position);
    const double r = kCMKGroupedRowCornerRadius;
    gc.beginPath();
    switch (position) {
    // Starts halfway up the left side, on a straight stretch, so that all four corners can be
    // arcs. Each arc call also draws the straight line up to where its curve begins.
    case 0:
        gc.moveToPoint(minX, midY);
        gc.addArcToPoint(minX, top, midX, top, r);
        gc.addArcToPoint(maxX, top, maxX, midY, r);
        gc.addArcToPoint(maxX, maxY, midX, maxY, r);
        gc.addArcToPoint(minX, maxY, minX, midY, r);
        break;
    // Starts at the square bottom left corner, rounds the two top corners and comes back along the
    // bottom.
    case 1:
        gc.moveToPoint(minX, maxY);
        gc.addArcToPoint(minX, top, midX, top, r);
        gc.addArcToPoint(maxX, top, maxX, maxY, r);
        gc.addLineToPoint(maxX, maxY);
        gc.addLineToPoint(minX, maxY);
        break;
    // The mirror of the first row: down the left side, round the two bottom corners, up to the
    // square top.
    case 2:
        gc.moveToPoint(minX, top);
        gc.addArcToPoint(minX, maxY, midX, maxY, r);
        gc.addArcToPoint(maxX, maxY, maxX, top, r);
        gc.addLineToPoint(maxX, top);
        gc.addLineToPoint(minX, top);
        break;
    default:
        gc.moveToPoint(minX, top);
        gc.addLineToPoint(maxX, top);
        gc.addLineToPoint(maxX, maxY);
        gc.addLineToPoint(minX, maxY);
        gc.addLineToPoint(minX, top);
        break;
    }
    gc.closePath();
    return true;
}

plat::Color CMKCellBackgroundView::fillColor() { return plat::Color::rgba(249 / 255.0, 245 / 255.0, 240 / 255.0, 1); }

plat::Color CMKCellBackgroundView::selectedFillColor() {
    return plat::Color::rgba(236 / 255.0, 227 / 255.0, 215 / 255.0, 0.6);
}

plat::Color CMKCellBackgroundView::borderColor() {
    return plat::Color::rgba(static_cast<double>(0.69f), static_cast<double>(0.58f), static_cast<double>(0.49f), 1);
}

// Not opaque, because the areas outside the rounded corners are left undrawn and whatever lies
// behind the row must show there.
CMKCellBackgroundView::CMKCellBackgroundView(plat::Rect frame) : plat::View(frame) { setOpaque(false); }

void CMKCellBackgroundView::setPosition(int32_t position) {
    // A new view starts at position 0, so setting 0 on it requests nothing.
    if (position == position_) return;
    position_ = position;
    setNeedsDisplay();
}

void CMKCellBackgroundView::drawRect(plat::Rect) {
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    if (!gc || position_ < 0 || position_ > 3) return;
    const plat::Rect b = bounds();
    const plat::Color fill = isSelectedBackgroundView_ ? selectedFillColor() : fillColor();
    const double top = CMKGroupedRowTop(b, position_);
    gc->setStrokeColor(borderColor());
    gc->setLineWidth(1);
    gc->setShouldAntialias(true);
    // The clip set below would limit later drawing in this context, so the state is saved here and
    // restored at the end.
    gc->saveGState();
    CMKAddGroupedRowOutline(*gc, b, position_);
    // Clipping uses up the current path, as in Core Graphics, which is why the outline is built a
    // second time for the stroke.
    gc->clip();
    // Two equal stops: the fill is flat.
    gc->drawLinearGradient({{0, fill}, {1, fill}}, plat::Point{b.minX(), top}, plat::Point{b.minX(), b.maxY()}, 0);
    // Stroked inside the clip, so only the inner half of the border shows.
    CMKAddGroupedRowOutline(*gc, b, position_);
    gc->strokePath();
    gc->restoreGState();
}
