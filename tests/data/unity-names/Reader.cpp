// A file-local reader of a wide path, defined after a comment.
#include <string>
#include <vector>

namespace {

// Reads the whole file.
std::vector<char> ReadBytes(const std::wstring& path)
{
    return std::vector<char>(path.begin(), path.end());
}

// A helper type, after a comment.
struct Tally {
    int Seen = 0;
};

int Size(const std::string& text)
{
    return static_cast<int>(text.size());
}

}  // namespace
