#include "security/model/XPLSecurity.h"

#include "package/xml/XMLDOM.h"

CXPLSecurity::CXPLSecurity(CXPLDocContext* context, const CUnicodeString& partPath,
                           const CUnicodeString& docID, int64_t id, int32_t accessLevel)
    : PartPath(partPath), DocID(docID), ID(id), AccessLevel(accessLevel)
{
    Context = context;
}

CXPLSecurity::~CXPLSecurity() = default;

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
    if (!HasLocalSecurity)
        AccessLevel = kXPLAccessOwner;
    return 0;
}

int CXPLSecurity::CompleteLoad()
{
    if (ID == 0)
        return kXPLSecurityNoID;
    if (DigestMethod.IsEmpty())
        return kXPLSecurityNoDigestMethod;
    if (EncryptMethod.IsEmpty())
        return kXPLSecurityNoEncryptMethod;
    return 0;
}
