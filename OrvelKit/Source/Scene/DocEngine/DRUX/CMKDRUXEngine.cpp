// The DRUX engine's open and close through the kit, and its catalog.
#include "Scene/DocEngine/DRUX/CMKDRUXEngine.h"

#include <string>

#include "Scene/DocEngine/DRUX/CMKDRUXCatalog.h"
#include "core/Text.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"

CMKDRUXEngine::~CMKDRUXEngine() {
    stopBackgroundWork();
    setDocCatalog(nullptr);
    releaseFile();
}

int32_t CMKDRUXEngine::openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) {
    if (file_ || path.empty()) return kOpenFailed;
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0 || !file) return kOpenFailed;
    file_ = file;
    std::u32string widePath = plat::str::toKit(path);
    IXEKDoc* doc = nullptr;
    int opened = file_->OpenFile(reinterpret_cast<const wchar_t*>(widePath.c_str()), 0);
    if (opened == 0) {
        // The password's wide copy lives for this call only and is wiped.
        wchar_t* widePassword = password ? allocWCharWithString(*password) : nullptr;
        opened = file_->OpenDoc(&doc, 0, widePassword);
        deallocWChar(widePassword);
    }
    uint32_t pages = 0;
    if (opened != 0 || !doc || doc->GetPageCount(&pages) != 0) {
        releaseFile();
        return kOpenFailed;
    }
    doc_ = doc;
    setNTotalPageNumber(pages);
    CMKDocEngine::openBookfromPathWithCode(path, password);
    return kOpenDone;
}

bool CMKDRUXEngine::closeBook() {
    stopBackgroundWork();
    CMKDocEngine::closeBook();
    setDocCatalog(nullptr);
    releaseFile();
    return true;
}

void CMKDRUXEngine::createDocCatalog() {
    if (!getDocCatalog() && doc_)
        setDocCatalog(std::make_shared<CMKDRUXCatalog>(doc_, static_cast<int64_t>(nTotalPageNumber())));
}

void CMKDRUXEngine::deleteCatalog() {
    cancelGenerateOutline();
    setDocCatalog(nullptr);
}

void CMKDRUXEngine::releaseFile() {
    doc_ = nullptr;
    if (file_) DruxKitReleaseFile(file_);
    file_ = nullptr;
}
