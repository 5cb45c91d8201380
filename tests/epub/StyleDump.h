// A compact text of what a style sets, for tables of expected styles: only
// set fields appear, in a fixed order, so a case states exactly what a rule
// produced and nothing it did not.
#pragma once

#include <charconv>
#include <string>

#include "EpubTestSupport.h"
#include "epub/css/EKStyle.h"

namespace epubtest {

// Turns an EKStyle into one line of name=value pairs that a test can compare with a literal. Dump
// builds a StyleDump, whose constructor walks the style's groups once and appends to a single
// string, and then returns a copy of that string. The free functions spell units, lengths and
// colours, while the private methods decide whether a field is set and so appears at all. The
// order of the calls in the constructor is the order of the output, so moving one changes the text
// that the tables of expected styles must match.
inline std::string UnitName(int32_t unit)
{
    static const char* const kNames[] = {"?", "init", "", "em", "px", "ex", "%", "pt", "in", "cm", "mm", "pc", "dsf"};
    return unit >= 0 && unit <= 12 ? kNames[unit] : "?";
}

inline std::string LengthText(const EKLength& l)
{
    if (!l.IsSet())
        return "-";
    // to_chars writes no terminating zero, so the string is built from the range up to the
    // returned end. Ten significant digits keep the text short and stable: five sixths of an em
    // reads 0.8333333333em.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, l.value, std::chars_format::general, 10).ptr;
    return std::string(buffer, end) + UnitName(l.unit);
}

inline std::string ColorText(const EKColor& c)
{
    if (!c.IsSet())
        return "unset";
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

class StyleDump {
public:
    explicit StyleDump(const EKStyle* style)
    {
        // A null style leaves the text empty, the same as a style in which nothing is set; a test
        // that must tell the two apart has to compare pointers.
        if (!style)
            return;
        if (const EKStyleFont* f = style->font) {
            if (!f->families.empty()) {
                std::string list;
                for (const CUnicodeString& name : f->families)
                    list.append(list.empty() ? "" : "|").append(Utf8(name));
                Add("families", list);
            }
            Int("style", f->fontStyle);
            Int("weight", f->fontWeight);
            Len("size", f->fontSize);
            Int("variant", f->fontVariant);
            Col("color", f->color);
            Len("lh", f->lineHeight);
        }
        if (const EKStyleText* t = style->text) {
            // Zero is a real value for this field and for verticalAlign below, so both pass -1 as
            // the unset mark. With the default mark, valign=0 would vanish from the output.
            Int("align", t->textAlign, -1);
            Int("decoration", t->textDecoration);
            Len("indent", t->textIndent);
            Len("letter", t->letterSpacing);
            Int("ws", t->whiteSpace);
        }
        if (const EKStyleList* l = style->list) {
            Int("list", l->type);
            Int("listpos", l->position);
            // The suffix tells a picture that was tied to a resource from one of which just the
            // path is known.
            if (!l->image.IsEmpty())
                Add("listimg", Utf8(l->image) + (l->imageResource ? "(res)" : ""));
        }
        if (const EKStyleTable* t = style->table) {
            Len("spacingH", t->spacingH);
            Len("spacingV", t->spacingV);
        }
        if (const EKStyleBox* b = style->box) {
            Int("display", b->display);
            Int("float", b->floatMode);
            Int("valign", b->verticalAlign, -1);
            Len("valignlen", b->verticalAlignLength);
            Len("width", b->width);
        }
        Edges("margin", style->margin);
        Edges("padding", style->padding);
        if (const EKStyleBackground* b = style->background) {
            Col("bg", b->color);
            if (!b->image.IsEmpty())
                Add("bgimg", Utf8(b->image) + (b->imageResource ? "(res)" : ""));
            Int("repeat", b->repeat);
            Int("attach", b->attachment);
            // One coordinate is enough to print the pair; the other then shows as "-" if it is
            // unset.
            if (b->positionX.IsSet() || b->positionY.IsSet())
                Add("bgpos", LengthText(b->positionX) + "/" + LengthText(b->positionY));
        }
        if (const EKStyleBorder* b = style->border) {
            Side("bl", b->left);
            Side("bt", b->top);
            Side("br", b->right);
            Side("bb", b->bottom);
        }
        if (const EKStyleOutline* o = style->outline)
            Side("outline", o->side);
        if (const EKStylePageBreak* p = style->pageBreak) {
            Int("before", p->before);
            Int("after", p->after);
        }
    }

    const std::string& Text() const { return m_text; }

private:
    void Add(const char* name, const std::string& value)
    {
        m_text.append(m_text.empty() ? "" : " ").append(name).append("=").append(value);
    }
    void Int(const char* name, int32_t value, int32_t unset = 0)
    {
        if (value != unset)
            Add(name, std::to_string(value));
    }
    void Len(const char* name, const EKLength& l)
    {
        if (l.IsSet())
            Add(name, LengthText(l));
    }
    void Col(const char* name, const EKColor& c)
    {
        if (c.IsSet())
            Add(name, ColorText(c));
    }
    void Edges(const char* name, const EKStyleEdges* e)
    {
        // With one edge set, all four are printed and the unset ones show as "-", as in
        // T-,R-,B-,L2%. With none set nothing is printed, so margins that are all auto look like
        // no margins.
        if (!e || (!e->left.IsSet() && !e->top.IsSet() && !e->right.IsSet() && !e->bottom.IsSet()))
            return;
        Add(name, 'T' + LengthText(e->top) + ",R" + LengthText(e->right) + ",B" + LengthText(e->bottom) + ",L" +
                      LengthText(e->left));
    }
    void Side(const char* name, const EKBorderSide& s)
    {
        // Parts are joined by colons in the order width kind, width, style, colour, and unset ones
        // are left out. The letters k and s keep the two plain numbers apart: k1:2px:255,0,0 has
        // no style, k4:s5 has no width.
        std::string text;
        const auto part = [&](const std::string& piece) { text += (text.empty() ? "" : ":") + piece; };
        if (s.widthKind)
            part('k' + std::to_string(s.widthKind));
        if (s.width.IsSet())
            part(LengthText(s.width));
        if (s.style)
            part('s' + std::to_string(s.style));
        if (s.color.IsSet())
            part(ColorText(s.color));
        if (!text.empty())
            Add(name, text);
    }

    std::string m_text;
};

inline std::string Dump(const EKStyle* style)
{
    // The temporary lives until the return value has been copied from its text, so no reference to
    // it escapes.
    return StyleDump(style).Text();
}

}  // namespace epubtest
