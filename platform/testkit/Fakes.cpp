// Test fakes.
#include "testkit/Fakes.h"

namespace plat::test {

bool RecordingOpener::open(const std::string& url) {
    if (!isAllowed(url)) return false;
    opened.push_back(url);
    return true;
}

}  // namespace plat::test
