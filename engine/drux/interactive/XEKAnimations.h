// The kit's faces of animations: the animation, its operations of four
// kinds (simple, set, motion, colour) and their editors.
//
// Texts handed out point into the object's own strings and stay valid while
// the object lives unchanged; an empty text is handed out as null. Times
// are handed out by value. Nothing here plays an animation: a time line
// turns the operations into time nodes when it is prepared.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"

#include <cstdint>

// The kinds of animation operation (IXEKAnimationOp::GetKind).
enum : int32_t {
    kXPLAnimOpSimple = 0,
    kXPLAnimOpSet = 1,
    kXPLAnimOpMotion = 2,
    kXPLAnimOpColor = 3,
};

// The timing every operation has.
class IXEKAnimationOp : public IXEKUnknown {
public:
    virtual int32_t GetKind() = 0;
    virtual const wchar_t* GetFrom() = 0;
    virtual const wchar_t* GetTo() = 0;
    virtual const wchar_t* GetBy() = 0;
    virtual DK_CLOCKTIME GetBegin() = 0;
    virtual DK_CLOCKTIME GetEnd() = 0;
    virtual DK_CLOCKTIME GetDuration() = 0;
    virtual DK_REPEATCOUNT GetRepeatCount() = 0;
    virtual DK_CLOCKTIME GetRepeatDuration() = 0;
    // 0 Remove, 1 Freeze.
    virtual int32_t GetFill() = 0;
    // 0 Replace, 1 Sum.
    virtual int32_t GetAdditive() = 0;
    // 0 None, 1 Sum.
    virtual int32_t GetAccumulate() = 0;
};

// The operations that change a named attribute. GetAttribute gives its
// identifier and index (XPLAnimAttributes.h; 0 for an unknown name),
// GetAttributeType the type code of its value.
class IXEKSimpleAnimationOp : public IXEKUnknown {
public:
    virtual const wchar_t* GetAttributeName() = 0;
    virtual void GetAttribute(int32_t* identifier, uint32_t* index) = 0;
    virtual int32_t GetAttributeType() = 0;
};

class IXEKSetAnimationOp : public IXEKUnknown {
public:
    virtual const wchar_t* GetAttributeName() = 0;
    virtual void GetAttribute(int32_t* identifier, uint32_t* index) = 0;
    virtual int32_t GetAttributeType() = 0;
};

class IXEKColorAnimationOp : public IXEKUnknown {
public:
    virtual const wchar_t* GetAttributeName() = 0;
    virtual void GetAttribute(int32_t* identifier, uint32_t* index) = 0;
    virtual int32_t GetAttributeType() = 0;
};

class IXEKMotionAnimationOp : public IXEKUnknown {
public:
    // In the path-data syntax of path units.
    virtual const wchar_t* GetPath() = 0;
    // 1 Auto, 2 AutoReverse, 3 Fixed.
    virtual int32_t GetRotateType() = 0;
    // Degrees.
    virtual double GetRotateAngle() = 0;
};

class IXEKAnimation : public IXEKUnknown {
public:
    virtual uint32_t GetRefIDCount() = 0;
    // 0 for an index not below the count.
    virtual int64_t GetRefID(uint32_t index) = 0;
    // 1 Click, 2 Sequence, 3 Parallel; 0 none.
    virtual int32_t GetTrigger() = 0;
    virtual uint32_t GetOperationCount() = 0;
    // Null for an index not below the count.
    virtual IXEKAnimationOp* GetOperation(uint32_t index) = 0;
};

// ---- Editors ----------------------------------------------------------------------
// Every change is reported to the owner's editor; setters store what they
// are given, unchecked unless they say otherwise.

class IXEKAnimationEditor : public IXEKUnknown {
public:
    // 5 for no IDs.
    virtual int SetRefIDList(const int64_t* ids, uint32_t count) = 0;
    virtual int ClearRefIDList() = 0;
    virtual int SetTrigger(int32_t trigger) = 0;
    // 5 for an index not below the count.
    virtual int RemoveOperation(uint32_t index) = 0;
    virtual int RemoveAllOperations() = 0;
    // The operation at `from` comes to stand at `to`. 20140360 without
    // operations; 5 for an index not below the count or from equal to to.
    virtual int MoveOperation(uint32_t from, uint32_t to) = 0;
    virtual IXEKSimpleAnimationOp* AddSimpleOperation() = 0;
    virtual IXEKSetAnimationOp* AddSetOperation() = 0;
    virtual IXEKMotionAnimationOp* AddMotionOperation() = 0;
    virtual IXEKColorAnimationOp* AddColorOperation() = 0;
};

class IXEKAnimationOpEditor : public IXEKUnknown {
public:
    // A null text empties the value.
    virtual int SetFrom(const wchar_t* text) = 0;
    virtual int SetTo(const wchar_t* text) = 0;
    virtual int SetBy(const wchar_t* text) = 0;
    // A null time changes nothing and answers 5.
    virtual int SetBegin(const DK_CLOCKTIME* time) = 0;
    virtual int SetEnd(const DK_CLOCKTIME* time) = 0;
    virtual int SetDuration(const DK_CLOCKTIME* time) = 0;
    virtual int SetRepeatCount(const DK_REPEATCOUNT* count) = 0;
    virtual int SetRepeatDuration(const DK_CLOCKTIME* time) = 0;
    virtual int SetFill(int32_t fill) = 0;
    virtual int SetAdditive(int32_t additive) = 0;
    virtual int SetAccumulate(int32_t accumulate) = 0;
};

// SetAttributeType takes a type code (XPLAnimTypeToAttr). A simple
// operation takes numeric attributes only, a colour operation colour
// attributes only, a set operation any attribute.
class IXEKSimpleAnimationOpEditor : public IXEKUnknown {
public:
    virtual int SetAttributeType(int32_t type) = 0;
    virtual int SetAttribute(int32_t identifier, uint32_t index) = 0;
};

class IXEKSetAnimationOpEditor : public IXEKUnknown {
public:
    virtual int SetAttributeType(int32_t type) = 0;
    virtual int SetAttribute(int32_t identifier, uint32_t index) = 0;
};

class IXEKColorAnimationOpEditor : public IXEKUnknown {
public:
    virtual int SetAttributeType(int32_t type) = 0;
    virtual int SetAttribute(int32_t identifier, uint32_t index) = 0;
};

class IXEKMotionAnimationOpEditor : public IXEKUnknown {
public:
    virtual int SetPath(const wchar_t* path) = 0;
    virtual int SetRotateType(int32_t type) = 0;
    virtual int SetRotateAngle(double degrees) = 0;
};
