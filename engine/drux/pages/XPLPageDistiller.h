// The distiller of a page (kit face IXEKPageDistiller, identifier 176):
// what lies at a point of the page and the text between two points. It
// finds the text run and character nearest a point, selects text in
// reading order or inside a rectangle (runs with their boxes and the joined
// text), answers the text positions of a selection, the image under a point
// (decoded) and the action under a point, and hands that action's first
// operation to the reader's runner. The reader's fixed-page selection,
// copying and links stand on it.
//
// The page makes its distiller on the first query for 176, with the page's
// lock, and drops it with its cached data. Every query takes the page's
// lock for reading (GetImageAt for writing, as decoding may load data);
// SelectText and GetTextRange then take the distiller's own lock for
// writing, so that two selections through one distiller do not interleave.
// The locks are released on every return. Those two hand out text and its
// positions only when the document lets its text be read, as the page's
// text enumerator does: otherwise they answer 51 before taking a lock.
//
// Boxes are (left, top, right, bottom) in page units, y growing downwards;
// a text code's page box is its box mapped through the matrices of the
// references that place its text unit.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/kit/XEKTextLine.h"
#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"

#include <cstdint>
#include <memory>

class CXPLGraphicRef;
class CXPLPage;
class CXPLText;
class IXEKActionOp;
struct XPL_TEXTCODE;

// Where a selection starts or ends: the unit ID of the reference that
// places the text, the code's index within its text unit and the
// character's index within the code (its expanded text).
struct __XEK_TEXTPOSITION {
    int64_t UnitID = 0;
    int32_t CodeIndex = 0;
    int32_t CharIndex = 0;
};

// The image under a point: the image unit's pixel size, the reference's
// box and matrix, whether the picture lives in a file part, and the picture
// decoded into straight (not premultiplied) alpha-red-green-blue words, row
// after row. The pixels belong to the distiller until the next GetImageAt
// or its end.
struct __XEK_IMAGEATINFO {
    int32_t Width = 0;
    int32_t Height = 0;
    __DK_BOX Boundary{0, 0, 0, 0};
    __DK_MATRIX CTM{1, 0, 0, 1, 0, 0};
    uint8_t FileData = 0;
    int32_t PixelWidth = 0;
    int32_t PixelHeight = 0;
    const uint32_t* Pixels = nullptr;
};

// The action under a point: the reference's box; kind 0 for a unit that
// carries an annotation (the code is then 3), kind 1 for an action (the
// code is its event kind, with the type of its first operation).
struct __XEK_ACTIONATINFO {
    __DK_BOX Boundary{0, 0, 0, 0};
    int32_t Kind = 0;
    int32_t Code = 0;
    int32_t OperationType = 0;
};

// The reader's side of RunActionAt: the engine runs nothing of an action
// itself (no program is launched, no address opened, no script run); it
// hands the first operation of the action hit to the runner, whose answer
// it passes on.
class IXEKActionRunner {
public:
    virtual ~IXEKActionRunner() = default;
    virtual int RunOperation(IXEKActionOp* operation) = 0;
};

class IXEKPageDistiller : public IXEKUnknown {
public:
    // 1 when a code lies at or near the point (x1, y1), looking towards
    // (x2, y2); else 2.
    virtual int IsNearText(double x1, double y1, double x2, double y2) = 0;
    // The reading direction of the text found so; 0 when none.
    virtual int32_t GetTextAngleAt(double x1, double y1, double x2, double y2) = 0;
    // 1 when a text reference is hit at the point; else 0.
    virtual int IsPointOnText(double x, double y) = 0;
    // Type 1 selects in reading order from (x1, y1) to (x2, y2), type 2 by
    // the rectangle of the two points, type 0 in reading order when text
    // lies near the first point and else by the rectangle. The outputs
    // point into the distiller until the next SelectText: the joined text
    // (rows on lines of their own with `textNewlines`) and the rectangles
    // (one per row with `rectanglePerRow`, else one per run). `enterComposites`
    // walks the text inside composite units too.
    virtual int SelectText(int32_t type, const wchar_t** text, uint32_t* textLength, const __DK_BOX** rectangles,
                           uint32_t* rectangleCount, bool textNewlines, bool rectanglePerRow, double x1, double y1,
                           double x2, double y2, bool enterComposites) = 0;
    // The positions where a reading-order selection from (x1, y1) to
    // (x2, y2) starts and ends.
    virtual int GetTextRange(__XEK_TEXTPOSITION* start, __XEK_TEXTPOSITION* end, bool enterComposites, double x1,
                             double y1, double x2, double y2) = 0;
    // 1 when an image reference is hit at the point; else 0.
    virtual int IsPointOnImage(double x, double y) = 0;
    virtual int GetImageAt(__XEK_IMAGEATINFO* info, double x, double y) = 0;
    // 1 with the record filled, else 0.
    virtual int GetActionAt(__XEK_ACTIONATINFO* info, double x, double y) = 0;
    // Hands the first operation of the first action of that event kind hit
    // at the point to the runner (an IXEKActionRunner), after the page's
    // lock is released.
    virtual int RunActionAt(int32_t eventKind, void* runner, double x, double y) = 0;
};

// Result codes of the distiller's call sites.
enum : int {
    kXPLDistillerTextRefused = 51,  // the document's rights refuse its text
    kXPLDistillerNoStart = 20970130,
    kXPLDistillerNoEnd = 20970136,
    kXPLDistillerNoRunList = 20970143,
    kXPLDistillerRangeNoStart = 20970189,
    kXPLDistillerRangeBadStart = 20970190,
    kXPLDistillerRangeNoEnd = 20970193,
    kXPLDistillerRangeBadEnd = 20970194,
    kXPLDistillerNoImageWalk = 20970229,
    kXPLDistillerImageDecode = 20970246,
    kXPLDistillerNoImage = 20970256,
    kXPLDistillerActionFailed = 20970369,
    kXPLDistillerNoAction = 20970375,
};

class CXPLPageDistiller : public IXEKPageDistiller {
public:
    CXPLPageDistiller(CXPLPage* page, EosRWLockHandle pageLock);
    // Frees the runs, the run list, the pixels and the own lock.
    ~CXPLPageDistiller() override;
    CXPLPageDistiller(const CXPLPageDistiller&) = delete;
    CXPLPageDistiller& operator=(const CXPLPageDistiller&) = delete;

    // 176 the distiller, 61 the page's IXEKPage; others as the page answers.
    void* QueryInterface(int32_t identifier) override;

    int IsNearText(double x1, double y1, double x2, double y2) override;
    int32_t GetTextAngleAt(double x1, double y1, double x2, double y2) override;
    int IsPointOnText(double x, double y) override;
    // 0; 20970130 / 20970136 when a reading-order selection finds no start
    // or end code; 20970143 without a run list; 51, the outputs untouched,
    // when the document's rights refuse its text.
    int SelectText(int32_t type, const wchar_t** text, uint32_t* textLength, const __DK_BOX** rectangles,
                   uint32_t* rectangleCount, bool textNewlines, bool rectanglePerRow, double x1, double y1, double x2,
                   double y2, bool enterComposites) override;
    // 0; 20970189 / 20970193 when no start or end code is found, 20970190 /
    // 20970194 when its reference or code is not a text unit's; 51, the
    // outputs untouched, when the document's rights refuse its text.
    int GetTextRange(__XEK_TEXTPOSITION* start, __XEK_TEXTPOSITION* end, bool enterComposites, double x1,
                     double y1, double x2, double y2) override;
    int IsPointOnImage(double x, double y) override;
    // 0; 5 without a record; 20970229 when the page's images cannot be
    // walked, 20970256 when none is hit, 20970246 when its picture does not
    // decode.
    int GetImageAt(__XEK_IMAGEATINFO* info, double x, double y) override;
    int GetActionAt(__XEK_ACTIONATINFO* info, double x, double y) override;
    // The runner's answer (1 becomes 20970369); 20970375 when no action of
    // the kind is hit; 1 when the page cannot be walked; 5 without a runner.
    int RunActionAt(int32_t eventKind, void* runner, double x, double y) override;

    // ---- The search under the selections (callers hold the page's lock) -----------
    // A text code found for a point.
    struct CodeHit {
        CXPLGraphicRef* Reference = nullptr;
        __DK_MATRIX Matrix{1, 0, 0, 1, 0, 0};
        CXPLText* Text = nullptr;
        XPL_TEXTCODE* Code = nullptr;
        int64_t Ordinal = -1;     // the code's place in the page's walk
        int32_t CharIndex = -1;   // -1 when the point names no character
        int32_t Category = 4;     // 0 inside, 1 same column, 2 same line, 3 ahead; 4 none
        bool Found = false;       // a code of categories 0 to 3
    };
    // The code nearest (x, y), looking towards (x2, y2); `end` finds the
    // character in end mode.
    CodeHit FindNearestCode(double x, double y, double x2, double y2, bool end, bool enterComposites);

    CXPLPage* Page;            // not owned
    EosRWLockHandle PageLock;  // not owned: taken before the distiller's own

private:
    // Whether the document lets the page's text be read (the page's text
    // enumerator asks the same).
    bool MayReadText();
    int SelectFlow(const CodeHit& start, const CodeHit& end, bool enterComposites);
    int SelectRect(bool enterComposites, double x1, double y1, double x2, double y2);

    EosRWLockHandle m_lock = nullptr;          // owned
    std::unique_ptr<XEK_TEXTBLOCK> m_runs;     // the runs of the last selection
    std::unique_ptr<uint32_t[]> m_pixels;      // the picture of the last GetImageAt
};
