// The editors of the annotations and of a page's annotation list. An
// annotation's editor is made by the annotation on the first request and
// lives as long as it; it keeps no state of its own, stores into the
// annotation's fields and marks the annotation modified, except where an
// operation says otherwise. Each editor answers its own interfaces through
// QueryEditor and passes every query on to its annotation.
#pragma once

#include "pdf/annotations/DPKAnnotationEditor.h"

#include <cstdint>

class CDLAnnotation;
class CDLAnnotList;
class CDLCaretAnnotation;
class CDLFreeTextAnnotation;
class CDLInkAnnotation;
class CDLLineAnnotation;
class CDLLinkAnnotation;
class CDLMarkupAnnotation;
class CDLPolyAnnotation;
class CDLPopupAnnotation;
class CDLRectAnnotation;
class CDLStampAnnotation;
class CDLTextAnnotation;
class CDLTextMarkupAnnotation;
class CDLWatermarkAnnotation;

// The base of the editors: owned by the object they edit.
class CDLEditorObject {
public:
    virtual ~CDLEditorObject() = default;
};

class CDLAnnotationEditor : public CDLEditorObject, public IDPKAnnotationEditor {
public:
    explicit CDLAnnotationEditor(CDLAnnotation* annotation) : m_annotation(annotation) {}
    CDLAnnotationEditor(const CDLAnnotationEditor&) = delete;
    CDLAnnotationEditor& operator=(const CDLAnnotationEditor&) = delete;

    // As the annotation answers.
    void* QueryInterface(int32_t interfaceNumber) override;
    // The editor's own interface of the number, or null.
    virtual void* QueryEditor(int32_t interfaceNumber);

    void SetFlags(int32_t flags) override;
    void SetName(const wchar_t* name) override;
    void SetContents(const wchar_t* contents) override;
    void SetRect(const DPKBox* rect) override;
    void SetBorderWidth(double width) override;
    void SetBorderDash(const double* dashes, int32_t count) override;
    void SetColor(int32_t count, const double* components) override;
    void SetModificationDate(const wchar_t* date) override;
    IDPKAppearanceStream* GetAppearanceStream() override;
    IDPKAppearanceStream* CreateAppearanceStream() override;
    void DeleteAppearanceStream() override;

    CDLAnnotation* GetAnnotation() const { return m_annotation; }
    // 0 becomes 1; new and deleted annotations keep their state.
    void MarkModified();

private:
    CDLAnnotation* m_annotation;
};

// The editor of the unknown kind: the common fields only.
class CDLUnknownAnnotationEditor final : public CDLAnnotationEditor {
public:
    using CDLAnnotationEditor::CDLAnnotationEditor;
};

class CDLMarkupAnnotationEditor : public CDLAnnotationEditor, public IDPKMarkupAnnotEditor {
public:
    explicit CDLMarkupAnnotationEditor(CDLMarkupAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    // The annotation behind the interface; an interface of no annotation
    // sets none.
    void SetPopup(IDPKAnnotation* popup) override;
    void SetTitle(const wchar_t* title) override;
    void SetOpacity(double opacity) override;
    void SetCreationDate(const wchar_t* date) override;
    void SetReply(int32_t replyType, IDPKAnnotation* inReplyTo) override;
    void SetIntent(const wchar_t* intent) override;

protected:
    CDLMarkupAnnotation* Markup() const;
};

class CDLPopupAnnotationEditor final : public CDLAnnotationEditor, public IDPKPopupAnnotEditor {
public:
    explicit CDLPopupAnnotationEditor(CDLPopupAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetParent(IDPKAnnotation* parent) override;
    void SetOpen(uint8_t open) override;

private:
    CDLPopupAnnotation* m_popup;
};

class CDLTextAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKTextAnnotEditor {
public:
    explicit CDLTextAnnotationEditor(CDLTextAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetOpen(uint8_t open) override;
    void SetIcon(int32_t icon) override;
    void SetState(int32_t state, int32_t flag) override;

private:
    CDLTextAnnotation* m_note;
};

class CDLTextMarkupAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKTextMarkupAnnotEditor {
public:
    explicit CDLTextMarkupAnnotationEditor(CDLTextMarkupAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    int32_t SetQuadPoints(uint32_t count, const double* quads) override;

private:
    CDLTextMarkupAnnotation* m_markup;
};

class CDLCaretAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKCaretAnnotEditor {
public:
    explicit CDLCaretAnnotationEditor(CDLCaretAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetSymbol(int32_t symbol) override;
    int32_t SetInsets(const DPKBox* insets) override;

private:
    CDLCaretAnnotation* m_caret;
};

class CDLInkAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKInkAnnotEditor {
public:
    explicit CDLInkAnnotationEditor(CDLInkAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void AddPath(const DPKPos* points, uint32_t count) override;
    void InsertPath(uint32_t index, const DPKPos* points, uint32_t count) override;
    void RemovePath(uint32_t index) override;
    void MovePath(uint32_t from, uint32_t to) override;

private:
    CDLInkAnnotation* m_ink;
};

class CDLLinkAnnotationEditor final : public CDLAnnotationEditor, public IDPKLinkAnnotEditor {
public:
    explicit CDLLinkAnnotationEditor(CDLLinkAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetHighlightMode(int32_t mode) override;
    int32_t SetQuadPoints(uint32_t count, const double* quads) override;

private:
    CDLLinkAnnotation* m_link;
};

class CDLFreeTextAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKFreeTextAnnotEditor {
public:
    explicit CDLFreeTextAnnotationEditor(CDLFreeTextAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetDefaultAppearance(const wchar_t* appearance) override;
    void SetQuadding(int32_t quadding) override;
    void SetCallout(const DPKPos* points, uint32_t count) override;
    int32_t SetInnerMargins(const DPKBox* margins) override;
    void SetBorderEffect(uint8_t style, double intensity) override;
    void SetLineEnding(int32_t code, int32_t which) override;

private:
    CDLFreeTextAnnotation* m_freeText;
};

class CDLStampAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKStampAnnotEditor {
public:
    explicit CDLStampAnnotationEditor(CDLStampAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetIcon(int32_t icon) override;

private:
    CDLStampAnnotation* m_stamp;
};

// A watermark is no markup kind: the common editor and its own.
class CDLWatermarkAnnotationEditor final : public CDLAnnotationEditor, public IDPKWatermarkAnnotEditor {
public:
    explicit CDLWatermarkAnnotationEditor(CDLWatermarkAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetMatrix(const __DK_MATRIX* matrix) override;
    void SetHorizontalOffset(double offset) override;
    void SetVerticalOffset(double offset) override;

private:
    CDLWatermarkAnnotation* m_watermark;
};

class CDLRectAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKRectAnnotEditor {
public:
    explicit CDLRectAnnotationEditor(CDLRectAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetInteriorColor(const double* components, int32_t count) override;
    void SetBorderEffect(int32_t style, double intensity) override;
    int32_t SetInsets(const DPKBox* insets) override;

private:
    CDLRectAnnotation* m_shape;
};

class CDLPolyAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKPolyAnnotEditor {
public:
    explicit CDLPolyAnnotationEditor(CDLPolyAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetVertices(const DPKPos* points, uint32_t count) override;
    void SetInteriorColor(const double* components, int32_t count) override;
    void SetBorderEffect(int32_t style, double intensity) override;
    void SetLineEnding(int32_t code, int32_t start) override;

private:
    CDLPolyAnnotation* m_poly;
};

class CDLLineAnnotationEditor final : public CDLMarkupAnnotationEditor, public IDPKLineAnnotEditor {
public:
    explicit CDLLineAnnotationEditor(CDLLineAnnotation* annotation);
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotationEditor::QueryInterface(interfaceNumber); }
    void* QueryEditor(int32_t interfaceNumber) override;

    void SetLine(const DPKPos* points) override;
    void SetInteriorColor(const double* components, int32_t count) override;
    void SetLineEnding(int32_t code, int32_t start) override;

private:
    CDLLineAnnotation* m_line;
};

// The editor of a page's annotation list.
class CDLAnnotListEditor final : public CDLEditorObject, public IDPKAnnotListEditor {
public:
    explicit CDLAnnotListEditor(CDLAnnotList* list) : m_list(list) {}
    CDLAnnotListEditor(const CDLAnnotListEditor&) = delete;
    CDLAnnotListEditor& operator=(const CDLAnnotListEditor&) = delete;

    // As the list answers.
    void* QueryInterface(int32_t interfaceNumber) override;
    IDPKAnnotation* AddAnnotation(int32_t subtype) override;
    int32_t RemoveAt(int32_t index) override;
    void RemoveAll() override;

private:
    CDLAnnotList* m_list;
};

// The annotation behind one of its interfaces handed out as
// IDPKAnnotation (its query 0), or null.
CDLAnnotation* DLAnnotationOf(IDPKAnnotation* annotation);
