/*
 * Draws highlights, underlines, cross-lines and pencil strokes over a page and lets the user
 * change them through a pop-up menu. A tap on a mark leads from touchesEndedWithEvent to
 * showEditTextMenu; the chosen item comes back as an action string to performAction, which opens a
 * further menu, calls the delegate, or changes dataObject_, redraws and reports the update. The
 * data array holds rectangles in the superview's coordinates for the text kinds, but points in the
 * view's own coordinates for a stroke. A pencil view has two phases divided by bDone_: it first
 * collects points, and afterwards touches drag it.
 */
#include "views/AnnotationView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/CMKLocalized.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "core/Assert.h"
#include "core/Device.h"
#include "core/Files.h"
#include "ui/Draw.h"

namespace {

// The menu actions with their title keys.
constexpr const char* kAnnColour = "selectColorMenuItem:";
// Actions are matched by their text. A new one needs a menu item, an entry in
// canPerformActionWithSender and a branch in performAction; without the entry it is refused,
// without the branch it falls through to the base class.
constexpr const char* kAnnLineStyle = "selectLineStyleMenuItem:";
constexpr const char* kAnnLineWidth = "selectLineWidthMenuItem:";
constexpr const char* kAnnShare = "selectShareItem:";
constexpr const char* kAnnDelete = "selectDeleteItem:";
constexpr const char* kAnnBack = "backToEditMenuItem:";

// The code is what selectLineStyle stores in the line object and what AnnDashes later reads, so
// renumbering the table changes how existing lines are drawn.
struct AnnStyleItem {
    const char* action;
    const char* titleKey;
    int32_t code;
};
constexpr AnnStyleItem kAnnStyles[] = {
    {"selectSolidMenuItem:", "STRING_READING_ANNOTATION_TOOL_LINESTYLE_SOLID", 1},
    {"selectDashMenuItem:", "STRING_READING_ANNOTATION_TOOL_LINESTYLE_DASH", 2},
    {"selectDotMenuItem:", "STRING_READING_ANNOTATION_TOOL_LINESTYLE_DOT", 3},
    {"selectDotDashMenuItem:", "STRING_READING_ANNOTATION_TOOL_LINESTYLE_DOTDASH", 4},
};
// The position carries the width: performAction turns index i into i + 1, so the third entry, at
// index 2, sets 3. kAnnWidthKeys must keep the same order, and the loops over both arrays run to a
// fixed 5.
constexpr const char* kAnnWidthActions[] = {"selectOnePixelMenuItem:", "selectTwoPixelMenuItem:",
                                            "selectThreePixelMenuItem:", "selectFourPixelMenuItem:",
                                            "selectFivePixelMenuItem:"};
constexpr const char* kAnnWidthKeys[] = {
    "STRING_READING_ANNOTATION_TOOL_LINEWIDTH_1", "STRING_READING_ANNOTATION_TOOL_LINEWIDTH_2",
    "STRING_READING_ANNOTATION_TOOL_LINEWIDTH_3", "STRING_READING_ANNOTATION_TOOL_LINEWIDTH_4",
    "STRING_READING_ANNOTATION_TOOL_LINEWIDTH_5"};

// The dash pattern of a line style code; none for solid or an unknown code.
std::vector<double> AnnDashes(int32_t style) {
    // Lengths alternate between drawn and blank. Style 4 draws 8, skips 4, draws 2, skips 4 and so
    // repeats every 18 units. An empty list makes the caller leave the context's solid line alone.
    switch (style) {
    case 2: return {8, 4};
    case 3: return {2, 5};
    case 4: return {8, 4, 2, 4};
    default: return {};
    }
}

}  // namespace

// Purple has the same action here and in lineColours, and performAction searches this list first,
// so these numbers also colour a line chosen as purple. Keep the two purple entries equal.
const std::vector<AnnotationView::MenuColour>& AnnotationView::highlightColours() {
    static const std::vector<MenuColour> colours = {
        {"selectYellowItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_YELLOW", 255, 239, 113},
        {"selectGreenItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_GREEN", 185, 233, 78},
        {"selectBlueItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_BLUE", 163, 199, 255},
        {"selectPinkItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_PINK", 255, 181, 200},
        {"selectPurpleItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_PURPLE", 216, 134, 255},
    };
    return colours;
}

// Offered to the kinds other than the highlight. performAction finds a colour by its action alone,
// without looking at the kind, so a colour that differs from the highlight's needs an action of
// its own, as red, green, blue and orange have.
const std::vector<AnnotationView::MenuColour>& AnnotationView::lineColours() {
    static const std::vector<MenuColour> colours = {
        {"selectlineRedItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_RED", 255, 0, 0},
        {"selectlineGreenItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_GREEN", 0, 255, 36},
        {"selectlineBlueItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_BLUE", 0, 96, 255},
        {"selectlineOrangeItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_ORANGE", 255, 114, 0},
        {"selectPurpleItem:", "STRING_READING_ANNOTATION_TOOL_COLOR_PURPLE", 216, 134, 255},
    };
    return colours;
}

AnnotationView::AnnotationView(plat::Rect frame) : plat::View(frame) { setUserInteractionEnabled(true); }

// All four edges count as outside, so a rectangle without width or height holds no point.
bool AnnotationView::isInRectInRect(plat::Point point, plat::Rect rect) {
    return point.x > rect.minX() && point.y > rect.minY() && point.x < rect.maxX() && point.y < rect.maxY();
}

// By default the whole view can be picked. The point is in the view's own coordinates, hence the
// zero origin in place of the frame's. The highlight and underline views narrow this to their text
// rectangles.
bool AnnotationView::isPicked(plat::Point point) {
    return isInRectInRect(point, plat::Rect(plat::Point(), frame().size));
}

int32_t AnnotationView::getObjectType() const { return dataObject_ ? dataObject_->nType() : 0; }

// Converts a width in points, 72 to the inch, by density × width / 72, multiplied by scale_ and,
// on a phone whose screen scale is above 1, by that scale too. The result is never below 1, so a
// zero or negative width also gives 1; selectLineWidth relies on knowing this when it passes a
// difference.
double AnnotationView::lineWidth2Pixel(double width) const {
    const plat::DeviceProfile& device = plat::Device::profile();
    double result;
    if (device.idiom == plat::Idiom::Pad) {
        result = scale_ * kTabletDensity * width / 72;
    } else {
        const double height = CMKMainScreenBounds().size.height;
        // The epsilon is far smaller than the gap between neighbouring doubles near 736, so in
        // effect only a height of exactly 736 takes the first density.
        const double density =
            std::fabs(height - 736) < std::numeric_limits<double>::epsilon() ? kPhone736Density : kPhoneDensity;
        const double screenScale = device.scale;
        result = screenScale > 1 ? scale_ * screenScale * density * width / 72 : scale_ * density * width / 72;
    }
    return result < 1 ? 1 : result;
}

// Gives 1 when there is no object or it is neither a line nor a pencil object; setObjectWidth
// leaves such an object unchanged.
double AnnotationView::objectWidth() const {
    if (auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(dataObject_)) return line->width();
    if (auto pencil = std::dynamic_pointer_cast<CMKAnnPencilObject>(dataObject_)) return pencil->width();
    return 1;
}

void AnnotationView::setObjectWidth(double width) {
    if (auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(dataObject_)) line->setWidth(static_cast<float>(width));
    if (auto pencil = std::dynamic_pointer_cast<CMKAnnPencilObject>(dataObject_))
        pencil->setWidth(static_cast<float>(width));
}

// Moves each rectangle from the superview's coordinates into the view's before testing. With the
// frame at (100, 200), a rectangle at (110, 210) of 50 × 12 becomes (10, 10) of the same size, so
// the point (20, 15) hits it. A point in the gap between two text lines hits nothing, although it
// lies in the frame.
bool AnnotationView::isPickedByRects(plat::Point point) const {
    auto rects = dataObject_ ? dataObject_->dataArray() : nullptr;
    if (!rects) return false;
    const plat::Point origin = frame().origin;
    for (const plat::Value& value : rects->items())
        if (isInRectInRect(point, value.toRect().offsetBy(-origin.x, -origin.y))) return true;
    return false;
}

// Opaque red stands in for an object without a colour; the highlight has its own default in
// drawRect.
plat::Color AnnotationView::strokeColour() const {
    if (dataObject_ && dataObject_->color()) return *dataObject_->color();
    return plat::Color::rgba(1, 0, 0, 1);
}

// ---- Menus ---------------------------------------------------------------------------------------------

std::shared_ptr<plat::Array> AnnotationView::menuRects(bool editOrWidth) const {
    // A stroke's menus other than its style's stand by its frame.
    if (getObjectType() == CMKAnnTypePencil && editOrWidth) {
        // A stroke's data array holds points, which cannot be read as rectangles, so its frame is
        // handed over as the single one.
        auto rects = plat::Array::make();
        rects->push(frame());
        return rects;
    }
    return dataObject_ ? dataObject_->dataArray() : nullptr;
}

// Asks the delegate where the menu may stand and which way its arrow points; without a delegate
// the target is an empty rectangle, the arrow points down and no view is given. The view has to
// become first responder before the menu is shown, because canPerformActionWithSender refuses all
// actions until then and the menu would have no items to offer.
void AnnotationView::showMenu(std::vector<plat::MenuItem> items, bool editOrWidth) {
    auto delegate = annotationDelegate();
    bool down = true;
    const plat::Rect target = delegate ? delegate->getEditMenuRectBDown(menuRects(editOrWidth), &down) : plat::Rect();
    becomeFirstResponder();
    auto& menu = plat::MenuController::sharedMenuController();
    menu.setMenuItems(std::move(items));
    menu.setArrowDirection(down ? plat::MenuArrowDirection::Down : plat::MenuArrowDirection::Up);
    auto view = delegate ? delegate->getShowMenuView() : nullptr;
    menu.setTargetRectInView(target, view.get());
    menu.setMenuVisibleAnimated(true, true);
}

void AnnotationView::showEditTextMenu() {
    PLAT_ASSERT_MAIN();
    auto& menu = plat::MenuController::sharedMenuController();
    // A visible menu makes this call a toggle: the view's own menu is hidden, one belonging to
    // another responder is left alone, and in both cases no new menu opens.
    if (menu.isMenuVisible()) {
        if (isFirstResponder()) menu.setMenuVisibleAnimated(false, false);
        return;
    }
    auto delegate = annotationDelegate();
    const bool share = delegate && delegate->isShowShareMenu();
    const int32_t kind = getObjectType();
    std::vector<plat::MenuItem> items = {{CMKLocalizedString("STRING_READING_ANNOTATION_TOOL_COLOR"), kAnnColour}};
    // Colour comes first and delete last for all kinds. Lines get the style between them, a stroke
    // gets the width and is not offered sharing, and the remaining kinds get sharing alone, if the
    // delegate allows it.
    if (kind == CMKAnnTypeUnderline || kind == CMKAnnTypeDeleteline) {
        items.push_back({CMKLocalizedString("STRING_READING_ANNOTATION_TOOL_LINESTYLE"), kAnnLineStyle});
        if (share) items.push_back({CMKLocalizedString("STRING_READING_ANNOTATION_TOOL_SHARE"), kAnnShare});
    } else if (kind == CMKAnnTypePencil) {
        items.push_back({CMKLocalizedString("STRING_READING_ANNOTATION_TOOL_LINEWIDTH"), kAnnLineWidth});
    } else if (share) {
        items.push_back({CMKLocalizedString("STRING_READING_ANNOTATION_TOOL_SHARE"), kAnnShare});
    }
    items.push_back({CMKLocalizedString("STRING_READING_ANNOTATION_TOOL_DELETE"), kAnnDelete});
    showMenu(std::move(items), true);
}

// The rectangle is not used; showMenu works out the place itself. The first item, "<<", leads back
// to the edit menu.
void AnnotationView::showColorMenu(plat::Rect) {
    auto& menu = plat::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) menu.setMenuVisibleAnimated(false, false);
    std::vector<plat::MenuItem> items = {{u"<<", kAnnBack}};
    for (const MenuColour& colour : getObjectType() == CMKAnnTypeHighlight ? highlightColours() : lineColours())
        items.push_back({CMKLocalizedString(colour.titleKey), colour.action});
    showMenu(std::move(items), true);
}

void AnnotationView::selectColorMenuItem(const plat::Object*) { showColorMenu(frame()); }

void AnnotationView::selectLineStyleMenuItem(const plat::Object*) {
    auto& menu = plat::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) menu.setMenuVisibleAnimated(false, false);
    std::vector<plat::MenuItem> items = {{u"<<", kAnnBack}};
    for (const AnnStyleItem& style : kAnnStyles) items.push_back({CMKLocalizedString(style.titleKey), style.action});
    // The flag changes the place of a stroke's menu alone, and strokes are not offered this item,
    // so lines get their own rectangles here as they do with true.
    showMenu(std::move(items), false);
}

void AnnotationView::selectLineWidthMenuItem(const plat::Object*) {
    auto& menu = plat::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) menu.setMenuVisibleAnimated(false, false);
    std::vector<plat::MenuItem> items = {{u"<<", kAnnBack}};
    for (size_t i = 0; i < 5; ++i) items.push_back({CMKLocalizedString(kAnnWidthKeys[i]), kAnnWidthActions[i]});
    showMenu(std::move(items), true);
}

void AnnotationView::selectShareItem(const plat::Object*) {
    if (auto delegate = annotationDelegate()) delegate->shareMenu(this);
}

void AnnotationView::selectDeleteItem(const plat::Object*) {
    // The delegate may let this view go.
    auto keep = shared_from_this();
    if (auto delegate = annotationDelegate()) delegate->deleteAnnObject(this);
}

void AnnotationView::backToEditMenuItem(const plat::Object*) {
    auto& menu = plat::MenuController::sharedMenuController();
    // Must be hidden first: showEditTextMenu would take a menu still visible as a request to close
    // it and return without opening the edit menu.
    if (menu.isMenuVisible()) menu.setMenuVisibleAnimated(false, false);
    showEditTextMenu();
}

void AnnotationView::selectColor(int red, int green, int blue) {
    // Dividing by 255.0 keeps the fractions: 239 gives about 0.937, where an integer division
    // would give 0. The colour is stored before updateAnnObject, so the delegate sees the new one.
    if (dataObject_) dataObject_->setColor(plat::Color::rgba(red / 255.0, green / 255.0, blue / 255.0, 1));
    setNeedsDisplay();
    if (auto delegate = annotationDelegate()) delegate->updateAnnObject(this);
}

void AnnotationView::selectLineStyle(int32_t style) {
    const int32_t kind = getObjectType();
    // Other kinds keep their object as it is, but the redraw and the delegate's update below still
    // take place.
    if (kind == CMKAnnTypeUnderline || kind == CMKAnnTypeDeleteline)
        if (auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(dataObject_)) line->setStyle(style);
    setNeedsDisplay();
    if (auto delegate = annotationDelegate()) delegate->updateAnnObject(this);
}

void AnnotationView::selectLineWidth(double width) {
    // The frame grows by twice the converted difference, which is at least
    // 1, so also a narrower width grows it.
    const double delta = lineWidth2Pixel(width - objectWidth());
    const plat::Rect at = frame();
    setFrame(plat::Rect(at.origin.x, at.origin.y, at.size.width + 2 * delta, at.size.height + 2 * delta));
    // Stored only now, because the difference above is measured against the old width that
    // objectWidth reads from the same object.
    setObjectWidth(width);
    setNeedsDisplay();
    if (auto delegate = annotationDelegate()) delegate->updateAnnObject(this);
}

// Accepts the actions that performAction handles itself, and only while this view is first
// responder, so a menu raised by another annotation does not reach this one. Both methods must be
// extended together.
bool AnnotationView::canPerformActionWithSender(const std::string& action, const plat::Object*) const {
    if (!isFirstResponder()) return false;
    for (const char* known : {kAnnColour, kAnnLineStyle, kAnnLineWidth, kAnnShare, kAnnDelete, kAnnBack})
        if (action == known) return true;
    for (const auto* list : {&highlightColours(), &lineColours()})
        for (const MenuColour& colour : *list)
            if (action == colour.action) return true;
    for (const AnnStyleItem& style : kAnnStyles)
        if (action == style.action) return true;
    for (const char* width : kAnnWidthActions)
        if (action == width) return true;
    return false;
}

bool AnnotationView::performAction(const std::string& action, const plat::Object* sender) {
    // The comma runs the handler, which returns nothing, and then yields true to say the action
    // was handled.
    if (action == kAnnColour) return selectColorMenuItem(sender), true;
    if (action == kAnnLineStyle) return selectLineStyleMenuItem(sender), true;
    if (action == kAnnLineWidth) return selectLineWidthMenuItem(sender), true;
    if (action == kAnnShare) return selectShareItem(sender), true;
    if (action == kAnnDelete) return selectDeleteItem(sender), true;
    if (action == kAnnBack) return backToEditMenuItem(sender), true;
    // The purple item is in both lists, with one colour.
    for (const auto* list : {&highlightColours(), &lineColours()})
        for (const MenuColour& colour : *list)
            if (action == colour.action) return selectColor(colour.red, colour.green, colour.blue), true;
    for (const AnnStyleItem& style : kAnnStyles)
        if (action == style.action) return selectLineStyle(style.code), true;
    // Index 0 sets a width of 1 and index 4 a width of 5.
    for (size_t i = 0; i < 5; ++i)
        if (action == kAnnWidthActions[i]) return selectLineWidth(static_cast<double>(i + 1)), true;
    return plat::View::performAction(action, sender);
}

// ---- Touches of the text kinds ----------------------------------------------------------------------

void AnnotationView::touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event& event) {
    // Kept in the view's own coordinates for the tap test at the end of the touch. The touch is
    // also passed to the superview, so that a gesture which begins on a mark still reaches the
    // page.
    if (!event.allTouches().empty()) ptStart_ = event.allTouches().front()->locationInView(this);
    if (auto* parent = superview()) parent->touchesBeganWithEvent(touches, event);
}

void AnnotationView::touchesMovedWithEvent(const plat::TouchSet& touches, const plat::Event& event) {
    if (auto* parent = superview()) parent->touchesMovedWithEvent(touches, event);
}

// Unlike the began and moved touches, a cancelled one is not passed to the superview; the delegate
// is told instead.
void AnnotationView::touchesCancelledWithEvent(const plat::TouchSet&, const plat::Event&) {
    if (auto delegate = annotationDelegate()) delegate->cancelEditMenu(true);
}

void AnnotationView::touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event& event) {
    auto delegate = annotationDelegate();
    // When the delegate wants no edit menus, the superview receives the end of the touch as it did
    // the beginning, and nothing is decided here. Without a delegate the tap test below still
    // runs.
    if (delegate && !delegate->isShowEditMenu()) {
        if (auto* parent = superview()) parent->touchesEndedWithEvent(touches, event);
        return;
    }
    if (event.allTouches().size() == 1) {
        const plat::Point at = event.allTouches().front()->locationInView(this);
        // A tap is one finger lifted less than kTapReach from its start on both axes. isPicked is
        // virtual, so for highlights and lines the finger must also be on marked text, not merely
        // inside the frame.
        if (std::fabs(at.x - ptStart_.x) < kTapReach && std::fabs(at.y - ptStart_.y) < kTapReach && isPicked(at)) {
            if (delegate) delegate->didShowEditMenu(this);
            plat::MainLoop::main().cancelPerforms(this);
            showEditTextMenu();
            isInCurrentRect_ = true;
            if (delegate) delegate->cancelEditMenu(false);
            return;
        }
    }
    isInCurrentRect_ = false;
    if (delegate) delegate->cancelEditMenu(true);
}

// ---- Highlight -------------------------------------------------------------------------------------------

bool AnnHighlightView::isPicked(plat::Point point) { return isPickedByRects(point); }

// Paints the page's own content into this view first and the colour over it, because the blend
// mode can only mix with what is already in this context.
void AnnHighlightView::drawRect(plat::Rect) {
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    auto rects = dataObject_ ? dataObject_->dataArray() : nullptr;
    if (!gc || !rects) return;
    const plat::Rect at = frame();
    std::vector<plat::Rect> own;
    for (const plat::Value& value : rects->items()) own.push_back(value.toRect().offsetBy(-at.origin.x, -at.origin.y));
    // Limits both the copied page and the colour to the marked text; it is set before saveGState,
    // so it still holds after the restore.
    gc->clipToRects(own);
    if (auto page = layerView()) {
        gc->saveGState();
        // Lines the page up with this view. With the frame at (120, 300) and rcParentView_ at (20,
        // 0) the shift is (−100, −300), so the page's point (100, 300) lands on the view's corner.
        // The restore below undoes it, as the rectangles in own are already relative to the view.
        gc->translateCTM(-static_cast<float>(at.origin.x - rcParentView_.origin.x),
                         -static_cast<float>(at.origin.y - rcParentView_.origin.y));
        page->setNeedsDisplay();
        page->layer().renderInContext(*gc);
        gc->restoreGState();
    }
    // Darken keeps the darker value of each component, so black text stays black and white paper
    // takes the highlight's colour. On a dark page that would leave the mark hardly visible; Color
    // keeps the page's brightness and takes over only hue and saturation.
    gc->setBlendMode(CMKSettingData::sharedSetting()->bNightMode() ? plat::BlendMode::Color : plat::BlendMode::Darken);
    gc->setFillColor(dataObject_->color() ? *dataObject_->color() : CMKAnnHighlightObject::initialColor());
    gc->fillRects(own);
}

// ---- Underline and cross-line ------------------------------------------------------------------------------

bool AnnUnderlineView::isPicked(plat::Point point) { return isPickedByRects(point); }

// Draws one horizontal line per text rectangle, at the fraction lineAt() of its height. With a
// fraction of 0.5, a rectangle 12 high that begins 10 below the view's top gets its line at y =
// 16. All lines go into one path and are stroked together.
void AnnUnderlineView::drawRect(plat::Rect) {
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    auto rects = dataObject_ ? dataObject_->dataArray() : nullptr;
    if (!gc) return;
    gc->setStrokeColor(strokeColour());
    gc->setLineWidth(lineWidth2Pixel(objectWidth()));
    auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(dataObject_);
    // An object that is not a line object counts as style 1, which has no dashes.
    const std::vector<double> dashes = AnnDashes(line ? line->style() : 1);
    if (!dashes.empty()) gc->setLineDash(0, dashes);
    const plat::Point origin = frame().origin;
    gc->beginPath();
    if (rects)
        for (const plat::Value& value : rects->items()) {
            const plat::Rect r = value.toRect();
            // Both rectangles are in the superview's coordinates, so the test comes before the
            // frame's origin is subtracted.
            if (!r.intersects(rcParentView_)) continue;
            const double x0 = r.origin.x - origin.x, y = r.origin.y - origin.y + r.size.height * lineAt();
            gc->moveToPoint(x0, y);
            gc->addLineToPoint(x0 + r.size.width, y);
        }
    gc->strokePath();
}

// ---- Pencil ------------------------------------------------------------------------------------------------

std::shared_ptr<plat::Array> AnnPencilView::strokePoints() {
    // Makes the object and its array on first use, so a new view needs no data to start drawing.
    // The returned array is the object's own: a point pushed to it is part of the annotation at
    // once.
    if (!dataObject_) dataObject_ = std::make_shared<CMKAnnPencilObject>();
    if (!dataObject_->dataArray()) dataObject_->setDataArray(plat::Array::make());
    return dataObject_->dataArray();
}

void AnnPencilView::drawRect(plat::Rect) {
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    auto points = dataObject_ ? dataObject_->dataArray() : nullptr;
    if (!gc) return;
    gc->setStrokeColor(strokeColour());
    gc->setLineWidth(lineWidth2Pixel(objectWidth()));
    gc->setLineCap(plat::LineCap::Round);
    gc->setLineJoin(plat::LineJoin::Round);
    // The points are relative to the view, while rcParentView_ is in the superview's coordinates,
    // so an offset is needed for the comparison. During drawing it is originInParent_; once the
    // stroke is done it is the frame's origin, which follows later drags.
    const plat::Point offset = bDone_ ? frame().origin : originInParent_;
    gc->beginPath();
    if (points)
        for (size_t i = 1; i < points->size(); ++i) {
            // Starts from the second point, so an empty array or a single point draws nothing. A
            // segment is left out as a whole when either of its ends is outside rcParentView_; it
            // is not shortened to the border.
            const plat::Point p = points->at(i - 1).toPoint(), q = points->at(i).toPoint();
            if (!rcParentView_.contains(plat::Point(p.x + offset.x, p.y + offset.y)) ||
                !rcParentView_.contains(plat::Point(q.x + offset.x, q.y + offset.y)))
                continue;
            gc->moveToPoint(p.x, p.y);
            gc->addLineToPoint(q.x, q.y);
        }
    gc->strokePath();
}

void AnnPencilView::touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    if (touches.empty()) return;
    const plat::Point at = touches.front()->locationInView(this);
    // After the stroke is done a touch begins a drag, so the grip is remembered and no point is
    // added.
    if (bDone_) {
        ptClick_ = at;
        if (auto delegate = annotationDelegate()) delegate->touchPencilBegan(this);
        return;
    }
    // The stroke's first point is taken wherever it lies.
    strokePoints()->push(at);
}

void AnnPencilView::touchesMovedWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    if (touches.empty()) return;
    const plat::Point at = touches.front()->locationInView(this);
    if (bDone_) {
        // ptClick_ needs no update during the drag: the location is measured in the view, which
        // moves along, so after each step the finger is back at the grip and the next difference
        // holds only the new movement.
        auto dx = static_cast<float>(at.x - ptClick_.x), dy = static_cast<float>(at.y - ptClick_.y);
        const plat::Rect f = frame(), rc = rcParentView_;
        // Shortens the step so the frame stays inside rcParentView_: with the right edge at 290
        // and the limit at 300, a step of 25 becomes 10. When the frame is larger than the limits,
        // the later tests win and it is aligned to the right and bottom.
        if (f.minX() + dx < rc.minX()) dx = static_cast<float>(rc.minX() - f.minX());
        if (f.maxX() + dx > rc.maxX()) dx = static_cast<float>(rc.maxX() - f.maxX());
        if (f.minY() + dy < rc.minY()) dy = static_cast<float>(rc.minY() - f.minY());
        if (f.maxY() + dy > rc.maxY()) dy = static_cast<float>(rc.maxY() - f.maxY());
        setCenter(plat::Point(center().x + dx, center().y + dy));
        return;
    }
    auto points = strokePoints();
    // Points outside the page are dropped, not moved to its border. If the finger leaves and
    // returns, the last point before and the first one after become neighbours and are joined by a
    // straight segment.
    if (rcParentView_.contains(plat::Point(at.x + originInParent_.x, at.y + originInParent_.y))) points->push(at);
    setNeedsDisplay();
}

void AnnPencilView::touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    // Keeps the view alive through the delegate calls, as one of them may release it and bDone_ is
    // written afterwards.
    auto keep = shared_from_this();
    auto delegate = annotationDelegate();
    if (!touches.empty()) {
        const plat::Point at = touches.front()->locationInView(this);
        if (bDone_) {
            // The end of a touch on a finished stroke leads to the edit menu whether the stroke
            // was dragged or only tapped.
            if (delegate) delegate->touchPencilEnd(this);
            showEditTextMenu();
        } else {
            if (dataObject_ && dataObject_->dataArray() &&
                rcParentView_.contains(plat::Point(at.x + originInParent_.x, at.y + originInParent_.y)))
                dataObject_->dataArray()->push(at);
            if (delegate) delegate->doneAnnotation(this);
            // Set after doneAnnotation, so that during the call the stroke still counts as being
            // drawn and its offset is originInParent_. From here on touches drag the stroke, and
            // no more points are added.
            bDone_ = true;
        }
    }
    if (delegate) delegate->cancelEditMenu(true);
}
