/*
 * Keeps a stream's dictionary together with one of three data sources and gives access to the
 * data, decoded or as stored. GetDecodedStream picks the source in a fixed order: the in-memory
 * stream, then created bytes, then a range of the file with a filter chain on top. Write handles
 * created bytes by itself and takes the other two through GetDecodedStream, reading from the base
 * of what it gets. References taken on the source and file streams last until the destructor.
 */
#include "pdf/parser/OLStream.h"

#include "pdf/parser/CommonStream.h"
#include "pdf/parser/NewCreatedStream.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLWrite.h"
#include "pdf/parser/PDFBaseStream.h"
#include "pdf/parser/PDFFilterStream.h"
#include "pdf/parser/PDFMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

COLStream::COLStream(CPDFParser* parser, bool indirect, int32_t number, int32_t generation)
    : COLObject(parser, indirect, number, generation)
{
}

CDPKObjectHandle COLStream::Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, const CDPKObjectHandle& dict,
                                   ICommonStream* fileStream, int32_t start, int32_t length)
{
    COLStream* stream = new COLStream(parser, indirect, number, generation);
    stream->m_dict = dict;
    stream->m_fileStream = fileStream;
    // Balanced by the Release in the destructor.
    if (fileStream)
        fileStream->AddRef();
    stream->m_start = start;
    stream->m_length = length;
    return CDPKObjectHandle(stream);
}

CDPKObjectHandle COLStream::CreateFromData(CPDFParser* parser, bool indirect, int32_t number,
                                           int32_t generation, ICommonStream* source)
{
    COLStream* stream = new COLStream(parser, indirect, number, generation);
    stream->m_source = source;
    if (source) {
        source->AddRef();
        stream->m_dict = source->GetDict();
    }
    return CDPKObjectHandle(stream);
}

CDPKObjectHandle COLStream::CreateFromCreated(CPDFParser* parser, bool indirect, int32_t number,
                                              int32_t generation, std::unique_ptr<CNewCreatedStream> created)
{
    COLStream* stream = new COLStream(parser, indirect, number, generation);
    // The dictionary has to be fetched before the move below, which leaves created empty.
    if (created)
        stream->m_dict = created->GetDict();
    stream->m_created = std::move(created);
    return CDPKObjectHandle(stream);
}

COLStream::~COLStream()
{
    if (m_source)
        m_source->Release();
    if (m_fileStream)
        m_fileStream->Release();
}

void COLStream::Visit(IOLVisitor* visitor)
{
    // References can sit only in the dictionary; the data is not searched.
    if (m_dict.GetKind() != kOLKindNone)
        VisitHandle(visitor, m_dict);
}

ICommonStream* COLStream::GetDecodedStream()
{
    if (m_source) {
        // This reference is the caller's, so every path that returns a stream can be ended with
        // the same Release.
        m_source->AddRef();
        return m_source;
    }
    if (m_created) {
        const uint8_t* data = m_created->GetData();
        // The bytes are copied, so the returned stream does not depend on this object staying
        // alive.
        std::vector<uint8_t> bytes(data, data + m_created->GetLength());
        auto* memory = new CPDFMemoryStream(std::move(bytes), m_dict);
        memory->AddRef();
        return memory;
    }
    // The cast gives null both for a missing file stream and for one of another type, so one test
    // covers the two.
    auto* file = dynamic_cast<CPDFBaseStream*>(m_fileStream);
    if (!file)
        return nullptr;
    CPDFBaseStream* range = file->MakeSubStream(m_start, m_length, m_dict);
    if (!range)
        return nullptr;
    // This local reference keeps the range alive while the chain is built and the key is set; it
    // is given back below whether or not a chain came out.
    range->AddRef();
    range->SetDocument(GetDocument());
    ICommonStream* chain = CPDFFilterStream::BuildChain(range, m_dict, GetObjectNumber(), GetGeneration(), false);
    if (chain) {
        chain->AddRef();
        // The key length is stored in bytes and passed on in bits, so 16 bytes become 128.
        if (m_ownKey)
            range->SetDecryption(m_key, GetObjectNumber(), GetGeneration(), m_keyLength * 8);
    }
    range->Release();
    return chain;
}

int32_t COLStream::SetKey(const uint8_t* key, int32_t keyBits)
{
    // 128 bits is the limit because m_key has room for 16 bytes.
    if (!key || keyBits > 128 || keyBits < 0) {
        m_ownKey = 0;
        m_keyLength = 0;
        return 0;
    }
    m_ownKey = 1;
    // 40 bits give 5 bytes; bits beyond a whole byte are dropped by the division.
    m_keyLength = keyBits / 8;
    std::memcpy(m_key, key, static_cast<size_t>(m_keyLength));
    return 1;
}

int32_t COLStream::Write(IDPKCBFileOP* file)
{
    int32_t total = 0;
    if (m_created) {
        auto* dict = m_dict.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(m_dict.GetObject()) : nullptr;
        const CDPKObjectHandle filter = dict ? dict->Get("Filter") : CDPKObjectHandle::Null();
        const uint8_t* bytes = m_created->GetData();
        int32_t length = m_created->GetLength();
        // The written bytes are deflated; the created data stays as it is.
        std::vector<uint8_t> deflated;
        // The kind is tested before the name is read, and Deflate runs only for a filter that is
        // the single name FlateDecode; an array of filters leaves the bytes as they are.
        if (filter.IsName() && std::strcmp(filter.GetName(), "FlateDecode") == 0 && m_created->Deflate(&deflated)) {
            // From here bytes points into deflated, which therefore has to live until the data is
            // written.
            bytes = deflated.data();
            length = static_cast<int32_t>(deflated.size());
        }
        // Length must be set before the dictionary is written, as its text precedes the data. The
        // change stays in the dictionary afterwards.
        if (dict)
            dict->Set("Length", CDPKObjectHandle::Integer(length));
        total += WriteValue(m_dict, file);
        total += OLWriteText(file, "stream\n");
        if (length > 0)
            total += OLWriteBytes(file, bytes, static_cast<size_t>(length));
        total += OLWriteText(file, "\nendstream\r");
        return total;
    }
    if (m_dict.GetKind() != kOLKindNone)
        total += WriteValue(m_dict, file);
    ICommonStream* data = GetDecodedStream();
    if (!data)
        return total;
    // The data as stored: the raw range at the bottom of the chain.
    ICommonStream* raw = data->GetBaseStream();
    total += OLWriteText(file, "stream\n");
    // An in-memory source is shared and may have been read before, so reading starts over.
    raw->Reset();
    int32_t remaining = raw->GetLength();
    std::vector<uint8_t> chunk(10240);
    // Data of 25000 bytes goes out in pieces of 10240, 10240 and 4520.
    while (remaining > 0) {
        int32_t count = 0;
        raw->Read(chunk.data(), std::min(remaining, static_cast<int32_t>(chunk.size())), &count);
        // A read that yields nothing ends the loop, which otherwise would never finish when the
        // data is shorter than its stated length.
        if (count <= 0)
            break;
        total += OLWriteBytes(file, chunk.data(), static_cast<size_t>(count));
        remaining -= count;
    }
    raw->Close();
    total += OLWriteText(file, "\nendstream\r");
    // Gives back the reference from GetDecodedStream; raw was reached through data and is not used
    // after this.
    data->Release();
    return total;
}
