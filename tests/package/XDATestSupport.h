// Helpers shared by the package container's tests: private folders,
// fixtures, containers made for a test, whole-entry reads and a small
// reader of the entry tables of a saved package.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EosFile.h"
#include "foundation/EosMD5.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"

#include "PackageTestFiles.h"

namespace xdatest {

using packagetest::Bytes;
using packagetest::ContainerPtr;
using packagetest::Narrow;
using packagetest::ReadFileBytes;
using packagetest::ToBytes;
using packagetest::Wide;
using packagetest::WriteFileBytes;

inline std::string FixturePath(const char* name)
{
    // When the variable is unset the path is relative, so the tests then have to run from the
    // folder that contains tests/data.
    const char* root = std::getenv("LECTRA_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/package/" + name;
}

inline Bytes Fixture(const char* name)
{
    Bytes bytes = ReadFileBytes(FixturePath(name));
    // This check is not fatal: a missing fixture is reported, and the caller still gets the empty
    // bytes and carries on with them.
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// A private folder removed with everything in it at the end of the test.
class TempDir : public packagetest::TempDir {
public:
    TempDir() : packagetest::TempDir(L"lectra-xda-") {}
};

// Settings of a test container: work folders below the test's folder, the
// resource folder "resources/" in it.
struct Options {
    uint8_t tableFlags = 3;
    bool noWorkFolder = false;
    bool flat = false;
};

inline ContainerPtr MakeContainer(const TempDir& dir, Options options = {})
{
    // The settings hold bare pointers into these two strings, so both have to be named locals that
    // outlive the create call.
    const std::wstring base = dir.WFile("work");
    const std::wstring resources = dir.WFile("resources");
    __XDA_SETTINGS settings = {base.c_str(), resources.c_str(), options.tableFlags,
                               static_cast<uint8_t>(options.noWorkFolder ? 1 : 0),
                               static_cast<uint8_t>(options.flat ? 1 : 0)};
    // Starts as null, so a create call that fails without setting it leads to a null container,
    // which the test sees after the reported failure.
    druxns::IEosContainer* made = nullptr;
    EXPECT_EQ(0, CreateXDAContainer(1, &settings, &made));
    return ContainerPtr(made);
}

inline __XDA_ECSITEM Code(uint8_t code, const __XDA_KEYRECORD* key = nullptr)
{
    return __XDA_ECSITEM{code, key};
}

// The whole content of an entry (or the code the read answered).
struct ReadResult {
    // Starts at -1 so that a result nobody filled in cannot pass for the success code 0.
    int rc = -1;
    std::string text;
};

// Reads in two calls: the first passes no buffer and learns the size, the second fetches the
// content. If the first fails, its code is returned with an empty text. The same revision and
// request go to both calls, so the size belongs to the content that is fetched.
inline ReadResult ReadAll(druxns::IEosContainer* c, const wchar_t* name, int revision = 0,
                          __XDA_ECSITEM* request = nullptr)
{
    ReadResult result;
    int64_t size = 0;
    result.rc = c->ReadEntry(name, nullptr, &size, revision, request);
    if (result.rc != 0)
        return result;
    // The spare byte gives the read a real buffer even when the entry is empty. The length passed
    // on does not count it, and the resize below drops it.
    std::string buffer(static_cast<size_t>(size) + 1, '\0');
    int64_t length = size;
    result.rc = c->ReadEntry(name, &buffer[0], &length, revision, request);
    buffer.resize(static_cast<size_t>(length));
    result.text = buffer;
    return result;
}

inline int AddText(druxns::IEosContainer* c, const wchar_t* name, const std::string& text,
                   std::vector<__XDA_ECSITEM> codes = {}, bool tail = false)
{
    // An empty code list is passed as a null pointer with count 0, not as a pointer to nothing.
    return c->AddEntryFromBuffer(name, text.data(), static_cast<int64_t>(text.size()),
                                 codes.empty() ? nullptr : codes.data(), static_cast<int>(codes.size()),
                                 tail);
}

// Unpacks a zlib stream in pieces of up to 4096 bytes; 10000 bytes of content come out as 4096,
// 4096 and 1808. A stream that is damaged or cut short ends the loop with a status other than
// Z_STREAM_END and gives the marker text, so a comparison with the expected content fails visibly.
inline std::string Inflate(const std::string& stored)
{
    std::string out;
    z_stream z;
    // zlib reads the allocator fields during inflateInit; zeroed, they select its default
    // allocator.
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    z.avail_in = static_cast<uInt>(stored.size());
    char chunk[4096];
    int zr;
    do {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        zr = inflate(&z, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so the difference is what it produced in this
        // round.
        out.append(chunk, sizeof chunk - z.avail_out);
    } while (zr == Z_OK);
    inflateEnd(&z);
    return zr == Z_STREAM_END ? out : std::string("<inflate failed>");
}

inline std::string Deflate(const std::string& plain)
{
    // The size goes in as the room available and comes back as the bytes written, which is why the
    // string is cut down afterwards.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
              reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 9);
    out.resize(size);
    return out;
}

// ---- A small reader of saved packages (for checking what was written) ----

inline uint64_t LE(const Bytes& b, size_t at, int width)
{
    uint64_t v = 0;
    // Runs from the highest byte down: bytes 34 12 with width 2 give 0x1234. Reading through at()
    // makes a package that is too short throw instead of yielding stray bytes.
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + static_cast<size_t>(i));
    return v;
}

// One record of an entry table. The block is the position in the chain, counted from 0, and the
// name stays empty when the block's name table lacks the record's key.
struct TableRecord {
    int block;
    std::string name;
    int kind;
    bool tail;
    uint64_t offset;
};

struct PackageView {
    int version = 0;
    int width = 0;
    uint32_t count = 0;
    uint64_t first = 0;
    std::vector<uint64_t> blocks;  // X of each block in chain order
    std::vector<TableRecord> records;
};

// The range is not checked here; at + length must lie within the bytes.
inline std::string InflateBytes(const Bytes& b, size_t at, size_t length)
{
    return Inflate(std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length)));
}

// Follows the chain of a well-formed package and lists the entry tables.
inline PackageView ViewPackage(const Bytes& b)
{
    PackageView view;
    // The version is stored high byte first, unlike the numbers read through LE: bytes 1 and 2
    // give 258.
    view.version = b.at(14) * 256 + b.at(15);
    view.count = static_cast<uint32_t>(LE(b, 16, 4));
    // Size in bytes of the offsets in the file; a zero in the header stands for 4. The field
    // positions and the record size below depend on it.
    view.width = b.at(21) ? b.at(21) : 4;
    const int w = view.width;
    view.first = LE(b, 22, w);
    uint64_t x = view.first;
    // Stops at a zero link or after the announced number of blocks, so a chain that loops back on
    // itself still ends.
    for (uint32_t index = 0; index < view.count && x; ++index) {
        view.blocks.push_back(x);
        // Positions are relative to the block start x. With 4-byte offsets the flags are at x +
        // 16, the name table's length at x + 33 and the names at x + 37.
        const uint64_t tableLength = LE(b, x + 4, 4);
        const int flags = b.at(x + 8 + 2 * w) & 3;
        const uint64_t nameLength = LE(b, x + 25 + 2 * w, 4);
        const size_t nameStart = x + 29 + 2 * w;
        std::string names = (flags & 1) ? InflateBytes(b, nameStart, nameLength)
                                        : std::string(b.begin() + static_cast<long>(nameStart),
                                                      b.begin() + static_cast<long>(nameStart + nameLength));
        const size_t entryStart = nameStart + nameLength;
        // The table length counts from x, so the entry records fill what the names leave. With
        // 4-byte offsets, a table of 200 and names of 60 bytes, the names end at x + 97 and 103
        // bytes remain.
        const size_t entryLength = x + tableLength - entryStart;
        std::string entries = (flags & 2) ? InflateBytes(b, entryStart, entryLength)
                                          : std::string(b.begin() + static_cast<long>(entryStart),
                                                        b.begin() + static_cast<long>(entryStart + entryLength));
        // The name table is a 4-byte count followed by pairs of a 16-byte key and a
        // zero-terminated name. The key may itself contain zeros, so it is cut by length, and the
        // search for the terminator starts after it.
        std::vector<std::pair<std::string, std::string>> keyed;
        const Bytes n(names.begin(), names.end());
        const int32_t count = static_cast<int32_t>(LE(n, 0, 4));
        size_t pos = 4;
        for (int32_t i = 0; i < count; ++i) {
            std::string key = names.substr(pos, 16);
            pos += 16;
            const size_t nul = names.find('\0', pos);
            keyed.emplace_back(key, names.substr(pos, nul - pos));
            pos = nul + 1;
        }
        // One byte of kind and tail bit, the offset, then the 16-byte key: 21 bytes with 4-byte
        // offsets, 25 with 8-byte ones.
        const size_t recordSize = static_cast<size_t>(17 + w);
        const Bytes e(entries.begin(), entries.end());
        for (size_t at = 0; at + recordSize <= e.size(); at += recordSize) {
            const int kind = e[at] & 15;
            // Kind 15 ends the list; whatever follows it in the table is not read as records.
            if (kind == 15)
                break;
            const std::string key = entries.substr(at + 1 + w, 16);
            std::string name;
            for (auto& k : keyed)
                if (k.first == key) {
                    name = k.second;
                    break;
                }
            view.records.push_back({static_cast<int>(index), name, kind, (e[at] & 0x10) != 0,
                                    LE(e, at + 1, w)});
        }
        // The link to the next block is the second of the two offsets that start at x + 8.
        x = LE(b, x + 8 + w, w);
    }
    return view;
}

}  // namespace xdatest
