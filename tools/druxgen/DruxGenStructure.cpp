// The logical structure of a sample book: structure root, story and style
// table parts as element trees over page objects of one page.
#include "DruxGen.h"

#include <utility>

namespace druxgen {

namespace {

// Every element of this file's trees is made here. Text is the last parameter although Element
// stores it before the children, so calls that need only attributes or children can leave it out.
Element StructureNode(const wchar_t* name, Attributes attributes = {}, std::vector<Element> children = {},
                      const std::wstring& text = L"")
{
    return Element{name, std::move(attributes), text, std::move(children)};
}

// Wraps a single ReferenceObj in an element the caller names. The IDs are put in brackets, so "7
// 9" becomes "[7 9]"; callers pass them bare. An empty style leaves StyleID out.
Element SampleObjectList(const wchar_t* name, const std::wstring& ids, const std::wstring& style = L"")
{
    Attributes attributes = {{L"RefIDList", L"[" + ids + L"]"}};
    if (!style.empty())
        attributes.push_back({L"StyleID", style});
    return StructureNode(name, {}, {StructureNode(L"ReferenceObj", attributes)});
}

// The object argument may be several IDs separated by spaces, since it goes unchanged into the
// bracketed list.
Element SamplePiece(const std::wstring& type, const std::wstring& style, const std::wstring& object)
{
    return StructureNode(L"Piece", {{L"Type", type}, {L"StyleID", style}},
                         {SampleObjectList(L"ReferenceObjList", object)});
}

Element SampleMarker(const wchar_t* type, const wchar_t* value)
{
    return StructureNode(L"Marker", {{L"Type", type}, {L"Value", value}});
}

// The page ID is written on the fragment, so the pieces inside it name their objects by ID alone.
Element SampleFragment(const std::wstring& page, std::vector<Element> components)
{
    return StructureNode(L"Fragment", {{L"PageID", page}}, std::move(components));
}

Element SampleParagraph(const std::wstring& name, const std::wstring& style, std::vector<Element> children)
{
    Attributes attributes = {{L"Name", name}};
    if (!style.empty())
        attributes.push_back({L"StyleID", style});
    return StructureNode(L"Paragraph", attributes, std::move(children));
}

// Attributes come after the children, the reverse of StructureNode, because only a spanning cell
// needs them.
Element SampleCell(std::vector<Element> children, Attributes attributes = {})
{
    return StructureNode(L"Cell", std::move(attributes), std::move(children));
}

Element SampleRow(std::vector<Element> cells)
{
    return StructureNode(L"Row", {}, std::move(cells));
}

// A table of two columns: a caption after it, column records, a footer
// read before the header, and a cell holding a table of its own.
Element SampleTable(const std::wstring& page, const std::wstring& object)
{
    // Built first because it is copied whole into a body cell below; later changes to this
    // variable would not reach the table.
    Element inner = StructureNode(
        L"Table", {{L"ColCount", L"1"}},
        {StructureNode(L"RowGroup", {},
                       {SampleRow({SampleCell({SampleParagraph(L"inner", L"", {SampleFragment(page, {SamplePiece(L"Text", L"1", object)})})})})})});
    // Each row fills the two declared columns: the footer and body rows have two cells, the header
    // row one cell with ColSpan 2. The column records count from 0 and show two ways to write an
    // index, "[0]" for one column and "[1-1]" for a range of one. The header's RefPageObj takes
    // its ID without brackets, unlike the lists in pieces. Caption, header and inner table all
    // point to the same object.
    return StructureNode(
        L"Table", {{L"ColCount", L"2"}, {L"StyleID", L"3"}, {L"CellSpacing", L"1.5"}},
        {StructureNode(L"Caption", {{L"Position", L"After"}},
                       {SampleParagraph(L"caption", L"1", {SampleFragment(page, {SamplePiece(L"Text", L"1", object)})})}),
         StructureNode(L"ColInfo", {{L"Index", L"[0]"}, {L"WidthRatio", L"1"}, {L"StyleID", L"3"}}),
         StructureNode(L"ColInfo", {{L"Index", L"[1-1]"}, {L"WidthRatio", L"2"}, {L"StyleID", L"3"}}),
         StructureNode(L"RowGroup", {{L"Type", L"Footer"}},
                       {SampleRow({SampleCell({SampleMarker(L"Tab", L"1")}), SampleCell({SampleMarker(L"Space", L"2")})})}),
         StructureNode(L"RowGroup", {{L"Type", L"Header"}, {L"Repeat", L"true"}},
                       {SampleRow({SampleCell({StructureNode(L"RefPageObj", {{L"PageID", page}, {L"RefIDList", object}})},
                                  {{L"ColSpan", L"2"}})})}),
         StructureNode(L"RowGroup", {},
                       {SampleRow({SampleCell({SampleParagraph(L"cell", L"", {inner})}),
                             SampleCell({SampleMarker(L"NewLine", L"0"), SampleMarker(L"NewParagraph", L"1")})})})});
}

}  // namespace

// Builds three separate trees tied together by text alone: the root quotes the two paths as given,
// and pieces, paragraphs and tables quote style IDs. Nothing here checks that such a reference has
// a target, so a renamed path or style must be changed at both ends.
StructureSample SampleStructure(const std::wstring& pageID, const std::vector<std::wstring>& objects,
                                const std::wstring& storyPath, const std::wstring& stylesPath)
{
    const std::wstring first = objects.empty() ? L"1" : objects.front();
    // With the IDs 7, 9 and 12, first is 7, second 9 and last 12. A single ID serves for all
    // three, so the sample needs no more than one object.
    const std::wstring second = objects.size() > 1 ? objects[1] : first;
    const std::wstring last = objects.back();
    std::wstring all;
    // The separator goes in front of every ID but the first, so 7, 9 and 12 give "7 9 12" with no
    // space at either end.
    for (const std::wstring& id : objects)
        all += (all.empty() ? L"" : L" ") + id;

    // Two object lists under different names, with the guide text ahead of the base it belongs to.
    Element ruby = StructureNode(
        L"RubyGroup", {{L"Align", L"Center"}},
        {StructureNode(L"Ruby", {}, {SampleObjectList(L"GuideText", second), SampleObjectList(L"Base", first)})});
    // The quoted part names its page and object itself, with a bare ID, while the annotation uses
    // a bracketed list and relies on the page of the enclosing fragment.
    Element quote = StructureNode(
        L"QuoteAnnot", {},
        {SampleObjectList(L"Annot", last), StructureNode(L"Quote", {{L"PageID", pageID}, {L"RefIDList", first}})});
    // One fragment mixes pieces, markers, a ruby group and a quote. Its last piece lists all
    // objects, including those already named, so the same object is referenced several times.
    Element opening = SampleParagraph(L"opening", L"1",
                                {SampleFragment(pageID, {SamplePiece(L"Heading", L"2", first), SampleMarker(L"Space", L"1"),
                                                   SamplePiece(L"Superscript", L"1", second), ruby,
                                                   SampleMarker(L"NewLine", L"0"), quote, SamplePiece(L"Text", L"1", all)})});
    // The sections are built from the inside out, because a braced child list copies its elements:
    // each one must be complete before its parent is made.
    Element deepest = StructureNode(L"SubSection", {{L"Name", L"1.1.1"}},
                                    {SampleParagraph(L"deepest", L"", {SampleFragment(pageID, {SamplePiece(L"Text", L"1", last)})})});
    Element sub = StructureNode(L"SubSection", {{L"Name", L"1.1"}, {L"Type", L"List"}},
                                {SampleParagraph(L"list", L"", {SampleFragment(pageID, {SampleMarker(L"Tab", L"1"),
                                                                            SamplePiece(L"List", L"1", second)})}),
                                 deepest});
    Element section = StructureNode(L"Section", {{L"Name", L"1"}, {L"Type", L"Heading"}},
                                    {opening, sub, SampleParagraph(L"table", L"", {SampleTable(pageID, first)})});

    StructureSample sample;
    // The styles and the second part of the "notes" story are only pointed to, by elements whose
    // text is a path. That story therefore has one section written in place and the rest in the
    // story part.
    sample.Root = StructureNode(
        L"StructureRoot", {},
        {StructureNode(L"Styles", {}, {}, stylesPath),
         StructureNode(L"Story", {{L"Name", L"main"}}, {section}),
         StructureNode(L"Story", {{L"Name", L"notes"}},
                       {StructureNode(L"Section", {{L"Name", L"n"}},
                                      {SampleParagraph(L"note", L"", {SampleFragment(pageID, {SamplePiece(L"FootNote", L"1", last)})})}),
                        StructureNode(L"StoryRoot", {}, {}, storyPath)})});
    // StoryRoot is the top element here and holds the sections themselves, while the element of
    // the same name in the structure root holds just a path. This section uses CustomType where
    // the others have Type or nothing.
    sample.Story = StructureNode(
        L"StoryRoot", {},
        {StructureNode(L"Section", {{L"Name", L"more"}, {L"CustomType", L"afterword"}},
                       {SampleParagraph(L"more", L"", {SampleFragment(pageID, {SamplePiece(L"Text", L"1", first),
                                                                    SampleMarker(L"NewParagraph", L"0")})})})});

    // Color keeps its value in an attribute, whereas the other settings are element text;
    // PieceStyleElement follows the same split.
    Element text = StructureNode(
        L"Text", {},
        {StructureNode(L"Color", {{L"Value", L"[R 20 20 20]"}}), StructureNode(L"Align", {}, {}, L"Justify"),
         StructureNode(L"Indent", {}, {}, L"2"), StructureNode(L"LineGap", {}, {}, L"1.2")});
    Element font = StructureNode(L"Font", {},
                                 {StructureNode(L"Name", {}, {}, L"Serif"), StructureNode(L"Size", {}, {}, L"12"),
                                  StructureNode(L"Encoding", {}, {}, L"UCS-2")});
    Element block = StructureNode(
        L"Block", {{L"WidthOp", L"10 200"}, {L"VAlignInline", L"Middle"}},
        {StructureNode(L"Background", {}, {StructureNode(L"BgColor", {}, {}, L"[R 250 250 240]")}),
         StructureNode(L"Margin", {}, {StructureNode(L"Top", {}, {}, L"2"), StructureNode(L"Bottom", {}, {}, L"2")}),
         StructureNode(L"Border", {{L"LineWidth", L"0.3"}, {L"Color", L"[R 0 0 0]"}},
                       {StructureNode(L"Left", {{L"Type", L"Dash"}})}),
         StructureNode(L"Container", {{L"HAlign", L"Center"}},
                       {StructureNode(L"Padding", {}, {StructureNode(L"Left", {}, {}, L"1"),
                                                       StructureNode(L"Right", {}, {}, L"1")})})});
    // The IDs 1, 2 and 3 are the ones the pieces, paragraphs and tables above refer to, so
    // dropping or renumbering a style breaks those references. Style 2 names style 1 as its base
    // and brings only its own font.
    sample.Styles = StructureNode(
        L"StyleTable", {},
        {StructureNode(L"PieceStyle", {{L"ID", L"1"}, {L"Name", L"body"}}, {text, font}),
         StructureNode(L"PieceStyle", {{L"ID", L"2"}, {L"Name", L"heading"}, {L"Base", L"1"}, {L"Type", L"Heading"}},
                       {StructureNode(L"Font", {},
                                      {StructureNode(L"Name", {}, {}, L"Sans"), StructureNode(L"Size", {}, {}, L"18"),
                                       StructureNode(L"Encoding", {}, {}, L"UCS-2"),
                                       StructureNode(L"Weight", {}, {}, L"Bold")})}),
         StructureNode(L"PieceStyle", {{L"ID", L"3"}, {L"Name", L"table"}}, {block})});
    return sample;
}

namespace {

// Empty text means the setting is absent, so no empty element is written for it.
void AddTextChild(Element& parent, const wchar_t* name, const std::wstring& text)
{
    if (!text.empty())
        parent.Children.push_back(StructureNode(name, {}, {}, text));
}

void AddAttribute(Attributes& attributes, const wchar_t* name, const std::wstring& value)
{
    if (!value.empty())
        attributes.push_back({name, value});
}

// Sides keep the order of the list, and each is written even if its value is empty: Top 2 and
// Bottom 2 give two children. Callers skip the call when the list itself is empty.
Element EdgeElement(const wchar_t* name, const std::vector<std::pair<std::wstring, std::wstring>>& sides)
{
    Element edges = StructureNode(name);
    for (const auto& [side, value] : sides)
        edges.Children.push_back(StructureNode(side.c_str(), {}, {}, value));
    return edges;
}

}  // namespace

// Children are written in a fixed order: text settings, fonts, then the box settings. InBlock
// decides whether the box settings are wrapped in a Block or stand directly under the style. The
// ID is written even when empty, other attributes only when set.
Element PieceStyleElement(const PieceStyleSpec& style)
{
    Attributes attributes = {{L"ID", style.ID}};
    AddAttribute(attributes, L"Name", style.Name);
    AddAttribute(attributes, L"Type", style.Type);
    AddAttribute(attributes, L"Base", style.Base);
    Element element = StructureNode(L"PieceStyle", attributes);
    // The joined string is empty only if all five settings are, so a style with none of them gets
    // no Text element.
    if (!(style.Color + style.Align + style.Indent + style.LineGap + style.ParaSpacing).empty()) {
        Element text = StructureNode(L"Text");
        if (!style.Color.empty())
            text.Children.push_back(StructureNode(L"Color", {{L"Value", style.Color}}));
        AddTextChild(text, L"Align", style.Align);
        AddTextChild(text, L"Indent", style.Indent);
        AddTextChild(text, L"LineGap", style.LineGap);
        AddTextChild(text, L"ParaSpacing", style.ParaSpacing);
        element.Children.push_back(std::move(text));
    }
    // Name, size and encoding are written for every font, empty or not; style and weight only when
    // given.
    for (const PieceStyleFontSpec& font : style.Fonts) {
        Element entry = StructureNode(L"Font", {},
                                      {StructureNode(L"Name", {}, {}, font.Name), StructureNode(L"Size", {}, {}, font.Size),
                                       StructureNode(L"Encoding", {}, {}, font.Encoding)});
        AddTextChild(entry, L"Style", font.Style);
        AddTextChild(entry, L"Weight", font.Weight);
        element.Children.push_back(std::move(entry));
    }
    // Box settings are gathered here first, because their parent is chosen further down.
    std::vector<Element> boxed;
    if (!style.BgColor.empty() || !style.BgImage.empty()) {
        Element background = StructureNode(L"Background");
        AddTextChild(background, L"BgColor", style.BgColor);
        AddTextChild(background, L"BgImage", style.BgImage);
        boxed.push_back(std::move(background));
    }
    // A border is written only in the Block form; without InBlock it is left out even when set.
    if (style.InBlock && (!style.Border.empty() || !style.BorderSides.empty())) {
        Element border = StructureNode(L"Border", style.Border);
        // A side of the border carries a list of attributes rather than a text value, so
        // EdgeElement does not fit here.
        for (const auto& [side, line] : style.BorderSides)
            border.Children.push_back(StructureNode(side.c_str(), line));
        boxed.push_back(std::move(border));
    }
    if (!style.Margin.empty())
        boxed.push_back(EdgeElement(L"Margin", style.Margin));
    // Without a block only background and margin are written, and the function ends here;
    // alignment, padding and the width and height settings have no effect on such a style.
    if (!style.InBlock) {
        for (Element& child : boxed)
            element.Children.push_back(std::move(child));
        return element;
    }
    if (!style.HAlign.empty() || !style.VAlign.empty() || !style.Padding.empty()) {
        Attributes container;
        AddAttribute(container, L"HAlign", style.HAlign);
        AddAttribute(container, L"VAlign", style.VAlign);
        Element holder = StructureNode(L"Container", container);
        if (!style.Padding.empty())
            holder.Children.push_back(EdgeElement(L"Padding", style.Padding));
        boxed.push_back(std::move(holder));
    }
    Attributes block;
    AddAttribute(block, L"WidthOp", style.WidthOp);
    AddAttribute(block, L"HeightOp", style.HeightOp);
    AddAttribute(block, L"VAlignInline", style.VAlignInline);
    // A block with attributes but no children is still written, for example one with just WidthOp;
    // one with neither is dropped.
    if (!boxed.empty() || !block.empty())
        element.Children.push_back(StructureNode(L"Block", block, std::move(boxed)));
    return element;
}

// Styles keep the order given, and a repeated ID is written twice without complaint.
Element StyleTableElement(const std::vector<PieceStyleSpec>& styles)
{
    Element table = StructureNode(L"StyleTable");
    for (const PieceStyleSpec& style : styles)
        table.Children.push_back(PieceStyleElement(style));
    return table;
}

// Covers marker values that the sample structure lacks, such as 3, 5 and -1, and the types NewPage
// and Gap, which it does not use at all.
Element MarkerSampleFragment(const std::wstring& pageID)
{
    return SampleFragment(pageID, {SampleMarker(L"Space", L"3"), SampleMarker(L"Space", L"0"),
                                   SampleMarker(L"Tab", L"5"), SampleMarker(L"NewLine", L"1"),
                                   SampleMarker(L"NewLine", L"2"), SampleMarker(L"NewLine", L"-1"),
                                   SampleMarker(L"NewParagraph", L"0"), SampleMarker(L"NewPage", L"1"),
                                   SampleMarker(L"Gap", L"1")});
}

// Adds the three sample parts to a book and links the chosen document to them. The link is set
// only after all parts have been encoded; if a later part fails, the earlier ones have already
// been added to book.Parts.
std::string AddSampleStructure(Book& book, size_t document, const std::wstring& pageID,
                               const std::vector<std::wstring>& objects)
{
    if (document >= book.Documents.size())
        return "no such document";
    // Has to come before SampleStructure, which takes the last ID of the list.
    if (objects.empty())
        return "no page objects";
    Document& target = book.Documents[document];
    // The document index counts from 0 and the folder from 1: index 0 without a DocRoot gives
    // "Doc_1/Document.xml", so the structure part becomes "/Doc_1/Structure.xml". A root without a
    // slash gives an empty folder and "/Structure.xml".
    std::wstring root = target.DocRoot.empty() ? L"Doc_" + std::to_wstring(document + 1) + L"/Document.xml"
                                               : target.DocRoot;
    const size_t slash = root.find_last_of(L'/');
    const std::wstring folder = slash == std::wstring::npos ? L"" : root.substr(0, slash + 1);
    // These relative names are written into the structure root and must match the part names in
    // the table below.
    const StructureSample sample = SampleStructure(pageID, objects, L"Story_1.xml", L"Styles/StyleTable.xml");
    // The table points into sample, which therefore has to outlive the loop.
    const std::pair<const wchar_t*, const Element*> parts[] = {
        {L"Structure.xml", &sample.Root}, {L"Story_1.xml", &sample.Story}, {L"Styles/StyleTable.xml", &sample.Styles}};
    for (const auto& [name, element] : parts) {
        Part part{L"/" + folder + name, {}};
        const std::string why = ElementPartBytes(*element, part.Data);
        if (!why.empty())
            return why;
        book.Parts.push_back(std::move(part));
    }
    // Stored relative to the document's folder, unlike the part's own path, which starts with a
    // slash.
    target.StructureRoot = L"Structure.xml";
    return std::string();
}

}  // namespace druxgen
