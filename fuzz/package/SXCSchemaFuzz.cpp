// Loads arbitrary bytes as a binary schema; a schema that loads is then
// used to encode a few documents and decode what came out, so that the
// encoder and the replay meet odd content models too.
#include "SXCFuzzSupport.h"
#include "package/sxc/SXCCodec.h"
#include "package/sxc/SXCSchema.h"
#include "package/sxc/SXCWriter.h"
#include "package/sxc/SXCZip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The encoder prints its diagnostics to the console.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CSXCCodec codec;
    codec.SetReplayLimits(1 << 15, 1 << 20);
    {
        sxcfuzz::MemoryInput input(data, size);
        if (!codec.LoadSchemaStream(input.get())) {
            SXCClearSchemaCache();
            return 0;
        }
    }
    for (const std::string& xml : sxcfuzz::FuzzDocuments()) {
        CSXCZipBuffer* encoded = nullptr;
        if (!codec.CompressBuffer(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int64_t>(xml.size()),
                                  &encoded))
            continue;
        std::unique_ptr<CSXCZipBuffer> owner(encoded);
        std::vector<uint8_t> bytes(static_cast<size_t>(encoded->Size()));
        encoded->CopyOut(bytes.data(), static_cast<int64_t>(bytes.size()));
        sxcfuzz::MemoryInput input(bytes.data(), bytes.size());
        sxcfuzz::MemoryInput output(nullptr, 0);
        CTextStreamXMLWriter writer(output.get());
        codec.Decompress(input.get(), &writer);
    }
    // Every input is a new schema; the cache must not grow across runs.
    SXCClearSchemaCache();
    return 0;
}
