// The making of filter streams by filter name and of the chain of filters
// that decodes a stream object's data.
#include "pdf/parser/DJVUDecoderStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/PDFASCII85DecoderStream.h"
#include "pdf/parser/PDFASCIIHexDecoderStream.h"
#include "pdf/parser/PDFBaseStream.h"
#include "pdf/parser/PDFCCITTFaxDecoderStream.h"
#include "pdf/parser/PDFCryptStream.h"
#include "pdf/parser/PDFDCTDecoderStream.h"
#include "pdf/parser/PDFEOFStream.h"
#include "pdf/parser/PDFFlateDecoderStream.h"
#include "pdf/parser/PDFJBIG2Stream.h"
#include "pdf/parser/PDFJPXStream.h"
#include "pdf/parser/PDFLZWDecoderStream.h"
#include "pdf/parser/PDFParser.h"
#include "pdf/parser/PDFRunLengthDecoderStream.h"

#include "filter/Header/Filter.h"

#include <atomic>
#include <cstring>

namespace {

enum class FilterKind {
    kUnknown, kASCIIHex, kASCII85, kLZW, kFlate, kRunLength, kCCITTFax, kJBIG2, kDCT, kJPX, kCrypt,
    kDjVu,
};

FilterKind KindOfName(const char* name)
{
    static const struct {
        const char* name;
        const char* abbreviation;
        FilterKind kind;
    } kNames[] = {
        {"ASCIIHexDecode", "AHx", FilterKind::kASCIIHex},
        {"ASCII85Decode", "A85", FilterKind::kASCII85},
        {"LZWDecode", "LZW", FilterKind::kLZW},
        {"FlateDecode", "Fl", FilterKind::kFlate},
        {"RunLengthDecode", "RL", FilterKind::kRunLength},
        {"CCITTFaxDecode", "CCF", FilterKind::kCCITTFax},
        {"JBIG2Decode", nullptr, FilterKind::kJBIG2},
        {"DCTDecode", "DCT", FilterKind::kDCT},
        {"JPXDecode", "JPX", FilterKind::kJPX},
        {"Crypt", nullptr, FilterKind::kCrypt},
        {"DjVuDecode", nullptr, FilterKind::kDjVu},
    };
    if (!name)
        return FilterKind::kUnknown;
    for (const auto& entry : kNames) {
        if (std::strcmp(name, entry.name) == 0 ||
            (entry.abbreviation && std::strcmp(name, entry.abbreviation) == 0))
            return entry.kind;
    }
    return FilterKind::kUnknown;  // WaveletDecode and any other name
}

// The parameters of a filter: entries of its decode parameters when those
// are a dictionary, with references resolved; a missing entry or one of
// another type gives the default.
class FilterParams {
public:
    explicit FilterParams(const CDPKObjectHandle& parms)
        : m_dict(parms.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(parms.GetObject()) : nullptr)
    {
    }
    int32_t Integer(const char* key, int32_t fallback) const
    {
        const CDPKObjectHandle value = m_dict ? m_dict->Get(key) : CDPKObjectHandle::Null();
        return value.IsInteger() ? value.GetInteger() : fallback;
    }
    int32_t Flag(const char* key, bool fallback) const
    {
        const CDPKObjectHandle value = m_dict ? m_dict->Get(key) : CDPKObjectHandle::Null();
        return (value.GetValueKind() == kOLKindBoolean ? value.GetBoolean() : fallback) ? 1 : 0;
    }
    CDPKObjectHandle Value(const char* key) const { return m_dict ? m_dict->Get(key) : CDPKObjectHandle::Null(); }

private:
    COLDict* m_dict;
};

bool NamesCrypt(const CDPKObjectHandle& filters)
{
    if (filters.IsName())
        return KindOfName(filters.GetName()) == FilterKind::kCrypt;
    if (filters.GetKind() != kOLKindArray + 1)
        return false;
    auto* array = static_cast<COLArray*>(filters.GetObject());
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const CDPKObjectHandle element = array->GetAt(i);
        if (element.IsName() && KindOfName(element.GetName()) == FilterKind::kCrypt)
            return true;
    }
    return false;
}

// The value of the first key present and not null, else null.
CDPKObjectHandle EntryOrAlternative(COLDict* dict, const char* key, const char* alternative)
{
    CDPKObjectHandle value = dict ? dict->Get(key) : CDPKObjectHandle::Null();
    if (!value.HasValue() && dict)
        value = dict->Get(alternative);
    return value;
}

}  // namespace

ICommonStream* CPDFFilterStream::Create(const char* name, CPDFParser* document, ICommonStream* source,
                                        const CDPKObjectHandle& decodeParms, int32_t number,
                                        int32_t generation, bool byteMode)
{
    if (!source)
        return nullptr;
    const FilterParams params(decodeParms);
    switch (KindOfName(name)) {
    case FilterKind::kASCIIHex:
        return new CPDFASCIIHexDecoderStream(source);
    case FilterKind::kASCII85:
        return new CPDFASCII85DecoderStream(source);
    case FilterKind::kRunLength:
        return new CPDFRunLengthDecoderStream(source);
    case FilterKind::kJPX:
        return new CPDFJPXStream(source);
    case FilterKind::kLZW:
    case FilterKind::kFlate: {
        const int32_t predictor = params.Integer("Predictor", 1);
        const int32_t columns = params.Integer("Columns", 1);
        const int32_t colors = params.Integer("Colors", 1);
        const int32_t bits = params.Integer("BitsPerComponent", 8);
        if (KindOfName(name) == FilterKind::kLZW)
            return new CPDFLZWDecoderStream(source, predictor, columns, colors, bits);
        return new CPDFFlateDecoderStream(source, predictor, columns, colors, bits);
    }
    case FilterKind::kCCITTFax: {
        const FaxParams fax = {0,
                               params.Integer("K", 0),
                               params.Flag("EndOfLine", false),
                               params.Flag("EncodedByteAlign", false),
                               params.Integer("Columns", 1728),
                               params.Integer("Rows", 0),
                               params.Flag("EndOfBlock", true),
                               params.Flag("BlackIs1", false)};
        return new CPDFCCITTFaxDecoderStream(source, fax);
    }
    case FilterKind::kJBIG2:
        return new CPDFJBIG2Stream(source, params.Value("JBIG2Globals"));
    case FilterKind::kDCT:
        return new CPDFDCTDecoderStream(source, byteMode);
    case FilterKind::kCrypt: {
        const CDPKObjectHandle filterName = params.Value("Name");
        std::unique_ptr<CPDFCryptFilter> filter;
        if (document && filterName.IsName())
            filter = document->FindCryptFilter(filterName.GetName());
        return new CPDFCryptStream(source, std::move(filter), number, generation);
    }
    case FilterKind::kDjVu:
        return new CDJVUDecoderStream(source, params.Integer("Components", 8),
                                      params.Integer("BitsPerComponent", 1), params.Integer("Length", 0));
    case FilterKind::kUnknown:
        break;
    }
    return new CPDFEOFStream(source);
}

ICommonStream* CPDFFilterStream::BuildChain(ICommonStream* base, const CDPKObjectHandle& dict,
                                            int32_t number, int32_t generation, bool byteMode)
{
    if (!base)
        return nullptr;
    auto* d = dict.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(dict.GetObject()) : nullptr;
    const CDPKObjectHandle filters = EntryOrAlternative(d, "Filter", "F");
    const CDPKObjectHandle parms = EntryOrAlternative(d, "DecodeParms", "DP");
    const bool isArray = filters.GetKind() == kOLKindArray + 1;
    if (filters.HasValue() && !filters.IsName() && !isArray)
        return nullptr;

    auto* baseStream = dynamic_cast<CPDFBaseStream*>(base);
    CPDFParser* document = baseStream ? baseStream->GetDocument() : nullptr;
    ICommonStream* current = base;
    if (document && document->UsesCryptFilters() && !NamesCrypt(filters)) {
        CDPKObjectHandle cryptParms = COLDict::Create(document, false, 0, 0);
        auto* cryptDict = static_cast<COLDict*>(cryptParms.GetObject());
        cryptDict->Set("Name", CDPKObjectHandle::Name(document->GetNameTable()->Intern(document->GetStmF())));
        cryptDict->Set("Type", CDPKObjectHandle::Name(COLNameTable::FindWellKnown("CryptFilterDecodeParms")));
        current = Create("Crypt", document, current, cryptParms, number, generation, byteMode);
    }
    if (filters.IsName())
        return Create(filters.GetName(), document, current, parms, number, generation, byteMode);
    if (!isArray)
        return current;

    auto* array = static_cast<COLArray*>(filters.GetObject());
    if (array->GetCount() > kMaxChainLength)
        return new CPDFEOFStream(current);
    const bool parmsArray = parms.GetKind() == kOLKindArray + 1;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const CDPKObjectHandle element = array->GetAt(i);
        const CDPKObjectHandle elementParms =
            parmsArray ? static_cast<COLArray*>(parms.GetObject())->GetAt(i) : CDPKObjectHandle::Null();
        if (element.IsName())
            current = Create(element.GetName(), document, current, elementParms, number, generation, byteMode);
        else
            current = new CPDFEOFStream(current);
    }
    return current;
}

bool CPDFFilterStream::DecoderTypeAvailable(int type)
{
    // 0 not asked yet, 1 available, 2 not available.
    static std::atomic<uint8_t> answers[256];
    if (type < 0 || type > 255)
        return false;
    uint8_t answer = answers[type].load(std::memory_order_relaxed);
    if (answer == 0) {
        bool available = false;
        if (CDecoder* decoder = CreateDecoder(type)) {
            available = true;
            DestroyDecoder(&decoder);
        } else if (CEncoder* encoder = CreateEncoder(type)) {
            available = true;
            DestroyEncoder(&encoder);
        }
        answer = available ? 1 : 2;
        answers[type].store(answer, std::memory_order_relaxed);
    }
    return answer == 1;
}
