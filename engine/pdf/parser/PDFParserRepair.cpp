// The parser's repair scan, which rebuilds the table from the "N G obj"
// lines of the file, and its reading of linearization data.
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


// The decimal number at *p, at most 10 digits; -1 without a digit or for a
// value beyond the limit.
int64_t ReadNumber(const uint8_t* line, int32_t* p, int64_t limit)
{
    int64_t value = 0;
    int32_t digits = 0;
    while (PDFIsDigit(line[*p])) {
        if (++digits > 10)
            return -1;
        value = value * 10 + (line[(*p)++] - '0');
    }
    return digits == 0 || value > limit ? -1 : value;
}

// Lines after an object's header in which the scan looks for its type.
constexpr int32_t kRepairTypeLines = 2;

// Whether the kept part of a scanned line holds the word (a name such as
// "/ObjStm").
bool RepairLineHolds(const uint8_t* line, const char* word)
{
    return std::strstr(reinterpret_cast<const char*>(line), word) != nullptr;
}

}  // namespace

int32_t CPDFParser::RepairScan()
{
    m_repaired = true;
    bool found = false;
    const int64_t maxNumber = int64_t(m_headerPosition) + m_fileLength;
    m_fileStream->Reset();
    uint8_t line[kRepairLineSize];
    // Objects whose first lines name the types the scan needs besides the
    // headers: object streams (whose objects have no header of their own),
    // cross-reference streams and catalogues (which name the root where no
    // trailer does). Each is checked by loading it once the scan is done.
    std::vector<int32_t> objectStreams, xrefStreams, catalogues;
    int64_t recent = -1;
    int32_t linesSince = 0;
    auto noteTypes = [&] {
        if (RepairLineHolds(line, "/ObjStm"))
            objectStreams.push_back(int32_t(recent));
        else if (RepairLineHolds(line, "/XRef"))
            xrefStreams.push_back(int32_t(recent));
        else if (RepairLineHolds(line, "/Catalog"))
            catalogues.push_back(int32_t(recent));
        else
            return;
        recent = -1;
    };
    for (;;) {
        const int32_t position = m_fileStream->GetPos();
        if (!m_fileStream->GetLine(line, kRepairLineSize))
            break;
        if (recent >= 0 && ++linesSince <= kRepairTypeLines)
            noteTypes();
        if (std::strncmp(reinterpret_cast<const char*>(line), "trailer", 7) == 0) {
            // The dictionary that follows the word; the lexer skips the white
            // space between them.
            CPDFLexer* lexer = MakeLexer(position - m_headerPosition + 7, -1);
            if (!lexer)
                continue;
            CPDFObjectParser parser(this, lexer);
            lexer->Release();
            const CDPKObjectHandle trailer = parser.ParseObject(nullptr, false, 0, 0);
            COLDict* dict = DPKDictOf(trailer);
            // Anything but a dictionary keeps the trailer found before.
            if (!dict)
                continue;
            m_trailer = trailer;
            const CDPKObjectHandle root = dict->GetDirect("Root");
            if (root.IsReference()) {
                m_rootNumber = root.GetRefNumber();
                m_rootGeneration = root.GetRefGeneration();
                found = true;
            }
            continue;
        }
        if (!PDFIsDigit(line[0]))
            continue;
        // "N G obj": no file holds more objects than it has bytes.
        int32_t p = 0;
        const int64_t number = ReadNumber(line, &p, maxNumber);
        if (number < 0 || !PDFIsAsciiSpace(line[p]))
            continue;
        while (PDFIsAsciiSpace(line[p]))
            ++p;
        const int64_t generation = ReadNumber(line, &p, 65535);
        if (generation < 0 || !PDFIsAsciiSpace(line[p]))
            continue;
        while (PDFIsAsciiSpace(line[p]))
            ++p;
        if (std::strncmp(reinterpret_cast<const char*>(line + p), "obj", 3) != 0)
            continue;
        if (number >= GetSize())
            ResizeEntries(number + 1);
        CPDFXRefEntry& entry = m_entries[static_cast<size_t>(number)];
        entry.type = CPDFXRefEntry::kInUse;
        entry.offset = position - m_headerPosition;
        entry.number = static_cast<int32_t>(number);
        entry.generation = static_cast<int32_t>(generation);
        entry.cache = CDPKObjectHandle();
        recent = number;
        linesSince = 0;
        noteTypes();
    }
    m_fileStream->Close();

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
