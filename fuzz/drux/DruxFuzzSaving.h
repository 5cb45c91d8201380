// Helpers of the DRUX fuzz targets that save books or draw text: the kit
// started over the build's resource bundle (so that binary-XML parts can be
// written, and texts in a system face find the bundle's fonts and are laid
// out and drawn with their glyphs) and a private work folder, made once and
// removed when the process ends.
#pragma once

#include "drux/core/kit/DruxKit.h"
#include "foundation/EosFile.h"
#include "foundation/UnicodeString.h"

#include <cstdlib>
#include <string>

namespace druxfuzz {

inline const std::wstring& SaveWorkFolder()
{
    static const std::wstring folder = [] {
        wchar_t made[4096] = {};
        wchar_t system[4096] = {};
        if (EosGetTempDirectory(4096, system) == 0 ||
            EosCreatePrivateTempDirectory(4096, made, system, L"lectra-fuzz-") == 0)
            return std::wstring();
        return std::wstring(made);
    }();
    return folder;
}

// False when the kit cannot start.
inline bool StartSavingKit()
{
    static const bool started = [] {
        if (SaveWorkFolder().empty())
            return false;
        std::atexit([] { EosRemoveDirTree(SaveWorkFolder().c_str()); });
        const CUnicodeString bundle((std::string(LECTRA_RESOURCE_BUNDLE) + "/").c_str(), 0);
        return DruxKitInitialize(bundle.GetBuffer(), SaveWorkFolder().c_str(), nullptr) == 0;
    }();
    return started;
}

}  // namespace druxfuzz
