// Where tests make their files: private folders under the engine's temporary
// directory, which follows TMPDIR like every other temporary file.
#pragma once

#include "foundation/EosFile.h"

#include <string>

namespace testsupport {

// The engine's temporary directory ("/tmp" unless TMPDIR names another).
inline std::wstring TestTempDirectory()
{
    wchar_t buffer[4096];
    return EosGetTempDirectory(4096, buffer) > 0 ? std::wstring(buffer) : std::wstring(L"/tmp");
}

// A new private folder (0700) in it whose name starts with prefix; empty
// when it cannot be made. The caller removes it.
inline std::wstring MakePrivateTestFolder(const wchar_t* prefix)
{
    wchar_t buffer[4096];
    if (EosCreatePrivateTempDirectory(4096, buffer, TestTempDirectory().c_str(), prefix) <= 0)
        return std::wstring();
    return buffer;
}

}  // namespace testsupport
