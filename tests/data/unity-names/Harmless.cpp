// Names of the reader that cannot be hidden: a call from the global
// namespace sees both functions, a member call, a call inside a class body,
// a file that defines its own overload, and a qualified call.
#include <string>
#include <vector>

namespace lib {
std::vector<char> ReadBytes(const std::string& path);
}
using lib::ReadBytes;

namespace {

struct Store {
    std::vector<char> ReadBytes(const std::string& path) { return lib::ReadBytes(path); }
    std::vector<char> Again(const std::string& path) { return ReadBytes(path); }
};

int Size(const std::vector<char>& bytes)
{
    Store store;
    return static_cast<int>(store.ReadBytes("x").size() + bytes.size());
}

int Twice(const std::string& text)
{
    return 2 * Size(std::vector<char>(text.begin(), text.end()));
}

}  // namespace

int Outside(const std::string& path)
{
    return static_cast<int>(ReadBytes(path).size()) + Twice(path);
}
