// Decodes arbitrary bytes as a binary-XML stream of a fixed schema, to XML
// text and to SAX events. The schema identifier is written into the header
// so that the decoder gets past its first check.
#include "SXCFuzzSupport.h"
#include "package/sxc/SXCCodec.h"
#include "package/sxc/SXCSchema.h"
#include "package/sxc/SXCWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

CSXCCodec* Codec()
{
    static CSXCCodec* codec = [] {
        auto* made = new CSXCCodec;
        const std::string schema = sxcfuzz::FuzzSchema();
        sxcfuzz::MemoryInput input(schema.data(), schema.size());
        made->LoadSchemaStream(input.get());
        // Small bounds keep every input quick.
        made->SetReplayLimits(1 << 15, 1 << 20);
        return made;
    }();
    return codec;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged numbers make the decoder print to the console.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CSXCCodec* codec = Codec();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first byte chooses whether the identifier is put in place.
    if (bytes.size() >= 25 && (bytes[0] & 1) == 0)
        std::memcpy(&bytes[9], codec->GetSchema()->GetIdentifier(), 16);

    {
        sxcfuzz::MemoryInput input(bytes.data(), bytes.size());
        sxcfuzz::MemoryInput output(nullptr, 0);
        CTextStreamXMLWriter writer(output.get());
        codec->Decompress(input.get(), &writer);
    }
    {
        sxcfuzz::MemoryInput input(bytes.data(), bytes.size());
        sxcfuzz::Handler handler;
        CSAXEventXMLWriter writer;
        writer.SetContentHandler(&handler);
        codec->Decompress(input.get(), &writer);
    }
    return 0;
}
