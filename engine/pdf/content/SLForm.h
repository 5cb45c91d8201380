// CSLForm, a form XObject placed on a PDF page: its dictionary, its content
// interpreted once for every graphics state it is placed under (one group
// per placement), and its drawing, which the page's draw list calls twice:
// before the form's content (begin) and after it (end). A transparency
// group drawn with transparency (a fill alpha other than 1, a blend mode
// other than Normal, or a soft mask), and an isolated one, draws its
// content into an offscreen surface and composites it as one; any other
// form's objects each draw with the placement's transparency.
#pragma once

#include "pdf/content/SLGraphics.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CContentTextStream;
class CPDFParser;
class CPDFTextDistiller;
class CSLContentStream;
class CSLDocResourceCache;
class CSLGraphicsGroup;
class CSLNestingGuard;
class IDKOutputImage;
struct SLSoftMask;

class CSLForm : public ISLGraphics {
public:
    enum : int32_t { kPhaseIdle = 0, kPhaseBegun = 1, kPhaseEmpty = 2 };

    CSLForm();
    ~CSLForm() override;

    int32_t GetType() const override { return kSLGraphicsForm; }
    void Draw(const SLDrawContext& context, CSLState* state) override;
    // The form's BBox as left, bottom, right, top in form space.
    void GetBBox(double box[4], CSLState* state) override;
    // The box as GetBBox writes it carried into page space by matrix (the
    // placing CTM; the form's own Matrix is not applied): the bounding box
    // of its four corners as left, top, right, bottom.
    void TransformBBox(double box[4], const SLMatrix& matrix) const;

    void SetStream(const CDPKObjectHandle& stream, const CDPKObjectHandle& reference);
    // Reads BBox (required: exactly four numbers), Matrix, Resources and the
    // watermark key, and notes where the form's names are looked up when
    // its own Resources lack them (the owner's scopes); false without a
    // stream or a valid BBox.
    bool ReadDictionary();
    // Interprets the content for the state (once per state; pass 2 always
    // reruns); guard bounds the nesting of the interpretation that placed
    // the form, and a null guard starts a new one. False when the form
    // cannot be interpreted or would re-enter itself.
    bool Load(CSLState* state, uint32_t pass, CSLNestingGuard* guard);
    // Runs the content in a text pass under the placement's state: the
    // text pass hands its characters to distiller, the text-stream pass its
    // runs to textStream. Nothing is kept, so every placement is read.
    // False when the form cannot be interpreted or would re-enter itself.
    bool RunTextPass(CSLState* state, uint32_t pass, CSLNestingGuard* guard, CPDFTextDistiller* distiller,
                     CContentTextStream* textStream);
    // The group interpreted for the state, else the first group, else null.
    CSLGraphicsGroup* FindGroup(CSLState* state) const;
    // The group interpreted for the state only, else null.
    CSLGraphicsGroup* GroupFor(CSLState* state) const;

    // Makes the form the group of a soft mask: its drawing fills its surface
    // with the mask's backdrop and keeps the picture in the record instead
    // of showing it. Takes one reference.
    void SetSoftMask(SLSoftMask* mask);
    bool IsSoftMask() const { return m_mask != nullptr; }

    const SLMatrix& GetMatrix() const { return m_matrix; }
    bool IsWatermark() const { return m_watermark; }
    bool IsTransparencyGroup() const { return m_transparencyGroup; }
    int32_t GetPhase() const { return m_phase; }
    const CDPKObjectHandle& GetStream() const { return m_stream; }
    // Device size of the last layered begin's surface (0 when none).
    int32_t GetSurfaceWidth() const { return m_surfaceWidth; }
    int32_t GetSurfaceHeight() const { return m_surfaceHeight; }

private:
    // Interprets the content under the placement's state with interpreter
    // (set up by the caller) within the nesting of guard, then lets done
    // take what it made while the form's scopes still stand.
    bool Interpret(CSLState* state, uint32_t pass, CSLNestingGuard* guard, CSLContentStream& interpreter,
                   const std::function<void(CSLContentStream&)>& done);
    bool Layered(const CSLState& state) const;
    // The end of a layered drawing for a state with a soft mask: the
    // surface masked by the mask's picture, drawn with the fill alpha.
    void DrawMasked(const SLDrawContext& context, CSLState* state);
    // Clips the drawing to the form's BBox, a parallelogram on the device.
    void ClipToBox(const SLDrawContext& context, CSLState* state) const;

    CDPKObjectHandle m_stream;
    CDPKObjectHandle m_reference;
    CDPKObjectHandle m_resources;
    // The Resources of the scopes around the form, innermost first.
    std::vector<CDPKObjectHandle> m_outerResources;
    CPDFParser* m_parser = nullptr;
    CSLDocResourceCache* m_cache = nullptr;
    std::map<CSLState*, std::unique_ptr<CSLGraphicsGroup>> m_groups;
    SLMatrix m_matrix = {1, 0, 0, 1, 0, 0};
    double m_box[4] = {0, 0, 0, 0};  // left, top, right, bottom
    bool m_watermark = false;
    // Group << /S /Transparency >>: composited as one.
    bool m_transparencyGroup = false;
    // Group << /I true >>: its objects blend with a transparent backdrop.
    bool m_isolated = false;
    int32_t m_phase = kPhaseIdle;
    IDKOutputImage* m_surface = nullptr;
    int32_t m_saved = 0;
    double m_origin[2] = {0, 0};
    int32_t m_surfaceWidth = 0;
    int32_t m_surfaceHeight = 0;
    bool m_layered = false;
    SLSoftMask* m_mask = nullptr;
};
