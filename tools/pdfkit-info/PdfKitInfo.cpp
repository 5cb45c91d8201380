#include "PdfKitInfo.h"

#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/parser/PDFParser.h"

#include <charconv>

namespace pdfkitinfo {

namespace {

const char* const kInfoKeys[CPDFDocInfo::kCount] = {"Title",   "Author",   "Subject",      "Keywords",
                                                    "Creator", "Producer", "CreationDate", "ModDate"};

std::string Utf8(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) {
        const auto c = static_cast<uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Box(const DPKBox& box)
{
    return "[" + Number(box.left) + " " + Number(box.top) + " " + Number(box.right) + " " + Number(box.bottom) + "]";
}

}  // namespace

std::string Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

void Report(CDLDoc& document, std::ostream& out)
{
    int32_t major = 0, minor = 0;
    document.GetVersion(&major, &minor);
    out << "version: " << major << "." << minor << "\n";
    out << "pages: " << document.GetPageCount() << "\n";
    out << "encrypted: " << document.IsEncrypted() << "\n";
    if (const CPDFParser* parser = document.GetParser(); parser && parser->IsEncrypted())
        out << "encryption: V " << Number(parser->GetEncryptVersion()) << " R " << parser->GetRevision()
            << " key bits " << parser->GetKeyLength() << "\n";
    out << "owner: " << document.IsOwnerAuthenticated() << "\n";
    out << "print: " << document.CanPrint() << "\ncopy: " << document.CanCopy()
        << "\nmodify: " << document.CanModify() << "\nassemble: " << document.CanAssemble() << "\n";
    for (int32_t n = 1; n <= document.GetPageCount(); ++n) {
        IDPKPage* found = document.GetPage(n);
        auto* page = found ? static_cast<CDLPage*>(found->QueryInterface(kDPKInterfaceObject)) : nullptr;
        if (!page || !page->GetAttributes()) {
            out << "page " << n << ": missing\n";
            continue;
        }
        const CDLPageAttributes& attributes = *page->GetAttributes();
        out << "page " << n << ": media " << Box(attributes.GetMediaBox()) << " crop "
            << (attributes.HasCropBox() ? Box(attributes.GetCropBox()) : std::string("-")) << " rotate "
            << page->GetRotation() << " unit " << Number(attributes.GetUserUnit()) << "\n";
        // Pages already seen are let go, so a long document is not held
        // whole.
        document.ReleasePage(page, 1);
    }
    const CPDFDocInfo* info = nullptr;
    if (document.GetDocInfo(&info) && info) {
        for (int32_t i = 0; i < CPDFDocInfo::kCount; ++i) {
            if (info->fields[i])
                out << kInfoKeys[i] << ": " << Utf8(info->fields[i].get()) << "\n";
        }
    }
}

}  // namespace pdfkitinfo
