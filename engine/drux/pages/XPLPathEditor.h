// The editor of a path: it changes the fill, stroke and fill rule, empties
// the path and appends commands, and writes the path back as a "Path"
// element: as segment elements for documents below version 257, else as
// one "AbbreviatedData" text generated from the commands. The segment
// records' editors write the content of each segment element.
//
// Whatever the editor was given, what it writes reads back: a path whose
// first command starts no figure is written with a leading start at (0, 0),
// and rectangles and ellipses, which have no segment element below version
// 257, are written as their outlines (lines, or four cubic curves).
#pragma once

#include "drux/pages/XEKPath.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPathData.h"
#include "foundation/Geometry2D.h"

#include <cstdint>
#include <string>

class IEosXMLSAXWriter;

// Result codes of the path editor's call sites.
enum : int {
    kXPLPathEditLineWrite = 21100048,
    kXPLPathEditQuadraticPoint1 = 21100070,
    kXPLPathEditQuadraticPoint2 = 21100077,
    kXPLPathEditCubicMissing = 21100094,
    kXPLPathEditCubicPoint1 = 21100101,
    kXPLPathEditCubicPoint2 = 21100108,
    kXPLPathEditCubicPoint3 = 21100115,
    kXPLPathEditArcRefused = 21100131,
    kXPLPathEditArcEnd = 21100138,
    kXPLPathEditArcSizeText = 21100142,
    kXPLPathEditArcSize = 21100157,
    kXPLPathEditArcAngle = 21100161,
    kXPLPathEditArcLarge = 21100163,
    kXPLPathEditArcSweep = 21100165,
    kXPLPathEditStartWrite = 21100186,
    kXPLPathEditCurrentWrite = 21100207,
    kXPLPathEditCloseWrite = 21100224,
    kXPLPathEditRectWrite = 21100243,
    kXPLPathEditEllipseCenter = 21100261,
    kXPLPathEditEllipseRadius = 21100262,
    kXPLPathEditEllipseEccentricity = 21100265,
    kXPLPathEditEllipseAngle = 21100268,
    kXPLPathEditClear = 21100298,
    kXPLPathEditAddStart = 21100308,
    kXPLPathEditAddCurrent = 21100318,
    kXPLPathEditAddClose = 21100328,
    kXPLPathEditAddLine = 21100338,
    kXPLPathEditAddQuadratic = 21100348,
    kXPLPathEditAddCubic = 21100358,
    kXPLPathEditAddArc = 21100368,
    kXPLPathEditAddRect = 21100378,
    kXPLPathEditAddEllipse = 21100388,
    kXPLPathEditWriteBuild = 21100412,
    kXPLPathEditWriteCommon = 21100415,
    kXPLPathEditWriteStroke = 21100419,
    kXPLPathEditWriteFill = 21100424,
    kXPLPathEditWriteRule = 21100432,
    kXPLPathEditWriteElements = 21100439,
    kXPLPathEditWriteEmpty = 21100442,
    kXPLPathEditWriteGenerate = 21100448,
    kXPLPathEditWriteAbbreviated = 21100449,
    kXPLPathEditSegmentNoEditor = 21100512,
    kXPLPathEditSegmentStart = 21100513,
    kXPLPathEditSegmentContent = 21100514,
    kXPLPathEditSegmentEnd = 21100515,
    kXPLPathEditGenerateStream = 21100541,
    kXPLPathEditGenerateRead = 21100616,
};

// The kit's face of the path editor (identifier 149).
class IXEKPathEditor : public IXEKUnknown {
public:
    virtual int BeginUpdate() = 0;
    virtual int EndUpdate() = 0;
    virtual int SetFill(bool fill) = 0;
    virtual int SetStroke(bool stroke) = 0;
    virtual int SetFillRule(int32_t rule) = 0;
    virtual int Clear() = 0;
    virtual int AddStart(double x, double y) = 0;
    virtual int AddCurrent(double x, double y) = 0;
    virtual int AddClose(bool close) = 0;
    virtual int AddLine(double x, double y) = 0;
    virtual int AddQuadraticBezier(double x1, double y1, double x2, double y2) = 0;
    virtual int AddCubicBezier(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual int AddArc(bool large, bool sweep, double rx, double ry, double angle, double x, double y) = 0;
    virtual int AddRect(const __DK_BOX& box) = 0;
    virtual int AddEllipse(double cx, double cy, double radius, double eccentricity, double angle) = 0;
};

class CXPLPathEditor : public CXPLGraphicUnitEditor, public IXEKPathEditor {
public:
    explicit CXPLPathEditor(CXPLPath* path) : CXPLGraphicUnitEditor(path) {}

    CXPLPath* GetPath() const { return static_cast<CXPLPath*>(Object); }

    // 63 the path's IXEKPath, 138 IXEKGraphicUnitEditor, 149 this face;
    // others as the graphic unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The "Path" element's content for the subset and version.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // The abbreviated text of the path's commands: each command's letter
    // and operands (three decimals at most), separated by single blanks.
    // A path that does not begin with a start, a rectangle or an ellipse
    // gets "S 0 0" first, so that the text reads back.
    static std::wstring GenerateAbbreviatedData(const CXPLPath& path);

    // ---- IXEKPathEditor ---------------------------------------------------------
    // The bracket is a flag: the first EndUpdate closes it and sends one
    // geometry notice.
    int BeginUpdate() override;
    int EndUpdate() override;
    // Stored as given; the change notice only.
    int SetFill(bool fill) override;
    int SetStroke(bool stroke) override;
    int SetFillRule(int32_t rule) override;
    // The path's operations; a generic failure becomes the operation's own
    // code and sends no notice.
    int Clear() override;
    int AddStart(double x, double y) override;
    int AddCurrent(double x, double y) override;
    int AddClose(bool close) override;
    int AddLine(double x, double y) override;
    int AddQuadraticBezier(double x1, double y1, double x2, double y2) override;
    int AddCubicBezier(double x1, double y1, double x2, double y2, double x3, double y3) override;
    int AddArc(bool large, bool sweep, double rx, double ry, double angle, double x, double y) override;
    // The rectangle at the box's first corner with the absolute width and
    // height.
    int AddRect(const __DK_BOX& box) override;
    int AddEllipse(double cx, double cy, double radius, double eccentricity, double angle) override;

    bool UpdateOpen = false;

private:
    // The edit's ending: on success the geometry notice (unless the bracket
    // is open) and the change notice; a generic failure becomes `failed`.
    int FinishEdit(int rc, int failed);
    // One segment element for the record: its editor writes the content.
    int WriteSegment(IEosXMLSAXWriter* writer, CXPLPathData& record, uint32_t subset, int32_t version);
    // The segment elements of the commands, for versions below 257.
    int WriteSegments(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
};

// The base of the segment records' editors: each writes the content of its
// record's element into an element the caller opened.
class CXPLPathDataEditor : public CXPLEditorObject {
public:
    explicit CXPLPathDataEditor(CXPLPathData* record) : CXPLEditorObject(record) {}
    virtual int WriteContent(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) = 0;
};

// The editor of a segment record, made for its kind; null for a record of
// no known kind.
CXPLPathDataEditor* XPLMakePathDataEditor(CXPLPathData* record);
// The element name of a segment kind (1 to 9); null otherwise.
const wchar_t* XPLPathSegmentElement(int32_t kind);
