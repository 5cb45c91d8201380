// The kits' start-up and shut-down.
#include "director/CMKKitStartup.h"

#include <mutex>
#include <string>

#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "epub/book/EpubKit.h"
#include "pdf/document/PdfKit.h"

namespace {

// The starts made here, per kit, under one lock; the kits count their own
// starts as well (other callers start them directly).
struct KitStartupState {
    // Held across the kits' own start and stop calls, so a count and the kit it describes change
    // together. It is not recursive: code that holds it must not call start, stop or startCount.
    std::mutex lock;
    int drux = 0, pdf = 0, epub = 0;
};

KitStartupState& KitStartup() {
    static KitStartupState state;
    return state;
}

// Gives a reference into the shared state, so the caller must hold the lock for as long as it uses
// the result. The kit must be a single flag: a combined value such as 3 matches no case and would
// land on the EPUB count.
int& KitStartupCount(KitStartupState& state, CMKKitStartup::Kit kit) {
    switch (kit) {
        case CMKKitStartup::kDRUXKit: return state.drux;
        case CMKKitStartup::kPDFKit: return state.pdf;
        case CMKKitStartup::kEPUBKit: break;
    }
    return state.epub;
}

// One kit's start (true when it holds a start afterwards) and stop. A PDF or EPUB start that fails is still counted by the kit,
// and is stopped again at once.
bool KitStartupStartOne(CMKKitStartup::Kit kit, const std::wstring& resources, const std::wstring& working) {
    switch (kit) {
        case CMKKitStartup::kDRUXKit: return DruxKitInitialize(resources.c_str(), working.c_str(), nullptr) == 0;
        case CMKKitStartup::kPDFKit:
            if (PdfKitInitialize(resources.c_str(), nullptr, nullptr) == kPdfKitOK) return true;
            // Gives back the start the kit counted despite the failure; without this the kit's own
            // count would stay one too high and a later last stop would not free it.
            PdfKitTerminate();
            return false;
        case CMKKitStartup::kEPUBKit: break;
    }
    if (EpubKitInitialize(resources.c_str(), working.c_str()) == kEpubKitStarted) return true;
    EpubKitTerminate();
    return false;
}

void KitStartupStopOne(CMKKitStartup::Kit kit) {
    switch (kit) {
        case CMKKitStartup::kDRUXKit: DruxKitTerminate(); return;
        case CMKKitStartup::kPDFKit: PdfKitTerminate(); return;
        case CMKKitStartup::kEPUBKit: EpubKitTerminate(); return;
    }
}

// The kits in the order they start and stop.
constexpr CMKKitStartup::Kit kKitStartupOrder[] = {CMKKitStartup::kDRUXKit, CMKKitStartup::kPDFKit,
                                                   CMKKitStartup::kEPUBKit};
// Not the reverse of the start order: DRUX goes first both times, and only PDF and EPUB change
// places.
constexpr CMKKitStartup::Kit kKitStopOrder[] = {CMKKitStartup::kDRUXKit, CMKKitStartup::kEPUBKit,
                                                CMKKitStartup::kPDFKit};

const char* KitStartupName(CMKKitStartup::Kit kit) {
    switch (kit) {
        case CMKKitStartup::kDRUXKit: return "DRUX";
        case CMKKitStartup::kPDFKit: return "PDF";
        case CMKKitStartup::kEPUBKit: break;
    }
    return "EPUB";
}

}  // namespace

unsigned CMKKitStartup::start(unsigned kits, const plat::Str& resourceFolder, const plat::Str& workingFolder) {
    plat::Str folder = resourceFolder;
    if (folder.empty()) {
        if (auto bundle = plat::Bundle::named("OrvelKitResources"))
            folder = plat::str::fromUtf8(bundle->resourcePath() + "/");
    }
    // Text and settings are converted before the lock is taken, which keeps the locked part to the
    // kits and their counts.
    const std::wstring resources = kitText(folder), working = kitText(workingFolder);
    auto settings = CMKSettingData::sharedSetting();
    struct Default {
        std::wstring name, path;
    };
    const Default defaults[] = {
        {kitText(settings->defaultAnsiFontFileName()), kitText(settings->defaultAnsiFontFilePath())},
        {kitText(settings->defaultGBFontFileName()), kitText(settings->defaultGBFontFilePath())}};

    KitStartupState& state = KitStartup();
    std::lock_guard<std::mutex> hold(state.lock);
    unsigned started = 0;
    for (Kit kit : kKitStartupOrder) {
        // A kit that fails is passed over and the rest are still tried. With kits 7 and a failing
        // PDF kit, DRUX gives 1 and EPUB adds 4, so the answer is 5 and the PDF count stays as it
        // was.
        if (!(kits & kit) || !KitStartupStartOne(kit, resources, working)) continue;
        ++KitStartupCount(state, kit);
        started |= kit;
        // Fonts are registered on every successful start, also when the kit was already running. A
        // default that lacks its name or its path is skipped.
        for (const Default& font : defaults)
            if (!font.name.empty() && !font.path.empty()) registerFont(kit, font.name, font.path);
    }
    return started;
}

unsigned CMKKitStartup::stop(unsigned kits) {
    KitStartupState& state = KitStartup();
    std::lock_guard<std::mutex> hold(state.lock);
    unsigned stopped = 0;
    for (Kit kit : kKitStopOrder) {
        int& count = KitStartupCount(state, kit);
        // The count guards the kit: at 0 the kit is left alone and missing from the answer. One
        // call takes back at most one start per kit, so a kit started twice needs two calls.
        if (!(kits & kit) || count < 1) continue;
        --count;
        KitStartupStopOne(kit);
        stopped |= kit;
    }
    return stopped;
}

// Takes no lock, which lets start call it while holding the mutex.
void CMKKitStartup::registerFont(unsigned kits, const std::wstring& name, const std::wstring& path) {
    if (kits & kDRUXKit) DruxKitRegisterFont(name.c_str(), path.c_str());
    if (kits & kPDFKit) PdfKitRegisterFont(name.c_str(), path.c_str());
    if (kits & kEPUBKit) EpubKitRegisterFont(name.c_str(), path.c_str());
}

std::wstring CMKKitStartup::kitText(const plat::Str& text) {
    std::u32string wide = plat::str::toKit(text);
    // Copies one code point into one wchar_t, so it relies on wchar_t being 32 bits wide.
    return std::wstring(wide.begin(), wide.end());
}

int CMKKitStartup::startCount(Kit kit) {
    KitStartupState& state = KitStartup();
    std::lock_guard<std::mutex> hold(state.lock);
    return KitStartupCount(state, kit);
}

// Failure is reported through error_, not by an exception thrown here. The early returns leave
// started_ at 0.
CMKKitSession::CMKKitSession(unsigned kits) {
    auto bundle = plat::Bundle::named("OrvelKitResources");
    if (!bundle) {
        error_ = "the resource bundle OrvelKitResources is not in " + plat::Env::current().resources;
        return;
    }
    working_.emplace("lectra-kits");
    if (working_->path().empty()) {
        working_.reset();
        error_ = "cannot make a private working folder";
        return;
    }
    // The kits read their resources below the bundle's folder, and take both
    // folders with a slash after them.
    started_ = CMKKitStartup::start(kits, plat::str::fromUtf8(bundle->resourcePath() + "/"),
                                    plat::str::fromUtf8(working_->path() + "/"));
    // Names just the first missing kit in start order: if PDF and EPUB both fail, the message
    // speaks of PDF. Kits that did start stay started until the destructor.
    for (CMKKitStartup::Kit kit : kKitStartupOrder) {
        if ((kits & kit) && !(started_ & kit)) {
            error_ = std::string("the ") + KitStartupName(kit) + " kit does not start";
            break;
        }
    }
}

CMKKitSession::~CMKKitSession() {
    // Stops exactly the kits this session started, while their working folder still exists. After
    // an early return started_ is 0 and nothing is stopped.
    CMKKitStartup::stop(started_);
    working_.reset();
}
