// The attribute table behind the animation time nodes and the Set action's
// nodes: for each attribute identifier and kind of placed unit, what object
// the node changes (the reference, the placed unit or the drawing parameter
// the reference draws with), through which accessors, with which value
// type, and which operation kinds may change it. The factories of both node
// families read this one table.
#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "drux/interactive/XPLAnimTimeNode.h"
#include "drux/interactive/XPLAnimations.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPattern.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLShading.h"
#include "drux/pages/XPLTriShd.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/text/XPLText.h"

#include <memory>
#include <type_traits>

namespace {

// The operation kinds a row allows.
enum : uint8_t {
    // These are separate bits so that one row can allow several kinds. CreateAttrAnimTimeNode
    // turns an operation's kind into one of them and tests it against the row's Kinds.
    kAnimAttrSimple = 1,
    kAnimAttrSet = 2,
    kAnimAttrColor = 4,
};

// Chosen per row as a template argument; it decides which branch of TargetOf is compiled, and so
// which object a node reads and writes.
enum class AnimAttrOn { Reference, PlacedUnit, DrawParam };

using AnimAttrTimeMaker = CXPLAnimTimeNode* (*)(int32_t kind, CXPLGraphicRef& reference, const void* access,
                                                int32_t binding, uint32_t index, CXPLBaseAnimationOp* operation,
                                                const DK_CLOCKTIME* start);
using AnimAttrSetMaker = IXPLActionSetNode* (*)(CXPLGraphicRef& reference, const void* access, int32_t binding,
                                                uint32_t index, const wchar_t* text);

// Joins the typed nodes to the untyped table. Each combination of target class, value type and
// setter argument gets its own Time and Set functions, whose signatures are the same for all rows,
// so the table can hold them as plain function pointers.
template <typename Unit, typename Value, typename Arg, AnimAttrOn On>
struct AnimAttrMaker {
    // Returns the object to change, or null when the reference has no drawing parameter or its
    // unit is of another class. Time and Set both answer null by making no node.
    static Unit* TargetOf(CXPLGraphicRef& reference)
    {
        // The branches return different pointer types, so the choice must be made with if
        // constexpr; an ordinary if would have to compile all of them for every Unit.
        if constexpr (On == AnimAttrOn::Reference) {
            reference.CreateAnimationState();
            return &reference;
        } else if constexpr (On == AnimAttrOn::DrawParam) {
            // The animation state is created before the drawing parameter is fetched, and the node
            // keeps the pointer fetched here. Keep this order.
            reference.CreateAnimationState();
            return reference.GetDrawParam();
        } else {
            // The lookup has matched the unit's kind number; the cast also checks its actual
            // class, so a mismatch gives null and not a wrongly typed pointer.
            return dynamic_cast<Unit*>(reference.GetUnit());
        }
    }

    // Finds the target, picks the node class, sets the timing, binds the node, saves the current
    // value and finally lets the node read its operation. The unique_ptr holds the node
    // throughout, so each failing step frees it; on success the caller takes ownership.
    static CXPLAnimTimeNode* Time(int32_t kind, CXPLGraphicRef& reference, const void* access, int32_t binding,
                                  uint32_t index, CXPLBaseAnimationOp* operation, const DK_CLOCKTIME* start)
    {
        Unit* target = TargetOf(reference);
        if (target == nullptr)
            return nullptr;
        std::unique_ptr<CXPLAttrAnimTimeNodeBase<Unit, Value, Arg>> node;
        // A set operation works for any value type, whereas the two kinds below exist for some
        // types only.
        if (kind == kXPLAnimOpSet) {
            node = std::make_unique<CXPLSetAnimTimeNode<Unit, Value, Arg>>();
        } else if (kind == kXPLAnimOpSimple) {
            // The compile-time test keeps the interpolating node from being instantiated for
            // values that cannot be interpolated. For those the node stays null and is turned away
            // at the check below.
            if constexpr (kXPLInterpolated<Value>)
                node = std::make_unique<CXPLSimpleAnimTimeNode<Unit, Value, Arg>>();
        } else if (kind == kXPLAnimOpColor) {
            // Color nodes exist for __DK_COLOR values alone; another value type leaves the node
            // null.
            if constexpr (std::is_same_v<Value, __DK_COLOR>)
                node = std::make_unique<CXPLColorAnimTimeNode<Unit, Value, Arg>>();
        }
        // The null test comes first, so InitTiming is not called without a node.
        if (node == nullptr || CXPLAnimTimeNode::InitTiming(node.get(), operation, start) != 0)
            return nullptr;
        // The binding must be complete before ReadCurrent and Init run, because the saved value is
        // read through this target, index and accessor.
        node->Bound.Target = target;
        node->Bound.Kind = binding;
        node->Bound.Index = index;
        // The cast back from void is correct only because AnimAttrRowOf takes the accessor and
        // this function from the same template arguments. Pairing them by hand in a row would lose
        // that guarantee.
        node->Bound.Access = static_cast<const XPLAttrAccess<Unit, Value, Arg>*>(access);
        // An element the unit does not hold makes no node.
        if (!node->ReadCurrent(&node->SavedValue) || !node->Init(operation))
            return nullptr;
        // Ownership passes to the caller. Target, Operation and Step are still unset here;
        // CXPLMotionAnimTimeNode::Create fills them in.
        return node.release();
    }

    // The counterpart of Time for Set actions: it has no timing or operation, and the new value
    // comes from text. The caller owns the returned node.
    static IXPLActionSetNode* Set(CXPLGraphicRef& reference, const void* access, int32_t binding, uint32_t index,
                                  const wchar_t* text)
    {
        Unit* target = TargetOf(reference);
        if (target == nullptr)
            return nullptr;
        auto node = std::make_unique<CXPLActionSetNode<Unit, Value, Arg>>(
            target, static_cast<const XPLAttrAccess<Unit, Value, Arg>*>(access), binding, index);
        // The binding is checked before the text is parsed. Text that does not parse as this row's
        // value type yields no node, so a node that is returned has a value to apply.
        if (!node->Bound.Usable(false) || !XPLParseSetValue(text, node->NewValue))
            return nullptr;
        return node.release();
    }
};

// One attribute on one kind of unit. Everything typed is hidden behind Access and the two function
// pointers, which lets rows for different classes and value types share one array.
struct AnimAttrRow {
    // Not unique by itself: the same identifier may stand in several rows that differ in unit type
    // or subtype.
    int32_t Identifier;
    int32_t UnitType;  // 0: every placed unit
    int32_t Subtype;   // shading kind; -1 for other units
    // A combination of the kAnimAttr bits above. It is checked for animation operations;
    // CreateActionSetNode does not look at it.
    uint8_t Kinds;
    // Points to an accessor object whose real type is known only to this row's Time and Set, so it
    // must not be handed to another row's functions.
    const void* Access;
    AnimAttrTimeMaker Time;
    AnimAttrSetMaker Set;
};

// The table names just On; Unit, Value and Arg are deduced from the accessor, which keeps pointer
// and functions in agreement. The accessor's address is stored, so pass an object that lives as
// long as the table, as the namespace-level constants do.
template <AnimAttrOn On, typename Unit, typename Value, typename Arg>
constexpr AnimAttrRow AnimAttrRowOf(int32_t identifier, int32_t unitType, int32_t subtype, uint8_t kinds,
                                    const XPLAttrAccess<Unit, Value, Arg>& access)
{
    return {identifier, unitType, subtype, kinds, &access, &AnimAttrMaker<Unit, Value, Arg, On>::Time,
            &AnimAttrMaker<Unit, Value, Arg, On>::Set};
}

// ---- Accessors --------------------------------------------------------------------------------

using AnimAccRefPos = XPLAttrAccess<CXPLGraphicRef, __DK_POS, __DK_POS>;
using AnimAccRefNumber = XPLAttrAccess<CXPLGraphicRef, double, double>;
using AnimAccUnitAlpha = XPLAttrAccess<CXPLGraphicUnit, float, float>;
using AnimAccUnitFlag = XPLAttrAccess<CXPLGraphicUnit, bool, bool>;
using AnimAccParamNumber = XPLAttrAccess<CXPLDrawParam, double, double>;
using AnimAccParamColor = XPLAttrAccess<CXPLDrawParam, __DK_COLOR, const __DK_COLOR&>;
using AnimAccParamJoin = XPLAttrAccess<CXPLDrawParam, DK_LINEJOIN_TYPE, DK_LINEJOIN_TYPE>;
using AnimAccParamCap = XPLAttrAccess<CXPLDrawParam, DK_LINECAP_TYPE, DK_LINECAP_TYPE>;
using AnimAccParamDash = XPLAttrAccess<CXPLDrawParam, __XPL_DASH, const __XPL_DASH&>;
using AnimAccTextNumber = XPLAttrAccess<CXPLText, double, double>;
using AnimAccTextFlag = XPLAttrAccess<CXPLText, bool, bool>;
using AnimAccTextRead = XPLAttrAccess<CXPLText, DK_READ_DIRECT, DK_READ_DIRECT>;
using AnimAccTextChar = XPLAttrAccess<CXPLText, DK_CHAR_DIRECT, DK_CHAR_DIRECT>;
using AnimAccTextInt = XPLAttrAccess<CXPLText, int32_t, int32_t>;
using AnimAccPathFlag = XPLAttrAccess<CXPLPath, bool, bool>;
using AnimAccPathRule = XPLAttrAccess<CXPLPath, DK_FILLRULE_TYPE, DK_FILLRULE_TYPE>;
using AnimAccImageNumber = XPLAttrAccess<CXPLImage, double, double>;
using AnimAccCompositeNumber = XPLAttrAccess<CXPLCompositeGraphicUnit, double, double>;
using AnimAccPatternNumber = XPLAttrAccess<CXPLPattern, double, double>;
using AnimAccPatternPos = XPLAttrAccess<CXPLPattern, __DK_POS, __DK_POS>;
using AnimAccPatternReflect = XPLAttrAccess<CXPLPattern, DK_REFLECTMETHOD_TYPE, DK_REFLECTMETHOD_TYPE>;
using AnimAccAxialNumber = XPLAttrAccess<CXPLAxialShd, double, double>;
using AnimAccAxialPos = XPLAttrAccess<CXPLAxialShd, __DK_POS, __DK_POS>;
using AnimAccAxialColor = XPLAttrAccess<CXPLAxialShd, __DK_COLOR, const __DK_COLOR&>;
using AnimAccAxialMap = XPLAttrAccess<CXPLAxialShd, DK_SHADINGMAP_TYPE, DK_SHADINGMAP_TYPE>;
using AnimAccAxialExtend = XPLAttrAccess<CXPLAxialShd, DK_SHADINGEXTEND_TYPE, DK_SHADINGEXTEND_TYPE>;
using AnimAccRadialNumber = XPLAttrAccess<CXPLRadialShd, double, double>;
using AnimAccRadialPos = XPLAttrAccess<CXPLRadialShd, __DK_POS, __DK_POS>;
using AnimAccRadialColor = XPLAttrAccess<CXPLRadialShd, __DK_COLOR, const __DK_COLOR&>;
using AnimAccRadialFlag = XPLAttrAccess<CXPLRadialShd, bool, bool>;
using AnimAccRadialMap = XPLAttrAccess<CXPLRadialShd, DK_SHADINGMAP_TYPE, DK_SHADINGMAP_TYPE>;
using AnimAccTriPos = XPLAttrAccess<CXPLTriShd, __DK_POS, __DK_POS>;
using AnimAccTriColor = XPLAttrAccess<CXPLTriShd, __DK_COLOR, const __DK_COLOR&>;

// A shading without a sample slot, or with no list in it, counts as 0 samples, leaving no valid
// index.
uint32_t AnimAttrSampleCount(CXPLShading& shading)
{
    std::vector<__XPL_SAMPLEPOINT*>** slot = shading.SamplePointSlot();
    return slot != nullptr && *slot != nullptr ? static_cast<uint32_t>((*slot)->size()) : 0;
}

// At most three vertices are addressable whatever the list holds: five points give 3, two give 2,
// and no list gives 0.
uint32_t AnimAttrVertexCount(CXPLTriShd& shading)
{
    return shading.Points != nullptr ? static_cast<uint32_t>(std::min<size_t>(shading.Points->size(), 3)) : 0;
}

// The getter returns one position from two out parameters that start at zero. Like the other
// accessors for single values, it ignores the index argument.
constexpr AnimAccRefPos kAnimAttrOffset{
    .Get = [](CXPLGraphicRef& r, uint32_t) {
        __DK_POS offset{0, 0};
        r.GetAnimationOffset(&offset.x, &offset.y);
        return offset;
    },
    .Set = [](CXPLGraphicRef& r, uint32_t, __DK_POS v) { r.SetAnimationOffset(v.x, v.y); },
};
// Scale and rotation below live on the reference's animation side, not on the placed unit, so
// their rows use kAnimOnRef and TargetOf creates the animation state first.
constexpr AnimAccRefNumber kAnimAttrScale{
    .Get = [](CXPLGraphicRef& r, uint32_t) { return r.GetAnimationScale(); },
    .Set = [](CXPLGraphicRef& r, uint32_t, double v) { r.SetAnimationScale(v); },
};
constexpr AnimAccRefNumber kAnimAttrRotate{
    .Get = [](CXPLGraphicRef& r, uint32_t) { return r.GetAnimationRotation(); },
    .Set = [](CXPLGraphicRef& r, uint32_t, double v) { r.SetAnimationRotation(v); },
};
// Alpha is a float while the other numeric accessors use double. The value type also selects the
// node classes, so changing it here changes which templates are built.
constexpr AnimAccUnitAlpha kAnimAttrAlpha{
    .Get = [](CXPLGraphicUnit& u, uint32_t) { return u.GetAlpha(); },
    .Set = [](CXPLGraphicUnit& u, uint32_t, float v) { u.SetAlpha(v); },
};
// Declared on the base unit class, as alpha is, so a single row serves each kind of unit.
constexpr AnimAccUnitFlag kAnimAttrInvisible{
    .Get = [](CXPLGraphicUnit& u, uint32_t) { return u.IsInvisible(); },
    .Set = [](CXPLGraphicUnit& u, uint32_t, bool v) { u.SetInvisible(v); },
};

// Get returns the width in effect, whereas Owns tells whether this parameter holds a width itself.
// The difference matters when undoing: if Width was empty and a node set 2, writing the old
// effective value back would leave an owned width behind, while Drop empties it again.
constexpr AnimAccParamNumber kAnimAttrLineWidth{
    .Get = [](CXPLDrawParam& p, uint32_t) { return p.GetEffectiveLineWidth(); },
    .Set = [](CXPLDrawParam& p, uint32_t, double v) { p.SetWidth(v); },
    .Owns = [](CXPLDrawParam& p, uint32_t) { return p.Width.has_value(); },
    .Drop = [](CXPLDrawParam& p, uint32_t) { p.Width.reset(); },
};
// Follows the line width: the effective limit is read, and an empty optional means the parameter
// has none of its own.
constexpr AnimAccParamNumber kAnimAttrMiterLimit{
    .Get = [](CXPLDrawParam& p, uint32_t) { return p.GetEffectiveMiterLimit(); },
    .Set = [](CXPLDrawParam& p, uint32_t, double v) { p.SetMiterLimit(v); },
    .Owns = [](CXPLDrawParam& p, uint32_t) { return p.MiterLimit.has_value(); },
    .Drop = [](CXPLDrawParam& p, uint32_t) { p.MiterLimit.reset(); },
};
// Ownership is a flag here, not an optional. Drop clears the flag and leaves the stored color as
// it is, so code reading the color directly has to look at the flag too.
constexpr AnimAccParamColor kAnimAttrFillColor{
    .Get = [](CXPLDrawParam& p, uint32_t) { return *p.GetFillColor(); },
    .Set = [](CXPLDrawParam& p, uint32_t, const __DK_COLOR& v) { p.SetFillColor(v); },
    .Owns = [](CXPLDrawParam& p, uint32_t) { return p.HasFillColor; },
    .Drop = [](CXPLDrawParam& p, uint32_t) { p.HasFillColor = false; },
};
// Has its own flag, so dropping a stroke color leaves the fill color's ownership alone.
constexpr AnimAccParamColor kAnimAttrStrokeColor{
    .Get = [](CXPLDrawParam& p, uint32_t) { return *p.GetStrokeColor(); },
    .Set = [](CXPLDrawParam& p, uint32_t, const __DK_COLOR& v) { p.SetStrokeColor(v); },
    .Owns = [](CXPLDrawParam& p, uint32_t) { return p.HasStrokeColor; },
    .Drop = [](CXPLDrawParam& p, uint32_t) { p.HasStrokeColor = false; },
};
// Join, cap and dash are read and dropped like the width, but their rows allow set operations
// only, since there is nothing between two such values to step through.
constexpr AnimAccParamJoin kAnimAttrJoin{
    .Get = [](CXPLDrawParam& p, uint32_t) { return p.GetEffectiveJoin(); },
    .Set = [](CXPLDrawParam& p, uint32_t, DK_LINEJOIN_TYPE v) { p.SetJoin(v); },
    .Owns = [](CXPLDrawParam& p, uint32_t) { return p.Join.has_value(); },
    .Drop = [](CXPLDrawParam& p, uint32_t) { p.Join.reset(); },
};
constexpr AnimAccParamCap kAnimAttrCap{
    .Get = [](CXPLDrawParam& p, uint32_t) { return p.GetEffectiveCap(); },
    .Set = [](CXPLDrawParam& p, uint32_t, DK_LINECAP_TYPE v) { p.SetCap(v); },
    .Owns = [](CXPLDrawParam& p, uint32_t) { return p.Cap.has_value(); },
    .Drop = [](CXPLDrawParam& p, uint32_t) { p.Cap.reset(); },
};
// The lambda returns the dash by value, so a saved dash is a copy and does not change when the
// parameter is given a new one.
constexpr AnimAccParamDash kAnimAttrDash{
    .Get = [](CXPLDrawParam& p, uint32_t) { return *p.GetDash(); },
    .Set = [](CXPLDrawParam& p, uint32_t, const __XPL_DASH& v) { p.SetDash(v); },
    .Owns = [](CXPLDrawParam& p, uint32_t) { return p.Dash.has_value(); },
    .Drop = [](CXPLDrawParam& p, uint32_t) { p.Dash.reset(); },
};

// Size and horizontal scale are read and written on the text itself, not on its drawing parameter,
// so their rows use kAnimOnUnit.
constexpr AnimAccTextNumber kAnimAttrTextSize{
    .Get = [](CXPLText& t, uint32_t) { return t.GetSize(); },
    .Set = [](CXPLText& t, uint32_t, double v) { t.SetSize(v); },
};
constexpr AnimAccTextNumber kAnimAttrTextHScale{
    .Get = [](CXPLText& t, uint32_t) { return t.GetHScale(); },
    .Set = [](CXPLText& t, uint32_t, double v) { t.SetHScale(v); },
};
// The text's stroke and fill flags share their identifiers with the path's flags; the unit type in
// the row decides which accessor is used.
constexpr AnimAccTextFlag kAnimAttrTextStroke{
    .Get = [](CXPLText& t, uint32_t) { return t.IsStroke(); },
    .Set = [](CXPLText& t, uint32_t, bool v) { t.SetStrokeFlag(v); },
};
constexpr AnimAccTextFlag kAnimAttrTextFill{
    .Get = [](CXPLText& t, uint32_t) { return t.IsFill(); },
    .Set = [](CXPLText& t, uint32_t, bool v) { t.SetFillFlag(v); },
};
// The explicit conversion makes the lambda return the enum type that the accessor is declared
// with, not the type of the stored field.
constexpr AnimAccTextRead kAnimAttrReadDirection{
    .Get = [](CXPLText& t, uint32_t) { return DK_READ_DIRECT(t.ReadDirection); },
    .Set = [](CXPLText& t, uint32_t, DK_READ_DIRECT v) { t.SetReadDirection(v); },
};
constexpr AnimAccTextChar kAnimAttrCharDirection{
    .Get = [](CXPLText& t, uint32_t) { return DK_CHAR_DIRECT(t.CharDirection); },
    .Set = [](CXPLText& t, uint32_t, DK_CHAR_DIRECT v) { t.SetCharDirection(v); },
};
// The font description of a text is derived from its font; the italic and
// weight a node set are dropped by deriving it again.
constexpr AnimAccTextInt kAnimAttrItalic{
    .Get = [](CXPLText& t, uint32_t) { return t.GetItalic(); },
    .Set = [](CXPLText& t, uint32_t, int32_t v) { t.SetItalicAngle(v); },
    .Owns = [](CXPLText&, uint32_t) { return false; },
    .Drop = [](CXPLText& t, uint32_t) { t.RefreshFontSpec(); },
};
// Uses the same Drop as the italic. The text keeps no record here of who set the weight, so Owns
// answers false and the value is restored by RefreshFontSpec.
constexpr AnimAccTextInt kAnimAttrWeight{
    .Get = [](CXPLText& t, uint32_t) { return t.GetWeight(); },
    .Set = [](CXPLText& t, uint32_t, int32_t v) { t.SetWeight(v); },
    .Owns = [](CXPLText&, uint32_t) { return false; },
    .Drop = [](CXPLText& t, uint32_t) { t.RefreshFontSpec(); },
};

// The flags and the rule are read straight from the path's fields but written through its setters;
// keep it so, in order that whatever a setter does beyond storing the value still happens.
constexpr AnimAccPathFlag kAnimAttrPathStroke{
    .Get = [](CXPLPath& p, uint32_t) { return p.Stroke; },
    .Set = [](CXPLPath& p, uint32_t, bool v) { p.SetStrokeFlag(v); },
};
constexpr AnimAccPathFlag kAnimAttrPathFill{
    .Get = [](CXPLPath& p, uint32_t) { return p.Fill; },
    .Set = [](CXPLPath& p, uint32_t, bool v) { p.SetFillFlag(v); },
};
// The fill rule has a row for paths only, so asking for it on a text finds nothing and makes no
// node.
constexpr AnimAccPathRule kAnimAttrPathRule{
    .Get = [](CXPLPath& p, uint32_t) { return p.Rule; },
    .Set = [](CXPLPath& p, uint32_t, DK_FILLRULE_TYPE v) { p.SetFillRule(v); },
};

// Image width and height have identifiers of their own and do not share the ones used for
// composite units and patterns.
constexpr AnimAccImageNumber kAnimAttrUnitWidth{
    .Get = [](CXPLImage& i, uint32_t) { return i.GetUnitWidth(); },
    .Set = [](CXPLImage& i, uint32_t, double v) { i.SetUnitWidth(v); },
};
constexpr AnimAccImageNumber kAnimAttrUnitHeight{
    .Get = [](CXPLImage& i, uint32_t) { return i.GetUnitHeight(); },
    .Set = [](CXPLImage& i, uint32_t, double v) { i.SetUnitHeight(v); },
};
// Uses the same identifier as the line width, 0x0101101D. On a composite unit that identifier
// reaches this accessor, on a text or path the drawing parameter's width.
constexpr AnimAccCompositeNumber kAnimAttrCompositeWidth{
    .Get = [](CXPLCompositeGraphicUnit& c, uint32_t) { return c.Width; },
    .Set = [](CXPLCompositeGraphicUnit& c, uint32_t, double v) { c.SetWidth(v); },
};
constexpr AnimAccCompositeNumber kAnimAttrCompositeHeight{
    .Get = [](CXPLCompositeGraphicUnit& c, uint32_t) { return c.Height; },
    .Set = [](CXPLCompositeGraphicUnit& c, uint32_t, double v) { c.SetHeight(v); },
};

// Shares both its identifiers, width and height, with the composite unit; the two classes need
// separate accessors because an accessor is tied to one target class.
constexpr AnimAccPatternNumber kAnimAttrPatternWidth{
    .Get = [](CXPLPattern& p, uint32_t) { return p.Width; },
    .Set = [](CXPLPattern& p, uint32_t, double v) { p.SetWidth(v); },
};
constexpr AnimAccPatternNumber kAnimAttrPatternHeight{
    .Get = [](CXPLPattern& p, uint32_t) { return p.Height; },
    .Set = [](CXPLPattern& p, uint32_t, double v) { p.SetHeight(v); },
};
// A step the pattern does not hold is taken from its cell; dropping the one
// a node set gives the cell's back.
constexpr AnimAccPatternNumber kAnimAttrXStep{
    .Get = [](CXPLPattern& p, uint32_t) { return p.GetXStep(); },
    .Set = [](CXPLPattern& p, uint32_t, double v) { p.SetXStep(v); },
    .Owns = [](CXPLPattern& p, uint32_t) { return p.XStep != nullptr; },
    .Drop = [](CXPLPattern& p, uint32_t) {
        // The pattern owns the step through a raw pointer, so it is freed here. It must also be
        // set to null: Owns tests the pointer, and a stale one would claim a step that has been
        // freed.
        delete p.XStep;
        p.XStep = nullptr;
    },
};
// Held separately from the horizontal step, so a pattern may own one and take the other from its
// cell.
constexpr AnimAccPatternNumber kAnimAttrYStep{
    .Get = [](CXPLPattern& p, uint32_t) { return p.GetYStep(); },
    .Set = [](CXPLPattern& p, uint32_t, double v) { p.SetYStep(v); },
    .Owns = [](CXPLPattern& p, uint32_t) { return p.YStep != nullptr; },
    .Drop = [](CXPLPattern& p, uint32_t) {
        // Free first, then clear, for the same reason as in the horizontal step.
        delete p.YStep;
        p.YStep = nullptr;
    },
};
// A position, yet its row allows simple operations as well as set, like the offset of a reference.
constexpr AnimAccPatternPos kAnimAttrViewportOrg{
    .Get = [](CXPLPattern& p, uint32_t) { return p.GetViewportOrg(); },
    .Set = [](CXPLPattern& p, uint32_t, __DK_POS v) { p.SetViewportOrg(v); },
};
// An enumerated value, so its row allows set operations only.
constexpr AnimAccPatternReflect kAnimAttrReflectMethod{
    .Get = [](CXPLPattern& p, uint32_t) { return p.ReflectMethod; },
    .Set = [](CXPLPattern& p, uint32_t, DK_REFLECTMETHOD_TYPE v) { p.SetReflectMethod(v); },
};

// Axial and radial shadings have separate accessors for the same attributes because each is bound
// to its class; the subtype column of the table picks between them.
constexpr AnimAccAxialNumber kAnimAttrAxialMapUnit{
    .Get = [](CXPLAxialShd& s, uint32_t) { return s.MapUnit; },
    .Set = [](CXPLAxialShd& s, uint32_t, double v) { s.SetMapUnit(v); },
};
// The first accessor that uses its index. Count gives the number of elements the index may
// address, so with three samples the valid indices are 0 to 2.
constexpr AnimAccAxialNumber kAnimAttrAxialSamplePosition{
    .Get = [](CXPLAxialShd& s, uint32_t i) { return s.GetSamplePosition(i); },
    .Set = [](CXPLAxialShd& s, uint32_t i, double v) { s.SetSamplePosition(i, v); },
    .Count = [](CXPLAxialShd& s) { return AnimAttrSampleCount(s); },
};
// Position and color of a sample share one count, so an index valid for one is valid for the
// other.
constexpr AnimAccAxialColor kAnimAttrAxialSampleColor{
    .Get = [](CXPLAxialShd& s, uint32_t i) { return s.GetSampleColor(i); },
    .Set = [](CXPLAxialShd& s, uint32_t i, const __DK_COLOR& v) { s.SetSampleColor(i, v); },
    .Count = [](CXPLAxialShd& s) { return AnimAttrSampleCount(s); },
};
// Start and end point are two plain attributes with their own identifiers, not elements 0 and 1 of
// an indexed one.
constexpr AnimAccAxialPos kAnimAttrStartPoint{
    .Get = [](CXPLAxialShd& s, uint32_t) { return s.StartPoint; },
    .Set = [](CXPLAxialShd& s, uint32_t, __DK_POS v) { s.SetStartPoint(v); },
};
constexpr AnimAccAxialPos kAnimAttrEndPoint{
    .Get = [](CXPLAxialShd& s, uint32_t) { return s.EndPoint; },
    .Set = [](CXPLAxialShd& s, uint32_t, __DK_POS v) { s.SetEndPoint(v); },
};
// Although the getter's name speaks of a reference, the lambda returns by value, so a saved color
// is a copy.
constexpr AnimAccAxialColor kAnimAttrStartColor{
    .Get = [](CXPLAxialShd& s, uint32_t) { return s.GetStartColorRef(); },
    .Set = [](CXPLAxialShd& s, uint32_t, const __DK_COLOR& v) { s.SetStartColor(v); },
};
constexpr AnimAccAxialColor kAnimAttrEndColor{
    .Get = [](CXPLAxialShd& s, uint32_t) { return s.GetEndColorRef(); },
    .Set = [](CXPLAxialShd& s, uint32_t, const __DK_COLOR& v) { s.SetEndColor(v); },
};
constexpr AnimAccAxialMap kAnimAttrAxialMapType{
    .Get = [](CXPLAxialShd& s, uint32_t) { return s.MapType; },
    .Set = [](CXPLAxialShd& s, uint32_t, DK_SHADINGMAP_TYPE v) { s.SetMapType(v); },
};
// The value is stored directly in the field, where the neighbouring accessors go through a setter.
constexpr AnimAccAxialExtend kAnimAttrExtend{
    .Get = [](CXPLAxialShd& s, uint32_t) { return s.Extend; },
    .Set = [](CXPLAxialShd& s, uint32_t, DK_SHADINGEXTEND_TYPE v) { s.Extend = v; },
};

// The radial counterpart of the axial map unit, found through the same identifier with subtype 1.
constexpr AnimAccRadialNumber kAnimAttrRadialMapUnit{
    .Get = [](CXPLRadialShd& s, uint32_t) { return s.MapUnit; },
    .Set = [](CXPLRadialShd& s, uint32_t, double v) { s.SetMapUnit(v); },
};
constexpr AnimAccRadialNumber kAnimAttrEccentricity{
    .Get = [](CXPLRadialShd& s, uint32_t) { return s.Eccentricity; },
    .Set = [](CXPLRadialShd& s, uint32_t, double v) { s.SetEccentricity(v); },
};
constexpr AnimAccRadialNumber kAnimAttrAngle{
    .Get = [](CXPLRadialShd& s, uint32_t) { return s.Angle; },
    .Set = [](CXPLRadialShd& s, uint32_t, double v) { s.SetAngle(v); },
};
// Samples are counted by the same helper as for axial shadings, which takes the common CXPLShading
// base.
constexpr AnimAccRadialNumber kAnimAttrRadialSamplePosition{
    .Get = [](CXPLRadialShd& s, uint32_t i) { return s.GetSamplePosition(i); },
    .Set = [](CXPLRadialShd& s, uint32_t i, double v) { s.SetSamplePosition(i, v); },
    .Count = [](CXPLRadialShd& s) { return AnimAttrSampleCount(s); },
};
constexpr AnimAccRadialColor kAnimAttrRadialSampleColor{
    .Get = [](CXPLRadialShd& s, uint32_t i) { return s.GetSampleColor(i); },
    .Set = [](CXPLRadialShd& s, uint32_t i, const __DK_COLOR& v) { s.SetSampleColor(i, v); },
    .Count = [](CXPLRadialShd& s) { return AnimAttrSampleCount(s); },
};
// Indexed by ellipse, not by sample: the radius, center, color and extend accessors all take their
// limit from CountEllipses.
constexpr AnimAccRadialNumber kAnimAttrEllipseRadius{
    .Get = [](CXPLRadialShd& s, uint32_t i) { return s.GetEllipseRadius(i); },
    .Set = [](CXPLRadialShd& s, uint32_t i, double v) { s.SetEllipseRadius(i, v); },
    .Count = [](CXPLRadialShd& s) { return s.CountEllipses(); },
};
constexpr AnimAccRadialPos kAnimAttrEllipseCenter{
    .Get = [](CXPLRadialShd& s, uint32_t i) { return s.GetEllipseCenter(i); },
    .Set = [](CXPLRadialShd& s, uint32_t i, __DK_POS v) { s.SetEllipseCenter(i, v); },
    .Count = [](CXPLRadialShd& s) { return s.CountEllipses(); },
};
constexpr AnimAccRadialColor kAnimAttrEllipseColor{
    .Get = [](CXPLRadialShd& s, uint32_t i) { return s.GetEllipseColorRef(i); },
    .Set = [](CXPLRadialShd& s, uint32_t i, const __DK_COLOR& v) { s.SetEllipseColor(i, v); },
    .Count = [](CXPLRadialShd& s) { return s.CountEllipses(); },
};
// The getter's result is compared with 0 to give the bool this accessor is declared with.
constexpr AnimAccRadialFlag kAnimAttrEllipseExtend{
    .Get = [](CXPLRadialShd& s, uint32_t i) { return s.GetEllipseExtend(i) != 0; },
    .Set = [](CXPLRadialShd& s, uint32_t i, bool v) { s.SetEllipseExtend(i, v); },
    .Count = [](CXPLRadialShd& s) { return s.CountEllipses(); },
};
constexpr AnimAccRadialMap kAnimAttrRadialMapType{
    .Get = [](CXPLRadialShd& s, uint32_t) { return s.MapType; },
    .Set = [](CXPLRadialShd& s, uint32_t, DK_SHADINGMAP_TYPE v) { s.SetMapType(v); },
};

// Vertex position and color are both limited by AnimAttrVertexCount, so index 3 and above is out
// of range even if more points are stored.
constexpr AnimAccTriPos kAnimAttrVertexPos{
    .Get = [](CXPLTriShd& s, uint32_t i) { return s.GetVertexPosition(i); },
    .Set = [](CXPLTriShd& s, uint32_t i, __DK_POS v) { s.SetVertexPosition(i, v); },
    .Count = [](CXPLTriShd& s) { return AnimAttrVertexCount(s); },
};
constexpr AnimAccTriColor kAnimAttrVertexColor{
    .Get = [](CXPLTriShd& s, uint32_t i) { return s.GetVertexColor(i); },
    .Set = [](CXPLTriShd& s, uint32_t i, const __DK_COLOR& v) { s.SetVertexColor(i, v); },
    .Count = [](CXPLTriShd& s) { return AnimAttrVertexCount(s); },
};

// ---- The table ------------------------------------------------------------------------------

constexpr uint8_t kAnimAttrNumber = kAnimAttrSimple | kAnimAttrSet;
// Set plus color, 2 | 4 = 6, so a simple operation on a color attribute is refused. The numeric
// mask above is 1 | 2 = 3 and refuses color operations in the same way.
constexpr uint8_t kAnimAttrColour = kAnimAttrSet | kAnimAttrColor;
// Stands for any unit type in the table, so no unit kind that needs rows of its own may have the
// value 0.
constexpr int32_t kAnimAttrAny = 0;
// The lookup starts from this same value for units that are not shadings, which is what makes
// their rows match on subtype.
constexpr int32_t kAnimAttrNoKind = -1;

// Short names that let each table row state its target as a template argument.
constexpr AnimAttrOn kAnimOnRef = AnimAttrOn::Reference;
constexpr AnimAttrOn kAnimOnUnit = AnimAttrOn::PlacedUnit;
constexpr AnimAttrOn kAnimOnParam = AnimAttrOn::DrawParam;

// Searched from the top, and the first match wins, so a row for any unit would hide a later row
// with the same identifier. Two rows may share an identifier if unit type or subtype differs:
// 0x02011020 appears for subtypes 0 and 1. An attribute missing for some kind of unit simply has
// no row, and then no node is made.
const AnimAttrRow kAnimAttrRows[] = {
    // Every placed unit.
    AnimAttrRowOf<kAnimOnRef>(0x00011FFF, kAnimAttrAny, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrOffset),
    AnimAttrRowOf<kAnimOnRef>(0x00021FFF, kAnimAttrAny, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrScale),
    AnimAttrRowOf<kAnimOnRef>(0x00031FFF, kAnimAttrAny, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrRotate),
    AnimAttrRowOf<kAnimOnUnit>(0x00041FFF, kAnimAttrAny, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrAlpha),
    AnimAttrRowOf<kAnimOnUnit>(0x00050FFF, kAnimAttrAny, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrInvisible),
    // Texts and paths: the drawing parameter.
    AnimAttrRowOf<kAnimOnParam>(0x0101101D, kXPLUnitText, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrLineWidth),
    AnimAttrRowOf<kAnimOnParam>(0x0101101D, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrLineWidth),
    AnimAttrRowOf<kAnimOnParam>(0x010A1005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrMiterLimit),
    AnimAttrRowOf<kAnimOnParam>(0x010A1005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrMiterLimit),
    AnimAttrRowOf<kAnimOnParam>(0x01032005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrColour, kAnimAttrFillColor),
    AnimAttrRowOf<kAnimOnParam>(0x01032005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrColour, kAnimAttrFillColor),
    AnimAttrRowOf<kAnimOnParam>(0x01042005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrColour, kAnimAttrStrokeColor),
    AnimAttrRowOf<kAnimOnParam>(0x01042005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrColour, kAnimAttrStrokeColor),
    AnimAttrRowOf<kAnimOnParam>(0x01070005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrJoin),
    AnimAttrRowOf<kAnimOnParam>(0x01070005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrJoin),
    AnimAttrRowOf<kAnimOnParam>(0x01080005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrCap),
    AnimAttrRowOf<kAnimOnParam>(0x01080005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrCap),
    AnimAttrRowOf<kAnimOnParam>(0x01090005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrDash),
    AnimAttrRowOf<kAnimOnParam>(0x01090005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrDash),
    // Texts.
    AnimAttrRowOf<kAnimOnUnit>(0x01050005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrTextStroke),
    AnimAttrRowOf<kAnimOnUnit>(0x01060005, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrTextFill),
    AnimAttrRowOf<kAnimOnUnit>(0x010B1001, kXPLUnitText, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrTextSize),
    AnimAttrRowOf<kAnimOnUnit>(0x010C1001, kXPLUnitText, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrTextHScale),
    AnimAttrRowOf<kAnimOnUnit>(0x010D0001, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrReadDirection),
    AnimAttrRowOf<kAnimOnUnit>(0x010E0001, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrCharDirection),
    AnimAttrRowOf<kAnimOnUnit>(0x010F0001, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrItalic),
    AnimAttrRowOf<kAnimOnUnit>(0x01100001, kXPLUnitText, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrWeight),
    // Paths.
    AnimAttrRowOf<kAnimOnUnit>(0x01050005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrPathStroke),
    AnimAttrRowOf<kAnimOnUnit>(0x01060005, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrPathFill),
    AnimAttrRowOf<kAnimOnUnit>(0x01110004, kXPLUnitPath, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrPathRule),
    // Images and composite units.
    AnimAttrRowOf<kAnimOnUnit>(0x01121002, kXPLUnitImage, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrUnitWidth),
    AnimAttrRowOf<kAnimOnUnit>(0x01131002, kXPLUnitImage, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrUnitHeight),
    AnimAttrRowOf<kAnimOnUnit>(0x0101101D, kXPLUnitCompositeGraphicUnit, kAnimAttrNoKind, kAnimAttrNumber,
                        kAnimAttrCompositeWidth),
    AnimAttrRowOf<kAnimOnUnit>(0x01021018, kXPLUnitCompositeGraphicUnit, kAnimAttrNoKind, kAnimAttrNumber,
                        kAnimAttrCompositeHeight),
    // Patterns.
    AnimAttrRowOf<kAnimOnUnit>(0x0101101D, kXPLUnitPattern, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrPatternWidth),
    AnimAttrRowOf<kAnimOnUnit>(0x01021018, kXPLUnitPattern, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrPatternHeight),
    AnimAttrRowOf<kAnimOnUnit>(0x01151010, kXPLUnitPattern, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrXStep),
    AnimAttrRowOf<kAnimOnUnit>(0x01161010, kXPLUnitPattern, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrYStep),
    AnimAttrRowOf<kAnimOnUnit>(0x01141010, kXPLUnitPattern, kAnimAttrNoKind, kAnimAttrNumber, kAnimAttrViewportOrg),
    AnimAttrRowOf<kAnimOnUnit>(0x01170010, kXPLUnitPattern, kAnimAttrNoKind, kAnimAttrSet, kAnimAttrReflectMethod),
    // Axial shadings.
    AnimAttrRowOf<kAnimOnUnit>(0x02011020, kXPLUnitShading, 0, kAnimAttrNumber, kAnimAttrAxialMapUnit),
    AnimAttrRowOf<kAnimOnUnit>(0x02030420, kXPLUnitShading, 0, kAnimAttrNumber, kAnimAttrAxialSamplePosition),
    AnimAttrRowOf<kAnimOnUnit>(0x02051020, kXPLUnitShading, 0, kAnimAttrNumber, kAnimAttrStartPoint),
    AnimAttrRowOf<kAnimOnUnit>(0x02061020, kXPLUnitShading, 0, kAnimAttrNumber, kAnimAttrEndPoint),
    AnimAttrRowOf<kAnimOnUnit>(0x02072020, kXPLUnitShading, 0, kAnimAttrColour, kAnimAttrStartColor),
    AnimAttrRowOf<kAnimOnUnit>(0x02082020, kXPLUnitShading, 0, kAnimAttrColour, kAnimAttrEndColor),
    AnimAttrRowOf<kAnimOnUnit>(0x02040420, kXPLUnitShading, 0, kAnimAttrColour, kAnimAttrAxialSampleColor),
    AnimAttrRowOf<kAnimOnUnit>(0x02020020, kXPLUnitShading, 0, kAnimAttrSet, kAnimAttrAxialMapType),
    AnimAttrRowOf<kAnimOnUnit>(0x02090020, kXPLUnitShading, 0, kAnimAttrSet, kAnimAttrExtend),
    // Radial shadings.
    AnimAttrRowOf<kAnimOnUnit>(0x02011020, kXPLUnitShading, 1, kAnimAttrNumber, kAnimAttrRadialMapUnit),
    AnimAttrRowOf<kAnimOnUnit>(0x020A1020, kXPLUnitShading, 1, kAnimAttrNumber, kAnimAttrEccentricity),
    AnimAttrRowOf<kAnimOnUnit>(0x020B1020, kXPLUnitShading, 1, kAnimAttrNumber, kAnimAttrAngle),
    AnimAttrRowOf<kAnimOnUnit>(0x020E1420, kXPLUnitShading, 1, kAnimAttrNumber, kAnimAttrEllipseRadius),
    AnimAttrRowOf<kAnimOnUnit>(0x02030420, kXPLUnitShading, 1, kAnimAttrSet, kAnimAttrRadialSamplePosition),
    AnimAttrRowOf<kAnimOnUnit>(0x020D1420, kXPLUnitShading, 1, kAnimAttrNumber, kAnimAttrEllipseCenter),
    AnimAttrRowOf<kAnimOnUnit>(0x020C2420, kXPLUnitShading, 1, kAnimAttrColour, kAnimAttrEllipseColor),
    AnimAttrRowOf<kAnimOnUnit>(0x02040420, kXPLUnitShading, 1, kAnimAttrColour, kAnimAttrRadialSampleColor),
    AnimAttrRowOf<kAnimOnUnit>(0x020F0420, kXPLUnitShading, 1, kAnimAttrSet, kAnimAttrEllipseExtend),
    AnimAttrRowOf<kAnimOnUnit>(0x02020020, kXPLUnitShading, 1, kAnimAttrSet, kAnimAttrRadialMapType),
    // Triangle shadings.
    AnimAttrRowOf<kAnimOnUnit>(0x02101420, kXPLUnitShading, 2, kAnimAttrNumber, kAnimAttrVertexPos),
    AnimAttrRowOf<kAnimOnUnit>(0x02112420, kXPLUnitShading, 2, kAnimAttrColour, kAnimAttrVertexColor),
};

// The row of the identifier for the reference's placed unit, or null.
const AnimAttrRow* FindAnimAttrRow(CXPLGraphicRef& reference, int32_t identifier)
{
    CXPLGraphicUnit* unit = reference.GetUnit();
    // Identifier 0 means that no attribute was named or found, and it is turned away before the
    // table is searched.
    if (unit == nullptr || identifier == 0)
        return nullptr;
    const int32_t type = unit->GetUnitKind();
    int32_t subtype = kAnimAttrNoKind;
    // Only shadings are told apart by subtype; other units keep -1, the value their rows carry.
    if (type == kXPLUnitShading) {
        const auto* shading = dynamic_cast<const CXPLShading*>(unit);
        // If the cast fails the subtype stays -1. The shading rows use 0, 1 and 2, so only the
        // rows for any unit can then match.
        subtype = shading != nullptr ? shading->GetUnitSubtype() : kAnimAttrNoKind;
    }
    for (const AnimAttrRow& row : kAnimAttrRows) {
        if (row.Identifier != identifier)
            continue;
        // A row for any unit ignores the subtype as well: alpha on a radial shading matches
        // although the shading's subtype is 1 and the row says -1.
        if (row.UnitType == kAnimAttrAny || (row.UnitType == type && row.Subtype == subtype))
            return &row;
    }
    return nullptr;
}

// The binding is read from the identifier, not from the row or accessor. For 0x02030420 the mask
// leaves 0x400 and the binding is indexed; for 0x02011020 it leaves 0 and the binding is plain. A
// new row's identifier must therefore agree with its accessor.
int32_t AnimAttrBindingOf(int32_t identifier)
{
    return (identifier & 0xC00) != 0 ? kXPLBindIndexed : kXPLBindPlain;
}

}  // namespace

// Turns an attribute operation into a node in three steps: kind to permission bit, identifier to
// row, row to typed node. A null result covers every refusal, from an unknown attribute to a kind
// the row does not allow, and does not say which it was.
CXPLAnimTimeNode* CreateAttrAnimTimeNode(CXPLGraphicRef* reference, CXPLBaseAnimationOp* operation,
                                         const DK_CLOCKTIME* start)
{
    // The cast of a null operation is null too, so the check below also covers a missing operation
    // before GetKind is called on it.
    auto* attribute = dynamic_cast<CXPLAttributeAnimationOp*>(operation);
    if (reference == nullptr || attribute == nullptr || reference->GetUnit() == nullptr)
        return nullptr;
    const int32_t kind = operation->GetKind();
    // The permission bits are separate from the operation kind numbers, so the kind is translated
    // here and still passed on unchanged to the row's Time.
    uint8_t kindBit = 0;
    if (kind == kXPLAnimOpSimple)
        kindBit = kAnimAttrSimple;
    else if (kind == kXPLAnimOpSet)
        kindBit = kAnimAttrSet;
    else if (kind == kXPLAnimOpColor)
        kindBit = kAnimAttrColor;
    else
        return nullptr;
    // Starting at 0 matters: if AttributeOf leaves the identifier alone, the lookup refuses it.
    int32_t identifier = 0;
    uint32_t index = 0;
    attribute->AttributeOf(&identifier, &index);
    const AnimAttrRow* row = FindAnimAttrRow(*reference, identifier);
    // A color operation on a line width gives 4 & 3 = 0 and makes no node, while a set operation
    // gives 2 & 3 = 2 and goes on.
    if (row == nullptr || (row->Kinds & kindBit) == 0)
        return nullptr;
    return row->Time(kind, *reference, row->Access, AnimAttrBindingOf(identifier), index, operation, start);
}

// The common entry for all operation kinds. Attribute kinds go through the table and motion builds
// its own node; both then receive the same reference, operation and step. The caller owns the
// result and must expect null.
CXPLAnimTimeNode* CXPLMotionAnimTimeNode::Create(uint32_t step, CXPLGraphicRef* reference,
                                                 CXPLBaseAnimationOp* operation, const DK_CLOCKTIME* start)
{
    if (reference == nullptr || operation == nullptr)
        return nullptr;
    CXPLAnimTimeNode* node = nullptr;
    switch (operation->GetKind()) {
    case kXPLAnimOpSimple:
    case kXPLAnimOpSet:
    case kXPLAnimOpColor:
        // These three kinds differ only in the node class that the row's Time picks, so they share
        // one path here.
        node = CreateAttrAnimTimeNode(reference, operation, start);
        break;
    case kXPLAnimOpMotion: {
        // The attribute path makes the same check in CreateAttrAnimTimeNode; motion does not go
        // through it and has to check for itself.
        if (reference->GetUnit() == nullptr)
            return nullptr;
        auto motion = std::make_unique<CXPLMotionAnimTimeNode>();
        // The node is still held by the unique_ptr, so a failed Init frees it on return.
        if (!Init(motion.get(), reference, operation, start))
            return nullptr;
        node = motion.release();
        break;
    }
    default:
        return nullptr;
    }
    // Target is the reference here, whichever object the node changes; for table nodes that object
    // is kept in Bound.Target and may be the unit or the drawing parameter. A null from the
    // attribute path passes through unchanged.
    if (node != nullptr) {
        node->Target = reference;
        node->Operation = operation;
        node->Step = step;
    }
    return node;
}

// Builds the node for one record of a Set action from the same table as the animations. Null means
// the reference has no such attribute, the value is missing or unreadable, or the element cannot
// be used.
IXPLActionSetNode* CreateActionSetNode(CXPLGraphicRef* reference, const XPLSETATTRIBUTEOP* record)
{
    if (reference == nullptr || record == nullptr)
        return nullptr;
    uint32_t index = 0;
    // Works whether or not CXPLSetActionOp::Resolve has run: a stored code is used as it is,
    // otherwise the name is looked up without changing the record.
    const int32_t identifier = XPLSetAttributeCode(*record, &index);
    const AnimAttrRow* row = FindAnimAttrRow(*reference, identifier);
    const wchar_t* text = record->Value.GetBuffer();
    // An empty value is refused before the row's Set runs, so no animation state is created on the
    // reference for a record that has nothing to set.
    if (row == nullptr || text == nullptr || text[0] == 0)
        return nullptr;
    // The row's Kinds are not tested because each row in the table includes kAnimAttrSet. A row
    // added without that bit would still be settable from here unless a test is added too.
    return row->Set(*reference, row->Access, AnimAttrBindingOf(identifier), index, text);
}
