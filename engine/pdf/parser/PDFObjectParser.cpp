#include "pdf/parser/PDFObjectParser.h"

#include "pdf/parser/DPKArrayHandle.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFBaseStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFLexer.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// The offset of the first occurrence of the pattern lying wholly inside the
// first size bytes; -1 when there is none.
int32_t FindPattern(const uint8_t* bytes, int32_t size, const char* pattern)
{
    const int32_t length = static_cast<int32_t>(std::strlen(pattern));
    for (int32_t i = 0; i + length <= size; ++i) {
        if (std::memcmp(bytes + i, pattern, static_cast<size_t>(length)) == 0)
            return i;
    }
    return -1;
}

bool StopsDictionary(const CDPKObjectHandle& token)
{
    const int32_t kind = token.GetKind();
    return kind == kOLKindEnd || kind == kOLKindEnd + 1 || kind == kOLKindError ||
           kind == kOLKindError + 1;
}

}  // namespace

CPDFObjectParser::CPDFObjectParser(CPDFParser* document, CPDFLexer* lexer)
    : m_document(document), m_lexer(lexer)
{
    if (!m_lexer) {
        m_first = CDPKObjectHandle::End();
        m_second = CDPKObjectHandle::End();
        return;
    }
    m_lexer->AddRef();
    m_first = m_lexer->NextToken();
    m_second = m_lexer->NextToken();
}

CPDFObjectParser::~CPDFObjectParser()
{
    m_first = CDPKObjectHandle();
    m_second = CDPKObjectHandle();
    if (m_lexer)
        m_lexer->Release();
}

void CPDFObjectParser::Shift()
{
    bool imageDataNext = false;
    if (m_inlineImage > 1) {
        m_inlineImage = 0;
    } else if (m_inlineImage == 1) {
        m_inlineImage = 2;
        imageDataNext = true;
    }
    if (!imageDataNext && m_second.KeywordEquals("ID")) {
        // The white space after ID; the image data follows.
        if (m_lexer)
            m_lexer->SkipChar();
        m_inlineImage = 1;
    }
    m_first = std::move(m_second);
    if (m_inlineImage >= 1)
        m_second = CDPKObjectHandle::Null();  // the image data stays unread
    else
        m_second = m_lexer ? m_lexer->NextToken() : CDPKObjectHandle::End();
}

CDPKObjectHandle CPDFObjectParser::ParseObject(const uint8_t* key, bool makeIndirect,
                                               int32_t number, int32_t generation)
{
    m_tooDeep = false;
    return Parse(key, makeIndirect, number, generation, 0);
}

CDPKObjectHandle CPDFObjectParser::Parse(const uint8_t* key, bool makeIndirect, int32_t number,
                                         int32_t generation, int32_t depth)
{
    if (m_inlineImage == 2) {
        // The caller has read the image data: read tokens again.
        m_first = m_lexer ? m_lexer->NextToken() : CDPKObjectHandle::End();
        m_second = m_lexer ? m_lexer->NextToken() : CDPKObjectHandle::End();
        m_inlineImage = 0;
    }

    CDPKObjectHandle result;
    const bool opensArray = m_first.IsSeparator(kOLSepArrayOpen);
    if (opensArray || m_first.IsSeparator(kOLSepDictOpen)) {
        if (depth >= kMaxDepth) {
            // Every open level ends here; the rest is left for the next call.
            m_tooDeep = true;
            return CDPKObjectHandle();
        }
        result = opensArray ? ParseArray(key, makeIndirect, number, generation, depth)
                            : ParseDict(key, makeIndirect, number, generation, depth);
    } else if (m_first.GetKind() == kOLKindInteger) {
        const int32_t value = m_first.GetInteger();
        Shift();
        if (m_first.GetKind() == kOLKindInteger && m_second.KeywordEquals("R")) {
            result = CDPKObjectHandle::Reference(value, m_first.GetInteger());
            Shift();
            Shift();
        } else {
            result = CDPKObjectHandle::Integer(value);
        }
    } else {
        result = m_first;
        if (key && m_document && result.GetKind() == kOLKindString + 1 && result.GetObject())
            m_document->DecryptString(static_cast<COLString*>(result.GetObject()), key, number,
                                      generation);
        Shift();
    }
    if (makeIndirect && result.GetKind() != kOLKindNone)
        result = CDPKObjectHandle::MakeIndirect(result, number, generation);
    return result;
}

CDPKObjectHandle CPDFObjectParser::ParseArray(const uint8_t* key, bool makeIndirect,
                                              int32_t number, int32_t generation, int32_t depth)
{
    Shift();
    CDPKArrayHandle array(m_document, makeIndirect, number, generation);
    if (!m_document && m_lexer)
        array.GetArray()->KeepNameTable(m_lexer->GetNameTable());
    for (;;) {
        if (m_first.IsSeparator(kOLSepArrayClose) || m_first.IsEnd()) {
            Shift();
            break;
        }
        const CDPKObjectHandle element = Parse(key, false, number, generation, depth + 1);
        if (element.GetKind() != kOLKindNone)
            array.GetArray()->Add(element);
        if (m_tooDeep)
            break;
    }
    return array.GetHandle();
}

CDPKObjectHandle CPDFObjectParser::ParseDict(const uint8_t* key, bool makeIndirect,
                                             int32_t number, int32_t generation, int32_t depth)
{
    Shift();
    CDPKObjectHandle handle = COLDict::Create(m_document, makeIndirect, number, generation);
    auto* dict = static_cast<COLDict*>(handle.GetObject());
    if (!m_document && m_lexer)
        dict->KeepNameTable(m_lexer->GetNameTable());
    while (!m_first.IsSeparator(kOLSepDictClose)) {
        if (!m_first.IsName()) {
            // A key that is not a name ends the dictionary.
            if (!m_first.IsEnd())
                Shift();
            break;
        }
        const char* name = m_first.GetName();
        Shift();
        if (StopsDictionary(m_first))
            break;
        const CDPKObjectHandle value = Parse(key, false, number, generation, depth + 1);
        if (value.GetKind() != kOLKindNone)
            dict->Set(name, value);
        if (m_tooDeep)
            return handle;
    }
    if (m_second.IsSeparator(kOLSepStream)) {
        CDPKObjectHandle stream = MakeStream(handle, key, makeIndirect, number, generation);
        return stream.GetKind() == kOLKindNone ? CDPKObjectHandle::Error() : stream;
    }
    Shift();
    return handle;
}

CDPKObjectHandle CPDFObjectParser::MakeStream(const CDPKObjectHandle& dict, const uint8_t* key,
                                              bool makeIndirect, int32_t number,
                                              int32_t generation)
{
    if (!m_lexer || dict.GetKind() != kOLKindDict + 1 || !dict.GetObject())
        return CDPKObjectHandle();
    m_lexer->SkipToNextLine();
    const int32_t start = m_lexer->GetPos();
    auto* streamDict = static_cast<COLDict*>(dict.GetObject());
    const CDPKObjectHandle declared = streamDict->Get("Length");
    int64_t length = 0;
    if (declared.IsInteger()) {
        // A negative length is damage: the check below then finds the real
        // end.
        length = std::max(declared.GetInteger(), 0);
        length = std::min<int64_t>(length + LengthCorrection(start, static_cast<int32_t>(length)), INT32_MAX);
    } else {
        // A Length that is missing or names no number (an object lost by
        // an edit) is damage: the data runs to the end of the stream, and
        // the dictionary takes the length found, so that a save writes it.
        length = MeasureStream(start);
        if (length < 0)
            return CDPKObjectHandle();
        streamDict->Set("Length", CDPKObjectHandle::Integer(static_cast<int32_t>(length)));
    }
    // The stream object is the indirect object, not its dictionary.
    CDPKObjectHandle::MakeDirect(dict);

    // The data lives in the file stream the lexer's range was made from.
    ICommonStream* file = m_lexer->GetBaseStream();
    if (auto* range = dynamic_cast<CPDFBaseStream*>(file))
        file = range->GetRootStream();
    CDPKObjectHandle stream = COLStream::Create(m_document, makeIndirect, number, generation, dict,
                                                file, start, static_cast<int32_t>(length));
    if (key && m_document && m_document->GetEncryptVersion() < 2.1)
        static_cast<COLStream*>(stream.GetObject())->SetKey(key, m_document->GetKeyLength());
    return stream;
}

int32_t CPDFObjectParser::MeasureStream(int32_t start)
{
    if (!m_document || start < 0)
        return -1;
    // Read in blocks; a word may straddle two, so the last bytes of one
    // block are searched again with the next.
    constexpr int32_t kBlock = 64 * 1024;
    constexpr int32_t kCarried = 8;  // one less than "endstream"
    std::vector<uint8_t> bytes(kBlock + kCarried);
    int64_t found = -1;
    int64_t at = start;  // the file position of bytes[0]
    int32_t carried = 0;
    m_lexer->SetPos(start);
    while (found < 0) {
        const int32_t want = m_document->TakeStreamEndScan(kBlock);
        int32_t n = 0;
        if (want > 0)
            m_lexer->Read(bytes.data() + carried, want, &n);
        if (n <= 0)
            break;
        const int32_t size = carried + std::min(n, want);
        for (const char* word : {"endstream", "endobj"}) {
            const int32_t i = FindPattern(bytes.data(), size, word);
            if (i >= 0 && (found < 0 || at + i < found))
                found = at + i;
        }
        carried = std::min(size, kCarried);
        std::memmove(bytes.data(), bytes.data() + size - carried, static_cast<size_t>(carried));
        at += size - carried;
    }
    if (found < 0 || found - start > INT32_MAX) {
        m_lexer->SetPos(start);
        return -1;
    }
    // The end of line before the word belongs to it.
    int64_t end = found;
    uint8_t before[2] = {0, 0};
    const int32_t back = static_cast<int32_t>(std::min<int64_t>(2, end - start));
    int32_t n = 0;
    if (back > 0) {
        m_lexer->SetPos(static_cast<int32_t>(end - back));
        m_lexer->Read(before, back, &n);
    }
    if (n == back && back > 0 && before[back - 1] == '\n') {
        --end;
        if (back == 2 && before[0] == '\r')
            --end;
    } else if (n == back && back > 0 && before[back - 1] == '\r') {
        --end;
    }
    m_lexer->SetPos(start);
    return static_cast<int32_t>(end - start);
}

int32_t CPDFObjectParser::LengthCorrection(int32_t start, int32_t length)
{
    const int64_t probe = static_cast<int64_t>(start) + length;
    if (start < 0 || probe > INT32_MAX)
        return 0;
    m_lexer->SetPos(static_cast<int32_t>(probe));
    uint8_t bytes[128];
    int32_t n = 0;
    m_lexer->Read(bytes, sizeof bytes, &n);
    n = std::clamp(n, 0, 128);
    int32_t grow = 0;
    if (n > 0) {
        // Close behind the declared end: the first of these in this order.
        static const char* const kNear[] = {"\r\nendstream", "\nendstream", "\rendstream", "endstream"};
        int32_t found = -1;
        for (const char* pattern : kNear) {
            found = FindPattern(bytes, std::min(n, 11), pattern);
            if (found >= 0)
                break;
        }
        if (found < 0) {
            // Further on: the nearest of these words.
            static const char* const kFar[] = {"\r\nendstream", "\nendstream", "endstream",
                                               "obj", "stream", "trailer"};
            for (const char* pattern : kFar) {
                const int32_t at = FindPattern(bytes, n, pattern);
                if (at >= 0 && (found < 0 || at < found))
                    found = at;
            }
        }
        if (found > 0)
            grow = found;
        // Nothing that ends a stream in sight: the declared length falls
        // short of the data (one given for the decoded data, for instance),
        // which runs on to its "endstream".
        if (found < 0) {
            const int32_t measured = MeasureStream(start);
            if (measured > length)
                grow = measured - length;
        }
    }
    m_lexer->SetPos(start);
    return grow;
}
