// The drawable content of pages (and of tables, table cells, composite units
// and pattern cells): content, layers, page blocks nested to any depth,
// graphic references with their clips, and custom tags.
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"

namespace {

// The attributes and children of a page block; the nested block element is
// the last child, so that it stands at the same index in both block
// elements.
void FillPageBlock(XPLElementRef& block, const XPLElementRef& nested)
{
    block.OnStart(&CXPLObject::SetOwner);
    block.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLPageBlock::ID);
    block.Attribute(L"Boundary", kXPLOptionalOnce).Member(&CXPLPageBlock::Boundary);
    block.Attribute(L"Flag", kXPLOptionalOnce).Member(&CXPLPageBlock::Flag);
    block.Attribute(L"Layout", kXPLOptionalOnce).Member(&CXPLPageBlock::Layout);
    block.Attribute(L"AnchorName", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1))
        .Optional(&CXPLPageBlock::AnchorName);
    BuildCustomTagSchema(block, L"CustomTag", kXPLOptionalRepeated)
        .New<__XPL_TAGPOINT>()
        .Append(&CXPLPageBlock::CustomTags);
    BuildPageObjectSchema(block, L"PageObject", kXPLOptionalRepeated)
        .New<CXPLGraphicRef>()
        .Append(&CXPLPageBlock::Units);
    block.Add(nested);
}

// The shared "Layer" element; `layer` is already held by the set's slot.
void BuildLayer(XPLElementRef& layer)
{
    layer.New<CXPLLayer>().Append(&CXPLContent::Layers).OnStart(&CXPLObject::SetOwner);
    layer.Attribute(L"Type", kXPLOptionalOnce).Member(&CXPLLayer::Type);
    layer.Attribute(L"DrawParam", kXPLOptionalOnce).Member(&CXPLLayer::DrawParam);
    layer.Attribute(L"Layout", kXPLOptionalOnce).Member(&CXPLLayer::Layout);
    BuildCustomTagSchema(layer, L"CustomTag", kXPLOptionalRepeated)
        .New<__XPL_TAGPOINT>()
        .Append(&CXPLLayer::CustomTags);
    BuildPageBlockSchema(layer, L"PageBlock", kXPLOptionalRepeated)
        .New<CXPLPageBlock>()
        .Append(&CXPLLayer::PageBlocks);
}

}  // namespace

XPLElementRef BuildCustomTagSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    XPLElementRef tag = parent.Element(name, occurrence);
    tag.Attribute(L"ID", kXPLRequiredOnce).Member(&__XPL_TAGPOINT::ID);
    return tag;
}

XPLElementRef BuildPageObjectSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    XPLElementRef reference = parent.Element(name, occurrence);
    reference.OnStart(&CXPLObject::SetOwner).OnEnd(&CXPLGraphicRef::CompleteLoad);
    reference.Attribute(L"ID", kXPLRequiredOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLGraphicRef::ID);
    reference.Attribute(L"BaseRef", kXPLRequiredOnce).Member(&CXPLGraphicRef::BaseRef);
    reference.Attribute(L"CTM", kXPLOptionalOnce).Member(&CXPLGraphicRef::CTM);
    // Required in version 1.0 only; later a unit with an annotation takes
    // its box from it.
    const XPLSchemaKey key = reference.Key();
    reference.Attribute(L"Boundary", key.Version < kXPLVersion1_1 ? kXPLRequiredOnce : kXPLOptionalOnce)
        .Member(&CXPLGraphicRef::Boundary);
    reference.Attribute(L"DrawParam", kXPLOptionalOnce).Member(&CXPLGraphicRef::DrawParam);
    reference.Attribute(L"AnchorName", kXPLOptionalOnce).Optional(&CXPLGraphicRef::AnchorName);

    // The clips get their owner when the reference ends.
    XPLElementRef clips = reference.Element(L"Clips", kXPLOptionalRepeated);
    clips.New<CXPLClip>().Append(&CXPLGraphicRef::Clips);
    XPLElementRef area = clips.Element(L"Area", kXPLRequiredRepeated);
    area.Temp<__XPL_CLIPAREA>().Append(&CXPLClip::Areas);
    area.Attribute(L"CTM", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&__XPL_CLIPAREA::CTM);
    area.Attribute(L"DrawParam", kXPLOptionalOnce).Member(&__XPL_CLIPAREA::DrawParam);
    area.Attribute(L"PageObject", kXPLRequiredOnce).Member(&__XPL_CLIPAREA::PageObject);
    return reference;
}

XPLElementRef BuildPageBlockSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    if (parent.IsNull())
        return XPLElementRef(GetNullXMLElementParser(), parent.Key());
    // The nested element first: it is its own last child, so blocks nest to
    // any depth. The outer element then gets the same nodes.
    XPLElementRef nested = XPLSchemaRoot(parent.Key(), L"PageBlock", kXPLOptionalRepeated);
    nested.New<CXPLPageBlock>().Append(&CXPLPageBlock::Units);
    FillPageBlock(nested, nested);
    XPLElementRef block = parent.Element(name, occurrence);
    FillPageBlock(block, nested);
    return block;
}

XPLElementRef BuildContentSchema(CXPLSchemaSet& set, XPLElementRef& parent, const wchar_t* name,
                                 uint32_t occurrence)
{
    XPLElementRef content = parent.Element(name, occurrence);
    if (content.IsNull())
        return content;
    const XPLSchemaKey key = XPLKeyOf(set);
    if (set.SharedLayer == nullptr) {
        // The slot takes its reference before the subtree is filled: a build
        // that throws half-way is then cleared from the slot by the set.
        XPLElementRef layer = XPLSchemaRoot(key, L"Layer", kXPLOptionalRepeated);
        if (!layer.IsNull())
            layer.Get()->AddRef();
        set.SharedLayer = layer.Get();
        BuildLayer(layer);
    }
    content.OnStart(&CXPLObject::SetOwner).OnEnd(&CXPLContent::CompleteLoad);
    // The content's own custom tags have no attribute list: an "ID" there
    // is skipped without a word and the point keeps ID 0.
    content.Element(L"CustomTag", kXPLOptionalRepeated)
        .New<__XPL_TAGPOINT>()
        .Append(&CXPLContent::CustomTags);
    content.Add(XPLElementRef(set.SharedLayer, key));
    return content;
}
