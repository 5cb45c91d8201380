#include "pdf/document/PdfKit.h"

#include "foundation/CodePage.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DLDoc.h"
#include "pdf/parser/DFESystemLayer.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/EUCodeToGBK.h"
#include "pdf/text/PDFDocEncoding.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/TextResourceFile.h"
#include "render/FontManager.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

// The longest working folder asked of the system layer.
constexpr int32_t kMaxWorkingFolder = 1024;
// The resource bundle's face for Chinese, Japanese and Korean text.
constexpr const wchar_t* kCJKFallbackFont = L"WenQuanYi Zen Hei";

struct KitState {
    std::mutex lock;
    int32_t starts = 0;
    std::unique_ptr<CDFESystemLayer> system;
    std::unique_ptr<CFontManager> fonts;
    std::wstring working;
    std::wstring fontFolder;
    std::wstring resourceFolder;
};

KitState& State()
{
    static KitState state;
    return state;
}

bool IsGiven(const wchar_t* text) { return text != nullptr && *text != 0; }

std::wstring WithSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// The working folder, ending in "/": the caller's, or the one the file
// service answers. The file service is given the same form, because the
// content layer appends its resource paths ("Resource/cmyk2rgb.dat") to the
// service's folder directly.
std::wstring TakeWorkingFolder(IDFESystemFileIO* fileIO, const wchar_t* given)
{
    std::wstring folder;
    if (IsGiven(given)) {
        folder = WithSlash(given);
    } else {
        char buffer[kMaxWorkingFolder + 1] = {};
        fileIO->GetWorkingDirectory(kMaxWorkingFolder, buffer);
        buffer[kMaxWorkingFolder] = 0;
        wchar_t* wide = MultiByteToWide(buffer, 0);
        if (wide)
            folder = WithSlash(wide);
        delete[] wide;
    }
    if (!folder.empty()) {
        char* bytes = WideToMultiByte(folder.c_str(), 0);
        if (bytes) {
            fileIO->SetWorkingDirectory(bytes);
            delete[] bytes;
        }
    }
    return folder;
}

}  // namespace

extern "C" int32_t PdfKitInitialize(const wchar_t* workingFolder, const wchar_t* fontFolder,
                                    const wchar_t* resourceFolder)
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.starts++ > 0)
        return kPdfKitOK;
    state.system.reset(new (std::nothrow) CDFESystemLayer);
    IDFESystemFileIO* fileIO = state.system ? state.system->GetFileIO() : nullptr;
    if (!fileIO)
        return kPdfKitInitFailed;
    state.fonts.reset(CFontManager::Create());
    state.working = TakeWorkingFolder(fileIO, workingFolder);
    state.fontFolder = IsGiven(fontFolder) ? WithSlash(fontFolder) : std::wstring();
    state.resourceFolder = IsGiven(resourceFolder) ? std::wstring(resourceFolder) : state.fontFolder;
    if (state.fonts && !state.working.empty()) {
        state.fonts->AddResourceFonts(state.working.c_str(), 1);
        // Chinese, Japanese and Korean text in fonts without programs is
        // shown in the bundle's CJK face: the system faces the defaults name
        // first are not installed here. Without it the defaults stay.
        for (uint32_t charset : {kFontCharsetGB, kFontCharsetBig5, kFontCharsetJapanese, kFontCharsetKorean})
            state.fonts->SetDefaultFont(kCJKFallbackFont, charset);
    }
    SLSetKitFileIO(fileIO);
    // The text resources (code tables, CID tables) lie under the working
    // folder's "Resource/" like the colour table.
    {
        char* utf8 = nullptr;
        const int64_t length =
            WideToUTF8(&utf8, state.working.c_str(), static_cast<int64_t>(state.working.size()));
        SetTextResourceFolder(length > 0 && utf8 ? std::string(utf8, static_cast<size_t>(length))
                                                 : std::string());
        delete[] utf8;
    }
    return kPdfKitOK;
}

extern "C" int32_t PdfKitTerminate()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.starts <= 0) {
        state.starts = 0;
        return kPdfKitOK;
    }
    if (--state.starts > 0)
        return kPdfKitOK;
    // The content layer's kit-wide colour state: the CMYK table with its
    // lock and the image colour maps (rebuilt on need after a new start).
    // It takes the render lock, which no render holds any more once the
    // documents are released. The text layer's converter and code tables
    // go too, and are made again from the next start's folder.
    SLReleaseColorCaches();
    ReleaseCodeConvert();
    ReleasePDFDocEncoding();
    ReleaseEUCodeToGBK();
    ReleasePDFFontResources();
    SetTextResourceFolder(std::string());
    SLSetKitFileIO(nullptr);
    state.fonts.reset();
    state.system.reset();
    state.working.clear();
    state.fontFolder.clear();
    state.resourceFolder.clear();
    return kPdfKitOK;
}

extern "C" int32_t PdfKitRegisterFont(const wchar_t* name, const wchar_t* path)
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.starts > 0 && state.fonts && IsGiven(name) && IsGiven(path))
        state.fonts->RegisterFont(name, path);
    return kPdfKitOK;
}

extern "C" uint16_t PdfKitCreateDocument(IDPKDoc** document)
{
    if (PdfKitGetStartCount() <= 0)
        return kPdfKitNotInitialized;
    if (!document)
        return kPdfKitBadArgument;
    CDLDoc* made = new (std::nothrow) CDLDoc();
    if (!made)
        return kPdfKitInitFailed;
    *document = made;
    return kPdfKitOK;
}

extern "C" int32_t PdfKitReleaseDocument(IDPKDoc** document)
{
    if (document && *document) {
        delete *document;
        *document = nullptr;
    }
    return kPdfKitOK;
}

int32_t PdfKitGetStartCount()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.starts;
}

IFontManager* PdfKitGetFontManager()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.starts > 0 ? state.fonts.get() : nullptr;
}

CDFESystemLayer* PdfKitGetSystemLayer()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.starts > 0 ? state.system.get() : nullptr;
}

std::wstring PdfKitGetWorkingFolder()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.working;
}

std::wstring PdfKitGetFontFolder()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.fontFolder;
}

std::wstring PdfKitGetResourceFolder()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.resourceFolder;
}
