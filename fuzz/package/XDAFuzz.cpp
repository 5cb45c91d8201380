// Opens arbitrary bytes as an XDA package and reads every entry: fully
// decoded, as stored bytes and through a handed-out stream; walks the
// directory tree, verifies the check bytes, opens the first revision, and
// for some inputs rewrites the package into a file and reads that again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "package/xda/XDANode.h"

namespace {

const uint8_t kKeyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const __XDA_KEYRECORD kKey = {kKeyBytes, 16, L"AES-128-CTR"};

// One private folder for the whole run, removed at exit.
std::wstring& Scratch()
{
    static std::wstring folder;
    return folder;
}

void RemoveScratch()
{
    if (!Scratch().empty())
        EosRemoveDirTree(Scratch().c_str());
}

// A container with a work folder, and one that keeps everything in memory.
druxns::IEosContainer* Container(bool inMemory)
{
    static druxns::IEosContainer* containers[2] = {};
    if (!containers[0]) {
        wchar_t made[1024];
        if (EosCreatePrivateTempDirectory(1024, made, L"/tmp", L"lectra-xdafuzz-") <= 0)
            std::abort();
        Scratch() = made;
        std::atexit(RemoveScratch);
        const std::wstring resources = Scratch() + L"/resources/";
        for (int i = 0; i < 2; ++i) {
            __XDA_SETTINGS settings = {Scratch().c_str(), resources.c_str(), 3, static_cast<uint8_t>(i), 0};
            if (CreateXDAContainer(1, &settings, &containers[i]) != 0)
                std::abort();
        }
    }
    return containers[inMemory ? 1 : 0];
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    druxns::IEosContainer* c = Container((data[size - 1] & 1) != 0);
    std::vector<uint8_t> bytes(data, data + size);
    if (c->OpenBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), 0) == 0) {
        ReadEverything(c, 0);
        ReadEverything(c, 1);
        if (c->GetBlockCount() > 1 && c->OpenBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), 1) == 0)
            ReadEverything(c, 0);
        // A rewrite and an incremental copy of what could be read.
        if (c->OpenBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), 0) == 0) {
            const std::wstring copy = Scratch() + L"/copy.xda";
            if (c->SaveAs(copy.c_str(), bytes[0] & 1, bytes[0] & 2) == 0 && c->OpenFile(copy.c_str(), true) == 0)
                ReadEverything(c, 0);
        }
    }
    c->Close();
    return 0;
}
