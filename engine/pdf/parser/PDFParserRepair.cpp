// The parser's repair scan, which rebuilds the table from the "N G obj"
// headers of the file, and its reading of linearization data.
#include "pdf/parser/PDFParser.h"

#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFBaseStream.h"
#include "pdf/parser/PDFCharacters.h"
#include "pdf/parser/PDFLexer.h"
#include "pdf/parser/PDFObjectParser.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of the first object a linearized file starts with.
constexpr int32_t kLinearizationWindow = 1024;

// Widths in bits of the fields of the page offset hint table's header.
constexpr int32_t kHintHeaderBits[13] = {32, 32, 16, 32, 16, 32, 16, 32, 16, 16, 16, 16, 16};


// Bytes the repair scan reads at a time; it looks back this far from a
// keyword for an object's numbers, and ahead this far for its type.
constexpr int32_t kRepairBlock = 64 * 1024;
constexpr int32_t kRepairLookBack = 48;
constexpr int32_t kRepairLookAhead = 4096;

// White space and the delimiters: the bytes that end a keyword or a number.
bool RepairIsBoundary(uint8_t c)
{
    return PDFIsAsciiSpace(c) || c == 0 || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '{' || c == '}' || c == '/' || c == '%';
}

// Whether the bytes at `at` hold the word, ended by a boundary or the data.
bool RepairWordAt(const uint8_t* bytes, size_t size, size_t at, const char* word)
{
    const size_t n = std::strlen(word);
    if (at + n > size || std::memcmp(bytes + at, word, n) != 0)
        return false;
    return at + n == size || RepairIsBoundary(bytes[at + n]);
}

// The first place in [from, to) that holds the text; `to` when none does.
size_t RepairFind(const uint8_t* bytes, size_t from, size_t to, const char* text)
{
    const size_t n = std::strlen(text);
    for (size_t i = from; i + n <= to; ++i)
        if (bytes[i] == uint8_t(text[0]) && std::memcmp(bytes + i, text, n) == 0)
            return i;
    return to;
}

// The decimal number that ends just before `end` (at most 10 digits, none
// before `floor`): its value and where it starts, or -1.
int64_t RepairNumberBefore(const uint8_t* bytes, size_t floor, size_t end, size_t* begin)
{
    size_t i = end;
    while (i > floor && end - i < 10 && PDFIsDigit(bytes[i - 1]))
        --i;
    if (i == end || (i > floor && PDFIsDigit(bytes[i - 1])))
        return -1;
    int64_t value = 0;
    for (size_t k = i; k < end; ++k)
        value = value * 10 + (bytes[k] - '0');
    *begin = i;
    return value;
}

}  // namespace

int32_t CPDFParser::RepairScan()
{
    m_repaired = true;
    bool found = false;
    const int64_t maxNumber = int64_t(m_headerPosition) + m_fileLength;
    // Objects whose first bytes name the types the scan needs besides the
    // headers: object streams (whose objects have no header of their own),
    // cross-reference streams and catalogues (which name the root where no
    // trailer does). Each is checked by loading it once the scan is done.
    std::vector<int32_t> objectStreams, xrefStreams, catalogues;
    // Where the dictionaries after the word "trailer" start, in file order.
    std::vector<int64_t> trailers;

    // Each "N G obj" of the file, wherever it stands on its line, is an
    // object's header; a later header of a number replaces an earlier one.
    // The window's first byte is the data's first when `whole` is set.
    auto header = [&](const uint8_t* bytes, size_t size, bool whole, size_t at, int64_t windowStart) {
        size_t i = at;
        if (i == 0 || !PDFIsAsciiSpace(bytes[i - 1]))
            return;
        while (i > 0 && PDFIsAsciiSpace(bytes[i - 1]))
            --i;
        size_t begin = 0;
        const int64_t generation = RepairNumberBefore(bytes, 0, i, &begin);
        if (generation < 0 || generation > 65535 || begin == 0 || !PDFIsAsciiSpace(bytes[begin - 1]))
            return;
        i = begin;
        while (i > 0 && PDFIsAsciiSpace(bytes[i - 1]))
            --i;
        const int64_t number = RepairNumberBefore(bytes, 0, i, &begin);
        // No file holds more objects than it has bytes.
        if (number < 0 || number > maxNumber || (begin == 0 ? !whole : !RepairIsBoundary(bytes[begin - 1])))
            return;
        if (number >= GetSize())
            ResizeEntries(number + 1);
        CPDFXRefEntry& entry = m_entries[static_cast<size_t>(number)];
        entry.type = CPDFXRefEntry::kInUse;
        entry.offset = static_cast<int32_t>(windowStart + int64_t(begin));
        entry.number = static_cast<int32_t>(number);
        entry.generation = static_cast<int32_t>(generation);
        entry.cache = CDPKObjectHandle();
        // The type is looked for in the object's first bytes, up to its
        // stream data, its end or the next header (the first "obj" after
        // its own), so that each byte is looked at for one object only: a
        // file of headers packed close together costs no more than its size.
        const size_t from = at + 3;
        const size_t limit = RepairFind(bytes, from, std::min(size, from + kRepairLookAhead), "obj");
        const size_t until = RepairFind(bytes, from, limit, "stream");
        for (const auto& [word, list] : {std::pair<const char*, std::vector<int32_t>*>{"/ObjStm", &objectStreams},
                                         {"/XRef", &xrefStreams},
                                         {"/Catalog", &catalogues}}) {
            bool holds = false;
            for (size_t k = RepairFind(bytes, from, until, word); k < until && !holds;
                 k = RepairFind(bytes, k + 1, until, word))
                holds = RepairWordAt(bytes, size, k, word);
            if (holds) {
                list->push_back(static_cast<int32_t>(number));
                break;
            }
        }
    };

    m_fileStream->Reset();
    std::vector<uint8_t> window;
    int64_t windowStart = 0;  // the header-relative offset of window[0]
    int64_t next = 0;         // the first offset not yet looked at
    bool ended = false;
    while (!ended) {
        const size_t kept = window.size();
        window.resize(kept + kRepairBlock);
        int32_t got = 0;
        m_fileStream->Read(window.data() + kept, kRepairBlock, &got);
        got = std::clamp(got, 0, kRepairBlock);
        window.resize(kept + size_t(got));
        ended = got < kRepairBlock;
        // Each keyword is looked at with its look-ahead in the window, but
        // at the end of the data.
        const int64_t windowEnd = windowStart + int64_t(window.size());
        const int64_t limit = ended ? windowEnd : windowEnd - kRepairLookAhead;
        for (; next < limit; ++next) {
            const size_t at = size_t(next - windowStart);
            const uint8_t c = window[at];
            if (c == 'o' && RepairWordAt(window.data(), window.size(), at, "obj"))
                header(window.data(), window.size(), windowStart == 0, at, windowStart);
            else if (c == 't' && RepairWordAt(window.data(), window.size(), at, "trailer") &&
                     (at == 0 ? windowStart == 0 : RepairIsBoundary(window[at - 1])))
                trailers.push_back(next + 7);
        }
        // Keep what the next block's keywords may look back at.
        const int64_t keepFrom = std::max(windowStart, next - kRepairLookBack);
        window.erase(window.begin(), window.begin() + std::ptrdiff_t(keepFrom - windowStart));
        windowStart = keepFrom;
    }
    m_fileStream->Close();

    // The trailers in file order: the last dictionary is the trailer, the
    // last that names the root by reference names it; anything but a
    // dictionary keeps the trailer found before. A "trailer" inside what
    // the one before it read is no trailer of its own, so that words
    // nested in each other are read once, not once for each.
    int64_t readTo = -1;
    for (const int64_t position : trailers) {
        if (position < readTo)
            continue;
        CPDFLexer* lexer = position <= INT32_MAX ? MakeLexer(static_cast<int32_t>(position), -1) : nullptr;
        if (!lexer)
            continue;
        CPDFObjectParser parser(this, lexer);
        lexer->Release();
        const CDPKObjectHandle trailer = parser.ParseObject(nullptr, false, 0, 0);
        // The lexer counts from the file's first byte.
        readTo = int64_t(lexer->GetPos()) - m_headerPosition;
        COLDict* dict = DPKDictOf(trailer);
        if (!dict)
            continue;
        m_trailer = trailer;
        const CDPKObjectHandle root = dict->GetDirect("Root");
        if (root.IsReference()) {
            m_rootNumber = root.GetRefNumber();
            m_rootGeneration = root.GetRefGeneration();
            found = true;
        }
    }

    // The objects each object stream lists, where no object of the same
    // number stands on its own in the file.
    std::vector<int32_t> packed;
    for (int32_t s : objectStreams) {
        const CPDFXRefEntry* holder = GetEntry(s);
        if (!holder || holder->type != CPDFXRefEntry::kInUse)
            continue;
        const CDPKObjectHandle stream = GetObject(s, holder->generation);
        if (stream.GetKind() != kOLKindStream + 1 || !stream.GetObject())
            continue;
        auto* object = static_cast<COLStream*>(stream.GetObject());
        COLDict* dict = DPKDictOf(object->GetDict());
        const CDPKObjectHandle count = dict ? dict->Get("N") : CDPKObjectHandle();
        if (!dict || !dict->HasType(COLNameTable::FindWellKnown("ObjStm")) || !count.IsInteger() ||
            count.GetInteger() < 0 || count.GetInteger() > maxNumber)
            continue;
        ICommonStream* data = object->GetDecodedStream();
        if (!data)
            continue;
        auto* lexer = new CPDFLexer(data, m_names);
        lexer->AddRef();
        data->Release();
        CPDFObjectParser parser(this, lexer);
        lexer->Release();
        for (int32_t i = 0; i < count.GetInteger(); ++i) {
            if (parser.GetFirstToken().GetKind() != kOLKindInteger ||
                parser.GetSecondToken().GetKind() != kOLKindInteger)
                break;
            const int64_t member = parser.GetFirstToken().GetInteger();
            parser.Shift();
            parser.Shift();
            if (member <= 0 || member > maxNumber || member == s)
                continue;
            if (member >= GetSize())
                ResizeEntries(member + 1);
            CPDFXRefEntry& slot = m_entries[static_cast<size_t>(member)];
            if (slot.type == CPDFXRefEntry::kInUse)
                continue;
            slot.type = CPDFXRefEntry::kCompressed;
            slot.offset = -1;
            slot.number = s;
            slot.generation = 0;
            slot.cache = CDPKObjectHandle();
            packed.push_back(int32_t(member));
        }
    }
    // Without a trailer that names the root: a cross-reference stream's
    // dictionary does, else the first object that is a catalogue.
    for (size_t i = 0; !found && i < xrefStreams.size(); ++i) {
        const CPDFXRefEntry* entry = GetEntry(xrefStreams[i]);
        const CDPKObjectHandle stream =
            entry ? GetObject(xrefStreams[i], entry->generation) : CDPKObjectHandle();
        if (stream.GetKind() != kOLKindStream + 1 || !stream.GetObject())
            continue;
        const CDPKObjectHandle dictionary = static_cast<COLStream*>(stream.GetObject())->GetDict();
        COLDict* dict = DPKDictOf(dictionary);
        const CDPKObjectHandle root = dict ? dict->GetDirect("Root") : CDPKObjectHandle();
        if (!root.IsReference())
            continue;
        m_trailer = dictionary;
        m_rootNumber = root.GetRefNumber();
        m_rootGeneration = root.GetRefGeneration();
        found = true;
    }
    catalogues.insert(catalogues.end(), packed.begin(), packed.end());
    for (size_t i = 0; !found && i < catalogues.size(); ++i) {
        const CPDFXRefEntry* entry = GetEntry(catalogues[i]);
        if (!entry)
            continue;
        const int32_t generation = entry->type == CPDFXRefEntry::kCompressed ? 0 : entry->generation;
        COLDict* dict = DPKDictOf(GetObject(catalogues[i], generation));
        if (!dict || !dict->HasType(COLNameTable::FindWellKnown("Catalog")))
            continue;
        m_rootNumber = catalogues[i];
        m_rootGeneration = generation;
        found = true;
    }
    return found ? 1 : 0;
}

void CPDFParser::CheckLinearized()
{
    m_linearized = 0;
    m_linearizationDict = CDPKObjectHandle();
    const int32_t position = m_fileStream->GetPos();
    const CDPKObjectHandle object = LoadObjectAt(0, kLinearizationWindow);
    COLDict* dict = DPKDictOf(object);
    if (dict) {
        m_linearizationDict = object;
        const CDPKObjectHandle linearized = dict->GetDirect("Linearized");
        const CDPKObjectHandle length = dict->GetDirect("L");
        // The length must be the whole file's from the header on: a file
        // that was appended to is no longer linearized.
        if (linearized.GetValueKind() == kOLKindInteger && linearized.GetNumber() > 0 &&
            length.IsInteger() && length.GetInteger() == m_fileLength)
            m_linearized = 1;
    }
    m_fileStream->SetPos(position);
    if (!m_linearized)
        m_linearizationDict = CDPKObjectHandle();
}

void CPDFParser::ReadHintTables()
{
    COLDict* dict = m_linearized ? DPKDictOf(m_linearizationDict) : nullptr;
    if (!dict)
        return;
    const CDPKObjectHandle hints = dict->Get("H");
    const CDPKObjectHandle pages = dict->Get("N");
    const CDPKObjectHandle firstPage = dict->Get("O");
    const CDPKObjectHandle end = dict->Get("E");
    if (hints.GetKind() != kOLKindArray + 1 || !pages.IsInteger() || !end.IsInteger())
        return;
    const CDPKObjectHandle start = static_cast<COLArray*>(hints.GetObject())->GetAt(0);
    const int32_t kind = start.GetValueKind();
    if (kind != kOLKindInteger && kind != kOLKindReal)
        return;
    m_hintOffset = kind == kOLKindInteger
                       ? start.GetInteger()
                       : static_cast<int32_t>(std::clamp(start.GetNumber(), -2147483648.0, 2147483647.0));
    m_linearizedPageCount = pages.GetInteger();
    if (firstPage.IsInteger())
        m_firstPageObject = firstPage.GetInteger();

    // The hint stream: the first object at the hint offset.
    const CPDFXRefEntry* hint = nullptr;
    int32_t hintNumber = -1;
    for (int32_t n = 0; n < GetSize(); ++n) {
        const CPDFXRefEntry& entry = m_entries[static_cast<size_t>(n)];
        if (entry.offset == m_hintOffset && entry.type != CPDFXRefEntry::kCompressed) {
            hint = &entry;
            hintNumber = entry.number != 0 ? entry.number : n;
            break;
        }
    }
    if (!hint || hint->generation == -1)
        return;
    const CDPKObjectHandle stream = GetObject(hintNumber, hint->generation);
    if (stream.GetKind() != kOLKindStream + 1 || !stream.GetObject())
        return;
    ICommonStream* data = static_cast<COLStream*>(stream.GetObject())->GetDecodedStream();
    if (!data)
        return;
    data->Reset();
    // Reads n bits; false when the data ended first.
    auto bits = [data](int32_t n, uint32_t* value) {
        if (n == 0) {
            *value = 0;
            return true;
        }
        *value = data->GetBits(n);
        return n == 32 || *value < (1u << n);
    };
    uint32_t header[13] = {};
    bool complete = true;
    for (int32_t i = 0; i < 13 && complete; ++i)
        complete = bits(kHintHeaderBits[i], &header[i]);
    const uint32_t leastObjects = header[0];
    const int32_t differenceBits = static_cast<int32_t>(header[2]);
    const int32_t count = m_linearizedPageCount;
    // One page per object at the most; the first page's object must exist.
    if (complete && differenceBits <= 32 && count >= 1 && count <= GetSize() && m_firstPageObject >= 0 &&
        m_firstPageObject < GetSize()) {
        std::vector<int32_t> table(static_cast<size_t>(count));
        uint32_t difference = 0;
        complete = bits(differenceBits, &difference);  // the first page's, not used
        table[0] = m_firstPageObject;
        if (count >= 2)
            table[1] = 1;
        for (int32_t j = 2; j < count && complete; ++j) {
            complete = bits(differenceBits, &difference);
            const int64_t next = int64_t(table[static_cast<size_t>(j - 1)]) + leastObjects + difference;
            if (next >= GetSize())
                complete = false;
            else
                table[static_cast<size_t>(j)] = static_cast<int32_t>(next);
        }
        if (complete)
            m_firstObjects = std::move(table);
    }
    data->Close();
    data->Release();
}
