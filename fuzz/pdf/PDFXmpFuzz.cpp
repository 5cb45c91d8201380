// Reads arbitrary bytes as an XMP packet: the eight information fields are
// taken from them directly, then from a one-page PDF document whose
// catalogue carries them as its Metadata stream (once raw, once
// Flate-compressed) and whose trailer has no Info dictionary.
#include "PdfGen.h"
#include "PdfGenFile.h"

#include "pdf/document/DLDoc.h"
#include "pdf/document/DLXmpMetadata.h"
#include "pdf/parser/PDFParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

constexpr size_t kXmpFuzzMaxInput = 1 << 18;

void XmpFuzzCheck(const CPDFDocInfo& info)
{
    for (const auto& field : info.fields)
        if (field && std::wcslen(field.get()) > kDLXmpMaxBytes)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kXmpFuzzMaxInput)
        return 0;
    const std::string_view packet(reinterpret_cast<const char*>(data), size);
    CPDFDocInfo direct;
    DLParseXmpInfo(packet, &direct);
    XmpFuzzCheck(direct);
    for (const bool flate : {false, true}) {
        pdfgen::Builder file;
        file.Object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
        file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
        file.Stream(4, flate ? "<< /Type /Metadata /Filter /FlateDecode >>" : "<< /Type /Metadata >>",
                    flate ? pdfgen::Deflate(packet) : std::string(packet));
        file.Trailer("/Root 1 0 R");
        file.XRefTable();
        file.StartXRef();
        pdfgen::MemoryFile bytes(file.Bytes());
        CDLDoc document;
        if (!document.OpenFileOpWithPassword(&bytes, nullptr, 0))
            std::abort();
        const CPDFDocInfo* info = nullptr;
        if (document.GetDocInfo(&info) && info)
            XmpFuzzCheck(*info);
    }
    return 0;
}
