// The forms part of a book and the borders, backgrounds, text styles and
// control styles of form controls, as the format describes them.
#include "DruxGen.h"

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
    Element element{name, {}, text, std::move(children)};
    for (const auto& attribute : attributes) {
        if (!attribute.second.empty())
            element.Attributes.push_back(attribute);
    }
    return element;
}

}  // namespace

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

Element FormBorderElement(const std::wstring& name, const std::wstring& appearance, const std::wstring& lineWidth,
                          const std::wstring& color, const std::wstring& type,
                          const std::vector<std::pair<std::wstring, std::wstring>>& sides)
{
    Element border = FormsNode(
        name, {{L"Appearance", appearance}, {L"LineWidth", lineWidth}, {L"Color", color}, {L"Type", type}});
    for (const auto& [side, width] : sides)
        border.Children.push_back(FormsNode(side, {{L"LineWidth", width}, {L"Color", color}}));
    return border;
}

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
    return FormsNode(L"ControlStyle", {{L"Name", name}}, L"",
                     {FormBorderElement(L"Border", L"", L"1", borderColor),
                      FormBackgroundElement(L"Background", backgroundColor),
                      FormBorderElement(L"UIBorder", L"Sunken", L"1", borderColor),
                      FormBackgroundElement(L"UIBackground", backgroundColor),
                      FormTextStyleElement(L"TextStyle", L"", L"", font, size, L"[R #0 #0 #0]")});
}

}  // namespace druxgen

namespace druxgen {

Element FormControls(int64_t first, const std::wstring& textID, const std::wstring& form)
{
    int64_t next = first;
    auto id = [&next]() { return std::to_wstring(next++); };
    auto caption = [&]() {
        return FormsNode(L"Caption", {}, L"", {FormsNode(L"TextObj", {{L"ID", id()}, {L"BaseRef", textID}})});
    };
    auto frame = [](Element control, const std::wstring& background) {
        control.Children.push_back(FormBorderElement(L"Border", L"", L"1", L"[R #0 #0 #80]"));
        control.Children.push_back(FormBackgroundElement(L"Background", background));
        return control;
    };
    auto control = [&](const std::wstring& kind, const std::wstring& width, const std::wstring& height,
                       FormsAttributes attributes) {
        FormsAttributes all = {{L"ID", id()}, {L"Width", width}, {L"Height", height}};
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
    controls.Children.push_back(
        frame(uiFrame(control(L"ImageField", L"60", L"40", {{L"UIBoundary", L"2 2 56 36"}})), L"[R #F0 #F0 #FF]"));
    controls.Children.push_back(frame(
        uiFrame(control(L"CheckBox", L"20", L"20", {{L"UIBoundary", L"2 2 16 16"}, {L"Shape", L"SolidSquare"}})),
        L"[R #FF #FF #FF]"));
    Element group = frame(control(L"RadioGroup", L"80", L"20", {}), L"[R #FF #FF #F0]");
    const wchar_t* const values[] = {L"a", L"b", L"b"};
    for (int i = 0; i < 3; ++i) {
        Element radio = FormsNode(L"Radio",
                                  {{L"ID", id()},
                                   {L"Width", L"16"},
                                   {L"Height", L"16"},
                                   {L"UIBoundary", L"0 0 16 16"},
                                   {L"Pos", std::to_wstring(2 + 26 * i) + L" 2"},
                                   {L"Value", values[i]}},
                                  L"", {caption()});
        group.Children.push_back(uiFrame(std::move(radio)));
    }
    controls.Children.push_back(std::move(group));
    Element text = frame(uiFrame(control(L"TextField", L"80", L"20", {{L"UIBoundary", L"2 2 76 16"}})),
                         L"[R #FF #FF #FF]");
    text.Children.push_back(FormTextStyleElement(L"TextStyle", L"Left", L"Middle", L"", L"10", L"[R #0 #0 #0]"));
    controls.Children.push_back(std::move(text));
    controls.Children.push_back(
        frame(uiFrame(control(L"RichTextField", L"80", L"30", {{L"UIBoundary", L"2 2 76 26"}})), L"[R #FF #FF #FF]"));
    auto items = [](const std::vector<std::pair<std::wstring, std::wstring>>& entries) {
        Element list = FormsNode(L"Items", {{L"ItemHeight", L"0"}});
        for (const auto& [itemText, itemValue] : entries)
            list.Children.push_back(FormsNode(L"Item", {{L"ItemText", itemText}, {L"ItemValue", itemValue}}));
        return list;
    };
    auto inputFrame = [](Element element) {
        element.Children.push_back(FormBorderElement(L"InputFieldBorder", L"Flat", L"1", L"[R #0 #0 #0]"));
        element.Children.push_back(FormBackgroundElement(L"InputFieldBackground", L"[R #FF #FF #FF]"));
        element.Children.push_back(FormTextStyleElement(L"TextStyle", L"", L"", L"", L"10", L"[R #0 #0 #0]"));
        return element;
    };
    Element dropdown = control(L"DropdownList", L"80", L"20", {{L"UIBoundary", L"2 2 76 16"}});
    dropdown.Children.push_back(items({{L"A", L"a"}, {L"B1", L"b"}, {L"B2", L"b"}}));
    controls.Children.push_back(frame(inputFrame(std::move(dropdown)), L"[R #FF #FF #FF]"));
    Element listBox = control(L"ListBox", L"80", L"45", {{L"UIBoundary", L"2 2 76 41"}});
    listBox.Children.push_back(items({{L"One", L""}, {L"Two", L""}, {L"Three", L""}}));
    controls.Children.push_back(frame(inputFrame(std::move(listBox)), L"[R #FF #FF #FF]"));
    return controls;
}

}  // namespace druxgen
