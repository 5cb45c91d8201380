// Pages: the tree of a page part, the page area (of pages and of the
// document's common data) and the page tree of a document's "Pages".
#include "drux/core/XPLDocCommonData.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageNode.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLTimeLine.h"

namespace {

// The attributes and children of a page set; the nested set element is the
// last child, so that it stands at the same index in both set elements.
void FillPageSet(XPLElementRef& set, const XPLElementRef& nested)
{
    set.OnEnd(&CXPLPageSet::UpdateCount);
    // Replaced by the end hook.
    set.Attribute(L"Count", kXPLRequiredOnce).Member(&CXPLPageSet::Count);
    set.Attribute(L"Template", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1))
        .Optional(&CXPLPageSet::Template);
    XPLElementRef page = set.Element(L"Page", kXPLOptionalRepeated);
    page.New<CXPLPageLeaf>().Append(&CXPLPageSet::Children);
    page.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLPageLeaf::ID);
    page.Attribute(L"BaseLoc", kXPLRequiredOnce).Member(&CXPLPageLeaf::BaseLoc);
    set.Add(nested);
}

}  // namespace

XPLElementRef& BuildPageAreaSchema(XPLElementRef& area)
{
    area.Element(L"PhysicalBox", kXPLRequiredOnce).Optional(&__XPL_PAGEAREA::PhysicalBox);
    area.Element(L"ApplicationBox", kXPLRequiredOnce).Optional(&__XPL_PAGEAREA::ApplicationBox);
    const uint32_t contentBox = area.Key().Version < kXPLVersion1_2 ? kXPLRequiredOnce : kXPLOptionalOnce;
    area.Element(L"ContentBox", contentBox).Optional(&__XPL_PAGEAREA::ContentBox);
    area.Element(L"BleedBox", kXPLOptionalOnce).Optional(&__XPL_PAGEAREA::BleedBox);
    return area;
}

XPLElementRef& BuildPageTreeSchema(XPLElementRef& pageSet)
{
    if (pageSet.IsNull())
        return pageSet;
    XPLElementRef nested = XPLSchemaRoot(pageSet.Key(), L"PageSet", kXPLOptionalRepeated);
    nested.New<CXPLPageSet>().Append(&CXPLPageSet::Children);
    FillPageSet(nested, nested);
    FillPageSet(pageSet, nested);
    return pageSet;
}

void BuildPageSchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = XPLKeyOf(set);
    XPLElementRef root = XPLSchemaRoot(key, L"Page", kXPLRequiredOnce);
    root.Attribute(L"Template", kXPLOptionalOnce).Optional(&CXPLPage::Template);

    XPLElementRef area = root.Element(L"Area", kXPLOptionalOnce);
    BuildPageAreaSchema(area.MemberObject(&CXPLPage::Area));

    root.Element(L"PageRes", kXPLOptionalRepeated).AppendValue(&CXPLPage::PageRes);

    BuildContentSchema(set, root, L"Content", kXPLOptionalOnce)
        .New<CXPLContent>()
        .Link(&CXPLPage::Content);

    XPLElementRef actions = root.Element(L"Actions", kXPLOptionalOnce);
    actions.New<CXPLActions>().Link(&CXPLPage::Actions);
    BuildActionsSchema(set, actions);

    XPLElementRef timeLine = root.Element(L"TimeLine", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2));
    timeLine.New<CXPLTimeLine>().Link(&CXPLPage::TimeLine).OnStart(&CXPLObject::SetOwner);
    BuildAnimationSchema(timeLine);

    XPLElementRef timeLineEx =
        root.Element(L"TimeLineEx", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_3));
    timeLineEx.New<CXPLTimeLine>().Append(&CXPLPage::TimeLineEx).OnStart(&CXPLObject::SetOwner);
    BuildAnimationSchema(timeLineEx);

    set.Page = root.Detach();
}
