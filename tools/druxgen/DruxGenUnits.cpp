// The element trees of units that tests and seeds place in resource parts:
// texts and embedded fonts, annotations, audio and video, grid tables, and
// the layers of the contents they hold.
#include "DruxGen.h"

#include <string>

namespace druxgen {

namespace {

using UnitAttributes = std::vector<std::pair<std::wstring, std::wstring>>;

// Adds the attribute when its value is not empty.
void AddUnitAttribute(UnitAttributes& attributes, const wchar_t* name, const std::wstring& value)
{
    if (!value.empty())
        attributes.emplace_back(name, value);
}

Element UnitElement(const wchar_t* name, UnitAttributes attributes = {}, const std::wstring& text = L"",
                    std::vector<Element> children = {})
{
    return Element{name, std::move(attributes), text, std::move(children)};
}

Element PageObjectElement(const PageObject& object)
{
    UnitAttributes attributes;
    AddUnitAttribute(attributes, L"ID", object.ID);
    AddUnitAttribute(attributes, L"BaseRef", object.BaseRef);
    AddUnitAttribute(attributes, L"CTM", object.CTM);
    AddUnitAttribute(attributes, L"Boundary", object.Boundary);
    AddUnitAttribute(attributes, L"DrawParam", object.DrawParam);
    AddUnitAttribute(attributes, L"AnchorName", object.AnchorName);
    Element element = UnitElement(L"PageObject", attributes);
    for (const std::vector<ClipArea>& clip : object.Clips) {
        Element clips = UnitElement(L"Clips");
        for (const ClipArea& area : clip) {
            UnitAttributes areaAttributes;
            AddUnitAttribute(areaAttributes, L"CTM", area.CTM);
            AddUnitAttribute(areaAttributes, L"DrawParam", area.DrawParam);
            AddUnitAttribute(areaAttributes, L"PageObject", area.PageObject);
            clips.Children.push_back(UnitElement(L"Area", areaAttributes));
        }
        element.Children.push_back(clips);
    }
    return element;
}

Element CustomTagElement(const std::wstring& id)
{
    return UnitElement(L"CustomTag", {{L"ID", id}});
}

Element PageBlockElement(const PageBlock& block)
{
    UnitAttributes attributes;
    AddUnitAttribute(attributes, L"ID", block.ID);
    AddUnitAttribute(attributes, L"Boundary", block.Boundary);
    AddUnitAttribute(attributes, L"Flag", block.Flag);
    AddUnitAttribute(attributes, L"Layout", block.Layout);
    AddUnitAttribute(attributes, L"AnchorName", block.AnchorName);
    Element element = UnitElement(L"PageBlock", attributes);
    for (const std::wstring& tag : block.CustomTags)
        element.Children.push_back(CustomTagElement(tag));
    for (const BlockItem& item : block.Items)
        element.Children.push_back(item.IsBlock ? PageBlockElement(item.Block) : PageObjectElement(item.Object));
    return element;
}

Element ContentElement(const std::vector<Layer>& layers)
{
    Element content = UnitElement(L"Content");
    for (const Layer& layer : layers)
        content.Children.push_back(LayerElement(layer));
    return content;
}

}  // namespace

Element LayerElement(const Layer& layer)
{
    UnitAttributes attributes;
    AddUnitAttribute(attributes, L"Type", layer.Type);
    AddUnitAttribute(attributes, L"DrawParam", layer.DrawParam);
    AddUnitAttribute(attributes, L"Layout", layer.Layout);
    Element element = UnitElement(L"Layer", attributes);
    for (const std::wstring& tag : layer.CustomTags)
        element.Children.push_back(CustomTagElement(tag));
    for (const PageBlock& block : layer.Blocks)
        element.Children.push_back(PageBlockElement(block));
    return element;
}

Element TextElement(const std::wstring& id, const std::wstring& font, const std::wstring& size,
                    const std::vector<TextRun>& runs, const std::wstring& readDirection)
{
    UnitAttributes attributes{{L"ID", id}, {L"Font", font}, {L"Size", size}};
    if (!readDirection.empty() && readDirection != L"0")
        attributes.emplace_back(L"ReadDirection", readDirection);
    Element text = UnitElement(L"Text", attributes);
    for (const TextRun& run : runs) {
        UnitAttributes codeAttributes{{L"x", run.X}, {L"y", run.Y}};
        AddUnitAttribute(codeAttributes, L"CharSpace", run.CharSpace);
        Element code = UnitElement(L"TextCode", codeAttributes);
        if (run.Kernings.empty()) {
            code.Text = run.Text;
        } else {
            // Mixed content: text pieces with "Kerning" elements between.
            size_t from = 0;
            for (const auto& [at, value] : run.Kernings) {
                const size_t to = std::min(at, run.Text.size());
                if (to > from)
                    code.Children.push_back(UnitElement(L"#text", {}, run.Text.substr(from, to - from)));
                code.Children.push_back(UnitElement(L"Kerning", {}, std::to_wstring(value)));
                from = to;
            }
            if (from < run.Text.size())
                code.Children.push_back(UnitElement(L"#text", {}, run.Text.substr(from)));
        }
        text.Children.push_back(code);
    }
    return text;
}

Element EmbeddedFontElement(const std::wstring& id, const std::wstring& name, const std::wstring& file)
{
    return UnitElement(L"Font", {{L"ID", id}, {L"FontName", name}}, L"",
                       {UnitElement(L"EmbeddedFont", {}, L"",
                                    {UnitElement(L"Base", {{L"FontName", name}}), UnitElement(L"FontFile", {}, file)})});
}

Element AnnotElement(const Annotation& annotation)
{
    UnitAttributes attributes;
    AddUnitAttribute(attributes, L"Type", annotation.Type);
    AddUnitAttribute(attributes, L"Creator", annotation.Creator);
    AddUnitAttribute(attributes, L"Flag", annotation.Flag);
    AddUnitAttribute(attributes, L"LastModDate", annotation.LastModDate);
    Element annot = UnitElement(L"Annot", attributes);
    if (!annotation.Remark.empty())
        annot.Children.push_back(UnitElement(L"Remark", {}, annotation.Remark));
    if (!annotation.Associate.empty())
        annot.Children.push_back(UnitElement(L"Associate", {}, annotation.Associate));
    if (!annotation.CustomInfomation.empty())
        annot.Children.push_back(UnitElement(L"CustomInfomation", {}, annotation.CustomInfomation));
    if (!annotation.Attachment.empty() || !annotation.Signature.empty()) {
        Element galleries = UnitElement(L"Galleries");
        if (!annotation.Attachment.empty())
            galleries.Children.push_back(UnitElement(L"Attachment", {}, annotation.Attachment));
        if (!annotation.Signature.empty())
            galleries.Children.push_back(UnitElement(L"Signature", {}, annotation.Signature));
        annot.Children.push_back(galleries);
    }
    return annot;
}

void AddAnnotation(Element& unit, const Annotation& annotation)
{
    unit.Children.insert(unit.Children.begin(), AnnotElement(annotation));
}

Element AudioElement(const MediaUnit& audio)
{
    UnitAttributes attributes;
    AddUnitAttribute(attributes, L"ID", audio.ID);
    AddUnitAttribute(attributes, L"Type", audio.Type);
    AddUnitAttribute(attributes, L"IconType", audio.IconType);
    AddUnitAttribute(attributes, L"Title", audio.Title);
    AddUnitAttribute(attributes, L"CustomFace", audio.CustomFace);
    AddUnitAttribute(attributes, L"UnitWidth", audio.UnitWidth);
    AddUnitAttribute(attributes, L"UnitHeight", audio.UnitHeight);
    Element element = UnitElement(L"Audio", attributes);
    if (!audio.File.empty())
        element.Children.push_back(UnitElement(L"File", {}, audio.File));
    return element;
}

Element VideoElement(const MediaUnit& video)
{
    UnitAttributes attributes;
    AddUnitAttribute(attributes, L"ID", video.ID);
    AddUnitAttribute(attributes, L"Type", video.Type);
    AddUnitAttribute(attributes, L"Title", video.Title);
    AddUnitAttribute(attributes, L"Width", video.Width);
    AddUnitAttribute(attributes, L"Height", video.Height);
    AddUnitAttribute(attributes, L"UnitWidth", video.UnitWidth);
    AddUnitAttribute(attributes, L"UnitHeight", video.UnitHeight);
    AddUnitAttribute(attributes, L"Rotate", video.Rotate);
    Element element = UnitElement(L"Video", attributes);
    if (!video.File.empty())
        element.Children.push_back(UnitElement(L"File", {}, video.File));
    if (!video.PosterImage.empty() || !video.PosterLocal.empty()) {
        Element poster = UnitElement(L"Poster");
        if (!video.PosterImage.empty())
            poster.Children.push_back(UnitElement(L"Image", {}, video.PosterImage));
        else
            poster.Children.push_back(UnitElement(L"Local", {}, video.PosterLocal));
        element.Children.push_back(poster);
    }
    if (video.HasBorder) {
        Element border = UnitElement(L"Border");
        if (!video.BorderStyle.empty())
            border.Children.push_back(UnitElement(L"BS", {}, video.BorderStyle));
        if (!video.BorderSpace.empty())
            border.Children.push_back(UnitElement(L"BCS", {}, video.BorderSpace));
        if (!video.BorderColor.empty())
            border.Children.push_back(UnitElement(L"BC", {{L"Value", video.BorderColor}}));
        element.Children.push_back(border);
    }
    return element;
}

Element TableElement(const Table& table)
{
    UnitAttributes attributes;
    AddUnitAttribute(attributes, L"ID", table.ID);
    AddUnitAttribute(attributes, L"Width", table.Width);
    AddUnitAttribute(attributes, L"Height", table.Height);
    AddUnitAttribute(attributes, L"GridV", table.GridV);
    AddUnitAttribute(attributes, L"GridH", table.GridH);
    AddUnitAttribute(attributes, L"GridVGroup", table.GridVGroup);
    AddUnitAttribute(attributes, L"GridHGroup", table.GridHGroup);
    Element element = UnitElement(L"Table", attributes);
    if (!table.Title.empty())
        element.Children.push_back(UnitElement(L"Title", {}, table.Title));
    element.Children.push_back(ContentElement(table.Layers));
    for (const TableRow& row : table.Rows) {
        UnitAttributes rowAttributes;
        AddUnitAttribute(rowAttributes, L"RowNum", row.RowNum);
        AddUnitAttribute(rowAttributes, L"MaxHeight", row.MaxHeight);
        AddUnitAttribute(rowAttributes, L"StartGridH", row.StartGridH);
        Element rowElement = UnitElement(L"Row", rowAttributes);
        for (const TableCell& cell : row.Cells) {
            UnitAttributes cellAttributes;
            AddUnitAttribute(cellAttributes, L"Class", cell.Class);
            AddUnitAttribute(cellAttributes, L"StartGridV", cell.StartGridV);
            rowElement.Children.push_back(UnitElement(L"Cell", cellAttributes, L"", {ContentElement(cell.Layers)}));
        }
        element.Children.push_back(rowElement);
    }
    return element;
}

}  // namespace druxgen
