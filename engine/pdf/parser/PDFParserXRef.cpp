// The parser's reading of cross-reference data: the newest section found
// through "startxref", classic tables with their trailers, cross-reference
// streams, and the chain of older sections through Prev and XRefStm.
#include "pdf/parser/PDFParser.h"

#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFBaseStream.h"
#include "pdf/parser/PDFCharacters.h"
#include "pdf/parser/PDFLexer.h"
#include "pdf/parser/PDFObjectParser.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int32_t kTailSize = 1024;
constexpr int32_t kEntrySize = 20;
// Bytes read to tell a subsection header from "trailer".
constexpr int32_t kProbeSize = 35;


COLDict* StreamDictOf(const CDPKObjectHandle& handle)
{
    if (handle.GetKind() != kOLKindStream + 1 || !handle.GetObject())
        return nullptr;
    return DPKDictOf(static_cast<COLStream*>(handle.GetObject())->GetDict());
}

// Decimal digits as a value that stops growing at INT64_MAX / 10.
int64_t Accumulate(int64_t value, int32_t digit)
{
    return value > (INT64_MAX - 9) / 10 ? value : value * 10 + digit;
}

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

bool CPDFParser::FirstVisit(int32_t offset)
{
    if (std::find(m_visitedSections.begin(), m_visitedSections.end(), offset) != m_visitedSections.end())
        return false;
    if (static_cast<int32_t>(m_visitedSections.size()) >= kMaxSections)
        return false;
    m_visitedSections.push_back(offset);
    return true;
}

// ---- The newest section ------------------------------------------------------

int32_t CPDFParser::FindStartXRef()
{
    uint8_t tail[kTailSize + 1];
    int32_t got = 0;
    m_fileStream->SetPos(-kTailSize);
    m_fileStream->Read(tail, kTailSize, &got);
    got = std::clamp(got, 0, kTailSize);
    tail[got] = 0;

    int32_t at = -1;
    for (int32_t i = got - 9; i >= 0; --i) {
        if (std::memcmp(tail + i, "startxref", 9) == 0) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return 0;
    int32_t p = at + 9;
    while (p < got && PDFIsAsciiSpace(tail[p]))
        ++p;
    bool negative = false;
    if (p < got && (tail[p] == '-' || tail[p] == '+'))
        negative = tail[p++] == '-';
    int64_t value = 0;
    while (p < got && PDFIsDigit(tail[p]))
        value = Accumulate(value, tail[p++] - '0');
    m_startXRef = ClampToInt32(negative ? -value : value);
    if (m_startXRef <= 0 || m_startXRef >= m_fileLength)
        return 0;

    uint8_t word[4] = {};
    int32_t n = 0;
    m_fileStream->SetPos(m_headerPosition + m_startXRef);
    m_fileStream->Read(word, 4, &n);
    if (n == 4 && std::memcmp(word, "xref", 4) == 0)
        return ReadTableTrailer(m_startXRef);

    int32_t number = 0;
    int32_t generation = 0;
    const CDPKObjectHandle stream = ParseIndirectAt(m_startXRef, -1, &number, &generation);
    COLDict* dict = StreamDictOf(stream);
    if (!dict || !dict->HasType(COLNameTable::FindWellKnown("XRef")))
        return 0;
    m_xrefStream = 1;
    ReadXRefStreamTrailer(stream);
    return m_startXRef;
}

bool CPDFParser::TakeTrailerValues(const CDPKObjectHandle& trailer)
{
    COLDict* dict = DPKDictOf(trailer);
    if (!dict)
        return false;
    const CDPKObjectHandle size = dict->GetDirect("Size");
    const CDPKObjectHandle root = dict->GetDirect("Root");
    // No file holds more objects than it has bytes.
    if (size.IsInteger())
        m_declaredSize = std::clamp(size.GetInteger(), 0, m_headerPosition + m_fileLength);
    if (root.IsReference()) {
        m_rootNumber = root.GetRefNumber();
        m_rootGeneration = root.GetRefGeneration();
    }
    const CDPKObjectHandle id = dict->GetDirect("ID");
    if (id.GetKind() == kOLKindArray + 1 && static_cast<COLArray*>(id.GetObject())->GetCount() == 2) {
        m_hasIdentifier = 1;
        for (int32_t i = 0; i < 2; ++i) {
            const CDPKObjectHandle part = static_cast<COLArray*>(id.GetObject())->GetAtDirect(i);
            if (part.GetKind() == kOLKindString + 1 && part.GetObject()) {
                auto* string = static_cast<COLString*>(part.GetObject());
                m_identifier[i].assign(reinterpret_cast<const char*>(string->GetBytes()),
                                       static_cast<size_t>(string->GetLength()));
            }
        }
    }
    return size.IsInteger() && root.IsReference();
}

int32_t CPDFParser::ReadTableTrailer(int32_t offset)
{
    int64_t p = int64_t(offset) + 4;
    for (;;) {
        if (p >= m_fileLength)
            return 0;
        m_fileStream->SetPos(static_cast<int32_t>(m_headerPosition + p));
        uint8_t probe[kProbeSize];
        for (int32_t i = 0; i < kProbeSize; ++i) {
            const int32_t c = m_fileStream->GetChar();
            if (c == -1)
                return 0;
            probe[i] = static_cast<uint8_t>(c);
        }
        if (std::memcmp(probe, "trailer", 7) == 0)
            break;
        // A subsection header: its first object number and its entry count,
        // whose entries are skipped without reading them.
        int32_t i = 0;
        while (i < kProbeSize && PDFIsAsciiSpace(probe[i]))
            ++i;
        while (i < kProbeSize && PDFIsDigit(probe[i]))
            ++i;
        while (i < kProbeSize && PDFIsAsciiSpace(probe[i]))
            ++i;
        int64_t count = 0;
        while (i < kProbeSize && PDFIsDigit(probe[i]))
            count = Accumulate(count, probe[i++] - '0');
        while (i < kProbeSize && PDFIsAsciiSpace(probe[i]))
            ++i;
        if (i == 0)
            return 0;
        p += i + std::min<int64_t>(count, INT32_MAX) * kEntrySize;
    }
    CPDFLexer* lexer = MakeLexer(static_cast<int32_t>(p + 7), -1);
    if (!lexer)
        return 0;
    CPDFObjectParser parser(this, lexer);
    lexer->Release();
    const CDPKObjectHandle trailer = parser.ParseObject(nullptr, false, 0, 0);
    if (!DPKDictOf(trailer))
        return 0;
    m_trailer = trailer;
    return TakeTrailerValues(trailer) ? offset : 0;
}

void CPDFParser::ReadXRefStreamTrailer(const CDPKObjectHandle& stream)
{
    m_xrefStreamDict = static_cast<COLStream*>(stream.GetObject())->GetDict();
    TakeTrailerValues(m_xrefStreamDict);
    m_trailer = m_xrefStreamDict;
}

// ---- Sections ------------------------------------------------------------------

int32_t CPDFParser::ReadXRefSection(int32_t* offset)
{
    int32_t trailerPos = 0;
    const int32_t table = ReadXRefTable(*offset, &trailerPos);
    if (table == -1) {
        m_valid = 0;
        return 0;
    }
    if (table == 0) {
        if (ReadXRefStreamChain(*offset) == -1)
            m_valid = 0;
        return 0;
    }
    CPDFLexer* lexer = MakeLexer(trailerPos, -1);
    if (!lexer) {
        m_valid = 0;
        return 0;
    }
    CPDFObjectParser parser(this, lexer);
    lexer->Release();
    if (!parser.GetFirstToken().IsSeparator(kOLSepTrailer)) {
        m_valid = 0;
        return 0;
    }
    parser.Shift();
    const CDPKObjectHandle trailerHandle = parser.ParseObject(nullptr, false, 0, 0);
    COLDict* trailer = DPKDictOf(trailerHandle);
    if (!trailer) {
        m_valid = 0;
        return 0;
    }
    const CDPKObjectHandle xrefStm = trailer->GetDirect("XRefStm");
    if (xrefStm.IsInteger()) {
        m_hybrid = true;
        if (FirstVisit(xrefStm.GetInteger()) && ReadXRefStreamChain(xrefStm.GetInteger()) == -1) {
            m_valid = 0;
            return 0;
        }
    }
    const CDPKObjectHandle prev = trailer->GetDirect("Prev");
    if (!prev.IsInteger())
        return 0;
    *offset = prev.GetInteger();
    return 1;
}

int32_t CPDFParser::ReadXRefTable(int32_t offset, int32_t* trailerPos)
{
    if (offset < 0 || offset >= m_fileLength)
        return 0;
    CPDFBaseStream* range = m_fileStream->MakeSubStream(m_headerPosition + offset, -1, CDPKObjectHandle::Null());
    if (!range)
        return 0;
    range->AddRef();
    range->Reset();
    struct Closer {
        CPDFBaseStream* stream;
        ~Closer()
        {
            stream->Close();
            stream->Release();
        }
    } closer{range};

    int32_t c = range->GetChar();
    while (PDFIsAsciiSpace(c))
        c = range->GetChar();
    uint8_t word[4] = {static_cast<uint8_t>(c), 0, 0, 0};
    for (int32_t i = 1; i < 4; ++i)
        word[i] = static_cast<uint8_t>(range->GetChar());
    if (c == -1 || std::memcmp(word, "xref", 4) != 0)
        return 0;

    const int32_t size = GetSize();
    for (;;) {
        c = range->PeekChar();
        if (PDFIsAsciiSpace(c)) {
            range->SkipChar();
            continue;
        }
        if (c == 't') {
            *trailerPos = range->GetPos() - m_headerPosition;
            return 1;
        }
        // A subsection header: the first object number and the count.
        int64_t numbers[2] = {0, 0};
        for (int64_t& number : numbers) {
            int32_t digits = 0;
            c = range->GetChar();
            while (PDFIsDigit(c) && digits < kMaxHeaderDigits) {
                number = Accumulate(number, c - '0');
                ++digits;
                c = range->GetChar();
            }
            if (digits == 0)
                return -1;
            while (PDFIsAsciiSpace(range->PeekChar()))
                range->SkipChar();
        }
        const int64_t first = numbers[0];
        const int64_t end = std::min<int64_t>(first + numbers[1], size);
        for (int64_t k = std::max<int64_t>(first, 0); k < end; ++k) {
            uint8_t entry[kEntrySize + 1] = {};
            for (int32_t i = 0; i < kEntrySize; ++i) {
                c = range->GetChar();
                if (c == -1)
                    return -1;
                entry[i] = static_cast<uint8_t>(c);
            }
            CPDFXRefEntry& slot = m_entries[static_cast<size_t>(k)];
            if (slot.type != CPDFXRefEntry::kUnset)
                continue;
            int64_t position = 0;
            for (int32_t i = 0; i < 10 && PDFIsDigit(entry[i]); ++i)
                position = Accumulate(position, entry[i] - '0');
            int64_t generation = 0;
            for (int32_t i = 11; i < kEntrySize && PDFIsDigit(entry[i]); ++i)
                generation = Accumulate(generation, entry[i] - '0');
            if (entry[17] == 'f') {
                slot.type = CPDFXRefEntry::kFree;
                slot.offset = -1;
                slot.number = ClampToInt32(position);
            } else if (entry[17] == 'n') {
                slot.type = CPDFXRefEntry::kInUse;
                slot.offset = ClampToInt32(position);
                slot.number = static_cast<int32_t>(k);
            } else {
                return -1;
            }
            slot.generation = ClampToInt32(generation);
        }
    }
}

int32_t CPDFParser::ReadXRefStreamChain(int32_t offset)
{
    for (;;) {
        const int32_t result = ReadXRefStream(&offset);
        if (result != 1)
            return result;
        if (!FirstVisit(offset))
            return 0;
    }
}

int32_t CPDFParser::ReadXRefStream(int32_t* offset)
{
    int32_t number = 0;
    int32_t generation = 0;
    CPDFLexer* lexer = MakeLexer(*offset, -1);
    if (!lexer)
        return -1;
    CDPKObjectHandle stream;
    {
        CPDFObjectParser parser(this, lexer);
        lexer->Release();
        const CDPKObjectHandle& first = parser.GetFirstToken();
        const CDPKObjectHandle& second = parser.GetSecondToken();
        if (first.GetKind() != kOLKindInteger || second.GetKind() != kOLKindInteger)
            return -1;
        number = first.GetInteger();
        generation = second.GetInteger();
        parser.Shift();
        parser.Shift();
        if (!parser.GetFirstToken().IsSeparator(kOLSepObj))
            return -1;
        parser.Shift();
        stream = parser.ParseObject(nullptr, false, number, generation);
    }
    COLDict* dict = StreamDictOf(stream);
    if (!dict || !dict->HasType(COLNameTable::FindWellKnown("XRef")))
        return -1;
    m_currentXRefStream = stream;

    const CDPKObjectHandle w = dict->Get("W");
    if (w.GetKind() != kOLKindArray + 1)
        return 0;
    auto* widths = static_cast<COLArray*>(w.GetObject());
    int32_t width[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3 && i < widths->GetCount(); ++i) {
        const CDPKObjectHandle value = widths->GetAt(i);
        if (!value.IsInteger() || value.GetInteger() < 0 || value.GetInteger() > kMaxFieldWidth)
            return -1;
        width[i] = value.GetInteger();
    }
    if (!ReadXRefStreamEntries(stream, width))
        return -1;
    const CDPKObjectHandle prev = dict->Get("Prev");
    if (!prev.IsInteger())
        return 0;
    *offset = prev.GetInteger();
    return 1;
}

bool CPDFParser::ReadXRefStreamIndex(const CDPKObjectHandle& dictHandle,
                                     std::vector<std::pair<int32_t, int32_t>>* pairs)
{
    COLDict* dict = DPKDictOf(dictHandle);
    const CDPKObjectHandle index = dict ? dict->Get("Index") : CDPKObjectHandle::Null();
    pairs->clear();
    if (!index.HasValue()) {
        pairs->push_back({0, GetSize()});
        return true;
    }
    if (index.GetKind() != kOLKindArray + 1)
        return false;
    auto* array = static_cast<COLArray*>(index.GetObject());
    const int32_t count = array->GetCount();
    if (count == 0 || count % 2 != 0)
        return false;
    for (int32_t i = 0; i < count; i += 2) {
        const CDPKObjectHandle first = array->GetAt(i);
        const CDPKObjectHandle number = array->GetAt(i + 1);
        if (!first.IsInteger() || !number.IsInteger())
            return false;
        pairs->push_back({first.GetInteger(), number.GetInteger()});
    }
    // The pairs are used in the given order, but checked sorted: inside the
    // table, not empty and not overlapping.
    std::vector<std::pair<int32_t, int32_t>> sorted = *pairs;
    std::sort(sorted.begin(), sorted.end());
    int64_t end = 0;
    for (const auto& [first, number] : sorted) {
        if (first < 0 || number <= 0 || first < end || int64_t(first) + number > GetSize())
            return false;
        end = int64_t(first) + number;
    }
    return true;
}

bool CPDFParser::ReadXRefStreamEntries(const CDPKObjectHandle& stream, const int32_t widths[3])
{
    auto* object = static_cast<COLStream*>(stream.GetObject());
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (!ReadXRefStreamIndex(object->GetDict(), &pairs))
        return false;
    const int32_t entryLength = widths[0] + widths[1] + widths[2];
    if (entryLength < 1)
        return true;
    ICommonStream* data = object->GetDecodedStream();
    if (!data)
        return false;
    data->Reset();
    struct Releaser {
        ICommonStream* stream;
        ~Releaser()
        {
            stream->Close();
            stream->Release();
        }
    } releaser{data};

    const int32_t size = GetSize();
    for (const auto& [first, count] : pairs) {
        for (int64_t j = first; j < int64_t(first) + count; ++j) {
            uint32_t fields[3] = {0, 0, 0};
            for (int32_t f = 0; f < 3; ++f) {
                for (int32_t b = 0; b < widths[f]; ++b) {
                    const int32_t c = data->GetChar();
                    if (c == -1)
                        return true;  // the data ended within or before the entry
                    fields[f] = (fields[f] << 8) | static_cast<uint32_t>(c);
                }
            }
            if (j >= size)
                return true;
            CPDFXRefEntry& slot = m_entries[static_cast<size_t>(j)];
            if (slot.type != CPDFXRefEntry::kUnset)
                continue;
            const uint32_t type = widths[0] == 0 ? 1 : fields[0];
            const auto second = static_cast<int32_t>(fields[1]);
            const auto third = static_cast<int32_t>(fields[2]);
            switch (type) {
            case CPDFXRefEntry::kFree:
                if (widths[1] == 0)
                    return false;
                slot.type = CPDFXRefEntry::kFree;
                slot.number = second;
                slot.generation = third;
                break;
            case CPDFXRefEntry::kInUse:
                if (widths[1] == 0 || second < 0 || third < 0)
                    return false;
                slot.type = CPDFXRefEntry::kInUse;
                slot.offset = second;
                slot.number = static_cast<int32_t>(j);
                slot.generation = third;
                break;
            case CPDFXRefEntry::kCompressed:
                if (widths[1] == 0 || second < 0 || second >= size)
                    return false;
                slot.type = CPDFXRefEntry::kCompressed;
                slot.number = second;
                slot.generation = 0;
                break;
            default:
                // An entry type without meaning: the object reads as null.
                slot.type = CPDFXRefEntry::kInUse;
                slot.number = static_cast<int32_t>(j);
                slot.generation = third;
                slot.cache = CDPKObjectHandle::Null();
                break;
            }
        }
    }
    return true;
}
