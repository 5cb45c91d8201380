// The page controller's menus and switches, the annotation list's requests
// and bookmarks: the menu actions it answers for, the menu flags that keep
// the tap which hid a menu from turning the page, the selection's and the
// annotation views' menu targets, the switches the application sets, the
// jump to an annotation chosen in the list, and the bookmark record of the
// current page. All of it runs on the main thread.
#include "controller/CMKDocController.h"
#include "engines/pdf/CMKPDFAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "shared/CMKLocalized.h"
#include "shared/CMKSettingData.h"
#include "ui/Controls.h"

namespace {

// The menu actions the controller admits while the scene's responder is
// first responder; the system's own actions are not among them.
constexpr const char* kDocControllerMenuActions[] = {
    "copyTextMenuItem:",  "selectAllTextItem:",  "noteMenuItem:", "backMainMenuItem:",
    "highlightMenuItem:", "crosslineMenuItem:",  "underlineMenuItem:", "annMenuItem:",
    "drawMenuItem:",      "selectSearchItem:",   "selectShareItem:",   "selectDictionaryItem:"};

// A bookmark's title where the book has no outline text for the page.
constexpr const char* kDocControllerNoTitleKey = "STRING_NO_TITLE";

}  // namespace

// ---- Menus ------------------------------------------------------------------------------------------------

bool CMKDocController::canPerformActionWithSender(const std::string& action, const plat::Object*) {
    // The scene is held weakly, so it may already be gone. With no scene, no responder, or a
    // responder that is not first responder, every action is refused before its name is looked at.
    auto scene = delegate_.lock();
    auto responder = scene ? scene->getResponder() : nullptr;
    if (!responder || !responder->isFirstResponder()) return false;
    // The match is on the whole selector string, trailing colon included: "annMenuItem:" is
    // admitted, "annMenuItem" is not.
    for (const char* known : kDocControllerMenuActions)
        if (action == known) return true;
    return false;
}

// The copy switch is tested here because canPerformActionWithSender admits the copy action by name
// alone and does not consult the switch.
void CMKDocController::copyTextMenuItem(const plat::Object* sender) {
    if (selectionController_ && selectionController_->bEnableCopy()) selectionController_->copyTextMenuItem(sender);
}

void CMKDocController::selectAllTextItem(const plat::Object* sender) {
    if (selectionController_) selectionController_->selectAllTextItem(sender);
}

void CMKDocController::backMainMenuItem(const plat::Object* sender) {
    if (selectionController_) selectionController_->backMainMenuItem(sender);
}

void CMKDocController::annMenuItem(const plat::Object* sender) {
    if (selectionController_) selectionController_->annMenuItem(sender);
}

void CMKDocController::shareMenu(AnnotationView* view) {
    // Cleared ahead of the checks, so that a share which ends early for want of an engine, scene
    // or object still lets later taps through.
    isIgnoringSingleTap_ = false;
    auto docEngine = engine();
    auto scene = delegate_.lock();
    auto object = view ? view->dataObject() : nullptr;
    if (!docEngine || !scene || !object) return;
    // Nothing to share when the engine cannot give the text the mark covers.
    auto text = docEngine->getContentTextforAnnObject(object);
    if (text && !text->strContent().empty()) scene->shareSelectItem(text->strContent());
}

void CMKDocController::dictionaryMenuItem(const plat::Value& sender) {
    if (auto scene = delegate_.lock()) scene->dictionarySelectItem(sender);
}

std::optional<plat::Str> CMKDocController::getSelectText() {
    return selectionController_ ? selectionController_->getSelectText() : std::nullopt;
}

// Gives the selection's rectangles in the coordinates of the view a menu is shown over. Null means
// there is no selection controller or it gave no array; an empty array from it comes back as an
// empty array.
std::shared_ptr<plat::Array> CMKDocController::getSelectTextRectArray() {
    auto rects = selectionController_ ? selectionController_->getSelectTextRectArray() : nullptr;
    if (!rects) return nullptr;
    auto scene = delegate_.lock();
    auto view = activeView();
    auto group = view ? view->getCurrentReadingPageView() : nullptr;
    auto responder = scene ? scene->getResponder() : nullptr;
    // The responder's view takes precedence, and the scene's view is used only when there is no
    // responder. A responder without a view leaves the target null, with no second try at the
    // scene.
    std::shared_ptr<plat::View> target = responder ? responder->view() : (scene ? scene->getSceneView() : nullptr);
    auto converted = plat::Array::make();
    // Each rectangle yields exactly one entry in the same order. Where the page view or the target
    // is missing, the rectangle is passed on unconverted, still in the page view's coordinates.
    for (const plat::Value& value : rects->items())
        converted->push(group && target ? group->convertRectToView(value.toRect(), target.get()) : value.toRect());
    return converted;
}

// Without a selection controller the result is an empty rectangle and *down is not written, so a
// caller should initialise it first. The same holds for the two methods that follow.
plat::Rect CMKDocController::getMenuShowRectOnText(bool* down, bool onText) {
    return selectionController_ ? selectionController_->getMenuShowRectOnText(down, onText) : plat::Rect();
}

plat::Rect CMKDocController::getMenuRectfromArrayBDown(const std::shared_ptr<plat::Array>& rects, bool* down) {
    return selectionController_ ? selectionController_->getMenuRectfromArrayBDown(rects, down) : plat::Rect();
}

plat::Rect CMKDocController::getEditMenuRectBDown(const std::shared_ptr<plat::Array>& rects, bool* down) {
    return getMenuRectfromArrayBDown(rects, down);
}

std::shared_ptr<plat::View> CMKDocController::getShowMenuView() {
    auto scene = delegate_.lock();
    return scene ? scene->getSceneView() : nullptr;
}

bool CMKDocController::isShowShareMenu() { return selectionController_ && selectionController_->bEnableShared(); }

// ---- Menu flags --------------------------------------------------------------------------------------------
// A menu shows, begins to hide (the will-hide notice, or a touch on an
// annotation view ending), has hidden (the did-hide notice); the next tap
// then only clears the hiding flag, so the tap that hid a menu turns no
// page.

void CMKDocController::cancelEditMenu(bool cancel) {
    // The two cases are not opposites. True marks the menu as hiding and lets taps through again;
    // false only starts ignoring single taps and leaves isMenuWillHide_ as it was.
    if (cancel) {
        isMenuWillHide_ = true;
        isIgnoringSingleTap_ = false;
    } else {
        isIgnoringSingleTap_ = true;
    }
}

// Leaves isMenuWillHide_ set on purpose of the sequence above: that flag has to outlive the
// did-hide notice to reach the next tap.
void CMKDocController::menuDidHidden() { isIgnoringSingleTap_ = false; }

void CMKDocController::menuWillHidden() { isMenuWillHide_ = true; }

void CMKDocController::clearSelectionsOrAnns() {
    if (selectionController_) selectionController_->removeAllObject();
    if (annotationController_) annotationController_->clearAnnotaionsView();
}

// ---- Switches -----------------------------------------------------------------------------------------------

void CMKDocController::setAnnotationVisibility(bool on) {
    // The switches in this group are kept by the selection controller, not here. A value set while
    // there is no such controller is dropped, so it has to be set again once one exists.
    if (selectionController_) selectionController_->setBAnnotationVisible(on);
}
void CMKDocController::setAnnotationEnabled(bool on) {
    if (selectionController_) selectionController_->setBEnableAnnotation(on);
}
void CMKDocController::setSelectionEnabled(bool on) {
    if (selectionController_) selectionController_->setBEnableSelection(on);
}
void CMKDocController::setCopyEnabled(bool on) {
    if (selectionController_) selectionController_->setBEnableCopy(on);
}
void CMKDocController::setSharedEnabled(bool on) {
    if (selectionController_) selectionController_->setBEnableShared(on);
}
void CMKDocController::setDictionaryEnabled(bool on) {
    if (selectionController_) selectionController_->setBEnableDictionary(on);
}
void CMKDocController::setSearchingEnabled(bool on) {
    if (selectionController_) selectionController_->setBEnableSearching(on);
}

// ---- The annotation list ------------------------------------------------------------------------------------

std::shared_ptr<AnnotationViewController> CMKDocController::getAnnotationViewController() {
    auto docEngine = engine();
    auto scene = delegate_.lock();
    if (!docEngine || !scene) return nullptr;
    int32_t type = docEngine->docType();
    // TXT and EPUB books get no annotation list, so callers must expect null even when the engine
    // and scene are both present.
    if (type == CMKDocEngine::kDocTypeTXT || type == CMKDocEngine::kDocTypeEPUB) return nullptr;
    auto screen = std::make_shared<AnnotationViewController>();
    screen->setDelegate(std::static_pointer_cast<GotoAnnotationDelegate>(self()));
    // Handed over as a weak pointer, so this call does not make the list screen an owner of the
    // scene.
    screen->setSceneDelegate(std::weak_ptr<CMKSceneDelegate>(scene));
    return screen;
}

std::shared_ptr<CMKAnnotationObjects> CMKDocController::getAnnotationsByPageNumber(int64_t pageNumber) {
    auto docEngine = engine();
    if (!docEngine) return nullptr;
    // The scene view's bounds go to the engine as the view rectangle; without a scene view an
    // empty rectangle is passed and the request still goes ahead.
    auto sceneView = getShowMenuView();
    return docEngine->getAnnObjectsfromPageNumberWithViewRect(pageNumber,
                                                              sceneView ? sceneView->bounds() : plat::Rect());
}

void CMKDocController::annotationViewControllerAnnotationObject(AnnotationViewController*,
                                                                const std::shared_ptr<CMKAnnotationObject>& object) {
    auto docEngine = engine();
    auto scene = delegate_.lock();
    if (!object || !docEngine || !scene) return;
    // The page to go to; the text kinds of a DRUX book go to the page their
    // range starts on.
    int64_t page = object->nPageNumber();
    // Stays null for notes, strokes and text marks without a range. It is filled for any book
    // type, because the flow layout below needs its paragraph and element even where the page is
    // not taken from it.
    std::shared_ptr<CMKRefPosObject> rangeStart;
    switch (object->nType()) {
    case CMKAnnTypeNote:
        break;
    case CMKAnnTypeHighlight:
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline:
        if (auto block = std::dynamic_pointer_cast<CMKAnnTextBlockObject>(object)) {
            if (auto range = block->refObject()) rangeStart = range->startPos();
        }
        // For example, a highlight recorded on page 3 whose range starts on page 5 opens page 5 in
        // a DRUX book and page 3 in any other.
        if (rangeStart && docEngine->docType() == CMKDocEngine::kDocTypeDRUX)
            page = static_cast<int64_t>(rangeStart->nPageNumber());
        break;
    case CMKAnnTypePencil:
        // Strokes exist only in the fixed layout.
        if (docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFlow) {
            scene->switchStrategy();
            scene->changedStrategy();
        }
        break;
    // Any other kind leaves before the layout or position is touched, and the scene is not told of
    // a selection.
    default:
        return;
    }

    auto position = plat::Dict::make();
    position->set(kCMKPosPage, page);
    // In the flow layout the page is refined by paragraph and element, from the note itself or
    // from the start of the text range. A text mark without a range goes by page alone, as does
    // everything in the fixed layout.
    if (docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFlow) {
        if (auto note = std::dynamic_pointer_cast<CMKAnnNoteObject>(object)) {
            position->set(kCMKPosPara, static_cast<int64_t>(note->nParaIndex()));
            position->set(kCMKPosElem, static_cast<int64_t>(note->nElemIndex()));
        } else if (rangeStart) {
            position->set(kCMKPosPara, static_cast<int64_t>(rangeStart->nParaIndex()));
            position->set(kCMKPosElem, static_cast<int64_t>(rangeStart->nParaElemIndex()));
        }
    } else {
        scene->updateFixedSettings();
    }
    auto settings = CMKSettingData::sharedSetting();
    plat::Rect boundary = settings->boundryRect();
    // The layout is set before the jump, so the position is resolved against the current settings.
    // Only the boundary's size is used: a boundary at (10, 20) sized 300 by 400 gives a layout
    // rectangle of (0, 0, 300, 400).
    setViewlayoutWithLayout(plat::Rect(0, 0, boundary.size.width, boundary.size.height), settings->viewLayoutType());
    gotoPosition(position);
    scene->didSelectedAnnotationViewController();
}

// Deletes from the engine first and touches the annotation controller's indexes only if that
// succeeded, so the two stay in step. The result reports the engine's deletion; having no
// annotation controller still counts as success.
bool CMKDocController::deleteAnnotAndRenumber(CMKDocEngine& docEngine,
                                              const std::shared_ptr<CMKAnnotationObject>& object) {
    if (!object || !docEngine.deleteAnnot(object)) return false;
    if (!annotationController_) return true;
    // The cast gives null for a store of another kind. That case, and a PDF store that lists no
    // removed indexes, falls back to the object's own index.
    auto pdf = std::dynamic_pointer_cast<CMKPDFAnnotation>(docEngine.annotationStore());
    if (pdf && !pdf->removedIndexes().empty()) {
        // Highest first, one step down for each place that went.
        for (uint64_t removed : pdf->removedIndexes())
            annotationController_->removeAnnotAtIndexAtPage(removed, object->nPageNumber());
    } else {
        annotationController_->removeAnnotAtIndexAtPage(object->nIndex(), object->nPageNumber());
    }
    return true;
}

void CMKDocController::deleteAnnotation(const std::shared_ptr<CMKAnnotationObject>& object) {
    auto docEngine = engine();
    if (!object || !docEngine) return;
    deleteAnnotAndRenumber(*docEngine, object);
    drawPageImage();
}

void CMKDocController::popAnnotationViewController(AnnotationViewController*) {
    if (auto scene = delegate_.lock()) scene->popAnnotationViewController();
}

// ---- Bookmarks ----------------------------------------------------------------------------------------------

std::shared_ptr<plat::Dict> CMKDocController::addBookMark() {
    // An empty dictionary is the failure result; addBookMarkWhenReading relies on this by testing
    // for emptiness.
    auto bookMark = plat::Dict::make();
    auto docEngine = engine();
    if (!docEngine) return bookMark;
    // The page data is made on demand and then checked again, since it may still be absent
    // afterwards.
    if (!currentDocPageData_) setCurrentPageData();
    if (!currentDocPageData_) return bookMark;
    bool reflow = docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFlow;
    std::optional<plat::Str> title = docEngine->getBookMarkContentfromPage(currentDocPageData_);
    if (!title || title->empty()) title = CMKLocalizedString(kDocControllerNoTitleKey);
    int64_t para = 0;
    int64_t elem = 0;
    getBookMarkIndexes(*docEngine, &para, &elem);
    bookMark->set(kCMKBookMarkDate, plat::Date::now());
    bookMark->set(kCMKBookMarkTitle, *title);
    bookMark->set(kCMKBookMarkPageNo, currentDocPageData_->nPageNumber());
    bookMark->set(kCMKBookMarkIsReflow, reflow);
    bookMark->set(kCMKBookMarkParaIndex, para);
    bookMark->set(kCMKBookMarkElemIndex, elem);
    // Handed to the engine only once every key is set; the caller receives the same dictionary
    // object.
    docEngine->addBookMark(bookMark);
    return bookMark;
}

// Shared by adding and deleting, so that both work out the same paragraph and element for the same
// page. Changing it on one side only would keep a bookmark from being matched for deletion.
void CMKDocController::getBookMarkIndexes(CMKDocEngine& docEngine, int64_t* para, int64_t* elem) {
    *para = 0;
    *elem = 0;
    if (!currentDocPageData_) return;
    // A DRUX book in the fixed layout keeps 0 and 0, so its bookmarks are told apart by page
    // number alone. Every other combination asks the engine, including other book types in the
    // fixed layout.
    if (docEngine.docType() == CMKDocEngine::kDocTypeDRUX && docEngine.getCurrentStrategy() == CMKDocEngine::kStrategyFixed)
        return;
    *para = docEngine.getReflowParaIndex(currentDocPageData_);
    *elem = docEngine.getReflowElemIndex(currentDocPageData_);
}

bool CMKDocController::addBookMarkWhenReading() { return !addBookMark()->empty(); }

void CMKDocController::deleteBookMark(int64_t index) {
    auto docEngine = engine();
    if (!docEngine) return;
    // An index of -1 stands for the current page's bookmark; any other value goes to the engine as
    // it is, without a range check here.
    if (index != -1) {
        docEngine->deleteBookMark(index);
        return;
    }
    if (!currentDocPageData_) setCurrentPageData();
    if (!currentDocPageData_) return;
    int64_t para = 0;
    int64_t elem = 0;
    getBookMarkIndexes(*docEngine, &para, &elem);
    // The bookmark is identified by page, paragraph and element. The reflow flag stored with it is
    // not part of the request.
    docEngine->deleteBookMarkWithParaIndexWithElemIndex(currentDocPageData_->nPageNumber(), para, elem);
}

void CMKDocController::saveAnnData(const std::shared_ptr<plat::Dict>& data) {
    if (auto scene = delegate_.lock()) scene->saveAnnData(data);
}
