#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLXMLWriting.h"

#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "security/crypto/XSLCrypto.h"

#include <cstdlib>

namespace {

int WriteAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, const CUnicodeString& text)
{
    int rc = writer->StartAttribute(name);
    if (rc == 0)
        rc = writer->WriteString(text);
    if (rc == 0)
        rc = writer->EndAttribute();
    return rc;
}

}  // namespace

bool XPLNewDocIDText(CUnicodeString& text)
{
    unsigned char* bytes = nullptr;
    if (CryptoRandomBytes(&bytes, 16, nullptr, 0) != kCryptoOK || bytes == nullptr)
        return false;
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    wchar_t digits[33];
    for (int i = 0; i < 16; ++i) {
        digits[2 * i] = kHex[bytes[i] >> 4];
        digits[2 * i + 1] = kHex[bytes[i] & 15];
    }
    digits[32] = 0;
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
    delete CreatorInfo;
    delete ModifierInfo;
    delete CustomInfo;
}

CXPLEditorObject* CXPLDocInfo::GetEditor()
{
    return EnsureEditor<CXPLDocInfoEditor>(this);
}

bool CXPLDocInfo::IsDocIDRenewed() const
{
    return Editor != nullptr && static_cast<const CXPLDocInfoEditor*>(Editor)->Renewed;
}

int CXPLDocInfo::CompleteLoad()
{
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

// ---- CXPLDocInfoEditor ----------------------------------------------------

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

int CXPLDocInfoEditor::SetCreatorInfo(const wchar_t* creator, const wchar_t* creationDate,
                                      const wchar_t* version, const wchar_t* creatorID)
{
    CXPLDocInfo* info = GetInfo();
    if (info->CreatorInfo == nullptr) {
        info->CreatorInfo = new CXPLDocCreatorInfo();
        info->CreatorInfo->SetOwner(info);
    }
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

int CXPLDocInfoEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version,
                                bool keepRevision)
{
    if (writer == nullptr)
        return 5;
    CXPLDocInfo* info = GetInfo();

    CUnicodeString revision;
    if (!XPLNewDocIDText(revision))
        return 8;
    if (info->DocID.IsEmpty())
        info->DocID = revision;
    if (!keepRevision)
        info->RevisionID = revision;

    int rc = XPLWriteTextElement(writer, L"DocID", info->DocID, kXPLDocInfoWriteDocID);
    if (rc != 0)
        return rc;
    Renewed = false;
    if (version >= 259 && revision != info->DocID) {
        rc = XPLWriteTextElement(writer, L"RevisionID", revision, kXPLDocInfoWriteRevisionID);
        if (rc != 0)
            return rc;
    }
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
            if (item.ItemName.IsEmpty())
                continue;
            if ((rc = writer->StartElement(L"CustomInfo", nullptr)) != 0)
                return EosSiteCode(rc, kXPLDocInfoCustomStart);
            if ((rc = WriteAttribute(writer, L"ItemName", item.ItemName)) != 0)
                return EosSiteCode(rc, kXPLDocInfoCustomName);
            if ((rc = WriteAttribute(writer, L"ItemValue", item.ItemValue)) != 0)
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
