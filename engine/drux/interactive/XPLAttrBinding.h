// How a node reaches one attribute of one model object: a getter and a
// setter, plain (the attribute is one value of the object) or indexed (it
// is a value of one element of a list the object holds, selected by the
// bound index). The animation time nodes and the Set action's nodes share
// this binding, the value texts they read and the arithmetic of the values
// they interpolate.
//
// Some attributes may be inherited rather than held (a drawing parameter's
// line width or colour, a pattern's step). Their binding also says whether
// the object holds the value itself and how to drop it again, so that a
// node that set such a value for one drawing leaves the object inheriting
// it afterwards, as it did before: drawing never changes what a save
// writes.
#pragma once

#include "drux/schema/Enumerations.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/ColorValue.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <type_traits>

// Binding kinds: a plain attribute, an element of a list; any other kind
// leaves the binding inert.
enum : int32_t {
    kXPLBindPlain = 0,
    kXPLBindIndexed = 1,
};

template <typename Unit, typename Value, typename Arg>
struct XPLAttrAccess {
    Value (*Get)(Unit&, uint32_t) = nullptr;
    void (*Set)(Unit&, uint32_t, Arg) = nullptr;
    // Indexed attributes: the number of elements the object holds (an index
    // at or past it makes no node, and the accessors check it again).
    uint32_t (*Count)(Unit&) = nullptr;
    // Inheritable attributes: whether the object holds the value itself,
    // and how it stops holding it. Null for values always held.
    bool (*Owns)(Unit&, uint32_t) = nullptr;
    void (*Drop)(Unit&, uint32_t) = nullptr;
};

template <typename Unit, typename Value, typename Arg>
struct XPLAttrBinding {
    Unit* Target = nullptr;  // not owned
    int32_t Kind = kXPLBindPlain;
    uint32_t Index = 0;
    const XPLAttrAccess<Unit, Value, Arg>* Access = nullptr;  // static table entry

    bool Usable(bool setter) const
    {
        if (Target == nullptr || Access == nullptr || (Kind != kXPLBindPlain && Kind != kXPLBindIndexed))
            return false;
        if (setter ? Access->Set == nullptr : Access->Get == nullptr)
            return false;
        return Kind == kXPLBindPlain || Access->Count == nullptr || Index < Access->Count(*Target);
    }
    uint32_t At() const { return Kind == kXPLBindIndexed ? Index : 0; }
    bool Read(Value& out) const
    {
        if (!Usable(false))
            return false;
        out = Access->Get(*Target, At());
        return true;
    }
    bool Write(Arg value) const
    {
        if (!Usable(true))
            return false;
        Access->Set(*Target, At(), value);
        return true;
    }
    // Whether the object holds the value itself (always, for values that
    // are never inherited).
    bool Owned() const
    {
        return !Usable(false) || Access->Owns == nullptr || Access->Owns(*Target, At());
    }
    void DropOwn() const
    {
        if (Usable(true) && Access->Drop != nullptr)
            Access->Drop(*Target, At());
    }
};

// ---- Value texts --------------------------------------------------------------------------

// "Normal" 0, "Row" 1, "Column" 2, "RowAndColumn" 3, without regard to case;
// false for a null, empty or other text.
bool ParseReflectMethod(const wchar_t* text, DK_REFLECTMETHOD_TYPE* out);

// The value a Set (of an animation or of an action) gives an attribute of
// the value's type. Numbers, integers and booleans always read (0 or false
// for a text that is none); points, colours, dash patterns and the worded
// enumerations must read, else false. Joins and caps read "0", "1", "2" as
// 0, 2, 1 (the format's numbering of the internal codes).
bool XPLParseSetValue(const wchar_t* text, float& out);
bool XPLParseSetValue(const wchar_t* text, double& out);
bool XPLParseSetValue(const wchar_t* text, bool& out);
bool XPLParseSetValue(const wchar_t* text, int32_t& out);
bool XPLParseSetValue(const wchar_t* text, DK_READ_DIRECT& out);
bool XPLParseSetValue(const wchar_t* text, DK_CHAR_DIRECT& out);
bool XPLParseSetValue(const wchar_t* text, DK_SHADINGEXTEND_TYPE& out);
bool XPLParseSetValue(const wchar_t* text, DK_LINEJOIN_TYPE& out);
bool XPLParseSetValue(const wchar_t* text, DK_LINECAP_TYPE& out);
bool XPLParseSetValue(const wchar_t* text, DK_FILLRULE_TYPE& out);
bool XPLParseSetValue(const wchar_t* text, DK_SHADINGMAP_TYPE& out);
bool XPLParseSetValue(const wchar_t* text, DK_REFLECTMETHOD_TYPE& out);
bool XPLParseSetValue(const wchar_t* text, __DK_POS& out);
bool XPLParseSetValue(const wchar_t* text, __DK_COLOR& out);
bool XPLParseSetValue(const wchar_t* text, __XPL_DASH& out);

// ---- Interpolated values --------------------------------------------------------------------

// The value types a Simple animation interpolates: numbers and points.
template <typename Value>
inline constexpr bool kXPLInterpolated =
    std::is_same_v<Value, float> || std::is_same_v<Value, double> || std::is_same_v<Value, __DK_POS>;

// From, To and By texts of a Simple animation: a number (a float is rounded
// from the double) or two numbers; false only for a point text that does
// not read.
bool XPLParseInterpolated(const wchar_t* text, float& out);
bool XPLParseInterpolated(const wchar_t* text, double& out);
bool XPLParseInterpolated(const wchar_t* text, __DK_POS& out);

inline double XPLAddScaled(double base, double factor, double step)
{
    return base + factor * step;
}
// A float's product is taken in double, then rounded before the addition.
inline float XPLAddScaled(float base, double factor, float step)
{
    return base + static_cast<float>(factor * static_cast<double>(step));
}
inline __DK_POS XPLAddScaled(const __DK_POS& base, double factor, const __DK_POS& step)
{
    return {base.x + factor * step.x, base.y + factor * step.y};
}
inline double XPLSubtract(double a, double b)
{
    return a - b;
}
inline float XPLSubtract(float a, float b)
{
    return a - b;
}
inline __DK_POS XPLSubtract(const __DK_POS& a, const __DK_POS& b)
{
    return {a.x - b.x, a.y - b.y};
}
