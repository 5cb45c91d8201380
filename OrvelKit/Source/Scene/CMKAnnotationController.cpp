/*
 * Holds the annotation views shown over the pages, in lists keyed by page view, and stands between
 * those views and the page controller. Events arrive from an annotation view and go on to the
 * delegate, with the view itself as the argument; questions travel the same way and bring the
 * delegate's answer back. Each forwarding method asks for the delegate anew and tests it, so
 * events without a delegate are dropped and questions get an empty, null or false answer. Several
 * other operations have empty bodies or return a fixed value.
 */
#include "Scene/CMKAnnotationController.h"

CMKAnnotationController::~CMKAnnotationController() = default;

void CMKAnnotationController::showAnnotationInViewWithOriginWithZeroLayerViewAndRectAndScaleForAnnObjectForKey(
    const std::shared_ptr<plat::View>&, plat::Point, const std::shared_ptr<plat::View>&, plat::Rect, float,
    const std::shared_ptr<CMKAnnotationObject>&, const std::shared_ptr<plat::View>&) {}

bool CMKAnnotationController::alreadyDrawedWithKey(const std::shared_ptr<CMKAnnotationObject>&,
                                                   const std::shared_ptr<plat::View>&) {
    // Answering false tells the caller that nothing has been drawn for this object and view yet,
    // whatever was passed.
    return false;
}

void CMKAnnotationController::clearAnnotaionsView() {
    // Walks the stored lists themselves, each from its last view to its first. The map is emptied
    // only after the loop, because the loop still needs its entries to reach the views.
    for (auto& entry : annViewDictionary_)
        for (auto it = entry.second.rbegin(); it != entry.second.rend(); ++it) (*it)->removeFromSuperview();
    annViewDictionary_.clear();
    // Cleared together with the map, so that the flag does not outlive the lists it speaks of.
    hasDictionary_ = false;
}

void CMKAnnotationController::removeAnnfromArray(AnnotationView*) {}

void CMKAnnotationController::removeAnnotationViewsInView(const std::shared_ptr<plat::View>&) {}

void CMKAnnotationController::removeAnnotAtIndexAtPage(uint64_t, int64_t) {}

void CMKAnnotationController::deleteAnnObjectInController(AnnotationView*) {}

plat::Rect CMKAnnotationController::getBoundaryBoxfromArray(const std::shared_ptr<plat::Array>&) { return {}; }

plat::Rect CMKAnnotationController::getBoundaryBoxfromPointsArray(const std::shared_ptr<plat::Array>&) { return {}; }

CMKAnnotationController::ViewList CMKAnnotationController::annotationViewsForKey(
    const std::shared_ptr<plat::View>& key) const {
    // The lookup uses find, which adds nothing, so asking for a view without annotations gives an
    // empty list and leaves the map as it was.
    auto it = annViewDictionary_.find(PageKey(key));
    return it == annViewDictionary_.end() ? ViewList() : it->second;
}

// ---- AnnViewDelegate -------------------------------------------------------------------------------

void CMKAnnotationController::touchPencilBegan(AnnotationView* view) {
    if (auto d = delegate()) d->touchPencilBegan(view);
}

void CMKAnnotationController::touchPencilEnd(AnnotationView* view) {
    if (auto d = delegate()) d->touchPencilEnd(view);
}

void CMKAnnotationController::closeView(AnnotationView* view) {
    // The event changes its name here: a view that closes is reported to the delegate as a
    // finished annotation.
    if (auto d = delegate()) d->doneAnnOjectWithView(view);
}

void CMKAnnotationController::doneAnnotation(AnnotationView*) {}

void CMKAnnotationController::closingNotebegin(AnnotationView* view) {
    if (auto d = delegate()) d->closingNoteBegin(view);
}

plat::Rect CMKAnnotationController::openingNote(AnnotationView* view) {
    auto d = delegate();
    // The delegate supplies the rectangle for the opening note; with no delegate the caller gets a
    // default rectangle and has to cope with it.
    return d ? d->openNoteBegin(view) : plat::Rect();
}

void CMKAnnotationController::openedNote(AnnotationView* view) {
    if (auto d = delegate()) d->openNoteEnd(view);
}

void CMKAnnotationController::deleteNote(AnnotationView* view) {
    if (auto d = delegate()) d->deleteNote(view);
}

void CMKAnnotationController::deleteAnnObject(AnnotationView* view) {
    if (auto d = delegate()) d->deleteAnnObject(view);
}

void CMKAnnotationController::updateAnnObject(AnnotationView* view) {
    if (auto d = delegate()) d->updateAnnObject(view);
}

bool CMKAnnotationController::isShowEditMenu() {
    auto d = delegate();
    // Without a delegate no menu counts as shown, and the delegate is not called.
    return d && d->isShowEditMenu();
}

void CMKAnnotationController::cancelEditMenu(bool cancel) {
    if (auto d = delegate()) d->cancelEditMenu(cancel);
}

void CMKAnnotationController::didShowEditMenu(AnnotationView* view) {
    if (auto d = delegate()) d->didShowEditMenu(view);
}

void CMKAnnotationController::shareMenu(AnnotationView* view) {
    if (auto d = delegate()) d->shareMenu(view);
}

plat::Rect CMKAnnotationController::getEditMenuRectBDown(const std::shared_ptr<plat::Array>& rects, bool* down) {
    auto d = delegate();
    // With no delegate, `down` is not written, so the caller should give it a value before the
    // call.
    return d ? d->getEditMenuRectBDown(rects, down) : plat::Rect();
}

std::shared_ptr<plat::View> CMKAnnotationController::getShowMenuView() {
    auto d = delegate();
    // Callers must be ready for null, which is the answer when there is no delegate.
    return d ? d->getShowMenuView() : nullptr;
}

bool CMKAnnotationController::isShowShareMenu() {
    auto d = delegate();
    return d && d->isShowShareMenu();
}
