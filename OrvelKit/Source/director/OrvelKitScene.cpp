/*
 * Wraps one open book behind a public facade that holds its scene only weakly, while the
 * director's stack keeps the scene alive. Opening closes the former book, opens a new scene, and
 * pushes it to the director before the facade remembers it. Nearly all other calls fetch the scene
 * through current() and pass straight on to it; with no live, unreleased scene they do nothing or
 * answer null, false or a default. Closing clears the facade's own pointers first and then
 * releases the scene, whose handler makes the director drop it.
 */
#include "orvelkit/OrvelKitScene.h"

#include <utility>

#include "controller/AnnotationViewController.h"
#include "director/CMKDirector.h"
#include "scene/CMKScene.h"
#include "core/Assert.h"

std::shared_ptr<OrvelKitScene> OrvelKitScene::create() { return std::shared_ptr<OrvelKitScene>(new OrvelKitScene()); }

void OrvelKitScene::destroy(const std::shared_ptr<OrvelKitScene>& scene) {
    if (scene) scene->close();
}

OrvelKitScene::OrvelKitScene() = default;

// The check also keeps a facade without a live scene from reaching the main-thread assertion in
// close().
OrvelKitScene::~OrvelKitScene() {
    // A facade dropped without close still lets its book go.
    if (!scene_.expired()) close();
}

std::shared_ptr<CMKScene> OrvelKitScene::makeScene(const plat::Str& path, int32_t type) {
    return CMKScene::initWithDocWithSettingWithType(path, nullptr, type);
}

// A scene can be released and still be in memory because someone holds it, so a successful lock is
// not enough. The shared pointer returned keeps the scene alive for the whole of the caller's
// forwarded call, even if that call leads to its release; callers should fetch it once and keep it
// in a local.
std::shared_ptr<CMKScene> OrvelKitScene::current() const {
    auto scene = scene_.lock();
    return scene && !scene->isReleased() ? scene : nullptr;
}

bool OrvelKitScene::hasScene() const { return current() != nullptr; }

// ---- Opening and closing ------------------------------------------------------------------------

int32_t OrvelKitScene::openWithType(const plat::Str& path, int32_t type) { return openWith(path, nullptr, type); }

int32_t OrvelKitScene::openWithKeyWithType(const plat::Str& path, const plat::Secret& key, int32_t type) {
    return openWith(path, &key, type);
}

// Opens with or without a key: a null pointer means no key, while an empty key still goes through
// openwithKey. On every failure after the close the facade is left without a book, so a failed
// open does not bring the former one back.
int32_t OrvelKitScene::openWith(const plat::Str& path, const plat::Secret* key, int32_t type) {
    PLAT_ASSERT_MAIN();
    // The book open before is closed first: its marks are kept and its
    // background work joined before the next book opens.
    close();
    auto director = CMKDirector::sharedDirector();
    if (!director) return kOpenError;
    auto scene = makeScene(path, type);
    if (!scene) return kOpenError;
    int32_t result = key ? scene->openwithKey(*key) : scene->open();
    if (result != kOpened) {
        // The scene is not on the director's stack yet and has no release handler from it, so it
        // must be released here; the local pointer then lets it go.
        scene->releaseScene();
        // Just two failures keep their own code, so that a caller can ask for a password, for
        // example; any other result becomes kOpenError.
        switch (result) {
        case kOpenFailed:
        case kOpenNeedsPassword:
            return result;
        default:
            return kOpenError;
        }
    }
    view_ = scene->getView();
    // The push must come before this function returns: scene_ is weak, and without the director's
    // reference the scene would die with the local pointer.
    director->pushScene(scene);
    scene_ = scene;
    return kOpened;
}

void OrvelKitScene::close() {
    PLAT_ASSERT_MAIN();
    // The local pointer holds the scene through its release, during which the director drops its
    // own reference. The members are cleared before that, so a call that comes back into the
    // facade meanwhile finds no scene, and a second close does nothing.
    auto scene = scene_.lock();
    scene_.reset();
    view_.reset();
    cropsInfo_.reset();
    // The release tells the director, which lets the scene go.
    if (scene && !scene->isReleased()) scene->releaseScene();
}

// ---- Delegate and host ----------------------------------------------------------------------------

void OrvelKitScene::setDelegate(const std::shared_ptr<OrvelKitSceneDelegate>& delegate) {
    delegate_ = delegate;
    if (auto scene = current()) scene->setSceneToPublicDelegate(delegate);
}

// The responder is not stored here: one given while no book is open is dropped and has to be set
// again after opening.
void OrvelKitScene::setResponder(const std::shared_ptr<plat::ViewController>& responder) {
    if (auto scene = current()) scene->setResponder(responder);
}

bool OrvelKitScene::canPerformActionWithSender(const std::string& action, const plat::Object* sender) {
    auto scene = current();
    return scene && scene->canPerformActionWithSender(action, sender);
}

// ---- View ---------------------------------------------------------------------------------------------

std::shared_ptr<OrvelKitView> OrvelKitScene::getOrvelKitView() const {
    // Tied to the scene as well as to the view: a view that the host still holds after the close
    // is no longer handed out.
    return current() ? view_.lock() : nullptr;
}

void OrvelKitScene::setOrvelKitViewFrame(plat::Rect frame) {
    if (auto view = getOrvelKitView()) view->setFrame(frame);
}

// ---- Forwarding -----------------------------------------------------------------------------------------

void OrvelKitScene::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    if (auto scene = current()) scene->searchingFor(search);
}

void OrvelKitScene::stopSearching() {
    if (auto scene = current()) scene->stopSearching();
}

void OrvelKitScene::gotoPosition(const std::shared_ptr<plat::Dict>& position) {
    if (auto scene = current()) scene->gotoPosition(position);
}

void OrvelKitScene::highlightPosition(const std::shared_ptr<plat::Dict>& position) {
    if (auto scene = current()) scene->highlightPosition(position);
}

std::shared_ptr<plat::Array> OrvelKitScene::getCatalog() {
    auto scene = current();
    auto outline = scene ? scene->getCatalogArray() : nullptr;
    // An outline without entries is answered as null, so callers have a single case to test for
    // "no catalog".
    return outline && outline->size() > 0 ? outline : nullptr;
}

// Here and in the two position calls below, the dictionary stays untouched when no scene is open.
// The call returns nothing, so a caller that must know the difference asks hasScene first.
void OrvelKitScene::getPosfromPercentToPos(double percent, const std::shared_ptr<plat::Dict>& position) {
    if (auto scene = current()) scene->getPosfromPercentToPos(percent, position);
}

void OrvelKitScene::getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                             const std::shared_ptr<plat::Dict>& position) {
    if (auto scene = current()) scene->getPosfromPagesInfoToPos(pagesInfo, position);
}

void OrvelKitScene::getCurrentPosition(const std::shared_ptr<plat::Dict>& position) {
    if (auto scene = current()) scene->getCurrentPosition(position);
}

void OrvelKitScene::deleteCatalog() {
    if (auto scene = current()) scene->deleteCatalog();
}

void OrvelKitScene::startGenerateCatalog() {
    if (auto scene = current()) scene->startGenerateCatalog();
}

void OrvelKitScene::cancelGenerateCatalog() {
    if (auto scene = current()) scene->cancelGenerateCatalog();
}

void OrvelKitScene::getAnnotationfromPageToArray(int64_t, const std::shared_ptr<plat::Array>&) {}

// Null means that no book is open or that the scene itself gave null; the two cannot be told apart
// here.
std::shared_ptr<plat::Array> OrvelKitScene::getBookMarks() {
    auto scene = current();
    return scene ? scene->getBookMarks() : nullptr;
}

void OrvelKitScene::writeBookMarks(const std::shared_ptr<plat::Array>& bookMarks) {
    if (auto scene = current()) scene->writeBookMarks(bookMarks);
}

bool OrvelKitScene::addBookMark() {
    auto scene = current();
    return scene && scene->addBookMark();
}

void OrvelKitScene::deleteBookMark(int64_t index) {
    if (auto scene = current()) scene->deleteBookMark(index);
}

void OrvelKitScene::editingBookMarkOldTitleWithIndex(const plat::Str& title, int64_t index) {
    if (auto scene = current()) scene->updateBookMarkTitleWithIndex(title, index);
}

std::shared_ptr<const plat::Bytes> OrvelKitScene::getExtentionData() {
    auto scene = current();
    return scene ? scene->getExtentionData() : nullptr;
}

bool OrvelKitScene::saveExtentionData(const std::shared_ptr<const plat::Bytes>&) { return true; }

// False covers both a closed book and a scene that refuses the switch.
bool OrvelKitScene::canSwitchStrategy() {
    auto scene = current();
    return scene && scene->canSwitchStrategy();
}

bool OrvelKitScene::holdsText() {
    auto scene = current();
    return scene && scene->holdsText();
}

void OrvelKitScene::switchStrategy() {
    if (auto scene = current()) scene->switchStrategy();
}

int32_t OrvelKitScene::getDocStrategy() {
    auto scene = current();
    // Without a scene the answer is kStrategyFixed, the same value a fixed-layout book could give,
    // so it does not prove that a book is open.
    return scene ? static_cast<int32_t>(scene->getDocStrategy()) : kStrategyFixed;
}

void OrvelKitScene::setDocStrategy(int32_t strategy) {
    if (auto scene = current()) scene->setDocStrategy(strategy);
}

void OrvelKitScene::setCropsInfo(const std::shared_ptr<OrvelKitCropsInfo>& cropsInfo) {
    auto scene = current();
    // Nothing is recorded without an open scene, so crop settings made beforehand do not carry
    // over into the next book. close() clears the field again.
    if (!scene) return;
    cropsInfo_ = cropsInfo;
    scene->setCropsInfo(cropsInfo);
}

plat::Rect OrvelKitScene::getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType) {
    auto scene = current();
    // Negative page numbers stop here with a default rectangle, while 0 is passed on. The upper
    // end is not compared with a page count here; it is left to the scene.
    return scene && pageNumber >= 0 ? scene->getPageRectFromCropsType(pageNumber, cropsType) : plat::Rect();
}

std::shared_ptr<const plat::Image> OrvelKitScene::getPageImageFromSize(int64_t pageNumber, plat::Size size) {
    auto scene = current();
    // Same page rule as for the crop rectangle: -1 gives null without asking the scene, 0 goes
    // through. The size is handed on as it is.
    return scene && pageNumber >= 0 ? scene->getPageImageFromSize(pageNumber, size) : nullptr;
}

void OrvelKitScene::cleanCacheData() {
    // The cache meant here is the scene's views; the facade has no cached pages of its own to
    // clear.
    if (auto scene = current()) scene->cleanViews();
}

// The switch lives in the scene's document controller, which may be null even when a scene is
// open. This setter and the five after it keep no copy, so a value set without a controller is
// lost and must be set again once a book is open.
void OrvelKitScene::setAnnotationEnabled(bool on) {
    if (auto scene = current())
        if (auto controller = scene->docController()) controller->setAnnotationEnabled(on);
}

void OrvelKitScene::setSelectionEnabled(bool on) {
    if (auto scene = current())
        if (auto controller = scene->docController()) controller->setSelectionEnabled(on);
}

void OrvelKitScene::setCopyEnabled(bool on) {
    if (auto scene = current())
        if (auto controller = scene->docController()) controller->setCopyEnabled(on);
}

void OrvelKitScene::setSharedEnabled(bool on) {
    if (auto scene = current())
        if (auto controller = scene->docController()) controller->setSharedEnabled(on);
}

void OrvelKitScene::setDictionaryEnabled(bool on) {
    if (auto scene = current())
        if (auto controller = scene->docController()) controller->setDictionaryEnabled(on);
}

void OrvelKitScene::setSearchingEnabled(bool on) {
    if (auto scene = current())
        if (auto controller = scene->docController()) controller->setSearchingEnabled(on);
}

void OrvelKitScene::setDoubleTapZoomInEnabled(bool) {}

void OrvelKitScene::startProcessPagesBreak() {
    if (auto scene = current()) scene->startProcessPagesBreak();
}

void OrvelKitScene::cancelProcessPagesBreak() {
    if (auto scene = current()) scene->cancelProcessPagesBreak();
}

void OrvelKitScene::updateViewWithoutDrawing() {
    if (auto scene = current()) scene->updateViewWithoutDrawing();
}

void OrvelKitScene::updateView() {
    if (auto scene = current()) scene->updateViews();
}

// ---- The selection menu -------------------------------------------------------------------------------------

void OrvelKitScene::copyTextMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->copyTextMenuItem(sender);
}

void OrvelKitScene::selectAllTextItem(const plat::Object* sender) {
    if (auto scene = current()) scene->selectAllTextItem(sender);
}

void OrvelKitScene::noteMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->noteMenuItem(sender);
}

void OrvelKitScene::backMainMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->backMainMenuItem(sender);
}

void OrvelKitScene::highlightMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->highlightMenuItem(sender);
}

void OrvelKitScene::crosslineMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->crosslineMenuItem(sender);
}

void OrvelKitScene::underlineMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->underlineMenuItem(sender);
}

void OrvelKitScene::annMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->annMenuItem(sender);
}

void OrvelKitScene::drawMenuItem(const plat::Object* sender) {
    if (auto scene = current()) scene->drawMenuItem(sender);
}

// No value means there is no open scene or the scene gave none; it is distinct from a present but
// empty text, so test the optional before reading it.
std::optional<plat::Str> OrvelKitScene::getSelectText() {
    auto scene = current();
    return scene ? scene->getSelectText() : std::nullopt;
}

std::shared_ptr<plat::Array> OrvelKitScene::getSelectTextRectArray() {
    auto scene = current();
    return scene ? scene->getSelectTextRectArray() : nullptr;
}

// Comes from the current scene on each call and is not kept here; null when no book is open.
std::shared_ptr<plat::ViewController> OrvelKitScene::getAnnotationViewController() {
    auto scene = current();
    return scene ? scene->getAnnotationViewController() : nullptr;
}
