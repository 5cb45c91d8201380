/*
 * Queries an opened document and writes the answers as text lines in a fixed order: file-wide
 * facts, pages, information fields, then layers. Report drives it all; the helpers turn wide
 * strings into UTF-8, and numbers and boxes into text. Pages are fetched, printed and released one
 * at a time, while a page that cannot be had gets its own line and the report goes on.
 */
#include "PdfKitInfo.h"

#include "foundation/CodePage.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLOptionalContent.h"
#include "pdf/document/DLPage.h"
#include "pdf/parser/PDFParser.h"

#include <charconv>
#include <cwchar>

namespace pdfkitinfo {

namespace {

// The order must match that of CPDFDocInfo's fields, since Report uses one index for both.
const char* const kInfoKeys[CPDFDocInfo::kCount] = {"Title",   "Author",   "Subject",      "Keywords",
                                                    "Creator", "Producer", "CreationDate", "ModDate"};

std::string Utf8(const wchar_t* text)
{
    // The converter allocates the buffer; its bytes are copied by length, then freed here. A
    // length of 0 or less gives an empty string.
    char* bytes = nullptr;
    const int64_t length = WideToUTF8(&bytes, text, static_cast<int64_t>(std::wcslen(text)));
    std::string out = length > 0 ? std::string(bytes, static_cast<size_t>(length)) : std::string();
    delete[] bytes;
    return out;
}

std::string Box(const DPKBox& box)
{
    return '[' + Number(box.left) + " " + Number(box.top) + " " + Number(box.right) + " " + Number(box.bottom) + "]";
}

}  // namespace

std::string Number(double value)
{
    char text[32];
    // to_chars writes no terminator, so the end comes from result.ptr. 612.0 becomes "612" and 0.5
    // becomes "0.5"; the longest double takes 24 characters, so 32 are enough.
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
        // This refers into the page, so nothing may read it after ReleasePage below.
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
        out << "information: "
            << (document.GetDocInfoSource() == CDLDoc::kDocInfoXmp ? "XMP metadata" : "Info dictionary") << "\n";
        for (int32_t i = 0; i < CPDFDocInfo::kCount; ++i) {
            // A null field is left out, while an empty one still prints its key.
            if (info->fields[i])
                out << kInfoKeys[i] << ": " << Utf8(info->fields[i].get()) << "\n";
        }
    }
    // The layers in object order with their state for viewing and the
    // group Order nests them under; the name comes last, as it may hold
    // anything.
    for (const auto& group : document.GetOptionalContent().Groups()) {
        out << "layer " << group->objectNumber << " " << group->generation << " " << (group->on ? "on" : "off");
        // Only the direct parent is named, so deeper nesting is read by following the numbers from
        // line to line.
        if (const CDLOCGroup* parent = group->parent)
            out << " under " << parent->objectNumber << " " << parent->generation;
        out << ": " << Utf8(group->name.c_str()) << "\n";
    }
}

}  // namespace pdfkitinfo
