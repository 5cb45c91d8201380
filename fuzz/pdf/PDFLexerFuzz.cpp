// Drives the PDF lexer over arbitrary bytes, in single-stream mode and in
// content-array mode over the bytes cut into streams, and the object parser
// over both: every object is written back through its text form, the
// indirect objects found ("n g obj") are kept in a document whose
// references are then resolved, visited and written.
#include "../../tests/pdf/PDFTestSupport.h"

#include "pdf/parser/DPKArrayHandle.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using pdftest::CMemoryStream;
using pdftest::CStringFileOp;

void WriteAndCheck(const CDPKObjectHandle& object)
{
    CStringFileOp file;
    const int32_t count = WriteValue(object, &file);
    if (count < 0 || size_t(count) != file.text.size())
        __builtin_trap();
    if (object.GetKind() == kOLKindString + 1)
        static_cast<COLString*>(object.GetObject())->GetText();
}

// Parses objects until the end of the data. After the keyword ID a few
// bytes are read from the lexer as image data, as the content interpreter
// does. Objects announced by "n g obj" are kept in the document.
void ParseAll(CPDFObjectParser& parser, CPDFParser* document, uint32_t imageBytes)
{
    CDPKObjectHandle previous[2];
    for (int calls = 0; calls < 100000; ++calls) {
        CDPKObjectHandle object = parser.ParseObject(nullptr, false, 0, 0);
        if (object.IsEnd())
            return;
        if (KeywordEquals(object, "ID")) {
            uint8_t bytes[64];
            int32_t count = 0;
            parser.GetLexer()->Read(bytes, int32_t(imageBytes % sizeof bytes), &count);
        }
        if (document && object.IsSeparator(kOLSepObj) && previous[0].GetKind() == kOLKindInteger &&
            previous[1].GetKind() == kOLKindInteger) {
            const int32_t number = previous[0].GetInteger();
            const int32_t generation = previous[1].GetInteger();
            object = parser.ParseObject(nullptr, true, number, generation);
            // The document's table grows to the number kept: a number no
            // input of this size can hold objects up to is parsed, not kept.
            if (number < (1 << 16))
                document->CacheObject(number, generation, object);
        }
        WriteAndCheck(object);
        previous[0] = std::move(previous[1]);
        previous[1] = object;
    }
}

// Walks every reference reachable from the object through the document,
// without recursion.
class Walker : public IOLVisitor {
public:
    explicit Walker(CPDFParser* document) : m_document(document) {}
    bool ShouldVisit(int32_t number, int32_t generation) override
    {
        return m_seen.insert({number, generation}).second && m_seen.size() < 10000;
    }
    void Add(const CDPKObjectHandle& object) override { m_pending.push_back(object); }
    CPDFParser* GetParser() override { return m_document; }

    void Walk(const CDPKObjectHandle& start)
    {
        m_pending.push_back(start);
        while (!m_pending.empty()) {
            CDPKObjectHandle object = std::move(m_pending.back());
            m_pending.pop_back();
            if (object.HoldsObject())
                object.GetObject()->Visit(this);
        }
    }

private:
    CPDFParser* m_document;
    std::set<std::pair<int32_t, int32_t>> m_seen;
    std::vector<CDPKObjectHandle> m_pending;
};

void ResolveAll(CPDFParser& document, const std::set<std::pair<int32_t, int32_t>>& numbers)
{
    for (const auto& [number, generation] : numbers) {
        CDPKObjectHandle object = document.GetObject(number, generation);
        Walker(&document).Walk(object);
        if (object.GetKind() == kOLKindDict + 1) {
            COLDict* dict = pdftest::Dict(object);
            for (int32_t i = 0; i < dict->GetCount() && i < 64; ++i)
                WriteAndCheck(dict->GetValueAt(i));
        } else if (object.GetKind() == kOLKindArray + 1) {
            COLArray* array = pdftest::Array(object);
            for (int32_t i = 0; i < array->GetCount() && i < 64; ++i)
                WriteAndCheck(array->GetAt(i));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 16))
        return 0;
    const uint32_t seed = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const int32_t chunk = 1 + int32_t(seed % 131);

    // Single stream, with the object parser and a document.
    {
        CPDFParser document;
        CPDFLexer* lexer = pdftest::MakeLexer(bytes, document.GetNameTable(), chunk);
        {
            CPDFObjectParser parser(&document, lexer);
            ParseAll(parser, &document, seed);
        }
        lexer->Release();
        // The numbers the text announces, looked up again through the document.
        std::set<std::pair<int32_t, int32_t>> numbers;
        CPDFLexer* scan = pdftest::MakeLexer(bytes, document.GetNameTable());
        CDPKObjectHandle a, b;
        for (CDPKObjectHandle t = scan->NextToken(); !t.IsEnd() && numbers.size() < 1000; t = scan->NextToken()) {
            if (t.IsSeparator(kOLSepObj) && a.GetKind() == kOLKindInteger && b.GetKind() == kOLKindInteger)
                numbers.insert({a.GetInteger(), b.GetInteger()});
            a = std::move(b);
            b = t;
        }
        scan->Release();
        ResolveAll(document, numbers);
    }

    // Content-array mode: the bytes cut into up to four streams, with an
    // element that is not a stream among them; no document.
    {
        CPDFParser owner;
        CDPKArrayHandle array(&owner, false, 0, 0);
        size_t start = 0;
        for (int piece = 0; piece < 4 && start <= bytes.size(); ++piece) {
            const size_t length = piece == 3 ? bytes.size() - start
                                             : std::min(bytes.size() - start, size_t((seed >> piece) * 7 % 64));
            CMemoryStream* stream = CMemoryStream::Make(bytes.substr(start, length), CDPKObjectHandle::Null(), chunk);
            array.GetArray()->Add(COLStream::CreateFromData(&owner, false, 0, 0, stream));
            stream->Release();
            if (piece == 1)
                array.GetArray()->Add(CDPKObjectHandle::Integer(1));
            start += length;
        }
        auto* lexer = new CPDFLexer(array.GetHandle(), nullptr);
        lexer->AddRef();
        {
            CPDFObjectParser parser(nullptr, lexer);
            ParseAll(parser, nullptr, seed >> 2);
        }
        lexer->Release();
    }
    return 0;
}
