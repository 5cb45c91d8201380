// The logical structure's trees: the structure root part (stories of
// sections whose leaves are paragraphs), the story part, and the paragraph
// content that both share: fragments with their pieces, markers, ruby
// groups and quote annotations, and flow tables whose cells hold paragraphs
// again.
#include "drux/reflow/XPLFlowTable.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/flow/XPLFragment.h"

namespace {

void BuildPiece(XPLElementRef& fragment)
{
    XPLElementRef piece = fragment.Element(L"Piece", kXPLOptionalRepeated);
    piece.New<CXPLPiece>()
        .Append(&CXPLFragment::Components)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLPiece::CompleteLoad);
    piece.Attribute(L"Name", kXPLOptionalOnce).Optional(&CXPLPiece::Name);
    piece.Attribute(L"Type", kXPLOptionalOnce).Member(&CXPLPiece::Type);
    piece.Attribute(L"StyleID", kXPLOptionalOnce).Member(&CXPLPiece::StyleID);
    piece.Attribute(L"Visible", kXPLOptionalOnce).Member(&CXPLPiece::Visible);
    piece.Attribute(L"Align", kXPLOptionalOnce).Member(&CXPLPiece::Align);
    piece.Attribute(L"Alternative", kXPLOptionalOnce).Member(&CXPLPiece::Alternative);
    piece.Attribute(L"AlternativeText", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2))
        .Optional(&CXPLPiece::AlternativeText);

    XPLElementRef advanced = piece.Element(L"AdvAttr", kXPLOptionalOnce);
    advanced.NewOwned(&CXPLPiece::AdvAttr);
    advanced.Attribute(L"Wrapping", kXPLOptionalOnce).Member(&XPL_PIECEADVATTR::Wrapping);
    advanced.Attribute(L"Ascent", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2)).Member(&XPL_PIECEADVATTR::Ascent);
    XPLElementRef combine = advanced.Element(L"CombineLines", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2));
    combine.NewOwned(&XPL_PIECEADVATTR::CombineLines);
    combine.Attribute(L"LineCount", kXPLRequiredOnce).Member(&XPL_PIECECOMBINELINES::LineCount);
    XPLElementRef horizontal =
        advanced.Element(L"HorizontalInVertical", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2));
    horizontal.NewOwned(&XPL_PIECEADVATTR::HorizontalInVertical);
    horizontal.Attribute(L"FitLine", kXPLRequiredOnce).Member(&XPL_PIECEHORZINVERT::FitLine);

    BuildReferenceObjListSchema(piece, L"ReferenceObjList", kXPLOptionalOnce)
        .NewOwned(&CXPLPiece::ReferenceObjList);
    // The block IDs are the component's own list, which the page's piece
    // manager reads and rewrites.
    piece.Element(L"ReferenceBlockList", kXPLOptionalOnce)
        .Member<CXPLPiece, std::vector<int64_t>*>(&CXPLPiece::PageBlockIDs);
}

void BuildMarker(XPLElementRef& fragment)
{
    XPLElementRef marker = fragment.Element(L"Marker", kXPLOptionalRepeated);
    marker.New<CXPLMarker>()
        .Append(&CXPLFragment::Components)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLMarker::CompleteLoad);
    marker.Attribute(L"Type", kXPLRequiredOnce).Member(&CXPLMarker::Type);
    marker.Attribute(L"Value", kXPLRequiredOnce).Member(&CXPLMarker::Value);
}

void BuildRubyGroup(XPLElementRef& fragment)
{
    XPLElementRef group = fragment.Element(L"RubyGroup", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_2));
    group.New<CXPLRubyGroup>().Append(&CXPLFragment::Components).OnStart(&CXPLObject::SetOwner);
    group.Attribute(L"Align", kXPLOptionalOnce).Member(&CXPLRubyGroup::Align);
    group.Attribute(L"Position", kXPLOptionalOnce).Member(&CXPLRubyGroup::Position);
    XPLElementRef ruby = group.Element(L"Ruby", kXPLRequiredRepeated);
    ruby.New<XPL_RUBY>().Append(&CXPLRubyGroup::Rubies).OnStart(&CXPLObject::SetOwner);
    // The ruby holds both lists: the elements fill them in place.
    BuildReferenceObjListSchema(ruby, L"GuideText", kXPLRequiredOnce).MemberObject(&XPL_RUBY::GuideText);
    BuildReferenceObjListSchema(ruby, L"Base", kXPLRequiredOnce).MemberObject(&XPL_RUBY::Base);
}

void BuildQuoteAnnot(XPLElementRef& fragment)
{
    XPLElementRef quote = fragment.Element(L"QuoteAnnot", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_3));
    quote.New<CXPLQuoteAnnot>()
        .Append(&CXPLFragment::Components)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLQuoteAnnot::CompleteLoad);
    BuildReferenceObjListSchema(quote, L"Annot", kXPLRequiredOnce).NewOwned(&CXPLQuoteAnnot::Annot);
    XPLElementRef item = quote.Element(L"Quote", kXPLOptionalRepeated);
    item.New<XPL_REFPAGEOBJ>().Append(&CXPLQuoteAnnot::Quotes);
    item.Attribute(L"PageID", kXPLRequiredOnce).Member<XPL_REFPAGEOBJ, int64_t>(&XPL_REFPAGEOBJ::PageID);
    item.Attribute(L"RefIDList", kXPLRequiredOnce).Member<XPL_REFPAGEOBJ, std::vector<int64_t>>(&XPL_REFPAGEOBJ::RefIDList);
    item.Attribute(L"StyleID", kXPLOptionalOnce).Member<XPL_REFPAGEOBJ, int64_t>(&XPL_REFPAGEOBJ::StyleID);
}

void BuildFragment(XPLElementRef& fragment)
{
    fragment.New<CXPLFragment>().Append(&CXPLParagraph::Fragments).OnStart(&CXPLObject::SetOwner);
    fragment.Attribute(L"Name", kXPLOptionalOnce).Optional(&CXPLFragment::Name);
    fragment.Attribute(L"PageID", kXPLRequiredOnce).Member(&CXPLFragment::PageID);
    BuildPiece(fragment);
    BuildMarker(fragment);
    BuildRubyGroup(fragment);
    BuildQuoteAnnot(fragment);
}

XPLElementRef& FillParagraph(CXPLSchemaSet& set, XPLElementRef& paragraph, bool allowTables, bool insideTable);

void BuildFlowTableCell(CXPLSchemaSet& set, XPLElementRef& row)
{
    XPLElementRef cell = row.Element(L"Cell", kXPLOptionalRepeated);
    cell.New<CXPLFlowTableCell>().Append(&CXPLFlowTableRow::Cells).OnStart(&CXPLObject::SetOwner);
    cell.Attribute(L"StyleID", kXPLOptionalOnce).Member(&CXPLFlowTableCell::StyleID);
    cell.Attribute(L"ColSpan", kXPLOptionalOnce).Member(&CXPLFlowTableCell::ColSpan);
    cell.Attribute(L"RowSpan", kXPLOptionalOnce).Member(&CXPLFlowTableCell::RowSpan);
    XPLElementRef paragraph = cell.Element(L"Paragraph", kXPLOptionalRepeated);
    paragraph.New<CXPLParagraph>().Append(&CXPLFlowTableCell::Paragraphs);
    FillParagraph(set, paragraph, true, true);
    // Cell markers are kept as read: their values are not checked.
    XPLElementRef marker = cell.Element(L"Marker", kXPLOptionalRepeated);
    marker.New<CXPLFlowTableCellComponent>()
        .Append(&CXPLFlowTableCell::Components)
        .OnStart(&CXPLObject::SetOwner);
    marker.Attribute(L"Type", kXPLRequiredOnce).Member(&CXPLFlowTableCellComponent::Type);
    marker.Attribute(L"Value", kXPLRequiredOnce).Member(&CXPLFlowTableCellComponent::Value);
    XPLElementRef reference = cell.Element(L"RefPageObj", kXPLOptionalRepeated);
    reference.New<CXPLFlowTableCellComponent>()
        .Append(&CXPLFlowTableCell::Components)
        .OnStart(&CXPLObject::SetOwner);
    reference.Attribute(L"PageID", kXPLRequiredOnce).Member(&CXPLFlowTableCellComponent::PageID);
    reference.Attribute(L"RefIDList", kXPLRequiredOnce).Member(&CXPLFlowTableCellComponent::RefIDList);
    reference.Attribute(L"StyleID", kXPLOptionalOnce).Member(&CXPLFlowTableCellComponent::StyleID);
}

void BuildFlowTable(CXPLSchemaSet& set, XPLElementRef& table)
{
    table.OnStart(&CXPLObject::SetOwner).OnEnd(&CXPLFlowTable::CompleteLoad);
    table.Attribute(L"ColCount", kXPLRequiredOnce).Member(&CXPLFlowTable::ColCount);
    table.Attribute(L"StyleID", kXPLOptionalOnce).Member(&CXPLFlowTable::StyleID);
    table.Attribute(L"CellSpacing", kXPLOptionalOnce).Member(&CXPLFlowTable::CellSpacing);

    XPLElementRef caption = table.Element(L"Caption", kXPLOptionalOnce);
    caption.NewOwned(&CXPLFlowTable::Caption).OnStart(&CXPLObject::SetOwner);
    caption.Attribute(L"Position", kXPLOptionalOnce).Member(&CXPLFlowTableCaption::Position);
    XPLElementRef captionParagraph = caption.Element(L"Paragraph", kXPLRequiredOnce);
    captionParagraph.NewOwned(&CXPLFlowTableCaption::Paragraph);
    FillParagraph(set, captionParagraph, false, true);

    XPLElementRef info = table.Element(L"ColInfo", kXPLOptionalRepeated);
    info.New<__XPL_COLINFO>().Append(&CXPLFlowTable::ColInfos);
    info.Attribute(L"StyleID", kXPLOptionalOnce).Member(&__XPL_COLINFO::StyleID);
    info.Attribute(L"Index", kXPLOptionalOnce).Optional(&__XPL_COLINFO::Index);
    info.Attribute(L"WidthRatio", kXPLOptionalOnce).Member(&__XPL_COLINFO::WidthRatio);

    XPLElementRef group = table.Element(L"RowGroup", kXPLOptionalRepeated);
    group.New<CXPLFlowTableRowGroup>().Append(&CXPLFlowTable::RowGroups).OnStart(&CXPLObject::SetOwner);
    group.Attribute(L"Type", kXPLOptionalOnce).Member(&CXPLFlowTableRowGroup::Type);
    group.Attribute(L"Repeat", kXPLOptionalOnce).Member(&CXPLFlowTableRowGroup::Repeat);
    XPLElementRef row = group.Element(L"Row", kXPLOptionalRepeated);
    row.New<CXPLFlowTableRow>().Append(&CXPLFlowTableRowGroup::Rows).OnStart(&CXPLObject::SetOwner);
    row.Attribute(L"StyleID", kXPLOptionalOnce).Member(&CXPLFlowTableRow::StyleID);
    BuildFlowTableCell(set, row);
}

// The nodes of a section or sub-section, in the same order in both, so
// that the shared paragraph content and the nested sub-section stand at
// the same index wherever they are added.
void FillSection(CXPLSchemaSet& set, XPLElementRef& section, const XPLGate& gate)
{
    section.Attribute(L"Name", kXPLRequiredOnce, gate).Member(&CXPLSection::Name);
    section.Attribute(L"Type", kXPLOptionalOnce, gate).Member(&CXPLSection::Type);
    section.Attribute(L"CustomType", kXPLOptionalOnce, XPLFrom(kXPLVersion1_3)).Member(&CXPLSection::CustomType);
    XPLElementRef paragraph = section.Element(L"Paragraph", kXPLOptionalRepeated, gate);
    paragraph.New<CXPLParagraph>().Append(&CXPLSection::Components);
    BuildParagraphSchema(set, paragraph, true);
    paragraph.OnEnd(&CXPLParagraph::RegisterWithParser);
}

// A "Section" element under the parent, with its "SubSection" that nests
// to any depth; the caller gives the section its binding.
XPLElementRef BuildSection(CXPLSchemaSet& set, XPLElementRef& parent, const XPLGate& gate)
{
    XPLElementRef section = parent.Element(L"Section", kXPLOptionalRepeated, gate);
    if (section.IsNull())
        return section;
    section.New<CXPLSection>().OnStart(&CXPLObject::SetOwner).OnEnd(&CXPLSection::CheckDepth);
    FillSection(set, section, gate);
    XPLElementRef sub = XPLSchemaRoot(parent.Key(), L"SubSection", kXPLOptionalRepeated, gate);
    sub.New<CXPLSection>()
        .Append(&CXPLSection::Components)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLSection::CheckDepth);
    FillSection(set, sub, gate);
    sub.AddSelf();
    section.Add(sub);
    return section;
}

}  // namespace

XPLElementRef BuildReferenceObjListSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    XPLElementRef list = parent.Element(name, occurrence, XPLFrom(kXPLVersion1_2));
    list.OnStart(&CXPLObject::SetOwner);
    XPLElementRef entry = list.Element(L"ReferenceObj", kXPLRequiredRepeated);
    entry.New<XPL_PIECEREFOBJ>().Append(&CXPLReferenceObjList::ReferenceObjs);
    entry.Attribute(L"StyleID", kXPLOptionalOnce).Member(&XPL_PIECEREFOBJ::StyleID);
    entry.Attribute(L"RefIDList", kXPLOptionalOnce).Member(&XPL_PIECEREFOBJ::RefIDList);
    return list;
}

namespace {

// A paragraph inside the table's own subtree holds the table without a
// reference: the table holds the paragraph already.
XPLElementRef& FillParagraph(CXPLSchemaSet& set, XPLElementRef& paragraph, bool allowTables, bool insideTable)
{
    if (paragraph.IsNull())
        return paragraph;
    const XPLSchemaKey key = XPLKeyOf(set);
    if (set.SharedFragment == nullptr) {
        // The slot takes its reference before the subtree is filled: a build
        // that throws half-way is then cleared from the slot by the set.
        XPLElementRef fragment =
            XPLSchemaRoot(key, L"Fragment", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_1));
        if (!fragment.IsNull())
            fragment.Get()->AddRef();
        set.SharedFragment = fragment.Get();
        BuildFragment(fragment);
    }
    const bool tables = allowTables && set.Version >= kXPLVersion1_3 && set.Subset != 1;
    if (tables && set.SharedFlowTable == nullptr) {
        XPLElementRef table = XPLSchemaRoot(key, L"Table", kXPLOptionalOnce, XPLFrom(kXPLVersion1_3));
        if (!table.IsNull()) {
            table.Get()->AddRef();
            // Stored before its subtree is built: the caption and cell
            // paragraphs inside find it and add it, so tables nest.
            set.SharedFlowTable = table.Get();
            table.NewOwned(&CXPLParagraph::FlowTable);
            BuildFlowTable(set, table);
        }
    }
    paragraph.OnStart(&CXPLObject::SetOwner);
    paragraph.Attribute(L"Name", kXPLOptionalOnce).Optional(&CXPLParagraph::Name);
    paragraph.Attribute(L"StyleID", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2)).Member(&CXPLParagraph::StyleID);
    paragraph.Add(XPLElementRef(set.SharedFragment, key));
    if (tables && set.SharedFlowTable != nullptr) {
        if (insideTable)
            paragraph.AddEnclosing(XPLElementRef(set.SharedFlowTable, key));
        else
            paragraph.Add(XPLElementRef(set.SharedFlowTable, key));
    }
    return paragraph;
}

}  // namespace

XPLElementRef& BuildParagraphSchema(CXPLSchemaSet& set, XPLElementRef& paragraph, bool allowTables)
{
    return FillParagraph(set, paragraph, allowTables, false);
}

void BuildStructureSchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = XPLKeyOf(set);
    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    XPLElementRef root = XPLSchemaRoot(key, L"StructureRoot", kXPLRequiredOnce, from11);
    root.Element(L"Styles", kXPLOptionalOnce, from11).Member(&CXPLStructureRoot::Styles);
    XPLElementRef story = root.Element(L"Story", kXPLOptionalRepeated, from11);
    story.New<CXPLStory>()
        .Append(&CXPLStructureRoot::Stories)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLStory::LoadStoryPart);
    story.Attribute(L"Name", kXPLRequiredOnce, from11).Member(&CXPLStory::Name);
    BuildSection(set, story, from11).Append(&CXPLStory::Sections);
    story.Element(L"StoryRoot", kXPLOptionalOnce, XPLFrom(kXPLVersion1_4)).Member(&CXPLStory::StoryRoot);
    set.Structure = root.Detach();
}

void BuildStorySchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = XPLKeyOf(set);
    const XPLGate from14 = XPLFrom(kXPLVersion1_4);
    XPLElementRef root = XPLSchemaRoot(key, L"StoryRoot", kXPLOptionalOnce, from14);
    BuildSection(set, root, from14).Append(&CXPLStory::Sections);
    set.Story = root.Detach();
}
