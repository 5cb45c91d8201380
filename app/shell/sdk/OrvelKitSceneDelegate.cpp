#include "shell/sdk/OrvelKitSceneDelegate.h"

#include <stdexcept>
#include <string>

namespace app::sdk {

namespace {

[[noreturn]] void NotAnswered(const char* method) {
    throw std::logic_error(std::string("OrvelKitSceneDelegate::") + method +
                           ": the base class does not answer this message; override it");
}

}  // namespace

void OrvelKitSceneDelegate::singleTap(plat::Point) { NotAnswered("singleTap"); }
void OrvelKitSceneDelegate::doubleTap(plat::Point) { NotAnswered("doubleTap"); }
void OrvelKitSceneDelegate::touchMovingHorizontalWithPoints(int64_t, const plat::Value&) {
    NotAnswered("touchMovingHorizontalWithPoints");
}
void OrvelKitSceneDelegate::toucHMovingVerticalWithPoints(int64_t, const plat::Value&) {
    NotAnswered("toucHMovingVerticalWithPoints");
}
void OrvelKitSceneDelegate::didClosedDoc() { NotAnswered("didClosedDoc"); }
void OrvelKitSceneDelegate::didTurnPage() { NotAnswered("didTurnPage"); }
void OrvelKitSceneDelegate::processingCatalog(double) { NotAnswered("processingCatalog"); }
void OrvelKitSceneDelegate::completedCatalog() { NotAnswered("completedCatalog"); }
void OrvelKitSceneDelegate::changedStrategy() { NotAnswered("changedStrategy"); }
void OrvelKitSceneDelegate::popAnnotationViewController() { NotAnswered("popAnnotationViewController"); }
void OrvelKitSceneDelegate::didSelectedAnnotationViewController() {
    NotAnswered("didSelectedAnnotationViewController");
}
void OrvelKitSceneDelegate::didAnnotated(int64_t) { NotAnswered("didAnnotated"); }
void OrvelKitSceneDelegate::saveAnnData(const std::shared_ptr<plat::Dict>&) { NotAnswered("saveAnnData"); }
void OrvelKitSceneDelegate::saveLightDegree(double) { NotAnswered("saveLightDegree"); }
void OrvelKitSceneDelegate::savePagesBreakInfo(const std::shared_ptr<plat::Array>&) {
    NotAnswered("savePagesBreakInfo");
}
bool OrvelKitSceneDelegate::isPageBreakExists(double) { NotAnswered("isPageBreakExists"); }
void OrvelKitSceneDelegate::processingPages(double) { NotAnswered("processingPages"); }
void OrvelKitSceneDelegate::startingProcessPages() { NotAnswered("startingProcessPages"); }
void OrvelKitSceneDelegate::updateFixedSettings() { NotAnswered("updateFixedSettings"); }
void OrvelKitSceneDelegate::selectShareItem(const plat::Str&) { NotAnswered("selectShareItem"); }
void OrvelKitSceneDelegate::selectDictionaryItem(const plat::Value&) { NotAnswered("selectDictionaryItem"); }
void OrvelKitSceneDelegate::donePageDrawing() { NotAnswered("donePageDrawing"); }
void OrvelKitSceneDelegate::didFailToSaveAnnotations() { NotAnswered("didFailToSaveAnnotations"); }

// Each message goes on only when the application's delegate answers it.
#define LECTRA_SDK_PASS(method, ...) \
    if (answers(SceneDelegateMethod::method)) m_target->method(__VA_ARGS__)

void SceneDelegateBridge::singleTap(plat::Point point) { LECTRA_SDK_PASS(singleTap, point); }
void SceneDelegateBridge::doubleTap(plat::Point point) { LECTRA_SDK_PASS(doubleTap, point); }
void SceneDelegateBridge::touchMovingHorizontalWithPoints(int64_t direction, const plat::Value& points) {
    LECTRA_SDK_PASS(touchMovingHorizontalWithPoints, direction, points);
}
void SceneDelegateBridge::toucHMovingVerticalWithPoints(int64_t direction, const plat::Value& points) {
    LECTRA_SDK_PASS(toucHMovingVerticalWithPoints, direction, points);
}
void SceneDelegateBridge::didClosedDoc() { LECTRA_SDK_PASS(didClosedDoc); }
void SceneDelegateBridge::didTurnPage() { LECTRA_SDK_PASS(didTurnPage); }
void SceneDelegateBridge::processingCatalog(double progress) { LECTRA_SDK_PASS(processingCatalog, progress); }
void SceneDelegateBridge::completedCatalog() { LECTRA_SDK_PASS(completedCatalog); }
void SceneDelegateBridge::changedStrategy() { LECTRA_SDK_PASS(changedStrategy); }
void SceneDelegateBridge::popAnnotationViewController() { LECTRA_SDK_PASS(popAnnotationViewController); }
void SceneDelegateBridge::didSelectedAnnotationViewController() {
    LECTRA_SDK_PASS(didSelectedAnnotationViewController);
}
void SceneDelegateBridge::didAnnotated(int64_t kind) { LECTRA_SDK_PASS(didAnnotated, kind); }
void SceneDelegateBridge::saveAnnData(const std::shared_ptr<plat::Dict>& styles) {
    LECTRA_SDK_PASS(saveAnnData, styles);
}
void SceneDelegateBridge::didFailToSaveAnnotations() { LECTRA_SDK_PASS(didFailToSaveAnnotations); }
void SceneDelegateBridge::saveLightDegree(double degree) { LECTRA_SDK_PASS(saveLightDegree, degree); }
void SceneDelegateBridge::selectShareItem(const plat::Str& text) { LECTRA_SDK_PASS(selectShareItem, text); }
void SceneDelegateBridge::selectDictionaryItem(const plat::Value& item) {
    LECTRA_SDK_PASS(selectDictionaryItem, item);
}
void SceneDelegateBridge::donePageDrawing() { LECTRA_SDK_PASS(donePageDrawing); }
void SceneDelegateBridge::updateFixedSettings() { LECTRA_SDK_PASS(updateFixedSettings); }
void SceneDelegateBridge::startingProcessPages() { LECTRA_SDK_PASS(startingProcessPages); }
void SceneDelegateBridge::processingPages(double progress) { LECTRA_SDK_PASS(processingPages, progress); }
void SceneDelegateBridge::savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) {
    LECTRA_SDK_PASS(savePagesBreakInfo, info);
}
std::optional<bool> SceneDelegateBridge::isPageBreakExists(double scale) {
    if (!answers(SceneDelegateMethod::isPageBreakExists)) return std::nullopt;
    return m_target->isPageBreakExists(scale);
}

#undef LECTRA_SDK_PASS

}  // namespace app::sdk
