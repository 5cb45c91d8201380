// The document part: common data, the page tree with its sections,
// outlines, actions, the paths of the forms, structure and custom tags
// parts, and extension parts.
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocument.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPageNode.h"
#include "drux/pages/XPLPageSections.h"
#include "drux/pages/XPLPages.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/XPLTemplatePage.h"

namespace {

// The common data record frees only the storage of its template page list;
// the document frees the pages. A record dropped before the document took
// it (a failed "CommonData") frees them here, so they are not lost.
class CommonDataFactory final : public IXPLParserObjectFactory {
public:
    // The parent is not used: the new record starts on its own and reaches the document through
    // the link bound to "CommonData" below.
    void* Create(void* parent) override { return new XPL_DOCCOMMONDATA(); }
    void Commit(void** value) override {}
    void Destroy(void** value) override
    {
        // A missing slot and an emptied one are both accepted. Since the slot is cleared after the
        // record is deleted, a second call on it does nothing.
        if (value == nullptr || *value == nullptr)
            return;
        // The slot is untyped, and a delete through void* would run no destructor, so the pointer
        // is cast back to the type Create made.
        CXPLDocument::DeleteCommonData(static_cast<XPL_DOCCOMMONDATA*>(*value));
        *value = nullptr;
    }
};

// Binds "CommonData" to one new record linked into the document. Nodes without a gate argument
// belong to the tree wherever "CommonData" does, and the gated ones come in with 1.1 and 1.2.
void BuildCommonData(XPLElementRef& root)
{
    XPLElementRef common = root.Element(L"CommonData", kXPLRequiredOnce);
    common.WithFactory(new CommonDataFactory()).Link(&CXPLDocument::CommonData);
    common.Element(L"DefaultUnit", kXPLOptionalOnce).Member(&XPL_DOCCOMMONDATA::DefaultUnit);
    common.Element(L"MaxUnitID", kXPLRequiredOnce).Member(&XPL_DOCCOMMONDATA::MaxUnitID);
    XPLElementRef area = common.Element(L"PageArea", kXPLRequiredOnce);
    // The page area is a record inside the common data, so it is filled in place and not
    // allocated. The builder is the one the page part uses too: a change there changes both, such
    // as "ContentBox" being required before 1.2 and optional from 1.2 on.
    BuildPageAreaSchema(area.MemberObject(&XPL_DOCCOMMONDATA::PageArea));
    common.Element(L"PublicRes", kXPLOptionalRepeated).AppendValue(&XPL_DOCCOMMONDATA::PublicRes);

    // In version 1.0 this gate is closed, and the template page and its attributes become null
    // nodes that match nothing.
    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    XPLElementRef templatePage = common.Element(L"TemplatePage", kXPLOptionalRepeated, from11);
    templatePage.New<CXPLTemplatePage>().Append(&XPL_DOCCOMMONDATA::TemplatePages);
    templatePage.Attribute(L"ID", kXPLRequiredOnce, from11).Member(&CXPLTemplatePage::ID);
    templatePage.Attribute(L"BaseLoc", kXPLRequiredOnce, from11).Member(&CXPLTemplatePage::BaseLoc);
    templatePage.Attribute(L"Name", kXPLOptionalOnce, from11).Member(&CXPLTemplatePage::Name);
    templatePage.Attribute(L"ZOrderType", kXPLOptionalOnce, from11)
        .Member(&CXPLTemplatePage::ZOrderType);

    common.Element(L"DefaultCS", kXPLOptionalOnce).Member(&XPL_DOCCOMMONDATA::DefaultCS);

    const XPLGate from12 = XPLFrom(kXPLVersion1_2);
    XPLElementRef reading = common.Element(L"PreferredReadingMode", kXPLOptionalOnce, from12);
    reading.New<XPL_PREFERREDREADINGMODE>().Link(&XPL_DOCCOMMONDATA::PreferredReadingMode);
    // Required within its parent: a document may leave out "PreferredReadingMode", but one that
    // has it must give the default type.
    reading.Attribute(L"DefaultType", kXPLRequiredOnce, from12)
        .Member(&XPL_PREFERREDREADINGMODE::DefaultType);
    XPLElementRef mode = reading.Element(L"ReadingMode", kXPLOptionalRepeated, from12);
    // The mode is read into a temporary record and appended from there, unlike the template pages
    // above, which are new objects held by pointer.
    mode.Temp<XEK_READINGMODE>().Append(&XPL_PREFERREDREADINGMODE::ReadingModes);
    mode.Attribute(L"ScreenSize", kXPLRequiredOnce, from12).Member(&XEK_READINGMODE::ScreenSize);
    mode.Attribute(L"Type", kXPLRequiredOnce, from12).Member(&XEK_READINGMODE::Type);
}

void BuildPages(XPLElementRef& root)
{
    XPLElementRef pages = root.Element(L"Pages", kXPLRequiredOnce);
    // The index is built at the end of "Pages", when the page set and the sections below it have
    // been read. A start hook would find no pages yet.
    pages.New<CXPLPages>().Link(&CXPLDocument::Pages).OnEnd(&CXPLPages::BuildIndex);

    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    XPLElementRef sections = pages.Element(L"PageSections", kXPLOptionalOnce, from11);
    sections.New<CXPLPageSections>().Link(&CXPLPages::PageSections);
    // "PageSections" may be missing, but when present it must hold at least one section.
    XPLElementRef section = sections.Element(L"PageSection", kXPLRequiredRepeated, from11);
    section.Temp<__XPL_PAGESECTION>().Append(&CXPLPageSections::PageSections);
    section.Attribute(L"Title", kXPLRequiredOnce, from11).Member(&__XPL_PAGESECTION::Title);
    section.Attribute(L"PageSeqBegin", kXPLRequiredOnce, from11).Member(&__XPL_PAGESECTION::PageSeqBegin);
    section.Attribute(L"PageSeqEnd", kXPLRequiredOnce, from11).Member(&__XPL_PAGESECTION::PageSeqEnd);
    section.Attribute(L"PageNumBegin", kXPLOptionalOnce, from11)
        .Member(&__XPL_PAGESECTION::PageNumBegin);
    section.Attribute(L"NumberStyle", kXPLOptionalOnce, from11).Member(&__XPL_PAGESECTION::NumberStyle);
    section.Attribute(L"Prefix", kXPLOptionalOnce, from11).Member(&__XPL_PAGESECTION::Prefix);
    section.Attribute(L"Suffix", kXPLOptionalOnce, from11).Member(&__XPL_PAGESECTION::Suffix);

    XPLElementRef pageSet = pages.Element(L"PageSet", kXPLRequiredOnce);
    // The outermost set is bound here because it links to the pages object, while nested sets are
    // appended to their parent's children. BuildPageTreeSchema adds the attributes, the pages and
    // a nested set that contains itself, which allows any depth.
    pageSet.New<CXPLPageSet>().Link(&CXPLPages::PageSet);
    BuildPageTreeSchema(pageSet);
}

void BuildExtension(XPLElementRef& root)
{
    XPLElementRef extension = root.Element(L"Extension", kXPLOptionalOnce);
    // The owner is set at the start hook, so it is in place before the parts inside are read.
    extension.New<XPL_EXTENSION>().Link(&CXPLDocument::Extension).OnStart(&CXPLObject::SetOwner);
    // The part also becomes the owner of its data part.
    XPLElementRef part = extension.Element(L"ExtPart", kXPLOptionalRepeated);
    part.New<CXPLExtensionPart>().Append(&XPL_EXTENSION::ExtParts).OnStart(&CXPLObject::SetOwner);
    part.Attribute(L"PartID", kXPLRequiredOnce).Member(&CXPLExtensionPart::PartID);
    part.Attribute(L"Name", kXPLRequiredOnce).Member(&CXPLExtensionPart::Name);
    part.Attribute(L"Version", kXPLRequiredOnce).Member(&CXPLExtensionPart::Version);
    part.Attribute(L"Author", kXPLOptionalOnce).Member(&CXPLExtensionPart::Author);
    part.Attribute(L"Company", kXPLOptionalOnce).Member(&CXPLExtensionPart::Company);
    part.Element(L"Data", kXPLRequiredOnce).Member(&CXPLExtensionPart::Data);
}

}  // namespace

// Builds the whole tree in a local handle and stores it in the set as the last step. If a builder
// throws on the way, set.Document keeps the value it had.
void BuildDocumentSchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = XPLKeyOf(set);
    XPLElementRef root = XPLSchemaRoot(key, L"Document", kXPLRequiredOnce);
    // Runs when "Document" ends, after the common data, pages, outlines, actions and extension
    // below it have been read.
    root.OnEnd(&CXPLDocument::CompleteLoad);
    BuildCommonData(root);
    BuildPages(root);

    XPLElementRef outlines = root.Element(L"Outlines", kXPLOptionalOnce);
    outlines.New<CXPLOutlines>().Link(&CXPLDocument::Outlines);
    // Adds the nested entries and also the start hook that sets the owner of the outlines. The set
    // is passed along for the actions inside the entries.
    BuildOutlinesSchema(set, outlines);

    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    // The gate agrees with the forms part itself, whose root is a null element in version 1.0.
    root.Element(L"Forms", kXPLOptionalOnce, from11).Member(&CXPLDocument::Forms);

    XPLElementRef actions = root.Element(L"Actions", kXPLOptionalOnce);
    actions.New<CXPLActions>().Link(&CXPLDocument::Actions);
    BuildActionsSchema(set, actions);

    // A reflow-only document (subset 8) must name its logical structure.
    const uint32_t structure = key.Subset == 8 ? kXPLRequiredOnce : kXPLOptionalOnce;
    // The gate comes before the occurrence: in version 1.0 the node is null even for subset 8, so
    // nothing is demanded there. With subset 8 and version 1.1 the element is required.
    root.Element(L"StructureRoot", structure, from11).Member(&CXPLDocument::StructureRoot);
    root.Element(L"CustomTags", kXPLOptionalOnce).Member(&CXPLDocument::CustomTags);
    BuildExtension(root);

    // Hands the finished tree from the local handle to the set.
    set.Document = root.Detach();
}
