// The schema tree of the main entry "/__main.xml" and its probe tree.
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"

namespace {

// Every node of the tree exists from version 1.0 on; below it every node,
// the root included, is the null node of its kind, so such a main entry is
// refused at its root.
void BuildDocInfo(XPLElementRef& body)
{
    // Required in each body, so a main entry with two "DocBody" elements carries two of these
    // records.
    XPLElementRef info = body.Element(L"DocInfo", kXPLRequiredOnce);
    // The owner is set before the children are read, and CompleteLoad runs after the last of them,
    // when the fields below have their values.
    info.New<CXPLDocInfo>()
        .Link(&CXPLDocBody::DocInfo)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLDocInfo::CompleteLoad);
    info.Element(L"DocID", kXPLRequiredOnce).Member(&CXPLDocInfo::DocID);
    info.Element(L"Title", kXPLOptionalOnce).Member(&CXPLDocInfo::Title);
    info.Element(L"Author", kXPLOptionalOnce).Member(&CXPLDocInfo::Author);
    info.Element(L"Subject", kXPLOptionalOnce).Member(&CXPLDocInfo::Subject);
    info.Element(L"Keywords", kXPLOptionalOnce).Member(&CXPLDocInfo::Keywords);

    XPLElementRef creator = info.Element(L"CreatorInfo", kXPLOptionalOnce);
    // The creator record exists only if the element does. Inside it the creator, date and version
    // are required, while the creator's ID may be missing.
    creator.New<CXPLDocCreatorInfo>().Link(&CXPLDocInfo::CreatorInfo).OnStart(&CXPLObject::SetOwner);
    creator.Element(L"Creator", kXPLRequiredOnce).Member(&CXPLDocCreatorInfo::Creator);
    creator.Element(L"CreationDate", kXPLRequiredOnce).Member(&CXPLDocCreatorInfo::CreationDate);
    creator.Element(L"Version", kXPLRequiredOnce).Member(&CXPLDocCreatorInfo::Version);
    creator.Element(L"CreatorID", kXPLOptionalOnce).Member(&CXPLDocCreatorInfo::CreatorID);

    // This date belongs to the document information itself. The "ModDate" inside "ModifierInfo"
    // further down fills a separate field of another record, and from version 1.2 on both may be
    // present.
    info.Element(L"ModDate", kXPLOptionalOnce).Member(&CXPLDocInfo::ModDate);

    // The modifier record and its four children share this gate, so before 1.2 the whole branch is
    // made of null nodes.
    const XPLGate from12 = XPLFrom(kXPLVersion1_2);
    XPLElementRef modifier = info.Element(L"ModifierInfo", kXPLOptionalOnce, from12);
    modifier.New<CXPLDocModifierInfo>()
        .Link(&CXPLDocInfo::ModifierInfo)
        .OnStart(&CXPLObject::SetOwner);
    modifier.Element(L"Modifier", kXPLRequiredOnce, from12).Member(&CXPLDocModifierInfo::Modifier);
    modifier.Element(L"ModDate", kXPLRequiredOnce, from12).Member(&CXPLDocModifierInfo::ModDate);
    modifier.Element(L"Version", kXPLRequiredOnce, from12).Member(&CXPLDocModifierInfo::Version);
    modifier.Element(L"ModifierID", kXPLOptionalOnce, from12).Member(&CXPLDocModifierInfo::ModifierID);

    info.Element(L"DocType", kXPLOptionalOnce).Member(&CXPLDocInfo::DocType);
    info.Element(L"Cover", kXPLOptionalOnce).Member(&CXPLDocInfo::Cover);

    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    XPLElementRef custom = info.Element(L"CustomInfo", kXPLOptionalRepeated, from11);
    // Items are read into a temporary record and appended, so "CustomInfo" may be repeated, with a
    // name and a value required in each.
    custom.Temp<__XPL_DOCCUSTOMINFO>().Append(&CXPLDocInfo::CustomInfo);
    custom.Attribute(L"ItemName", kXPLRequiredOnce, from11).Member(&__XPL_DOCCUSTOMINFO::ItemName);
    custom.Attribute(L"ItemValue", kXPLRequiredOnce, from11).Member(&__XPL_DOCCUSTOMINFO::ItemValue);

    info.Element(L"Metadata", kXPLOptionalOnce).Member(&CXPLDocInfo::Metadata);
}

}  // namespace

// Builds the full tree for one version and subset. Three root attributes, the revision tracks and
// the bodies are bound to CXPLMainEntry, and the set gets the tree at the end, so a build that
// throws leaves set.MainEntry as it was.
void BuildMainEntrySchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = {set.Version, set.Subset};
    // No factory is bound to the root here: the CXPLMainEntry that the members write to is not
    // made by this function's bindings.
    XPLElementRef root = XPLSchemaRoot(key, L"__main", kXPLRequiredOnce);
    root.Attribute(L"Version", kXPLRequiredOnce).Member(&CXPLMainEntry::Version);
    root.Attribute(L"PhysicalModel", kXPLRequiredOnce).Member(&CXPLMainEntry::PhysicalModel);
    root.Attribute(L"SubsetType", kXPLRequiredOnce).Member(&CXPLMainEntry::SubsetType);

    XPLElementRef track = root.Element(L"RevisionTrack", kXPLOptionalRepeated);
    // Tracks may be missing, but a track must hold at least one "DocRevision". CompleteLoad runs
    // once those revisions have been appended.
    track.New<CXPLRevisionTrack>()
        .Append(&CXPLMainEntry::RevisionTracks)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLRevisionTrack::CompleteLoad);
    XPLElementRef revision = track.Element(L"DocRevision", kXPLRequiredRepeated);
    revision.Temp<__XPL_DOCREVISION>().Append(&CXPLRevisionTrack::DocRevisions);
    revision.Attribute(L"PhysicalSeqNumber", kXPLRequiredOnce)
        .Member(&__XPL_DOCREVISION::PhysicalSeqNumber);
    revision.Attribute(L"RevisionNumber", kXPLRequiredOnce).Member(&__XPL_DOCREVISION::RevisionNumber);

    // At least one body is required, and further ones are appended to the same list in the order
    // read.
    XPLElementRef body = root.Element(L"DocBody", kXPLRequiredRepeated);
    body.New<CXPLDocBody>()
        .Append(&CXPLMainEntry::DocBodies)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLDocBody::CompleteLoad);
    body.Element(L"SecDescription", kXPLOptionalOnce).Member(&CXPLDocBody::SecDescription);
    // The document root is required in a body, while the security description may be left out.
    body.Element(L"DocRoot", kXPLRequiredOnce).Member(&CXPLDocBody::DocRoot);
    BuildDocInfo(body);

    set.MainEntry = root.Detach();
}

// Builds a small tree with the three root attributes and no child elements. It takes no version or
// subset, so a caller can read those attributes before either is known.
CXPLXMLElementParser* BuildMainEntryProbeSchema()
{
    // The same in every version: no gate closes and nothing is deprecated.
    const XPLSchemaKey key = {kXPLVersionLast, 16};
    // Passed to the root and the attributes alike, so that no node here depends on a version
    // range.
    const XPLGate always = XPLAnyVersion();
    XPLElementRef root = XPLSchemaRoot(key, L"__main", kXPLRequiredOnce, always);
    // These three bindings repeat the root attributes of the full tree; a change to one of them
    // there has to be made here as well.
    root.Attribute(L"Version", kXPLRequiredOnce, always).Member(&CXPLMainEntry::Version);
    root.Attribute(L"PhysicalModel", kXPLRequiredOnce, always).Member(&CXPLMainEntry::PhysicalModel);
    root.Attribute(L"SubsetType", kXPLRequiredOnce, always).Member(&CXPLMainEntry::SubsetType);
    // The tree is not kept in a schema set: the detached pointer goes to the caller, who has to
    // look after it.
    return root.Detach();
}
