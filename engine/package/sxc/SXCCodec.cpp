/*
 * Manages the codec's schema handle, checks arguments and leaves the real work to Compress and
 * Decompress, then wraps the same calls as C functions that return 1 or 0. A schema has to be in
 * place before encoding or decoding, since both run against the handle that the schema methods
 * swap in. Codecs and byte arrays handed out by the C functions belong to the caller until given
 * back. Exceptions, such as a file stream's open error, pass through uncaught.
 */
#include "package/sxc/SXCCodec.h"

#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCSchema.h"
#include "package/sxc/SXCWriter.h"
#include "package/sxc/SXCZip.h"

#include <memory>
#include <new>

CSXCCodec::CSXCCodec()
{
    m_conversion.reserve(1024);
}

CSXCCodec::~CSXCCodec()
{
    delete m_schema;
}

bool CSXCCodec::LoadSchema(const wchar_t* path)
{
    if (!path)
        return false;
    auto schema = std::make_unique<CSXCSchema>();
    // The new handle is filled before the old one is deleted, so an exception from LoadFile leaves
    // the codec with its former schema. A plain false still replaces the handle.
    const bool loaded = schema->LoadFile(path);
    delete m_schema;
    m_schema = schema.release();
    return loaded;
}

bool CSXCCodec::LoadSchemaStream(CSXCLibStream* stream)
{
    if (!stream)
        return false;
    auto schema = std::make_unique<CSXCSchema>();
    const bool loaded = schema->LoadStream(stream);
    delete m_schema;
    m_schema = schema.release();
    return loaded;
}

bool CSXCCodec::AttachSchema(const uint8_t identifier[16])
{
    auto schema = std::make_unique<CSXCSchema>();
    const bool attached = schema->Attach(identifier);
    delete m_schema;
    m_schema = schema.release();
    return attached;
}

bool CSXCCodec::UseSchema(const CSXCSchema& schema)
{
    // Copying before the delete keeps this correct even when schema is the codec's own handle.
    auto copy = std::make_unique<CSXCSchema>(schema);
    delete m_schema;
    m_schema = copy.release();
    return m_schema->HasDefinition();
}

bool CSXCCodec::HasSchema() const
{
    return m_schema && m_schema->HasDefinition();
}

void CSXCCodec::SetReplayLimits(uint64_t nodes, uint64_t characters)
{
    m_maxNodes = nodes;
    m_maxCharacters = characters;
}

bool CSXCCodec::CompressFile(const wchar_t* xmlPath, const wchar_t* sxcPath)
{
    if (!xmlPath || !sxcPath)
        return false;
    return Compress(nullptr, 0, xmlPath, sxcPath, nullptr);
}

bool CSXCCodec::CompressBuffer(const uint8_t* xml, int64_t length, CSXCZipBuffer** out)
{
    if (!xml || length <= 0 || !out)
        return false;
    return Compress(xml, length, nullptr, nullptr, out);
}

bool CSXCCodec::DecompressFile(const wchar_t* sxcPath, CXMLWriter* writer)
{
    if (!sxcPath)
        return false;
    CFileStream stream(sxcPath, true);
    return Decompress(&stream, writer);
}

// ---- C entry points ----------------------------------------------------------------

int SXCCreateCodec(CSXCCodec** handle, const wchar_t* schemaPath)
{
    if (!handle)
        return 0;
    auto codec = std::make_unique<CSXCCodec>();
    codec->LoadSchema(schemaPath);
    *handle = codec.release();
    return 1;
}

int SXCDestroyCodec(CSXCCodec** handle)
{
    if (!handle || !*handle)
        return 0;
    delete *handle;
    *handle = nullptr;
    return 1;
}

int SXCCompressFile(CSXCCodec** handle, const wchar_t* xmlPath, const wchar_t* sxcPath)
{
    if (!handle || !*handle)
        return 0;
    return (*handle)->CompressFile(xmlPath, sxcPath) ? 1 : 0;
}

int SXCCompressBuffer(CSXCCodec** handle, const uint8_t* xml, int64_t length, uint8_t** out,
                      int64_t* outLength)
{
    if (!handle || !*handle || !out || !outLength)
        return 0;
    CSXCZipBuffer* memory = nullptr;
    if (!(*handle)->CompressBuffer(xml, length, &memory) || !memory)
        return 0;
    std::unique_ptr<CSXCZipBuffer> owner(memory);
    const int64_t size = memory->Size();
    // At least one byte is allocated, so a size of 0 still gives an array to free. A failed
    // allocation yields null instead of an exception and ends in the same return of 0 as a short
    // copy.
    uint8_t* bytes = new (std::nothrow) uint8_t[size > 0 ? size : 1];
    if (!bytes || memory->CopyOut(bytes, size) != size) {
        delete[] bytes;
        return 0;
    }
    *out = bytes;
    *outLength = size;
    return 1;
}

int SXCDecompressToXMLFile(CSXCCodec** handle, const wchar_t* sxcPath, const wchar_t* xmlPath)
{
    if (!handle || !*handle)
        return 0;
    CFileStream output(xmlPath, false);
    output.Create();
    bool decoded;
    {
        // The inner scope destroys the writer before the output is flushed, so whatever its
        // destructor still writes is flushed too.
        CTextStreamXMLWriter writer(&output);
        decoded = (*handle)->DecompressFile(sxcPath, &writer);
    }
    output.Flush();
    return decoded ? 1 : 0;
}

int SXCFreeBuffer(CSXCCodec** handle, uint8_t* buffer)
{
    delete[] buffer;
    return 1;
}
