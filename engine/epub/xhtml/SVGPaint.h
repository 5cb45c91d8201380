// The paint of an SVG drawing's shapes and text from its style sheets: the
// rules of an svg's style element for element names and classes, and an
// element's own style attribute, which beat the element's presentation
// attributes (fill="..."), as in a browser.
#pragma once

#include <string>
#include <vector>

// What a rule or a style attribute sets; empty when it sets nothing.
struct EKSVGPaint {
    std::wstring fill;
    std::wstring stroke;
    std::wstring fontSize;
};

// The declarations of a rule's block or of a style attribute.
void ReadSVGDeclarations(const std::wstring& text, EKSVGPaint& paint);

class EKSVGStyleRules {
public:
    // Reads the rules of a style element's text: selectors of an element, a
    // class or both ("rect", ".red", "rect.red"), in lists; other selectors
    // are skipped.
    void Add(const std::wstring& css);
    // The paint of an element of the name with the classes (blank-separated)
    // and the style attribute (either may be null): its element rules, then
    // its class rules, each in the order of the text, then the attribute.
    EKSVGPaint Resolve(const wchar_t* element, const wchar_t* classes, const wchar_t* style) const;
    void Clear() { m_rules.clear(); }

private:
    struct Rule {
        std::wstring element;  // empty for any
        std::wstring name;     // the class; empty for none
        EKSVGPaint paint;
    };
    std::vector<Rule> m_rules;
};
