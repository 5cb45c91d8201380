// Animations of the graphic units of a page. A time line holds animations;
// an animation names the units it acts on by ID, says how it starts (its
// trigger) and holds its operations in document order. An operation is one
// change over time of its targets: an interpolated change of a numeric
// attribute (simple), a fixed value (set), a movement along a path (motion)
// or a change of a colour attribute (colour). The timing is common to all
// of them and lives in their base.
//
// An animation owns its ID list and its operations; lists are made on first
// use, and a missing list and an empty one mean the same.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseAnimationOp;

class CXPLAnimation : public CXPLObject {
public:
    CXPLAnimation() = default;
    // Frees the ID list, destroys every operation, then frees their list.
    ~CXPLAnimation() override;

    int32_t GetObjectKind() const override { return 2; }

    std::vector<int64_t>* RefIDList = nullptr;  // owned; the IDs of the animated units
    DK_ANIMTRIGGER_TYPE Trigger = DK_ANIMTRIGGER_TYPE(0);  // 0: no valid trigger
    std::vector<CXPLBaseAnimationOp*>* Operations = nullptr;  // owned, with the operations
};

// The timing of every operation. A time or repeat count whose number is
// below 1e-4 in magnitude and that is not indefinite counts as absent.
class CXPLBaseAnimationOp : public CXPLObject {
public:
    CXPLBaseAnimationOp() = default;

    int32_t GetObjectKind() const override { return 1; }
    // The check of an operation that was read: always 0.
    virtual int CompleteLoad() { return 0; }

    CUnicodeString From;
    CUnicodeString To;
    CUnicodeString By;
    DK_CLOCKTIME Begin{0, false};
    DK_CLOCKTIME End{0, false};
    DK_CLOCKTIME Duration{0, false};
    DK_REPEATCOUNT RepeatCount{0, false};
    DK_CLOCKTIME RepeatDuration{0, false};
    DK_ANIMFILL_TYPE Fill = DK_ANIMFILL_TYPE(0);              // remove
    DK_ANIMADDITIVE_TYPE Additive = DK_ANIMADDITIVE_TYPE(0);  // replace
    DK_ANIMACCUM_TYPE Accumulate = DK_ANIMACCUM_TYPE(0);      // none
};

// The three operations that name the attribute they change keep its name as
// read and, after the check, its identifier and index (XPLAnimAttributes.h):
// an empty or unknown name gives identifier 0, which animates nothing. They
// share these fields and their check through this base.
class CXPLAttributeAnimationOp : public CXPLBaseAnimationOp {
public:
    CXPLAttributeAnimationOp() = default;

    // Resolves AttributeName into the identifier and index: 0.
    int CompleteLoad() override;

    int32_t AttributeCode = 0;
    int32_t AttributeIndex = 0;
    CUnicodeString AttributeName;
};

class CXPLSimpleAnimationOp : public CXPLAttributeAnimationOp {
public:
    CXPLSimpleAnimationOp() = default;
};

class CXPLSetAnimationOp : public CXPLAttributeAnimationOp {
public:
    CXPLSetAnimationOp() = default;
};

class CXPLColorAnimationOp : public CXPLAttributeAnimationOp {
public:
    CXPLColorAnimationOp() = default;
};

class CXPLMotionAnimationOp : public CXPLBaseAnimationOp {
public:
    CXPLMotionAnimationOp() = default;

    // Nothing to resolve: 0.
    int CompleteLoad() override { return 0; }

    CUnicodeString Path;  // in the path-data syntax of path units
    DK_MOTIONANIMROTATE_TYPE RotateType = DK_MOTIONANIMROTATE_TYPE(3);  // fixed angle
    double RotateAngle = 0;  // degrees
};
