/*
 * Renders an enlarged piece of the superview into a small round view and keeps that view and its
 * glass image above a given point. The stored touch point picks what lands in the loupe's middle
 * when it draws. The glass draws nothing of the page; it only carries its image and position.
 */
#include "views/MagnifyView.h"

#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace {

// Set while a loupe draws its superview.
bool g_magnifyDrawing = false;

}  // namespace

MagnifyView::MagnifyView(plat::Rect) : plat::View(plat::Rect(0, 0, kSide, kSide)) {
    layer().setCornerRadius(kSide);
    layer().setMasksToBounds(true);
}

void MagnifyView::setTouchPoint(plat::Point point) {
    touchPoint_ = point;
    // At height 57 a point at y 200 gives a centre at 131.5 and a bottom edge at 160.
    setCenter(plat::Point(point.x, point.y - (bounds().size.height / 2 + kLift)));
}

void MagnifyView::drawRect(plat::Rect) {
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    plat::View* source = superview();
    if (!gc || !source || g_magnifyDrawing) return;
    const plat::Size size = bounds().size;
    gc->setLineWidth(1);
    gc->strokeRect(plat::Rect(4, 4, size.width - 8, size.height - 8));
    gc->saveGState();
    // The three transforms bring the touch point to the loupe's centre: content 10 points right of
    // it lands 15 points right of the centre.
    gc->translateCTM(size.width / 2, size.height / 2);
    gc->scaleCTM(kScale, kScale);
    gc->translateCTM(-touchPoint_.x, -touchPoint_.y);
    // The page without the loupe and the glass over it.
    std::vector<plat::View*> hidden;
    for (const auto& sibling : source->subviews()) {
        // A view that was already hidden is not recorded, so it stays hidden afterwards.
        if ((sibling.get() == this || sibling->tag() == MagnifyGlass::kTag) && !sibling->isHidden()) {
            sibling->setHidden(true);
            hidden.push_back(sibling.get());
        }
    }
    g_magnifyDrawing = true;
    source->layer().renderInContext(*gc);
    g_magnifyDrawing = false;
    for (plat::View* view : hidden) view->setHidden(false);
    gc->restoreGState();
}

MagnifyGlass::MagnifyGlass(plat::Rect) : plat::ImageView(plat::Rect(0, 0, kSide, kSide)) {
    layer().setCornerRadius(kSide);
    layer().setMasksToBounds(true);
    const plat::Str path = CMKSettingData::sharedSetting()->selectMagicGlassImagePath();
    if (!path.empty()) setImage(plat::Image::fromFile(plat::str::toUtf8(path)));
}

void MagnifyGlass::setTouchPoint(plat::Point point) {
    touchPoint_ = point;
    setCenter(plat::Point(point.x, point.y - kLift));
}
