#include "security/model/XPLSecurity.h"

#include "foundation/EosFile.h"
#include "package/xml/XMLDOM.h"
#include "security/model/XPLLocalSecurity.h"
#include "security/model/XPLSegments.h"

CXPLSecurity::CXPLSecurity(CXPLDocContext* context, const CUnicodeString& partPath,
                           const CUnicodeString& docID, int64_t id, int32_t accessLevel)
    : PartPath(partPath), DocID(docID), ID(id), AccessLevel(accessLevel)
{
    Context = context;
}

CXPLSecurity::~CXPLSecurity()
{
    delete SegmentDescription;
    delete LocalSecurity;
}

int32_t CXPLSecurity::CheckPassword(const wchar_t* password)
{
    const int32_t level = HasLocalSecurity ? kXPLAccessNone : kXPLAccessOwner;
    if (level > AccessLevel)
        AccessLevel = level;
    return level;
}

int CXPLSecurity::IsOperationAllowed(int64_t segment, int32_t kind, int64_t argument) const
{
    return 1;
}

int CXPLSecurity::GetPermission(int32_t kind, int32_t target, int32_t* value) const
{
    if (!HasLocalSecurity) {
        if (value != nullptr)
            *value = 1;
        return 1;
    }
    if (value != nullptr)
        *value = 0;
    return 0;
}

int CXPLSecurity::GetSegmentIDs(std::vector<int64_t>& ids) const
{
    ids.clear();
    return 0;
}

int CXPLSecurity::GetSegmentPageRanges(int64_t id, std::vector<std::pair<int32_t, int32_t>>& ranges) const
{
    ranges.clear();
    return 1;
}

const XPLSignature* CXPLSecurity::FindSignature(int64_t id) const
{
    for (const XPLSignature& signature : GetSignatures()) {
        if (signature.ID == id)
            return &signature;
    }
    return nullptr;
}

int CXPLSecurity::GetNextSignature(int64_t previousID, const XPLSignature** signature) const
{
    *signature = nullptr;
    const std::vector<XPLSignature>& list = GetSignatures();
    if (list.empty())
        return kXPLSecurityNoSignatures;
    if (previousID == 0) {
        *signature = &list.back();
        return 0;
    }
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].ID == previousID) {
            if (i == 0)
                return kXPLSecurityNoEarlierSignature;
            *signature = &list[i - 1];
            return 0;
        }
    }
    return kXPLSecurityNoEarlierSignature;
}

int CXPLSecurity::GetDocumentKey(XPLCryptInfo* record) const
{
    if (record == nullptr)
        return 5;
    record->Clear();
    return 0;
}

int CXPLSecurity::GetPartKey(int32_t page, const CUnicodeString& partPath, int64_t fallbackSegmentID,
                             XPLCryptInfo* record) const
{
    if (record == nullptr)
        return 5;
    record->Clear();
    return 0;
}

int64_t CXPLSecurity::GetSegmentIDOfPage(int32_t page) const
{
    return 0;
}

int64_t CXPLSecurity::GetSegmentIDOfPart(const CUnicodeString& partPath) const
{
    return 0;
}

int CXPLSecurity::LoadLocalSecurity(const CXMLDOMNode* root)
{
    if (root == nullptr || !root->IsValid())
        return 5;
    CXMLDOMNode local;
    HasLocalSecurity = root->GetChildElement(CUnicodeString(L"LocalSecurity"), &local, 1) == 0;
    if (!HasLocalSecurity) {
        AccessLevel = kXPLAccessOwner;
        return 0;
    }
    return LocalSecurity != nullptr ? LocalSecurity->LoadBindingData(&local) : 0;
}

int CXPLSecurity::OnParsed()
{
    if (ID == 0)
        return kXPLSecurityNoID;
    if (DigestMethod.IsEmpty())
        return kXPLSecurityNoDigestMethod;
    if (EncryptMethod.IsEmpty())
        return kXPLSecurityNoEncryptMethod;
    if (SegmentDescription == nullptr)
        return 0;
    CUnicodeString folder;
    GetFileDirectory(PartPath, folder);
    // Every segment, also one whose ID another segment repeats.
    const CXPLSegmentTable& table = SegmentDescription->SegmentTable;
    for (size_t i = 0; i < table.Count(); ++i)
        (*table.Segments)[i]->ResolveComponents(folder);
    return 0;
}
