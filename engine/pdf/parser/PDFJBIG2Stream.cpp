#include "pdf/parser/PDFJBIG2Stream.h"

#include "pdf/parser/OLStream.h"

#include "filter/Header/Filter.h"

#include <cstring>

namespace {

// A globals stream can name a JBIG2 filter with globals of its own; those
// are not followed, so a stream that names itself cannot recurse.
thread_local int32_t g_readingGlobals = 0;

}  // namespace

CPDFJBIG2Stream::CPDFJBIG2Stream(ICommonStream* source, const CDPKObjectHandle& globals)
    : CPDFFilterStream(source, kCommonStreamJBIG2, kFilterJBIG2Decode), m_globals(globals)
{
}

bool CPDFJBIG2Stream::PrepareParams()
{
    m_record.clear();
    if (m_globals.GetKind() != kOLKindStream + 1 || !m_globals.GetObject() || g_readingGlobals > 0)
        return true;
    ++g_readingGlobals;
    ICommonStream* data = static_cast<COLStream*>(m_globals.GetObject())->GetDecodedStream();
    --g_readingGlobals;
    if (!data)
        return true;
    // The decoded globals are read to their end: a compressed globals stream
    // decodes to more bytes than it stores.
    std::vector<uint8_t> bytes;
    ++g_readingGlobals;
    data->Reset();
    ReadToEnd(data, size_t(kMaxGlobalsSize), &bytes);
    data->Close();
    --g_readingGlobals;
    data->Release();
    if (bytes.empty())
        return true;
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    m_record.resize(sizeof count + bytes.size());
    std::memcpy(m_record.data(), &count, sizeof count);
    std::memcpy(m_record.data() + sizeof count, bytes.data(), bytes.size());
    return true;
}
