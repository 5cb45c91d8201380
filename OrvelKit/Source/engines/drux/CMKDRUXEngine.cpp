// The DRUX engine's open, strategy choice, page holds and close through the
// kit, and its catalog.
#include "engines/drux/CMKDRUXEngine.h"

#include <string>
#include <vector>

#include "engines/drux/CMKDRUXAnnotation.h"
#include "engines/drux/CMKDRUXCatalog.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Text.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/text/structure/XPLStructureRoot.h"

namespace {

// Screen sizes of the preferred reading modes a device class matches.
constexpr int32_t kDRUXEngineScreenPhone = 0;
constexpr int32_t kDRUXEngineScreenTablet = 1;
// The full format's subset type.
constexpr int32_t kDRUXEngineFullSubset = 16;

bool DRUXEngineIsTablet() { return plat::Env::current().profile.idiom == plat::Idiom::Pad; }

// Kit text of a string, with its terminating zero.
std::u32string DRUXEngineWide(const plat::Str& text) { return plat::str::toKit(text); }

// The cast reads 32-bit characters as wchar_t, so it holds only where wchar_t is 32 bits wide. The
// pointer belongs to the string, so callers keep the converted text in a named local for as long
// as the kit call needs it.
const wchar_t* DRUXEngineKitText(const std::u32string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

// Virtual calls made from here reach this class's own releaseKitFile, since a derived part is
// already destroyed. An engine that overrides the give-back has to close the book before its own
// part goes. After closeBook the steps below find nothing left to release.
CMKDRUXEngine::~CMKDRUXEngine() {
    stopBackgroundWork();
    setDocCatalog(nullptr);
    currentStrategy_.reset();
    fixed_.reset();
    flow_.reset();
    releaseFile();
}

// The caller owns the file and ends it with releaseKitFile; releaseFile does so for the one kept
// in file_.
IXEKDRUXFile* CMKDRUXEngine::createKitFile() {
    IXEKDRUXFile* file = nullptr;
    return DruxKitCreateFile(&file) == 0 ? file : nullptr;
}

void CMKDRUXEngine::releaseKitFile(IXEKDRUXFile* file) { DruxKitReleaseFile(file); }

// A null answer is a normal result and leaves the book with the fixed layout alone. When the page
// count cannot be read, the strategy is made with 0 pages; open sets the count it has already read
// afterwards.
std::shared_ptr<CMKDocFlow> CMKDRUXEngine::createFlowStrategy(CXPLStructureRoot* structure) {
    if (!structure || structure->IsEmpty()) return nullptr;
    uint32_t pages = 0;
    if (doc_) doc_->GetPageCount(&pages);
    return std::make_shared<CMKDRUXFlow>(file_, doc_, structure, static_cast<int64_t>(pages));
}

// ---- Opening ---------------------------------------------------------------------------

int32_t CMKDRUXEngine::openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) {
    // An engine holds one package at a time. A file still waiting for its password counts as open
    // too, so closeBook has to run before the second attempt.
    if (file_ || path.empty()) return kOpenFailed;
    file_ = createKitFile();
    if (!file_) return kOpenFailed;
    const std::u32string widePath = DRUXEngineWide(path);
    if (file_->OpenFile(DRUXEngineKitText(widePath), 0) != 0) {
        closeBook();
        return kOpenFailed;
    }
    int32_t result = kOpenFailed;
    IXEKDoc* doc = nullptr;
    // Protection kind 0 means the document opens without a password, and one the caller passed is
    // then not used.
    if (file_->GetDocProtectionKind(0) == 0) {
        if (file_->OpenDoc(&doc, 0, nullptr) != 0 || !doc) {
            closeBook();
            return kOpenFailed;
        }
    } else if (password) {
        // The password's wide copy lives for this call only and is wiped.
        wchar_t* widePassword = allocWCharWithString(*password);
        // The result is kept in a local so that the wide password is released before either
        // outcome returns.
        const int opened = file_->OpenDoc(&doc, 0, widePassword);
        deallocWChar(widePassword);
        if (opened != 0 || !doc) {
            closeBook();
            return kOpenFailed;
        }
    } else {
        // The package stays open until the scene closes it and opens the
        // book again with the reader's password.
        return kOpenNeedsPassword;
    }

    uint32_t pages = 0;
    if (doc->GetPageCount(&pages) != 0) {
        // doc_ is not set yet, so closeBook cannot see this document; it is closed by hand while
        // its file is still open.
        file_->CloseDoc(doc);
        closeBook();
        return kOpenFailed;
    }
    // Set before the strategies are made, because createFlowStrategy reads doc_ as well as file_.
    doc_ = doc;
    result = kOpenDone;
    structure_ = doc_->GetStructureDoc();
    if (structure_) {
        flow_ = createFlowStrategy(structure_);
        if (flow_) {
            flow_->setNTotalNumber(pages);
            flow_->setDocEngine(this);
        }
    }
    if (!fixed_) {
        // Made for every opened document, with or without a structure, so getFitReadingMode has a
        // layout to fall back on.
        fixed_ = std::make_shared<CMKDRUXFixed>(file_, doc_, structure_, static_cast<int64_t>(pages));
        fixed_->setDocEngine(this);
    }
    if (flow_) flow_->setDScale(DRUXEngineIsTablet() ? kFlowScaleTablet : kFlowScalePhone);
    setNTotalPageNumber(pages);

    // Runs after both strategies exist, since it only picks between flow_ and fixed_ and makes
    // neither.
    getFitReadingMode();
    setDefaultFonts();
    doc_->SetPageCacheSize(kPageCacheSize);
    // A pre-opened book stops short of annotations and the base open, yet still answers kOpenDone
    // with its document and strategies in place.
    if (!isPreOpenBook()) {
        setEnableAnnotation(getIsAnnotation());
        // A book that takes annotations keeps them inside itself; the base
        // open makes the generic store for the others.
        if (!annotation_ && enableAnnotation())
            annotation_ = std::make_shared<CMKDRUXAnnotation>(file_, doc_, structure_);
        CMKDocEngine::openBookfromPathWithCode(path, password);
    }
    return result;
}

void CMKDRUXEngine::getFitReadingMode() {
    if (!doc_) {
        currentStrategy_ = fixed_;
        return;
    }
    const bool tablet = DRUXEngineIsTablet();
    std::shared_ptr<CMKDocStrategy> deviceDefault =
        tablet ? std::static_pointer_cast<CMKDocStrategy>(fixed_) : std::static_pointer_cast<CMKDocStrategy>(flow_);
    // Tested before deviceDefault is used: on a phone that default is the reflow strategy, which
    // would be null here.
    if (!flow_) {
        currentStrategy_ = fixed_;
        return;
    }
    int32_t version = 0x0102, subset = kDRUXEngineFullSubset;
    if (!file_ || file_->GetVersion(&version, &subset) != 0) {
        currentStrategy_ = deviceDefault;
        return;
    }
    const uint32_t count = doc_->GetReadingModeCount();
    const int32_t screen = tablet ? kDRUXEngineScreenTablet : kDRUXEngineScreenPhone;
    // The first mode for this screen size decides and later ones are not read. On a phone (0), a
    // list of {screen 1, type 0} then {screen 0, type 1} skips the first entry and selects reflow
    // at the second; type 0 would select the fixed layout.
    for (uint32_t i = 0; i < count; ++i) {
        const XEK_READINGMODE* mode = nullptr;
        // An unreadable entry ends the search, and the device default below applies even if later
        // entries would match.
        if (doc_->GetReadingMode(static_cast<int32_t>(i), &mode) != 0 || !mode) break;
        if (static_cast<int32_t>(mode->ScreenSize) == screen) {
            if (static_cast<int32_t>(mode->Type) != 0) currentStrategy_ = flow_;
            else currentStrategy_ = fixed_;
            return;
        }
    }
    currentStrategy_ = deviceDefault;
}

bool CMKDRUXEngine::getIsAnnotation() {
    if (!file_) return false;
    int32_t version = 0x0100, subset = 1;
    if (file_->GetVersion(&version, &subset) != 0) return false;
    // The high byte and the low byte are tested separately. With subset 16, 0x0102 gives 1 and 2
    // and passes, while 0x0100 gives 1 and 0 and fails.
    return subset == kDRUXEngineFullSubset && ((version >> 8) & 0xFF) >= 1 && (version & 0xFF) >= 1;
}

void CMKDRUXEngine::setDefaultFonts() {
    if (!doc_) return;
    const std::u32string ansi = DRUXEngineWide(kCMKDefaultAnsiFontName), gb = DRUXEngineWide(kCMKDefaultGBFontName);
    doc_->SetDefaultFont(DRUXEngineKitText(ansi), kAnsiCharset);
    doc_->SetDefaultFont(DRUXEngineKitText(gb), kGBCharset);
}

void CMKDRUXEngine::updateBookSettings() {
    if (!doc_) return;
    auto settings = CMKSettingData::sharedSetting();
    struct Default {
        plat::Str path, name;
        const char16_t* fallback;
        uint32_t charset;
    };
    const Default fonts[] = {
        {settings->defaultGBFontFilePath(), settings->defaultGBFontFileName(), kCMKDefaultGBFontName, kGBCharset},
        {settings->defaultAnsiFontFilePath(), settings->defaultAnsiFontFileName(), kCMKDefaultAnsiFontName,
         kAnsiCharset}};
    for (const Default& font : fonts) {
        // Without a font file there is nothing to register, so the built-in name is set and the
        // configured name is ignored.
        if (font.path.empty()) {
            const std::u32string name = DRUXEngineWide(font.fallback);
            doc_->SetDefaultFont(DRUXEngineKitText(name), font.charset);
            continue;
        }
        const std::u32string name = DRUXEngineWide(font.name), path = DRUXEngineWide(font.path);
        // Registered first, so that the kit knows the name by the time it becomes the default.
        DruxKitRegisterFont(DRUXEngineKitText(name), DRUXEngineKitText(path));
        doc_->SetDefaultFont(DRUXEngineKitText(name), font.charset);
    }
}

// ---- Closing ---------------------------------------------------------------------------

bool CMKDRUXEngine::closeBook() {
    // The outline walk reads the document: it is stopped and joined first.
    stopBackgroundWork();
    // The annotation store saves into the document before it goes.
    const bool kept = CMKDocEngine::closeBook();
    // The catalog was built on doc_, so it is dropped while the document still exists.
    setDocCatalog(nullptr);
    // A repeated close, or one without a package, ends here with the base's answer. A package
    // waiting for its password goes on and is released.
    if (!file_) return kept;
    currentStrategy_.reset();
    fixed_.reset();
    flow_.reset();
    {
        // Forgetting the counts means that a releasePage arriving after the close finds no entry
        // and makes no kit call.
        plat::LockGuard hold(pageLock_);
        parsedPages_.clear();
    }
    releaseFile();
    return kept;
}

void CMKDRUXEngine::releaseFile() {
    // The document is not closed separately, as it goes with its file; both borrowed pointers are
    // cleared before that. Null members make a second call harmless.
    doc_ = nullptr;
    structure_ = nullptr;
    if (file_) releaseKitFile(file_);
    file_ = nullptr;
}

void CMKDRUXEngine::createDocCatalog() {
    if (!getDocCatalog() && doc_)
        setDocCatalog(std::make_shared<CMKDRUXCatalog>(doc_, static_cast<int64_t>(nTotalPageNumber())));
}

void CMKDRUXEngine::deleteCatalog() {
    // The build is cancelled before the catalog is dropped.
    cancelGenerateOutline();
    setDocCatalog(nullptr);
}

// ---- Kit pages -------------------------------------------------------------------------

CXPLPage* CMKDRUXEngine::getPage(int64_t pageNumber) {
    plat::LockGuard hold(pageLock_);
    // The upper bound protects the cast below: 4294967297 would otherwise wrap to page 1.
    if (!doc_ || pageNumber < 1 || pageNumber > UINT32_MAX) return nullptr;
    CXPLPage* page = doc_->LoadPage(static_cast<uint32_t>(pageNumber));
    // Only a page that loaded is counted, so a null answer must not be paired with releasePage.
    if (page) ++parsedPages_[pageNumber];
    return page;
}

void CMKDRUXEngine::releasePage(int64_t pageNumber) {
    plat::LockGuard hold(pageLock_);
    auto found = parsedPages_.find(pageNumber);
    if (found == parsedPages_.end()) return;
    // After three getPage calls for page 7 the count is 3. Two releases bring it to 1, and the
    // third erases the entry and gives the page back to the kit once. Stored counts are therefore
    // at least 1.
    if (found->second > 1) {
        --found->second;
        return;
    }
    parsedPages_.erase(found);
    // One give-back ends the kit's hold of the page.
    if (doc_) doc_->ReleasePageNumber(static_cast<uint32_t>(pageNumber));
}

bool CMKDRUXEngine::isParsedPage(int64_t pageNumber) const { return parsedPageCount(pageNumber) > 0; }

int64_t CMKDRUXEngine::parsedPageCount(int64_t pageNumber) const {
    plat::LockGuard hold(pageLock_);
    auto found = parsedPages_.find(pageNumber);
    return found == parsedPages_.end() ? 0 : found->second;
}

// ---- Page requests ---------------------------------------------------------------------

std::shared_ptr<CMKDRUXFixed> CMKDRUXEngine::currentFixed() const {
    // The downcast relies on fixed_ holding the CMKDRUXFixed that open puts there. Null means that
    // reflow is current or that no strategy is chosen.
    return currentStrategy_ && currentStrategy_ == fixed_ ? std::static_pointer_cast<CMKDRUXFixed>(fixed_) : nullptr;
}

void CMKDRUXEngine::handCropsTo(CMKDRUXFixed& fixed) const {
    // Written only when the scene's crop settings changed, so that page
    // requests from several threads only read them.
    auto crops = cropsInfo();
    if (fixed.cropsInfo() != crops) fixed.setCropsInfo(crops);
}

std::shared_ptr<const plat::Image> CMKDRUXEngine::getPageImage(const PageData& pageData) {
    // The crops go over before drawing, so the image follows the scene's present settings; reflow
    // takes none.
    if (auto fixed = currentFixed()) handCropsTo(*fixed);
    return currentStrategy_ ? currentStrategy_->getPageImage(pageData) : nullptr;
}

CMKDocEngineBuilder::PixelBuffer CMKDRUXEngine::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                                 int64_t* width, int64_t* height) {
    return currentStrategy_ ? currentStrategy_->getPageImageBytesToWidthToHeight(pageData, width, height) : nullptr;
}

CMKDocEngine::PageData CMKDRUXEngine::getDocPageDatafromWithAction(const PageData& pageData, int32_t action) {
    return currentStrategy_ ? currentStrategy_->getDocPageDatafromWithAction(pageData, action) : nullptr;
}

bool CMKDRUXEngine::canPageNext(const PageData& pageData) {
    return currentStrategy_ && currentStrategy_->canPageNext(pageData);
}

bool CMKDRUXEngine::canPagePrevious(const PageData& pageData) {
    return currentStrategy_ && currentStrategy_->canPagePrevious(pageData);
}

plat::Size CMKDRUXEngine::getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect,
                                                           int32_t fitType) {
    if (auto fixed = currentFixed()) handCropsTo(*fixed);
    return currentStrategy_ ? currentStrategy_->getPageSizeToViewFromRectFitType(pageNumber, viewRect, fitType)
                            : plat::Size();
}

plat::Rect CMKDRUXEngine::getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType) {
    auto fixed = currentFixed();
    if (!fixed) return plat::Rect::zero();
    // A crop type 2 reads the reader's crop rectangles.
    handCropsTo(*fixed);
    // The strategy takes the crop type first and the page number second, the reverse of this
    // method's own order.
    return fixed->getPageRectByPageNumberPageNumber(cropsType, pageNumber);
}
