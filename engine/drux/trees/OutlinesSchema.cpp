// The outline of a document: entries nested to any depth under "Outlines".
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/trees/XPLSchemaBlocks.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/text/XPLOutlineElem.h"

namespace {

// The nodes of an entry; the nested entry element is the last child, so
// that it stands at the same index in both entry elements.
void FillEntry(CXPLSchemaSet& set, XPLElementRef& entry, const XPLElementRef& nested)
{
    entry.New<CXPLOutlineElem>()
        .Append(&CXPLOutlineElem::Children)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLOutlineElem::CompleteLoad);
    entry.Attribute(L"Title", kXPLRequiredOnce).Member(&CXPLOutlineElem::Title);
    // Read and dropped: without a factory the value is neither converted
    // nor kept.
    entry.Attribute(L"Count", kXPLOptionalOnce);
    entry.Attribute(L"Expanded", kXPLOptionalOnce).Member(&CXPLOutlineElem::Expanded);
    // Both are still read in later versions, with a notice.
    const XPLGate deprecatedFrom11 = XPLFrom(kXPLVersion1_0, kXPLVersion1_1);
    BuildColorSchema(entry, L"TextColor", kXPLOptionalOnce, deprecatedFrom11)
        .New<__DK_COLORDATA>()
        .Link(&CXPLOutlineElem::TextColor);
    entry.Element(L"TextStyle", kXPLOptionalOnce, deprecatedFrom11)
        .Optional(&CXPLOutlineElem::TextStyle);
    XPLElementRef actions = entry.Element(L"Actions", kXPLOptionalOnce);
    actions.New<CXPLActions>().Link(&CXPLOutlineElem::Actions);
    BuildActionsSchema(set, actions);
    entry.Add(nested);
}

}  // namespace

XPLElementRef& BuildOutlinesSchema(CXPLSchemaSet& set, XPLElementRef& outlines)
{
    if (outlines.IsNull())
        return outlines;
    // Built anew on every call; only the actions inside are shared.
    XPLElementRef nested = XPLSchemaRoot(outlines.Key(), L"OutlineElem", kXPLOptionalRepeated);
    FillEntry(set, nested, nested);
    XPLElementRef top = XPLSchemaRoot(outlines.Key(), L"OutlineElem", kXPLRequiredRepeated);
    FillEntry(set, top, nested);
    outlines.OnStart(&CXPLObject::SetOwner);
    outlines.Add(top);
    return outlines;
}
