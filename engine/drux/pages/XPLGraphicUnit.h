// The base of every graphic unit that a graphic reference places on a page
// (text, path, image, media, composite unit, shading, pattern, form control,
// table), and the base of their editors.
//
// A graphic unit is a resource unit with a name, an invisible flag, an
// alpha, optional actions, an optional annotation and a list of custom
// objects (application data), plus the bounding box last computed by its
// editor. Every unit is drawn through Render, which applies the document's
// view and print permission, hides watermarks and annotations as the
// output system asks, and keeps annotations that must not zoom or rotate
// upright and unscaled; the class's own Draw then draws its content.
//
// The output system is the render back end's ICPKOutputSystem. Its
// operations carry the back end's names; the page model's drawing code
// calls, for each operation it needs:
//   hidden-content flags            GetDisplayFlags / SetDisplayFlags
//   offscreen drawing               BeginLayer / EndLayer
//   repeating an image over an area FillImagePattern
//   axial and radial shadings       FillAxialShading / FillRadialShading
//   triangle shading                FillTriangleShading
//   stroke outline of a path        IDKOutputPath::Widen
//   axis-aligned rectangle rebuild  IDKOutputPath::SnapRectangle
//   region set to a rectangle       IDKOutputRegion::SetInfinite, then IntersectRect
//   start and end of a device       BeginDevice / EndDevice
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLActions;
class CXPLAnnotation;
class CXPLBaseUnitCollection;
class CXPLDrawParam;
class ICPKOutputSystem;
struct CXPLCustomObject;

// Result codes of the graphic-unit editors' call sites.
enum : int {
    kXPLGraphicShiftNoActionsEditor = 20700073,
    kXPLGraphicShiftActions = 20700074,
    kXPLGraphicRemoveNoActionsEditor = 20700085,
    kXPLGraphicRemoveActions = 20700086,
    kXPLGraphicWriteID = 20700266,
    kXPLGraphicWriteName = 20700270,
    kXPLGraphicWriteInvisible = 20700274,
    kXPLGraphicWriteAlpha = 20700278,
    kXPLGraphicWriteActionsStart = 20700291,
    kXPLGraphicWriteActions = 20700292,
    kXPLGraphicWriteActionsEnd = 20700293,
    kXPLGraphicWriteAnnotStart = 20700300,
    kXPLGraphicWriteAnnot = 20700301,
    kXPLGraphicWriteAnnotEnd = 20700302,
    kXPLGraphicWriteCustomStart = 20700311,
    kXPLGraphicWriteCustom = 20700312,
    kXPLGraphicWriteCustomEnd = 20700313,
};

// The custom object that marks a unit as a watermark.
extern const wchar_t kXPLWatermarkAppName[];        // "Orvel Maker"
extern const wchar_t kXPLWatermarkProperty[];       // "WaterMark"
extern const wchar_t kXPLWatermarkPropertyValue[];  // "OrvelWaterMark"

// Hidden-content flags of the output system that hide watermarks.
constexpr uintptr_t kXPLHideWatermarkOnScreen = 0x80;
constexpr uintptr_t kXPLHideWatermarkInPrint = 0x8000;

class CXPLGraphicUnit : public CXPLBaseUnit, public IXEKGraphicUnit {
public:
    CXPLGraphicUnit() = default;
    // Frees the name, the actions, the annotation and the custom objects.
    ~CXPLGraphicUnit() override;

    bool IsGraphic() const override { return true; }
    // 138 the editor's IXEKGraphicUnitEditor (made on demand; null when
    // editing is refused), 24 IXEKBaseUnit, then the base unit's answers.
    // Concrete classes answer 52 and their own identifiers first.
    void* QueryInterface(int32_t identifier) override;
    // Appends the part the annotation attaches, when there is one.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // ---- IXEKGraphicUnit --------------------------------------------------
    const wchar_t* GetName() override;
    bool IsInvisible() override { return Invisible; }
    float GetAlpha() override { return Alpha; }
    // The attribute setters of animations and Set operations.
    void SetAlpha(float alpha) { Alpha = alpha; }
    void SetInvisible(bool invisible) { Invisible = invisible; }
    const __DK_BOX* GetCachedBoundary() override { return &CachedBoundary; }
    CXPLActions* GetActions() override { return Actions; }
    int32_t FindCustomObject(const wchar_t* appName) override;
    int32_t FindNextCustomObject(const wchar_t* appName, int32_t after) override;
    uint32_t GetCustomObjectCount() override;
    const wchar_t* GetCustomObjectAppName(uint32_t index) override;
    const wchar_t* GetCustomObjectAppVersion(uint32_t index) override;
    const wchar_t* GetCustomObjectProperty(uint32_t index, const wchar_t* name) override;
    uint32_t GetCustomObjectPropertyCount(uint32_t index) override;
    int GetCustomObjectPropertyAt(uint32_t index, uint32_t propertyIndex, const wchar_t** name,
                                  const wchar_t** value) override;
    CXPLAnnotation* GetAnnotation() override { return Annotation; }

    // ---- What each class supplies -----------------------------------------
    // The unit's box in its own coordinates, widened for the stroke when a
    // drawing parameter is given; false when the unit has none.
    virtual bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) = 0;
    // Whether the point (unit coordinates) hits the unit: true here.
    virtual bool HitTest(double x, double y, ICPKOutputSystem* output, const CXPLDrawParam* drawParam)
    {
        return true;
    }
    virtual CXPLGraphicUnit* AsGraphicUnit() { return this; }
    // Draws the unit's own content; nothing here. Called through Render.
    virtual void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) {}

    // ---- Drawing ----------------------------------------------------------
    // The drawing entry of references and composite units: leaves the unit
    // out when the document refuses the view (print) permission, when the
    // output hides watermarks and the unit is one, or when its annotation
    // is hidden, not printable while printing, or of a type the output
    // hides; an annotation that must not zoom or rotate is drawn with the
    // view's scale and rotation undone. Never reports failure.
    void Render(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam);
    // Whether the rights of the unit's segment let a reader take what is
    // asked of it (kXPLUnitsViewable: the sight of it, the check Render
    // makes on screen; kXPLUnitsTextReadable: its text as well). True for
    // kXPLUnitsAll and in a book without password security.
    bool MayBeRead(int32_t what) const;
    bool IsWatermark() const;
    // True without an output system; false without an annotation; else
    // whether the output's hidden-content flags let its type show.
    bool IsAnnotationShown(ICPKOutputSystem* output) const;
    // With the annotation's no-zoom or no-rotate flag: out = m · ctm, where
    // m undoes the view's scale (no-zoom) and rotation (no-rotate). False,
    // and out untouched, when nothing needs undoing.
    bool AdjustForAnnotation(ICPKOutputSystem* output, const __DK_MATRIX& ctm, __DK_MATRIX* out) const;

    // The end of a unit's element inside a collection: registers the unit
    // there (a duplicate ID is logged as warning 1171 and left out).
    int ResolveResources(CXPLBaseUnitCollection* collection);

    __DK_BOX CachedBoundary{0, 0, 0, 0};
    CUnicodeString* Name = nullptr;   // owned; null when absent
    bool Invisible = false;
    float Alpha = 1.0f;
    CXPLActions* Actions = nullptr;         // owned; null when absent
    CXPLAnnotation* Annotation = nullptr;   // owned; null when absent
    std::vector<CXPLCustomObject*>* CustomObjects = nullptr;  // owned, with the objects

protected:
    CXPLCustomObject* CustomObjectAt(uint32_t index) const;
};

class CXPLGraphicUnitEditor : public CXPLBaseUnitEditor, public IXEKGraphicUnitEditor {
public:
    explicit CXPLGraphicUnitEditor(CXPLGraphicUnit* unit) : CXPLBaseUnitEditor(unit) {}

    CXPLGraphicUnit* GetGraphicUnit() const { return static_cast<CXPLGraphicUnit*>(Object); }

    // 138 this face, 112 IXEKBaseUnitEditor, 52 the unit's IXEKGraphicUnit,
    // 24 its IXEKBaseUnit; every other identifier goes to the unit.
    void* QueryInterface(int32_t identifier) override;
    // The annotation's editor and the actions move along, then the unit
    // takes a new ID from the target's remap table and its context.
    void AttachContext(CXPLDocContext& context) override;
    // Passed to the actions' editor: 0 without actions; 20700073 (20700085)
    // when their editor cannot be had, 20700074 (20700086) for its generic
    // failure.
    int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale) override;
    int RemoveGotoPages(uint32_t first, uint32_t last) override;

    // ---- IXEKGraphicUnitEditor ---------------------------------------------
    // Every operation that changes the unit ends with the change notice.
    int SetName(const wchar_t* name) override;
    int SetInvisible(bool invisible) override;
    int SetAlpha(float alpha) override;
    CXPLActions* GetOrCreateActions() override;
    void RemoveActions() override;
    // Need the unit's leave to edit its annotation (request 5, target 32).
    CXPLAnnotation* GetOrCreateAnnotation() override;
    void RemoveAnnotation() override;
    int SetCustomObjectAppVersion(uint32_t index, const wchar_t* appVersion) override;
    int32_t AddCustomObject(const wchar_t* appName, const wchar_t* appVersion) override;
    int RemoveCustomObject(uint32_t index) override;
    int SetCustomObjectProperty(uint32_t index, const wchar_t* name, const wchar_t* value) override;
    int RemoveCustomObjectProperty(uint32_t index, const wchar_t* name) override;

    // ---- Writing ----------------------------------------------------------
    // "ID", "Name" (when not empty), "Invisible" (only when set) and
    // "Alpha" (only when it is 0 or strictly between 0 and 1).
    int WriteCommonAttributes(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // "Annot" (8 when the annotation's editor cannot be had) and, for
    // subsets other than 1 from version 257, one "CustomObject" per custom
    // object. Actions present but without an editor give 8.
    int WriteCommonElements(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // Recomputes the unit's cached boundary (GetBoundary without a drawing
    // parameter); sends no notice. Editors call it after geometry changes.
    void UpdateCachedBoundary();
};
