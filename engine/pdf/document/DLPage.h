// CDLPage, one page of an opened PDF document (IDPKPage): its boxes,
// rotation and unit conversions from its attributes, its content made ready
// and loaded under its own mutex, its text operations, and its annotation
// list with the page's modification state. Pages are reference counted: the
// catalogue holds one reference, and the last release forgets the page in
// the catalogue and in the document's page cache.
//
// The drawing pass draws each annotation's appearance after the page's own
// content, into a group of its own that shows or hides with the
// annotation. A page with changes not saved yet lives until the save or
// the document's close, whatever releases it.
#pragma once

#include "pdf/document/DLObjectState.h"
#include "pdf/document/DLPageAttributes.h"
#include "pdf/document/DLPageTreeNode.h"
#include "pdf/document/DPKPage.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/parser/ContentGraStream.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CDLAnnotList;
class CDLAnnotation;
class CDLCatalog;
class CDLDoc;
class CContentTextStream;
class CPDFTextDistiller;
class IDPKImageEnumerator;
class CPDFParser;
class CSLContentStream;
class CSLGraphicsList;

class CDLPage : public CDLPageTreeNode, public IDPKPage {
public:
    // With one reference, over the page dictionary, inheriting from the
    // attributes given (null: the defaults).
    CDLPage(CPDFParser* parser, CDLDoc* document, CDLCatalog* catalog, const CDPKObjectHandle& dict,
            const CDLPageAttributes* inherited, int32_t index);
    ~CDLPage() override;
    CDLPage(const CDLPage&) = delete;
    CDLPage& operator=(const CDLPage&) = delete;

    bool IsPageTree() const override { return false; }
    void* QueryInterface(int32_t interfaceNumber) override;

    int32_t GetBox(int32_t kind, DPKBox* box) override;
    int32_t GetReserved() override { return 0; }
    int32_t GetRotation() override;
    double GetUnitSize() override;
    int32_t GetAnnotationInfos(DPKAnnotationInfo** infos, int32_t* count) override;
    int32_t FreeAnnotationInfos(DPKAnnotationInfo* infos, int32_t count) override;

    void UnitsToInches(double* value) override;
    void PointToInches(DPKPos* point) override;
    void RectToInches(DPKBox* rect) override;
    void UnitsToMillimetres(double* value) override;
    void PointToMillimetres(DPKPos* point) override;
    void RectToMillimetres(DPKBox* rect) override;
    void InchesToUnits(double* value) override;
    void PointFromInches(DPKPos* point) override;
    void RectFromInches(DPKBox* rect) override;
    void MillimetresToUnits(double* value) override;
    void PointFromMillimetres(DPKPos* point) override;
    void RectFromMillimetres(DPKBox* rect) override;

    void* GetDistiller() override;
    int32_t GetText(const wchar_t** text, int32_t* length, int32_t lineBreaks, int32_t kind) override;
    int32_t GetSelectedText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t unused,
                            const DPKBox** rects, int32_t* rectCount, const wchar_t** text,
                            int32_t* textLength) override;
    int32_t Search(const DPKSearchRequest* request, const DPKSearchResult** results,
                   int32_t* resultCount) override;
    int32_t GetTextLines(const SLTextRunNode** first, int32_t mode) override;

    int32_t UnloadContent() override;
    int32_t Release() override;

    IDPKAnnotList* GetAnnotList() override;
    IDPKAnnotList* CreateAnnotList() override;
    void DeleteAnnotList() override;

    // ---- Outside the interface ----
    int32_t AddRef() { return ++m_refCount; }
    // Release for a document that closes: changes not saved do not keep the
    // page.
    int32_t ReleaseAtClose()
    {
        m_closing = 1;
        return Release();
    }
    // Builds the attributes once, from the inherited ones and the page's own.
    void EnsureAttributes();
    // 1 when the page can be drawn: a "Page" dictionary. Its content is the
    // stream or array of Contents (none otherwise: an empty page that still
    // shows its annotations), its resources its own or the inherited ones
    // (none otherwise). Reads the annotation list on the way.
    int32_t Prepare();
    // Loads the content in a pass (0 drawing, 1 text, 2 text lines, 3
    // graphics items, 4 fonts) under the page mutex; 0 when the page is no
    // "Page" dictionary (it then counts as loaded and empty).
    // The caller holds the render lock (CSLRenderLock); the order of locks
    // is the render lock, then the page mutex.
    int32_t LoadContent(int32_t mode);
    // Drops the interpreted content; for callers that already hold the
    // render lock (the page cache inside a render). UnloadContent takes the
    // lock itself.
    void DropContent();
    // Interprets the content in the graphics-item pass into the page's
    // graphics stream, emptied first; 0 (the page counting as loaded and
    // empty) when the page has no usable content. Under the page mutex; the
    // caller holds the render lock.
    int32_t LoadGraphicsItems();
    // Interprets the content in a text pass of its own (1 text into the
    // distiller, 2 text runs into the text stream, 4 the fonts into the
    // document's font list), leaving the drawing pass's states alone; 0
    // when the page has no usable content. Under the page mutex; the caller
    // holds the render lock.
    int32_t RunTextPass(int32_t mode, CPDFTextDistiller* distiller, CContentTextStream* textStream);
    // 1 and the first record of the page's graphics stream (null when the
    // content has no path operators), made by LoadGraphicsItems on the
    // first call; 0 when it could not be made. Takes the render lock.
    int32_t GetGraphicsItems(const CContentGraStream::Node** first);
    // A new walk over the page's images (CImageEnumerator); the caller
    // deletes it before the page goes.
    IDPKImageEnumerator* CreateImageEnumerator();
    // The page's text distiller, built by a text pass on first use and
    // finished; null when the page has no usable content. The caller holds
    // the render lock.
    CPDFTextDistiller* EnsureDistiller();
    // A point of the text pass's space (the page set upright, its lower-left
    // corner at the origin) in the page's user space; false when the page
    // has no attributes.
    bool TextSpaceToUser(double x, double y, double* userX, double* userY);
    // The graphics list the drawing pass fills; null before the first load.
    CSLGraphicsList* GetGraphicsList() const { return m_graphicsList.get(); }
    bool IsContentLoaded() const { return m_contentLoaded != 0; }
    // The page dictionary's object number and generation; false (-1 and 0)
    // for a dictionary written in place.
    bool GetObjectRef(int32_t* number, int32_t* generation) const;
    int32_t GetIndex() const { return m_index; }
    int32_t GetState() const { return m_state; }
    const CDPKObjectHandle& GetDictionary() const { return m_dict; }
    const CDLPageAttributes* GetAttributes() const { return m_attributes.get(); }
    bool UsesTransparency() const { return m_usesTransparency != 0; }

    // ---- Annotations and saving ----
    // The annotation list as the page holds it (also a removed one), after
    // Prepare; null when there is none.
    CDLAnnotList* GetAnnotListObject();
    // The annotations of the list, for the text layer (empty without one or
    // when it is removed).
    std::vector<CDLAnnotation*> GetAnnotations();
    // Records the page's changes for a save: commits the annotation list,
    // then records the page dictionary when the page changed, with its
    // Annots set to the list's array (or removed with a removed list).
    void CommitChanges();
    // After the document was saved: the page, its list and its annotations
    // are unchanged.
    void ClearChanges();
    // Something of the page, its list or its annotations is not saved yet.
    bool HasUnsavedChanges() const;
    // Brings the annotation groups of a loaded page up to date: each shows
    // or hides with its annotation, and an appearance written since it was
    // drawn is drawn again. Under the page mutex; the caller holds the render
    // lock.
    void RefreshAnnotations();

private:
    // Whether the document lets its text be taken: its copy permission, or
    // the owner password.
    bool MayTakeText() const;
    // What every content pass is given of the page (no lists).
    SLPageSetup Setup() const;
    // The visible box of a setup with its sides exchanged for quarter turns:
    // what the page's first state sets upright.
    static void UprightBox(const SLPageSetup& setup, double box[4]);
    // Draws or updates the annotation groups of the graphics list (the page
    // mutex held).
    void DrawAnnotations();
    // False for an annotation whose OC names a hidden layer or membership.
    bool AnnotationShown(const CDLAnnotation& annotation) const;
    // Page units per inch and per millimetre.
    double UnitsPerInch() const;
    void Scale(double* value, double factor) const { *value *= factor; }
    void ScaleRect(DPKBox* rect, double factor) const;

    int32_t m_state = kDLUnchanged;
    int32_t m_refCount = 1;
    CPDFParser* m_parser;
    CDPKObjectHandle m_dict;
    CDLPageAttributes m_inherited;
    int32_t m_index;
    uint8_t m_attributesEnsured = 0;
    uint8_t m_prepared = 0;
    std::unique_ptr<CDLPageAttributes> m_attributes;
    std::unique_ptr<CDLAnnotList> m_annotList;
    // The "Annots" value the page had before CreateAnnotList gave it a new
    // array, put back when that new list is deleted again.
    CDPKObjectHandle m_annotsBefore;
    CDPKObjectHandle m_contents;
    CDPKObjectHandle m_resources;
    std::mutex m_mutex;
    std::unique_ptr<CSLContentStream> m_content;
    std::unique_ptr<CContentGraStream> m_graphicsItems;
    std::unique_ptr<CSLGraphicsList> m_graphicsList;
    // The text operations' distiller and the answers they hand out, which
    // stay valid until the next call of the same operation.
    std::unique_ptr<CPDFTextDistiller> m_distiller;
    std::unique_ptr<CContentTextStream> m_textLines;
    int32_t m_textLinesMode = 0;
    std::wstring m_textResult;
    std::vector<DPKBox> m_selectionRects;
    std::vector<DPKSearchResult> m_searchResults;
    std::vector<std::vector<DPKBox>> m_searchRects;
    std::vector<std::wstring> m_searchTexts;
    uint8_t m_usesTransparency = 0;
    uint8_t m_contentLoaded = 0;
    uint8_t m_closing = 0;
    // The appearance version each annotation group was drawn from.
    std::map<const CDLAnnotation*, uint64_t> m_drawnAppearances;
    CDLDoc* m_document;
    CDLCatalog* m_catalog;
};
