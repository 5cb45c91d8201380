// Helpers of the DRUX fuzz targets that open, save or draw books: the kit
// started over the build's resource bundle, as a reader starts it (so that
// binary-XML parts can be read and written, and texts in a system face find
// the bundle's fonts and are laid out and drawn with their glyphs) and a
// private work folder, made once and removed when the process ends.
#pragma once

#include "DruxPageRender.h"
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

// The kit as StartSavingKit starts it, with the bundle's files that stand in
// for the reader's default fonts registered, as lectra-render registers
// them: for the targets that open whole books and draw their pages, whose
// texts may name no font the book or the bundle carries. Such a target sets
// each document's default fonts with lectrarender::SetReaderDefaultFonts.
inline bool StartReadingKit()
{
    static const bool started = [] {
        if (!StartSavingKit())
            return false;
        lectrarender::RegisterDefaultFonts(CUnicodeString(LECTRA_RESOURCE_BUNDLE, 0).GetBuffer());
        return true;
    }();
    return started;
}

}  // namespace druxfuzz
