/*
 * Turns annotation objects into views over page cells and keeps those views in step with later
 * edits and deletions. showAnnotationInView picks the view by the object's type and files it in
 * annViewDictionary_, the state shared by lookup, renumbering, copying of a changed look and
 * removal. The views call back with raw pointers, so handlers that go on using a view after
 * calling the delegate take a shared_ptr to it first. The delegate is told before a closed note is
 * folded, a finished stroke refitted or a deleted view taken away, and that order must stay.
 */
#include "controller/CMKAnnotationController.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "views/AnnNoteView.h"
#include "views/CMKSelectionView.h"
#include "views/MagnifyView.h"
#include "core/Device.h"
#include "core/Text.h"

namespace {

// How long a deleted annotation's views stay, so that its menu can go first.
constexpr double kAnnotationDeleteDelay = 0.2;
// A new note's time.
constexpr const char* kNoteTimeFormat = "yyyy-MM-dd HH:mm:ss";

// The annotation's line width, for the kinds that have one.
double AnnObjectWidth(const CMKAnnotationObject* object) {
    // A null object or one of another class fails both casts and gets 1.0, so callers can widen a
    // frame without checking the kind first.
    if (auto pencil = dynamic_cast<const CMKAnnPencilObject*>(object)) return pencil->width();
    if (auto line = dynamic_cast<const CMKAnnLineObject*>(object)) return line->width();
    return 1.0;
}

bool HasItems(const std::shared_ptr<plat::Array>& list) { return list && !list->empty(); }

// Every side moves out by `by`, hence twice that on the size: (10, 20, 100, 50) grown by 3 is (7,
// 17, 106, 56).
plat::Rect Grown(plat::Rect box, double by) {
    return plat::Rect(box.origin.x - by, box.origin.y - by, box.size.width + 2 * by, box.size.height + 2 * by);
}

// The points of `list` moved so that `origin` becomes (0, 0), in place.
void RebasePoints(plat::Array& list, plat::Point origin) {
    // The points must be in the parent's coordinates on entry. Once moved, a stroke's grown box
    // starts at (0, 0), so its place in the parent has to be read from the points before this
    // runs.
    auto moved = plat::Array::make();
    for (const plat::Value& value : list.items()) {
        const plat::Point p = value.toPoint();
        moved->push(plat::Point(p.x - origin.x, p.y - origin.y));
    }
    // Assigning through the reference changes the array the annotation object holds, so whoever
    // shares that array sees the moved points.
    list = *moved;
}

// Callbacks hand over raw pointers; this takes a share in the view so that it outlives a delegate
// call that removes it. The pointer must not be null and the view must already belong to a
// shared_ptr.
std::shared_ptr<AnnotationView> Retained(AnnotationView* view) {
    return std::static_pointer_cast<AnnotationView>(view->shared_from_this());
}

}  // namespace

CMKAnnotationController::~CMKAnnotationController() = default;

// ---- Showing -----------------------------------------------------------------------------------

void CMKAnnotationController::showAnnotationInView(const std::shared_ptr<plat::View>& parent, plat::Point origin,
                                                   const std::shared_ptr<plat::View>& zeroLayer, plat::Rect pageRect,
                                                   float scale, const std::shared_ptr<CMKAnnotationObject>& object,
                                                   const std::shared_ptr<plat::View>& key) {
    if (!object || !parent) return;
    hasDictionary_ = true;
    annViewDictionary_[PageKey(key)];
    const std::weak_ptr<AnnViewDelegate> self = weakSelf();
    std::shared_ptr<AnnotationView> made;
    switch (object->nType()) {
    case CMKAnnTypeHighlight: {
        // Without a list the view covers the parent; an empty list gives an
        // empty box.
        plat::Rect box = object->dataArray() ? getBoundaryBoxfromArray(object->dataArray()) : parent->bounds();
        // Origin and size are rounded separately, so the far edge can shift: x 10.4 and width 20.4
        // become 10 and 20, moving the right edge from 30.8 to 30.
        box = plat::Rect(std::round(box.origin.x), std::round(box.origin.y), std::round(box.size.width),
                         std::round(box.size.height));
        auto view = std::make_shared<AnnHighlightView>(box);
        view->setLayerView(zeroLayer);
        made = view;
        break;
    }
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline: {
        const plat::Rect box =
            object->dataArray() ? getBoundaryBoxfromArray(object->dataArray()) : parent->bounds();
        if (object->nType() == CMKAnnTypeUnderline) {
            auto view = std::make_shared<AnnUnderlineView>(box);
            view->setScale(scale);
            // The line is drawn at the rectangles' bottom edges: room for its
            // width on every side.
            view->setFrame(Grown(box, view->lineWidth2Pixel(AnnObjectWidth(object.get()))));
            made = view;
        } else {
            made = std::make_shared<AnnCrosslineView>(box);
            made->setScale(scale);
        }
        break;
    }
    case CMKAnnTypePencil: {
        // A stroke without points keeps the parent's whole area as its frame; one that has points
        // is cut down to them below.
        auto view = std::make_shared<AnnPencilView>(parent->bounds());
        view->setScale(scale);
        if (const auto& points = object->dataArray(); HasItems(points)) {
            // The box has to be taken before the points move. With points (10, 20) and (30, 60)
            // and a pixel width of 2 it is (8, 18, 24, 44), and the points then become (2, 2) and
            // (22, 42).
            const plat::Rect box =
                Grown(getBoundaryBoxfromPointsArray(points), view->lineWidth2Pixel(AnnObjectWidth(object.get())));
            view->setFrame(box);
            // The stroke's points are kept relative to its view.
            RebasePoints(*points, box.origin);
        }
        if (auto pencil = std::dynamic_pointer_cast<CMKAnnPencilObject>(object)) view->setBDone(pencil->bDone());
        view->setOriginInParent(origin);
        made = view;
        break;
    }
    case CMKAnnTypeNote:
        // showNoteView files and adds the note itself, so `made` stays null and the common steps
        // below are passed over.
        showNoteView(parent, object, key);
        break;
    default:
        break;
    }
    if (made) {
        made->setDataObject(object);
        made->setAnnotationDelegate(self);
        made->setRcParentView(pageRect);
        made->setBackgroundColor(plat::Color::clear());
        annViewDictionary_[PageKey(key)].push_back(made);
        parent->addSubview(made);
    }
    // The page's list again: a note's opening has gone through the page
    // controller. Notes above the other marks, and a selection above them all.
    for (const auto& view : annViewDictionary_[PageKey(key)])
        if (dynamic_cast<AnnNoteView*>(view.get()))
            if (plat::View* superview = view->superview()) superview->bringSubviewToFront(view.get());
    // Whatever is brought forward last ends on top, so the order of these tags is the stacking
    // order, with MagnifyGlass topmost.
    for (int64_t tag : {CMKSelectionView::kTag, MagnifyView::kTag, MagnifyGlass::kTag})
        for (const auto& subview : parent->subviews())
            if (subview->tag() == tag) {
                parent->bringSubviewToFront(subview.get());
                break;
            }
}

// The views get a weak pointer because this controller owns them through its lists; a strong one
// would make a cycle that frees neither. A shared owner must exist already, so this cannot be
// called from a constructor.
std::weak_ptr<AnnViewDelegate> CMKAnnotationController::weakSelf() {
    return std::static_pointer_cast<CMKAnnotationController>(shared_from_this());
}

void CMKAnnotationController::showNoteView(const std::shared_ptr<plat::View>& parent,
                                           const std::shared_ptr<CMKAnnotationObject>& object,
                                           const std::shared_ptr<plat::View>& key) {
    auto d = delegate();
    auto anchor = plat::Dict::make();
    // A note without an anchor is neither made nor filed, so a later call can still show it.
    if (!d || !d->getNotePositionInViewToPoint(object, parent, anchor)) return;
    // The note's forms are built in code, the tablet's panel or the phone's
    // full-screen text by the device's idiom.
    auto view = std::make_shared<AnnNoteView>(d->getInitNoteRect(parent));
    view->setAnnotationDelegate(weakSelf());
    view->setParentView(parent);
    view->setDataObject(object);
    const plat::Str author = object->author();
    // The device name stands in on the label alone; the object's empty author is not filled in.
    // The creation time below is treated in the same way.
    view->authorlabel()->setText(!author.empty() ? author : plat::str::fromUtf8(plat::Device::profile().deviceName));
    view->setControlsPosition();
    auto note = std::dynamic_pointer_cast<CMKAnnSimpleTextObject>(object);
    view->textViewRemarkContent()->setText(note ? note->strContent() : plat::Str());
    const plat::Str created = object->createdTime();
    view->timelabel()->setText(!created.empty() ? created
                                                : plat::str::fromUtf8(plat::DateFormat(kNoteTimeFormat).format(
                                                      plat::Date::now())));
    view->setBackgroundColor(plat::Color::clear());
    // Filed and added before it is opened or folded, so that callbacks made while it opens find
    // the view in its list and in its parent.
    annViewDictionary_[PageKey(key)].push_back(view);
    parent->addSubview(view);
    auto noteObject = std::dynamic_pointer_cast<CMKAnnNoteObject>(object);
    const bool opened = noteObject && noteObject->bOpened();
    view->setBOpened(opened);
    if (opened)
        view->openNote(nullptr);
    else
        view->setClosedNoteWithNoAnimation(anchor->get("point").toPoint());
}

bool CMKAnnotationController::alreadyDrawedWithKey(const std::shared_ptr<CMKAnnotationObject>& object,
                                                   const std::shared_ptr<plat::View>& key) {
    if (!object) return false;
    auto it = annViewDictionary_.find(PageKey(key));
    if (it == annViewDictionary_.end()) return false;
    const bool byID = crossPage();
    for (const auto& view : it->second) {
        const auto& shown = view->dataObject();
        if (!shown) continue;
        // The same object matches at once, which covers one not stored yet. Others must agree on
        // the page before nID or nIndex is compared.
        if (shown == object) return true;
        if (shown->nPageNumber() != object->nPageNumber()) continue;
        if (byID ? sameStoredAnnotation(*shown, *object) : shown->nIndex() == object->nIndex()) return true;
    }
    return false;
}

// Asked of the delegate afresh on each use. With the delegate gone the answer is no, and matching
// falls back to nIndex or to the view itself.
bool CMKAnnotationController::crossPage() {
    auto d = delegate();
    return d && d->isNeedHandleCrossPageAnnot();
}

bool CMKAnnotationController::sameStoredAnnotation(const CMKAnnotationObject& a, const CMKAnnotationObject& b) {
    // An annotation the table has not stored carries no identity yet.
    return a.nID() != 0 && a.nID() == b.nID();
}

void CMKAnnotationController::clearAnnotaionsView() {
    for (auto& entry : annViewDictionary_)
        for (auto it = entry.second.rbegin(); it != entry.second.rend(); ++it) (*it)->removeFromSuperview();
    // The lists go after the views have left their parents, since forgetting a view here does not
    // take it off its parent.
    annViewDictionary_.clear();
    hasDictionary_ = false;
}

void CMKAnnotationController::removeAnnfromArray(AnnotationView* view) {
    if (!view) return;
    for (auto& entry : annViewDictionary_) {
        ViewList& list = entry.second;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->get() != view) continue;
            const std::shared_ptr<AnnotationView> keep = *it;
            // A reverse iterator's base() is one element further on, so std::next comes first to
            // name the entry itself. Erasing spoils the iterators of this walk, hence the break
            // below.
            list.erase(std::next(it).base());
            keep->removeFromSuperview();
            break;
        }
    }
}

void CMKAnnotationController::removeAnnotationViewsInView(const std::shared_ptr<plat::View>& view) {
    if (!view) return;
    for (auto& entry : annViewDictionary_) {
        ViewList& list = entry.second;
        for (auto it = list.begin(); it != list.end();) {
            // Direct subviews alone match; a view nested deeper stays filed. The cell's list stays
            // too, even when emptied.
            if ((*it)->superview() == view.get()) {
                const std::shared_ptr<AnnotationView> keep = *it;
                it = list.erase(it);
                keep->removeFromSuperview();
            } else {
                ++it;
            }
        }
    }
}

void CMKAnnotationController::removeAnnotAtIndexAtPage(uint64_t index, int64_t pageNumber) {
    // Views that share one object lower its index once.
    std::set<const CMKAnnotationObject*> lowered;
    for (auto& entry : annViewDictionary_)
        for (const auto& view : entry.second) {
            const auto& object = view->dataObject();
            // After index 2 goes, 3 becomes 2 and 4 becomes 3, while the deleted object keeps its
            // own index. An index above `index` is at least 1, so lowering it cannot wrap.
            if (!object || object->nPageNumber() != pageNumber || object->nIndex() <= index) continue;
            if (lowered.insert(object.get()).second) object->setNIndex(object->nIndex() - 1);
        }
}

void CMKAnnotationController::deleteAnnObjectInController(AnnotationView* view) {
    if (!view) return;
    const std::shared_ptr<AnnotationView> keep = Retained(view);
    const std::shared_ptr<CMKAnnotationObject> deleted = view->dataObject();
    const bool byID = crossPage() && deleted;
    for (auto& entry : annViewDictionary_) {
        ViewList& list = entry.second;
        // Walking down from the end lets entries be erased in passing, as those still to come keep
        // their positions. Testing before the decrement ends the walk at once for an empty list.
        for (size_t i = list.size(); i-- > 0;) {
            const std::shared_ptr<AnnotationView> candidate = list[i];
            const bool itself = candidate.get() == view;
            const auto& object = candidate->dataObject();
            const bool sibling = byID && object && (object == deleted || sameStoredAnnotation(*object, *deleted));
            if (!itself && !sibling) continue;
            candidate->removeFromSuperview();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (!byID) break;
        }
    }
}

plat::Rect CMKAnnotationController::getBoundaryBoxfromArray(const std::shared_ptr<plat::Array>& rects) {
    if (!rects || rects->empty()) return plat::Rect();
    if (rects->size() == 1) return rects->at(0).toRect();
    // Starting from infinities lets the first rectangle set the four edges; zeros would drag the
    // box to the origin. For (10, 20, 30, 10) and (5, 40, 50, 10) the result is (5, 20, 50, 30).
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const plat::Value& value : rects->items()) {
        const plat::Rect r = value.toRect();
        left = std::min(left, r.origin.x);
        top = std::min(top, r.origin.y);
        right = std::max(right, r.origin.x + r.size.width);
        bottom = std::max(bottom, r.origin.y + r.size.height);
    }
    return plat::Rect(left, top, right - left, bottom - top);
}

plat::Rect CMKAnnotationController::getBoundaryBoxfromPointsArray(const std::shared_ptr<plat::Array>& points) {
    if (!points || points->empty()) return plat::Rect();
    if (points->size() == 1) {
        const plat::Point p = points->at(0).toPoint();
        return plat::Rect(p.x, p.y, 1, 1);
    }
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const plat::Value& value : points->items()) {
        const plat::Point p = value.toPoint();
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // A straight horizontal or vertical stroke gives a box without height or width. The callers
    // here grow it by the line width, which gives it an area.
    return plat::Rect(left, top, right - left, bottom - top);
}

CMKAnnotationController::ViewList CMKAnnotationController::annotationViewsForKey(
    const std::shared_ptr<plat::View>& key) const {
    auto it = annViewDictionary_.find(PageKey(key));
    // A copy is returned, so the caller can walk it while views are removed here.
    return it == annViewDictionary_.end() ? ViewList() : it->second;
}

// ---- AnnViewDelegate -------------------------------------------------------------------------------

void CMKAnnotationController::touchPencilBegan(AnnotationView* view) {
    // The delegate is held for the length of the call; once it is gone, the event is dropped. The
    // plain forwards below work alike.
    if (auto d = delegate()) d->touchPencilBegan(view);
}

void CMKAnnotationController::touchPencilEnd(AnnotationView* view) {
    if (auto d = delegate()) d->touchPencilEnd(view);
}

void CMKAnnotationController::closeView(AnnotationView* view) {
    if (!view) return;
    const std::shared_ptr<AnnotationView> keep = Retained(view);
    auto d = delegate();
    // The delegate hears of the closing before the note is folded and may drop the view meanwhile;
    // `keep` holds it for the steps that follow.
    if (d) d->doneAnnOjectWithView(view);
    auto note = dynamic_cast<AnnNoteView*>(view);
    if (!note || !note->dataObject() || note->dataObject()->nType() != CMKAnnTypeNote) return;
    // Folded back to its anchor, or to the corner when the anchor is lost.
    auto anchor = plat::Dict::make();
    plat::Point at;
    if (d && d->getNotePositionInViewToPoint(note->dataObject(), note->parentView(), anchor))
        at = anchor->get("point").toPoint();
    note->setClosedNotefromPoint(at);
}

void CMKAnnotationController::doneAnnotation(AnnotationView* view) {
    if (!view || !view->dataObject()) return;
    const std::shared_ptr<AnnotationView> keep = Retained(view);
    const std::shared_ptr<CMKAnnotationObject> object = view->dataObject();
    auto d = delegate();
    if (object->nType() == CMKAnnTypeNote) {
        if (d) d->doneAnnOjectWithView(view);
        return;
    }
    // A stroke with no points is not reported to the delegate, and neither are the remaining
    // kinds.
    if (object->nType() != CMKAnnTypePencil || !HasItems(object->dataArray())) return;
    // The page controller stores the stroke and moves its view into the page
    // group; then the view is fitted to the stroke.
    if (d) d->doneAnnOjectWithView(view);
    // Read again, as the delegate may have changed or emptied the list. It also had to see the
    // points before they are rebased, since afterwards they no longer tell where in the parent the
    // stroke lies.
    const auto& points = object->dataArray();
    if (!HasItems(points)) return;
    const plat::Rect box =
        Grown(getBoundaryBoxfromPointsArray(points), view->lineWidth2Pixel(AnnObjectWidth(object.get())));
    RebasePoints(*points, box.origin);
    view->setFrame(box);
    view->setNeedsDisplay();
}

void CMKAnnotationController::closingNotebegin(AnnotationView* view) {
    if (auto d = delegate()) d->closingNoteBegin(view);
}

plat::Rect CMKAnnotationController::openingNote(AnnotationView* view) {
    auto d = delegate();
    return d ? d->openNoteBegin(view) : plat::Rect();
}

void CMKAnnotationController::openedNote(AnnotationView* view) {
    if (auto d = delegate()) d->openNoteEnd(view);
}

void CMKAnnotationController::deleteNote(AnnotationView* view) {
    if (auto d = delegate()) d->deleteNote(view);
}

void CMKAnnotationController::deleteAnnObject(AnnotationView* view) {
    if (!view) return;
    const std::shared_ptr<AnnotationView> keep = Retained(view);
    // The delegate is told at once, while the view stays filed for the 0.2 seconds until the task
    // below runs.
    if (auto d = delegate()) d->deleteAnnObject(view);
    // The views go a moment later, once the menu that asked has gone; the
    // view waits with the task, the controller is not kept for it.
    const std::weak_ptr<plat::Object> weakController = shared_from_this();
    plat::MainLoop::main().after(plat::Seconds(kAnnotationDeleteDelay), [weakController, keep] {
        if (auto controller = std::static_pointer_cast<CMKAnnotationController>(weakController.lock()))
            controller->deleteAnnObjectInController(keep.get());
    });
}

void CMKAnnotationController::updateAnnObject(AnnotationView* view) {
    if (!view) return;
    const std::shared_ptr<AnnotationView> keep = Retained(view);
    const std::shared_ptr<CMKAnnotationObject> changed = view->dataObject();
    if (changed && crossPage()) {
        // The other views of the same annotation take its new look.
        const auto* line = dynamic_cast<const CMKAnnLineObject*>(changed.get());
        const bool withStyle = line && (changed->nType() == CMKAnnTypeUnderline ||
                                        changed->nType() == CMKAnnTypeDeleteline);
        for (auto& entry : annViewDictionary_)
            for (const auto& sibling : entry.second) {
                const auto& object = sibling->dataObject();
                // The changed view already has its look. With nID 0 nothing matches, so an
                // unstored annotation's change is not copied to other views.
                if (sibling.get() == view || !object || !sameStoredAnnotation(*object, *changed)) continue;
                object->setColor(changed->color());
                if (withStyle)
                    if (auto siblingLine = std::dynamic_pointer_cast<CMKAnnLineObject>(object))
                        siblingLine->setStyle(line->style());
                sibling->setNeedsDisplay();
            }
    }
    if (auto d = delegate()) d->updateAnnObject(view);
}

bool CMKAnnotationController::isShowEditMenu() {
    auto d = delegate();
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
    // Without a delegate `down` keeps whatever the caller put there.
    return d ? d->getEditMenuRectBDown(rects, down) : plat::Rect();
}

std::shared_ptr<plat::View> CMKAnnotationController::getShowMenuView() {
    auto d = delegate();
    return d ? d->getShowMenuView() : nullptr;
}

bool CMKAnnotationController::isShowShareMenu() {
    auto d = delegate();
    return d && d->isShowShareMenu();
}
