// Reads arbitrary bytes as the security part of a small book written by
// druxgen, in format 1.0, 1.1 or 1.2 (the first byte, modulo 3): the book
// is opened through the kit from memory and the part read by the main
// entry's loader. A local security read is then asked two passwords and
// every permission, its rights are turned into their canonical text and
// written back with the segments, as a save would. The three books are
// written once; each input only stores its part anew.
#include "DruxFuzzSaving.h"
#include "MemoryFileOp.h"
#include "DruxGen.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/kit/DruxKit.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLRightsObject.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSegments.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kSecurityFuzzPart[] = L"/Doc_1/Sec.xml";

druxgen::Bytes SecurityFuzzBook(const wchar_t* version)
{
    druxgen::Book book;
    book.Version = version;
    druxgen::Document document;
    document.DocID = L"0123456789ABCDEF0123456789ABCDEF";
    document.SecurityPath = L"Doc_1/Sec.xml";
    book.Documents = {document};
    book.Parts.push_back({kSecurityFuzzPart, {'<', 'a', '/', '>'}});
    druxgen::Bytes bytes;
    if (!druxgen::WriteBytes(book, bytes).empty())
        bytes.clear();
    return bytes;
}

// Runs the writer steps into a memory stream, as a save does.
template <typename Write>
void SecurityFuzzWrite(Write write)
{
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != 0 || stream == nullptr)
        return;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(kSecurityFuzzPart)));
        if (writer != nullptr && writer->StartDocument(nullptr) == 0 && write(writer.get()) == 0)
            writer->EndDocument();
    }
    ReleaseEosStream(&stream);
}

void SecurityFuzzExercise(CXPLSecurity* security, int32_t version)
{
    if (CXPLSegmentDescription* segments = security->SegmentDescription) {
        int64_t id = 0;
        segments->GetSegmentIDOfPage(1, &id);
        segments->GetSegmentIDOfPart(CUnicodeString(L"\\Doc_1\\Res\\a.png"), &id);
        SecurityFuzzWrite([&](IEosXMLSAXWriter* writer) { return segments->WriteXML(writer); });
        std::unique_ptr<CXPLSegmentDescription> copy(segments->Clone());
        if (copy != nullptr)
            copy->SegmentTable.AddSegment(2, 3, &id);
    }
    CXPLLocalSecurity* local = security->LocalSecurity;
    if (local == nullptr)
        return;
    local->CheckPassword(L"owner-pass");
    local->CheckPassword(L"user-pass");
    if (local->RightsObject != nullptr && local->RightsObject->Permission != nullptr) {
        for (int32_t kind = 0; kind <= 11; ++kind) {
            int32_t bits = 0;
            local->RightsObject->Permission->GetPermission(kind == 0 ? 0 : 1, kind, &bits);
        }
    }
    auto* editor = static_cast<CXPLLocalSecurityEditor*>(local->GetEditor());
    if (editor == nullptr)
        return;
    std::vector<uint8_t> canonical;
    editor->CanonicalRights(0, version, canonical);
    SecurityFuzzWrite([&](IEosXMLSAXWriter* writer) { return editor->WriteXML(writer, 0, version); });
    std::unique_ptr<CXPLLocalSecurity> copy(editor->CloneLocalSecurity());
    if (copy != nullptr) {
        auto* copyEditor = static_cast<CXPLLocalSecurityEditor*>(copy->GetEditor());
        if (copyEditor != nullptr && copyEditor->SetAdminPassword(L"o") == 0 && copyEditor->SetUserPassword(L"u") == 0)
            SecurityFuzzWrite([&](IEosXMLSAXWriter* writer) { return copyEditor->WriteXML(writer, 0, version); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20) || !druxfuzz::StartSavingKit())
        return 0;
    static const druxgen::Bytes books[3] = {SecurityFuzzBook(L"1.0"), SecurityFuzzBook(L"1.1"),
                                            SecurityFuzzBook(L"1.2")};
    static const int32_t versions[3] = {0x100, 0x101, 0x102};
    const int which = data[0] % 3;
    if (books[which].empty())
        return 0;
    druxgen::Bytes bytes;
    if (!druxgen::ReplacePart(books[which], kSecurityFuzzPart, druxgen::Bytes(data + 1, data + size), bytes).empty())
        return 0;
    druxgen::MemoryFileOp callback(std::move(bytes), true);
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0 || file == nullptr)
        return 0;
    if (file->OpenFileOP(&callback, 0) == 0) {
        auto* object = static_cast<CXPLDRUXFile*>(file->QueryInterface(kXEKSelf));
        file->IsDocProtected(0);
        if (CXPLSecurity* security = object->MainEntry != nullptr ? object->MainEntry->GetSecurity(0) : nullptr)
            SecurityFuzzExercise(security, versions[which]);
        IXEKDoc* document = nullptr;
        file->OpenDoc(&document, 0, L"owner-pass");
    }
    DruxKitReleaseFile(file);
    return 0;
}
