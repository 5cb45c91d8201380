// The animations of a page's time lines: animations with the units they
// act on, their trigger and their operations of four kinds.
#include "drux/interactive/XPLAnimations.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/text/XPLTimeLine.h"

namespace {

// An operation of an animation: the shared timing, then the factory, the
// binding and the end hook of its class.
template <typename Operation>
XPLElementRef AnimationOp(XPLElementRef& animation, const wchar_t* name)
{
    XPLElementRef operation = BuildAnimationOpSchema(animation, name, kXPLOptionalRepeated);
    operation.New<Operation>()
        .Append(&CXPLAnimation::Operations)
        .OnEnd(&Operation::CompleteLoad);
    return operation;
}

}  // namespace

XPLElementRef BuildAnimationOpSchema(XPLElementRef& animation, const wchar_t* name,
                                     uint32_t occurrence)
{
    XPLElementRef operation = animation.Element(name, occurrence);
    operation.OnStart(&CXPLObject::SetOwner);
    operation.Attribute(L"From", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::From);
    operation.Attribute(L"To", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::To);
    operation.Attribute(L"By", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::By);
    operation.Attribute(L"Begin", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::Begin);
    operation.Attribute(L"End", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::End);
    operation.Attribute(L"Duration", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::Duration);
    operation.Attribute(L"RepeatCount", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::RepeatCount);
    operation.Attribute(L"RepeatDuration", kXPLOptionalOnce)
        .Member(&CXPLBaseAnimationOp::RepeatDuration);
    operation.Attribute(L"Fill", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::Fill);
    operation.Attribute(L"Additive", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::Additive);
    operation.Attribute(L"Accumulate", kXPLOptionalOnce).Member(&CXPLBaseAnimationOp::Accumulate);
    return operation;
}

XPLElementRef& BuildAnimationSchema(XPLElementRef& timeLine)
{
    timeLine.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLTimeLine::ID);

    XPLElementRef animation = timeLine.Element(L"Animation", kXPLRequiredRepeated);
    animation.New<CXPLAnimation>().Append(&CXPLTimeLine::Animations).OnStart(&CXPLObject::SetOwner);
    animation.Attribute(L"RefIDList", kXPLRequiredOnce).Optional(&CXPLAnimation::RefIDList);
    animation.Attribute(L"Trigger", kXPLRequiredOnce).Member(&CXPLAnimation::Trigger);

    AnimationOp<CXPLSimpleAnimationOp>(animation, L"SimpleAnimation")
        .Attribute(L"AttributeName", kXPLRequiredOnce)
        .Member(&CXPLSimpleAnimationOp::AttributeName);
    AnimationOp<CXPLSetAnimationOp>(animation, L"SetAnimation")
        .Attribute(L"AttributeName", kXPLRequiredOnce)
        .Member(&CXPLSetAnimationOp::AttributeName);
    XPLElementRef motion = AnimationOp<CXPLMotionAnimationOp>(animation, L"MotionAnimation");
    motion.Attribute(L"Path", kXPLOptionalOnce).Member(&CXPLMotionAnimationOp::Path);
    motion.Attribute(L"RotateType", kXPLOptionalOnce).Member(&CXPLMotionAnimationOp::RotateType);
    motion.Attribute(L"RotateAngle", kXPLOptionalOnce).Member(&CXPLMotionAnimationOp::RotateAngle);
    AnimationOp<CXPLColorAnimationOp>(animation, L"ColorAnimation")
        .Attribute(L"AttributeName", kXPLRequiredOnce)
        .Member(&CXPLColorAnimationOp::AttributeName);
    return timeLine;
}
