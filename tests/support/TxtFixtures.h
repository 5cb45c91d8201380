// The fixture books of tests/data/txt (LECTRA_TXT_DATA), for the plain-text
// kit's suite and the SDK's plain-text engine tests.
#pragma once

#include <fstream>
#include <string>

#include "support/WholeFile.h"

namespace txttest {

// The path of a fixture book.
inline std::string TxtFixture(const std::string& name) { return std::string(LECTRA_TXT_DATA) + "/" + name; }

inline std::string TxtReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

}  // namespace txttest
