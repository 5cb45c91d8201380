// The engine's table of contents: the catalog, its build on the engine's
// outline thread, and title lookups.
#include "engines/base/CMKDocEngine.h"

namespace {
// The engine whose outline build runs on this thread, if any.
thread_local const CMKDocEngine* t_cmkOutlineBuildEngine = nullptr;
}  // namespace

bool CMKDocEngine::onOutlineThread() const { return t_cmkOutlineBuildEngine == this; }

std::shared_ptr<CMKDocCatalog> CMKDocEngine::getDocCatalog() const {
    plat::LockGuard hold(catalogLock_);
    return catalog_;
}

void CMKDocEngine::setDocCatalog(std::shared_ptr<CMKDocCatalog> catalog) {
    std::shared_ptr<CMKDocCatalog> old;
    plat::LockGuard hold(catalogLock_);
    old = std::move(catalog_);
    catalog_ = std::move(catalog);
}

void CMKDocEngine::createDocCatalog() {}

void CMKDocEngine::deleteCatalog() {}

std::shared_ptr<plat::Array> CMKDocEngine::getOutline() {
    // A plain-text book's chapters may be known already (stored with the
    // book); then its catalog builds its entries here, without a thread.
    if (docType() == kDocTypeTXT) {
        if (!getDocCatalog()) createDocCatalog();
        if (auto catalog = getDocCatalog()) {
            if (catalog->didGeneratingCatalog()) {
                setEGenerateOutLine(kOutlineBuilt);
                catalog->setDelegate(this);
                catalog->getOutline();
            } else {
                catalog->setArrayOfCatalog(plat::Array::make());
            }
        }
    }
    auto catalog = getDocCatalog();
    return catalog ? catalog->arrayOfCatalog() : nullptr;
}

void CMKDocEngine::performOutlineInBackground() {
    plat::BackgroundThread finished;
    {
        plat::LockGuard hold(threadLock_);
        if (outlineThread_.isRunning()) return;
        // Entered here rather than on the thread, so that a close beginning
        // meanwhile always finds the build counted.
        if (!enterBackgroundWork()) return;
        outlineStopRequested_.store(false);
        finished = std::move(outlineThread_);
        outlineThread_ = plat::BackgroundThread::start("outline", [this](const std::atomic<bool>&) {
            struct Leave {
                CMKDocEngine* engine;
                ~Leave() {
                    t_cmkOutlineBuildEngine = nullptr;
                    engine->leaveBackgroundWork();
                }
            } leave{this};
            t_cmkOutlineBuildEngine = this;
            getOutlineInBackground();
        });
    }
    // A build that ended before is joined outside the lock.
    finished.join();
}

void CMKDocEngine::getOutlineInBackground() {
    if (auto catalog = getDocCatalog()) catalog->generateCatalogBegin();
    setEGenerateOutLine(kOutlineBuilding);
    createDocCatalog();
    if (auto catalog = getDocCatalog()) {
        // A stop asked for before the catalog existed (or before its flag was
        // cleared above) still stops this build.
        if (outlineStopRequested_.load()) catalog->generateCatalogEnd();
        catalog->setDelegate(this);
        catalog->getOutline();
    }
    if (auto listener = delegate()) listener->completedCatalog();
    if (auto catalog = getDocCatalog()) catalog->generateCatalogEnd();
    setEGenerateOutLine(kOutlineBuilt);
}

void CMKDocEngine::cancelGenerateOutline() {
    outlineStopRequested_.store(true);
    if (auto catalog = getDocCatalog()) catalog->generateCatalogEnd();
    if (!PLAT_REQUIRE(!onOutlineThread(), plat::Refusal::WrongThread,
                      "CMKDocEngine: the outline build cancelled from itself"))
        return;
    plat::BackgroundThread thread;
    {
        plat::LockGuard hold(threadLock_);
        thread = std::move(outlineThread_);
    }
    // Nothing to wait for once the build was joined (a book closed under
    // the render lock after its background work was stopped).
    if (!thread.joinable()) return;
    thread.requestStop();
    thread.join();
}

std::optional<plat::Str> CMKDocEngine::getCatalogTextByPercent(double fraction) {
    auto catalog = getDocCatalog();
    return catalog ? catalog->getCatalogTextByPercent(fraction) : std::nullopt;
}

std::optional<plat::Str> CMKDocEngine::getCatalogTextByNumber(int64_t pageNumber) {
    auto catalog = getDocCatalog();
    return catalog ? catalog->getCatalogTextByNumber(pageNumber) : std::nullopt;
}

std::optional<plat::Str> CMKDocEngine::getBookMarkContentfromPage(const PageData& pageData) {
    // A book without pages has no fraction, so no title.
    if (!pageData || nTotalPageNumber() == 0) return std::nullopt;
    return getCatalogTextByPercent(static_cast<double>(pageData->nPageNumber()) /
                                   static_cast<double>(nTotalPageNumber()));
}

void CMKDocEngine::generatingProcess(double progress) {
    if (auto listener = delegate()) listener->generatingProcess(progress);
}

void CMKDocEngine::completedCatalog() {
    if (auto listener = delegate()) listener->completedCatalog();
}
