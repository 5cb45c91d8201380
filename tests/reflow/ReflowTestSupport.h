// Shared helpers of the block layout library's tests: the committed test
// fonts, the system font they are compared with, the resource bundle of the
// build tree, resource folders made for one test, and wide paths.
#pragma once

#include "foundation/EosFile.h"
#include "reflow/TextServices.h"

#include "support/TestTempDirectory.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace reflowtest {

// Resource paths go through the locale's character set; under the C locale
// that is UTF-8.
inline const bool kUnderCLocale = setenv("LC_ALL", "C", 1) == 0;

// A file of tests/data/reflow/.
inline std::string DataPath(const char* name) {
    const char* root = std::getenv("LECTRA_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/reflow/" + name;
}

// DejaVu Sans from fonts-dejavu-core.
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An ASCII path as a wide string.
inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A wide text as UTF-8.
inline std::string Utf8(const std::wstring& text) {
    std::unique_ptr<char[]> bytes(VeskWideToMultiByte(text.c_str(), kVeskCodePageUTF8));
    return bytes ? std::string(bytes.get()) : std::string();
}

// The resource bundle that the build assembles (resources/), as a folder
// ending in "/": LECTRA_RESOURCE_BUNDLE when set, else the build tree's.
inline std::wstring BundleFolder() {
    const char* root = std::getenv("LECTRA_RESOURCE_BUNDLE");
#ifdef LECTRA_RESOURCE_BUNDLE_DIR
    if (!root) root = LECTRA_RESOURCE_BUNDLE_DIR;
#endif
    return Wide(std::string(root ? root : "OrvelKitResources.bundle") + "/");
}

// A private resource folder for one test, removed with the object. Files
// are written as the library's readers expect them: three lead bytes (a
// UTF-8 byte-order mark unless told otherwise), then UTF-8 text.
class ScratchResourceFolder {
public:
    ScratchResourceFolder() : m_root(testsupport::MakePrivateTestFolder(L"vesk-resources")) {}
    ~ScratchResourceFolder() {
        if (!m_root.empty()) EosRemoveDirTree(m_root.c_str());
    }
    ScratchResourceFolder(const ScratchResourceFolder&) = delete;
    ScratchResourceFolder& operator=(const ScratchResourceFolder&) = delete;

    bool Valid() const { return !m_root.empty(); }
    // The folder as the library stores it, ending in "/".
    std::wstring Folder() const { return m_root + L"/"; }

    // Writes name (relative, "/" separated, folders made as needed) with the
    // lead bytes and the text.
    bool Write(const std::wstring& name, const std::wstring& text,
               const std::string& lead = "\xEF\xBB\xBF") const {
        std::string path = Utf8(m_root);
        for (size_t slash = name.find(L'/'); slash != std::wstring::npos;
             slash = name.find(L'/', slash + 1)) {
            ::mkdir((path + "/" + Utf8(name.substr(0, slash))).c_str(), 0700);
        }
        std::ofstream out(path + "/" + Utf8(name), std::ios::binary | std::ios::trunc);
        out << lead << Utf8(text);
        return static_cast<bool>(out);
    }

private:
    std::wstring m_root;
};

}  // namespace reflowtest
