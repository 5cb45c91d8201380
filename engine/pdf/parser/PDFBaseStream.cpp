/*
 * Keeps what the concrete byte sources share: the link to the stream they were made from and the
 * optional RC4 state. Each stream holds a reference on its parent, so the chain GetRootStream
 * climbs stays alive.
 */
#include "pdf/parser/PDFBaseStream.h"

#include "pdf/parser/PDFParser.h"

CPDFBaseStream::CPDFBaseStream(CPDFParser* document, const CDPKObjectHandle& dict,
                               CPDFBaseStream* parent)
    : m_document(document), m_dict(dict), m_parent(parent)
{
    if (m_parent)
        m_parent->AddRef();
}

CPDFBaseStream::~CPDFBaseStream()
{
    m_decryption.reset();
    if (m_parent)
        m_parent->Release();
}

CPDFBaseStream* CPDFBaseStream::GetRootStream()
{
    CPDFBaseStream* stream = this;
    while (stream->m_parent)
        stream = stream->m_parent;
    return stream;
}

int32_t CPDFBaseStream::SetDecryption(const uint8_t* key, int32_t number, int32_t generation,
                                      int32_t keyBits)
{
    // An earlier state is dropped too, so reading cannot decrypt twice. Without a document RC4 is
    // attached.
    if (m_document && m_document->GetEncryptVersion() > 2.1) {
        m_decryption.reset();
        return 0;
    }
    m_decryption = std::make_unique<CPDFRC4State>();
    m_decryption->InitForObject(key, number, generation, keyBits);
    return 1;
}
