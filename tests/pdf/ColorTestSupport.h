// What the colour, function and colour-map tests share: a document whose
// objects are parsed from text, with streams over in-memory data so that
// their decoded data is the bytes given.
#pragma once

#include "PDFTestSupport.h"

#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFParser.h"

#include <string>

namespace colortest {

class Book {
public:
    // One object parsed from text; references resolve through the book.
    CDPKObjectHandle Parse(const std::string& text)
    {
        pdftest::ParserOver p(text, &m_document, m_document.GetNameTable());
        return p.Next();
    }
    // A direct stream with the dictionary (text) over the data.
    CDPKObjectHandle Stream(const std::string& dictText, const std::string& data)
    {
        auto* source = pdftest::CMemoryStream::Make(data, Parse(dictText));
        CDPKObjectHandle stream = COLStream::CreateFromData(&m_document, false, 0, 0, source);
        source->Release();
        return stream;
    }
    // Keeps an object as (number, 0), so that "number 0 R" reaches it.
    void Define(int32_t number, const CDPKObjectHandle& object)
    {
        m_document.CacheObject(number, 0, object);
    }
    // The object kept as (number, 0).
    CDPKObjectHandle Object(int32_t number) { return m_document.GetObject(number, 0); }
    CPDFParser* Document() { return &m_document; }

private:
    CPDFParser m_document;
};

}  // namespace colortest
