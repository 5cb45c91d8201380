// Helpers of the back end's tests: a private folder under TMPDIR and Cairo
// surfaces compared by coverage.
#pragma once

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "foundation/EosFile.h"

namespace rendertest {

// A private folder (0700) under TMPDIR, removed with everything in it at the
// end of the test unless LECTRA_KEEP_TEST_OUTPUT is set, so that the files a
// test wrote can be looked at.
class TempDir {
public:
    TempDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::wstring wbase(base.begin(), base.end());
        wchar_t made[1024];
        if (EosCreatePrivateTempDirectory(1024, made, wbase.c_str(), L"render") > 0) {
            std::wstring w(made);
            m_path.assign(w.begin(), w.end());
        }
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

}  // namespace rendertest
