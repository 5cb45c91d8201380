/*
 * Feeds XML text to expat and turns its callbacks into content handler events. ParseBuffer wraps
 * its bytes in a memory stream for ParseStream, which parses piece by piece, while ParseFile hands
 * over the whole text at once. Character data gathers in m_pendingText until the next element
 * event, and m_skipDepth keeps the inside of a refused element from the handler. An exception
 * caught in a callback sets m_failed, which the parse methods check beside expat's own status.
 */
#include "package/xml/SAXReader.h"

#include "foundation/CodePage.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLText.h"

#include <cstring>
#include <expat.h>
#include <new>

namespace {

constexpr int kPieceSize = 65536;

XML_Parser ParserOf(void* p) { return static_cast<XML_Parser>(p); }

// A name without its namespace prefix (everything up to the first ':').
const char* LocalName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

}  // namespace

// The expat callbacks. A handler's exception never unwinds through the
// parser's C frames: it is caught here and the parse is stopped as failed.
struct CExpatSAXReader::Callbacks {
    static void StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* reader = static_cast<CExpatSAXReader*>(data);
        try {
            reader->OnStartElement(name, attributes);
        } catch (...) {
            reader->Fail();
        }
    }
    static void EndElement(void* data, const XML_Char* name) {
        auto* reader = static_cast<CExpatSAXReader*>(data);
        try {
            reader->OnEndElement(name);
        } catch (...) {
            reader->Fail();
        }
    }
    static void CharacterData(void* data, const XML_Char* text, int length) {
        auto* reader = static_cast<CExpatSAXReader*>(data);
        try {
            reader->OnCharacters(text, length);
        } catch (...) {
            reader->Fail();
        }
    }
};

CExpatSAXReader::CExpatSAXReader() : m_parser(XML_ParserCreate(nullptr)) {
    if (!m_parser) return;
    // Expat hands this pointer back to the callbacks, so the reader must stay at one address while
    // its parser lives.
    XML_SetUserData(ParserOf(m_parser), this);
    XML_SetElementHandler(ParserOf(m_parser), Callbacks::StartElement, Callbacks::EndElement);
    XML_SetCharacterDataHandler(ParserOf(m_parser), Callbacks::CharacterData);
}

CExpatSAXReader::~CExpatSAXReader() {
    if (m_parser) XML_ParserFree(ParserOf(m_parser));
}

void CExpatSAXReader::Fail() {
    m_failed = true;
    // XML_FALSE aborts for good instead of suspending. Expat may still make a callback after this,
    // such as the end event of an empty element.
    if (m_parser) XML_StopParser(ParserOf(m_parser), XML_FALSE);
}

// Expat may split one run of text over several callbacks: "a&amp;b" can come as "a", "&" and "b",
// yet the handler gets "a&b" in one call.
void CExpatSAXReader::DeliverPendingText() {
    if (m_pendingText.empty()) return;
    std::wstring text;
    // Emptied before the handler runs, so text is not delivered twice if Characters throws; the
    // local keeps the pointer valid during the call.
    text.swap(m_pendingText);
    XMLSAXValue value;
    value.type = XMLSAXValue::kText;
    value.text = text.c_str();
    m_content->Characters(value);
}

void CExpatSAXReader::OnStartElement(const char* name, const char** attributes) {
    if (!m_content) return;
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    DeliverPendingText();
    m_elementName = WidenUTF8(LocalName(name));
    if (m_content->StartElement(m_elementName.GetBuffer()) != 0) {
        m_elementName.Empty();
        // Counts the refused element itself. For a refused <a><b/></a> the depth goes 1, 2, 1, 0,
        // so the end event of a is swallowed as well.
        m_skipDepth = 1;
        return;
    }
    // Expat passes names and values in turn, ended by a null. Attribute names keep their prefix,
    // unlike element names.
    for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
        CUnicodeString attributeName = WidenUTF8(a[0]);
        CUnicodeString attributeValue = WidenUTF8(a[1]);
        XMLSAXValue value;
        value.type = XMLSAXValue::kText;
        value.text = attributeValue.GetBuffer();
        m_content->Attribute(attributeName.GetBuffer(), value);
    }
}

void CExpatSAXReader::OnEndElement(const char* name) {
    if (!m_content) return;
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    DeliverPendingText();
    CUnicodeString local = WidenUTF8(LocalName(name));
    m_content->EndElement(local.GetBuffer());
}

void CExpatSAXReader::OnCharacters(const char* text, int length) {
    // Only text inside the refused element is dropped. In "x<r/>y" with r refused, x goes out
    // before r is offered and y with the next element event, as two calls.
    if (!m_content || length < 0 || m_skipDepth > 0) return;
    CUnicodeString piece = WidenUTF8(text, length);
    m_pendingText.append(piece.GetBuffer(), piece.GetLength());
}

int CExpatSAXReader::ParseFile(const CUnicodeString& text) {
    if (!m_parser) return 1;
    if (m_content) m_content->StartDocument();
    int result = 1;
    try {
        CUnicodeString copy(text);
        const char* bytes = copy.ToMultiByte(kCodePageLocale);
        size_t length = bytes ? std::strlen(bytes) : 0;
        // XML_Parse takes its length as an int, so a longer text, or a failed conversion, leaves
        // the result at 1.
        if (bytes && length <= static_cast<size_t>(INT32_MAX)) {
            XML_Status status = XML_Parse(ParserOf(m_parser), bytes, static_cast<int>(length), XML_TRUE);
            result = status == XML_STATUS_OK && !m_failed ? 0 : 1;
        }
    } catch (...) {
        result = 1;
    }
    // EndDocument is called even after a failed parse, so it does not tell the handler that the
    // document was accepted.
    if (m_content) {
        try {
            m_content->EndDocument();
        } catch (...) {
            result = 1;
        }
    }
    return result;
}

int CExpatSAXReader::ParseStream(IEosStream* stream) {
    if (!stream) return kEosBadArgument;
    if (!m_parser) return kEosFailure;
    try {
        if (m_content) m_content->StartDocument();
    } catch (...) {
        m_failed = true;
    }
    // If StartDocument threw, nothing is read, but EndDocument still runs and the result is
    // kEosFailure.
    bool accepted = !m_failed;
    while (accepted) {
        // The stream reads straight into expat's own buffer, which saves a copy; XML_ParseBuffer
        // must then be told how many bytes arrived.
        void* buffer = XML_GetBuffer(ParserOf(m_parser), kPieceSize);
        if (!buffer) return kSAXNoParseBuffer;
        int64_t got = 0;
        int rc = stream->Read(buffer, kPieceSize, &got);
        // Unlike a parse error, a read error leaves at once, without EndDocument.
        if (rc != kEosOK) return EosSiteCode(rc, kSAXReadFailed);
        // A short read is taken as the end, so the stream must fill each piece until its data runs
        // out. Exactly 65536 bytes take a second round, with got 0, to finish the document.
        bool final = got < kPieceSize;
        if (XML_ParseBuffer(ParserOf(m_parser), static_cast<int>(got), final) != XML_STATUS_OK || m_failed) {
            accepted = false;
        }
        if (final) break;
    }
    try {
        if (m_content) m_content->EndDocument();
    } catch (...) {
        accepted = false;
    }
    return accepted ? kEosOK : kEosFailure;
}

int CExpatSAXReader::ParseBuffer(const uint8_t* bytes, uint32_t length) {
    if (!bytes || length == 0) return kEosBadArgument;
    IEosStream* memory = nullptr;
    // The parameter record wants a mutable pointer; the stream is opened for reading only.
    EosMemoryStreamParam param{const_cast<uint8_t*>(bytes), length, length};
    if (CreateEosStream(&memory, kEosKindMemory, &param, kEosModeNone) != kEosOK || !memory) {
        return kSAXBufferStreamFailed;
    }
    int rc = memory->Open(kEosModeRead);
    if (rc != kEosOK) {
        ReleaseEosStream(&memory);
        return EosSiteCode(rc, kSAXBufferOpenFailed);
    }
    // The bytes are parsed in place through the stream, which is released only after ParseStream
    // has returned.
    rc = EosSiteCode(ParseStream(memory), kSAXBufferParseFailed);
    ReleaseEosStream(&memory);
    return rc;
}
