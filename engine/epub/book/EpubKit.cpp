#include "epub/book/EpubKit.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

#include "epub/book/EPKBook.h"
#include "epub/css/KitStyles.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/FontManager.h"

namespace {

struct KitState {
    std::mutex mutex;
    int32_t startCount = 0;
    int startStatus = kEpubKitStarted;
    CUnicodeString resourceFolder;
    CUnicodeString workingFolder;
    CFontManager* fontManager = nullptr;
    // Whether the first start started the layout library, which the last
    // stop then releases.
    bool layoutStarted = false;
};

KitState& Kit()
{
    static KitState state;
    return state;
}

// The current working directory as bytes, or empty when it cannot be had.
std::vector<char> CurrentDirectory()
{
    std::vector<char> buffer(256);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()))
            return buffer;
        if (errno != ERANGE || buffer.size() >= (size_t(1) << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool SetKitFolder(CUnicodeString& destination, const wchar_t* folder)
{
    if (folder && *folder) {
        destination = folder;
        return true;
    }
    destination.Empty();
    const std::vector<char> cwd = CurrentDirectory();
    if (cwd.empty())
        return false;
    destination = CUnicodeString(cwd.data(), 0);
    if (destination.IsEmpty())
        return false;
    if (destination[destination.GetLength() - 1] != L'/')
        destination += L'/';
    return true;
}

int EpubKitInitialize(const wchar_t* resourceFolder, const wchar_t* workingFolder)
{
    KitState& kit = Kit();
    std::lock_guard<std::mutex> hold(kit.mutex);
    if (kit.startCount++ > 0)
        return kit.startStatus;

    const bool hasResources = SetKitFolder(kit.resourceFolder, resourceFolder);
    const bool hasStyles = InitStyleTables();
    kit.startStatus = hasResources && hasStyles ? kEpubKitStarted : kEpubKitStartFailed;
    kit.workingFolder = workingFolder && *workingFolder ? workingFolder : L"";

    // A failed start still holds its folders and its font manager until the
    // matching stop.
    kit.fontManager = CFontManager::Create();
    if (kit.fontManager && hasResources) {
        // The manager appends "Resource/Font/" to the folder it is given.
        CUnicodeString fontRoot = kit.resourceFolder;
        if (fontRoot[fontRoot.GetLength() - 1] != L'/')
            fontRoot += L'/';
        kit.fontManager->AddResourceFonts(fontRoot.GetBuffer(), 1);
    }
    // The chapters are laid out by the layout library, which reads its
    // hyphenation patterns and language data below the same folder.
    kit.layoutStarted = hasResources && InitBlockLayoutLibrary(kit.resourceFolder.GetBuffer()) != 0;
    return kit.startStatus;
}

int EpubKitTerminate()
{
    KitState& kit = Kit();
    std::lock_guard<std::mutex> hold(kit.mutex);
    // A stop without a start counts nothing: the count never goes below
    // zero, so the next start is a real one.
    if (kit.startCount < 1)
        return kEpubKitNotStarted;
    if (kit.startCount-- > 1)
        return 0;
    kit.resourceFolder.Empty();
    kit.workingFolder.Empty();
    FreeStyleTables();
    delete kit.fontManager;
    kit.fontManager = nullptr;
    if (kit.layoutStarted)
        ReleaseBlockLayoutLibrary();
    kit.layoutStarted = false;
    return 0;
}

IEPKBook* EpubKitCreateBook(const wchar_t* bookPath)
{
    KitState& kit = Kit();
    {
        std::lock_guard<std::mutex> hold(kit.mutex);
        if (kit.startStatus != kEpubKitStarted)
            return nullptr;
    }
    return new (std::nothrow) CEPKBook(bookPath);
}

IEPKBook* EpubKitReleaseBook(IEPKBook* book)
{
    delete book;
    return nullptr;
}

int EpubKitRegisterFont(const wchar_t* fontName, const wchar_t* fontFilePath)
{
    KitState& kit = Kit();
    std::lock_guard<std::mutex> hold(kit.mutex);
    if (kit.startCount < 1 || !kit.fontManager)
        return kEpubKitNotStarted;
    if (!fontName || !*fontName || !fontFilePath || !*fontFilePath)
        return kEpubKitBadArgument;
    const FontRegistration registration{fontName, nullptr, 0, fontFilePath, nullptr, kFontStylePlain};
    return kit.fontManager->RegisterFontInfo(registration) ? 0 : kEpubKitFontRefused;
}

int32_t EpubKitGetStartCount()
{
    KitState& kit = Kit();
    std::lock_guard<std::mutex> hold(kit.mutex);
    return kit.startCount;
}

CFontManager* EpubKitGetFontManager()
{
    KitState& kit = Kit();
    std::lock_guard<std::mutex> hold(kit.mutex);
    return kit.startCount > 0 ? kit.fontManager : nullptr;
}

CUnicodeString EpubKitGetResourceFolder()
{
    KitState& kit = Kit();
    std::lock_guard<std::mutex> hold(kit.mutex);
    return kit.resourceFolder;
}

CUnicodeString EpubKitGetWorkingFolder()
{
    KitState& kit = Kit();
    std::lock_guard<std::mutex> hold(kit.mutex);
    return kit.workingFolder;
}
