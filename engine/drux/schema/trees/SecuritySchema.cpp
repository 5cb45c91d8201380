// The schema tree of a document's security part: the descriptor with its
// methods, the encryption segments, and the password security with its
// rights. Every node exists from version 1.0 on; ExportForAccessibility
// from 1.2.
#include "drux/schema/SchemaBuilder.h"
#include "drux/schema/trees/XPLSchemaBuilders.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "foundation/DKTypes.h"
#include "security/model/XPLLocalSecurity.h"
#include "security/model/XPLPermission.h"
#include "security/model/XPLRightsObject.h"
#include "security/model/XPLSecurity.h"
#include "security/model/XPLSegments.h"

namespace {

// The whole subtree is optional, but once a SegmentDescription is present, both its SegmentMethod
// and its SegmentTable are required.
void BuildSecuritySegments(XPLElementRef& root)
{
    XPLElementRef description = root.Element(L"SegmentDescription", kXPLOptionalOnce);
    description.New<CXPLSegmentDescription>()
        .Link(&CXPLSecurity::SegmentDescription)
        .OnStart(&CXPLObject::SetOwner);
    description.Element(L"SegmentMethod", kXPLRequiredOnce).Member(&CXPLSegmentDescription::SegmentMethod);

    XPLElementRef table = description.Element(L"SegmentTable", kXPLRequiredOnce);
    // The table is bound with MemberObject and has no New, unlike the description around it and
    // the segments in it. Its end hook runs when the table closes, so OnParsed comes after the
    // segments have been read.
    table.MemberObject(&CXPLSegmentDescription::SegmentTable)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLSegmentTable::OnParsed);

    // At least one Segment must appear in the table; further ones are appended to the same list.
    XPLElementRef segment = table.Element(L"Segment", kXPLRequiredRepeated);
    segment.New<CXPLSegment>()
        .Append(&CXPLSegmentTable::Segments)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLSegment::OnParsed);
    segment.Attribute(L"SegID", kXPLRequiredOnce).Member(&CXPLSegment::SegID);
    // Optional names the kind of binding, not the occurrence: PageRange is bound this way and is
    // still required, while EncryptMethod below may be missing.
    segment.Attribute(L"PageRange", kXPLRequiredOnce).Optional(&CXPLSegment::PageRange);
    segment.Attribute(L"EncryptMethod", kXPLOptionalOnce).Optional(&CXPLSegment::EncryptMethod);
    segment.Element(L"Component", kXPLOptionalRepeated).AppendValue(&CXPLSegment::Component);
}

// One permission element with its constraints.
void BuildSecurityPermission(XPLElementRef& list, const wchar_t* name, CXPLPermission* CXPLPermissions::*slot,
                             int (CXPLPermission::*setKind)(), const XPLGate& gate = XPLGate())
{
    // The permissions share one class, so two arguments tell them apart: slot is the member that
    // receives the object, and setKind, run as end hook, gives the object its kind. Name, slot and
    // setKind must agree in each call; for L"Print" they are Print and SetKindPrint.
    XPLElementRef permission = list.Element(name, kXPLOptionalOnce, gate);
    permission.New<CXPLPermission>().Link(slot).OnStart(&CXPLObject::SetOwner).OnEnd(setKind);
    // The gate is passed on to the constraint and its attributes, so the subtree of a permission
    // exists in the same versions as the permission itself.
    XPLElementRef constraint = permission.Element(L"Constraint", kXPLOptionalRepeated, gate);
    constraint.New<CXPLConstraint>()
        .Append(&CXPLPermission::Constraints)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLConstraint::OnParsed);
    constraint.Attribute(L"Type", kXPLOptionalOnce, gate).Optional(&CXPLConstraint::Type);
    constraint.Attribute(L"Segment", kXPLRequiredOnce, gate).Optional(&CXPLConstraint::Segment);
}

// LocalSecurity may be missing as a whole. When it is present, its children are required except
// ECK, and so is the Permission element inside RightsObject.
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
    // Despite its singular name, this element is the container: it appears once and holds the ten
    // named permissions, each optional. They take ten of the 32 places that an element's seen mask
    // offers for children and attributes.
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
    // The only gated permission. In a schema set below 1.2 the node does not exist, and since null
    // nodes never gain bindings or content, BuildSecurityPermission needs no version test of its
    // own.
    BuildSecurityPermission(list, L"ExportForAccessibility", &CXPLPermissions::ExportForAccessibility,
                            &CXPLPermission::SetKindExportForAccessibility, XPLFrom(kXPLVersion1_2));

    local.Element(L"CKEncryptMethod", kXPLRequiredOnce).Member(&CXPLLocalSecurity::CKEncryptMethod);
    local.Element(L"ECK", kXPLOptionalOnce).Member(&CXPLLocalSecurity::ECK);
}

}  // namespace

// Version and subset of the set form the key under which the root is made, and the two helpers
// then hang their subtrees on that root.
void BuildSecuritySchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = {set.Version, set.Subset};
    XPLElementRef root = XPLSchemaRoot(key, L"Security", kXPLRequiredOnce);
    // The root gets an end hook but no New, Link or owner hook, unlike LocalSecurity; the bindings
    // below it still address members of CXPLSecurity directly.
    root.OnEnd(&CXPLSecurity::OnParsed);
    root.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLSecurity::ID);
    root.Element(L"DigestMethod", kXPLRequiredOnce).Member(&CXPLSecurity::DigestMethod);
    root.Element(L"EncryptMethod", kXPLRequiredOnce).Member(&CXPLSecurity::EncryptMethod);
    root.Element(L"EncryptMode", kXPLRequiredOnce).Member(&CXPLSecurity::EncryptMode);
    BuildSecuritySegments(root);
    BuildSecurityLocal(root);
    // Detach comes last, after both helpers have finished building through root, and puts the
    // complete tree into the set.
    set.Security = root.Detach();
}
