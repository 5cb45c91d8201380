/*
 * Reads the fill, stroke and font-size declarations of CSS text and works out which of them apply
 * to one element. Add cuts a style sheet into rules and appends them to a list that grows with
 * each call until Clear; Resolve walks that list and lays the matching paints over one another, so
 * a later match wins. ReadSVGDeclarations parses both rule blocks and style attributes.
 * Throughout, an empty string means that a property is not set.
 */
#include "epub/xhtml/SVGPaint.h"

#include <cwctype>

namespace {

std::wstring Trim(const std::wstring& text)
{
    const size_t begin = text.find_first_not_of(L" \t\r\n\f");
    if (begin == std::wstring::npos)
        return L"";
    return text.substr(begin, text.find_last_not_of(L" \t\r\n\f") - begin + 1);
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return text;
}

// Copies only what the source sets, so a rule with just a stroke leaves the fill of an earlier
// rule in place.
void Overlay(EKSVGPaint& target, const EKSVGPaint& source)
{
    if (!source.fill.empty())
        target.fill = source.fill;
    if (!source.stroke.empty())
        target.stroke = source.stroke;
    if (!source.fontSize.empty())
        target.fontSize = source.fontSize;
}

// Compares whole words with their case: "red" is found in "big red" but not in "bigred" or "Red".
// Null words hold nothing.
bool HasWord(const wchar_t* words, const std::wstring& word)
{
    const std::wstring list = words ? words : L"";
    size_t at = 0;
    while (at < list.size()) {
        const size_t start = list.find_first_not_of(L" \t\r\n\f", at);
        if (start == std::wstring::npos)
            break;
        size_t stop = list.find_first_of(L" \t\r\n\f", start);
        if (stop == std::wstring::npos)
            stop = list.size();
        if (list.compare(start, stop - start, word) == 0)
            return true;
        at = stop;
    }
    return false;
}

}  // namespace

void ReadSVGDeclarations(const std::wstring& text, EKSVGPaint& paint)
{
    size_t at = 0;
    // Without a closing semicolon, end is the text size, so the last declaration is still read; at
    // then becomes size + 1 and ends the loop.
    while (at <= text.size()) {
        size_t end = text.find(L';', at);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring declaration = text.substr(at, end - at);
        const size_t colon = declaration.find(L':');
        if (colon != std::wstring::npos) {
            const std::wstring name = Lower(Trim(declaration.substr(0, colon)));
            std::wstring value = Trim(declaration.substr(colon + 1));
            // Cuts off a priority mark: "red !important" becomes "red", and the mark has no effect
            // on the order of rules.
            if (const size_t bang = value.find(L'!'); bang != std::wstring::npos)
                value = Trim(value.substr(0, bang));
            if (name == L"fill")
                paint.fill = value;
            else if (name == L"stroke")
                paint.stroke = value;
            else if (name == L"font-size")
                paint.fontSize = value;
        }
        at = end + 1;
    }
}

void EKSVGStyleRules::Add(const std::wstring& css)
{
    // Comments out first; then rule after rule up to each closing brace.
    std::wstring text;
    for (size_t i = 0; i < css.size();) {
        if (css.compare(i, 2, L"/*") == 0) {
            const size_t close = css.find(L"*/", i + 2);
            i = close == std::wstring::npos ? css.size() : close + 2;
            continue;
        }
        text += css[i++];
    }
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'{', at);
        if (open == std::wstring::npos)
            break;
        const size_t close = text.find(L'}', open);
        if (close == std::wstring::npos)
            break;
        // The block is parsed once and its paint copied to each selector of the list: "rect,
        // .red{fill:blue}" adds two rules.
        EKSVGPaint paint;
        ReadSVGDeclarations(text.substr(open + 1, close - open - 1), paint);
        const std::wstring selectors = text.substr(at, open - at);
        size_t from = 0;
        while (from <= selectors.size()) {
            size_t comma = selectors.find(L',', from);
            if (comma == std::wstring::npos)
                comma = selectors.size();
            const std::wstring selector = Trim(selectors.substr(from, comma - from));
            // Advanced before the checks below, whose continue would otherwise meet the same
            // selector forever.
            from = comma + 1;
            // One compound of an element, a class or both.
            if (selector.empty() || selector.find_first_of(L" >+~#[:*") != std::wstring::npos)
                continue;
            const size_t dot = selector.find(L'.');
            if (dot != std::wstring::npos && selector.find(L'.', dot + 1) != std::wstring::npos)
                continue;
            Rule rule;
            // Without a dot, substr takes the whole selector. Element names are lowered to match
            // Resolve, while class names keep their case for HasWord.
            rule.element = Lower(selector.substr(0, dot));
            if (dot != std::wstring::npos)
                rule.name = selector.substr(dot + 1);
            rule.paint = paint;
            m_rules.push_back(std::move(rule));
        }
        at = close + 1;
    }
}

EKSVGPaint EKSVGStyleRules::Resolve(const wchar_t* element, const wchar_t* classes, const wchar_t* style) const
{
    EKSVGPaint paint;
    const std::wstring name = Lower(element ? element : L"");
    // The first pass takes rules without a class, the second those with one. For a rect of class
    // red, ".red{fill:red} rect{fill:blue}" therefore gives red, although the rect rule comes
    // later.
    for (int classRules = 0; classRules < 2; ++classRules) {
        for (const Rule& rule : m_rules) {
            if (rule.name.empty() == (classRules == 1))
                continue;
            if (!rule.element.empty() && rule.element != name)
                continue;
            if (!rule.name.empty() && !HasWord(classes, rule.name))
                continue;
            Overlay(paint, rule.paint);
        }
    }
    // Laid on last, so the element's own declarations override those of the rules, property by
    // property.
    if (style && *style) {
        EKSVGPaint own;
        ReadSVGDeclarations(style, own);
        Overlay(paint, own);
    }
    return paint;
}
