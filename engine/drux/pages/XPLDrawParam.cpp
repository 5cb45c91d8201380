/*
 * Implements a drawing parameter unit whose unset properties are inherited through the chain of
 * Relative units, together with the editor that changes and writes it. Getters search the chain
 * for the nearest level that has the property and fall back to a fixed default. IDs come first and
 * pointers later: BindReferences turns RelativeID and ColorSpaceID into pointers and then resolves
 * the waiting colours. The chain must stay free of loops, because the searches have no guard of
 * their own; BindReferences and the editor's SetRelative see to that.
 */
#include "drux/pages/XPLDrawParam.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"

#include <set>

namespace {

constexpr int32_t kVersionWithMiterLimit = 258;

// Codes outside 0 to 2 fall back to 0, so both 3 and -1 become 0.
int32_t ClampLineCode(int32_t code)
{
    return code >= 0 && code <= 2 ? code : 0;
}

// Walks the chain from `level` (itself first), answering the first level
// for which `has` is true; null when none.
template <typename Has>
const CXPLDrawParam* FindLevel(const CXPLDrawParam* level, bool thisLevel, Has has)
{
    // With `thisLevel` the walk ends after the first unit. Otherwise it ends only at a null
    // Relative, so a loop in the chain would never finish when no level matches.
    for (; level != nullptr; level = thisLevel ? nullptr : level->Relative) {
        if (has(*level))
            return level;
    }
    return nullptr;
}

void ZeroValue(DKColorValue* value)
{
    *value = DKColorValue{};
    value->kind = kDKColorARGB;
    value->bits = 8;
}

// The colour and line-code elements share one shape: failure codes per
// internal code.
int WriteLineCode(IEosXMLSAXWriter* writer, const wchar_t* name, int32_t code, int squareOrBevel, int round,
                  int other)
{
    const int32_t number = XPLLineCodeToXML(code);
    if (XPLWriteElementWith(writer, name, [&] { return writer->WriteInt(number); }) == 0)
        return 0;
    // The write failed; the code returned tells which internal line code was being written.
    return code == 1 ? squareOrBevel : code == 2 ? round : other;
}

int WriteColor(IEosXMLSAXWriter* writer, const wchar_t* name, const __DK_COLOR& color, const CXPLColorSpace* space,
               int startCode, int valueCode, int endCode)
{
    int rc = writer->StartElement(name, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, startCode);
    CUnicodeString text;
    CXPLColorSpace::ConvertColor(color, text, space);
    // The value is an attribute, so it has to be written after the start of the element and before
    // its end.
    if (XPLWriteAttribute(writer, L"Value", text) != 0)
        return valueCode;
    if (writer->EndElement(name, nullptr) != 0)
        return endCode;
    return 0;
}

}  // namespace

// Swaps 1 and 2 between the internal codes and the XML ones: internal 1 is written as 2, internal
// 2 as 1, and anything else as 0.
int32_t XPLLineCodeToXML(int32_t code)
{
    switch (code) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
    }
}

// ---- CXPLDrawParam --------------------------------------------------------------

CXPLDrawParam::CXPLDrawParam() = default;
CXPLDrawParam::~CXPLDrawParam() = default;

CXPLEditorObject* CXPLDrawParam::GetEditor()
{
    return EnsureEditor<CXPLDrawParamEditor>(this);
}

void* CXPLDrawParam::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDBaseUnit:
        // Each case casts to the interface asked for before the result becomes a void*, since with
        // several bases the addresses can differ.
        return static_cast<IXEKBaseUnit*>(this);
    case kXEKIIDDrawParam:
        return static_cast<IXEKDrawParam*>(this);
    case kXEKIIDDrawParamEditor: {
        auto* editor = static_cast<CXPLDrawParamEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKDrawParamEditor*>(editor) : nullptr;
    }
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

// Searches the whole chain, so a unit without a colour space of its own answers with that of its
// nearest relative that has one.
CXPLColorSpace* CXPLDrawParam::GetColorSpace()
{
    const CXPLDrawParam* level = FindLevel(this, false, [](const CXPLDrawParam& p) { return p.ColorSpace != nullptr; });
    return level != nullptr ? level->ColorSpace : nullptr;
}

// Returns 1 when a colour is found and 0 when not; a null `argb` makes it a pure query. If only
// the relative has a fill, the call gives 1 and that colour, but with `thisLevel` it gives 0 and
// all components zero.
int CXPLDrawParam::GetFillARGB(DKColorARGB* argb, bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.HasFillColor; });
    if (argb == nullptr)
        return level != nullptr ? 1 : 0;
    *argb = DKColorARGB{0, 0, 0, 0};
    if (level == nullptr)
        return 0;
    DKColorGetARGB(level->FillColor, *argb);
    return 1;
}

int CXPLDrawParam::GetFillValue(DKColorValue* value, bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.HasFillColor; });
    if (value == nullptr)
        return level != nullptr ? 1 : 0;
    // The output is filled even when nothing is found, so the caller gets a zero ARGB value of 8
    // bits instead of leftovers.
    if (level == nullptr) {
        ZeroValue(value);
        return 0;
    }
    DKColorToValue(level->FillColor, *value);
    return 1;
}

int CXPLDrawParam::GetStrokeARGB(DKColorARGB* argb, bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.HasStrokeColor; });
    if (argb == nullptr)
        return level != nullptr ? 1 : 0;
    *argb = DKColorARGB{0, 0, 0, 0};
    if (level == nullptr)
        return 0;
    DKColorGetARGB(level->StrokeColor, *argb);
    return 1;
}

int CXPLDrawParam::GetStrokeValue(DKColorValue* value, bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.HasStrokeColor; });
    if (value == nullptr)
        return level != nullptr ? 1 : 0;
    if (level == nullptr) {
        ZeroValue(value);
        return 0;
    }
    DKColorToValue(level->StrokeColor, *value);
    return 1;
}

// Gives 0.0 when no level sets a width, so the result alone does not tell an unset width from a
// width of zero.
double CXPLDrawParam::GetWidth(bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.Width.has_value(); });
    return level != nullptr ? *level->Width : 0.0;
}

int32_t CXPLDrawParam::GetJoin(bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.Join.has_value(); });
    return level != nullptr ? *level->Join : kXPLJoinMiter;
}

// Each output may be null if it is not wanted. The lengths are not copied: the pointer leads into
// the dash of the level that supplied it and holds only while that dash is unchanged. A dash with
// no lengths still counts as set and hides the one of a relative.
void CXPLDrawParam::GetDashPattern(double* offset, const double** lengths, int32_t* count, bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.Dash.has_value(); });
    const __XPL_DASH& dash = level != nullptr ? *level->Dash : EmptyDash();
    if (offset != nullptr)
        *offset = dash.Offset;
    // An empty list is reported as null, since data() of an empty vector need not be null.
    if (lengths != nullptr)
        *lengths = dash.Lengths.empty() ? nullptr : dash.Lengths.data();
    if (count != nullptr)
        *count = dash.Count();
}

int32_t CXPLDrawParam::GetCap(bool thisLevel)
{
    const CXPLDrawParam* level = FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.Cap.has_value(); });
    return level != nullptr ? *level->Cap : kXPLCapButt;
}

double CXPLDrawParam::GetMiterLimit(bool thisLevel)
{
    const CXPLDrawParam* level =
        FindLevel(this, thisLevel, [](const CXPLDrawParam& p) { return p.MiterLimit.has_value(); });
    // 10.0 stands in when no level of the search has a miter limit.
    return level != nullptr ? *level->MiterLimit : 10.0;
}

// Null means that no level has a fill colour; GetFillColor wraps this for callers that need a
// colour in every case. The pointer leads into the unit that supplied it, which may be a relative.
const __DK_COLOR* CXPLDrawParam::FindFillColor() const
{
    const CXPLDrawParam* level = FindLevel(this, false, [](const CXPLDrawParam& p) { return p.HasFillColor; });
    return level != nullptr ? &level->FillColor : nullptr;
}

const __DK_COLOR* CXPLDrawParam::FindStrokeColor() const
{
    const CXPLDrawParam* level = FindLevel(this, false, [](const CXPLDrawParam& p) { return p.HasStrokeColor; });
    return level != nullptr ? &level->StrokeColor : nullptr;
}

const __XPL_DASH* CXPLDrawParam::FindDash() const
{
    const CXPLDrawParam* level = FindLevel(this, false, [](const CXPLDrawParam& p) { return p.Dash.has_value(); });
    return level != nullptr ? &*level->Dash : nullptr;
}

const __DK_COLOR* CXPLDrawParam::GetFillColor() const
{
    const __DK_COLOR* color = FindFillColor();
    return color != nullptr ? color : &DefaultColor();
}

const __DK_COLOR* CXPLDrawParam::GetStrokeColor() const
{
    const __DK_COLOR* color = FindStrokeColor();
    return color != nullptr ? color : &DefaultColor();
}

const __XPL_DASH* CXPLDrawParam::GetDash() const
{
    const __XPL_DASH* dash = FindDash();
    return dash != nullptr ? dash : &EmptyDash();
}

const __DK_COLOR& CXPLDrawParam::DefaultColor()
{
    // A static object, so the pointers handed out by GetFillColor and GetStrokeColor stay valid
    // after the call.
    static const __DK_COLOR kDefault;
    return kDefault;
}

const __XPL_DASH& CXPLDrawParam::EmptyDash()
{
    static const __XPL_DASH kEmpty;
    return kEmpty;
}

void CXPLDrawParam::SetFillColor(const __DK_COLOR& color)
{
    DKColorAssign(FillColor, color);
    // The getters go by this flag and not by the colour, so without it the new colour would be
    // ignored and the search would move on to the relative.
    HasFillColor = true;
}

void CXPLDrawParam::SetStrokeColor(const __DK_COLOR& color)
{
    DKColorAssign(StrokeColor, color);
    HasStrokeColor = true;
}

void CXPLDrawParam::SetJoin(int32_t join)
{
    Join = ClampLineCode(join);
}

void CXPLDrawParam::SetCap(int32_t cap)
{
    Cap = ClampLineCode(cap);
}

// Pointer and ID change together, because lookups follow Relative while WriteXML writes
// RelativeID. No loop check happens here; the editor's SetRelative makes it beforehand.
void CXPLDrawParam::SetRelative(CXPLDrawParam* relative)
{
    Relative = relative;
    RelativeID = relative != nullptr ? relative->ID : 0;
}

// Tells whether making `candidate` the relative would close a loop. If unit 3 already has 5 as its
// relative, asking 5 about 3 visits 3, then meets 5 itself and answers true. Units also match by a
// non-zero ID, so a different object with the same ID counts as this one. A null candidate gives
// false.
bool CXPLDrawParam::ChainHolds(const CXPLDrawParam* candidate) const
{
    std::set<const CXPLDrawParam*> seen;
    for (const CXPLDrawParam* level = candidate; level != nullptr; level = level->Relative) {
        if (level == this || (ID != 0 && level->ID == ID))
            return true;
        if (!seen.insert(level).second)
            return true;  // a loop that does not pass this unit
    }
    return false;
}

int CXPLDrawParam::ResolveResources(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 1;
    AddToCollection(collection);
    return 0;
}

int CXPLDrawParam::BindReferences(CXPLSingleResource* resource)
{
    if (resource == nullptr)
        return 1;
    if (RelativeID != 0) {
        Relative = static_cast<CXPLDrawParam*>(resource->FindUnit(RelativeID, kXPLUnitDrawParam));
        if (Relative != nullptr) {
            // Drops the link if an ID repeats along the chain. Say 7 and 9 refer to each other: 7
            // binds first, while 9 has no pointer yet, and keeps its link. When 9 then binds to 7,
            // the walk meets 7 and then 9 again, so the link of 9 is cut and the chain ends there.
            std::set<int64_t> seen{ID};
            for (const CXPLDrawParam* level = Relative; level != nullptr; level = level->Relative) {
                if (!seen.insert(level->ID).second) {
                    Relative = nullptr;
                    break;
                }
            }
        }
    }
    // Must come before the waiting colours below, which are resolved against this colour space.
    if (ColorSpaceID.has_value() && *ColorSpaceID != 0)
        ColorSpace = static_cast<CXPLColorSpace*>(resource->FindUnit(*ColorSpaceID, kXPLUnitColorSpace));
    if (PendingFill != nullptr) {
        CXPLColorSpace::ResolveColor(PendingFill.get(), FillColor, ColorSpace);
        HasFillColor = true;
        // Released once resolved, so a second call does not overwrite a colour that was set in the
        // meantime.
        PendingFill.reset();
    }
    if (PendingStroke != nullptr) {
        CXPLColorSpace::ResolveColor(PendingStroke.get(), StrokeColor, ColorSpace);
        HasStrokeColor = true;
        PendingStroke.reset();
    }
    return 0;
}

// ---- CXPLDrawParamEditor ---------------------------------------------------------

void* CXPLDrawParamEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDDrawParam: {
        CXPLDrawParam* drawParam = GetDrawParam();
        return drawParam != nullptr ? static_cast<IXEKDrawParam*>(drawParam) : nullptr;
    }
    case kXEKIIDBaseUnitEditor:
        return static_cast<IXEKBaseUnitEditor*>(this);
    case kXEKIIDDrawParamEditor:
        return static_cast<IXEKDrawParamEditor*>(this);
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

// Translates the IDs this unit refers to through the context's table, if it has one; IDs of 0 or
// below are left alone. Only the IDs change, while the bound pointers stay as they are.
void CXPLDrawParamEditor::AttachContext(CXPLDocContext& context)
{
    CXPLDrawParam* drawParam = GetDrawParam();
    if (context.UnitIDs != nullptr) {
        if (drawParam->RelativeID > 0)
            drawParam->RelativeID = context.UnitIDs->Lookup(drawParam->RelativeID);
        if (drawParam->ColorSpaceID.has_value() && *drawParam->ColorSpaceID > 0)
            drawParam->ColorSpaceID = context.UnitIDs->Lookup(*drawParam->ColorSpaceID);
    }
    CXPLBaseUnitEditor::AttachContext(context);
}

// Writes into an element that the caller has already opened, so the ID and Relative attributes
// must come before the first child element. Only values set on this unit are written; inherited
// ones are left to the Relative reference. The first failing write ends the method with a code for
// that step.
int CXPLDrawParamEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLDrawParam* p = GetDrawParam();
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLDrawParamWriteID);
    if (p->RelativeID > 0 && XPLWriteLongAttribute(writer, L"Relative", p->RelativeID) != 0)
        return kXPLDrawParamWriteRelative;
    if (p->ColorSpaceID.has_value() &&
        XPLWriteElementWith(writer, L"ColorSpace", [&] { return writer->WriteLong(*p->ColorSpaceID); }) != 0)
        return kXPLDrawParamWriteColorSpace;
    if (p->HasFillColor) {
        rc = WriteColor(writer, L"FillColor", p->FillColor, p->ColorSpace, kXPLDrawParamWriteFillStart,
                        kXPLDrawParamWriteFillValue, kXPLDrawParamWriteFillEnd);
        if (rc != 0)
            return rc;
    }
    if (p->HasStrokeColor) {
        rc = WriteColor(writer, L"StrokeColor", p->StrokeColor, p->ColorSpace, kXPLDrawParamWriteStrokeStart,
                        kXPLDrawParamWriteStrokeValue, kXPLDrawParamWriteStrokeEnd);
        if (rc != 0)
            return rc;
    }
    if (p->Width.has_value()) {
        // A negative width is written as 0, so -2 appears as 0, while the stored value stays -2.
        const double width = *p->Width < 0 ? 0.0 : *p->Width;
        if (XPLWriteElementWith(writer, L"Width", [&] { return writer->WriteDouble(width); }) != 0)
            return kXPLDrawParamWriteWidth;
    }
    if (p->Join.has_value()) {
        rc = WriteLineCode(writer, L"Join", *p->Join, kXPLDrawParamWriteJoinBevel, kXPLDrawParamWriteJoinRound,
                           kXPLDrawParamWriteJoin);
        if (rc != 0)
            return rc;
    }
    if (p->Dash.has_value()) {
        CUnicodeString text;
        NumberArrayToText(p->Dash->Lengths.data(), p->Dash->Count(), text, p->Dash->Offset);
        if (XPLWriteTextElement(writer, L"Dash", text, kXPLDrawParamWriteDash) != 0)
            return kXPLDrawParamWriteDash;
    }
    if (p->Cap.has_value()) {
        rc = WriteLineCode(writer, L"Cap", *p->Cap, kXPLDrawParamWriteCapSquare, kXPLDrawParamWriteCapRound,
                           kXPLDrawParamWriteCap);
        if (rc != 0)
            return rc;
    }
    // Left out for versions below 258 and, unlike the width, not clamped: a limit of 0 or less is
    // simply not written.
    if (version >= kVersionWithMiterLimit && p->MiterLimit.has_value() && *p->MiterLimit > 0 &&
        XPLWriteElementWith(writer, L"MiterLimit", [&] { return writer->WriteDouble(*p->MiterLimit); }) != 0)
        return kXPLDrawParamWriteMiterLimit;
    return 0;
}

int CXPLDrawParamEditor::SetRelative(IXEKDrawParam* relative)
{
    CXPLDrawParam* drawParam = GetDrawParam();
    // An object that implements the interface but is no CXPLDrawParam gives null here and is
    // refused with 5, as is one whose chain leads back to this unit. A null `relative` passes and
    // clears the link.
    auto* target = dynamic_cast<CXPLDrawParam*>(relative);
    if (relative != nullptr && (target == nullptr || drawParam->ChainHolds(target)))
        return 5;
    drawParam->SetRelative(target);
    return NotifyChanged();
}

int CXPLDrawParamEditor::SetFillColor(const DKColorValue* value)
{
    if (value == nullptr)
        return 5;
    __DK_COLOR color;
    // Converted into a local colour first, so the unit changes only after the conversion.
    DKColorFromValue(*value, color);
    GetDrawParam()->SetFillColor(color);
    return NotifyChanged();
}

int CXPLDrawParamEditor::SetStrokeColor(const DKColorValue* value)
{
    if (value == nullptr)
        return 5;
    __DK_COLOR color;
    DKColorFromValue(*value, color);
    GetDrawParam()->SetStrokeColor(color);
    return NotifyChanged();
}

int CXPLDrawParamEditor::SetWidth(double width)
{
    GetDrawParam()->SetWidth(width);
    return NotifyChanged();
}

int CXPLDrawParamEditor::SetJoin(int32_t join)
{
    // The unit clamps the code, so an unknown join is stored as 0 and not reported as an error.
    GetDrawParam()->SetJoin(join);
    return NotifyChanged();
}

int CXPLDrawParamEditor::SetDash(const double* lengths, int32_t count, double offset)
{
    // A null array is accepted when the count is 0, which hands the unit a dash without lengths.
    if (count < 0 || (count > 0 && lengths == nullptr))
        return 5;
    __XPL_DASH dash;
    dash.Offset = offset;
    dash.Lengths.assign(lengths, lengths + count);
    GetDrawParam()->SetDash(dash);
    return NotifyChanged();
}

int CXPLDrawParamEditor::SetCap(int32_t cap)
{
    GetDrawParam()->SetCap(cap);
    return NotifyChanged();
}

int CXPLDrawParamEditor::SetMiterLimit(double limit)
{
    // Any limit is accepted here; WriteXML decides whether it is written.
    GetDrawParam()->SetMiterLimit(limit);
    return NotifyChanged();
}
