// The path unit of pages: a graphic unit whose outline is given by segment
// records (or by the compact text of its abbreviated data) and that is
// filled, stroked or both. On first use the source form is compiled, once,
// into a command array and a coordinate array; from then on the path is
// only those arrays, from which it is measured, drawn, hit-tested and
// handed to clips and action regions as an output path.
#pragma once

#include "drux/pages/XEKPath.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPathData.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class IDKOutputPath;
struct XMLSAXValue;

// Results of the path's checks, logged as warnings with the path's ID.
enum : int {
    kXPLPathNoData = 1060,        // no segment at all
    kXPLPathNoStart = 1061,       // the first segment starts no figure
    kXPLPathBadAbbreviated = 1062,
    kXPLPathBadRect = 1063,       // a rectangle without positive width and height
    kXPLPathBadRadius = 1064,     // an ellipse without positive radius
    kXPLPathBadEccentricity = 1065,  // logged only: the ellipse becomes a circle
};

// Result codes of the path's call sites.
enum : int {
    kXPLPathStartNotFirst = 21090697,
    kXPLPathBuildFailed = 21091024,
    kXPLPathResolveBuild = 21091033,
    kXPLPathResolveUnit = 21091034,
    kXPLPathParseNotCommand = 21091230,
    kXPLPathParseNoOperand = 21091262,
};

// The operand count of each command code (0 for codes outside 1 to 9).
int32_t XPLPathOperandCount(int32_t code);

class CXPLPath : public CXPLGraphicUnit, public IXEKPath {
public:
    // A byte string held by a path: the abbreviated data, whose commands and
    // numbers are all ASCII. Null while there is none.
    class AnsiString {
    public:
        AnsiString() = default;
        AnsiString(const AnsiString&) = delete;
        AnsiString& operator=(const AnsiString&) = delete;
        ~AnsiString() { delete[] Text; }

        // Frees the string, then keeps the low 8 bits of each character of
        // a non-empty text; an empty or missing text leaves none.
        void Assign(const wchar_t* text);
        bool IsEmpty() const { return Text == nullptr || Text[0] == 0; }

        char* Text = nullptr;  // owned, zero-terminated
    };

    CXPLPath() = default;
    // Frees the abbreviated data and every segment record.
    ~CXPLPath() override;

    int32_t GetUnitKind() const override { return kXPLUnitPath; }
    // 63 IXEKPath, 52 IXEKGraphicUnit, then the graphic unit's answers.
    void* QueryInterface(int32_t identifier) override;
    // The path's editor (CXPLPathEditor), made once the owner chain grants
    // editing.
    CXPLEditorObject* GetEditor() override;

    // ---- Geometry and drawing (each builds the path first) -----------------
    // The control-point box of the commands (an arc adds its whole
    // ellipse), widened by half the drawing parameter's line width; false,
    // with the box untouched, for a path without commands.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    // Filled (or neither filled nor stroked): whether the outline contains
    // the point. Stroked: whether the stroke of width + 1 (2 without a
    // drawing parameter) does. False without an output system.
    bool HitTest(double x, double y, ICPKOutputSystem* output, const CXPLDrawParam* drawParam) override;
    // Fills (when filled and a fill colour is found), then strokes (when
    // stroked and a stroke colour is found), with the unit's alpha and the
    // line width scaled by the matrix's horizontal scale. Without a drawing
    // parameter both colours are opaque black.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;
    // Appends the figures to the output path, every point mapped by the
    // matrix, and sets the fill mode from Rule: 0, or 1 without a path or
    // without commands.
    int BuildOutputPath(IDKOutputPath* path, const __DK_MATRIX& ctm);

    // ---- IXEKPath -------------------------------------------------------------
    bool GetFill() override { return Fill; }
    bool GetStroke() override { return Stroke; }
    DK_FILLRULE_TYPE GetFillRule() override { return Rule; }
    // The attribute setters of animations and Set operations.
    void SetStrokeFlag(bool stroke) { Stroke = stroke; }
    void SetFillFlag(bool fill) { Fill = fill; }
    void SetFillRule(DK_FILLRULE_TYPE rule) { Rule = rule; }
    uint32_t GetSegmentCount() override { return static_cast<uint32_t>(Commands.size()); }
    int GetSegment(int32_t index, XPLPathSegment* segment) override;
    // Every command into an array of GetSegmentCount records: 5 for null.
    int GetSegments(XPLPathSegment* segments);

    // ---- Building ---------------------------------------------------------------
    // Builds the arrays once from the abbreviated text or the segment
    // records. The path counts as built before the build runs, so a failed
    // build is neither retried nor logged twice and keeps what it compiled
    // before the failure. 0, or 1060, 1061 or 1062 (each logged).
    int EnsureBuilt();
    // Parses the abbreviated text into the arrays: 0, 1061 for a text that
    // does not begin with S, R or E, or the code of the first failure.
    int ParseAbbreviatedData();
    // A path made by an editor: built at once, filled by the add operations.
    void InitNewPath() { Built = true; }
    bool IsBuilt() const { return Built; }
    // Drops the source forms, keeps the text's low 8 bits and builds the
    // path: the build's result.
    int SetAbbreviatedData(const wchar_t* text);
    // Empties both arrays; 0.
    int Clear();
    // The end of a "Path" element of a resource part: abbreviated text wins
    // over segments; a path with text is built on first use unless the
    // document is being rewritten into another package, any other path is
    // built now; then the unit joins the collection. 5 without a collection.
    int ResolveResources(CXPLBaseUnitCollection* collection);

    // ---- Add operations (each builds first and returns its failure) ----------
    // A start (a current point) directly after another replaces its point.
    int AddStart(double x, double y);
    int AddCurrent(double x, double y);
    int AddLine(double x, double y);
    int AddQuadraticBezier(double x1, double y1, double x2, double y2);
    int AddCubicBezier(double x1, double y1, double x2, double y2, double x3, double y3);
    int AddArc(bool large, bool sweep, double rx, double ry, double angle, double x, double y);
    // Closes only after a line, curve or arc; 0 in every case.
    int AddClose(bool close);
    // 1063 (logged) unless width and height are above 0.
    int AddRect(double x, double y, double width, double height);
    // 1064 (logged) unless the radius is above 0; an eccentricity outside 0
    // to 1 is logged as 1065 and taken as 0.
    int AddEllipse(double cx, double cy, double radius, double eccentricity, double angle);
    // Sets the point of the first command, a start (appended on an empty
    // path); 21090697 when the path begins otherwise.
    int SetStartPoint(double x, double y);

    // The point where an ellipse figure starts: the centre plus the radius
    // in the direction of the angle (degrees, taken modulo 360).
    static __DK_POS EllipseStartPoint(double cx, double cy, double radius, double angle);
    // The current point after a command: its first two operands for a start,
    // current point, line, arc or rectangle; the curve's end; an ellipse's
    // start point; unchanged by a close.
    static __DK_POS NextCurrentPoint(int32_t code, const double* operands, const __DK_POS& current);

    // The end of the path's data (the end hook of an action's area). Data
    // given as abbreviated text replaces the segments, which are dropped; an
    // empty abbreviated text is dropped. Otherwise the segments are checked
    // and kept in document order: without any, warning 1060 and 1060; when
    // the first is neither a start, a rectangle nor an ellipse, warning
    // 1061 and 1061. Else 0.
    int CompleteData();

    bool Fill = false;   // the interior is painted
    bool Stroke = true;  // the outline is drawn
    DK_FILLRULE_TYPE Rule = DK_FILLRULE_TYPE(1);  // 1 non-zero winding, 2 even-odd
    AnsiString* AbbreviatedData = nullptr;  // owned
    std::vector<CXPLPathData*>* Data = nullptr;  // owned, with the segment records
    bool Built = false;
    std::vector<uint8_t> Commands;     // command codes 1 to 9
    std::vector<double> Coordinates;   // every command's operands, in order

private:
    void LogWarning(int code);
    // Appends a command with its operands.
    void Append(int32_t code, std::initializer_list<double> operands);
    // Replaces the operands of the last command.
    void ReplaceLast(std::initializer_list<double> operands);
    // A start or current point: replaces the point of a last command of the
    // same code, else appends.
    int AddPoint(int32_t code, double x, double y);
    // Frees the abbreviated data and the segment records.
    void ReleaseSource();
};

// The text form of abbreviated data: the low 8 bits of each character.
int XPLConvertText(CXPLPath::AnsiString* target, const XMLSAXValue& value);
