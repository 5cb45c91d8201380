// Helpers of the back end's tests: a private folder in the temporary
// directory, Cairo surfaces compared by coverage and opaque pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/EosFile.h"
#include "render/PixelMath.h"
#include "support/TestTempDirectory.h"

namespace rendertest {

// A private folder (0700) in the temporary directory, removed with everything
// in it at the end of the test unless LECTRA_KEEP_TEST_OUTPUT is set, so that
// the files a test wrote can be looked at.
class TempDir {
public:
    TempDir() {
        const std::wstring made = testsupport::MakePrivateTestFolder(L"render");
        m_path.assign(made.begin(), made.end());  // test folders have ASCII names
    }
    ~TempDir() {
        if (!m_path.empty() && !std::getenv("LECTRA_KEEP_TEST_OUTPUT")) EosRemoveDirTreeA(m_path.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// An opaque pixel of the colour, packed as the back end stores pixels.
inline uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) { return PixelMath::Pack(255, r, g, b); }

}  // namespace rendertest
