// The editors of the shading units: the shared base, which moves a shading
// into another document, inserts and removes colour stops and writes the
// parts every kind shares, and the editors of the axial, radial and
// triangle shadings with their setters and the writing of their elements
// ("AxialShd", "RadialShd", "TriShd"; the caller opens and closes the
// element). Every setter ends with the change notice, so that a save
// writes what it changed.
#pragma once

#include "drux/pages/XEKShading.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLTriShd.h"

#include <cstdint>

// Result codes of the editors' call sites.
enum : int {
    kXPLShadingEditRemoveIndex = 21370106,
    kXPLShadingWriteNullStop = 21370123,
    kXPLShadingWriteStopStart = 21370124,
    kXPLShadingWriteStopPosition = 21370129,
    kXPLShadingWriteStopColor = 21370131,
    kXPLShadingWriteStopValue = 21370133,
    kXPLShadingWriteStopColorEnd = 21370134,
    kXPLShadingWriteStopEnd = 21370136,
    kXPLShadingWriteCommonElements = 21370151,
    kXPLShadingWriteColorSpace = 21370155,
    kXPLShadingWriteFunction = 21370160,
    kXPLAxialWriteCommon = 21370210,
    kXPLAxialWriteRepeat = 21370217,
    kXPLAxialWriteRepeatUnit = 21370219,
    kXPLAxialWriteReflect = 21370222,
    kXPLAxialWriteReflectUnit = 21370224,
    kXPLAxialWriteExtend = 21370232,
    kXPLAxialWriteStartPoint = 21370234,
    kXPLAxialWriteEndPoint = 21370235,
    kXPLAxialWriteElements = 21370237,
    kXPLAxialWriteStartColor = 21370239,
    kXPLAxialWriteStartValue = 21370242,
    kXPLAxialWriteStartEnd = 21370244,
    kXPLAxialWriteEndColor = 21370246,
    kXPLAxialWriteEndValue = 21370249,
    kXPLAxialWriteEndEnd = 21370251,
    kXPLAxialWriteStops = 21370255,
    kXPLRadialEditCenter = 21370274,
    kXPLRadialEditRadius = 21370284,
    kXPLRadialEditExtend = 21370294,
    kXPLRadialEditColor = 21370313,
    kXPLRadialWriteCommon = 21370336,
    kXPLRadialWriteRepeat = 21370344,
    kXPLRadialWriteRepeatUnit = 21370346,
    kXPLRadialWriteReflect = 21370349,
    kXPLRadialWriteReflectUnit = 21370351,
    kXPLRadialWriteEccentricity = 21370360,
    kXPLRadialWriteAngle = 21370364,
    kXPLRadialWriteElements = 21370366,
    kXPLRadialWriteEllipseCount = 21370369,
    kXPLRadialWriteEllipseStart = 21370376,
    kXPLRadialWriteCenter = 21370378,
    kXPLRadialWriteRadius = 21370379,
    kXPLRadialWriteExtend = 21370382,
    kXPLRadialWriteColor = 21370384,
    kXPLRadialWriteValue = 21370386,
    kXPLRadialWriteColorEnd = 21370387,
    kXPLRadialWriteEllipseEnd = 21370389,
    kXPLRadialWriteStops = 21370394,
    kXPLTriEditColor = 21370413,
    kXPLTriEditPosition = 21370422,
    kXPLTriWriteCommon = 21370436,
    kXPLTriWriteElements = 21370438,
    kXPLTriWritePointCount = 21370440,
    kXPLTriWriteNullPoint = 21370447,
    kXPLTriWritePointStart = 21370448,
    kXPLTriWritePos = 21370450,
    kXPLTriWriteColor = 21370451,
    kXPLTriWriteValue = 21370454,
    kXPLTriWriteColorEnd = 21370456,
    kXPLTriWritePointEnd = 21370458,
};

// The first format version whose shadings carry colour stops.
constexpr int32_t kXPLShadingStopsVersion = 259;

class CXPLShadingEditor : public CXPLGraphicUnitEditor, public IXEKShadingEditor {
public:
    explicit CXPLShadingEditor(CXPLShading* shading) : CXPLGraphicUnitEditor(shading) {}

    CXPLShading* GetShading() const { return static_cast<CXPLShading*>(Object); }

    // 164 this face, 79 the shading's IXEKShading, then the graphic unit
    // editor's answers.
    void* QueryInterface(int32_t identifier) override;
    // The colour space and function IDs go through the target's remap
    // table, then the unit attaches.
    void AttachContext(CXPLDocContext& context) override;

    // A new stop with the colour at the index (appended when the index is
    // negative or beyond the count), its position kept between those of
    // the stops before and after it. Sends the change notice; 0.
    int InsertSamplePoint(const DKColorValue& color, int32_t index, double position);
    // Every stop (nothing without a list), or the one at the index
    // (21370106 out of range). Sends the change notice; 0.
    int RemoveSamplePoints(bool removeAll, int32_t index);

    // The graphic unit's common elements (a generic failure 21370151),
    // "ColorSpace" always (0 without one; 21370155) and, except for subset
    // 1, "Function" when the shading names one (21370160).
    int WriteCommonElements(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // One "SamplePoint" per stop with its "Position" (five decimals) and
    // its "Color" in the bound colour space.
    int WriteSamplePoints(IEosXMLSAXWriter* writer);

protected:
    // "MapType" (Repeat or Reflect) and, with a positive unit, "MapUnit";
    // Direct writes neither. The codes are those of the kind.
    int WriteMapType(IEosXMLSAXWriter* writer, int32_t mapType, double mapUnit, const int codes[4]);
    // <name Value="..."/> in the bound colour space.
    int WriteColorElement(IEosXMLSAXWriter* writer, const wchar_t* name, const __DK_COLOR& color,
                          const int codes[3]);
};

class CXPLAxialShdEditor : public CXPLShadingEditor, public IXEKAxialShdEditor {
public:
    explicit CXPLAxialShdEditor(CXPLAxialShd* shading) : CXPLShadingEditor(shading) {}

    CXPLAxialShd* GetAxial() const { return static_cast<CXPLAxialShd*>(Object); }

    // 111 this face, 23 the shading's IXEKAxialShd, then the base's.
    void* QueryInterface(int32_t identifier) override;
    // The common attributes, the map type and unit, "Extend" (1 to 3),
    // "StartPoint", "EndPoint", the common elements, "StartColor",
    // "EndColor" and, from version 259, the stops.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKAxialShdEditor -----------------------------------------------------
    int SetMapType(int32_t mapType) override;
    int SetMapUnit(double mapUnit) override;
    int SetExtend(int32_t extend) override;
    int SetStartPoint(const __DK_POS& point) override;
    int SetEndPoint(const __DK_POS& point) override;
    int SetStartColor(const DKColorValue& color) override;
    int SetEndColor(const DKColorValue& color) override;
    int InsertSamplePoint(const DKColorValue& color, int32_t index, double position) override
    {
        return CXPLShadingEditor::InsertSamplePoint(color, index, position);
    }
    int RemoveSamplePoint(bool removeAll, int32_t index) override { return RemoveSamplePoints(removeAll, index); }
};

class CXPLRadialShdEditor : public CXPLShadingEditor, public IXEKRadialShdEditor {
public:
    explicit CXPLRadialShdEditor(CXPLRadialShd* shading) : CXPLShadingEditor(shading) {}

    CXPLRadialShd* GetRadial() const { return static_cast<CXPLRadialShd*>(Object); }

    // 153 this face, 67 the shading's IXEKRadialShd, then the base's.
    void* QueryInterface(int32_t identifier) override;
    // The common attributes, the map type and unit, "Eccentricity" (above
    // 0, at most 1), "Angle" (from 1e-4), the common elements, the two
    // "Ellipse" elements (21370369 unless there are exactly two) and, from
    // version 259, the stops.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKRadialShdEditor ----------------------------------------------------
    int SetMapType(int32_t mapType) override;
    int SetMapUnit(double mapUnit) override;
    int SetEccentricity(double eccentricity) override;
    int SetAngle(double degrees) override;
    int SetEllipseCenter(uint32_t index, double x, double y) override;
    int SetEllipseRadius(uint32_t index, double radius) override;
    int SetEllipseExtend(uint32_t index, bool extend) override;
    int SetEllipseColor(uint32_t index, const DKColorValue& color) override;
    int InsertSamplePoint(const DKColorValue& color, int32_t index, double position) override
    {
        return CXPLShadingEditor::InsertSamplePoint(color, index, position);
    }
    int RemoveSamplePoint(bool removeAll, int32_t index) override { return RemoveSamplePoints(removeAll, index); }

private:
    // Recomputes the cached box, then sends the change notice.
    int BoundsChanged();
};

class CXPLTriShdEditor : public CXPLShadingEditor, public IXEKTriShdEditor {
public:
    explicit CXPLTriShdEditor(CXPLTriShd* shading) : CXPLShadingEditor(shading) {}

    CXPLTriShd* GetTriangle() const { return static_cast<CXPLTriShd*>(Object); }

    // 173 this face, 88 the shading's IXEKTriShd, then the base's.
    void* QueryInterface(int32_t identifier) override;
    // The common attributes, the common elements and the three "Point"
    // elements (21370440 unless there are exactly three).
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKTriShdEditor -------------------------------------------------------
    int SetVertexPosition(uint32_t index, double x, double y) override;
    int SetVertexColor(uint32_t index, const DKColorValue& color) override;
};
