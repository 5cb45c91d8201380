/*
 * Turns SVG attribute text into numbers, points and alignment flags. The path reader gathers the
 * numbers behind a command letter and runs the command only when the next letter or the end of the
 * text arrives. RunCommand then appends points to a PathState, whose current, control and start
 * points carry over from one command to the next and serve relative coordinates, smooth curves and
 * closes. The readers of point lists and of the aspect ratio work on their own and keep nothing
 * between calls.
 */
#include "epub/xhtml/SVGGeometry.h"

#include <cwchar>
#include <string>

#include "foundation/TextForms.h"

namespace {

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r';
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

bool IsLetter(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
}

// Filters what reaches ParseDouble: a run such as "-" or "." holds no digit and is dropped instead
// of becoming a number.
bool HasDigit(const std::wstring& text)
{
    for (wchar_t ch : text)
        if (IsDigit(ch))
            return true;
    return false;
}

// The state of the path reader between commands.
struct PathState {
    std::vector<EKPathPoint> points;
    double currentX = 0.0;
    double currentY = 0.0;
    double controlX = 0.0;
    double controlY = 0.0;
    double startX = 0.0;
    double startY = 0.0;

    void Add(int32_t type, double x, double y) { points.push_back(EKPathPoint{type, x, y}); }
    // Puts the control point on the current point, so that a smooth curve after a move or a line
    // mirrors it onto itself: with both at 10, 2 * 10 - 10 is 10 again.
    void MoveCurrent(double x, double y) { EndSegment(x, y, x, y); }
    // The last control point and the current point after a segment.
    void EndSegment(double cx, double cy, double x, double y)
    {
        controlX = cx;
        controlY = cy;
        currentX = x;
        currentY = y;
    }
};

// Each loop takes whole groups of numbers and updates the state after every group, so one letter
// can draw several segments. The loop bounds keep an incomplete last group from being read.
void RunCommand(PathState& s, wchar_t command, const std::vector<double>& n)
{
    const bool relative = command >= L'a' && command <= L'z';
    // Evaluated at each call, because the current point moves within a command: "l5 0 5 0" from
    // (10, 10) gives (15, 10) and then (20, 10).
    const auto dx = [&]() { return relative ? s.currentX : 0.0; };
    const auto dy = [&]() { return relative ? s.currentY : 0.0; };
    switch (command) {
    case L'M':
    case L'm':
        for (size_t i = 0; i + 1 < n.size(); i += 2) {
            const double x = n[i] + dx(), y = n[i + 1] + dy();
            // Only the first pair moves and sets the start of the figure; further pairs are lines,
            // so "M0 0 5 5" is a move to (0, 0) and a line to (5, 5).
            s.Add(i == 0 ? kEKPointMove : kEKPointLine, x, y);
            if (i == 0) {
                s.startX = x;
                s.startY = y;
            }
            s.MoveCurrent(x, y);
        }
        break;
    case L'L':
    case L'l':
        for (size_t i = 0; i + 1 < n.size(); i += 2) {
            const double x = n[i] + dx(), y = n[i + 1] + dy();
            s.Add(kEKPointLine, x, y);
            s.MoveCurrent(x, y);
        }
        break;
    case L'H':
    case L'h':
        for (double v : n) {
            const double x = v + dx();
            s.Add(kEKPointLine, x, s.currentY);
            s.MoveCurrent(x, s.currentY);
        }
        break;
    case L'V':
    case L'v':
        for (double v : n) {
            const double y = v + dy();
            s.Add(kEKPointLine, s.currentX, y);
            s.MoveCurrent(s.currentX, y);
        }
        break;
    case L'C':
    case L'c':
        for (size_t i = 0; i + 5 < n.size(); i += 6) {
            // Taken once per group: the control points and the end of a relative curve all count
            // from the point where the segment began.
            const double bx = dx(), by = dy();
            s.Add(kEKPointCubicControl, n[i] + bx, n[i + 1] + by);
            s.Add(kEKPointCurve, n[i + 2] + bx, n[i + 3] + by);
            s.Add(kEKPointCurve, n[i + 4] + bx, n[i + 5] + by);
            s.EndSegment(n[i + 2] + bx, n[i + 3] + by, n[i + 4] + bx, n[i + 5] + by);
        }
        break;
    case L'S':
    case L's':
        for (size_t i = 0; i + 3 < n.size(); i += 4) {
            const double bx = dx(), by = dy();
            // Mirrors the last control point through the current point: control (8, 6) and current
            // (10, 10) give (12, 14). The result is absolute already, so no relative base is
            // added.
            s.Add(kEKPointCubicControl, 2 * s.currentX - s.controlX, 2 * s.currentY - s.controlY);
            s.Add(kEKPointCurve, n[i] + bx, n[i + 1] + by);
            s.Add(kEKPointCurve, n[i + 2] + bx, n[i + 3] + by);
            s.EndSegment(n[i] + bx, n[i + 1] + by, n[i + 2] + bx, n[i + 3] + by);
        }
        break;
    case L'Q':
    case L'q':
        for (size_t i = 0; i + 3 < n.size(); i += 4) {
            const double bx = dx(), by = dy();
            s.Add(kEKPointQuadControl, n[i] + bx, n[i + 1] + by);
            s.Add(kEKPointCurve, n[i + 2] + bx, n[i + 3] + by);
            s.EndSegment(n[i] + bx, n[i + 1] + by, n[i + 2] + bx, n[i + 3] + by);
        }
        break;
    case L'T':
    case L't':
        for (size_t i = 0; i + 1 < n.size(); i += 2) {
            const double bx = dx(), by = dy();
            const double cx = 2 * s.currentX - s.controlX, cy = 2 * s.currentY - s.controlY;
            s.Add(kEKPointQuadControl, cx, cy);
            s.Add(kEKPointCurve, n[i] + bx, n[i + 1] + by);
            // The mirrored control point is stored, so that the next pair of the same command
            // mirrors it in turn.
            s.EndSegment(cx, cy, n[i] + bx, n[i + 1] + by);
        }
        break;
    case L'Z':
    case L'z':
        // The point of a close holds 0, 0 and no position; the return to the start of the figure
        // shows only in the state.
        s.Add(kEKPointClose, 0.0, 0.0);
        s.MoveCurrent(s.startX, s.startY);
        break;
    // Command 0, which stands before the first letter of the text, also ends here, so numbers in
    // front of any command add no point.
    default:
        break;
    }
}

}  // namespace

std::vector<EKPointPair> ReadSVGPoints(const wchar_t* text)
{
    std::vector<EKPointPair> pairs;
    if (!text)
        return pairs;
    std::wstring x, current;
    bool comma = false;
    for (const wchar_t* p = text;; ++p) {
        if (*p == L',') {
            x = current;
            current.clear();
            comma = true;
        } else if (*p == 0 || IsBlank(*p)) {
            // The terminator is handled like a blank, so the last pair is stored before the loop
            // ends. In a run of blanks current is empty and nothing is added. "10,20 30,40" gives
            // (10, 20) and (30, 40).
            if (HasDigit(current))
                pairs.push_back(EKPointPair{comma && HasDigit(x) ? ParseDouble(x.c_str()) : 0.0,
                                            ParseDouble(current.c_str())});
            x.clear();
            current.clear();
            comma = false;
            if (*p == 0)
                break;
        } else {
            current += *p;
        }
    }
    return pairs;
}

std::vector<EKPathPoint> ReadSVGPathData(const wchar_t* text)
{
    PathState state;
    if (!text)
        return state.points;
    std::vector<double> numbers;
    std::wstring number;
    wchar_t command = 0;
    const auto endNumber = [&]() {
        if (HasDigit(number))
            numbers.push_back(ParseDouble(number.c_str()));
        number.clear();
    };
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t ch = *p;
        // An e belongs to the number only behind a digit, once per number, and in front of a digit
        // or a signed digit; otherwise it is a command letter. p[2] is read only when p[1] is a
        // sign, so the test stays within the terminated text.
        const bool exponent = (ch == L'e' || ch == L'E') && HasDigit(number) &&
                              number.find_first_of(L"eE") == std::wstring::npos &&
                              (IsDigit(p[1]) || ((p[1] == L'-' || p[1] == L'+') && IsDigit(p[2])));
        if (exponent) {
            // A sign behind the e is consumed here as well; left to the next turn, the "-" of
            // "1e-5" would end the number and begin a new one.
            number += ch;
            if (p[1] == L'-' || p[1] == L'+')
                number += *++p;
        } else if (IsBlank(ch) || ch == L',') {
            endNumber();
        } else if (ch == L'-') {
            // A minus also separates numbers: "10-5" is 10 and -5.
            if (HasDigit(number))
                endNumber();
            number += ch;
        } else if (IsLetter(ch)) {
            // The letter completes the command before it. In "M1 2L3 4" the L runs M with 1 and 2,
            // and the numbers are cleared before L collects its own.
            endNumber();
            RunCommand(state, command, numbers);
            numbers.clear();
            command = ch;
        } else {
            number += ch;
        }
    }
    // No letter follows the last command, so its number and its run are completed here.
    endNumber();
    RunCommand(state, command, numbers);
    return std::move(state.points);
}

void ReadAspectRatio(const wchar_t* text, EKSVGView& view)
{
    view.alignX = view.alignY = kEKAlignNone;
    view.slice = false;
    if (!text)
        return;
    const size_t length = std::wcslen(text);
    // Becomes the index behind the last space, or the length when there is none: 9 for "xMidYMid
    // slice", 8 for "xMidYMid".
    size_t a = length;
    for (size_t i = length; i > 1; --i)
        if (text[i - 1] == L' ') {
            a = i;
            break;
        }
    // With a at least 8 the text has eight characters or more, which covers the indexes read here
    // and both three-letter comparisons below. "none" has length 4 and leaves with the defaults.
    if (a < 8 || text[0] != L'x' || text[4] != L'Y')
        return;
    const auto align = [](const wchar_t* at) {
        if (std::wcsncmp(at, L"Min", 3) == 0)
            return kEKAlignMin;
        if (std::wcsncmp(at, L"Mid", 3) == 0)
            return kEKAlignMid;
        if (std::wcsncmp(at, L"Max", 3) == 0)
            return kEKAlignMax;
        return kEKAlignNone;
    };
    view.alignX = align(text + 1);
    view.alignY = align(text + 5);
    // Without a space this compares the empty rest of the text, so slice stays false.
    view.slice = std::wcscmp(text + a, L"slice") == 0;
}
