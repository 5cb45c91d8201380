// The timing every time node shares, the motion node, and the value texts
// of the attribute nodes.
#include "drux/interactive/XPLAnimTimeNode.h"

#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPath.h"
#include "foundation/Geometry2D.h"
#include "foundation/TextForms.h"
#include "render/DKOutput.h"
#include "render/OutputSystemFactory.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <memory>
#include <numbers>

// 0 stands for "no reference", so callers can compare IDs without testing the pointer first.
int64_t XPLAnimRefID(const CXPLGraphicRef* reference)
{
    return reference != nullptr ? reference->ID : 0;
}

// ---- Timing ---------------------------------------------------------------------------------

int CXPLAnimTimeNode::InitTiming(CXPLAnimTimeNode* node, CXPLBaseAnimationOp* operation, const DK_CLOCKTIME* start)
{
    // Returns 0 on success and 1 when the operation cannot run. The node is written only after all
    // checks have passed, so a refused operation leaves it unchanged.
    if (node == nullptr || operation == nullptr)
        return 1;
    const DK_CLOCKTIME begin = operation->Begin;
    DK_CLOCKTIME duration{0, false};
    DK_CLOCKTIME end{0, true};
    if (!XPLIsClockTimeGiven(operation->Duration)) {
        if (!XPLIsClockTimeGiven(operation->End))
            return 1;
        // The duration is End itself, not End minus Begin.
        duration = operation->End;
        end = operation->End;
    } else {
        duration = operation->Duration;
        bool proposed = false;
        // Keeps the earliest of the proposed ends; an indefinite candidate never replaces a finite
        // one. With Begin 2, Duration 3 and RepeatCount 4 the count proposes 14, and an End of 10
        // then lowers it to 10. The proposed flag is needed because an indefinite end may be
        // either the initial value or a real proposal.
        auto propose = [&end, &proposed](const DK_CLOCKTIME& candidate) {
            proposed = true;
            if (end.indefinite) {
                end = candidate;
            } else if (!candidate.indefinite && candidate.value < end.value) {
                end = candidate;
            }
        };
        if (XPLIsClockTimeGiven(operation->RepeatDuration)) {
            if (begin.indefinite || operation->RepeatDuration.indefinite)
                propose({0, true});
            else
                propose({begin.value + operation->RepeatDuration.value, false});
        }
        if (XPLIsRepeatCountGiven(operation->RepeatCount)) {
            if (operation->RepeatCount.indefinite || duration.indefinite || begin.indefinite)
                propose({0, true});
            else
                propose({begin.value + operation->RepeatCount.count * duration.value, false});
        }
        if (XPLIsClockTimeGiven(operation->End))
            propose(operation->End);
        // A Duration alone starts no animation.
        if (!proposed)
            return 1;
    }
    if (begin.indefinite)
        return 1;
    // The negated comparison refuses an end equal to the begin and also refuses NaN. The duration
    // test below works the same way, which lets Progress divide by a finite Duration.
    if (!end.indefinite && !(end.value > begin.value))
        return 1;
    if (!duration.indefinite && !(duration.value > 0))
        return 1;
    const DK_CLOCKTIME t0 = start != nullptr ? *start : DK_CLOCKTIME{0, false};
    // Begin and End move by the start time, while Duration is a length and stays as it is. A null
    // start counts as 0, and an indefinite start makes both ends indefinite.
    node->Begin = t0.indefinite ? DK_CLOCKTIME{0, true} : DK_CLOCKTIME{begin.value + t0.value, false};
    node->End = end.indefinite || t0.indefinite ? DK_CLOCKTIME{0, true} : DK_CLOCKTIME{end.value + t0.value, false};
    node->Duration = duration;
    node->Freeze = operation->Fill == 1;
    node->Additive = operation->Additive == 1;
    node->Accumulate = operation->Accumulate == 1;
    return 0;
}

// Decides whether the node has an effect at this step and time, and puts the time to show in x. A
// node of a later step has none yet; one of an earlier step is past whatever the time is. A null
// time counts as 0.
bool CXPLAnimTimeNode::ActiveTime(uint32_t step, const DK_CLOCKTIME* time, DK_CLOCKTIME* x) const
{
    const DK_CLOCKTIME now = time != nullptr ? *time : DK_CLOCKTIME{0, false};
    if (Step > step)
        return false;
    bool past = Step < step;
    if (!past) {
        // An indefinite time passes this test. It is then returned as it is when End is
        // indefinite, and counts as past when End is finite.
        if (!now.indefinite && (Begin.indefinite || now.value < Begin.value))
            return false;
        if (End.indefinite) {
            *x = now;
            return true;
        }
        // The end itself still belongs to the active span: with End 14, time 14 is active and 14.1
        // is past.
        if (now.indefinite || now.value > End.value) {
            past = true;
        } else {
            *x = now;
            return true;
        }
    }
    // Once past, a frozen node keeps showing its End. If that End is indefinite, Progress refuses
    // it and nothing is shown.
    if (!Freeze)
        return false;
    *x = End;
    return true;
}

// Turns a time into the share of the simple duration that has passed. With Begin 2 and Duration 4,
// time 8 gives 1.5, which becomes 0.5 without Accumulate and stays 1.5 with it.
bool CXPLAnimTimeNode::Progress(const DK_CLOCKTIME& x, double* p) const
{
    if (x.indefinite || Begin.indefinite)
        return false;
    if (Duration.indefinite) {
        // No simple duration to measure progress by: the start is shown.
        *p = 0;
        return true;
    }
    double value = (x.value - Begin.value) / Duration.value;
    if (!(value >= 0))
        return false;
    if (value > 0 && !Accumulate) {
        value -= std::floor(value);
        // A whole number of repetitions means the end of the last one, not the start of the next.
        // Time 10 in the example gives 2, whose fraction 0 becomes 1, so a frozen node rests at
        // its end. The begin itself keeps 0.
        if (value == 0)
            value = 1;
    }
    *p = value;
    return true;
}

// ---- The motion node ------------------------------------------------------------------------

double CXPLMotionAnimTimeNode::FlattenScale(const CXPLDocContext* context)
{
    // The scale is the inverse of the document unit: 0.1 gives 10. A missing context or a unit
    // that is not positive also gives 10.
    const double unit = context != nullptr ? context->Unit : 0.1;
    return unit > 0 ? 1.0 / unit : 10.0;
}

// Converts flattened contours into one list of points with running lengths. Points (0,0), (3,4),
// (10,10), (10,12) with contours starting at 0 and 2 get segment lengths 0, 5, 0, 2 and running
// lengths 0, 5, 5, 7.
bool CXPLMotionAnimTimeNode::BuildPathPoints(CXPLMotionAnimTimeNode* node, const std::vector<__DK_POS>& points,
                                             const std::vector<uint32_t>& contourStarts)
{
    if (node == nullptr || points.empty() || contourStarts.empty() || contourStarts.front() != 0)
        return false;
    node->PathPoints.clear();
    double running = 0;
    for (size_t c = 0; c < contourStarts.size(); ++c) {
        const size_t from = contourStarts[c];
        const size_t to = c + 1 < contourStarts.size() ? contourStarts[c + 1] : points.size();
        // Empty contours and those reaching past the points are skipped, which keeps the indexing
        // below in range.
        if (to <= from || to > points.size())
            continue;
        for (size_t i = from; i < to; ++i) {
            MotionPathPoint point;
            point.x = points[i].x;
            point.y = points[i].y;
            // The first point of a contour has length 0, so the jump from the previous contour
            // takes up no part of the motion.
            point.SegmentLength = i == from ? 0 : PointDistance(points[i - 1], points[i]);
            running += point.SegmentLength;
            point.CumulativeLength = running;
            node->PathPoints.push_back(point);
        }
    }
    node->TotalLength = node->PathPoints.empty() ? 0 : node->PathPoints.back().CumulativeLength;
    return true;
}

// Prepares the node from a motion operation: timing first, then the path as measured points, then
// the target. Timing and points may already be written when a later step fails, so a false result
// means the node is not ready for Update.
bool CXPLMotionAnimTimeNode::Init(CXPLMotionAnimTimeNode* node, CXPLGraphicRef* reference,
                                  CXPLBaseAnimationOp* operation, const DK_CLOCKTIME* start)
{
    auto* motion = dynamic_cast<CXPLMotionAnimationOp*>(operation);
    if (node == nullptr || reference == nullptr || motion == nullptr)
        return false;
    if (InitTiming(node, operation, start) != 0)
        return false;
    const wchar_t* text = motion->Path.GetStringOrNull();
    if (text == nullptr)
        return false;
    CXPLPath path;
    path.Context = reference->Context;
    if (path.SetAbbreviatedData(text) != 0)
        return false;
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    if (output == nullptr)
        return false;
    IDKOutputPath* outline = output->CreatePath(nullptr);
    if (outline == nullptr)
        return false;
    std::vector<__DK_POS> points;
    std::vector<uint32_t> starts;
    // Flatten runs only if the path was built. Failure is kept in a flag instead of returning at
    // once, so that the outline is released on either outcome, while the output system that made
    // it still exists.
    const bool built = path.BuildOutputPath(outline, kDKIdentityMatrix) == 0 &&
                       outline->Flatten(&points, &starts, 1.0 / FlattenScale(reference->Context)) != 0;
    output->ReleaseObject(outline);
    if (!built || !BuildPathPoints(node, points, starts))
        return false;
    node->RotateType = static_cast<int32_t>(motion->RotateType);
    // The operation holds degrees, the node radians: 90 becomes about 1.571. Update can then use
    // it in place of the direction angle.
    node->RotateAngle = motion->RotateAngle * std::numbers::pi / 180;
    node->Target = reference;
    node->SavedCTM = *reference->GetCTM();
    return true;
}

// Moves the target to its place on the path for the given time: time to progress, progress to
// length, length to a point within a segment, then a new matrix. False means the target was left
// as it was.
bool CXPLMotionAnimTimeNode::Update(uint32_t step, const DK_CLOCKTIME* time)
{
    DK_CLOCKTIME x{0, false};
    double p = 0;
    if (Target == nullptr || !ActiveTime(step, time, &x) || !Progress(x, &p))
        return false;
    const double s = p * TotalLength;
    // Finds the first point whose running length reaches s. The search needs lengths that never
    // decrease, which BuildPathPoints provides. Where a contour ends and the next begins at the
    // same length, the end of the earlier one is taken.
    auto found = std::lower_bound(PathPoints.begin(), PathPoints.end(), s,
                                  [](const MotionPathPoint& point, double length) {
                                      return point.CumulativeLength < length;
                                  });
    if (found == PathPoints.end() || PathPoints.size() < 2)
        return false;
    // At length 0 the search stops at the first point, which has no predecessor. Moving to the
    // second gives a segment to measure on; the size test above guarantees that it exists.
    if (found == PathPoints.begin())
        ++found;
    const MotionPathPoint& here = *found;
    const MotionPathPoint& previous = *(found - 1);
    const double segment = here.SegmentLength;
    // A segment this short gives no usable direction and would make the division below unstable.
    if (std::fabs(segment) < 1e-4)
        return false;
    // The share of the segment that is covered: with a running length of 10, a segment of 4 and s
    // at 7, it is (7 - 6) / 4 = 0.25.
    const double f = (s - (here.CumulativeLength - segment)) / segment;
    const double px = previous.x + f * (here.x - previous.x);
    const double py = previous.y + f * (here.y - previous.y);
    double angle = RotateAngle;
    // Type 3 keeps the fixed RotateAngle. The other types turn the target along the segment and
    // ignore RotateAngle, type 2 adding half a turn to face backwards.
    if (RotateType != 3) {
        angle = VectorAngle(1, 0, here.x - previous.x, here.y - previous.y);
        if (RotateType == 2)
            angle += std::numbers::pi;
    }
    __DK_MATRIX move;
    ComposeDKMatrix(move, 1, angle, 0, 1, px, py);
    // Without Additive, the matrix read at the first move serves all later ones, so rotations do
    // not pile up from update to update. With Additive, the target's current matrix is read again
    // each time.
    if (Additive || !m_moved)
        SavedCTM = *Target->GetCTM();
    __DK_MATRIX linear = SavedCTM;
    // The old translation is dropped so that the target's earlier position is not added to the
    // point on the path; scale, rotation and skew are kept.
    linear.e = 0;
    linear.f = 0;
    __DK_MATRIX placed;
    MultiplyDKMatrix(move, linear, placed);
    Target->SetCTM(placed);
    m_moved = true;
    return true;
}

// Puts back the matrix in SavedCTM, once per move: a second call without an Update between them
// returns false. Clearing m_moved also makes the next Update read the target's matrix afresh.
bool CXPLMotionAnimTimeNode::Restore()
{
    if (Target == nullptr || !m_moved)
        return false;
    m_moved = false;
    Target->SetCTM(SavedCTM);
    return true;
}

// Drops the pointer when the unit with this ID is the target. Update and Restore test Target
// first, so both then return false without touching the unit.
void CXPLMotionAnimTimeNode::ForgetTarget(int64_t unitID)
{
    if (Target != nullptr && Target->ID == unitID) {
        Target = nullptr;
        m_moved = false;
    }
}

// ---- Value texts --------------------------------------------------------------------------

namespace {

// Compares without regard to case, using the locale's towlower. Both texts must end together, so
// "Row" does not match "RowAndColumn". Null text matches nothing.
bool AnimTextIs(const wchar_t* text, const wchar_t* word)
{
    if (text == nullptr)
        return false;
    for (; *text != 0 && *word != 0; ++text, ++word) {
        if (std::towlower(static_cast<wint_t>(*text)) != std::towlower(static_cast<wint_t>(*word)))
            return false;
    }
    return *text == 0 && *word == 0;
}

// The index of the word the text is among `words`, or -1.
int AnimWordIndex(const wchar_t* text, std::initializer_list<const wchar_t*> words)
{
    int index = 0;
    for (const wchar_t* word : words) {
        if (AnimTextIs(text, word))
            return index;
        ++index;
    }
    return -1;
}

}  // namespace

bool ParseReflectMethod(const wchar_t* text, DK_REFLECTMETHOD_TYPE* out)
{
    // The position in the list is the enum value, so the order of the words matters: "Column"
    // gives 2. Unknown text or a null out returns false and writes nothing.
    const int index = AnimWordIndex(text, {L"Normal", L"Row", L"Column", L"RowAndColumn"});
    if (index < 0 || out == nullptr)
        return false;
    *out = DK_REFLECTMETHOD_TYPE(index);
    return true;
}

// The overloads for numbers, bool and the directly cast enums return true for any text. Those
// using word lists return false for an unknown word and leave out unchanged.
bool XPLParseSetValue(const wchar_t* text, float& out)
{
    out = static_cast<float>(ParseDouble(text));
    return true;
}

bool XPLParseSetValue(const wchar_t* text, double& out)
{
    out = ParseDouble(text);
    return true;
}

bool XPLParseSetValue(const wchar_t* text, bool& out)
{
    out = ParseBool(text);
    return true;
}

bool XPLParseSetValue(const wchar_t* text, int32_t& out)
{
    out = ParseInt(text);
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_READ_DIRECT& out)
{
    // The text holds the enum's number itself, so it is cast without a word list.
    out = DK_READ_DIRECT(ParseInt(text));
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_CHAR_DIRECT& out)
{
    out = DK_CHAR_DIRECT(ParseInt(text));
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_SHADINGEXTEND_TYPE& out)
{
    out = DK_SHADINGEXTEND_TYPE(ParseInt(text));
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_LINEJOIN_TYPE& out)
{
    // "1" is the round join (internal 2), "2" the bevel join (internal 1).
    const int index = AnimWordIndex(text, {L"0", L"2", L"1"});
    if (index < 0)
        return false;
    out = DK_LINEJOIN_TYPE(index);
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_LINECAP_TYPE& out)
{
    // As with the joins, the text and internal numbers differ: "1" gives 2 and "2" gives 1.
    const int index = AnimWordIndex(text, {L"0", L"2", L"1"});
    if (index < 0)
        return false;
    out = DK_LINECAP_TYPE(index);
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_FILLRULE_TYPE& out)
{
    const int index = AnimWordIndex(text, {L"NonZero", L"Even-Odd"});
    if (index < 0)
        return false;
    // The fill rule values start at 1, so NonZero becomes 1 and Even-Odd 2.
    out = DK_FILLRULE_TYPE(index + 1);
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_SHADINGMAP_TYPE& out)
{
    // The order gives the values: Direct 0, Repeat 1, Reflect 2.
    const int index = AnimWordIndex(text, {L"Direct", L"Repeat", L"Reflect"});
    if (index < 0)
        return false;
    out = DK_SHADINGMAP_TYPE(index);
    return true;
}

bool XPLParseSetValue(const wchar_t* text, DK_REFLECTMETHOD_TYPE& out)
{
    return ParseReflectMethod(text, &out);
}

bool XPLParseSetValue(const wchar_t* text, __DK_POS& out)
{
    // The parser's null result is what signals failure here; the colour and dash overloads use the
    // same test.
    return ParseDKPos(text, &out) != nullptr;
}

bool XPLParseSetValue(const wchar_t* text, __DK_COLOR& out)
{
    return ParseDKColor(text, &out) != nullptr;
}

bool XPLParseSetValue(const wchar_t* text, __XPL_DASH& out)
{
    return __XPL_DASH::Parse(text, &out) != nullptr;
}

// Reads a float exactly as XPLParseSetValue does, and the double and position overloads below also
// match their counterparts. A change to one family's parsing must be repeated in the other to keep
// them alike.
bool XPLParseInterpolated(const wchar_t* text, float& out)
{
    out = static_cast<float>(ParseDouble(text));
    return true;
}

bool XPLParseInterpolated(const wchar_t* text, double& out)
{
    out = ParseDouble(text);
    return true;
}

bool XPLParseInterpolated(const wchar_t* text, __DK_POS& out)
{
    return ParseDKPos(text, &out) != nullptr;
}
