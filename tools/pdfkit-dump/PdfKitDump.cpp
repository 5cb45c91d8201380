/*
 * Turns the parser's state into a line-based text report: first the file's flags and counts, then,
 * for a valid file, one line for each cross-reference entry that is set. Entries are walked by
 * number, and those not free are loaded through the parser, so a line shows both where an object
 * is said to lie and what loading it gives.
 */
#include "PdfKitDump.h"

#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFParser.h"

namespace pdfkitdump {

namespace {

const char* KindName(const CDPKObjectHandle& value)
{
    switch (value.GetValueKind()) {
    case kOLKindInteger: return "integer";
    case kOLKindReal: return "real";
    case kOLKindBoolean: return "boolean";
    case kOLKindName: return "name";
    case kOLKindRef: return "ref";
    case kOLKindString: return "string";
    case kOLKindDict: return "dict";
    case kOLKindArray: return "array";
    case kOLKindStream: return "stream";
    default: return "null";
    }
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

void Dump(CPDFParser* parser, std::ostream& out)
{
    if (!parser) {
        out << "Header no\n";
        return;
    }
    out << "Valid " << YesNo(parser->IsValid()) << "\n";
    out << "Size " << parser->GetSize() << "\n";
    out << "Root " << parser->GetRootNumber() << " " << parser->GetRootGeneration() << "\n";
    out << "XRef " << (parser->IsHybrid() ? "hybrid" : parser->IsXRefStream() ? "stream" : "table") << "\n";
    out << "Repaired " << YesNo(parser->WasRepaired()) << "\n";
    out << "Linearized " << YesNo(parser->IsLinearized()) << "\n";
    out << "Encrypted " << YesNo(parser->IsEncrypted()) << "\n";
    // An invalid file still gets the summary above, but no object lines.
    if (!parser->IsValid())
        return;
    for (int32_t n = 0; n < parser->GetSize(); ++n) {
        const CPDFXRefEntry* entry = parser->GetEntry(n);
        if (entry->type == CPDFXRefEntry::kUnset)
            continue;
        out << n << " " << entry->generation << " ";
        if (entry->type == CPDFXRefEntry::kFree) {
            out << "free\n";
            continue;
        }
        // Object 7, generation 0, in object stream 5 and holding a font dictionary gives "7 0
        // objstm 5 dict /Font".
        if (entry->type == CPDFXRefEntry::kCompressed)
            out << "objstm " << entry->number;
        else
            out << "offset " << entry->offset;
        const CDPKObjectHandle value = parser->GetObject(n, entry->generation);
        out << " " << KindName(value);
        COLDict* dict = nullptr;
        // GetKind's numbers lie one above the kOLKind constants, whereas GetValueKind in KindName
        // uses them as they are.
        if (value.GetKind() == kOLKindDict + 1)
            dict = static_cast<COLDict*>(value.GetObject());
        else if (value.GetKind() == kOLKindStream + 1)
            dict = static_cast<COLDict*>(static_cast<COLStream*>(value.GetObject())->GetDict().GetObject());
        // A value without a dictionary gets a null handle here, which is no name, so no Type is
        // printed.
        const CDPKObjectHandle type = dict ? dict->GetDirect("Type") : CDPKObjectHandle::Null();
        if (type.IsName())
            out << " /" << type.GetName();
        if (value.GetKind() == kOLKindStream + 1)
            out << " length " << static_cast<COLStream*>(value.GetObject())->GetLength();
        out << "\n";
    }
}

}  // namespace pdfkitdump
