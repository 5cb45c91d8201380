#include "epub/xhtml/EKXMLParser.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "epub/book/EpubVocabulary.h"
#include "epub/container/EntryLoader.h"
#include "epub/xhtml/KeyOrderings.h"
#include "foundation/CodePage.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLText.h"

namespace {

// Documents are read and given to expat in pieces of this size, longer ones
// only while expat holds an unfinished token.
constexpr int64_t kPieceSize = 1024;
constexpr int64_t kMaxPieceSize = int64_t(8) << 20;

XML_Parser ParserOf(void* p)
{
    return static_cast<XML_Parser>(p);
}

// Control characters that XML refuses become spaces before expat sees them;
// NUL, tab, line feed and carriage return stay.
void Sanitise(char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if ((b >= 0x01 && b <= 0x08) || b == 0x0B || b == 0x0C || (b >= 0x0E && b <= 0x1F))
            bytes[i] = ' ';
    }
}

// Encoding names that expat does not know and the kit reads through a code
// page; compared with the ASCII letters folded.
struct LegacyEncoding {
    const wchar_t* name;
    int codePage;
};
constexpr LegacyEncoding kLegacyEncodings[] = {
    {kEKVocGb2312, kCodePageGBK},   {kEKVocGb2312Dashed, kCodePageGBK},
    {kEKVocGb18030, kCodePageGBK},  {kEKVocGb18030Dashed, kCodePageGBK},
    {kEKVocGbk, kCodePageGBK},      {kEKVocBig5, kCodePageBig5},
};

bool EqualFolded(const wchar_t* a, const wchar_t* b, bool fold)
{
    for (;; ++a, ++b) {
        const wchar_t x = fold ? FoldAscii(*a) : *a;
        const wchar_t y = fold ? FoldAscii(*b) : *b;
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// Whether the first n characters of a and b are equal.
bool EqualFoldedN(const wchar_t* a, const wchar_t* b, size_t n, bool fold)
{
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = fold ? FoldAscii(a[i]) : a[i];
        const wchar_t y = fold ? FoldAscii(b[i]) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// expat calls these; no exception ever leaves them.
struct CEKXMLParser::Callbacks {
    static void XMLCALL Start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<CEKXMLParser*>(data)->HandleStart(name, attributes);
    }
    static void XMLCALL End(void* data, const XML_Char* name)
    {
        static_cast<CEKXMLParser*>(data)->HandleEnd(name);
    }
    static void XMLCALL Text(void* data, const XML_Char* text, int length)
    {
        static_cast<CEKXMLParser*>(data)->HandleText(text, length);
    }
    static int XMLCALL UnknownEncoding(void* data, const XML_Char* name, XML_Encoding*)
    {
        return static_cast<CEKXMLParser*>(data)->HandleUnknownEncoding(name);
    }
};

CEKXMLParser::CEKXMLParser() = default;

CEKXMLParser::~CEKXMLParser()
{
    if (m_parser)
        XML_ParserFree(ParserOf(m_parser));
}

// ---- Events ------------------------------------------------------------------------

int CEKXMLParser::OnStartElement(const wchar_t*, const wchar_t* const*)
{
    return 0;
}

int CEKXMLParser::OnEndElement(const wchar_t*)
{
    return 0;
}

int CEKXMLParser::OnCharacterData(const wchar_t*, int)
{
    return 0;
}

bool CEKXMLParser::IgnoreCase()
{
    return false;
}

void CEKXMLParser::Suspend()
{
    if (m_parser)
        XML_StopParser(ParserOf(m_parser), XML_TRUE);
}

void CEKXMLParser::Stop()
{
    m_stopped = true;
    Suspend();
}

int CEKXMLParser::StopWithCodePage(int codePage)
{
    m_codePage = codePage;
    Stop();
    return 1;
}

void CEKXMLParser::HandleStart(const char* name, const char** attributes)
{
    if (m_stopped) {
        Suspend();
        return;
    }
    try {
        const CUnicodeString wideName = WidenUTF8(name);
        m_attributeText.clear();
        m_attributePointers.clear();
        for (const char** a = attributes; a && a[0]; a += 2) {
            m_attributeText.push_back(WidenUTF8(a[0]));
            m_attributeText.push_back(WidenUTF8(a[1]));
        }
        for (const CUnicodeString& text : m_attributeText)
            m_attributePointers.push_back(text.GetBuffer());
        m_attributePointers.push_back(nullptr);
        OnStartElement(wideName.GetBuffer(), m_attributePointers.data());
    } catch (...) {
        m_handlerFailed = true;
        Stop();
    }
}

void CEKXMLParser::HandleEnd(const char* name)
{
    if (m_stopped) {
        Suspend();
        return;
    }
    try {
        const CUnicodeString wideName = WidenUTF8(name);
        OnEndElement(wideName.GetBuffer());
    } catch (...) {
        m_handlerFailed = true;
        Stop();
    }
}

void CEKXMLParser::HandleText(const char* text, int length)
{
    if (m_stopped) {
        Suspend();
        return;
    }
    try {
        const CUnicodeString wide = WidenUTF8(text, length);
        if (!wide.IsEmpty())
            OnCharacterData(wide.GetBuffer(), static_cast<int>(wide.GetLength()));
    } catch (...) {
        m_handlerFailed = true;
        Stop();
    }
}

int CEKXMLParser::HandleUnknownEncoding(const char* name)
{
    // A known legacy name records its code page: expat then refuses the
    // document, and Parse reads it again converted. Any other name is
    // refused for good. expat's encoding map is never filled.
    m_codePage = 0;
    const CUnicodeString wideName = WidenUTF8(name ? name : "");
    for (const LegacyEncoding& encoding : kLegacyEncodings) {
        if (EqualFolded(wideName.GetBuffer(), encoding.name, true)) {
            m_codePage = encoding.codePage;
            break;
        }
    }
    return XML_STATUS_ERROR;
}

// ---- Parsing -----------------------------------------------------------------------

void CEKXMLParser::Prepare()
{
    m_stopped = false;
    m_handlerFailed = false;
    if (m_parser)
        XML_ParserReset(ParserOf(m_parser), nullptr);
    else
        m_parser = XML_ParserCreate(nullptr);
    if (!m_parser)
        return;
    XML_Parser parser = ParserOf(m_parser);
    XML_SetUserData(parser, this);
    XML_SetStartElementHandler(parser, Callbacks::Start);
    XML_SetEndElementHandler(parser, Callbacks::End);
    XML_SetCharacterDataHandler(parser, Callbacks::Text);
    XML_SetUnknownEncodingHandler(parser, Callbacks::UnknownEncoding, this);
}

int CEKXMLParser::Parse(IEosStream* stream)
{
    m_codePage = 0;
    if (!stream)
        return kEKXMLBadStream;
    int result = kEosOK;
    bool again = false;
    if (stream->Open(kEosModeRead) != kEosOK) {
        result = kEKXMLCannotOpen;
    } else {
        if (m_readBuffer.size() < static_cast<size_t>(kPieceSize))
            m_readBuffer.resize(kPieceSize);
        Prepare();
        if (!m_parser)
            result = kEosCannotConstruct;
        int64_t fed = 0;
        while (result == kEosOK) {
            // expat scans an unfinished token again from its start with every
            // piece; a piece as long as what expat already holds keeps that
            // work linear in the token's length (a long attribute value).
            const XML_Index position = XML_GetCurrentByteIndex(ParserOf(m_parser));
            const int64_t pending = position >= 0 ? fed - position : 0;
            const int64_t piece = std::min(std::max(kPieceSize, pending), kMaxPieceSize);
            if (static_cast<int64_t>(m_readBuffer.size()) < piece)
                m_readBuffer.resize(static_cast<size_t>(piece));
            int64_t got = 0;
            if (stream->Read(m_readBuffer.data(), piece, &got) != kEosOK) {
                result = kEKXMLReadFailed;
                break;
            }
            if (got <= 0) {
                again = HasCodePage();
                break;
            }
            // expat holds a token whole until it ends, so a document is read
            // no further than the cap of a whole read.
            fed += got;
            if (fed > kOCFMaxDocumentBytes) {
                result = kOCFEntryTooLarge;
                break;
            }
            Sanitise(m_readBuffer.data(), static_cast<size_t>(got));
            const XML_Status status =
                XML_Parse(ParserOf(m_parser), m_readBuffer.data(), static_cast<int>(got), XML_FALSE);
            if (m_handlerFailed) {
                result = kEKXMLNotWellFormed;
            } else if (HasCodePage()) {
                // Stopped for a code page, by the reader or by the encoding
                // handler: the whole document is read again.
                again = true;
                break;
            } else if (m_stopped) {
                // The reader has what it wanted; what follows does not matter.
                break;
            } else if (status == XML_STATUS_ERROR) {
                result = kEKXMLNotWellFormed;
            }
        }
    }
    if (again)
        result = EosSiteCode(ParseConverted(stream), kEKXMLSecondParse);
    // Only the ordinary piece is kept between parses.
    if (m_readBuffer.size() > static_cast<size_t>(kPieceSize)) {
        m_readBuffer.resize(kPieceSize);
        m_readBuffer.shrink_to_fit();
    }
    m_stopped = false;
    stream->Close();
    m_codePage = 0;
    return result;
}

int CEKXMLParser::ParseConverted(IEosStream* stream)
{
    int rc = stream->Rewind();
    if (rc != kEosOK)
        return EosSiteCode(rc, kEKXMLRewind);
    if (stream->GetLength() < 1)
        return kEKXMLEmptyDocument;
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    rc = ReadEntryWhole(stream, kOCFEntryDocument, &bytes, &length);
    if (rc != kEosOK)
        return EosSiteCode(rc, kEKXMLReadWhole);

    std::string utf8;
    bool converted;
    {
        // The bytes end with the loader's spare zero byte.
        const CUnicodeString wide(reinterpret_cast<const char*>(bytes), m_codePage);
        delete[] bytes;
        converted = (!wide.IsEmpty() || length == 0) &&
                    AppendUTF8(utf8, wide.GetBuffer(), wide.GetLength());
    }
    if (!converted || utf8.size() > static_cast<size_t>(INT_MAX))
        return kEKXMLNoUTF8;

    Sanitise(utf8.data(), utf8.size());
    Prepare();
    if (!m_parser)
        return kEosCannotConstruct;
    XML_SetEncoding(ParserOf(m_parser), "utf-8");
    const XML_Status status =
        XML_Parse(ParserOf(m_parser), utf8.data(), static_cast<int>(utf8.size()), XML_FALSE);
    if (m_handlerFailed)
        return kEKXMLNotWellFormed;
    if (m_stopped)
        return kEosOK;
    return status == XML_STATUS_ERROR ? int(kEKXMLNotWellFormed) : int(kEosOK);
}

// ---- Names -------------------------------------------------------------------------

bool CEKXMLParser::NamesEqual(const wchar_t* a, const wchar_t* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return EqualFolded(a, b, IgnoreCase());
}

bool CEKXMLParser::NameEndsWith(const wchar_t* name, const wchar_t* local)
{
    if (name == local)
        return true;
    if (!name || !local)
        return false;
    const size_t nameLength = std::wcslen(name);
    const size_t localLength = std::wcslen(local);
    if (localLength > nameLength)
        return false;
    const bool fold = IgnoreCase();
    if (localLength == nameLength)
        return EqualFoldedN(name, local, nameLength, fold);
    const size_t start = nameLength - localLength;
    return name[start - 1] == L':' && EqualFoldedN(name + start, local, localLength, fold);
}

bool CEKXMLParser::SplitPrefix(const wchar_t* name, const wchar_t* prefix, const wchar_t** rest)
{
    if (rest)
        *rest = name;
    if (name == prefix || !name || !prefix)
        return false;
    const size_t prefixLength = std::wcslen(prefix);
    if (std::wcslen(name) <= prefixLength || name[prefixLength] != L':')
        return false;
    if (!EqualFoldedN(name, prefix, prefixLength, IgnoreCase()))
        return false;
    if (rest)
        *rest = name + prefixLength + 1;
    return true;
}

const wchar_t* CEKXMLParser::GetAttribute(const wchar_t* const* attributes, const wchar_t* name)
{
    if (!attributes)
        return nullptr;
    for (const wchar_t* const* a = attributes; a[0]; a += 2) {
        if (a[0] == name || NamesEqual(a[0], name))
            return a[1];
    }
    return nullptr;
}
