// Calls a ReadBytes of a library from its anonymous namespace, which the
// earlier file's ReadBytes hides in a batch; its own Tally clashes too.
#include <string>
#include <vector>

namespace lib {
std::vector<char> ReadBytes(const std::string& path);
}

namespace {

using namespace lib;

struct Tally {
    int Count = 0;
};

std::vector<char> Load(const std::string& path)
{
    return ReadBytes(path);
}

}  // namespace
