#include "pdf/parser/PDFParser.h"

#include "pdf/parser/OLNameTable.h"

CPDFParser::CPDFParser() : m_names(COLNameTable::Create()) {}

CPDFParser::~CPDFParser()
{
    // Objects go before the table whose names their dictionaries use.
    m_objects.clear();
    if (m_names)
        m_names->Release();
}

CDPKObjectHandle CPDFParser::GetObject(int32_t number, int32_t generation)
{
    auto it = m_objects.find(number);
    if (it == m_objects.end() || it->second.first != generation)
        return CDPKObjectHandle::Null();
    return it->second.second;
}

void CPDFParser::CacheObject(int32_t number, int32_t generation, const CDPKObjectHandle& object)
{
    m_objects[number] = {generation, object};
}

void CPDFParser::DecryptString(COLString*, const uint8_t*, int32_t, int32_t) {}
