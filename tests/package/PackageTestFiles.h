// Byte and file helpers shared by the tests of the package container and of
// the document core: ASCII text conversions, whole-file reads and writes, a
// private folder, and ownership of a container made for a test.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EosFile.h"
#include "package/xda/XDAContainer.h"
#include "support/TestTempDirectory.h"
#include "../support/WholeFile.h"

namespace packagetest {

using Bytes = std::vector<uint8_t>;

inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

inline Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<Bytes>(in);
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A private folder in the temporary directory, its name starting with
// prefix, removed with everything in it at the end of the test.
class TempDir {
public:
    explicit TempDir(const wchar_t* prefix)
    {
        const std::wstring made = testsupport::MakePrivateTestFolder(prefix);
        if (!made.empty())
            m_path = Narrow(made);
    }
    ~TempDir()
    {
        if (!m_path.empty())
            EosRemoveDirTreeA(m_path.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::wstring WFile(const std::string& name) const { return Wide(File(name)); }

private:
    std::string m_path;
};

struct ContainerDeleter {
    void operator()(druxns::IEosContainer* c) const { delete c; }
};
using ContainerPtr = std::unique_ptr<druxns::IEosContainer, ContainerDeleter>;

}  // namespace packagetest
