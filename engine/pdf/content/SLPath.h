// CSLPath, the path object of a PDF page: the segments of one path in user
// space with how it is painted (fill, stroke or both, and the fill rule) and
// whether it clips. Drawn, it is carried into device space and filled,
// stroked and set as clip through the output system, in that order.
#pragma once

#include "pdf/content/SLGraphics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSLShadingPattern;
class CSLTilingPattern;
class IDKOutputPath;
class IDKOutputPen;

class CSLPath : public ISLGraphics {
public:
    // Segment kinds (AddSegment).
    enum : int32_t {
        kMoveTo = 0,
        kLineTo = 1,
        kCurveTo = 2,
        kCurveFromCurrent = 3,  // v: the first control point is the current point
        kCurveToEnd = 4,        // y: the second control point is the end point
        kClose = 6,
    };
    // Painting operations.
    enum : int32_t {
        kPaintNone = 0,          // n
        kPaintFill = 1,          // f, F
        kPaintFillEvenOdd = 2,   // f*
        kPaintStroke = 3,        // S
        kPaintFillStroke = 4,    // B
        kPaintFillStrokeEvenOdd = 5,  // B*
        kPaintCloseStroke = 6,   // s
        kPaintCloseFillStroke = 7,    // b
        kPaintCloseFillStrokeEvenOdd = 8,  // b*
        kPaintClipOnly = 9,      // n after W or W*
    };
    // Clip rules.
    enum : int32_t { kClipNone = 0, kClipWinding = 1, kClipEvenOdd = 2 };

    struct Segment {
        int32_t kind;
        double value;  // 0 on a kind's marker
    };
    // The segments one path keeps. Glyph outlines have tens of segments and
    // the contours of detailed maps some thousands to tens of thousands; a
    // path of 262,144 segments takes at most 28 MiB (all curves) and fills
    // in a fraction of a second. Segments beyond it are dropped and the
    // path paints with those it kept.
    static constexpr int32_t kMaxSegments = 1 << 18;

    int32_t GetType() const override { return kSLGraphicsPath; }
    void Draw(const SLDrawContext& context, CSLState* state) override;
    // The bounds as left, bottom, right, top.
    void GetBBox(double box[4], CSLState* state) override;

    // Stores the kind's marker and its numbers (two for m and l, six for c,
    // four for v and y, none for h); numbers beyond the kind's are ignored.
    // False, storing nothing, once the path holds kMaxSegments segments.
    bool AddSegment(int32_t kind, double x1, double y1, double x2 = 0, double y2 = 0, double x3 = 0,
                    double y3 = 0);
    const std::vector<Segment>& GetSegments() const { return m_segments; }
    bool HasSegments() const { return !m_segments.empty(); }
    // True when count more segments fit within kMaxSegments.
    bool HasRoomFor(int32_t count) const { return m_segmentCount <= kMaxSegments - count; }
    int32_t GetSegmentCount() const { return m_segmentCount; }
    // True, with its box (least x, least y, greatest x, greatest y), when
    // the path is one axis-aligned rectangle as the re operator makes it.
    bool GetRectangle(double box[4]) const;
    // Makes the path the rectangle of the box as re makes it.
    void SetRectangle(const double box[4]);
    // Empties the path (segments, bounds, paint and clip) for reuse; the
    // segment storage is kept.
    void Reset();
    // Room for this many segment entries (a marker and its numbers each).
    void ReserveEntries(size_t entries) { m_segments.reserve(entries); }
    // The bytes the object and its segments take.
    size_t GetFootprint() const { return sizeof *this + m_segments.capacity() * sizeof(Segment); }
    // The integer bounds (left, bottom, right, top), each -1 while unset.
    const int32_t* GetIntBounds() const { return m_bounds; }

    // The number of coordinates a segment kind carries.
    static int32_t NumbersOf(int32_t kind);
    static bool Fills(int32_t paint);
    static bool Strokes(int32_t paint);
    static bool Closes(int32_t paint);
    // 1 non-zero winding, 0 even-odd, as the output system takes it.
    static int32_t FillRuleOf(int32_t paint);

    // A pen set up from the state for the device matrix m: width, miter
    // limit, join, caps, colour and dash. Dash arrays with a negative entry
    // or whose entries add up to 0 stroke solid.
    static void SetUpPen(IDKOutputPen* pen, const CSLState& state, const SLMatrix& m);
    // The device path of the segments under m; null when the output makes
    // none or a coordinate is not finite.
    IDKOutputPath* MakeDevicePath(IDPKOutputSystem* output, const SLMatrix& m) const;

    // The painting steps of a device path, which text objects share for
    // glyph outlines. rule is the output system's fill rule (1 non-zero
    // winding, 0 even-odd); m is the user-to-device matrix the path was
    // carried through. Each brackets its drawing with the state's blend
    // mode and draws nothing without an output system or a state.
    //
    // The state's fill colour with its fill alpha.
    static void FillSolid(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state);
    // The state's fill pattern: a tiling pattern's tile repeated, a shading
    // clipped to the path; nothing without a fill pattern.
    static void FillWithPattern(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state);
    // The tile the pattern rendered last, repeated over the path; nothing
    // while the pattern has no tile.
    static void FillWithTilingPattern(const SLDrawContext& context, IDKOutputPath* path, int32_t rule,
                                      CSLState* state, CSLTilingPattern* pattern);
    // The shading drawn with the path as clip, inside a saved device state,
    // with the stroke alpha when stroking (the path is a stroke's outline),
    // else the fill alpha.
    static void FillWithShading(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state,
                                CSLShadingPattern* pattern, bool stroking = false);
    // A pen set up from the state in the stroke colour.
    static void StrokeSolid(const SLDrawContext& context, IDKOutputPath* path, CSLState* state, const SLMatrix& m);
    // The outline a pen set up from the state strokes, painted with the
    // pattern's tile; nothing while the pattern has no tile.
    static void StrokeWithTilingPattern(const SLDrawContext& context, IDKOutputPath* path, CSLState* state,
                                        const SLMatrix& m, CSLTilingPattern* pattern);
    // The shading drawn with the stroke's outline (the path widened by the
    // state's line width in user space, at least one device pixel) as clip.
    static void StrokeWithShading(const SLDrawContext& context, IDKOutputPath* path, CSLState* state,
                                  const SLMatrix& m, CSLShadingPattern* pattern);
    // The fill of the state: its selected pattern, else the solid colour;
    // a pattern space without a pattern fills nothing.
    static void Fill(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state);
    // The stroke of the state: a tiling pattern's tile, a shading pattern
    // through the stroke's outline, else the solid colour; a pattern space without a
    // pattern strokes nothing.
    static void Stroke(const SLDrawContext& context, IDKOutputPath* path, CSLState* state, const SLMatrix& m);

    int32_t m_paint = kPaintNone;
    int32_t m_clip = kClipNone;

private:
    // Fills and strokes the device path as the paint asks, through the
    // state's soft mask; m is the CTM followed by the device matrix.
    void Paint(const SLDrawContext& context, CSLState* state, IDKOutputPath* path, const SLMatrix& m) const;

    void Widen(double x, double y);

    std::vector<Segment> m_segments;
    int32_t m_segmentCount = 0;
    int32_t m_bounds[4] = {-1, -1, -1, -1};
    bool m_hasBounds = false;
};
