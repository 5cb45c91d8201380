// The forms part of a book and the borders, backgrounds, text styles and
// control styles of form controls, as the format describes them.
#include "DruxGen.h"

#include <zlib.h>

#include <cwctype>
#include <string>
#include <utility>

namespace druxgen {

namespace {

using FormsAttributes = std::vector<std::pair<std::wstring, std::wstring>>;

// An element of the attributes that are not empty.
Element FormsNode(const std::wstring& name, const FormsAttributes& attributes, const std::wstring& text = L"",
                  std::vector<Element> children = {})
{
    // An empty value means "leave this attribute out", so callers pass optional values straight
    // through. The order of the list is kept, which FormTextStyleElement relies on. Children are
    // moved in, not copied.
    Element element{name, {}, text, std::move(children)};
    for (const auto& attribute : attributes) {
        if (!attribute.second.empty())
            element.Attributes.push_back(attribute);
    }
    return element;
}

}  // namespace

// Builds the Forms root with the forms first and the given styles after them, copied as they
// stand. Each Form keeps its ID and Name attributes, while an empty schema, default data or data
// string yields no child. With no forms and no styles the result is a bare Forms element.
Element FormsElement(const std::vector<FormSpec>& forms, const std::vector<Element>& styles)
{
    Element root{L"Forms", {}, L"", {}};
    for (const FormSpec& form : forms) {
        // The ID and the name are written also when empty.
        Element element{L"Form", {{L"ID", form.ID}, {L"Name", form.Name}}, L"", {}};
        if (!form.DataSchema.empty())
            element.Children.push_back(FormsNode(L"DataSchema", {}, form.DataSchema));
        if (!form.DefaultFormData.empty())
            element.Children.push_back(FormsNode(L"DefaultFormData", {}, form.DefaultFormData));
        if (!form.FormData.empty())
            element.Children.push_back(FormsNode(L"FormData", {}, form.FormData));
        root.Children.push_back(std::move(element));
    }
    for (const Element& style : styles)
        root.Children.push_back(style);
    return root;
}

// The border's own attributes are dropped when empty, so passing an empty appearance or type omits
// it. Each entry of sides is a pair of element name and line width.
Element FormBorderElement(const std::wstring& name, const std::wstring& appearance, const std::wstring& lineWidth,
                          const std::wstring& color, const std::wstring& type,
                          const std::vector<std::pair<std::wstring, std::wstring>>& sides)
{
    Element border = FormsNode(
        name, {{L"Appearance", appearance}, {L"LineWidth", lineWidth}, {L"Color", color}, {L"Type", type}});
    // A side has its own width but shares the border's colour. A side with an empty width still
    // gets an element, just without LineWidth.
    for (const auto& [side, width] : sides)
        border.Children.push_back(FormsNode(side, {{L"LineWidth", width}, {L"Color", color}}));
    return border;
}

// The result is returned even when it has no children, so an empty colour, image and shading give
// an empty element of that name. The index is written as part of Color and is therefore ignored
// when the colour is empty.
Element FormBackgroundElement(const std::wstring& name, const std::wstring& color, const std::wstring& image,
                              const std::wstring& shading, const std::wstring& index)
{
    Element background = FormsNode(name, {});
    if (!color.empty())
        background.Children.push_back(FormsNode(L"Color", {{L"Value", color}, {L"Index", index}}));
    if (!image.empty())
        background.Children.push_back(FormsNode(L"Image", {}, image));
    if (!shading.empty())
        background.Children.push_back(FormsNode(L"Shading", {}, shading));
    return background;
}

Element FormTextStyleElement(const std::wstring& name, const std::wstring& hAlign, const std::wstring& vAlign,
                             const std::wstring& font, const std::wstring& size, const std::wstring& color)
{
    // Font is missing from this list because FormsNode would drop it when empty; it is inserted
    // below. That insertion counts on HAlign and VAlign coming first here: with both set Font
    // lands at position 2, just before Size, and with neither it lands at position 0.
    Element style = FormsNode(
        name, {{L"HAlign", hAlign}, {L"VAlign", vAlign}, {L"Size", size}, {L"Color", color}});
    // The font is required, also when it is empty.
    style.Attributes.insert(style.Attributes.begin() + (hAlign.empty() ? 0 : 1) + (vAlign.empty() ? 0 : 1),
                            {L"Font", font});
    return style;
}

Element ControlStyleElement(const std::wstring& name, const std::wstring& borderColor,
                            const std::wstring& backgroundColor, const std::wstring& font, const std::wstring& size)
{
    // One border colour serves both Border and UIBorder, and one background colour both
    // backgrounds. The empty strings leave out Appearance on the outer border and the alignment on
    // the text style, whereas an empty font is still written. Arguments not given here take the
    // defaults of the declarations.
    return FormsNode(L"ControlStyle", {{L"Name", name}}, L"",
                     {FormBorderElement(L"Border", L"", L"1", borderColor),
                      FormBackgroundElement(L"Background", backgroundColor),
                      FormBorderElement(L"UIBorder", L"Sunken", L"1", borderColor),
                      FormBackgroundElement(L"UIBackground", backgroundColor),
                      FormTextStyleElement(L"TextStyle", L"", L"", font, size, L"[R #0 #0 #0]")});
}

}  // namespace druxgen

namespace druxgen {

// Builds one control of each kind, drawing IDs in sequence from first. Each control takes one ID
// and its caption's TextObj the next; the radio group's three radios do the same. With first = 300
// the button is 300, the image field 302, the check box 304, the radio group 306, its radios 308,
// 310 and 312, the text field 314, the rich text field 316, the drop-down list 318 and the list
// box 320. The last ID used is 321. Adding or reordering controls shifts the later IDs, and
// kFormsSamplePlaces must follow.
Element FormControls(int64_t first, const std::wstring& textID, const std::wstring& form)
{
    int64_t next = first;
    // The counter is captured by reference, so every lambda that calls id, directly or through
    // caption, advances the same sequence.
    auto id = [&next]() { return std::to_wstring(next++); };
    auto caption = [&]() {
        return FormsNode(L"Caption", {}, L"", {FormsNode(L"TextObj", {{L"ID", id()}, {L"BaseRef", textID}})});
    };
    // Takes the control by value and returns it, so the helpers nest: uiFrame(frame(control(...)))
    // appends to one element in the order Caption, Border, Background, UIBorder, UIBackground.
    auto frame = [](Element control, const std::wstring& background) {
        control.Children.push_back(FormBorderElement(L"Border", L"", L"1", L"[R #0 #0 #80]"));
        control.Children.push_back(FormBackgroundElement(L"Background", background));
        return control;
    };
    auto control = [&](const std::wstring& kind, const std::wstring& width, const std::wstring& height,
                       FormsAttributes attributes) {
        // The control's ID is drawn in this statement, before caption() runs in the return below.
        // This order gives the control the lower number of the pair.
        FormsAttributes all = {{L"ID", id()}, {L"Width", width}, {L"Height", height}};
        // A button holds no value and gets no binding. For the others the path is the kind in
        // lower case, so ImageField in the form "sample" binds to "sample:/data/imagefield". The
        // element names in the form's data have to match this spelling.
        if (kind != L"Button") {
            std::wstring path = kind;
            for (wchar_t& c : path)
                c = static_cast<wchar_t>(std::towlower(c));
            all.push_back({L"Binding", form + L":/data/" + path});
        }
        all.insert(all.end(), attributes.begin(), attributes.end());
        return FormsNode(kind, all, L"", {caption()});
    };
    auto uiFrame = [](Element element) {
        element.Children.push_back(FormBorderElement(L"UIBorder", L"Sunken", L"1", L"[R #40 #40 #40]"));
        element.Children.push_back(FormBackgroundElement(L"UIBackground", L"[R #FF #FF #FF]"));
        return element;
    };

    Element controls{L"Controls", {}, L"", {}};
    controls.Children.push_back(frame(control(L"Button", L"60", L"20", {{L"Highlighting", L"Push"}}), L"[R #D0 #D0 #D0]"));
    // UIBoundary reads as x, y, width and height within the control. For the controls built here
    // it leaves 2 units on each side: 60 by 40 gives "2 2 56 36". It has to be changed together
    // with the width and height.
    controls.Children.push_back(
        uiFrame(frame(control(L"ImageField", L"60", L"40", {{L"UIBoundary", L"2 2 56 36"}}), L"[R #F0 #F0 #FF]")));
    controls.Children.push_back(uiFrame(
        frame(control(L"CheckBox", L"20", L"20", {{L"UIBoundary", L"2 2 16 16"}, {L"Shape", L"SolidSquare"}}),
              L"[R #FF #FF #FF]")));
    Element group = frame(control(L"RadioGroup", L"80", L"20", {}), L"[R #FF #FF #F0]");
    // Two radios share the value "b" on purpose of having a duplicate: the sample data selects
    // "b", which matches the second and the third. The drop-down list below repeats "b" in the
    // same way.
    const wchar_t* const values[] = {L"a", L"b", L"b"};
    for (int i = 0; i < 3; ++i) {
        // The radio's ID before its caption's: both come from one counter,
        // and a call's arguments are evaluated in no fixed order.
        const std::wstring radioID = id();
        // The radios are 16 wide and start 26 apart, at x = 2, 28 and 54, so the last ends at 70
        // within the group's width of 80. They have no binding of their own; the group carries it.
        Element radio = FormsNode(L"Radio",
                                  {{L"ID", radioID},
                                   {L"Width", L"16"},
                                   {L"Height", L"16"},
                                   {L"UIBoundary", L"0 0 16 16"},
                                   {L"Pos", std::to_wstring(2 + 26 * i) + L" 2"},
                                   {L"Value", values[i]}},
                                  L"", {caption()});
        group.Children.push_back(uiFrame(std::move(radio)));
    }
    controls.Children.push_back(std::move(group));
    Element text = uiFrame(frame(control(L"TextField", L"80", L"20", {{L"UIBoundary", L"2 2 76 16"}}),
                                 L"[R #FF #FF #FF]"));
    // The font is empty here, and FormTextStyleElement still writes the attribute, between VAlign
    // and Size.
    text.Children.push_back(FormTextStyleElement(L"TextStyle", L"Left", L"Middle", L"", L"10", L"[R #0 #0 #0]"));
    controls.Children.push_back(std::move(text));
    controls.Children.push_back(
        uiFrame(frame(control(L"RichTextField", L"80", L"30", {{L"UIBoundary", L"2 2 76 26"}}), L"[R #FF #FF #FF]")));
    // An entry with an empty value loses its ItemValue attribute in FormsNode, so the list box's
    // items carry ItemText alone. ItemHeight is the text "0", which is not empty and is therefore
    // written.
    auto items = [](const std::vector<std::pair<std::wstring, std::wstring>>& entries) {
        Element list = FormsNode(L"Items", {{L"ItemHeight", L"0"}});
        for (const auto& [itemText, itemValue] : entries)
            list.Children.push_back(FormsNode(L"Item", {{L"ItemText", itemText}, {L"ItemValue", itemValue}}));
        return list;
    };
    // Used by the drop-down list and the list box in place of uiFrame. It is applied after the
    // items are appended, so Items comes before the input field's border, background and text
    // style.
    auto inputFrame = [](Element element) {
        element.Children.push_back(FormBorderElement(L"InputFieldBorder", L"Flat", L"1", L"[R #0 #0 #0]"));
        element.Children.push_back(FormBackgroundElement(L"InputFieldBackground", L"[R #FF #FF #FF]"));
        element.Children.push_back(FormTextStyleElement(L"TextStyle", L"", L"", L"", L"10", L"[R #0 #0 #0]"));
        return element;
    };
    Element dropdown = frame(control(L"DropdownList", L"80", L"20", {{L"UIBoundary", L"2 2 76 16"}}), L"[R #FF #FF #FF]");
    dropdown.Children.push_back(items({{L"A", L"a"}, {L"B1", L"b"}, {L"B2", L"b"}}));
    controls.Children.push_back(inputFrame(std::move(dropdown)));
    Element listBox = frame(control(L"ListBox", L"80", L"45", {{L"UIBoundary", L"2 2 76 41"}}), L"[R #FF #FF #FF]");
    listBox.Children.push_back(items({{L"One", L""}, {L"Two", L""}, {L"Three", L""}}));
    controls.Children.push_back(inputFrame(std::move(listBox)));
    return controls;
}


namespace {

// Appends one PNG chunk: length, type, data, CRC, with both numbers in big-endian order. The type
// must have at least four characters, of which the first four are used.
void FormsPngChunk(Bytes& out, const char* type, const Bytes& data)
{
    // The length counts the data alone, while the CRC covers the type and the data; this is why
    // body is assembled separately. An empty chunk such as IEND thus has length 0 but still a CRC
    // over its four type bytes.
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(crc >> shift));
}

// The Base64 text of the bytes, padded.
std::wstring FormsBase64(const Bytes& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring out;
    // Three bytes become four characters of 6 bits each, and missing bytes count as zero and show
    // as "=". A single byte 0xFF gives the chunk 0xFF0000, the indices 63 and 48, and so "/w==".
    // Empty input gives an empty string.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t chunk = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    }
    return out;
}

Bytes FormsUtf8(const std::wstring& text)
{
    // One byte per character is valid UTF-8 up to 0x7F. Beyond that the cast would keep just the
    // low byte, so texts passed here have to stay within ASCII.
    Bytes out;
    for (wchar_t c : text)
        out.push_back(static_cast<uint8_t>(c));  // the sample's texts are ASCII
    return out;
}

}  // namespace

// Encodes an RGB image as a complete PNG file. The pixels are expected row by row from the top,
// three bytes each without padding, and rgb must hold at least width * height * 3 bytes, as the
// size is not checked.
Bytes RgbPng(uint32_t width, uint32_t height, const Bytes& rgb)
{
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(value >> shift));
    }
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    FormsPngChunk(out, "IHDR", header);
    Bytes raw;
    // Each row is preceded by its filter byte, so raw grows by 1 + 3 * width bytes a row: a 2 by 2
    // image gives 14 bytes.
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no row filter
        const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y * width * 3);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(width * 3));
    }
    // compressBound gives the largest size the packed data can need. compress2 then replaces size
    // with the length it wrote, and the resize cuts off the unused tail, which would otherwise end
    // up in the IDAT chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(size);
    FormsPngChunk(out, "IDAT", packed);
    FormsPngChunk(out, "IEND", {});
    return out;
}

// The IDs are those FormControls gives its eight top-level controls when it starts at 300. The
// step from 306 to 314 is the radio group's three radios and their captions, which take 308 to
// 313. The places form two columns, at x 10 and 110, with rows 70 apart.
const FormsSamplePlace kFormsSamplePlaces[8] = {
    {300, 10, 10},  {302, 110, 10},  {304, 10, 80},  {306, 110, 80},
    {314, 10, 150}, {316, 110, 150}, {318, 10, 220}, {320, 110, 220},
};

// Builds a one-page book that shows every control of FormControls, bound to the form "sample". IDs
// must stay distinct across the parts: font 119, caption text 120, controls 300 to 321, placed
// objects 500 to 507, block 900 and page 1000, which is also the maximum declared.
Book FormsSampleBook()
{
    Book book;
    Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"1000";
    document.Pages.Children.push_back({false, L"1000", L"Pages/Page_1.xml", {}, {}, {}});
    document.Pages.Count = L"1";
    document.Forms = L"Forms.xml";
    document.FormList.push_back({L"1", L"sample", L"sample_DefaultData.xml", L"sample_Data.xml", L""});
    // Four pixels: red and green above, blue and white below.
    const Bytes png = RgbPng(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    // The element names are the lower-case kinds that FormControls puts into its bindings, and the
    // form's name before the colon is the one in FormList. The image is given inline as "[png]:"
    // followed by its Base64 text.
    const std::wstring data = L"<data><imagefield>[png]:" + FormsBase64(png) +
                              L"</imagefield><checkbox>True</checkbox><radiogroup>b</radiogroup>"
                              L"<textfield>Sample</textfield><dropdownlist>b</dropdownlist></data>";
    document.FormDataParts.push_back({L"sample_Data.xml", FormsUtf8(data)});
    document.FormDataParts.push_back({L"sample_DefaultData.xml", FormsUtf8(L"<data/>")});
    // The document is copied here, so it has to be complete before this line.
    book.Documents = {document};

    ResourcePart part;
    part.Path = L"Doc_1/Pages/Res/Page_1.xml";
    part.Collections.push_back(
        Element{L"Fonts", {}, L"", {Element{L"Font", {{L"ID", L"119"}, {L"FontName", L"DejaVu Sans"}}, L"", {}}}});
    part.Collections.push_back(Element{
        L"Texts",
        {},
        L"",
        {Element{L"Text",
                 {{L"ID", L"120"}, {L"Font", L"119"}, {L"Size", L"5"}},
                 L"",
                 {Element{L"TextCode", {{L"x", L"1"}, {L"y", L"5"}}, L"Form", {}}}}}});
    // The second argument is the ID of the Text above, which every caption refers to. The first
    // must agree with kFormsSamplePlaces.
    part.Collections.push_back(FormControls(300, L"120", L"sample"));
    book.Resources.push_back(part);

    Page page;
    page.Path = L"Doc_1/Pages/Page_1.xml";
    page.HasArea = true;
    page.PageRes = {L"Res/Page_1.xml"};
    PageBlock block;
    block.ID = L"900";
    int64_t id = 500;
    for (const FormsSamplePlace& place : kFormsSamplePlaces) {
        BlockItem item;
        item.Object.ID = std::to_wstring(id++);
        item.Object.BaseRef = std::to_wstring(place.ID);
        // The matrix is a pure translation. The casts to int keep std::to_wstring from writing six
        // decimals, so the first place gives "1 0 0 1 10 10".
        item.Object.CTM = L"1 0 0 1 " + std::to_wstring(static_cast<int>(place.X)) + L" " +
                          std::to_wstring(static_cast<int>(place.Y));
        block.Items.push_back(item);
    }
    Layer layer;
    layer.Type = L"Body";
    layer.Blocks = {block};
    page.Layers = {layer};
    book.Pages.push_back(page);
    return book;
}

// Builds two pages meant to look alike: page 1 holds count text fields bound to the form's data,
// page 2 the same strings as plain text objects at the same places. A count of 0 still gives both
// pages, with empty blocks.
Book FormFieldsBook(int count)
{
    Book book;
    Document document;
    document.DefaultUnit = L"1";
    // The highest ID handed out below is 6001 + 2 * (count - 1), which stays under this maximum.
    // Fields and texts number upwards from 2000 and placed objects from 6000, so the two ranges
    // stay apart up to a count of 2000.
    document.MaxUnitID = std::to_wstring(10000 + 4 * count);
    document.Pages.Children.push_back({false, L"1000", L"Pages/Page_1.xml", {}, {}, {}});
    document.Pages.Children.push_back({false, L"1001", L"Pages/Page_2.xml", {}, {}, {}});
    document.Pages.Count = L"2";
    document.Forms = L"Forms.xml";
    document.FormList.push_back({L"1", L"fields", L"fields_DefaultData.xml", L"fields_Data.xml", L""});
    std::wstring data = L"<data>";
    // Field i has the element "f" plus i, as in <f0>Field 0</f0>. The binding of the field and the
    // text on page 2 repeat this name and this string.
    for (int i = 0; i < count; ++i)
        data += L"<f" + std::to_wstring(i) + L">Field " + std::to_wstring(i) + L"</f" + std::to_wstring(i) + L">";
    data += L"</data>";
    document.FormDataParts.push_back({L"fields_Data.xml", FormsUtf8(data)});
    document.FormDataParts.push_back({L"fields_DefaultData.xml", FormsUtf8(L"<data/>")});
    book.Documents = {document};

    // Ten points in units of 1 mm; the text field's text box begins 1 unit
    // inside its input box and its single line is centred in it.
    const std::wstring points = L"10";
    const double size = 10 * 25.4 / 72;
    const Element font{L"Fonts", {}, L"", {Element{L"Font", {{L"ID", L"119"}, {L"FontName", L"DejaVu Sans"}}, L"", {}}}};
    ResourcePart fields;
    fields.Path = L"Doc_1/Pages/Res/Page_1.xml";
    fields.Collections.push_back(font);
    Element controls{L"Controls", {}, L"", {}};
    ResourcePart texts;
    texts.Path = L"Doc_1/Pages/Res/Page_2.xml";
    texts.Collections.push_back(font);
    Element units{L"Texts", {}, L"", {}};
    PageBlock fieldBlock;
    fieldBlock.ID = L"900";
    PageBlock textBlock;
    textBlock.ID = L"901";
    for (int i = 0; i < count; ++i) {
        const std::wstring n = std::to_wstring(i);
        const std::wstring fieldID = std::to_wstring(2000 + 2 * i);
        Element field = FormsNode(L"TextField", {{L"ID", fieldID},
                                                 {L"Width", L"60"},
                                                 {L"Height", L"5"},
                                                 {L"Binding", L"fields:/data/f" + n},
                                                 {L"UIBoundary", L"0 0 60 5"}});
        field.Children.push_back(FormsNode(L"Caption", {}));
        field.Children.push_back(FormTextStyleElement(L"TextStyle", L"", L"", L"DejaVu Sans", points, L"[R #0 #0 #0]"));
        controls.Children.push_back(std::move(field));
        const std::wstring textID = std::to_wstring(2001 + 2 * i);
        // The baseline where the field's line puts it: the line is centred
        // in the 3 units of the text box and its ascent is 0.928 of the size
        // in DejaVu Sans.
        const double baseline = 1 + (3 - size * 1.164) / 2 + size * 0.928;
        std::wstring y = std::to_wstring(baseline);
        units.Children.push_back(Element{L"Text",
                                         {{L"ID", textID}, {L"Font", L"119"}, {L"Size", points}},
                                         L"",
                                         {Element{L"TextCode", {{L"x", L"1"}, {L"y", y}}, L"Field " + n, {}}}});
        // Even numbers go to the left column at x = 10, odd ones to the right at 110. The row
        // offset is cut to whole units, so rows start at y = 10, 15, 21, 26 and so on, and fields
        // 5 units high do not overlap.
        const std::wstring ctm = L"1 0 0 1 " + std::to_wstring(10 + 100 * (i % 2)) + L" " +
                                 std::to_wstring(10 + static_cast<int>(5.5 * (i / 2)));
        BlockItem placed;
        placed.Object.ID = std::to_wstring(6000 + 2 * i);
        placed.Object.BaseRef = fieldID;
        placed.Object.CTM = ctm;
        fieldBlock.Items.push_back(placed);
        // The same item is used again for the text. Just the ID and the reference change, and the
        // kept CTM is what puts the text exactly where its field is on the other page.
        placed.Object.ID = std::to_wstring(6001 + 2 * i);
        placed.Object.BaseRef = textID;
        textBlock.Items.push_back(placed);
    }
    fields.Collections.push_back(std::move(controls));
    texts.Collections.push_back(std::move(units));
    // The parts are copied into the book, so their collections have to be filled before this.
    book.Resources = {fields, texts};
    for (int number = 1; number <= 2; ++number) {
        Page page;
        page.Path = L"Doc_1/Pages/Page_" + std::to_wstring(number) + L".xml";
        page.HasArea = true;
        page.PageRes = {L"Res/Page_" + std::to_wstring(number) + L".xml"};
        Layer layer;
        layer.Type = L"Body";
        // The page number also picks the resource part above: Page_1.xml holds the controls that
        // fieldBlock refers to, Page_2.xml the texts of textBlock.
        layer.Blocks = {number == 1 ? fieldBlock : textBlock};
        page.Layers = {layer};
        book.Pages.push_back(page);
    }
    return book;
}

}  // namespace druxgen
