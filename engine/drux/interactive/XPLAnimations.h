// Animations of the graphic units of a page. A time line holds animations;
// an animation names the units it acts on by ID, says how it starts (its
// trigger) and holds its operations in document order. An operation is one
// change over time of its targets: an interpolated change of a numeric
// attribute (simple), a fixed value (set), a movement along a path (motion)
// or a change of a colour attribute (colour). The timing is common to all
// of them and lives in their base.
//
// An animation owns its ID list and its operations; lists are made on first
// use, and a missing list and an empty one mean the same. Editors are made
// on request (when the owner chain grants editing) and write the XML.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/interactive/XEKAnimations.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseAnimationOp;
class IEosXMLSAXWriter;

// Results of the animation editors and writers.
enum : int {
    kXPLAnimWriteNoAttributeName = 1221,  // an attribute operation without its name
    kXPLAnimWriteFrom = 20140047,
    kXPLAnimWriteTo = 20140051,
    kXPLAnimWriteBy = 20140053,
    kXPLAnimWriteNoToOrBy = 20140055,
    kXPLAnimWriteBegin = 20140060,
    kXPLAnimWriteEnd = 20140066,
    kXPLAnimWriteDuration = 20140072,
    kXPLAnimWriteRepeatCount = 20140078,
    kXPLAnimWriteRepeatDuration = 20140084,
    kXPLAnimWriteFill = 20140088,
    kXPLAnimWriteAdditive = 20140091,
    kXPLAnimWriteAccumulate = 20140094,
    kXPLSimpleAnimNotNumeric = 20140122,
    kXPLSimpleAnimNoName = 20140125,
    kXPLSimpleAnimTypeNotNumeric = 20140135,
    kXPLSimpleAnimTypeNoName = 20140138,
    kXPLSimpleAnimWriteCommon = 20140148,
    kXPLSimpleAnimWriteName = 20140151,
    kXPLSetAnimNoAttribute = 20140172,
    kXPLSetAnimNoName = 20140175,
    kXPLSetAnimTypeNoAttribute = 20140185,
    kXPLSetAnimTypeNoName = 20140188,
    kXPLSetAnimWriteCommon = 20140197,
    kXPLSetAnimWriteName = 20140200,
    kXPLMotionAnimWriteCommon = 20140223,
    kXPLMotionAnimWritePath = 20140227,
    kXPLMotionAnimWriteAuto = 20140233,
    kXPLMotionAnimWriteAutoReverse = 20140236,
    kXPLMotionAnimWriteAngle = 20140241,
    kXPLColorAnimNotColor = 20140267,
    kXPLColorAnimNoName = 20140270,
    kXPLColorAnimTypeNotColor = 20140280,
    kXPLColorAnimTypeNoName = 20140283,
    kXPLColorAnimWriteCommon = 20140292,
    kXPLColorAnimWriteName = 20140295,
    kXPLAnimMoveNoOperations = 20140360,
    kXPLAnimSaveNoTarget = 20140423,
    kXPLAnimSaveRefIDList = 20140427,
    kXPLAnimSaveClick = 20140434,
    kXPLAnimSaveSequence = 20140437,
    kXPLAnimSaveParallel = 20140440,
    kXPLAnimSaveBadTrigger = 20140443,
    kXPLAnimSaveNoOperation = 20140448,
    kXPLAnimSaveOpStart = 20140473,
    kXPLAnimSaveOpNoEditor = 20140474,
    kXPLAnimSaveOpContent = 20140475,
    kXPLAnimSaveOpEnd = 20140476,
    kXPLAnimSaveNothingWritten = 20140479,
};

// The triggers of an animation.
enum : int32_t {
    kXPLAnimTriggerClick = 1,
    kXPLAnimTriggerSequence = 2,
    kXPLAnimTriggerParallel = 3,
};

// Whether a time or repeat count is given: indefinite, or a number of at
// least 1e-4 in magnitude (smaller ones count as absent).
bool XPLIsClockTimeGiven(const DK_CLOCKTIME& time);
bool XPLIsRepeatCountGiven(const DK_REPEATCOUNT& count);

class CXPLAnimation : public CXPLObject, public IXEKAnimation {
public:
    CXPLAnimation() = default;
    // Frees the ID list, destroys every operation, then frees their list.
    ~CXPLAnimation() override;

    int32_t GetObjectKind() const override { return 2; }
    CXPLEditorObject* GetEditor() override;
    // The editor, made when the owner chain grants editing; else null.
    CXPLEditorObject* CreateEditor() { return GetEditor(); }
    // 0 the animation, 15 IXEKAnimation, 103 its editor's face.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKAnimation -------------------------------------------------------------
    uint32_t GetRefIDCount() override;
    int64_t GetRefID(uint32_t index) override;
    int32_t GetTrigger() override { return Trigger; }
    uint32_t GetOperationCount() override;
    IXEKAnimationOp* GetOperation(uint32_t index) override;

    // The operation object at the index; null past the end.
    CXPLBaseAnimationOp* GetOperationObject(uint32_t index) const;

    std::vector<int64_t>* RefIDList = nullptr;  // owned; the IDs of the animated units
    DK_ANIMTRIGGER_TYPE Trigger = DK_ANIMTRIGGER_TYPE(0);  // 0: no valid trigger
    std::vector<CXPLBaseAnimationOp*>* Operations = nullptr;  // owned, with the operations
};

// The timing of every operation. A time or repeat count whose number is
// below 1e-4 in magnitude and that is not indefinite counts as absent.
class CXPLBaseAnimationOp : public CXPLObject, public IXEKAnimationOp {
public:
    CXPLBaseAnimationOp() = default;

    int32_t GetObjectKind() const override { return 1; }
    // The check of an operation that was read: always 0.
    virtual int CompleteLoad() { return 0; }
    // The kind's interfaces and editor interfaces; 0 the operation itself,
    // 17 IXEKAnimationOp, 105 its editor's IXEKAnimationOpEditor.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKAnimationOp -------------------------------------------------------------
    const wchar_t* GetFrom() override { return From.GetStringOrNull(); }
    const wchar_t* GetTo() override { return To.GetStringOrNull(); }
    const wchar_t* GetBy() override { return By.GetStringOrNull(); }
    DK_CLOCKTIME GetBegin() override { return Begin; }
    DK_CLOCKTIME GetEnd() override { return End; }
    DK_CLOCKTIME GetDuration() override { return Duration; }
    DK_REPEATCOUNT GetRepeatCount() override { return RepeatCount; }
    DK_CLOCKTIME GetRepeatDuration() override { return RepeatDuration; }
    int32_t GetFill() override { return Fill; }
    int32_t GetAdditive() override { return Additive; }
    int32_t GetAccumulate() override { return Accumulate; }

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

protected:
    // The answer to the kind's own face and its editor's, or to the
    // identifiers every operation answers.
    void* QueryKind(int32_t identifier, int32_t kindID, void* kindFace, int32_t editorID);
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

    // The kit's answers of the three kinds.
    const wchar_t* AttributeNameOrNull() const { return AttributeName.GetStringOrNull(); }
    void AttributeOf(int32_t* identifier, uint32_t* index) const;
    // The type code of the attribute's value (XPLAnimAttrValueKind).
    int32_t AttributeValueKind() const;

    int32_t AttributeCode = 0;
    int32_t AttributeIndex = 0;
    CUnicodeString AttributeName;
};

// An attribute operation with its kind's face.
template <typename Face>
class CXPLAttributeAnimationOpWith : public CXPLAttributeAnimationOp, public Face {
public:
    const wchar_t* GetAttributeName() override { return AttributeNameOrNull(); }
    void GetAttribute(int32_t* identifier, uint32_t* index) override { AttributeOf(identifier, index); }
    int32_t GetAttributeType() override { return AttributeValueKind(); }
};

class CXPLSimpleAnimationOp : public CXPLAttributeAnimationOpWith<IXEKSimpleAnimationOp> {
public:
    CXPLSimpleAnimationOp() = default;

    int32_t GetKind() override { return kXPLAnimOpSimple; }
    CXPLEditorObject* GetEditor() override;
    // 18 IXEKSimpleAnimationOp, 106 its editor's face, then the base's.
    void* QueryInterface(int32_t identifier) override;
};

class CXPLSetAnimationOp : public CXPLAttributeAnimationOpWith<IXEKSetAnimationOp> {
public:
    CXPLSetAnimationOp() = default;

    int32_t GetKind() override { return kXPLAnimOpSet; }
    CXPLEditorObject* GetEditor() override;
    // 19 IXEKSetAnimationOp, 107 its editor's face, then the base's.
    void* QueryInterface(int32_t identifier) override;
};

class CXPLColorAnimationOp : public CXPLAttributeAnimationOpWith<IXEKColorAnimationOp> {
public:
    CXPLColorAnimationOp() = default;

    int32_t GetKind() override { return kXPLAnimOpColor; }
    CXPLEditorObject* GetEditor() override;
    // 21 IXEKColorAnimationOp, 109 its editor's face, then the base's.
    void* QueryInterface(int32_t identifier) override;
};

class CXPLMotionAnimationOp : public CXPLBaseAnimationOp, public IXEKMotionAnimationOp {
public:
    CXPLMotionAnimationOp() = default;

    // Nothing to resolve: 0.
    int CompleteLoad() override { return 0; }
    int32_t GetKind() override { return kXPLAnimOpMotion; }
    CXPLEditorObject* GetEditor() override;
    // 20 IXEKMotionAnimationOp, 108 its editor's face, then the base's.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKMotionAnimationOp -------------------------------------------------------
    const wchar_t* GetPath() override { return Path.GetStringOrNull(); }
    int32_t GetRotateType() override { return RotateType; }
    double GetRotateAngle() override { return RotateAngle; }

    CUnicodeString Path;  // in the path-data syntax of path units
    DK_MOTIONANIMROTATE_TYPE RotateType = DK_MOTIONANIMROTATE_TYPE(3);  // fixed angle
    double RotateAngle = 0;  // degrees
};

// ---- Editors ----------------------------------------------------------------------

class CXPLAnimationEditor : public CXPLEditorObject, public IXEKAnimationEditor {
public:
    explicit CXPLAnimationEditor(CXPLAnimation* animation) : CXPLEditorObject(animation) {}

    CXPLAnimation* GetAnimation() const { return static_cast<CXPLAnimation*>(Object); }

    // 103 this face, 15 the animation's; others go to the animation.
    void* QueryInterface(int32_t identifier) override;
    // The target IDs take their new numbers from the context's table; the
    // operations take the context with the animation.
    void AttachContext(CXPLDocContext& context) override;

    // The attributes and operation elements of an "Animation" element whose
    // start the caller has written (the caller ends it): "RefIDList",
    // "Trigger", then each operation in its element. 5 for a null writer;
    // see the 201404xx codes.
    int SaveTo(IEosXMLSAXWriter* writer);

    // ---- IXEKAnimationEditor ---------------------------------------------------------
    int SetRefIDList(const int64_t* ids, uint32_t count) override;
    int ClearRefIDList() override;
    int SetTrigger(int32_t trigger) override;
    int RemoveOperation(uint32_t index) override;
    int RemoveAllOperations() override;
    int MoveOperation(uint32_t from, uint32_t to) override;
    IXEKSimpleAnimationOp* AddSimpleOperation() override;
    IXEKSetAnimationOp* AddSetOperation() override;
    IXEKMotionAnimationOp* AddMotionOperation() override;
    IXEKColorAnimationOp* AddColorOperation() override;

private:
    template <typename Operation>
    Operation* AddKind();
};

// The editor of every operation: the timing, and the writer of the common
// attributes.
class CXPLBaseAnimationOpEditor : public CXPLEditorObject, public IXEKAnimationOpEditor {
public:
    explicit CXPLBaseAnimationOpEditor(CXPLBaseAnimationOp* operation) : CXPLEditorObject(operation) {}

    CXPLBaseAnimationOp* GetOperation() const { return static_cast<CXPLBaseAnimationOp*>(Object); }

    // 105 this face, 17 the operation's; the kinds add theirs; others go to
    // the operation.
    void* QueryInterface(int32_t identifier) override;

    // The attributes of the operation's element (the animation's writer
    // starts and ends it). 5 for a null writer.
    virtual int Write(IEosXMLSAXWriter* writer) = 0;
    // Whether the operation must have a To or a By to be written.
    virtual bool NeedsToOrBy() const = 0;
    // "From", "To" or else "By" (kXPLAnimWriteNoToOrBy when neither and
    // they are needed), then the times that are given, then "Fill",
    // "Additive" and "Accumulate" when not 0.
    int WriteCommonAttributes(IEosXMLSAXWriter* writer);

    // ---- IXEKAnimationOpEditor -------------------------------------------------------
    int SetFrom(const wchar_t* text) override;
    int SetTo(const wchar_t* text) override;
    int SetBy(const wchar_t* text) override;
    int SetBegin(const DK_CLOCKTIME* time) override;
    int SetEnd(const DK_CLOCKTIME* time) override;
    int SetDuration(const DK_CLOCKTIME* time) override;
    int SetRepeatCount(const DK_REPEATCOUNT* count) override;
    int SetRepeatDuration(const DK_CLOCKTIME* time) override;
    int SetFill(int32_t fill) override;
    int SetAdditive(int32_t additive) override;
    int SetAccumulate(int32_t accumulate) override;

protected:
    void* QueryEditorKind(int32_t identifier, int32_t kindID, void* kindFace, int32_t editorID, void* editorFace);
};

// The codes that tell one attribute operation's editor from another's.
struct XPL_ANIMATTRCODES {
    int32_t RequiredBit;  // 0: any non-zero identifier
    int NoAttribute;      // the identifier lacks the bit (or is 0)
    int NoName;
    int TypeNoAttribute;  // the same for SetAttributeType
    int TypeNoName;
    int WriteCommon;      // the common attributes failed with 1
    int WriteName;
};

// The editor of the simple, set and colour operations.
class CXPLAttributeAnimationOpEditor : public CXPLBaseAnimationOpEditor {
public:
    CXPLAttributeAnimationOpEditor(CXPLAttributeAnimationOp* operation, const XPL_ANIMATTRCODES& codes)
        : CXPLBaseAnimationOpEditor(operation), Codes(codes)
    {
    }

    CXPLAttributeAnimationOp* GetAttributeOperation() const { return static_cast<CXPLAttributeAnimationOp*>(Object); }

    // The common attributes, then "AttributeName" (kXPLAnimWriteNoAttributeName
    // when empty).
    int Write(IEosXMLSAXWriter* writer) override;
    bool NeedsToOrBy() const override { return true; }

    // Checks the identifier against the kind, stores it with the index and
    // names the attribute after them. A failed naming keeps the identifier
    // and index, empties the name and reports nothing.
    int StoreAttribute(int32_t identifier, uint32_t index);
    // The same for the identifier and index of a type code.
    int StoreAttributeType(int32_t type);

private:
    int Store(int32_t identifier, uint32_t index, int noAttribute, int noName);

    XPL_ANIMATTRCODES Codes;
};

class CXPLSimpleAnimationOpEditor : public CXPLAttributeAnimationOpEditor, public IXEKSimpleAnimationOpEditor {
public:
    explicit CXPLSimpleAnimationOpEditor(CXPLSimpleAnimationOp* operation);

    void* QueryInterface(int32_t identifier) override;
    int SetAttributeType(int32_t type) override { return StoreAttributeType(type); }
    int SetAttribute(int32_t identifier, uint32_t index) override { return StoreAttribute(identifier, index); }
};

class CXPLSetAnimationOpEditor : public CXPLAttributeAnimationOpEditor, public IXEKSetAnimationOpEditor {
public:
    explicit CXPLSetAnimationOpEditor(CXPLSetAnimationOp* operation);

    void* QueryInterface(int32_t identifier) override;
    int SetAttributeType(int32_t type) override { return StoreAttributeType(type); }
    int SetAttribute(int32_t identifier, uint32_t index) override { return StoreAttribute(identifier, index); }
};

class CXPLColorAnimationOpEditor : public CXPLAttributeAnimationOpEditor, public IXEKColorAnimationOpEditor {
public:
    explicit CXPLColorAnimationOpEditor(CXPLColorAnimationOp* operation);

    void* QueryInterface(int32_t identifier) override;
    int SetAttributeType(int32_t type) override { return StoreAttributeType(type); }
    int SetAttribute(int32_t identifier, uint32_t index) override { return StoreAttribute(identifier, index); }
};

class CXPLMotionAnimationOpEditor : public CXPLBaseAnimationOpEditor, public IXEKMotionAnimationOpEditor {
public:
    explicit CXPLMotionAnimationOpEditor(CXPLMotionAnimationOp* operation) : CXPLBaseAnimationOpEditor(operation) {}

    CXPLMotionAnimationOp* GetMotion() const { return static_cast<CXPLMotionAnimationOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // The common attributes, "Path" when not empty, then "RotateType" for
    // Auto and AutoReverse or "RotateAngle" for a fixed angle that is not
    // 0.
    int Write(IEosXMLSAXWriter* writer) override;
    bool NeedsToOrBy() const override { return false; }

    // ---- IXEKMotionAnimationOpEditor -------------------------------------------------
    int SetPath(const wchar_t* path) override;
    int SetRotateType(int32_t type) override;
    int SetRotateAngle(double degrees) override;
};
