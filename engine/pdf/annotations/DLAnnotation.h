// CDLAnnotation, the base of the annotations of a PDF page: the fields every
// annotation has, read once from its dictionary (LoadCommon), its normal
// appearance, its visible switch, and the writing of its fields back into
// the dictionary (Save) with the change records the document's save writes
// (Commit). DLCreateAnnotation makes the class a dictionary's Subtype names.
//
// Change states: 0 unchanged, 1 modified, 2 new (not yet in the file),
// 3 deleted. Marking an annotation modified turns 0 into 1 only.
#pragma once

#include "pdf/annotations/DLAnnotationValues.h"
#include "pdf/annotations/DPKAnnotation.h"
#include "pdf/document/DLObjectState.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDLAnnotationEditor;
class CDLDoc;
class CDPKAppearanceStream;
class COLDict;
class CPDFParser;

class CDLAnnotation : public CDLObject, public IDPKAnnotation {
public:
    CDLAnnotation(CDLDoc* document, int32_t subtype);
    ~CDLAnnotation() override;
    CDLAnnotation(const CDLAnnotation&) = delete;
    CDLAnnotation& operator=(const CDLAnnotation&) = delete;

    // 0 the object, 9 IDPKAnnotation, the kind's interface, 11 for a markup
    // kind, and the editor's interfaces (28, 30 for a markup kind, the
    // kind's editor), the editor made on the first request; null otherwise.
    void* QueryInterface(int32_t interfaceNumber) override;
    virtual bool IsMarkup() const { return false; }
    // The annotation's editor, made on the first call; null for the kinds
    // that cannot be changed.
    CDLAnnotationEditor* GetEditor();
    // Reads the dictionary: keeps the handle and runs LoadCommon.
    virtual void Load(const CDPKObjectHandle& dict);
    // Writes the fields into the dictionary (nothing without one).
    virtual void Save();

    // ---- IDPKAnnotation ----
    int32_t GetSubtype() override { return m_subtype; }
    int32_t GetFlags() override { return m_flags; }
    const wchar_t* GetName() override { return TextOrNull(m_name); }
    const wchar_t* GetContents() override { return TextOrNull(m_contents); }
    void GetRect(DPKBox* box) override;
    double GetBorderWidth() override { return m_borderWidth; }
    int32_t GetBorderDash(const double** dashes) override;
    int32_t GetColor(const double** components) override;
    const wchar_t* GetModificationDate() override { return TextOrNull(m_modificationDate); }
    void SetVisible(uint8_t visible) override { m_visible = visible ? 1 : 0; }

    // Rect, Border (or BS for the kinds that keep their border there), the
    // appearance, C, Contents, NM, M and F; a key that is missing or of
    // another type leaves its field as it was.
    void LoadCommon();
    // Makes the appearance over AP /N when that is a stream and there is
    // none yet.
    void LoadAppearance();
    // Turns the state into change records of the document: 1 saves and
    // records the dictionary, 2 also numbers it, 3 records its deletion.
    // True when the dictionary is written in place inside another object
    // (which must then be written again) and changed.
    bool Commit();
    // True when the annotation has the subtype and the point lies in its
    // rectangle widened by the tolerance (bounds included, the rectangle as
    // stored); the rectangle is then copied into the box.
    bool HitTestPoint(double x, double y, DPKBox* box, int32_t subtype, double tolerance = 0) const;
    // 0 becomes 1; new and deleted annotations keep their state.
    void MarkModified();
    // Something of the annotation is not in the file yet.
    bool HasUnsavedChanges() const;
    // After the document was saved: unchanged, and the appearance's content
    // counts as saved.
    void ClearChanges();

    // ---- Fields, for the editors and the page ----
    CDLDoc* GetDocument() const { return m_document; }
    CPDFParser* GetParser() const;
    const CDPKObjectHandle& GetDictionary() const { return m_dict; }
    // The dictionary of a new annotation, which reads nothing from it.
    void SetDictionary(const CDPKObjectHandle& dict) { m_dict = dict; }
    // The normal appearance, or null.
    CDPKAppearanceStream* GetAppearance() const { return m_appearance.get(); }
    // Replaces the appearance (null removes it).
    void SetAppearance(std::unique_ptr<CDPKAppearanceStream> appearance);
    bool IsVisible() const { return m_visible != 0; }
    // Stored as given: left, top, right, bottom.
    void SetRect(const DPKBox& rect) { m_rect = rect; }
    void SetBorderWidth(double width) { m_borderWidth = width; }
    void SetBorderDash(const DLDash& dash) { m_borderDash = dash; }
    void SetColor(const std::vector<double>& color) { m_color = color; }
    void SetFlags(int32_t flags) { m_flags = flags; }
    void SetContents(const DLText& text) { m_contents = text; }
    void SetName(const DLText& text) { m_name = text; }
    void SetModificationDate(const DLText& text) { m_modificationDate = text; }
    // The kinds whose border lives in BS rather than Border.
    static bool KeepsBorderInBS(int32_t subtype);
    // The Subtype name of a code ("" for the unknown kind).
    static const char* SubtypeName(int32_t subtype);

protected:
    // The kind's interface for the kind's number, or null.
    virtual void* QueryKind(int32_t interfaceNumber);
    // A new editor of the kind (the common editor here).
    virtual std::unique_ptr<CDLAnnotationEditor> MakeEditor();
    static const wchar_t* TextOrNull(const DLText& text) { return text ? text->c_str() : nullptr; }
    // Whether Save writes Subtype (the kinds without their own writing keep
    // the one their dictionaries hold).
    virtual bool WritesSubtype() const { return true; }
    COLDict* Dict() const;

private:
    void SaveBorder(COLDict* dict);
    void SaveAppearance(COLDict* dict);

    std::unique_ptr<CDLAnnotationEditor> m_editor;
    CDLDoc* m_document;
    std::unique_ptr<CDPKAppearanceStream> m_appearance;
    CDPKObjectHandle m_dict = CDPKObjectHandle::Null();
    std::vector<double> m_color;
    double m_borderWidth = 1.0;
    DLDash m_borderDash;
    int32_t m_flags = 0;
    DLText m_contents;
    DLText m_name;
    DLText m_modificationDate;
    uint8_t m_visible = 1;
    DPKBox m_rect;
    int32_t m_subtype;
};

// A new annotation of the class the dictionary's Subtype names (any name
// outside the table: the unknown kind, code 0), which has read the
// dictionary; null without a document, a dictionary, an Annots array, or a
// Subtype name.
std::unique_ptr<CDLAnnotation> DLCreateAnnotation(CDLDoc* document, const CDPKObjectHandle& dict,
                                                  const CDPKObjectHandle& annots);
// A new annotation of the class of the subtype code, with empty fields and
// no dictionary; null for a code outside the table.
std::unique_ptr<CDLAnnotation> DLMakeAnnotation(CDLDoc* document, int32_t subtype);
