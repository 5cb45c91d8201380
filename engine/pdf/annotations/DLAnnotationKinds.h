// The annotation classes of the subtype table. Each answers its kind's
// interface and makes its editor on the first request; the markup kinds
// also answer IDPKMarkupAnnot and keep their author, dates, opacity, popup
// and in-reply-to links, a popup its parent. Notes, popups, text markup,
// carets, ink, links, free text, stamps, watermarks, squares, circles,
// polygons, polylines and lines read and write their own keys; the kinds of
// attachments and media, which are read only, are in DLAnnotationMedia.h.
//
// The links between annotations (popup, parent, in-reply-to) point at
// annotations of the same list; the list clears them when it removes the
// annotation they point at.
#pragma once

#include "pdf/annotations/DLAnnotation.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CDLAction;

// Subtypes outside the table: the common fields only; the dictionary keeps
// its own Subtype.
class CDLUnknownAnnotation final : public CDLAnnotation {
public:
    CDLUnknownAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}

protected:
    bool WritesSubtype() const override { return false; }
};

// The base of the markup kinds.
class CDLMarkupAnnotation : public CDLAnnotation, public IDPKMarkupAnnot {
public:
    CDLMarkupAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    bool IsMarkup() const override { return true; }
    // The common keys, then T, CA, CreationDate, RT and IT (Popup and IRT
    // are resolved by the list).
    void Load(const CDPKObjectHandle& dict) override;
    // Popup, T, CA, CreationDate, RT with IRT, IT, then the common keys.
    void Save() override;

    // ---- IDPKMarkupAnnot ----
    IDPKAnnotation* GetPopup() override { return m_popup; }
    const wchar_t* GetTitle() override { return TextOrNull(m_title); }
    double GetOpacity() override { return m_opacity; }
    const wchar_t* GetCreationDate() override { return TextOrNull(m_creationDate); }
    IDPKAnnotation* GetInReplyTo() override { return m_inReplyTo; }
    int32_t GetReplyType() override { return m_replyType; }
    const wchar_t* GetIntent() override { return TextOrNull(m_intent); }

    // ---- Fields, for the editors and the list ----
    CDLAnnotation* PopupLink() const { return m_popup; }
    CDLAnnotation* InReplyToLink() const { return m_inReplyTo; }
    void SetPopupLink(CDLAnnotation* popup) { m_popup = popup; }
    void SetInReplyToLink(CDLAnnotation* annotation) { m_inReplyTo = annotation; }
    void SetReplyType(int32_t type) { m_replyType = type; }
    void SetTitle(const DLText& title) { m_title = title; }
    void SetOpacity(double opacity) { m_opacity = opacity; }
    void SetCreationDate(const DLText& date) { m_creationDate = date; }
    void SetIntent(const DLText& intent) { m_intent = intent; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        return interfaceNumber == kDPKInterfaceMarkupAnnot ? static_cast<IDPKMarkupAnnot*>(this) : nullptr;
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    int32_t m_replyType = 0;
    CDLAnnotation* m_popup = nullptr;
    CDLAnnotation* m_inReplyTo = nullptr;
    DLText m_title;
    DLText m_creationDate;
    DLText m_intent;
    double m_opacity = 1.0;
};

// A popup: the window that shows its parent's text.
class CDLPopupAnnotation final : public CDLAnnotation, public IDPKPopupAnnot {
public:
    CDLPopupAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The common keys and Open (Parent is resolved by the list).
    void Load(const CDPKObjectHandle& dict) override;
    // Open, Parent, then the common keys.
    void Save() override;

    IDPKAnnotation* GetParent() override { return m_parent; }
    uint8_t GetOpen() override { return m_open; }

    CDLAnnotation* ParentLink() const { return m_parent; }
    void SetParentLink(CDLAnnotation* parent) { m_parent = parent; }
    void SetOpen(uint8_t open) { m_open = open; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        return interfaceNumber == kDPKInterfacePopupAnnot ? static_cast<IDPKPopupAnnot*>(this) : nullptr;
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    CDLAnnotation* m_parent = nullptr;
    uint8_t m_open = 0;
};

// A sticky note. Note: GetState here is the note's review or marked state;
// the change state of the annotation is CDLObject::GetState, reached
// through a CDLAnnotation pointer.
class CDLTextAnnotation final : public CDLMarkupAnnotation, public IDPKTextAnnot {
public:
    CDLTextAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then Name, Open and State (the model follows the
    // state; StateModel is not read).
    void Load(const CDPKObjectHandle& dict) override;
    // Open, Name, State and StateModel, then the markup keys.
    void Save() override;

    uint8_t GetOpen() override { return m_open; }
    int32_t GetIcon() override { return m_icon; }
    int32_t GetState() override { return m_noteState; }
    int32_t GetStateModel() override { return m_stateModel; }

    void SetOpen(uint8_t open) { m_open = open; }
    // An icon set here replaces a Name the file had, also one outside the
    // table.
    void SetIcon(int32_t icon)
    {
        m_icon = icon;
        m_iconSet = true;
    }
    void SetNoteState(int32_t state, int32_t model)
    {
        m_noteState = state;
        m_stateModel = model;
    }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceTextAnnot)
            return static_cast<IDPKTextAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    int32_t m_icon = 0;
    int32_t m_noteState = 0;
    int32_t m_stateModel = 0;
    uint8_t m_open = 0;
    // An editor chose the icon: Name is written from it.
    bool m_iconSet = false;
};

// Highlight, underline, squiggly and strike-out over quadrilaterals.
class CDLTextMarkupAnnotation final : public CDLMarkupAnnotation, public IDPKTextMarkupAnnot {
public:
    CDLTextMarkupAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then QuadPoints.
    void Load(const CDPKObjectHandle& dict) override;
    // QuadPoints when there are quads (kept as it is without), then the
    // markup keys.
    void Save() override;

    uint32_t GetQuadPoints(const double** quads) override;

    const std::vector<DLQuad>& GetQuads() const { return m_quads; }
    // True and the quads taken when every point lies inside the rectangle
    // (bounds included); false, keeping the old quads, otherwise.
    bool SetQuads(const double* quads, uint32_t count);

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceTextMarkupAnnot)
            return static_cast<IDPKTextMarkupAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    std::vector<DLQuad> m_quads;
};

// A caret marking an insertion in the text.
class CDLCaretAnnotation final : public CDLMarkupAnnotation, public IDPKCaretAnnot {
public:
    CDLCaretAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then RD (at least four elements) and Sy.
    void Load(const CDPKObjectHandle& dict) override;
    // RD always, Sy, then the markup keys.
    void Save() override;

    int32_t GetSymbol() override { return m_symbol; }
    void GetInsets(DPKBox* box) override
    {
        if (box)
            *box = m_insets;
    }

    void SetSymbol(int32_t symbol) { m_symbol = symbol; }
    void SetInsets(const DPKBox& insets) { m_insets = insets; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceCaretAnnot)
            return static_cast<IDPKCaretAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    int32_t m_symbol = 0;
    DPKBox m_insets;
};

// Freehand strokes: paths of points.
class CDLInkAnnotation final : public CDLMarkupAnnotation, public IDPKInkAnnot {
public:
    CDLInkAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys (the stroke's width and dash from BS), then InkList.
    void Load(const CDPKObjectHandle& dict) override;
    // InkList (removed without paths), then the markup keys.
    void Save() override;

    uint32_t GetPathCount() override { return static_cast<uint32_t>(m_paths.size()); }
    uint32_t GetPath(uint32_t index, const DPKPos** points) override;

    std::vector<std::vector<DPKPos>>& Paths() { return m_paths; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceInkAnnot)
            return static_cast<IDPKInkAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    std::vector<std::vector<DPKPos>> m_paths;
};

// A link: an area of the page that leads to a destination or an action.
// The action is data, read from Dest (when present and not null) or A, and
// never written back.
class CDLLinkAnnotation final : public CDLAnnotation, public IDPKLinkAnnot {
public:
    CDLLinkAnnotation(CDLDoc* document, int32_t subtype);
    ~CDLLinkAnnotation() override;
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The common keys, then Dest or A, H and QuadPoints.
    void Load(const CDPKObjectHandle& dict) override;
    // H, QuadPoints (removed without quads), then the common keys.
    void Save() override;

    int32_t GetHighlightMode() override { return m_highlightMode; }
    uint32_t GetQuadPoints(const double** quads) override;

    // The action, owned by the link, or null.
    CDLAction* GetAction() const { return m_action.get(); }
    // Its type (kDPKAction*), 0 without one.
    int32_t GetActionType() const;
    void SetHighlightMode(int32_t mode) { m_highlightMode = mode; }
    // As the text-markup quads; no quads at all is always taken.
    bool SetQuads(const double* quads, uint32_t count);

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        return interfaceNumber == kDPKInterfaceLinkAnnot ? static_cast<IDPKLinkAnnot*>(this) : nullptr;
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    std::unique_ptr<CDLAction> m_action;
    std::vector<DLQuad> m_quads;
    int32_t m_highlightMode = kDLHighlightInvert;
};

// Text drawn on the page.
class CDLFreeTextAnnotation final : public CDLMarkupAnnotation, public IDPKFreeTextAnnot {
public:
    CDLFreeTextAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then DA, Q, CL, LE, BE and RD (BS with the common
    // keys).
    void Load(const CDPKObjectHandle& dict) override;
    // DA (a byte string), Q, CL, RD always, BE, LE, then the markup keys.
    void Save() override;

    const wchar_t* GetDefaultAppearance() override { return TextOrNull(m_defaultAppearance); }
    int32_t GetQuadding() override { return m_quadding; }
    uint32_t GetCallout(const DPKPos** points) override;
    void GetInnerMargins(DPKBox* box) override
    {
        if (box)
            *box = m_margins;
    }
    uint8_t GetBorderEffectStyle() override { return m_effectStyle; }
    double GetBorderEffectIntensity() override { return m_effectIntensity; }
    int32_t GetLineEnding(int32_t which) override { return which ? m_startEnding : m_endEnding; }

    void SetDefaultAppearance(const DLText& text) { m_defaultAppearance = text; }
    void SetQuadding(int32_t quadding) { m_quadding = quadding; }
    void SetCallout(std::vector<DPKPos> points) { m_callout = std::move(points); }
    void SetInnerMargins(const DPKBox& margins) { m_margins = margins; }
    void SetBorderEffect(uint8_t style, double intensity)
    {
        m_effectStyle = style;
        m_effectIntensity = intensity;
    }
    void SetLineEnding(int32_t code, int32_t which) { (which ? m_startEnding : m_endEnding) = code; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceFreeTextAnnot)
            return static_cast<IDPKFreeTextAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    std::vector<DPKPos> m_callout;
    uint8_t m_effectStyle = kDLBorderEffectNone;
    double m_effectIntensity = 0;
    DPKBox m_margins;
    DLText m_defaultAppearance;
    int32_t m_startEnding = kDLEndingNone;
    int32_t m_endEnding = kDLEndingNone;
    int32_t m_quadding = 0;
};

// A rubber stamp of one of the standard names.
class CDLStampAnnotation final : public CDLMarkupAnnotation, public IDPKStampAnnot {
public:
    CDLStampAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then Name.
    void Load(const CDPKObjectHandle& dict) override;
    // Name (removed for Draft; a name outside the table read from the file
    // stays until an editor chooses a stamp), then the markup keys.
    void Save() override;

    int32_t GetIcon() override { return m_icon; }
    void SetIcon(int32_t icon)
    {
        m_icon = icon;
        m_iconSet = true;
    }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceStampAnnot)
            return static_cast<IDPKStampAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    int32_t m_icon = kDLStampDraft;
    bool m_iconSet = false;
};

// Content printed at a fixed size and place: FixedPrint's matrix and
// offsets.
class CDLWatermarkAnnotation final : public CDLAnnotation, public IDPKWatermarkAnnot {
public:
    CDLWatermarkAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The common keys, then FixedPrint's Matrix (six numbers of at least
    // six), H and V (as read).
    void Load(const CDPKObjectHandle& dict) override;
    // A new FixedPrint with what it holds (removed when it holds nothing),
    // then the common keys.
    void Save() override;

    const double* GetMatrix() override { return m_matrix ? m_matrix->data() : nullptr; }
    double GetHorizontalOffset() override { return m_horizontal; }
    double GetVerticalOffset() override { return m_vertical; }

    void SetMatrix(const std::optional<std::array<double, 6>>& matrix) { m_matrix = matrix; }
    void SetHorizontalOffset(double offset) { m_horizontal = offset; }
    void SetVerticalOffset(double offset) { m_vertical = offset; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        return interfaceNumber == kDPKInterfaceWatermarkAnnot ? static_cast<IDPKWatermarkAnnot*>(this) : nullptr;
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    std::optional<std::array<double, 6>> m_matrix;
    double m_horizontal = 0;
    double m_vertical = 0;
};

// The interior colour and border effect the shapes share.
class CDLShapeFill {
public:
    // The count and the components as IDPKRectAnnot answers them.
    int32_t AnswerInteriorColor(const double** components) const;
    const std::vector<double>& InteriorColor() const { return m_interior; }
    void SetInteriorColor(std::vector<double> color) { m_interior = std::move(color); }
    void SetEffect(uint8_t style, double intensity)
    {
        m_effectStyle = style;
        m_effectIntensity = intensity;
    }

protected:
    // IC (when an array) and BE (when a dictionary).
    void LoadFill(const COLDict* entries, bool effect);
    // IC, and BE when the kind has one.
    void SaveFill(CPDFParser* parser, COLDict* dict, bool effect) const;

    std::vector<double> m_interior;
    uint8_t m_effectStyle = kDLBorderEffectNone;
    double m_effectIntensity = 0;
};

// Squares and circles.
class CDLRectAnnotation final : public CDLMarkupAnnotation, public CDLShapeFill, public IDPKRectAnnot {
public:
    CDLRectAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys (the outline's width and dash from BS), then IC, BE
    // and RD.
    void Load(const CDPKObjectHandle& dict) override;
    // IC, BE, RD always, then the markup keys.
    void Save() override;

    int32_t GetInteriorColor(const double** components) override { return AnswerInteriorColor(components); }
    int32_t GetBorderEffectStyle() override { return m_effectStyle; }
    double GetBorderEffectIntensity() override { return m_effectIntensity; }
    void GetInsets(DPKBox* box) override
    {
        if (box)
            *box = m_insets;
    }
    void SetInsets(const DPKBox& insets) { m_insets = insets; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceRectAnnot)
            return static_cast<IDPKRectAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    DPKBox m_insets;
};

// Polygons and polylines.
class CDLPolyAnnotation final : public CDLMarkupAnnotation, public CDLShapeFill, public IDPKPolyAnnot {
public:
    CDLPolyAnnotation(CDLDoc* document, int32_t subtype) : CDLMarkupAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then Vertices (an element that is not a number
    // leaves none), LE, IC and BE.
    void Load(const CDPKObjectHandle& dict) override;
    // Vertices (left as the file has it without vertices), IC, BE, LE,
    // then the markup keys.
    void Save() override;

    uint32_t GetVertices(const DPKPos** points) override;
    int32_t GetInteriorColor(const double** components) override { return AnswerInteriorColor(components); }
    int32_t GetBorderEffectStyle() override { return m_effectStyle; }
    double GetBorderEffectIntensity() override { return m_effectIntensity; }
    int32_t GetLineEnding(int32_t start) override { return start ? m_startEnding : m_endEnding; }

    void SetVertices(std::vector<DPKPos> points) { m_vertices = std::move(points); }
    void SetLineEnding(int32_t code, int32_t start) { (start ? m_startEnding : m_endEnding) = code; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfacePolyAnnot)
            return static_cast<IDPKPolyAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    std::vector<DPKPos> m_vertices;
    int32_t m_startEnding = kDLEndingNone;
    int32_t m_endEnding = kDLEndingNone;
};

// A line between two points, with its endings.
class CDLLineAnnotation final : public CDLMarkupAnnotation, public CDLShapeFill, public IDPKLineAnnot {
public:
    // Always the line's code, whatever the caller gives.
    CDLLineAnnotation(CDLDoc* document, int32_t) : CDLMarkupAnnotation(document, kDLAnnotLine) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    // The markup keys, then L (exactly four numbers), IC and LE.
    void Load(const CDPKObjectHandle& dict) override;
    // L (left as the file has it without a line), IC, LE, then the markup
    // keys.
    void Save() override;

    const DPKPos* GetLine() override { return m_line ? m_line->data() : nullptr; }
    int32_t GetInteriorColor(const double** components) override { return AnswerInteriorColor(components); }
    int32_t GetLineEnding(int32_t start) override { return start ? m_startEnding : m_endEnding; }

    void SetLine(const std::array<DPKPos, 2>& line) { m_line = line; }
    void SetLineEnding(int32_t code, int32_t start) { (start ? m_startEnding : m_endEnding) = code; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kDPKInterfaceLineAnnot)
            return static_cast<IDPKLineAnnot*>(this);
        return CDLMarkupAnnotation::QueryKind(interfaceNumber);
    }
    std::unique_ptr<CDLAnnotationEditor> MakeEditor() override;

private:
    std::optional<std::array<DPKPos, 2>> m_line;
    int32_t m_startEnding = kDLEndingNone;
    int32_t m_endEnding = kDLEndingNone;
};
