/*
 * Keeps a lock-guarded start count around two pieces of shared state, the resource folder and the
 * language data, and builds and destroys block processors. Repeated starts and stops only move the
 * count; the first start loads that state and the last stop frees it. The create functions do not
 * look at the count: they construct a processor, bind its fonts, and hand ownership to the caller
 * only when binding succeeds. Each processor must go back to the destroy function of its own kind,
 * because the cast there is unchecked.
 */
#include "reflow/BlockLayoutLibrary.h"

#include "reflow/HTMLBlockProcessor.h"
#include "reflow/LanguageData.h"
#include "reflow/LineBreaking.h"
#include "reflow/SimpleBlockProcessor.h"
#include "reflow/StreamBlockProcessor.h"
#include "reflow/TextServices.h"
#include "reflow/VeskResourceFolder.h"

#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_lock;
int g_starts = 0;

// An empty folder stays empty instead of becoming "/", so InitBlockLayoutLibrary can still tell
// that no folder was found. "/data" becomes "/data/", and "/data/" is unchanged.
std::wstring WithSlash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return folder;
}

// The current directory in the locale's character set, as a wide string;
// empty when it cannot be read or converted.
std::wstring CurrentDirectory() {
    std::vector<char> buffer(4096);
    if (!::getcwd(buffer.data(), buffer.size())) return std::wstring();
    std::unique_ptr<wchar_t[]> wide(VeskMultiByteToWide(buffer.data(), kVeskCodePageLocale));
    return wide ? std::wstring(wide.get()) : std::wstring();
}

}  // namespace

int InitBlockLayoutLibrary(const wchar_t* resourceFolder) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Later starts ignore their resourceFolder argument. If nothing was stored before, starting
    // with "/a" and then "/b" leaves "/a/" in place and the count at 2.
    if (g_starts > 0) {
        ++g_starts;
        return 1;
    }
    g_starts = 0;
    if (VeskGetResourceFolder().empty()) {
        const bool given = resourceFolder && resourceFolder[0] != 0;
        VeskSetResourceFolder(WithSlash(given ? std::wstring(resourceFolder) : CurrentDirectory()));
    }
    // Returning before the count changes means that a failed start needs no matching release.
    if (VeskGetResourceFolder().empty()) return 0;
    // Missing data leaves every paragraph Chinese; the library still starts.
    LoadLanguageData();
    g_starts = 1;
    return 1;
}

int ReleaseBlockLayoutLibrary() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_starts <= 0) {
        g_starts = 0;
        return 0;
    }
    if (--g_starts == 0) {
        // The next first start keeps a folder that is not empty, so without this clearing it would
        // ignore its own argument.
        VeskSetResourceFolder(std::wstring());
        ReleaseLanguageData();
    }
    return 1;
}

int GetBlockLayoutLibraryStarts() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_starts;
}

ISimpleBlockProcessor* CreateSimpleBlockProcessor(const __MP_BOX& box, int32_t unit,
                                                  int32_t resolution, IMPFontEngine* engine) {
    auto processor = std::make_unique<CSimpleBlockProcessor>(box.X1 - box.X0, box.Y1 - box.Y0);
    VeskInitLineBreaking();
    // On failure the unique_ptr destroys the processor; release() gives up ownership only after
    // the fonts are bound.
    if (!processor->BindFonts(engine, unit, resolution)) return nullptr;
    return processor.release();
}

int DestroySimpleBlockProcessor(ISimpleBlockProcessor* processor) {
    if (!processor) return 0;
    auto* simple = static_cast<CSimpleBlockProcessor*>(processor);
    simple->ReleaseFonts();
    delete simple;
    return 1;
}

namespace {

template <class Processor, class Interface>
Interface* CreateCallbackProcessor(const __MP_BOX& box, int32_t unit, int32_t resolution,
                                   void* userData, ContentCallback callback,
                                   IMPFontEngine* engine) {
    auto processor = std::make_unique<Processor>(box);
    if (!processor->BindFonts(engine, unit, resolution)) return nullptr;
    processor->SetCallback(userData, callback);
    return processor.release();
}

// Destroys a processor; its own engine goes with its complex processor.
template <class Processor, class Interface>
int DestroyCallbackProcessor(Interface* processor) {
    if (!processor) return 0;
    // Deleting through the concrete type runs its full destructor whether or not the interface
    // declares a virtual one.
    delete static_cast<Processor*>(processor);
    return 1;
}

}  // namespace

IStreamBlockProcessor* CreateStreamBlockProcessor(const __MP_BOX& box, int32_t unit,
                                                  int32_t resolution, void* userData,
                                                  ContentCallback callback, IMPFontEngine* engine) {
    return CreateCallbackProcessor<CStreamBlockProcessor, IStreamBlockProcessor>(
        box, unit, resolution, userData, callback, engine);
}

int DestroyStreamBlockProcessor(IStreamBlockProcessor* processor) {
    return DestroyCallbackProcessor<CStreamBlockProcessor>(processor);
}

IHTMLBlockProcessor* CreateHTMLBlockProcessor(const __MP_BOX& box, int32_t unit,
                                              int32_t resolution, void* userData,
                                              ContentCallback callback, IMPFontEngine* engine) {
    return CreateCallbackProcessor<CHTMLBlockProcessor, IHTMLBlockProcessor>(
        box, unit, resolution, userData, callback, engine);
}

int DestroyHTMLBlockProcessor(IHTMLBlockProcessor* processor) {
    return DestroyCallbackProcessor<CHTMLBlockProcessor>(processor);
}
