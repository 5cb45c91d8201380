// Opens arbitrary bytes as an XDA package and reads every entry: fully
// decoded, as stored bytes and through a handed-out stream; walks the
// directory tree, verifies the check bytes and opens the first revision.
// Then the package, opened from a memory stream, gets an entry added (and
// one removed), is saved into that stream in full or incrementally, and is
// read again from the saved bytes. Every input gets a fresh container that
// keeps everything in memory, so that nothing one input leaves behind
// changes how the next one runs, and nothing is written to disk.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EosMemoryStream.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "package/xda/XDANode.h"

namespace {

const uint8_t kKeyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const __XDA_KEYRECORD kKey = {kKeyBytes, 16, L"AES-128-CTR"};

// A container without a work folder; the resource folder holds nothing (a
// path that cannot be a folder), so binary-XML schemas are never found.
std::unique_ptr<druxns::IEosContainer> NewContainer(uint8_t options)
{
    __XDA_SETTINGS settings = {L"", L"/dev/null/resources/", static_cast<uint8_t>(options & 3), 1,
                               static_cast<uint8_t>((options >> 2) & 1)};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || !made)
        std::abort();
    return std::unique_ptr<druxns::IEosContainer>(made);
}

void ReadEverything(druxns::IEosContainer* c, int revision)
{
    std::vector<CUnicodeString> names;
    c->ListEntries(L"/", names);
    std::vector<uint8_t> buffer(1 << 16);
    for (size_t i = 0; i < names.size() && i < 64; ++i) {
        const wchar_t* name = names[i].GetBuffer();
        __XDA_ECSITEM decode = {255, &kKey};
        int64_t size = 0;
        if (c->ReadEntry(name, nullptr, &size, revision, &decode) == 0) {
            int64_t length = static_cast<int64_t>(buffer.size());
            c->ReadEntry(name, buffer.data(), &length, revision, &decode);
        }
        __XDA_ECSITEM stored = {0, nullptr};
        int64_t length = static_cast<int64_t>(buffer.size());
        c->ReadEntry(name, buffer.data(), &length, revision, &stored);
        IEosStream* stream = nullptr;
        __XDA_ECSITEM first = {2, &kKey};
        if (c->OpenEntryStream(name, &stream, revision, &first, false) == 0 &&
            stream->Open(kEosModeRead) == kEosOK) {
            int64_t total = 0;
            int64_t got = 0;
            while (total < (int64_t{1} << 20) &&
                   stream->Read(buffer.data(), static_cast<int64_t>(buffer.size()), &got) == kEosOK &&
                   got > 0)
                total += got;
            stream->Close();
        }
        int64_t offset = 0;
        c->GetEntryLocation(name, &offset, &size);
        c->IsEntryMarked(name);
        __XDA_NODEINFO info;
        c->GetEntryInfo(&info, name, revision);
    }
    if (IEosNode* root = c->FindNode(L"/"))
        for (IEosNode* child = root->FirstChild(); child; child = root->NextChild())
            c->GetEntryType(child->GetName());
    c->VerifyEntries(true);
    c->CloseEntryStreams(L"*");
}

// The package opened from a memory stream, changed, saved into that stream
// and read again from the saved bytes.
void SaveInMemory(druxns::IEosContainer* c, const std::vector<uint8_t>& bytes, uint8_t options)
{
    CEosDynamicMemoryStream stream;
    if (stream.Open(kEosModeWrite) != kEosOK ||
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size())) != kEosOK)
        std::abort();
    stream.Close();
    if (c->OpenStream(&stream, false) != 0)
        return;
    if (options & 8) {
        std::vector<CUnicodeString> names;
        c->ListEntries(L"/", names);
        if (!names.empty())
            c->RemoveEntry(names.front().GetBuffer());
    }
    // Stored, deflated, or deflated and encrypted.
    const __XDA_ECSITEM codes[] = {{2, nullptr}, {128, &kKey}};
    const int codeCount = (options >> 4) % 3;
    const int64_t length = static_cast<int64_t>(bytes.size() < 300 ? bytes.size() : 300);
    c->AddEntryFromBuffer(L"/fuzz/added", bytes.data(), length, codes, codeCount, false);
    const int saved = c->Save((options >> 6) & 1, (options >> 7) & 1);
    c->Close();  // the stream stays ours
    if (saved != 0 || stream.Open(kEosModeRead) != kEosOK)
        return;
    std::vector<uint8_t> copy(static_cast<size_t>(stream.GetLength()));
    int64_t got = 0;
    if (!copy.empty() && stream.Read(copy.data(), static_cast<int64_t>(copy.size()), &got) == kEosOK &&
        got == static_cast<int64_t>(copy.size()) &&
        c->OpenBuffer(copy.data(), static_cast<int64_t>(copy.size()), 0) == 0)
        ReadEverything(c, 0);
    stream.Close();
    c->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The last byte also chooses: bits 0 and 1 the table flags, bit 2 the
    // flat mode, bit 3 a removal, bits 4 and 5 the added entry's codes,
    // bit 6 an incremental save and bit 7 a merge.
    const uint8_t options = data[size - 1];
    std::unique_ptr<druxns::IEosContainer> c = NewContainer(options);
    std::vector<uint8_t> bytes(data, data + size);
    if (c->OpenBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), 0) == 0) {
        ReadEverything(c.get(), 0);
        ReadEverything(c.get(), 1);
        if (c->GetBlockCount() > 1 && c->OpenBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), 1) == 0)
            ReadEverything(c.get(), 0);
        c->Close();
        SaveInMemory(c.get(), bytes, options);
    }
    c->Close();
    return 0;
}
