#include "drux/text/truetype/XPLFontWorkFolder.h"

#include "foundation/EosFile.h"

#include <cstdio>

namespace {

const wchar_t kFontWorkPrefix[] = L"~FONT";
// Room for a path, the terminator included.
constexpr int kFontWorkPathRoom = 1024;

}  // namespace

CXPLFontWorkFolder::CXPLFontWorkFolder()
{
    wchar_t temporary[kFontWorkPathRoom] = {};
    if (EosGetTempDirectory(kFontWorkPathRoom, temporary) <= 0)
        return;
    wchar_t made[kFontWorkPathRoom] = {};
    if (EosCreatePrivateTempDirectory(kFontWorkPathRoom, made, temporary, kFontWorkPrefix, &Mark) > 0)
        Folder = made;
}

CXPLFontWorkFolder::~CXPLFontWorkFolder()
{
    if (!Folder.IsEmpty())
        EosRemoveDirTree(Folder.GetBuffer());
    EosReleaseInUse(Mark);
}

bool CXPLFontWorkFolder::NewFile(CUnicodeString& path)
{
    path.Empty();
    if (Folder.IsEmpty())
        return false;
    wchar_t made[kFontWorkPathRoom] = {};
    FILE* file = EosCreateTempFile(kFontWorkPathRoom, made, Folder.GetBuffer(), kFontWorkPrefix);
    if (file == nullptr)
        return false;
    fclose(file);
    path = made;
    return true;
}

void XPLRemoveStaleFontWorkFolders()
{
    wchar_t temporary[kFontWorkPathRoom] = {};
    if (EosGetTempDirectory(kFontWorkPathRoom, temporary) > 0)
        EosRemoveStaleTemporaries(temporary, kFontWorkPrefix, true);
}
