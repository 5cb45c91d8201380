// Helpers of the EPUB kit's tests: fixture paths, text conversions, reading
// a container entry through its stream, a private scratch folder, and a
// memory stream over bytes the test owns.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "epub/container/OCFContainer.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLText.h"
#include "support/WholeFile.h"

namespace epubtest {

inline std::string FixturePath(const std::string& name)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/epub/" + name;
}

// UTF-8 to and from wide text.
inline std::wstring Wide(const std::string& utf8)
{
    const CUnicodeString text = WidenUTF8(utf8.c_str(), static_cast<int64_t>(utf8.size()));
    return std::wstring(text.GetBuffer(), text.GetLength());
}

inline std::string Utf8(const std::wstring& wide)
{
    std::string out;
    AppendUTF8(out, wide.c_str(), wide.size());
    return out;
}

inline std::string Utf8(const CUnicodeString& text)
{
    return Utf8(std::wstring(text.GetBuffer(), text.GetLength()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

// The fixture as a wide path.
inline std::wstring FixtureW(const std::string& name)
{
    return Wide(FixturePath(name));
}

// Reads an entry whole through the stream the container hands out, then
// releases the entry. Returns the stream's code; bytes holds what arrived.
inline int ReadEntry(COCFContainer& container, const std::wstring& name, std::string& bytes)
{
    bytes.clear();
    IEosStream* stream = nullptr;
    int rc = container.GetEntryStream(name.c_str(), &stream);
    if (rc != 0)
        return rc;
    rc = stream->Open(kEosModeRead);
    std::vector<char> piece(4096);
    while (rc == 0) {
        int64_t got = 0;
        rc = stream->Read(piece.data(), static_cast<int64_t>(piece.size()), &got);
        if (got <= 0)
            break;
        bytes.append(piece.data(), static_cast<size_t>(got));
    }
    stream->Close();
    container.ReleaseEntry(name.c_str());
    return rc;
}

// A private folder (0700) under TMPDIR, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/epubtestXXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        if (!m_path.empty())
            EosRemoveDirTreeA(m_path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::wstring PathW() const { return Wide(m_path); }

private:
    std::string m_path;
};

// The permission bits of a path, or -1.
inline int ModeOf(const std::wstring& path)
{
    struct stat st {};
    if (stat(Utf8(path).c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// A read-only memory stream over bytes that must outlive it.
inline IEosStream* MemoryStream(const std::string& bytes)
{
    EosMemoryStreamParam param{const_cast<char*>(bytes.data()), static_cast<int64_t>(bytes.size()),
                               static_cast<int64_t>(bytes.size())};
    IEosStream* stream = nullptr;
    EXPECT_EQ(0, CreateEosStream(&stream, kEosKindMemory, &param, kEosModeNone));
    return stream;
}

// One stored entry of an archive packed by hand; declared < 0 declares the
// data's own size.
struct StoredEntry {
    std::string name;
    std::string data;
    int64_t declared = -1;
};

// Local file headers of stored entries, one after the other, nothing else.
inline std::string StoredArchive(const std::vector<StoredEntry>& entries)
{
    std::string zip;
    const auto put16 = [&](uint32_t v) {
        zip += static_cast<char>(v & 0xFF);
        zip += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    for (const StoredEntry& e : entries) {
        const uint32_t size = static_cast<uint32_t>(e.declared < 0 ? e.data.size() : e.declared);
        put32(0x04034B50);
        put16(20);
        put16(0);
        put16(0);
        put32(0);
        put32(0);
        put32(size);
        put32(size);
        put16(static_cast<uint32_t>(e.name.size()));
        put16(0);
        zip += e.name + e.data;
    }
    return zip;
}

}  // namespace epubtest
