/*
 * Starts and stops the kit and makes its objects, all around one process-wide state behind a
 * mutex. The first start stores the folders, makes the font manager and sets up the XML, schema
 * and layout libraries; further starts only raise a count. Each stop lowers the count, and the one
 * that brings it to zero takes the setup down again. The functions that make objects check for a
 * started kit under the mutex, but build the object after letting it go.
 */
#include "drux/core/kit/DruxKit.h"

#include "drux/core/XPLDRUXFile.h"
#include "drux/core/kit/XEKHTMLHelper.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLFileInfo.h"
#include "drux/text/truetype/XPLFontWorkFolder.h"
#include "foundation/CodePage.h"
#include "foundation/EosFileStream.h"
#include "package/sxc/EosSXCStream.h"
#include "package/sxc/SXCSchema.h"
#include "package/xml/XMLDOM.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/FontManager.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>

namespace {

// The folder of the bundle's binary schemas below the resource folder.
const wchar_t kBinarySchemaFolder[] = L"Resource/BinarySchema/";

// Folders and Fonts are meaningful only while Starts is above 0; readers test the count before
// they use either.
struct KitState {
    std::mutex Lock;
    int32_t Starts = 0;
    DruxKitFolders Folders;
    CFontManager* Fonts = nullptr;  // owned
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
KitState& State()
{
    static KitState state;
    return state;
}

// The folder with a "/" at its end.
CUnicodeString WithSlash(const wchar_t* folder)
{
    // An empty folder stays empty instead of turning into "/", which would name the root.
    CUnicodeString out(folder);
    if (!out.IsEmpty() && out[out.GetLength() - 1] != L'/')
        out += L'/';
    return out;
}

bool IsGiven(const wchar_t* text)
{
    return text != nullptr && *text != 0;
}

// The process's working directory in the locale's character set, with a
// trailing "/"; empty when it cannot be had.
CUnicodeString WorkingDirectory()
{
    // With a null buffer getcwd allocates the result itself with malloc, hence the free below; the
    // wide copy is an array released with delete[].
    char* bytes = getcwd(nullptr, 0);
    if (bytes == nullptr)
        return CUnicodeString();
    wchar_t* wide = MultiByteToWide(bytes, 0);
    std::free(bytes);
    if (wide == nullptr)
        return CUnicodeString();
    const CUnicodeString folder = WithSlash(wide);
    delete[] wide;
    return folder;
}

}  // namespace

extern "C" int DruxKitInitialize(const wchar_t* resourceFolder, const wchar_t* workingFolder,
                                 const wchar_t* thirdFolder)
{
    KitState& state = State();
    // Held through the whole setup. The mutex is not recursive, so nothing called from here on may
    // call a kit function that takes it, such as DruxKitGetFontManager.
    std::lock_guard<std::mutex> hold(state.Lock);
    if (state.Starts > 0) {
        ++state.Starts;
        return kDruxKitOK;
    }
    state.Starts = 0;

    DruxKitFolders& folders = state.Folders;
    folders.Resource = IsGiven(resourceFolder) ? WithSlash(resourceFolder) : WorkingDirectory();
    // Only a failed working directory lookup can leave this empty. The count is still 0, so a
    // later call starts afresh.
    if (folders.Resource.IsEmpty())
        return kDruxKitNoResourceFolder;
    folders.Working = IsGiven(workingFolder) ? WithSlash(workingFolder) : CUnicodeString();
    if (IsGiven(thirdFolder))
        folders.Third = WithSlash(thirdFolder);
    else
        folders.Third = folders.Working;
    // The work folders of books a killed process had open, and of the font
    // subsets of a save it was making.
    XPLRemoveStaleTempFolders(folders.Working);
    XPLRemoveStaleFontWorkFolders();

    CFontManager* fonts = CFontManager::Create();
    if (fonts == nullptr) {
        // The kit stays unstarted on this path, and the folder stored above is taken back.
        folders.Resource.Empty();
        return kDruxKitCannotMake;
    }
    fonts->AddResourceFonts(folders.Resource.GetBuffer(), 1);
    state.Fonts = fonts;

    XMLDOMGlobalInit();
    SXCRegisterStreamKind();
    // With the resource folder "/app" this gives "/app/Resource/BinarySchema/", since the stored
    // folder already ends in a slash.
    SXCSetBundledSchemaFolder((folders.Resource + kBinarySchemaFolder).GetBuffer());
    InitBlockLayoutLibrary(folders.Resource.GetBuffer());
    // Raised last, so that every failure return above leaves the kit not started.
    ++state.Starts;
    return kDruxKitOK;
}

extern "C" int DruxKitTerminate()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.Lock);
    if (state.Starts <= 0) {
        state.Starts = 0;
        return kDruxKitNotStarted;
    }
    // After two starts, the first stop lowers the count to 1 and returns here; the second reaches
    // 0 and goes on to free the state.
    if (--state.Starts > 0)
        return kDruxKitOK;

    state.Folders = DruxKitFolders();
    // Pointers that DruxKitGetFontManager gave out earlier are dead from here on.
    delete state.Fonts;
    state.Fonts = nullptr;
    XPLSchemaRegistry::Instance().Shutdown();
    ReleaseBlockLayoutLibrary();
    EosCloseAllFiles();
    SXCClearSchemaCache();
    SXCSetBundledSchemaFolder(nullptr);
    XMLDOMGlobalTerm();
    return kDruxKitOK;
}

extern "C" int DruxKitCreateFile(IXEKDRUXFile** file)
{
    if (file == nullptr)
        return kDruxKitBadArgument;
    *file = nullptr;
    // The count is read under the mutex, which is free again before the object is built. By now
    // the caller's pointer is null, so a failure leaves no old value in it.
    if (DruxKitGetStartCount() < 1)
        return kDruxKitNotStarted;
    auto* made = new (std::nothrow) CXPLDRUXFile();
    if (made == nullptr)
        return kDruxKitCannotMake;
    *file = made;
    return kDruxKitOK;
}

extern "C" int DruxKitReleaseFile(IXEKDRUXFile* file)
{
    if (file == nullptr)
        return kDruxKitBadArgument;
    // The file object ends through its own Release, unlike the helper and the renderer, which are
    // deleted directly.
    file->Release();
    return kDruxKitOK;
}

extern "C" int DruxKitRegisterFont(const wchar_t* fontName, const wchar_t* fontPath)
{
    KitState& state = State();
    // Held during the registration too, so that a stop on another thread cannot delete the font
    // manager in the middle of it.
    std::lock_guard<std::mutex> hold(state.Lock);
    // Tested before the arguments: a stopped kit answers 10 even when the name or path is missing.
    if (state.Starts < 1 || state.Fonts == nullptr)
        return kDruxKitNotStarted;
    if (!IsGiven(fontName) || !IsGiven(fontPath))
        return kDruxKitBadArgument;
    const FontRegistration registration{fontName, nullptr, 0, fontPath, nullptr, 0};
    // The font manager answers nonzero for success, the reverse of the kit's own codes.
    return state.Fonts->RegisterFontInfo(registration) != 0 ? kDruxKitOK : kDruxKitFontRefused;
}

extern "C" int DruxKitCreateHTMLHelper(IXEKDoc* document, IXEKHTMLHelper** helper)
{
    // Cleared before any check, so a caller that passed a valid pointer finds null after every
    // failure.
    if (helper != nullptr)
        *helper = nullptr;
    if (DruxKitGetStartCount() < 1)
        return kDruxKitNotStarted;
    if (document == nullptr || helper == nullptr)
        return kDruxKitBadArgument;
    auto* made = new (std::nothrow) CXEKHTMLHelper(document);
    if (made == nullptr)
        return kDruxKitCannotMake;
    *helper = made;
    return kDruxKitOK;
}

extern "C" int DruxKitReleaseHTMLHelper(IXEKHTMLHelper* helper)
{
    if (helper == nullptr)
        return kDruxKitBadArgument;
    delete helper;
    return kDruxKitOK;
}

extern "C" int DruxKitCreateTextRenderer(IXEKTextRenderer** renderer)
{
    if (renderer != nullptr)
        *renderer = nullptr;
    DruxKitFolders folders;
    // The folders are copied under the kit's mutex; the renderer is made
    // outside it, since its font engine asks the kit for its font manager.
    if (!DruxKitGetFolders(folders))
        return kDruxKitNotStarted;
    // Checked after the folders, so a null argument on a stopped kit gives 10, not 5.
    if (renderer == nullptr)
        return kDruxKitBadArgument;
    auto* made = new (std::nothrow) CXEKTextRenderer(folders.Resource);
    if (made == nullptr)
        return kDruxKitCannotMake;
    *renderer = made;
    return kDruxKitOK;
}

extern "C" int DruxKitReleaseTextRenderer(IXEKTextRenderer* renderer)
{
    if (renderer == nullptr)
        return kDruxKitBadArgument;
    delete renderer;
    return kDruxKitOK;
}

bool DruxKitGetFolders(DruxKitFolders& folders)
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.Lock);
    if (state.Starts < 1) {
        folders = DruxKitFolders();
        return false;
    }
    // The caller gets its own copy, which stays usable after the mutex is released and after a
    // later stop.
    folders = state.Folders;
    return true;
}

// The kit keeps ownership. The mutex covers only the fetch, so the pointer is good until the last
// stop.
CFontManager* DruxKitGetFontManager()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.Lock);
    return state.Starts > 0 ? state.Fonts : nullptr;
}

// Takes the mutex itself, so it must not be called by code that already holds it. The number may
// be out of date once returned, if another thread starts or stops the kit.
int32_t DruxKitGetStartCount()
{
    KitState& state = State();
    std::lock_guard<std::mutex> hold(state.Lock);
    return state.Starts;
}
