// The page controller's annotations: the book's marks put over the visible
// pages after each drawing, the reader's selection made into a highlight,
// underline, cross-line, pencil stroke or note, and the annotation views'
// editing (notes opened and closed, strokes drawn and moved, looks changed,
// marks deleted) turned into the engine's store calls.
//
// Views are placed on the main thread. A drawing on another thread asks the
// engine for a page's marks there and has main place them, waiting for it
// while it holds no lock.
#include <cmath>
#include "views/AnnNoteView.h"
#include "controller/CMKDocController.h"
#include "shared/CMKSettingData.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "core/Device.h"
#include "core/Runtime.h"

namespace {

// The kind code the scene hears when a mark of the kind is stored; -1 for
// the kinds it does not hear of (bookmarks).
int64_t AnnotatedKindCode(int32_t type) {
    // insertAnnObject passes the code on to the scene only when it is zero or more, so a kind that
    // falls through to the default is stored without the scene being told.
    switch (type) {
    case CMKAnnTypeNote:
        return 4;
    case CMKAnnTypeHighlight:
        return 0;
    case CMKAnnTypeUnderline:
        return 1;
    case CMKAnnTypeDeleteline:
        return 2;
    case CMKAnnTypePencil:
        return 3;
    default:
        return -1;
    }
}

// In the lists read here these three kinds hold rectangles, where a pencil stroke holds points.
// The answer therefore decides whether an item is read with toRect or toPoint.
bool IsTextMarkType(int32_t type) {
    return type == CMKAnnTypeHighlight || type == CMKAnnTypeUnderline || type == CMKAnnTypeDeleteline;
}

// The view must already be owned by a shared pointer, since shared_from_this throws otherwise.
// Null in gives null out, so a cell without a superview can be passed straight through.
std::shared_ptr<plat::View> SharedView(plat::View* view) {
    return view ? std::static_pointer_cast<plat::View>(view->shared_from_this()) : nullptr;
}

// The annotation views call back with raw pointers. A shared pointer taken here keeps the view
// alive while it is moved from one parent to another.
std::shared_ptr<AnnotationView> SharedAnnotationView(AnnotationView* view) {
    return view ? std::static_pointer_cast<AnnotationView>(view->shared_from_this()) : nullptr;
}

// A colour of a style record's components.
std::optional<plat::Color> StyleColour(const std::shared_ptr<OrvelKitAnnObjectStyle>& style) {
    // No colour is reported as an empty optional and not as black, so callers can leave a new mark
    // with the colour it was built with.
    if (!style || !style->color()) return std::nullopt;
    const auto& c = style->color();
    return plat::Color::rgba(c->red(), c->green(), c->blue(), c->alpha());
}

// A style record with the colour's red, green and blue (its own alpha
// kept), and the line style and width given.
std::shared_ptr<OrvelKitAnnObjectStyle> StyleWithColour(const std::shared_ptr<OrvelKitAnnObjectStyle>& style,
                                                         const std::optional<plat::Color>& colour, int32_t lineStyle,
                                                         double lineWidth) {
    // The style must not be null, and the callers check that first. For example, an old colour of
    // (0.2, 0.4, 0.6) at alpha 0.5 with a new colour of (1, 0, 0) at alpha 1 gives (1, 0, 0) at
    // alpha 0.5. Without an old colour the start is opaque black.
    const auto& old = style->color();
    double red = old ? old->red() : 0, green = old ? old->green() : 0, blue = old ? old->blue() : 0;
    const double alpha = old ? old->alpha() : 1;
    if (colour) {
        red = colour->red;
        green = colour->green;
        blue = colour->blue;
    }
    // A new record is built and the given one is left as it was, so the change takes effect only
    // when the caller hands the result to a setter.
    return OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyleWidth(red, green, blue, alpha, lineStyle,
                                                                            lineWidth);
}

// A copy of a list, so that the object's own list is never the one
// another holder changes.
std::shared_ptr<plat::Array> CopyOfList(const std::shared_ptr<plat::Array>& list) {
    // Null stays null, so a missing list remains distinct from an empty one, which gives a new
    // empty list.
    if (!list) return nullptr;
    auto copy = plat::Array::make();
    for (const plat::Value& value : list->items()) copy->push(value);
    return copy;
}

}  // namespace

// ---- Display --------------------------------------------------------------------------------------

void CMKDocController::drawAnnDelayed() {
    if (closing_) return;
    auto docEngine = engine();
    if (!docEngine) return;
    const int32_t type = docEngine->docType();
    if (type == CMKDocEngine::kDocTypeTXT || type == CMKDocEngine::kDocTypeEPUB) return;
    auto view = activeView();
    if (!view) return;
    // The application's switch hides the marks.
    if (selectionController_ && !selectionController_->bAnnotationVisible()) return;
    // In layout 0 a group shows a single page, so only its left cell is asked for marks. Any other
    // layout uses both cells.
    const int32_t layout = view->nViewLayout();
    auto showCells = [&](const std::shared_ptr<CMKDocPageGroupView>& group) {
        if (!group) return;
        getPagesAnnoInfoByDocPage(group->imageViewLeft());
        if (layout != 0) getPagesAnnoInfoByDocPage(group->imageViewRight());
    };
    // The page being read comes first, so its marks do not wait for those of the neighbours.
    showCells(view->getCurrentReadingPageView());
    for (const auto& group : {view->getPreviousPageView(), view->getNextPageView()}) {
        if (!group) continue;
        // The neighbours are brought to the current zoom before their marks are asked for. The
        // marks are placed through the cell's frame and its superview, so the other order would
        // put them where the cells stood at the old scale.
        group->setFrame(view->getZoomedFrameFromOriginal(group->rcCellOriginal()));
        group->zoomToFitScale(view->dScale());
        showCells(group);
    }
}

// The work has three steps: the page data is read on the main thread, the engine is asked on the
// calling thread, and the placing goes back to main. An engine query made from another thread thus
// does not hold up the main one.
void CMKDocController::getPagesAnnoInfoByDocPage(const std::shared_ptr<CMKDocPageView>& cell) {
    if (!cell || closing_) return;
    std::shared_ptr<CMKDocEngine> docEngine;
    PageData pageData;
    // The cell's page data is main's; another thread asks about a copy.
    const bool onMainThread = plat::MainLoop::main().isMainThread();
    // The block writes to locals captured by reference, which works because onMain returns only
    // after the block has run.
    onMain([&] {
        // The local shared pointer keeps the engine alive through the query below, even if the
        // controller lets go of its own meanwhile.
        docEngine = engine();
        pageData = cell->docPageData();
        if (pageData && !onMainThread) pageData = CMKDocPageData::initWithPageData(*pageData);
    });
    // The engine or the page data may have been missing when main was asked, and then there is
    // nothing to query.
    if (!docEngine || !pageData) return;
    auto objects = docEngine->getAnnObjectsfromPage(pageData);
    if (!objects || objects->empty()) return;
    drawPagesAnnInfoByDocPageObjectArray(cell, objects);
}

// Turns each stored mark into positions in the superview of the cell, then hands it on to be
// shown. The source of the positions depends on the document: PDF marks carry them, other text
// marks get them from their text range, and other strokes from their logical points.
void CMKDocController::drawPagesAnnInfoByDocPageObjectArray(const std::shared_ptr<CMKDocPageView>& cell,
                                                            const std::shared_ptr<plat::Array>& objects) {
    if (!cell || !objects || objects->empty()) return;
    if (!plat::MainLoop::main().isMainThread()) {
        // The method runs itself again on main. Capturing by reference is enough because this
        // thread waits until that run is over.
        onMain([&] { drawPagesAnnInfoByDocPageObjectArray(cell, objects); });
        return;
    }
    // Asked again here because closing may have begun while the engine was being queried or while
    // the call waited for main.
    if (closing_) return;
    auto controller = annotationController();
    auto docEngine = engine();
    // The superview is the space in which all positions below are expressed, so a cell that has
    // been taken out of its parent gets no marks.
    auto parent = SharedView(cell->superview());
    if (!controller || !docEngine || !parent) return;
    const bool fixed = docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFixed;
    const bool pdf = docEngine->docType() == CMKDocEngine::kDocTypePDF;
    const plat::Rect cellFrame = cell->frame();
    for (const plat::Value& value : objects->items()) {
        auto object = value.object<CMKAnnotationObject>();
        if (!object) continue;
        const int32_t type = object->nType();
        // In fixed layout a mark already shown for this cell is left alone, so repeated drawing
        // does not stack views. In reflow this test is not made.
        if (fixed && controller->alreadyDrawedWithKey(object, cell)) continue;
        // A stroke is kept as points on a numbered page with no tie to the text, so it has no
        // place to go once the text is laid out anew.
        if (!fixed && type == CMKAnnTypePencil) continue;
        if (pdf) {
            // The store's rectangles and points are the cell's; a
            // rectangle given bottom up is turned.
            auto list = object->dataArray();
            if (list && IsTextMarkType(type)) {
                auto placed = plat::Array::make();
                for (const plat::Value& item : list->items()) {
                    plat::Rect r = item.toRect();
                    // For example, a rectangle at y 100 with height -20 becomes one at y 80 with
                    // height 20, which covers the same area. It is turned before the conversion,
                    // so the list holds only heights of zero or more.
                    if (r.size.height < 0) r = plat::Rect(r.origin.x, r.origin.y + r.size.height, r.size.width,
                                                          -r.size.height);
                    placed->push(cell->convertRectToView(r, parent.get()));
                }
                object->setDataArray(placed);
            } else if (list && type == CMKAnnTypePencil) {
                auto placed = plat::Array::make();
                for (const plat::Value& item : list->items())
                    placed->push(cell->convertPointToView(item.toPoint(), parent.get()));
                // The list is replaced and not added to, so from here on the object holds
                // positions of the superview and no longer those of the cell.
                object->setDataArray(placed);
            }
        } else if (IsTextMarkType(type)) {
            auto text = std::dynamic_pointer_cast<CMKAnnTextBlockObject>(object);
            // The rectangles are worked out again from the text range, so they follow the present
            // zoom and line breaks. A mark that is not a text block passes a null range to the
            // engine.
            object->setDataArray(docEngine->getRectsfromRefContentDocPageViewPageDataToView(
                text ? text->refObject() : nullptr, cell, cell->docPageData(), parent));
        } else if (type == CMKAnnTypePencil) {
            auto pencil = std::dynamic_pointer_cast<CMKAnnPencilObject>(object);
            if (!pencil) continue;
            pencil->setBDone(true);
            auto placed = plat::Array::make();
            if (auto points = pencil->arrayPoints()) {
                for (const plat::Value& item : points->items()) {
                    // Two steps are needed: the logical point becomes a point in the cell for its
                    // present frame, and then a point in the superview. doneAnnOjectWithView goes
                    // the other way when a stroke is stored.
                    plat::Point device = docEngine->logicalToDevicePointWithViewRectAndPageNumber(
                        item.toPoint(), cellFrame, pencil->nPageNumber());
                    placed->push(cell->convertPointToView(device, parent.get()));
                }
            }
            pencil->setDataArray(placed);
        }
        // The two keys must match those that showAnnObjectWithView reads.
        auto info = plat::Dict::make();
        info->set("object", std::static_pointer_cast<plat::Object>(object));
        info->set("view", std::static_pointer_cast<plat::Object>(cell));
        showAnnObjectWithView(info);
    }
}

void CMKDocController::showAnnObjectWithView(const std::shared_ptr<plat::Dict>& info) {
    if (!info) return;
    showAnnObjectInDocPageView(info->get("object").object<CMKAnnotationObject>(),
                               info->get("view").object<CMKDocPageView>());
}

// Chooses the parent, scale and origin for a mark's view and lets the annotation controller make
// it. Nothing is stored here, so the method serves marks loaded from the store as well as those
// just made.
void CMKDocController::showAnnObjectInDocPageView(const std::shared_ptr<CMKAnnotationObject>& object,
                                                  const std::shared_ptr<CMKDocPageView>& cell) {
    if (!object || !cell) return;
    if (!plat::MainLoop::main().isMainThread()) {
        onMain([&] { showAnnObjectInDocPageView(object, cell); });
        return;
    }
    auto controller = annotationController();
    auto scene = delegate_.lock();
    auto docEngine = engine();
    if (!controller || !scene) return;
    auto sceneView = scene->getSceneView();
    auto parent = SharedView(cell->superview());
    std::shared_ptr<plat::View> target = parent;
    // A stroke without points is one the reader is about to draw. It goes on the scene view, and
    // doneAnnOjectWithView later reads its points as scene view points.
    if (object->nType() == CMKAnnTypePencil && !(object->dataArray() && !object->dataArray()->empty()))
        target = sceneView;
    if (!target) return;
    std::shared_ptr<plat::View> zeroLayer;
    if (object->nType() == CMKAnnTypeHighlight) {
        // Only a highlight involves the cell itself: it is asked to redraw and is passed on as the
        // extra layer, which stays null for the other kinds.
        cell->setNeedsDisplay();
        zeroLayer = cell;
    }
    // The page's fit zoom in fixed layout, 1 in reflow; halved on a phone,
    // whose views count more pixels to a point.
    float scale = 1.0f;
    if (docEngine && docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFixed) {
        if (auto pageData = cell->docPageData()) {
            // The engine has to set the zoom in the page data first, or the next line would read a
            // value left from before.
            docEngine->setDocZoomScale(pageData);
            scale = static_cast<float>(pageData->dDocZoomScale());
        }
    }
    // For example, a fit zoom of 1.5 stays 1.5 on a pad and becomes 0.75 elsewhere. In reflow the
    // result is 1 or 0.5.
    if (plat::Device::userInterfaceIdiom() != plat::Idiom::Pad) scale /= 2;
    plat::Point origin;
    // This is the scene view's top left corner in the superview's coordinates, so it shifts as the
    // pages scroll. Without either view it stays (0, 0).
    if (sceneView && parent) origin = parent->convertPointFromView(plat::Point(0, 0), sceneView.get());
    controller->showAnnotationInView(target, origin, zeroLayer, cell->frame(), scale, object, cell);
}

// ---- Creation from the selection -------------------------------------------------------------------

void CMKDocController::highlightMenuItem(const plat::Object*) {
    // The colour is replaced only if the settings have one; otherwise the object keeps the colour
    // it was built with.
    auto object = std::make_shared<CMKAnnHighlightObject>();
    if (auto colour = StyleColour(CMKSettingData::sharedSetting()->highlightStyle())) object->setColor(colour);
    addTextAnnotationFromSelection(object);
}

void CMKDocController::underlineMenuItem(const plat::Object*) {
    auto object = std::make_shared<CMKAnnUnderlineObject>();
    // A line mark takes its line style from the settings too. The style is copied even when the
    // record has no colour.
    if (auto style = CMKSettingData::sharedSetting()->underlineStyle()) {
        if (auto colour = StyleColour(style)) object->setColor(colour);
        object->setStyle(style->lineStyle());
    }
    addTextAnnotationFromSelection(object);
}

void CMKDocController::crosslineMenuItem(const plat::Object*) {
    auto object = std::make_shared<CMKAnnCrosslineObject>();
    if (auto style = CMKSettingData::sharedSetting()->deletelineStyle()) {
        if (auto colour = StyleColour(style)) object->setColor(colour);
        object->setStyle(style->lineStyle());
    }
    addTextAnnotationFromSelection(object);
}

// Fills the given mark from the current selection, shows it, stores it and then drops the
// selection. The three menu methods differ only in the object they pass and the look they give it.
void CMKDocController::addTextAnnotationFromSelection(const std::shared_ptr<CMKAnnTextBlockObject>& object) {
    if (closing_ || !selectionController_) return;
    selectionController_->clearSelectText();
    auto selection = selectionController_->getSelectTextController();
    auto first = selection ? selection->firstDocPageView() : nullptr;
    // Nothing is made of no selection.
    if (!selection || !first) return;
    object->setDataArray(CopyOfList(selection->dataArray()));
    if (auto info = selection->textInfo()) {
        // Outside PDF this range is what drawPagesAnnInfoByDocPageObjectArray uses to find the
        // rectangles again, so a mark of such a document depends on it after a reload.
        if (auto range = std::dynamic_pointer_cast<CMKRefContentObject>(info->refContent()))
            object->setRefObject(range);
        if (auto rects = info->srcRectArray()) object->setRectsArray(CopyOfList(rects));
    }
    // A selection over two pages is kept under the number of its first page.
    if (auto pageData = first->docPageData()) object->setNPageNumber(pageData->nPageNumber());
    // The cells that were given a view are remembered, so that a failed store can take down
    // exactly those.
    std::vector<std::shared_ptr<CMKDocPageView>> cells{first};
    showAnnObjectInDocPageView(object, first);
    // The same object is shown in both cells but stored once, so a selection across facing pages
    // makes one mark with two views.
    if (selection->crossLeftAndRightPage()) {
        if (auto second = selection->secondDocPageView()) {
            showAnnObjectInDocPageView(object, second);
            cells.push_back(second);
        }
    }
    // The mark is shown before it is stored. If the engine refuses it, the views are removed
    // again, so the page does not show a mark that would be missing at the next opening.
    if (!insertAnnObject(object)) removeViewsOfObject(object, cells);
    // This comes last because the rectangles, the text range and the cells above are all read from
    // the selection.
    selection->removeAllSelection();
}

// Starts a stroke but does not store it. The view is shown without points for the reader to draw
// in, and doneAnnOjectWithView stores the result.
void CMKDocController::drawMenuItem(const plat::Object*) {
    if (closing_ || !selectionController_) return;
    auto view = activeView();
    auto scene = delegate_.lock();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    if (!view) return;
    auto pencil = std::make_shared<CMKAnnPencilObject>();
    const plat::Point start = selectionController_->getStartPoint();
    // The page is settled by where the press began. All points drawn later are converted against
    // this page, even if the stroke runs beyond it.
    pencil->setNPageNumber(view->getPageNumberfromPoint(start));
    if (auto style = CMKSettingData::sharedSetting()->freehandStyle()) {
        if (auto colour = StyleColour(style)) pencil->setColor(colour);
        pencil->setWidth(static_cast<float>(style->lineWidth()));
    }
    auto animation = view->getAnimationView();
    plat::Point inAnimation = start;
    // The start point is in scene view coordinates while the cell is looked up by a point in the
    // animation view, so without this step a scrolled page could give the wrong cell.
    if (animation && sceneView) inAnimation = animation->convertPointFromView(start, sceneView.get());
    if (auto cell = view->getReadingDocPageByAniPoint(inAnimation)) showAnnObjectInDocPageView(pencil, cell);
    if (auto selection = selectionController_->getSelectTextController()) selection->removeAllSelection();
}

void CMKDocController::noteMenuItem(const plat::Object*) {
    if (closing_ || !selectionController_) return;
    annotationController();
    auto docEngine = engine();
    auto view = activeView();
    auto selection = selectionController_->getSelectTextController();
    auto first = selection ? selection->firstDocPageView() : nullptr;
    if (!docEngine || !view || !selection || !first) return;
    auto info = selection->textInfo();
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setStrContent(info ? info->strContent() : plat::Str());
    // Other documents place a note by page and point, while this type ties it to a paragraph and
    // element, which lets the note be found again after a reflow.
    if (docEngine->docType() != CMKDocEngine::kDocTypeDRUX) {
        // The first cell's page, so that a note is never kept off every page.
        if (auto pageData = first->docPageData()) note->setNPageNumber(pageData->nPageNumber());
        auto rects = info ? info->srcRectArray() : nullptr;
        // The note sits at the corner of the first source rectangle. Without rectangles it keeps
        // the position it was built with.
        if (rects && !rects->empty()) note->setPtPosition(rects->at(0).toRect().origin);
    } else {
        auto screenRects = info ? info->textRectArray() : nullptr;
        auto range = info ? std::dynamic_pointer_cast<CMKRefContentObject>(info->refContent()) : nullptr;
        auto start = range ? range->startPos() : nullptr;
        // A selection without its text, rectangles or range makes no note.
        if (!screenRects || screenRects->empty() || !start) return;
        // Both indices are set before the layouts part, since the reflow branch finds the cell and
        // the page from them.
        note->setNParaIndex(start->nParaIndex());
        note->setNElemIndex(start->nParaElemIndex());
        if (docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFixed) {
            // The page number is unsigned in the range and signed in the note. Without the limit,
            // a value above INT64_MAX would turn negative in the cast.
            const auto page = static_cast<int64_t>(std::min<uint64_t>(start->nPageNumber(), INT64_MAX));
            note->setNPageNumber(page);
            auto cell = view->getImageViewByNumber(page);
            auto animation = view->getAnimationView();
            plat::Point at = screenRects->at(0).toRect().origin;
            if (cell && animation) {
                at = cell->convertPointFromView(at, animation.get());
                // The point is stored in logical page coordinates, so it holds at any zoom.
                // getNotePositionInViewToPoint turns it back for the frame of the day.
                note->setPtPosition(docEngine->deviceToLogicalPointWithViewRectAndPageNumber(at, cell->frame(), page));
            }
        } else {
            // Page 1 and the point (0, 0) are what the note gets if no cell shows its paragraph.
            int64_t page = 1;
            plat::Point at(0, 0);
            auto group = view->getCurrentReadingPageView();
            auto cell = group ? view->getImageViewByReflowPos(group, static_cast<int64_t>(note->nParaIndex()),
                                                              static_cast<int64_t>(note->nElemIndex()))
                              : nullptr;
            // The engine works out page and point from the note's paragraph and element and writes
            // them through the two pointers.
            if (cell) docEngine->getPointfromAnnWithPageDataToPageNumberToPoint(note, cell->docPageData(), &page, &at);
            note->setNPageNumber(page);
            note->setPtPosition(at);
        }
    }
    bOpenNote_ = true;
    // The note is shown open and is not yet stored. That happens in closingNoteBegin, once the
    // reader has finished with it.
    note->setBOpened(true);
    showAnnObjectInDocPageView(note, first);
    selection->removeAllSelection();
}

// ---- Storage ------------------------------------------------------------------------------------------

bool CMKDocController::insertAnnObject(const std::shared_ptr<CMKAnnotationObject>& object) {
    auto docEngine = engine();
    // A false result covers a missing object, a missing engine and a refusal by the engine. In
    // each case the scene is not told and a new note keeps its flag, so a later close tries to
    // insert it again.
    if (!object || !docEngine || !docEngine->addAnnot(object)) return false;
    // Stored: a later close of the same note updates it.
    if (auto note = std::dynamic_pointer_cast<CMKAnnNoteObject>(object)) note->setBAddedNew(false);
    const int64_t code = AnnotatedKindCode(object->nType());
    if (code >= 0) {
        if (auto scene = delegate_.lock()) scene->didAnnotated(code);
    }
    return true;
}

void CMKDocController::updateAnnObjectData(const std::shared_ptr<CMKAnnotationObject>& object) {
    auto docEngine = engine();
    if (object && docEngine) docEngine->updateAnnObject(object);
}

void CMKDocController::removeViewsOfObject(const std::shared_ptr<CMKAnnotationObject>& object,
                                           const std::vector<std::shared_ptr<CMKDocPageView>>& cells) {
    // The field is read directly and not through annotationController(), since without a
    // controller there are no views to remove.
    if (!annotationController_) return;
    for (const auto& cell : cells) {
        // Views are matched by the identity of their object, so other marks in the same cell stay.
        for (const auto& shown : annotationController_->annotationViewsForKey(cell))
            if (shown && shown->dataObject() == object) annotationController_->removeAnnfromArray(shown.get());
    }
}

// ---- Notes ---------------------------------------------------------------------------------------------

plat::Rect CMKDocController::openNoteBegin(AnnotationView* view) {
    // The flags are set before the checks, so they hold even if the note view cannot be moved.
    bOpenNote_ = true;
    isIgnoringSingleTap_ = true;
    auto scene = delegate_.lock();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    auto noteView = SharedAnnotationView(view);
    if (!noteView || !sceneView) return {};
    std::shared_ptr<plat::View> home;
    // A note view names its own parent. Only when it has none is the animation view of the pages
    // taken in its place.
    if (auto* note = dynamic_cast<AnnNoteView*>(view)) home = note->parentView();
    if (!home) {
        if (auto reading = activeView()) home = reading->getAnimationView();
    }
    if (!home) return {};
    // Into the scene view, where it stays on the screen as it was.
    const plat::Rect onScreen = home->convertRectToView(noteView->frame(), sceneView.get());
    // A frame counts from the parent's origin. Once the parent changes, the old numbers would mean
    // another place, so the frame converted beforehand is set after the move.
    sceneView->addSubview(noteView);
    noteView->setFrame(onScreen);
    // The caller gets the whole visible area, but in the coordinates of the note's former parent.
    // An empty rectangle means the note was not moved.
    return sceneView->convertRectToView(sceneView->bounds(), home.get());
}

void CMKDocController::openNoteEnd(AnnotationView*) { isIgnoringSingleTap_ = true; }

void CMKDocController::closingNoteBegin(AnnotationView* view) {
    bOpenNote_ = false;
    isIgnoringSingleTap_ = false;
    auto noteView = SharedAnnotationView(view);
    if (!noteView) return;
    auto scene = delegate_.lock();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    std::shared_ptr<plat::View> home;
    if (auto* note = dynamic_cast<AnnNoteView*>(view)) home = note->parentView();
    if (!home) {
        if (auto reading = activeView()) home = reading->getAnimationView();
    }
    // This reverses the move made in openNoteBegin. If either view is missing the note stays where
    // it is, but its content is still stored below.
    if (home && sceneView) {
        const plat::Rect inHome = sceneView->convertRectToView(noteView->frame(), home.get());
        home->addSubview(noteView);
        noteView->setFrame(inHome);
    }
    auto note = std::dynamic_pointer_cast<CMKAnnNoteObject>(noteView->dataObject());
    if (!note) return;
    // insertAnnObject clears the flag on success, so the first close adds the note and later ones
    // update it instead of adding it twice.
    if (note->bAddedNew()) {
        insertAnnObject(note);
    } else {
        updateAnnObjectData(note);
    }
}

// Only the controller's state is reset here; the stored record is removed by deleteAnnObject.
void CMKDocController::deleteNote(AnnotationView*) {
    bOpenNote_ = false;
    isIgnoringSingleTap_ = false;
    if (selectionController_) selectionController_->clearSelectText();
}

bool CMKDocController::getNotePositionInViewToPoint(const std::shared_ptr<CMKAnnotationObject>& object,
                                                    const std::shared_ptr<plat::View>& view,
                                                    const std::shared_ptr<plat::Dict>& result) {
    // Finds a note's place inside a page group and returns false if it has none there. The result
    // dictionary may be null when only the answer matters.
    auto docEngine = engine();
    auto note = std::dynamic_pointer_cast<CMKAnnNoteObject>(object);
    auto group = std::dynamic_pointer_cast<CMKDocPageGroupView>(view);
    if (!docEngine || !note || !group) return false;
    // In reflow the stored page and point no longer apply, so the note is found by its paragraph
    // and element, and the engine gives the rectangle within that cell.
    if (docEngine->getCurrentStrategy() != CMKDocEngine::kStrategyFixed) {
        auto reading = activeView();
        auto cell = reading ? reading->getImageViewByReflowPos(group, static_cast<int64_t>(note->nParaIndex()),
                                                               static_cast<int64_t>(note->nElemIndex()))
                            : nullptr;
        if (!cell) return false;
        plat::Rect rect = plat::Rect::zero();
        if (!docEngine->getRectfromAnnWithPageDataToRcValue(note, cell->docPageData(), &rect)) return false;
        if (result) result->set("point", cell->convertPointToView(rect.origin, group.get()));
        return true;
    }
    auto left = group->imageViewLeft();
    auto leftData = left ? left->docPageData() : nullptr;
    // With page 6 on the left and a note on page 7, the right cell is taken. Its page is not
    // compared, so the caller has to pass a group that holds the note's page.
    auto cell = leftData && leftData->nPageNumber() == note->nPageNumber() ? left : group->imageViewRight();
    if (!cell) return false;
    const plat::Point device =
        docEngine->logicalToDevicePointWithViewRectAndPageNumber(note->ptPosition(), cell->frame(), note->nPageNumber());
    if (result) result->set("point", cell->convertPointToView(device, group.get()));
    return true;
}

plat::Rect CMKDocController::getInitNoteRect(const std::shared_ptr<plat::View>& view) {
    auto scene = delegate_.lock();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    if (!view) return {};
    plat::Rect initial = scene ? scene->getInitialFrame() : plat::Rect();
    // The initial frame comes from the view itself when it is a page group or the reading view,
    // and from the scene for any other view.
    if (auto group = std::dynamic_pointer_cast<CMKDocPageGroupView>(view)) {
        initial = group->rcInitFrame();
    } else if (auto reading = std::dynamic_pointer_cast<CMKDocView>(view)) {
        initial = reading->rcInitFrame();
    }
    // The initial frames are taken as scene view coordinates and converted into those of the given
    // view.
    return sceneView ? view->convertRectFromView(initial, sceneView.get()) : initial;
}

bool CMKDocController::isNeedHandleCrossPageAnnot() {
    auto docEngine = engine();
    return docEngine && docEngine->docType() == CMKDocEngine::kDocTypeDRUX;
}

// ---- Pencil strokes --------------------------------------------------------------------------------------

void CMKDocController::touchPencilBegan(AnnotationView*) {
    if (!isFixedLayout()) return;
    if (auto view = activeView()) {
        // Touches must reach the stroke at once and the page must hold still, or the drag would
        // scroll the pages instead of moving the stroke.
        view->setDelaysContentTouches(false);
        view->setScrollEnabled(false);
    }
    isIgnoringSingleTap_ = true;
}

// Stores a stroke after it was moved. The points are worked out anew from where its view now
// stands, since the drag changes the view's frame and not the logical points in the record.
void CMKDocController::touchPencilEnd(AnnotationView* pencilView) {
    isIgnoringSingleTap_ = true;
    if (!isFixedLayout()) return;
    auto view = activeView();
    auto docEngine = engine();
    auto pencil = pencilView ? std::dynamic_pointer_cast<CMKAnnPencilObject>(pencilView->dataObject()) : nullptr;
    if (!view || !docEngine || !pencil) return;
    const plat::Rect frame = pencilView->frame();
    const int64_t page = pencil->nPageNumber();
    const plat::Rect pageRect = view->getRectFromPageNumber(page);
    auto cell = view->getImageViewByNumber(page);
    auto animation = view->getAnimationView();
    auto points = pencil->dataArray();
    if (cell && animation && points && !points->empty()) {
        auto logical = plat::Array::make();
        for (const plat::Value& item : points->items()) {
            const plat::Point p = item.toPoint();
            // Here the points count from the view's own corner. With the frame at (100, 50), a
            // point (5, 8) lies at (105, 58) in the animation view, and from there it is taken
            // into the cell and then to logical coordinates.
            const plat::Point inCell =
                cell->convertPointFromView(plat::Point(p.x + frame.origin.x, p.y + frame.origin.y), animation.get());
            logical->push(docEngine->deviceToLogicalPointWithViewRectAndPageNumber(inCell, pageRect, page));
        }
        // Only the logical points are replaced. The list the view draws from stays as it is,
        // because the frame already carries the move.
        pencil->setArrayPoints(logical);
    }
    updateAnnObjectData(pencil);
    view->setDelaysContentTouches(true);
    view->setScrollEnabled(true);
}

// ---- A finished view, a change, a deletion -------------------------------------------------------------------

void CMKDocController::doneAnnOjectWithView(AnnotationView* annView) {
    isIgnoringSingleTap_ = false;
    bOpenNote_ = false;
    if (selectionController_) selectionController_->clearSelectText();
    auto object = annView ? annView->dataObject() : nullptr;
    // Notes leave here because closingNoteBegin stores them, and text marks leave at the next test
    // because they were stored when they were made.
    if (!object || object->nType() == CMKAnnTypeNote) return;
    auto pencil = std::dynamic_pointer_cast<CMKAnnPencilObject>(object);
    if (!pencil) return;
    auto view = activeView();
    auto docEngine = engine();
    auto scene = delegate_.lock();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    auto points = pencil->dataArray();
    // A stroke of fewer than two points is no stroke.
    if (!points || points->size() < 2 || !view || !docEngine || !sceneView) {
        if (auto controller = annotationController()) controller->removeAnnfromArray(annView);
        return;
    }
    const int64_t page = pencil->nPageNumber();
    const plat::Rect pageRect = view->getRectFromPageNumber(page);
    auto animation = view->getAnimationView();
    // Two lists are made from the same scene view points: logical ones for the store, which do not
    // depend on zoom, and placed ones for the animation view, in which the stroke will now live.
    auto logical = plat::Array::make();
    auto placed = plat::Array::make();
    for (const plat::Value& item : points->items()) {
        const plat::Point p = item.toPoint();
        logical->push(docEngine->deviceToLogicalPointWithViewRectAndPageNumber(view->convertPointFromSuperView(p),
                                                                               pageRect, page));
        placed->push(animation ? animation->convertPointFromView(p, sceneView.get()) : p);
    }
    pencil->setDataArray(placed);
    // The stroke moves from the scene view to the animation view so that it goes along with its
    // page. Its points were converted just before, so it is drawn in the same place under the new
    // parent.
    if (animation) animation->addSubview(SharedAnnotationView(annView));
    annView->setNeedsDisplay();
    pencil->setArrayPoints(logical);
    // Storing comes last, so that the record handed to the engine already has its logical points.
    insertAnnObject(pencil);
}

// Does two things with a changed look: it becomes the default for the next mark of that kind, and
// the mark itself is updated in the store.
void CMKDocController::updateAnnObject(AnnotationView* annView) {
    auto object = annView ? annView->dataObject() : nullptr;
    if (!object) return;
    // The next mark of the kind looks the same (alpha is the settings' own).
    auto settings = CMKSettingData::sharedSetting();
    const auto& colour = object->color();
    switch (object->nType()) {
    case CMKAnnTypeHighlight:
        if (auto style = settings->highlightStyle())
            settings->setHighlightStyle(StyleWithColour(style, colour, style->lineStyle(), style->lineWidth()));
        break;
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline: {
        auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(object);
        const bool under = object->nType() == CMKAnnTypeUnderline;
        auto style = under ? settings->underlineStyle() : settings->deletelineStyle();
        // Leaving here skips only the settings; the mark is still updated after the switch.
        if (!style || !line) break;
        auto changed = StyleWithColour(style, colour, line->style(), style->lineWidth());
        if (under) {
            settings->setUnderlineStyle(changed);
        } else {
            settings->setDeletelineStyle(changed);
        }
        break;
    }
    case CMKAnnTypePencil:
        if (auto style = settings->freehandStyle()) {
            auto pencil = std::dynamic_pointer_cast<CMKAnnPencilObject>(object);
            // The stroke's width becomes the new default as well, while the highlight and line
            // cases keep the width already in the settings.
            settings->setFreehandStyle(
                StyleWithColour(style, colour, style->lineStyle(), pencil ? pencil->width() : style->lineWidth()));
        }
        break;
    default:
        break;
    }
    // This runs for every kind, so a note, which has no look in the settings, is updated too.
    updateAnnObjectData(object);
}

void CMKDocController::deleteAnnObject(AnnotationView* annView) {
    // The flags are reset before the checks, so single taps work again even if there is nothing to
    // delete.
    bOpenNote_ = false;
    isIgnoringSingleTap_ = false;
    auto object = annView ? annView->dataObject() : nullptr;
    auto docEngine = engine();
    if (!object || !docEngine) return;
    // Made now, so that the page's shown marks are renumbered.
    annotationController();
    // The engine is passed by reference, so the null check above has to come first.
    deleteAnnotAndRenumber(*docEngine, object);
}
