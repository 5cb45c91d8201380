// Annotation objects: initial values and the guarded setters.
#include "annotations/CMKAnnotationObject.h"

#include <cmath>

namespace {

// A line width of 0 or less, or not a number, becomes 1.
float AnnGuardedWidth(float width) { return std::isnan(width) || width <= 0 ? 1.0f : width; }

// Shared by the pencil and the two line kinds, so a change here alters the starting colour of all
// three.
plat::Color AnnOpaqueRed() { return plat::Color::rgba(1, 0, 0, 1); }

}  // namespace

CMKAnnotationObject::CMKAnnotationObject() = default;
CMKAnnotationObject::~CMKAnnotationObject() = default;

// The base keeps "no colour" as it is. Pencil strokes, notes and bookmarks use this version, so a
// pencil can lose its red by being set to none.
void CMKAnnotationObject::setColor(const std::optional<plat::Color>& color) { color_ = color; }

CMKAnnPencilObject::CMKAnnPencilObject() {
    setNType(CMKAnnTypePencil);
    // Set through the field, not the setter, so that no virtual call runs while the object is
    // still being built.
    color_ = AnnOpaqueRed();
}

void CMKAnnPencilObject::setWidth(float width) { width_ = AnnGuardedWidth(width); }

CMKAnnHighlightObject::CMKAnnHighlightObject() {
    setNType(CMKAnnTypeHighlight);
    color_ = initialColor();
}

plat::Color CMKAnnHighlightObject::initialColor() { return plat::Color::rgba(1, 239.0 / 255, 113.0 / 255, 1); }

void CMKAnnHighlightObject::setColor(const std::optional<plat::Color>& color) {
    // None never reaches the field, so readers of a highlight's colour find a value even after
    // stored text that does not parse.
    color_ = color ? *color : initialColor();
}

CMKAnnLineObject::CMKAnnLineObject(int32_t type) {
    setNType(type);
    color_ = initialColor();
}

plat::Color CMKAnnLineObject::initialColor() { return AnnOpaqueRed(); }

void CMKAnnLineObject::setWidth(float width) { width_ = AnnGuardedWidth(width); }

void CMKAnnLineObject::setColor(const std::optional<plat::Color>& color) { color_ = color ? *color : initialColor(); }

CMKAnnUnderlineObject::CMKAnnUnderlineObject() : CMKAnnLineObject(CMKAnnTypeUnderline) {}
CMKAnnCrosslineObject::CMKAnnCrosslineObject() : CMKAnnLineObject(CMKAnnTypeDeleteline) {}

CMKAnnNoteObject::CMKAnnNoteObject() { setNType(CMKAnnTypeNote); }
CMKAnnBookmarkObject::CMKAnnBookmarkObject() { setNType(CMKAnnTypeBookmark); }

CMKAnnotationObjects::CMKAnnotationObjects() { setAnnObjects(plat::Array::make()); }

int64_t CMKAnnotationObjects::getAnnotationCount() const {
    // The list can be replaced through its setter, also by null, hence the test.
    return annObjects() ? static_cast<int64_t>(annObjects()->size()) : 0;
}
