// The document facade: a pre-opened engine for a book's cover and
// information.
#include "orvelkit/OrvelKitDoc.h"

#include "orvelkit/OrvelKitDocInfo.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "engines/base/CMKDocPageData.h"
#include "ui/Draw.h"

std::shared_ptr<OrvelKitDoc> OrvelKitDoc::create() { return std::shared_ptr<OrvelKitDoc>(new OrvelKitDoc()); }

void OrvelKitDoc::destroy(const std::shared_ptr<OrvelKitDoc>& doc) {
    if (doc) doc->close();
}

OrvelKitDoc::OrvelKitDoc() = default;

OrvelKitDoc::~OrvelKitDoc() { close(); }

std::shared_ptr<CMKDocEngine> OrvelKitDoc::createEngineWithType(int32_t type) {
    return CMKDocEngine::createEngineWithType(type);
}

int32_t OrvelKitDoc::openWithType(const plat::Str& path, int32_t type) { return openBook(path, nullptr, type); }

int32_t OrvelKitDoc::openWithKeyWithType(const plat::Str& path, const plat::Secret& key, int32_t type) {
    return openBook(path, &key, type);
}

int32_t OrvelKitDoc::openBook(const plat::Str& path, const plat::Secret* key, int32_t type) {
    docType_ = type;
    close();
    docEngine_ = createEngineWithType(type);
    if (!docEngine_) return kOpenError;
    docEngine_->setIsPreOpenBook(true);
    switch (docEngine_->openBookfromPathWithCode(path, key)) {
        case CMKDocEngine::kOpenDone: return kOpened;
        case CMKDocEngine::kOpenFailed: return kOpenFailed;
        case CMKDocEngine::kOpenNeedsPassword: return kOpenNeedsPassword;
        default: return kOpenError;
    }
}

void OrvelKitDoc::close() {
    // The engine is let go after its close, so that a close that runs into
    // the facade again finds it empty.
    std::shared_ptr<CMKDocEngine> engine = std::move(docEngine_);
    docEngine_.reset();
    if (engine) engine->closeBook();
}

std::shared_ptr<const plat::Image> OrvelKitDoc::getCoverWithSize(bool render, plat::Size size) {
    if (!docEngine_) return nullptr;
    if (!render) return docEngine_->getCover();
    // A page of no area (or a size that is not a number) has no picture.
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    // Page data of its own, never a page a scene shows.
    auto pageData = CMKDocPageData::sharedWithDocFormatWithPageSize(docType_, size);
    if (!pageData) return nullptr;
    int64_t width = 0, height = 0;
    CMKDocEngineBuilder::PixelBuffer pixels = docEngine_->getPageImageBytesToWidthToHeight(pageData, &width, &height);
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    // The picture takes the engine's buffer over instead of copying it: a
    // cover is millions of pixels.
    return CMKDocEngineBuilder::createImageByARGBDataWidthHeight(std::move(pixels), width, height);
}

std::shared_ptr<OrvelKitDocInfo> OrvelKitDoc::getDocInfo() {
    if (!docEngine_) return nullptr;
    auto info = plat::Dict::make();
    docEngine_->getDocInfo(info);
    auto record = std::make_shared<OrvelKitDocInfo>();
    record->setTitle(info->get(kCMKInfoTitle).toStr());
    record->setAuthor(info->get(kCMKInfoAuthor).toStr());
    record->setPublisher(info->get(kCMKInfoPublisher).toStr());
    // All 64 bits of the number: a plain-text book's byte count may pass 2^32.
    record->setNumber(static_cast<uint64_t>(info->get(kCMKInfoNumber).toInt()));
    return record;
}
