// CDPKAppearanceStream, an annotation's normal appearance (the form XObject
// under AP /N): the writer of new appearance content (IDPKAppearanceStream),
// and DLDrawAppearanceStream, which draws an appearance into a page's
// graphics with its form fitted onto the annotation's rectangle.
//
// Only an appearance the kit created in memory can be written; one read
// from the file is drawn and never changed. The content is kept as text in
// one growable buffer and handed to the stream object when the annotation is
// saved (Flush); until then the stream reads as its last flushed content.
#pragma once

#include "pdf/annotations/DPKAppearanceStream.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDLAnnotation;
class CPDFParser;
class CSLDocResourceCache;
class CSLGraphicsGroup;
class CSLNestingGuard;
class CSLResourceScope;
class CSLState;
class COLDict;

class CDPKAppearanceStream : public IDPKAppearanceStream {
public:
    // Over the form stream held by the handle, for the annotation (not
    // owned), which gives the document and the rectangle.
    CDPKAppearanceStream(CDLAnnotation* annotation, const CDPKObjectHandle& stream);
    ~CDPKAppearanceStream() override;
    CDPKAppearanceStream(const CDPKAppearanceStream&) = delete;
    CDPKAppearanceStream& operator=(const CDPKAppearanceStream&) = delete;

    // A new form stream for the annotation, made in memory: Type XObject,
    // Subtype Form, FormType 1, Filter FlateDecode, BBox the annotation's
    // rectangle, Matrix moving its lower-left corner to the origin and
    // Resources with ProcSet [/PDF]; indirect, numbered when it is saved.
    static CDPKObjectHandle CreateFormStream(CDLAnnotation* annotation);

    void SetLineWidth(double width) override;
    void SetLineCap(uint32_t cap) override;
    void SetLineJoin(uint32_t join) override;
    void SetMiterLimit(double limit) override;
    void SetDash(const double* dashes, uint32_t count, double phase) override;
    void SetFlatness(int32_t flatness) override;
    void SetOpacity(double alpha) override;
    void SetBlendMode(int32_t mode) override;
    void SaveState() override;
    void RestoreState() override;
    void Concat(const __DK_MATRIX* matrix) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void Polyline(const __DK_POS* points, uint32_t count) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void ClosePath() override;
    void Rectangle(const __DK_BOX* box) override;
    void Stroke() override;
    void Fill(int32_t nonZero) override;
    void FillStroke(int32_t nonZero) override;
    void EndPath() override;
    void Clip(int32_t nonZero) override;
    void SetStrokeColor(const double* components, uint32_t count) override;
    void SetFillColor(const double* components, uint32_t count) override;
    void BeginText() override;
    void EndText() override;
    void SetFont(int32_t cjk, int32_t size) override;
    void MoveText(double x, double y) override;
    void ShowText(const wchar_t* text) override;
    void MoveShowText(double x, double y, const wchar_t* text) override;
    void Reset() override;

    // Sets the stream's Length and hands the written content to its data
    // (nothing for an appearance read from the file).
    void Flush();
    // True when the resources dictionary's ExtGState holds a graphics state
    // whose BM is a name (or an array whose first element is a name) other
    // than Normal.
    static bool UsesBlendMode(const CDPKObjectHandle& resources);

    const CDPKObjectHandle& GetStream() const { return m_stream; }
    CDLAnnotation* GetAnnotation() const { return m_annotation; }
    // The appearance was made in memory and can be written.
    bool IsWritable() const;
    // Content was written since it was made, reset or saved.
    bool IsDirty() const { return m_dirty; }
    void ClearDirty() { m_dirty = false; }
    bool UsesBlend() const { return m_usesBlendMode; }
    // Counts every change of the content, so a page can tell that its
    // drawing of the appearance is out of date.
    uint64_t GetVersion() const { return m_version; }
    // The content written so far.
    const std::string& GetContent() const { return m_buffer; }

private:
    COLDict* StreamDict() const;
    // The Resources dictionary of the stream, made (and with it the named
    // subdictionary, when one is given) when missing or not a dictionary.
    COLDict* EnsureResources(const char* subdictionary);
    // A new graphics state entered as OrvelGS_<counter> with BM, CA and ca
    // copied from the current one; it becomes the current one.
    COLDict* NewGraphicsState(std::string* name);
    // Appends a line when the appearance is writable.
    void AppendLine(const std::string& line);
    void WriteColor(bool stroke, const double* components, uint32_t count);
    // The number's text (three decimals) and a blank.
    static std::string Num(double value);
    CPDFParser* Parser() const;

    CDPKObjectHandle m_stream;
    CDPKObjectHandle m_currentState;
    std::vector<CDPKObjectHandle> m_savedStates;
    CDLAnnotation* m_annotation;
    std::optional<__DK_POS> m_textPoint;
    uint32_t m_stateCounter = 0;
    bool m_usesBlendMode = false;
    bool m_dirty = false;
    // The font SetFont chose last: text is encoded for it.
    bool m_cjkFont = false;
    uint64_t m_version = 0;
    std::string m_buffer;
};

// Interprets the appearance into graphics objects appended to the group
// (when one is given), with the state (which the call takes over and
// deletes) and the page's resource scope for streams without resources of
// their own. The form's BBox, transformed by its Matrix, is mapped onto the
// annotation's rectangle, and nothing drawn outside the box shows. False,
// drawing nothing, when the handle holds no stream, its data cannot be read,
// BBox is not an array, or the box or the rectangle has no area. The
// appearances drawn with one guard share its nesting bound and its budget
// (null: a guard of the appearance's own), so that a page whose many
// annotations repeat one long appearance costs one budget, not one for each
// annotation.
bool DLDrawAppearanceStream(CDPKAppearanceStream* appearance, CSLGraphicsGroup* group, CSLState* state,
                            CPDFParser* parser, CSLDocResourceCache* cache, CSLResourceScope* pageScope,
                            CSLNestingGuard* guard = nullptr);

// The drawing matrix of a form with the box (x0, y0, x1, y1) and the
// matrix (a b c d e f) placed on the rectangle (left, bottom, right, top):
// false when the mapped box or the rectangle has no area or a value is not
// finite.
bool DLFitAppearance(const double bbox[4], const double matrix[6], const double rect[4], double out[6]);
