/*
 * Turns a binary document into SAX events by letting the codec decode into an event writer bound
 * to the caller's handlers. Each constructor gives the codec its schema in a different way, and
 * the codec then serves every parse. The buffer entry wraps its bytes in a memory stream, the
 * engine stream entry wraps its stream in an adapter, and both end in ParseSXCStream; files go to
 * the codec by path.
 */
#include "package/sxc/SXCSAXReader.h"

#include "foundation/EosStream.h"
#include "package/sxc/SXCCodec.h"
#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCWriter.h"

#include <memory>

namespace {

// A needed object is missing or could not be made.
constexpr int kNoObject = 8;

// Decodes into SAX events for the handlers: 0 success, 1 failure (no codec,
// a refused stream or anything thrown on the way).
template <typename Decode>
int Replay(CSXCCodec* codec, CEosXMLSAXContentHandler* content, CEosXMLSAXErrorHandler* error,
           Decode decode)
{
    if (!codec)
        return 1;
    try {
        // The writer lives for one call and takes the handlers as they are now, so a handler set
        // later counts from the next parse.
        CSAXEventXMLWriter writer;
        writer.SetContentHandler(content);
        writer.SetErrorHandler(error);
        return decode(writer) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

}  // namespace

CSXCSAXReader::CSXCSAXReader(const wchar_t* schemaPath)
{
    // If loading throws, the reader's destructor does not run, because construction never
    // finished; the unique_ptr frees the codec instead.
    auto codec = std::make_unique<CSXCCodec>();
    codec->LoadSchema(schemaPath);
    m_codec = codec.release();
}

CSXCSAXReader::CSXCSAXReader(CSXCLibStream* schemaStream)
{
    auto codec = std::make_unique<CSXCCodec>();
    codec->LoadSchemaStream(schemaStream);
    m_codec = codec.release();
}

CSXCSAXReader::CSXCSAXReader(const uint8_t identifier[16])
{
    auto codec = std::make_unique<CSXCCodec>();
    codec->AttachSchema(identifier);
    m_codec = codec.release();
}

CSXCSAXReader::CSXCSAXReader(const CSXCSchema& schema)
{
    auto codec = std::make_unique<CSXCCodec>();
    codec->UseSchema(schema);
    m_codec = codec.release();
}

CSXCSAXReader::~CSXCSAXReader()
{
    delete m_codec;
}

CSXCSchema* CSXCSAXReader::GetSchema() const
{
    return m_codec ? m_codec->GetSchema() : nullptr;
}

int CSXCSAXReader::ParseFile(const CUnicodeString& path)
{
    return Replay(m_codec, m_content, m_error,
                  [&](CSAXEventXMLWriter& writer) { return m_codec->DecompressFile(path.GetBuffer(), &writer); });
}

int CSXCSAXReader::ParseSXCStream(CSXCLibStream* stream)
{
    return Replay(m_codec, m_content, m_error,
                  [&](CSAXEventXMLWriter& writer) { return m_codec->Decompress(stream, &writer); });
}

int CSXCSAXReader::ParseStream(IEosStream* stream)
{
    if (!stream)
        return kEosBadArgument;
    // The adapter lives on the stack and does not own the stream, which stays with the caller
    // after the parse.
    CEosStream2SXCLibStream adapter(stream);
    return ParseSXCStream(&adapter);
}

int CSXCSAXReader::ParseBuffer(const uint8_t* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return kEosBadArgument;
    IEosStream* memory = nullptr;
    EosMemoryStreamParam param{const_cast<uint8_t*>(bytes), length, length};
    const int made = CreateEosStream(&memory, kEosKindMemory, &param, kEosModeNone);
    if (made != kEosOK)
        return EosSiteCode(made, kSXCReaderStreamFailed);
    // A creation that reports success but yields no stream is still answered with a failure code.
    if (!memory)
        return kNoObject;
    int rc = memory->Open(kEosModeRead);
    if (rc != kEosOK) {
        ReleaseEosStream(&memory);
        return EosSiteCode(rc, kSXCReaderOpenFailed);
    }
    // The result is held in rc so that the memory stream is released whether or not the parse
    // succeeded.
    rc = EosSiteCode(ParseStream(memory), kSXCReaderParseFailed);
    ReleaseEosStream(&memory);
    return rc;
}
