// CSLState, the graphics state of the PDF content layer: the transformation
// matrices, colours, line parameters, alphas, blend mode and text parameters
// that the content interpreter changes operator by operator and copies onto
// every graphics object it makes, so each object draws from its own copy.
//
// Reference counts of the colour spaces a state holds are plain integers:
// states are made, copied and freed only under the render lock
// (CSLRenderLock), which serialises all use of the content layer.
#pragma once

#include "pdf/content/SLGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSLColorSpace;
class CSLFont;
class SLClipRecord;
struct SLPointNode;
class ISLGraphics;
struct SLSoftMask;

class CSLState {
public:
    // Change bits the interpreter raises when an operator sets a parameter.
    enum : uint32_t {
        kChangeFillColor = 0x10,
        kChangeStrokeColor = 0x20,
        kChangeDash = 0xE00,
        kChangeFlatness = 0x1000,
        kChangeLineJoin = 0x2000,
        kChangeLineCap = 0x4000,
        kChangeMiterLimit = 0x8000,
        kChangeClip = 0x10000,
        kChangeFont = 0x40000,
        kChangeTextBits = 0x7E0000,
    };
    enum : int32_t { kMaxColorComps = 8 };

    // The defaults: identity matrices, no colour spaces, width 1, miter
    // limit 10, alphas 1.
    CSLState();
    // A page's first state: the matrix that turns the page box (left,
    // bottom, right, top, as the page reports it) upright for the rotation
    // (0, 90, 180 or 270; other values act as 0). The base matrix equals it.
    CSLState(int32_t rotation, const double pageBox[4]);
    // A copy with its own dash array and its own references to the colour
    // spaces; no saved parent. A null source gives the defaults.
    explicit CSLState(const CSLState* source);
    ~CSLState();
    CSLState(const CSLState&) = delete;
    // States come from the fixed-block allocator named "CSLState", one block
    // a state; AllocateState and FreeState take and return one.
    static void* AllocateState();
    static void FreeState(void* block);
    static void* operator new(size_t size);
    static void operator delete(void* block);
    CSLState& operator=(const CSLState&) = delete;

    // The save operator: a copy of current with no change bits whose saved
    // parent is current; a clip record they share gets a mark.
    static CSLState* PushState(CSLState* current);
    // The restore operator: current is deleted and its parent returned
    // (the clip record current holds drops the nodes since its last mark);
    // without a parent current stays.
    static CSLState* PopState(CSLState* current);

    void Reset();
    void ResetTextState();

    const SLMatrix& GetCTM() const { return m_ctm; }
    const SLMatrix& GetBaseCTM() const { return m_baseCtm; }
    void SetCTM(const SLMatrix& m) { m_ctm = m; }
    void RestoreBaseCTM() { m_ctm = m_baseCtm; }
    // CTM = m followed by the old CTM (m applied first).
    void ConcatCTM(const SLMatrix& m);

    // Both take one reference to the space (null clears). A space of more
    // components than the state's colours hold (kMaxColorComps) is not
    // taken: the state keeps the space it had.
    void SetFillColorSpace(CSLColorSpace* space);
    void SetStrokeColorSpace(CSLColorSpace* space);
    CSLColorSpace* GetFillColorSpace() const { return m_fillSpace; }
    CSLColorSpace* GetStrokeColorSpace() const { return m_strokeSpace; }
    // Both take one reference to the pattern object (null clears).
    void SetFillPattern(ISLGraphics* pattern);
    void SetStrokePattern(ISLGraphics* pattern);
    ISLGraphics* GetFillPattern() const { return m_fillPattern; }
    // Takes one reference to the soft mask (null clears).
    void SetSoftMask(SLSoftMask* mask);
    SLSoftMask* GetSoftMask() const { return m_softMask; }
    ISLGraphics* GetStrokePattern() const { return m_strokePattern; }
    double* FillColor() { return m_fillColor; }
    double* StrokeColor() { return m_strokeColor; }
    const double* FillColor() const { return m_fillColor; }
    const double* StrokeColor() const { return m_strokeColor; }

    // The font of Tf; takes one reference to the font (null clears). Copies
    // of the state share it.
    void SetFont(CSLFont* font);
    CSLFont* GetFont() const { return m_font; }

    // The dash: the entries as given and the phase. No entries: solid.
    void SetDash(std::vector<double> entries, double phase);
    const std::vector<double>& GetDash() const { return m_dash; }
    double GetDashPhase() const { return m_dashPhase; }

    // The clip record shared with the states saved from this one (and the
    // copies made of it); null until a clipping path is applied. Setting
    // takes one reference to the record (null clears).
    void SetClipRecord(SLClipRecord* record);
    SLClipRecord* GetClipRecord() const { return m_clip; }
    // A clipping path applied: copies of the chain's nodes become the clip
    // of the current save level in the clip record (made on first use;
    // see SLClipRecord::Intersect) and the clip change bit is raised.
    void SetClip(const SLPointNode* chain);

    // The blend-mode number of a BM name (0 for an unknown name); a null
    // name changes nothing.
    void SetBlendMode(const char* name);
    static int32_t BlendModeOfName(const char* name);

    uint32_t m_changes = 0;
    int32_t m_rotation = 0;
    double m_pageBox[4] = {0, 0, 0, 0};
    double m_fillAlpha = 1.0;
    double m_strokeAlpha = 1.0;
    double m_lineWidth = 1.0;
    int32_t m_flatness = 0;
    int32_t m_lineJoin = 0;
    int32_t m_lineCap = 0;
    double m_miterLimit = 10.0;
    double m_imageVisibleBox[4] = {0, 0, 0, 0};
    double m_leading = 0;
    double m_fontSize = 1.0;
    int32_t m_renderMode = 0;
    double m_charSpacing = 0;
    double m_wordSpacing = 0;
    bool m_textKnockout = false;
    bool m_alphaIsShape = false;
    int32_t m_blendMode = 0;
    // Set on the state a tiling pattern's cell is interpreted with: its
    // colour comes from the colour operator that selected the pattern.
    bool m_colorGiven = false;

private:
    void DropReferences();

    SLMatrix m_ctm;
    SLMatrix m_baseCtm;
    CSLColorSpace* m_fillSpace = nullptr;
    CSLColorSpace* m_strokeSpace = nullptr;
    ISLGraphics* m_fillPattern = nullptr;
    ISLGraphics* m_strokePattern = nullptr;
    SLSoftMask* m_softMask = nullptr;
    CSLFont* m_font = nullptr;  // one reference
    double m_fillColor[kMaxColorComps] = {};
    double m_strokeColor[kMaxColorComps] = {};
    std::vector<double> m_dash;
    double m_dashPhase = 0;
    CSLState* m_parent = nullptr;  // owned
    SLClipRecord* m_clip = nullptr;  // one reference
};
