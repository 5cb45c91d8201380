// Shared helpers of the block layout library's tests: the committed test
// fonts, the system font they are compared with, and wide paths.
#pragma once

#include <cstdlib>
#include <string>

namespace reflowtest {

// A file of tests/data/reflow/.
inline std::string DataPath(const char* name) {
    const char* root = std::getenv("LECTRA_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/reflow/" + name;
}

// DejaVu Sans from fonts-dejavu-core.
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An ASCII path as a wide string.
inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace reflowtest
