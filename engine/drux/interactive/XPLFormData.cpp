// The XML of a form's data over the engine's DOM, and the name rule of
// forms.
#include "drux/core/XPLDocContext.h"
#include "drux/interactive/XPLForms.h"
#include "package/xml/XMLDOM.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

// Loads, edits and saves form data held as an owned DOM, where a null document stands for data
// without content. This declaration is what saving writes for a null document, and the parse
// helper accepts it back as null, so empty data survives a round trip. Both loaders parse first
// and replace the held document only on success, so a failed load keeps the old data. Loading from
// text and setting a value raise the Modified flag, while loading a part does not.
const char kXPLEmptyFormData[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Refuses null and empty names, slashes, colons, control characters and two dots in a row: "a.b"
// passes, "a..b" does not. Looking one character ahead stays in range, as the terminator follows
// the last character.
bool XPLIsValidFormName(const wchar_t* name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    for (const wchar_t* c = name; *c != 0; ++c) {
        if (*c == L'/' || *c == L'\\' || *c == L':' || *c < 0x20 || *c == 0x7F)
            return false;
        if (c[0] == L'.' && c[1] == L'.')
            return false;
    }
    return true;
}

CXPLFormData::~CXPLFormData()
{
    delete Document;
}

namespace {

// Whether the bytes hold an XML declaration and white space alone: what
// an empty data object writes.
bool FormDataIsEmptyDocument(const uint8_t* bytes, int64_t length)
{
    const std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    // A UTF-8 byte order mark is stepped over first, as it does not count as white space in the
    // search below.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos || text.compare(at, 5, "<?xml") != 0)
        return false;
    const size_t end = text.find("?>", at);
    // Only white space may follow the first "?>": a declaration with a newline after it is empty,
    // one followed by "<a/>" is not.
    return end != std::string::npos && text.find_first_not_of(" \t\r\n", end + 2) == std::string::npos;
}

// The parsed bytes: true with a DOM, true with null for an empty document,
// false when they are not XML (or too many for the DOM's length).
bool FormDataParse(const uint8_t* bytes, int64_t length, CXMLDOMDocument** document)
{
    *document = nullptr;
    // The length is checked before it is narrowed to 32 bits: 4294967296 would otherwise become 0.
    if (bytes == nullptr || length <= 0 || length > std::numeric_limits<uint32_t>::max())
        return false;
    *document = CXMLDOMDocument::LoadFromBuffer(bytes, static_cast<uint32_t>(length));
    return *document != nullptr || FormDataIsEmptyDocument(bytes, length);
}

}  // namespace

int CXPLFormData::LoadPart(CXPLDocContext* context, const CUnicodeString& partName)
{
    if (context == nullptr || partName.IsEmpty())
        return kXPLFormDataLoadArguments;
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    const XPLCryptInfo crypt = context->GetPartCryptInfo(0, partName, 0);
    if (context->ReadPartBytes(partName, crypt, &bytes, &size, true) != 0 || bytes == nullptr) {
        delete[] bytes;
        return kXPLFormDataLoadRead;
    }
    // From here the bytes are freed on every way out, the parse failure included.
    std::unique_ptr<uint8_t[]> owned(bytes);
    CXMLDOMDocument* parsed = nullptr;
    if (!FormDataParse(bytes, size, &parsed))
        return kXPLFormDataLoadParse;
    delete Document;
    Document = parsed;
    return 0;
}

int CXPLFormData::LoadText(CXPLDocContext* context, const uint8_t* bytes, int64_t length)
{
    if (context == nullptr || bytes == nullptr || length <= 0)
        return kXPLFormDataTextArguments;
    CXMLDOMDocument* parsed = nullptr;
    if (!FormDataParse(bytes, length, &parsed))
        return kXPLFormDataTextParse;
    delete Document;
    Document = parsed;
    Modified = true;
    return 0;
}

int CXPLFormData::Save(CXPLDocContext* context, const CUnicodeString& partName)
{
    if (context == nullptr || partName.IsEmpty())
        return kXPLFormDataSaveArguments;
    const XPLCryptInfo crypt = context->GetSavePartCryptInfo(0, partName, 0);
    if (Document != nullptr) {
        // Form data of any design is kept as deflated text.
        if (context->WritePartXML(partName, Document, crypt, kXPLPartEncoding) != 0)
            return kXPLFormDataSaveDOM;
        return 0;
    }
    const auto* declaration = reinterpret_cast<const uint8_t*>(kXPLEmptyFormData);
    if (context->WritePartBytes(partName, declaration, static_cast<int64_t>(std::strlen(kXPLEmptyFormData)), crypt,
                                kXPLPartEncoding) != 0)
        return kXPLFormDataSaveDeclaration;
    return 0;
}

int CXPLFormData::GetValue(const CUnicodeString& path, CUnicodeString& text) const
{
    text.Empty();
    // The text is already emptied, so a failed read never leaves the caller's former value. No
    // path or no document gives 4, a failed lookup 1.
    if (path.IsEmpty() || Document == nullptr)
        return 4;
    return Document->GetNodeText(path, text) == 0 ? 0 : 1;
}

int CXPLFormData::SetValue(const CUnicodeString& path, const CUnicodeString& text)
{
    if (path.IsEmpty())
        return 1;
    // Data without content gets its document on the first value set.
    if (Document == nullptr)
        Document = new CXMLDOMDocument();
    if (Document->SetNodeText(path, text) != 0)
        return 1;
    Modified = true;
    return 0;
}
