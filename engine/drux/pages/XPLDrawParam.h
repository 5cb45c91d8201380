// Drawing parameters: a resource unit (type 8) that says how a graphic is
// filled and stroked: fill and stroke colour, line width, join, cap, dash
// pattern and miter limit, with an optional colour space for its colours.
// A drawing parameter may name another as its relative; every value it
// leaves unset is then inherited from the relative, and so on up the chain.
// Chains never loop: binding cuts a chain that comes back to a unit, and the
// editor refuses a relative whose chain holds the unit.
//
// Joins and caps are held as internal codes, which differ from the codes
// written in XML: internal 0 miter join (butt cap) is "0", internal 1 bevel
// join (square cap) is "2", internal 2 round join (round cap) is "1".
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/ColorValue.h"

#include <cstdint>
#include <memory>
#include <optional>

class CXPLBaseUnitCollection;
class CXPLColorSpace;
class IXEKColorSpace;
struct __DK_COLORDATA;

// Result codes of the drawing parameters' call sites.
enum : int {
    kXPLDrawParamWriteID = 20460078,
    kXPLDrawParamWriteRelative = 20460082,
    kXPLDrawParamWriteColorSpace = 20460086,
    kXPLDrawParamWriteFillStart = 20460091,
    kXPLDrawParamWriteFillValue = 20460094,
    kXPLDrawParamWriteFillEnd = 20460096,
    kXPLDrawParamWriteStrokeStart = 20460102,
    kXPLDrawParamWriteStrokeValue = 20460105,
    kXPLDrawParamWriteStrokeEnd = 20460107,
    kXPLDrawParamWriteWidth = 20460116,
    kXPLDrawParamWriteJoinRound = 20460126,
    kXPLDrawParamWriteJoinBevel = 20460129,
    kXPLDrawParamWriteJoin = 20460132,
    kXPLDrawParamWriteDash = 20460141,
    kXPLDrawParamWriteCapRound = 20460151,
    kXPLDrawParamWriteCapSquare = 20460154,
    kXPLDrawParamWriteCap = 20460157,
    kXPLDrawParamWriteMiterLimit = 20460167,
};

// Internal join and cap codes.
enum : int32_t {
    kXPLJoinMiter = 0,
    kXPLJoinBevel = 1,
    kXPLJoinRound = 2,
    kXPLCapButt = 0,
    kXPLCapSquare = 1,
    kXPLCapRound = 2,
};

// The XML number of an internal join or cap code (0, 1, 2 give 0, 2, 1;
// anything else 0). The reader maps the XML numbers back the same way
// (DK_LINEJOIN_TYPE, DK_LINECAP_TYPE).
int32_t XPLLineCodeToXML(int32_t code);

class CXPLDrawParam;

class IXEKDrawParam : public IXEKUnknown {
public:
    virtual CXPLDrawParam* GetRelative() = 0;
    virtual CXPLColorSpace* GetColorSpace() = 0;
    // Each getter answers this level's value; unless `thisLevel` is set,
    // an unset value is asked of the relative; else the default.
    // 1 when a colour was found; else 0 with all channels 0.
    virtual int GetFillARGB(DKColorARGB* argb, bool thisLevel) = 0;
    // 1 when found; else 0 with kind 3, depth 8 and zero components.
    virtual int GetFillValue(DKColorValue* value, bool thisLevel) = 0;
    virtual int GetStrokeARGB(DKColorARGB* argb, bool thisLevel) = 0;
    virtual int GetStrokeValue(DKColorValue* value, bool thisLevel) = 0;
    virtual double GetWidth(bool thisLevel) = 0;                     // default 0
    virtual int32_t GetJoin(bool thisLevel) = 0;                     // default miter
    // Default offset 0, no lengths; the lengths stay the unit's.
    virtual void GetDashPattern(double* offset, const double** lengths, int32_t* count, bool thisLevel) = 0;
    virtual int32_t GetCap(bool thisLevel) = 0;                      // default butt
    virtual double GetMiterLimit(bool thisLevel) = 0;               // default 10
};

class IXEKDrawParamEditor : public IXEKUnknown {
public:
    // 5 for a relative whose chain holds this unit; else 0 (or the change
    // notice's result).
    virtual int SetRelative(IXEKDrawParam* relative) = 0;
    virtual int SetFillColor(const DKColorValue* value) = 0;
    virtual int SetStrokeColor(const DKColorValue* value) = 0;
    virtual int SetWidth(double width) = 0;
    virtual int SetJoin(int32_t join) = 0;
    virtual int SetDash(const double* lengths, int32_t count, double offset) = 0;
    virtual int SetCap(int32_t cap) = 0;
    virtual int SetMiterLimit(double limit) = 0;
};

class CXPLDrawParam : public CXPLBaseUnit, public IXEKDrawParam {
public:
    CXPLDrawParam();
    ~CXPLDrawParam() override;

    int32_t GetUnitKind() const override { return kXPLUnitDrawParam; }
    CXPLEditorObject* GetEditor() override;
    // 24 IXEKBaseUnit, 36 IXEKDrawParam, 124 the editor's face (made on
    // demand; null when editing is refused), then the base unit's answers.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKDrawParam ------------------------------------------------------
    CXPLDrawParam* GetRelative() override { return Relative; }
    // The colour space of the first level of the chain that has one bound.
    CXPLColorSpace* GetColorSpace() override;
    int GetFillARGB(DKColorARGB* argb, bool thisLevel) override;
    int GetFillValue(DKColorValue* value, bool thisLevel) override;
    int GetStrokeARGB(DKColorARGB* argb, bool thisLevel) override;
    int GetStrokeValue(DKColorValue* value, bool thisLevel) override;
    double GetWidth(bool thisLevel) override;
    int32_t GetJoin(bool thisLevel) override;
    void GetDashPattern(double* offset, const double** lengths, int32_t* count, bool thisLevel) override;
    int32_t GetCap(bool thisLevel) override;
    double GetMiterLimit(bool thisLevel) override;
    // The values this parameter draws with, its own or inherited through
    // the chain (the attributes animations and Set operations change).
    double GetEffectiveLineWidth() { return GetWidth(false); }
    DK_LINEJOIN_TYPE GetEffectiveJoin() { return DK_LINEJOIN_TYPE(GetJoin(false)); }
    DK_LINECAP_TYPE GetEffectiveCap() { return DK_LINECAP_TYPE(GetCap(false)); }
    double GetEffectiveMiterLimit() { return GetMiterLimit(false); }

    // ---- The chain as the drawing code reads it ------------------------------
    // The value of the first level that sets it; null when none does.
    const __DK_COLOR* FindFillColor() const;
    const __DK_COLOR* FindStrokeColor() const;
    const __XPL_DASH* FindDash() const;
    // As the Find forms, with the shared default (transparent black, no
    // dash) instead of null.
    const __DK_COLOR* GetFillColor() const;
    const __DK_COLOR* GetStrokeColor() const;
    const __XPL_DASH* GetDash() const;
    static const __DK_COLOR& DefaultColor();
    static const __XPL_DASH& EmptyDash();

    // ---- Setters of this level -------------------------------------------------
    void SetFillColor(const __DK_COLOR& color);
    void SetStrokeColor(const __DK_COLOR& color);
    void SetWidth(double width) { Width = width; }
    void SetMiterLimit(double limit) { MiterLimit = limit; }
    // Codes above 2 (or below 0) store 0.
    void SetJoin(int32_t join);
    void SetCap(int32_t cap);
    void SetDash(const __XPL_DASH& dash) { Dash = dash; }
    // The relative and its ID (0 for none).
    void SetRelative(CXPLDrawParam* relative);
    // Whether `candidate`'s chain (candidate, its relative, ...) holds this
    // unit, by identity or by ID.
    bool ChainHolds(const CXPLDrawParam* candidate) const;

    // ---- Reading -----------------------------------------------------------------
    // The end of a "DrawParam" element: 1 without a collection; else the
    // unit is registered there (its result is not passed on) and 0.
    int ResolveResources(CXPLBaseUnitCollection* collection);
    // Once the part is read: the relative (type 8) and the colour space
    // (type 7) are looked up (null when not found; a relative whose chain
    // comes back to this unit is cut, its ID kept), and the pending colours
    // are resolved against this level's own colour space and marked set.
    int BindReferences(CXPLSingleResource* resource) override;

    int64_t RelativeID = 0;
    std::unique_ptr<__DK_COLORDATA> PendingFill;    // as read, until bound
    std::unique_ptr<__DK_COLORDATA> PendingStroke;  // as read, until bound
    std::optional<int64_t> ColorSpaceID;
    std::optional<double> Width;
    std::optional<int32_t> Join;  // internal code
    std::optional<__XPL_DASH> Dash;
    std::optional<int32_t> Cap;   // internal code
    std::optional<double> MiterLimit;
    CXPLDrawParam* Relative = nullptr;     // not owned; bound from RelativeID
    CXPLColorSpace* ColorSpace = nullptr;  // not owned; bound from ColorSpaceID
    bool HasFillColor = false;
    __DK_COLOR FillColor;
    bool HasStrokeColor = false;
    __DK_COLOR StrokeColor;
};

class CXPLDrawParamEditor : public CXPLBaseUnitEditor, public IXEKDrawParamEditor {
public:
    explicit CXPLDrawParamEditor(CXPLDrawParam* drawParam) : CXPLBaseUnitEditor(drawParam) {}

    CXPLDrawParam* GetDrawParam() const { return static_cast<CXPLDrawParam*>(Object); }

    // 36 the unit's IXEKDrawParam, 112 IXEKBaseUnitEditor, 124 this face;
    // others go to the base unit editor.
    void* QueryInterface(int32_t identifier) override;
    // The relative's and colour space's IDs go through the target's remap
    // table, then the unit moves.
    void AttachContext(CXPLDocContext& context) override;
    // The attributes and children of the "DrawParam" element the caller
    // opened; values set at this level only. A negative width is written as
    // 0; "MiterLimit" only from version 258 and when above 0.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKDrawParamEditor (each change ends with the change notice) ------
    int SetRelative(IXEKDrawParam* relative) override;
    int SetFillColor(const DKColorValue* value) override;
    int SetStrokeColor(const DKColorValue* value) override;
    int SetWidth(double width) override;
    int SetJoin(int32_t join) override;
    int SetDash(const double* lengths, int32_t count, double offset) override;
    int SetCap(int32_t cap) override;
    int SetMiterLimit(double limit) override;
};
