/*
 * Holds a document's identity and descriptive data (IDs, titles, creator and modifier records,
 * cover, custom items), answers queries about them and writes them as XML. The information object
 * owns the data; its editor changes that data in place and reports the change through
 * NotifyChanged. Cover and metadata are kept only as package paths, so their bytes travel through
 * the document context or are copied from container to container. After a load, CompleteLoad has
 * to run before the paths and the revision ID are relied on. Here 5 answers a bad argument and 8 a
 * failed allocation or failed random bytes.
 */
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLXMLWriting.h"

#include "drux/text/XPLFileInfo.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLWriter.h"
#include "crypto/XSLCrypto.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// The encoding with which the information's own parts are written.
constexpr int kInfoPartEncoding = 2;

// The text is tested before the buffer, so a document without the ID answers missingCode even when
// the caller passes null; 5 means the ID is there but has nowhere to go. The buffer must hold 16
// bytes, the binary form of the 32 digits that XPLNewDocIDText makes.
int HexIDBytes(const CUnicodeString& text, uint8_t* bytes, int missingCode)
{
    if (text.IsEmpty())
        return missingCode;
    if (bytes == nullptr)
        return 5;
    HexTextToBytes(text, bytes, 16);
    return 0;
}

// Copies one part, when the source can tell its size, into the target
// under the same path.
int CopyPart(druxns::IEosContainer* source, druxns::IEosContainer* target,
             const CUnicodeString& path, int readCode, int writeCode)
{
    // An unset path counts as success, since both parts that CopyParts hands over are optional.
    if (path.IsEmpty())
        return 0;
    int64_t size = 0;
    // A call with a null buffer asks for the size alone. A part whose size cannot be had is
    // skipped with 0 and not reported, so a path that names no readable entry does not stop the
    // copy.
    if (source->ReadEntry(path.GetBuffer(), nullptr, &size, 0, nullptr) != 0 || size < 0)
        return 0;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]);
    if (bytes == nullptr)
        return 8;
    // ReadEntry takes the capacity in this variable and may change it, so the write below uses got
    // and not the size asked for earlier.
    int64_t got = size;
    int rc = source->ReadEntry(path.GetBuffer(), bytes.get(), &got, 0, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, readCode);
    // The encoding chain is a list closed by its own end item, and the count of 2 passed below
    // includes that item. The target entry is deflated whatever encoding the source entry had.
    const __XDA_ECSITEM chain[2] = {{static_cast<uint8_t>(kXDACodeDeflate), nullptr},
                                    {static_cast<uint8_t>(kXDACodeEnd), nullptr}};
    rc = target->AddEntryFromBuffer(path.GetBuffer(), bytes.get(), got, chain, 2, false);
    return EosSiteCode(rc, writeCode);
}

}  // namespace

// Makes an ID of 16 random bytes written as 32 upper-case hexadecimal digits. On failure it
// answers false and leaves the text as it was, so callers can test it before they change anything.
bool XPLNewDocIDText(CUnicodeString& text)
{
    unsigned char* bytes = nullptr;
    if (CryptoRandomBytes(&bytes, 16, nullptr, 0) != kCryptoOK || bytes == nullptr)
        return false;
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    wchar_t digits[33];
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first: 0x3A at i = 1 puts '3' into digits[2] and 'A'
        // into digits[3]. Byte 15 fills places 30 and 31, which leaves place 32 for the
        // terminator.
        digits[2 * i] = kHex[bytes[i] >> 4];
        digits[2 * i + 1] = kHex[bytes[i] & 15];
    }
    digits[32] = 0;
    // The random bytes come in a buffer that this function has to release, and with free, not
    // delete.
    std::free(bytes);
    text = digits;
    return true;
}

// ---- Creator and modifier information --------------------------------------

CXPLEditorObject* CXPLDocCreatorInfo::GetEditor()
{
    return EnsureEditor<CXPLDocCreatorInfoEditor>(this);
}

CXPLEditorObject* CXPLDocModifierInfo::GetEditor()
{
    return EnsureEditor<CXPLDocModifierInfoEditor>(this);
}

// Writes the children only; the enclosing CreatorInfo element is opened and closed by
// CXPLDocInfoEditor::WriteXML. The first failing element ends the chain and its code is returned.
// Creator, date and version are passed on even when empty, while an empty ID is left out.
int CXPLDocCreatorInfoEditor::WriteXML(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    const auto* info = static_cast<const CXPLDocCreatorInfo*>(Object);
    int rc = XPLWriteTextElement(writer, L"Creator", info->Creator, kXPLCreatorWriteCreator);
    if (rc == 0)
        rc = XPLWriteTextElement(writer, L"CreationDate", info->CreationDate, kXPLCreatorWriteDate);
    if (rc == 0)
        rc = XPLWriteTextElement(writer, L"Version", info->Version, kXPLCreatorWriteVersion);
    if (rc == 0 && !info->CreatorID.IsEmpty())
        rc = XPLWriteTextElement(writer, L"CreatorID", info->CreatorID, kXPLCreatorWriteID);
    return rc;
}

// Works as the creator's writer does, inside the ModifierInfo element that the caller opens. Only
// the ID is optional here too.
int CXPLDocModifierInfoEditor::WriteXML(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    const auto* info = static_cast<const CXPLDocModifierInfo*>(Object);
    int rc = XPLWriteTextElement(writer, L"Modifier", info->Modifier, kXPLModifierWriteModifier);
    if (rc == 0)
        rc = XPLWriteTextElement(writer, L"ModDate", info->ModDate, kXPLModifierWriteDate);
    if (rc == 0)
        rc = XPLWriteTextElement(writer, L"Version", info->Version, kXPLModifierWriteVersion);
    if (rc == 0 && !info->ModifierID.IsEmpty())
        rc = XPLWriteTextElement(writer, L"ModifierID", info->ModifierID, kXPLModifierWriteID);
    return rc;
}

// ---- CXPLDocInfo ----------------------------------------------------------

CXPLDocInfo::~CXPLDocInfo()
{
    // These three are owned and may be null, which delete accepts. The editor's Remove methods set
    // their pointer back to null after deleting, so nothing is deleted twice here.
    delete CreatorInfo;
    delete ModifierInfo;
    delete CustomInfo;
}

CXPLEditorObject* CXPLDocInfo::GetEditor()
{
    return EnsureEditor<CXPLDocInfoEditor>(this);
}

// Looks at the Editor field and not at GetEditor, so that asking works on a const object. Without
// an editor the answer is false, because the flag lives in the editor: RenewDocID raises it and
// WriteXML lowers it.
bool CXPLDocInfo::IsDocIDRenewed() const
{
    return Editor != nullptr && static_cast<const CXPLDocInfoEditor*>(Editor)->Renewed;
}

int CXPLDocInfo::CompleteLoad()
{
    // WriteXML leaves the revision out when it equals the document ID and for versions below 259.
    // An empty revision therefore stands for the document ID, and this puts it back.
    if (RevisionID.IsEmpty())
        RevisionID = DocID;
    // Paths read from a part name package entries only: ".." stops at the
    // package root.
    if (!Cover.IsEmpty())
        MakeAbsolutePath(Cover, CUnicodeString(L"/"));
    if (!Metadata.IsEmpty())
        MakeAbsolutePath(Metadata, CUnicodeString(L"/"));
    return 0;
}

// The result is a void pointer, so each case first casts to the exact type that the identifier
// stands for. With several base classes the addresses may differ, and the caller must cast back to
// that same type. An unknown identifier gives null.
void* CXPLDocInfo::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLDocInfo*>(this);
    case kXEKIIDDocInfo:
        return static_cast<IXEKDocInfo*>(this);
    case kXEKIIDDocInfoEditor: {
        auto* editor = static_cast<CXPLDocInfoEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKDocInfoEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

int CXPLDocInfo::GetDocIDBytes(uint8_t bytes[16])
{
    return HexIDBytes(DocID, bytes, kXPLDocInfoNoDocID);
}

int CXPLDocInfo::GetRevisionIDBytes(uint8_t bytes[16])
{
    return HexIDBytes(RevisionID, bytes, kXPLDocInfoNoRevisionID);
}

// Answers 1 when the document has no creator record, tested before the argument, and 5 for a null
// struct. In both cases nothing is written to the struct.
int CXPLDocInfo::GetCreatorInfo(__XEK_DOCCREATORINFO* info)
{
    if (CreatorInfo == nullptr)
        return 1;
    if (info == nullptr)
        return 5;
    info->Creator = CreatorInfo->Creator.GetStringOrNull();
    info->CreationDate = CreatorInfo->CreationDate.GetStringOrNull();
    info->Version = CreatorInfo->Version.GetStringOrNull();
    info->CreatorID = CreatorInfo->CreatorID.GetStringOrNull();
    return 0;
}

int CXPLDocInfo::GetModifierInfo(__XEK_DOCMODIFIERINFO* info)
{
    if (ModifierInfo == nullptr)
        return 1;
    if (info == nullptr)
        return 5;
    info->Modifier = ModifierInfo->Modifier.GetStringOrNull();
    info->ModDate = ModifierInfo->ModDate.GetStringOrNull();
    info->Version = ModifierInfo->Version.GetStringOrNull();
    info->ModifierID = ModifierInfo->ModifierID.GetStringOrNull();
    return 0;
}

// Reads the cover with the document's own key record and gives its bytes to the caller. The type
// name is taken from the extension of the stored path, as the package keeps no separate type for
// it here.
int CXPLDocInfo::GetCover(__XEK_DATABUFFER* buffer)
{
    if (Cover.IsEmpty())
        return kXPLDocInfoNoCover;
    if (buffer == nullptr)
        return 5;
    const XPLCryptInfo crypt =
        Context != nullptr ? Context->GetDocumentCryptInfo() : XPLCryptInfo();
    XPLFileData data;
    const int rc = XPLGetPartInfo(Context, Cover, crypt, &data);
    if (rc != 0)
        return EosSiteCode(rc, kXPLDocInfoCoverRead);
    CUnicodeString extension;
    GetFileExtension(Cover, extension);
    XEKSetTypeName(buffer, extension.GetBuffer());
    buffer->Length = data.Length;
    buffer->Data = data.Data;
    // The caller's struct now holds the buffer. Clearing the local record leaves one holder, so
    // the bytes are not given up with the local when it goes out of scope.
    data.Data = nullptr;
    data.Length = 0;
    return 0;
}

// A list that was never made counts as empty. The index checks elsewhere rest on this: with a
// count of 0 every index is refused before CustomInfo is dereferenced.
int32_t CXPLDocInfo::GetCustomInfoCount()
{
    return CustomInfo != nullptr ? static_cast<int32_t>(CustomInfo->size()) : 0;
}

int CXPLDocInfo::GetCustomInfo(int32_t index, __XEK_DOCCUSTOMINFO* info)
{
    if (index < 0 || index >= GetCustomInfoCount() || info == nullptr)
        return 5;
    const __XPL_DOCCUSTOMINFO& item = (*CustomInfo)[static_cast<size_t>(index)];
    info->ItemName = item.ItemName.GetStringOrNull();
    info->ItemValue = item.ItemValue.GetStringOrNull();
    return 0;
}

// ---- CXPLDocInfoEditor ----------------------------------------------------

void* CXPLDocInfoEditor::QueryInterface(int32_t identifier)
{
    // The editor answers for its own interface and passes all other identifiers to the information
    // object. That object's editor case is thus never reached from here, and the two methods
    // cannot call each other in a circle.
    if (identifier == kXEKIIDDocInfoEditor)
        return static_cast<IXEKDocInfoEditor*>(this);
    CXPLDocInfo* info = GetInfo();
    if (info == nullptr)
        return nullptr;
    return info->QueryInterface(identifier);
}

// Gives the document a new identity: both IDs take the same value, as in a document with no later
// revision. The ID is made first, so a failure returns 8 with the old IDs intact.
int CXPLDocInfoEditor::RenewDocID()
{
    CUnicodeString id;
    if (!XPLNewDocIDText(id))
        return 8;
    GetInfo()->DocID = id;
    GetInfo()->RevisionID = id;
    Renewed = true;
    return NotifyChanged();
}

// The shared body of the plain text setters: the pointer to member picks the field, so each setter
// stores and notifies in the same way.
int CXPLDocInfoEditor::SetText(CUnicodeString CXPLDocInfo::*field, const wchar_t* text)
{
    GetInfo()->*field = text;
    return NotifyChanged();
}

int CXPLDocInfoEditor::SetTitle(const wchar_t* text)
{
    return SetText(&CXPLDocInfo::Title, text);
}

int CXPLDocInfoEditor::SetAuthor(const wchar_t* text)
{
    return SetText(&CXPLDocInfo::Author, text);
}

int CXPLDocInfoEditor::SetSubject(const wchar_t* text)
{
    return SetText(&CXPLDocInfo::Subject, text);
}

int CXPLDocInfoEditor::SetKeywords(const wchar_t* text)
{
    return SetText(&CXPLDocInfo::Keywords, text);
}

int CXPLDocInfoEditor::SetDocType(const wchar_t* text)
{
    return SetText(&CXPLDocInfo::DocType, text);
}

// This date belongs to the information object itself and WriteXML emits it only for versions 256
// and 257. From 258 on the written date is the one in the modifier record, which this method does
// not touch.
int CXPLDocInfoEditor::SetModDate(const wchar_t* text)
{
    return SetText(&CXPLDocInfo::ModDate, text);
}

int CXPLDocInfoEditor::SetCreatorInfo(const __XEK_DOCCREATORINFO* info)
{
    if (info == nullptr)
        return 5;
    return SetCreatorInfo(info->Creator, info->CreationDate, info->Version, info->CreatorID);
}

int CXPLDocInfoEditor::SetModifierInfo(const __XEK_DOCMODIFIERINFO* info)
{
    if (info == nullptr)
        return 5;
    return SetModifierInfo(info->Modifier, info->ModDate, info->Version, info->ModifierID);
}

// Harmless when there is no record, though the change is still notified. The null pointer makes
// GetCreatorInfo answer 1 and WriteXML skip the element.
int CXPLDocInfoEditor::RemoveCreatorInfo()
{
    CXPLDocInfo* info = GetInfo();
    delete info->CreatorInfo;
    info->CreatorInfo = nullptr;
    return NotifyChanged();
}

int CXPLDocInfoEditor::RemoveModifierInfo()
{
    CXPLDocInfo* info = GetInfo();
    delete info->ModifierInfo;
    info->ModifierInfo = nullptr;
    return NotifyChanged();
}

int CXPLDocInfoEditor::SetCover(const __XEK_DATABUFFER* buffer)
{
    CXPLDocInfo* info = GetInfo();
    CXPLDocContext* context = info->Context;
    // An empty buffer is refused and does not clear the cover; RemoveCover is the way to do that.
    if (context == nullptr || buffer == nullptr || buffer->Length <= 0 || buffer->Data == nullptr)
        return kXPLDocInfoCoverRefused;
    CUnicodeString path;
    // The part's name is built from the document ID and the buffer's type name, so the road map
    // must exist before a cover can be set.
    if (context->RoadMap == nullptr ||
        context->RoadMap->MakeCoverName(info->DocID, buffer->TypeName, path) != 0)
        return kXPLDocInfoCoverNoName;
    const int rc =
        context->WritePartBytes(path, buffer->Data, buffer->Length, XPLCryptInfo(), kInfoPartEncoding);
    if (rc != 0)
        return EosSiteCode(rc, kXPLDocInfoCoverWrite);
    // The old cover goes only once the new one is stored, so that a failed
    // write never leaves the document without its cover.
    if (!info->Cover.IsEmpty() && info->Cover != path) {
        // GetContainer gives the save target while one is set, the same package that
        // WritePartBytes wrote to. The path comparison above matters: if the new cover took the
        // old name, this removal would delete the bytes just stored.
        if (druxns::IEosContainer* container = context->GetContainer())
            container->RemoveEntry(info->Cover.GetBuffer());
    }
    info->Cover = path;
    NotifyChanged();
    return 0;
}

int CXPLDocInfoEditor::RemoveCover()
{
    CXPLDocInfo* info = GetInfo();
    if (!info->Cover.IsEmpty() && info->Context != nullptr) {
        if (druxns::IEosContainer* container = info->Context->GetContainer())
            container->RemoveEntry(info->Cover.GetBuffer());
    }
    // The path is cleared even when no context or container is there to remove the entry from, so
    // the document stops referring to a cover in any case.
    info->Cover.Empty();
    NotifyChanged();
    return 0;
}

int CXPLDocInfoEditor::SetCustomInfo(int32_t index, const __XEK_DOCCUSTOMINFO* info)
{
    CXPLDocInfo* docInfo = GetInfo();
    if (info == nullptr || index < 0 || index >= docInfo->GetCustomInfoCount())
        return 5;
    __XPL_DOCCUSTOMINFO& item = (*docInfo->CustomInfo)[static_cast<size_t>(index)];
    item.ItemName = info->ItemName;
    item.ItemValue = info->ItemValue;
    return NotifyChanged();
}

int CXPLDocInfoEditor::AddCustomInfo(const __XEK_DOCCUSTOMINFO* info)
{
    if (info == nullptr)
        return 5;
    return AddCustomInfo(info->ItemName, info->ItemValue);
}

int CXPLDocInfoEditor::RemoveCustomInfo(int32_t index)
{
    CXPLDocInfo* info = GetInfo();
    if (index < 0 || index >= info->GetCustomInfoCount())
        return 5;
    // Later items move down by one: after removing index 1 of three, the former index 2 is index
    // 1. A caller that removes several should go from the highest index to the lowest.
    info->CustomInfo->erase(info->CustomInfo->begin() + index);
    return NotifyChanged();
}

// Carries the cover and then the metadata from one package to the other under unchanged paths. The
// first real failure ends the copy, and the separate codes tell which part failed and whether
// reading or writing did.
int CXPLDocInfoEditor::CopyParts(druxns::IEosContainer* source, druxns::IEosContainer* target)
{
    if (source == nullptr || target == nullptr)
        return 5;
    const CXPLDocInfo* info = GetInfo();
    const int rc = CopyPart(source, target, info->Cover, kXPLDocInfoCopyCoverRead,
                            kXPLDocInfoCopyCoverWrite);
    if (rc != 0)
        return rc;
    return CopyPart(source, target, info->Metadata, kXPLDocInfoCopyMetadataRead,
                    kXPLDocInfoCopyMetadataWrite);
}

// Makes the record on first use and sets its owner before anything else works with it. All four
// texts are replaced together, so a caller that wants to change one has to pass the others again.
int CXPLDocInfoEditor::SetCreatorInfo(const wchar_t* creator, const wchar_t* creationDate,
                                      const wchar_t* version, const wchar_t* creatorID)
{
    CXPLDocInfo* info = GetInfo();
    if (info->CreatorInfo == nullptr) {
        info->CreatorInfo = new CXPLDocCreatorInfo();
        info->CreatorInfo->SetOwner(info);
    }
    // Tested before the texts are assigned, so a refusal leaves the existing values as they were.
    if (info->CreatorInfo->GetEditor() == nullptr)
        return kXPLDocInfoNoCreatorEditor;
    info->CreatorInfo->Creator = creator;
    info->CreatorInfo->CreationDate = creationDate;
    info->CreatorInfo->Version = version;
    info->CreatorInfo->CreatorID = creatorID;
    return NotifyChanged();
}

int CXPLDocInfoEditor::SetModifierInfo(const wchar_t* modifier, const wchar_t* modDate,
                                       const wchar_t* version, const wchar_t* modifierID)
{
    CXPLDocInfo* info = GetInfo();
    if (info->ModifierInfo == nullptr) {
        info->ModifierInfo = new CXPLDocModifierInfo();
        info->ModifierInfo->SetOwner(info);
    }
    if (info->ModifierInfo->GetEditor() == nullptr)
        return kXPLDocInfoNoModifierEditor;
    info->ModifierInfo->Modifier = modifier;
    info->ModifierInfo->ModDate = modDate;
    info->ModifierInfo->Version = version;
    info->ModifierInfo->ModifierID = modifierID;
    return NotifyChanged();
}

int CXPLDocInfoEditor::AddCustomInfo(const wchar_t* name, const wchar_t* value)
{
    CXPLDocInfo* info = GetInfo();
    if (info->CustomInfo == nullptr)
        info->CustomInfo = new std::vector<__XPL_DOCCUSTOMINFO>();
    __XPL_DOCCUSTOMINFO item;
    item.ItemName = name;
    item.ItemValue = value;
    info->CustomInfo->push_back(item);
    return NotifyChanged();
}

// Writes the elements in a fixed order, with the format version deciding which may appear. It also
// changes the object: an empty document ID is filled, and the revision is renewed unless
// keepRevision is set. Any failure returns at once, with the elements before it already passed to
// the writer.
int CXPLDocInfoEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version,
                                bool keepRevision)
{
    if (writer == nullptr)
        return 5;
    CXPLDocInfo* info = GetInfo();

    // Made before any output, so that a failure here leaves both the writer and the object
    // untouched.
    CUnicodeString revision;
    if (!XPLNewDocIDText(revision))
        return 8;
    // A document without an ID takes the fresh revision as its ID. The two are then equal, and the
    // test further down writes no RevisionID.
    if (info->DocID.IsEmpty())
        info->DocID = revision;
    if (!keepRevision)
        info->RevisionID = revision;

    int rc = XPLWriteTextElement(writer, L"DocID", info->DocID, kXPLDocInfoWriteDocID);
    if (rc != 0)
        return rc;
    Renewed = false;
    // The fresh number is what gets written, also with keepRevision, which only decides whether
    // the object in memory takes it over. For example, version 259 with an existing ID writes both
    // elements, while version 258 writes DocID alone.
    if (version >= 259 && revision != info->DocID) {
        rc = XPLWriteTextElement(writer, L"RevisionID", revision, kXPLDocInfoWriteRevisionID);
        if (rc != 0)
            return rc;
    }
    // The text members are references to the object's own strings, so nothing is copied for the
    // table. The order of the rows is the order of the elements, and empty texts are left out.
    struct {
        const wchar_t* name;
        const CUnicodeString& text;
        int code;
    } const simple[] = {
        {L"Title", info->Title, kXPLDocInfoWriteTitle},
        {L"Author", info->Author, kXPLDocInfoWriteAuthor},
        {L"Subject", info->Subject, kXPLDocInfoWriteSubject},
        {L"Keywords", info->Keywords, kXPLDocInfoWriteKeywords},
    };
    for (const auto& item : simple) {
        if (!item.text.IsEmpty() &&
            (rc = XPLWriteTextElement(writer, item.name, item.text, item.code)) != 0)
            return rc;
    }

    if (info->CreatorInfo != nullptr) {
        auto* editor = static_cast<CXPLDocCreatorInfoEditor*>(info->CreatorInfo->GetEditor());
        if (editor == nullptr)
            return kXPLDocInfoCreatorEditor;
        if ((rc = writer->StartElement(L"CreatorInfo", nullptr)) != 0)
            return EosSiteCode(rc, kXPLDocInfoCreatorStart);
        if ((rc = editor->WriteXML(writer)) != 0)
            return EosSiteCode(rc, kXPLDocInfoCreatorContent);
        if ((rc = writer->EndElement(L"CreatorInfo", nullptr)) != 0)
            return EosSiteCode(rc, kXPLDocInfoCreatorEnd);
    }
    // ModDate and ModifierInfo exclude each other by version: 256 and 257 carry the bare date, 258
    // and later the whole modifier record.
    if ((version == 256 || version == 257) && !info->ModDate.IsEmpty()) {
        rc = XPLWriteTextElement(writer, L"ModDate", info->ModDate, kXPLDocInfoWriteModDate);
        if (rc != 0)
            return rc;
    }
    if (version >= 258 && info->ModifierInfo != nullptr) {
        auto* editor = static_cast<CXPLDocModifierInfoEditor*>(info->ModifierInfo->GetEditor());
        if (editor == nullptr)
            return kXPLDocInfoModifierEditor;
        if ((rc = writer->StartElement(L"ModifierInfo", nullptr)) != 0)
            return EosSiteCode(rc, kXPLDocInfoModifierStart);
        if ((rc = editor->WriteXML(writer)) != 0)
            return EosSiteCode(rc, kXPLDocInfoModifierContent);
        if ((rc = writer->EndElement(L"ModifierInfo", nullptr)) != 0)
            return EosSiteCode(rc, kXPLDocInfoModifierEnd);
    }
    if (!info->DocType.IsEmpty() &&
        (rc = XPLWriteTextElement(writer, L"DocType", info->DocType, kXPLDocInfoWriteDocType)) != 0)
        return rc;
    if (!info->Cover.IsEmpty() &&
        (rc = XPLWritePathElement(writer, L"Cover", info->Cover, kXPLDocInfoWriteCover)) != 0)
        return rc;
    if (version >= 257 && info->CustomInfo != nullptr) {
        for (const __XPL_DOCCUSTOMINFO& item : *info->CustomInfo) {
            // An item without a name is not written but stays in the list, so the number of
            // elements can be lower than GetCustomInfoCount.
            if (item.ItemName.IsEmpty())
                continue;
            if ((rc = writer->StartElement(L"CustomInfo", nullptr)) != 0)
                return EosSiteCode(rc, kXPLDocInfoCustomStart);
            // Both attributes have to follow StartElement directly, before the element is ended;
            // the item has no text content.
            if ((rc = XPLWriteAttribute(writer, L"ItemName", item.ItemName)) != 0)
                return EosSiteCode(rc, kXPLDocInfoCustomName);
            if ((rc = XPLWriteAttribute(writer, L"ItemValue", item.ItemValue)) != 0)
                return EosSiteCode(rc, kXPLDocInfoCustomValue);
            if ((rc = writer->EndElement(L"CustomInfo", nullptr)) != 0)
                return EosSiteCode(rc, kXPLDocInfoCustomEnd);
        }
    }
    if (!info->Metadata.IsEmpty() &&
        (rc = XPLWritePathElement(writer, L"Metadata", info->Metadata,
                                  kXPLDocInfoWriteMetadata)) != 0)
        return rc;
    return 0;
}
