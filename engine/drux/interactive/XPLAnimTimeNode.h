// Time nodes: the running form of one animation operation on one graphic
// reference. A page's time line makes one node per operation and target
// (CXPLMotionAnimTimeNode::Create), keeps them and registers each with its
// reference. Every draw of the reference updates its nodes with the time
// line's step and time before the unit is drawn and restores them, in
// reverse order, after it, so that between two drawings the model holds
// its own values.
//
// The timing every node shares: begin and end within the clock of the
// node's step (the step is the group of animations one click starts), the
// simple duration of one iteration, and whether the value is frozen after
// the end, added to the attribute's own value, and accumulated over the
// iterations.
#pragma once

#include "drux/interactive/XPLAnimations.h"
#include "drux/interactive/XPLAttrBinding.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

class CXPLDocContext;
class CXPLGraphicRef;

// The unit ID of a reference (0 for none).
int64_t XPLAnimRefID(const CXPLGraphicRef* reference);

class CXPLAnimTimeNode {
public:
    CXPLAnimTimeNode() = default;
    CXPLAnimTimeNode(const CXPLAnimTimeNode&) = delete;
    CXPLAnimTimeNode& operator=(const CXPLAnimTimeNode&) = delete;
    virtual ~CXPLAnimTimeNode() = default;

    // Applies the operation's value for the time line's step and the time
    // of that step's clock (an indefinite time is later than every end).
    // True when a value was applied.
    virtual bool Update(uint32_t step, const DK_CLOCKTIME* time) = 0;
    // Puts back what the last Update changed; nothing when it changed
    // nothing.
    virtual bool Restore() = 0;
    // The unit of the ID leaves the page: a node acting on it becomes
    // inert.
    virtual void ForgetTarget(int64_t unitID) = 0;

    // Fills begin, duration, end and the flags from the operation's timing,
    // shifted by the start of the node's step in its clock: 0, or 1 when
    // the timing starts no animation (no Duration and no End; a Duration
    // without End, RepeatCount or RepeatDuration; an indefinite begin; an
    // end not after begin; a duration not above 0).
    static int InitTiming(CXPLAnimTimeNode* node, CXPLBaseAnimationOp* operation, const DK_CLOCKTIME* start);

    CXPLGraphicRef* Target = nullptr;           // not owned
    CXPLBaseAnimationOp* Operation = nullptr;   // not owned
    uint32_t Step = 0;
    DK_CLOCKTIME Begin{0, false};
    DK_CLOCKTIME Duration{0, false};
    DK_CLOCKTIME End{0, false};
    bool Freeze = false;
    bool Additive = false;
    bool Accumulate = false;

protected:
    // The activity rule: false when the node's step has not started, before
    // begin, or past the end without freeze; else the time to show in `x`
    // (the end when frozen). An indefinite `x` is possible only for a node
    // without end at an indefinite time.
    bool ActiveTime(uint32_t step, const DK_CLOCKTIME* time, DK_CLOCKTIME* x) const;
    // The progress at `x`: 0 at begin, 1 at the end of every iteration
    // (never 0 there), the fraction inside one; not wrapped with
    // accumulate. An indefinite simple duration shows the start (0). False
    // for a time before begin or an indefinite `x`.
    bool Progress(const DK_CLOCKTIME& x, double* p) const;
};

// A node that animates one attribute through a binding (XPLAttrBinding.h).
// The saved value is read when the node is made, and again before every
// update that applies a value, so that restoring puts back the model's
// value of the moment (also after an edit between two drawings).
template <typename Unit, typename Value, typename Arg>
class CXPLAttrAnimTimeNodeBase : public CXPLAnimTimeNode {
public:
    using Binding = XPLAttrBinding<Unit, Value, Arg>;

    CXPLAttrAnimTimeNodeBase() = default;

    bool Restore() override
    {
        if (!m_applied)
            return false;
        m_applied = false;
        const bool done = Apply(SavedValue);
        if (!m_savedOwned)
            Bound.DropOwn();
        return done;
    }
    void ForgetTarget(int64_t unitID) override;

    // Reads the From, To and By texts; false makes the creator drop the
    // node.
    virtual bool Init(CXPLBaseAnimationOp* operation) = 0;
    // Writes the value through the setter; false without a target or
    // setter, or for a binding kind other than plain or indexed.
    virtual bool Apply(Arg value) { return Bound.Write(value); }
    // The attribute's current value into `out`; false as Apply.
    bool ReadCurrent(Value* out) const { return out != nullptr && Bound.Read(*out); }

    Value SavedValue{};
    Value StartValue{};
    Binding Bound;

protected:
    // Saves the attribute as it is, applies the value and remembers to put
    // it back.
    bool ApplyForDrawing(Arg value)
    {
        ReadCurrent(&SavedValue);
        m_savedOwned = Bound.Owned();
        m_applied = Apply(value);
        return m_applied;
    }

    bool m_applied = false;
    bool m_savedOwned = true;
};

// Holds the To value while active.
template <typename Unit, typename Value, typename Arg>
class CXPLSetAnimTimeNode : public CXPLAttrAnimTimeNodeBase<Unit, Value, Arg> {
public:
    bool Update(uint32_t step, const DK_CLOCKTIME* time) override;
    bool Init(CXPLBaseAnimationOp* operation) override;

    Value ToValue{};
};

// Interpolates a number or a point from the start value by the step value
// per iteration.
template <typename Unit, typename Value, typename Arg>
class CXPLSimpleAnimTimeNode : public CXPLAttrAnimTimeNodeBase<Unit, Value, Arg> {
public:
    bool Update(uint32_t step, const DK_CLOCKTIME* time) override;
    bool Init(CXPLBaseAnimationOp* operation) override;

    Value StepValue{};
};

// Interpolates a colour per 8-bit channel.
template <typename Unit, typename Value, typename Arg>
class CXPLColorAnimTimeNode : public CXPLAttrAnimTimeNodeBase<Unit, Value, Arg> {
public:
    bool Update(uint32_t step, const DK_CLOCKTIME* time) override;
    bool Init(CXPLBaseAnimationOp* operation) override;

    DKColorOffset ChannelStep{0, 0, 0, 0};
};

// One point of a motion path with the length of the segment that ends at
// it (0 at a contour's start) and the length of the path up to it.
struct MotionPathPoint {
    double x = 0;
    double y = 0;
    double SegmentLength = 0;
    double CumulativeLength = 0;
};

// Moves its reference along the operation's path by replacing the
// reference's CTM while active.
class CXPLMotionAnimTimeNode : public CXPLAnimTimeNode {
public:
    CXPLMotionAnimTimeNode() = default;

    bool Update(uint32_t step, const DK_CLOCKTIME* time) override;
    bool Restore() override;
    void ForgetTarget(int64_t unitID) override;

    // The node of the operation on the reference in the step whose clock
    // starts at `start`, or null when the pair animates nothing. The
    // factory of every operation kind; the caller owns the node.
    static CXPLAnimTimeNode* Create(uint32_t step, CXPLGraphicRef* reference, CXPLBaseAnimationOp* operation,
                                    const DK_CLOCKTIME* start);
    // The timing, the path flattened into points, the rotation and the
    // reference's CTM; false when any of them cannot be had.
    static bool Init(CXPLMotionAnimTimeNode* node, CXPLGraphicRef* reference, CXPLBaseAnimationOp* operation,
                     const DK_CLOCKTIME* start);
    // The path points of a flattened outline: false without points, or
    // when the contours do not start at point 0.
    static bool BuildPathPoints(CXPLMotionAnimTimeNode* node, const std::vector<__DK_POS>& points,
                                const std::vector<uint32_t>& contourStarts);
    // The scale the path is flattened at: one over the document's unit size
    // in millimetres (10 for the default 0.1 mm, and without a context).
    static double FlattenScale(const CXPLDocContext* context);

    __DK_MATRIX SavedCTM{1, 0, 0, 1, 0, 0};
    int32_t RotateType = 3;  // 1 along the path, 2 along it reversed, 3 fixed
    double RotateAngle = 0;  // radians
    std::vector<MotionPathPoint> PathPoints;
    double TotalLength = 0;

private:
    bool m_moved = false;
};

// The attribute node of a Simple, Set or Color operation on the reference,
// or null: the attribute table's half of Create.
CXPLAnimTimeNode* CreateAttrAnimTimeNode(CXPLGraphicRef* reference, CXPLBaseAnimationOp* operation,
                                         const DK_CLOCKTIME* start);

// ---- The attribute nodes' members ---------------------------------------------------------

template <typename Unit, typename Value, typename Arg>
void CXPLAttrAnimTimeNodeBase<Unit, Value, Arg>::ForgetTarget(int64_t unitID)
{
    const bool reference = this->Target != nullptr && XPLAnimRefID(this->Target) == unitID;
    const bool attribute = Bound.Target != nullptr && Bound.Target->ID == unitID;
    if (!reference && !attribute)
        return;
    this->Target = nullptr;
    Bound.Target = nullptr;
    m_applied = false;
}

template <typename Unit, typename Value, typename Arg>
bool CXPLSetAnimTimeNode<Unit, Value, Arg>::Update(uint32_t step, const DK_CLOCKTIME* time)
{
    DK_CLOCKTIME x{0, false};
    if (this->Bound.Target == nullptr || !this->ActiveTime(step, time, &x))
        return false;
    return this->ApplyForDrawing(ToValue);
}

template <typename Unit, typename Value, typename Arg>
bool CXPLSetAnimTimeNode<Unit, Value, Arg>::Init(CXPLBaseAnimationOp* operation)
{
    const wchar_t* to = operation != nullptr ? operation->To.GetStringOrNull() : nullptr;
    if (to == nullptr || to[0] == 0)
        return false;
    return XPLParseSetValue(to, ToValue);
}

template <typename Unit, typename Value, typename Arg>
bool CXPLSimpleAnimTimeNode<Unit, Value, Arg>::Update(uint32_t step, const DK_CLOCKTIME* time)
{
    DK_CLOCKTIME x{0, false};
    double p = 0;
    if (this->Bound.Target == nullptr || !this->ActiveTime(step, time, &x) || !this->Progress(x, &p))
        return false;
    Value base = this->StartValue;
    if (this->Additive) {
        // The value the attribute has now, under this node.
        Value current = this->SavedValue;
        this->ReadCurrent(&current);
        base = XPLAddScaled(current, 1.0, this->StartValue);
    }
    return this->ApplyForDrawing(XPLAddScaled(base, p, StepValue));
}

template <typename Unit, typename Value, typename Arg>
bool CXPLSimpleAnimTimeNode<Unit, Value, Arg>::Init(CXPLBaseAnimationOp* operation)
{
    if (operation == nullptr)
        return false;
    const wchar_t* from = operation->From.GetStringOrNull();
    const wchar_t* to = operation->To.GetStringOrNull();
    const wchar_t* by = operation->By.GetStringOrNull();
    if (from == nullptr || from[0] == 0) {
        if (this->Additive)
            this->StartValue = this->SavedValue;
    } else if (!XPLParseInterpolated(from, this->StartValue)) {
        return false;
    }
    if (to != nullptr && to[0] != 0) {
        Value target{};
        if (!XPLParseInterpolated(to, target))
            return false;
        StepValue = XPLSubtract(target, this->StartValue);
        if (!this->Duration.indefinite && !this->End.indefinite && !this->Begin.indefinite) {
            const double span = this->End.value - this->Begin.value;
            if (span >= 1e-4 || span <= -1e-4)
                StepValue = XPLAddScaled(Value{}, this->Duration.value / span, StepValue);
        }
        return true;
    }
    if (by != nullptr && by[0] != 0)
        return XPLParseInterpolated(by, StepValue);
    return false;
}

template <typename Unit, typename Value, typename Arg>
bool CXPLColorAnimTimeNode<Unit, Value, Arg>::Update(uint32_t step, const DK_CLOCKTIME* time)
{
    DK_CLOCKTIME x{0, false};
    double p = 0;
    if (this->Bound.Target == nullptr || !this->ActiveTime(step, time, &x) || !this->Progress(x, &p))
        return false;
    const __DK_COLOR colour = DKColorAddOffset(this->StartValue, ScaleColorOffset(ChannelStep, p));
    return this->ApplyForDrawing(colour);
}

template <typename Unit, typename Value, typename Arg>
bool CXPLColorAnimTimeNode<Unit, Value, Arg>::Init(CXPLBaseAnimationOp* operation)
{
    if (operation == nullptr)
        return false;
    const wchar_t* from = operation->From.GetStringOrNull();
    const wchar_t* to = operation->To.GetStringOrNull();
    if (from == nullptr || from[0] == 0)
        this->StartValue = this->SavedValue;
    else if (ParseDKColor(from, &this->StartValue) == nullptr)
        return false;
    if (this->Additive)
        return false;
    if (to == nullptr || to[0] == 0)
        return false;
    __DK_COLOR target;
    if (ParseDKColor(to, &target) == nullptr)
        return false;
    ChannelStep = DKColorDifference(target, this->StartValue);
    if (!this->Duration.indefinite && !this->End.indefinite && !this->Begin.indefinite) {
        const double span = this->End.value - this->Begin.value;
        if (span >= 1e-4 || span <= -1e-4)
            ChannelStep = ScaleColorOffset(ChannelStep, this->Duration.value / span);
    }
    return true;
}
