#include "pdf/parser/OLStream.h"

#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLWrite.h"

#include <cstring>
#include <vector>

CDPKObjectHandle COLStream::Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, const CDPKObjectHandle& dict,
                                   ICommonStream* fileStream, int32_t start, int32_t length)
{
    COLStream* stream = new COLStream(parser, indirect, number, generation);
    stream->m_dict = dict;
    stream->m_fileStream = fileStream;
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

COLStream::~COLStream()
{
    if (m_source)
        m_source->Release();
    if (m_fileStream)
        m_fileStream->Release();
}

void COLStream::Visit(IOLVisitor* visitor)
{
    if (m_dict.GetKind() != kOLKindNone)
        VisitHandle(visitor, m_dict);
}

ICommonStream* COLStream::GetDecodedStream()
{
    if (m_source) {
        m_source->AddRef();
        return m_source;
    }
    return nullptr;
}

int32_t COLStream::SetKey(const uint8_t* key, int32_t keyBits)
{
    if (!key || keyBits > 128 || keyBits < 0) {
        m_ownKey = 0;
        m_keyLength = 0;
        return 0;
    }
    m_ownKey = 1;
    m_keyLength = keyBits / 8;
    std::memcpy(m_key, key, static_cast<size_t>(m_keyLength));
    return 1;
}

int32_t COLStream::Write(IDPKCBFileOP* file)
{
    int32_t total = 0;
    if (m_dict.GetKind() != kOLKindNone)
        total += WriteValue(m_dict, file);
    ICommonStream* data = GetDecodedStream();
    if (!data)
        return total;
    total += OLWriteText(file, "stream\n");
    data->Reset();
    std::vector<uint8_t> chunk(10240);
    for (;;) {
        int32_t count = 0;
        data->Read(chunk.data(), static_cast<int32_t>(chunk.size()), &count);
        if (count <= 0)
            break;
        total += OLWriteBytes(file, chunk.data(), static_cast<size_t>(count));
    }
    total += OLWriteText(file, "\nendstream\r");
    data->Release();
    return total;
}
