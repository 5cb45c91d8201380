// The schema tree of a document's security part: the descriptor with its
// methods, the encryption segments, and the password security with its
// rights, and the document's signatures; and the schema tree of a binary
// signature part. Every node exists from version 1.0 on; ExportForAccessibility
// from 1.2, Signature from 1.1.
#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"
#include "foundation/DKTypes.h"
#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLPermission.h"
#include "drux/security/XPLRightsObject.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSegments.h"
#include "drux/security/XPLSignature.h"

namespace {

void BuildSecuritySegments(XPLElementRef& root)
{
    XPLElementRef description = root.Element(L"SegmentDescription", kXPLOptionalOnce);
    description.New<CXPLSegmentDescription>()
        .Link(&CXPLSecurity::SegmentDescription)
        .OnStart(&CXPLObject::SetOwner);
    description.Element(L"SegmentMethod", kXPLRequiredOnce).Member(&CXPLSegmentDescription::SegmentMethod);

    XPLElementRef table = description.Element(L"SegmentTable", kXPLRequiredOnce);
    table.MemberObject(&CXPLSegmentDescription::SegmentTable)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLSegmentTable::OnParsed);

    XPLElementRef segment = table.Element(L"Segment", kXPLRequiredRepeated);
    segment.New<CXPLSegment>()
        .Append(&CXPLSegmentTable::Segments)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLSegment::OnParsed);
    segment.Attribute(L"SegID", kXPLRequiredOnce).Member(&CXPLSegment::SegID);
    segment.Attribute(L"PageRange", kXPLRequiredOnce).Optional(&CXPLSegment::PageRange);
    segment.Attribute(L"EncryptMethod", kXPLOptionalOnce).Optional(&CXPLSegment::EncryptMethod);
    segment.Element(L"Component", kXPLOptionalRepeated).AppendValue(&CXPLSegment::Component);
}

// One permission element with its constraints.
void BuildSecurityPermission(XPLElementRef& list, const wchar_t* name, CXPLPermission* CXPLPermissions::*slot,
                             int (CXPLPermission::*setKind)(), const XPLGate& gate = XPLGate())
{
    XPLElementRef permission = list.Element(name, kXPLOptionalOnce, gate);
    permission.New<CXPLPermission>().Link(slot).OnStart(&CXPLObject::SetOwner).OnEnd(setKind);
    XPLElementRef constraint = permission.Element(L"Constraint", kXPLOptionalRepeated, gate);
    constraint.New<CXPLConstraint>()
        .Append(&CXPLPermission::Constraints)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLConstraint::OnParsed);
    constraint.Attribute(L"Type", kXPLOptionalOnce, gate).Optional(&CXPLConstraint::Type);
    constraint.Attribute(L"Segment", kXPLRequiredOnce, gate).Optional(&CXPLConstraint::Segment);
}

void BuildSecurityLocal(XPLElementRef& root)
{
    XPLElementRef local = root.Element(L"LocalSecurity", kXPLOptionalOnce);
    local.New<CXPLLocalSecurity>()
        .Link(&CXPLSecurity::LocalSecurity)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLLocalSecurity::OnParsed);
    local.Element(L"PwdMethod", kXPLRequiredOnce).Member(&CXPLLocalSecurity::PwdMethod);
    local.Element(L"AdminPassword", kXPLRequiredOnce).Member(&CXPLLocalSecurity::AdminPassword);
    local.Element(L"UserPassword", kXPLRequiredOnce).Member(&CXPLLocalSecurity::UserPassword);

    XPLElementRef rights = local.Element(L"RightsObject", kXPLRequiredOnce);
    rights.New<CXPLRightsObject>().Link(&CXPLLocalSecurity::RightsObject).OnStart(&CXPLObject::SetOwner);
    XPLElementRef list = rights.Element(L"Permission", kXPLRequiredOnce);
    list.New<CXPLPermissions>()
        .Link(&CXPLRightsObject::Permission)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLPermissions::OnParsed);
    BuildSecurityPermission(list, L"View", &CXPLPermissions::View, &CXPLPermission::SetKindView);
    BuildSecurityPermission(list, L"Play", &CXPLPermissions::Play, &CXPLPermission::SetKindPlay);
    BuildSecurityPermission(list, L"Print", &CXPLPermissions::Print, &CXPLPermission::SetKindPrint);
    BuildSecurityPermission(list, L"Export", &CXPLPermissions::Export, &CXPLPermission::SetKindExport);
    BuildSecurityPermission(list, L"Edit", &CXPLPermissions::Edit, &CXPLPermission::SetKindEdit);
    BuildSecurityPermission(list, L"Assemble", &CXPLPermissions::Assemble, &CXPLPermission::SetKindAssemble);
    BuildSecurityPermission(list, L"Annotate", &CXPLPermissions::Annotate, &CXPLPermission::SetKindAnnotate);
    BuildSecurityPermission(list, L"Fill", &CXPLPermissions::Fill, &CXPLPermission::SetKindFill);
    BuildSecurityPermission(list, L"Signature", &CXPLPermissions::Signature, &CXPLPermission::SetKindSignature);
    BuildSecurityPermission(list, L"ExportForAccessibility", &CXPLPermissions::ExportForAccessibility,
                            &CXPLPermission::SetKindExportForAccessibility, XPLFrom(kXPLVersion1_2));

    local.Element(L"CKEncryptMethod", kXPLRequiredOnce).Member(&CXPLLocalSecurity::CKEncryptMethod);
    local.Element(L"ECK", kXPLOptionalOnce).Member(&CXPLLocalSecurity::ECK);
}

// A signature of the document (from 1.1): its start hook takes the
// descriptor, its end hook reads the signature's own part.
void BuildSecuritySignature(XPLElementRef& root)
{
    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    XPLElementRef signature = root.Element(L"Signature", kXPLOptionalRepeated, from11);
    signature.New<CXPLSignature>()
        .Append(&CXPLSecurity::Signatures)
        .OnStart(&CXPLSignature::OnAttach)
        .OnEnd(&CXPLSignature::OnParsed);
    signature.Attribute(L"ID", kXPLRequiredOnce, from11).Member(&CXPLSignature::ID);
    signature.Attribute(L"Type", kXPLRequiredOnce, from11).Member(&CXPLSignature::Type);
    signature.Attribute(L"RevisionNumber", kXPLRequiredOnce, from11).Member(&CXPLSignature::RevisionNumber);
    signature.Attribute(L"TimeStamp", kXPLRequiredOnce, from11).Member(&CXPLSignature::TimeStamp);
    signature.Element(L"SignatureFile", kXPLRequiredOnce, from11).Member(&CXPLSignature::SignatureFile);
}

}  // namespace

void BuildSecuritySchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = {set.Version, set.Subset};
    XPLElementRef root = XPLSchemaRoot(key, L"Security", kXPLRequiredOnce);
    root.OnEnd(&CXPLSecurity::OnParsed);
    root.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLSecurity::ID);
    root.Element(L"DigestMethod", kXPLRequiredOnce).Member(&CXPLSecurity::DigestMethod);
    root.Element(L"EncryptMethod", kXPLRequiredOnce).Member(&CXPLSecurity::EncryptMethod);
    root.Element(L"EncryptMode", kXPLRequiredOnce).Member(&CXPLSecurity::EncryptMode);
    BuildSecuritySegments(root);
    BuildSecurityLocal(root);
    BuildSecuritySignature(root);
    set.Security = root.Detach();
}

void BuildSignatureSchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = {set.Version, set.Subset};
    XPLElementRef root = XPLSchemaRoot(key, L"BinarySignature", kXPLRequiredOnce);
    root.OnEnd(&CXPLBinarySignData::OnParsed);
    // The ID is read and not kept: the owning signature's is written.
    root.Attribute(L"ID", kXPLRequiredOnce);
    root.Element(L"DigestMethod", kXPLRequiredOnce).Member(&CXPLBinarySignData::DigestMethod);
    root.Element(L"DigestValue", kXPLRequiredOnce).Member(&CXPLBinarySignData::DigestValue);
    root.Element(L"SignatureMethod", kXPLRequiredOnce).Member(&CXPLBinarySignData::SignatureMethod);
    root.Element(L"SignatureValue", kXPLRequiredOnce).Member(&CXPLBinarySignData::SignatureValue);
    root.Element(L"CertificationType", kXPLRequiredOnce).Member(&CXPLBinarySignData::CertificationType);
    root.Element(L"CertificationData", kXPLRequiredOnce).Member(&CXPLBinarySignData::CertificationData);
    XPLElementRef related = root.Element(L"RelatedList", kXPLOptionalOnce);
    related.New<CXPLBinarySignRelList>().Link(&CXPLBinarySignData::RelatedList);
    // The writer writes one element per page and anchor, so the reader
    // takes any number of them.
    related.Element(L"RelatedPage", kXPLOptionalRepeated).AppendValue(&CXPLBinarySignRelList::RelatedPage);
    related.Element(L"RelatedAnchor", kXPLOptionalRepeated).AppendValue(&CXPLBinarySignRelList::RelatedAnchor);
    root.Element(L"ExtData", kXPLOptionalOnce).Member(&CXPLBinarySignData::ExtData);
    set.Signature = root.Detach();
}
