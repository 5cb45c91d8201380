// The parser's construction, its object table, object streams and document
// information.
#include "pdf/parser/PDFParser.h"

#include "pdf/content/SLTextHelpers.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLRef.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFBaseStream.h"
#include "pdf/parser/PDFCharacters.h"
#include "pdf/parser/PDFCryptFilter.h"
#include "pdf/parser/PDFLexer.h"
#include "pdf/parser/PDFObjectParser.h"

#include "foundation/UnicodeString.h"

#include <algorithm>
#include <cstring>

namespace {

// Handles that are PDF values; tokens (keywords, separators, the end of the
// data, errors) are not.
bool IsObjectValue(const CDPKObjectHandle& handle)
{
    switch (handle.GetValueKind()) {
    case kOLKindNull:
    case kOLKindInteger:
    case kOLKindReal:
    case kOLKindBoolean:
    case kOLKindName:
    case kOLKindRef:
    case kOLKindString:
    case kOLKindDict:
    case kOLKindArray:
    case kOLKindStream:
        return handle.GetKind() == handle.GetValueKind() || handle.GetObject();
    default:
        return false;
    }
}

}  // namespace

CPDFParser::CPDFParser() : m_names(COLNameTable::Create()) {}

CPDFParser::CPDFParser(CPDFBaseStream* fileStream, bool cacheStreams)
    : m_names(COLNameTable::Create()), m_cacheStreams(cacheStreams), m_fileStream(fileStream)
{
    if (!m_fileStream) {
        m_valid = 0;
        return;
    }
    m_fileStream->AddRef();
    m_headerPosition = m_fileStream->GetStart();
    m_fileLength = m_fileStream->GetLength();

    CheckLinearized();
    if (FindStartXRef() != 0) {
        ResizeEntries(m_declaredSize);
        int32_t offset = m_startXRef;
        while (FirstVisit(offset) && ReadXRefSection(&offset)) {
        }
        if (!m_valid) {
            m_entries.clear();
            m_valid = static_cast<uint8_t>(RepairScan());
        } else if (!RootEntryHoldsRoot() || !SampledEntriesHoldTheirObjects()) {
            // A table that reads well but sends the root, or other objects,
            // to other bytes (a damaged cross-reference stream, the offsets
            // of another file, offsets shifted by an edit) is rebuilt by the
            // scan. Where the scan finds no root, the table read stands.
            std::vector<CPDFXRefEntry> read = std::move(m_entries);
            const CDPKObjectHandle trailer = m_trailer;
            const int32_t rootNumber = m_rootNumber, rootGeneration = m_rootGeneration;
            m_entries.clear();
            if (!RepairScan()) {
                m_entries = std::move(read);
                m_trailer = trailer;
                m_rootNumber = rootNumber;
                m_rootGeneration = rootGeneration;
                m_repaired = false;
            }
        }
    } else {
        m_valid = static_cast<uint8_t>(RepairScan());
    }
    if (!m_valid)
        return;
    ReadHintTables();
    ReadEncryption();
}

CPDFParser::~CPDFParser()
{
    // Objects go before the streams and the name table they use.
    m_entries.clear();
    m_linearizationDict = CDPKObjectHandle();
    m_trailer = CDPKObjectHandle();
    m_xrefStreamDict = CDPKObjectHandle();
    m_currentXRefStream = CDPKObjectHandle();
    for (CDPKObjectHandle* handle : {&m_owner, &m_user, &m_ownerKey, &m_userKey, &m_permissions, &m_idArray, &m_idFirst})
        *handle = CDPKObjectHandle();
    if (m_fileStream)
        m_fileStream->Release();
    if (m_names)
        m_names->Release();
    m_cryptFilters.clear();
}

// ---- Objects ---------------------------------------------------------------

const CPDFXRefEntry* CPDFParser::GetEntry(int32_t number) const
{
    if (number < 0 || number >= GetSize())
        return nullptr;
    return &m_entries[static_cast<size_t>(number)];
}

void CPDFParser::ResizeEntries(int64_t size)
{
    m_entries.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
}

bool CPDFParser::IsLoading(int32_t number) const
{
    return std::find(m_loading.begin(), m_loading.end(), number) != m_loading.end();
}

CDPKObjectHandle CPDFParser::GetObject(int32_t number, int32_t generation)
{
    if (number < 0 || number >= GetSize())
        return CDPKObjectHandle::Null();
    {
        const CPDFXRefEntry& entry = m_entries[static_cast<size_t>(number)];
        if (generation != entry.generation)
            return CDPKObjectHandle::Null();
        if (entry.cache.GetKind() != kOLKindNone)
            return entry.cache;
    }
    // An object whose loading needs itself, or loading nested too deeply,
    // reads as null instead of recursing.
    if (IsLoading(number) || static_cast<int32_t>(m_loading.size()) >= kMaxLoadDepth)
        return CDPKObjectHandle::Null();
    m_loading.push_back(number);

    CDPKObjectHandle loaded;
    const CPDFXRefEntry& entry = m_entries[static_cast<size_t>(number)];
    if (entry.type == CPDFXRefEntry::kInUse && entry.offset >= 0) {
        loaded = LoadObjectAt(entry.offset, -1);
        if (!IsObjectValue(loaded))
            loaded = CDPKObjectHandle();
        CPDFXRefEntry& slot = m_entries[static_cast<size_t>(number)];
        const bool stream = loaded.GetValueKind() == kOLKindStream;
        if (slot.cache.GetKind() == kOLKindNone && loaded.HasValue() && (m_cacheStreams || !stream))
            slot.cache = loaded;
    }
    if (!loaded.HasValue() && m_entries[static_cast<size_t>(number)].type == CPDFXRefEntry::kCompressed &&
        LoadObjectStream(number)) {
        const CPDFXRefEntry& slot = m_entries[static_cast<size_t>(number)];
        if (slot.cache.GetKind() != kOLKindNone)
            loaded = slot.cache;
    }
    m_loading.pop_back();
    // The object a reference reaches through this entry is object (number,
    // generation), whatever the header in the file said: a save writes it
    // back under that number, never over another object's.
    if (COLObject* object = loaded.GetObject()) {
        if (object->IsIndirect() && (object->GetObjectNumber() != number || object->GetGeneration() != generation))
            object->SetIndirect(number, generation);
    }
    return loaded.HasValue() ? loaded : CDPKObjectHandle::Null();
}

int32_t CPDFParser::TakeStreamEndScan(int32_t want)
{
    const int64_t taken = std::clamp<int64_t>(kMaxStreamEndScan - m_streamEndScan, 0, std::max(want, 0));
    m_streamEndScan += taken;
    return static_cast<int32_t>(taken);
}

bool CPDFParser::CacheObject(int32_t number, int32_t generation, const CDPKObjectHandle& object)
{
    // A file's table already holds every number the file defines; a number
    // beyond it would only size the table after a damaged or hostile value.
    const int64_t bound = m_fileStream ? int64_t(GetSize()) : int64_t(kMaxCachedObjectNumber) + 1;
    if (number < 0 || number >= bound)
        return false;
    if (number >= GetSize())
        ResizeEntries(int64_t(number) + 1);
    CPDFXRefEntry& entry = m_entries[static_cast<size_t>(number)];
    entry.type = CPDFXRefEntry::kInUse;
    entry.number = number;
    entry.generation = generation;
    entry.cache = object;
    return true;
}

CPDFLexer* CPDFParser::MakeLexer(int32_t offset, int32_t length)
{
    if (!m_fileStream || offset < 0 || offset > m_fileLength)
        return nullptr;
    CPDFBaseStream* range = m_fileStream->MakeSubStream(m_headerPosition + offset, length, CDPKObjectHandle::Null());
    if (!range)
        return nullptr;
    range->AddRef();
    auto* lexer = new CPDFLexer(range, m_names);
    lexer->AddRef();
    range->Release();
    return lexer;
}

namespace {

// White space allowed between a table's offset and the header it names.
constexpr int32_t kRootHeaderWhiteSpace = 64;

}  // namespace

bool CPDFParser::HeaderNamesObject(int32_t offset, int32_t number)
{
    // The header starts at the offset, after white space at most: the
    // lexer would read past a comment (the file's own first line) to the
    // object behind it.
    if (!m_fileStream || offset < 0 || offset > m_fileLength)
        return false;
    CPDFBaseStream* range = m_fileStream->MakeSubStream(m_headerPosition + offset, -1, CDPKObjectHandle::Null());
    if (!range)
        return false;
    range->AddRef();
    int32_t c = range->Reset() ? range->GetChar() : -1;
    for (int32_t skipped = 0; c >= 0 && PDFIsAsciiSpace(c) && skipped < kRootHeaderWhiteSpace; ++skipped)
        c = range->GetChar();
    range->Release();
    if (!PDFIsDigit(c))
        return false;
    CPDFLexer* lexer = MakeLexer(offset, -1);
    if (!lexer)
        return false;
    CPDFObjectParser parser(this, lexer);
    lexer->Release();
    const CDPKObjectHandle& first = parser.GetFirstToken();
    if (first.GetKind() != kOLKindInteger || first.GetInteger() != number ||
        parser.GetSecondToken().GetKind() != kOLKindInteger)
        return false;
    parser.Shift();
    parser.Shift();
    return parser.GetFirstToken().IsSeparator(kOLSepObj);
}

bool CPDFParser::RootEntryHoldsRoot()
{
    // Only the headers are read: nothing is loaded or kept before the
    // encryption dictionary is.
    const CPDFXRefEntry* entry = GetEntry(m_rootNumber);
    // The root reference must reach the entry: one of another generation
    // reads as null.
    if (!entry || entry->generation != m_rootGeneration)
        return false;
    if (entry->type == CPDFXRefEntry::kInUse)
        return HeaderNamesObject(entry->offset, m_rootNumber);
    if (entry->type != CPDFXRefEntry::kCompressed)
        return false;
    const CPDFXRefEntry* holder = GetEntry(entry->number);
    return holder && holder->type == CPDFXRefEntry::kInUse && HeaderNamesObject(holder->offset, entry->number);
}

bool CPDFParser::SampledEntriesHoldTheirObjects()
{
    // At most this many objects stored at an offset are looked at, evenly
    // spread over the table, so that opening a large file stays cheap.
    constexpr size_t kSampledEntries = 32;
    size_t inUse = 0;
    for (const CPDFXRefEntry& entry : m_entries)
        inUse += entry.type == CPDFXRefEntry::kInUse;
    const size_t stride = std::max<size_t>(1, inUse / kSampledEntries);
    size_t seen = 0, sampled = 0, astray = 0;
    for (size_t number = 0; number < m_entries.size(); ++number) {
        const CPDFXRefEntry& entry = m_entries[number];
        if (entry.type != CPDFXRefEntry::kInUse || seen++ % stride != 0)
            continue;
        ++sampled;
        astray += !HeaderNamesObject(entry.offset, static_cast<int32_t>(number));
    }
    // Most of them astray is a table of other offsets (every object moved
    // by an edit); one stray entry is left to the objects that use it, as
    // a scan could give its number to the wrong one of two headers.
    return astray * 2 <= sampled;
}

CDPKObjectHandle CPDFParser::ParseIndirectAt(int32_t offset, int32_t length, int32_t* number,
                                             int32_t* generation)
{
    CPDFLexer* lexer = MakeLexer(offset, length);
    if (!lexer)
        return CDPKObjectHandle();
    CPDFObjectParser parser(this, lexer);
    lexer->Release();
    const CDPKObjectHandle& first = parser.GetFirstToken();
    const CDPKObjectHandle& second = parser.GetSecondToken();
    if (first.GetKind() != kOLKindInteger || second.GetKind() != kOLKindInteger)
        return CDPKObjectHandle();
    const int32_t n = first.GetInteger();
    const int32_t g = second.GetInteger();
    if (n < 0 || g < 0 || g > 65535)
        return CDPKObjectHandle();
    parser.Shift();
    parser.Shift();
    if (!parser.GetFirstToken().IsSeparator(kOLSepObj))
        return CDPKObjectHandle();
    parser.Shift();
    *number = n;
    *generation = g;
    const uint8_t* key = m_standardHandler ? GetFileKey() : nullptr;
    return parser.ParseObject(key, true, n, g);
}

CDPKObjectHandle CPDFParser::LoadObjectAt(int32_t offset, int32_t length)
{
    int32_t number = 0;
    int32_t generation = 0;
    CDPKObjectHandle object = ParseIndirectAt(offset, length, &number, &generation);
    return object.GetKind() == kOLKindNone ? CDPKObjectHandle::Null() : object;
}

int32_t CPDFParser::LoadObjectStream(int32_t number)
{
    const CPDFXRefEntry* entry = GetEntry(number);
    if (!entry)
        return 0;
    if (entry->cache.GetKind() != kOLKindNone)
        return 1;
    if (entry->type != CPDFXRefEntry::kCompressed)
        return 0;
    const int32_t s = entry->number;
    const CPDFXRefEntry* holder = GetEntry(s);
    // An object stream stored in an object stream is not followed.
    if (!holder || holder->type == CPDFXRefEntry::kCompressed)
        return 0;
    const CDPKObjectHandle stream = GetObject(holder->number, holder->generation);
    if (stream.GetKind() != kOLKindStream + 1 || !stream.GetObject())
        return 0;
    auto* object = static_cast<COLStream*>(stream.GetObject());
    COLDict* dict = DPKDictOf(object->GetDict());
    if (!dict || !dict->HasType(COLNameTable::FindWellKnown("ObjStm")))
        return 0;
    const CDPKObjectHandle first = dict->Get("First");
    const CDPKObjectHandle count = dict->Get("N");
    // No object stream holds more objects than the table has numbers.
    if (!first.IsInteger() || !count.IsInteger() || count.GetInteger() < 0 ||
        count.GetInteger() > GetSize())
        return 0;
    ICommonStream* data = object->GetDecodedStream();
    if (!data)
        return 0;
    auto* lexer = new CPDFLexer(data, m_names);
    lexer->AddRef();
    data->Release();
    CPDFObjectParser parser(this, lexer);
    lexer->Release();

    const int32_t n = count.GetInteger();
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < n; ++i) {
        // Pairs of object number and offset; the offsets are not used.
        if (parser.GetFirstToken().GetKind() != kOLKindInteger ||
            parser.GetSecondToken().GetKind() != kOLKindInteger)
            return 0;
        numbers.push_back(parser.GetFirstToken().GetInteger());
        parser.Shift();
        parser.Shift();
    }
    for (int32_t i = 0; i < n; ++i) {
        if (parser.GetFirstToken().IsEnd())
            break;
        CDPKObjectHandle value = parser.ParseObject(nullptr, false, 0, 0);
        if (value.GetKind() == kOLKindNone)
            return 0;
        const int32_t k = numbers[static_cast<size_t>(i)];
        if (k < 0 || k >= GetSize() || !IsObjectValue(value))
            continue;
        CPDFXRefEntry& slot = m_entries[static_cast<size_t>(k)];
        if (slot.type == CPDFXRefEntry::kCompressed && slot.number == s && slot.cache.GetKind() == kOLKindNone)
            slot.cache = CDPKObjectHandle::MakeIndirect(value, k, 0);
    }
    return 1;
}

// ---- Document information ----------------------------------------------------

std::unique_ptr<wchar_t[]> CPDFParser::GetInfoString(COLDict* info, const char* key)
{
    const CDPKObjectHandle value = info->Get(key);
    if (value.GetKind() != kOLKindString + 1 || !value.GetObject())
        return nullptr;
    auto* string = static_cast<COLString*>(value.GetObject());
    if (string->GetLength() < 1)
        return nullptr;
    CUnicodeString text;
    SLDecodePDFText(string->GetBytes(), string->GetLength(), text);
    auto field = std::make_unique<wchar_t[]>(size_t(text.GetLength()) + 1);
    std::copy(text.GetBuffer(), text.GetBuffer() + text.GetLength(), field.get());
    field[text.GetLength()] = 0;
    return field;
}

int32_t CPDFParser::GetDocInfo(CPDFDocInfo& info)
{
    COLDict* trailer = DPKDictOf(m_trailer);
    if (!trailer)
        return 0;
    const CDPKObjectHandle reference = trailer->GetDirect("Info");
    if (!reference.IsReference())
        return 0;
    const CDPKObjectHandle resolved = COLRef::Resolve(reference, this);
    COLDict* dict = DPKDictOf(resolved);
    if (!dict)
        return 0;
    static const char* const kKeys[CPDFDocInfo::kCount] = {
        "Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate"};
    for (int32_t i = 0; i < CPDFDocInfo::kCount; ++i)
        info.fields[i] = GetInfoString(dict, kKeys[i]);
    return 1;
}
