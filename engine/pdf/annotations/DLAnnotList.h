// CDLAnnotList, the annotations of a PDF page over its "Annots" array
// (IDPKAnnotList): an object of the class its Subtype names for every
// dictionary of the array, in array order, with the links of markup
// annotations to their popups and the annotations they reply to, and of
// popups to their parents; its change state; and the commit that turns the
// changes of the list and its annotations into the document's change
// records.
#pragma once

#include "pdf/annotations/DLAnnotation.h"
#include "pdf/annotations/DPKAnnotation.h"
#include "pdf/document/DLObjectState.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDLAnnotListEditor;
class CDLDoc;

// The next temporary object number of a new annotation's dictionary (with
// generation -1): one counter for every document of the process, so that a
// new dictionary is told apart from every other until its commit numbers it.
int32_t DLNextTemporaryObjectNumber();

class CDLAnnotList : public CDLObject, public IDPKAnnotList {
public:
    // Over the page's "Annots" array, in state kDLUnchanged (read from the
    // page) or kDLNew (made for a page that had none). Elements that are
    // not dictionaries, and dictionaries without a Subtype name, are
    // skipped; the array itself is not changed.
    CDLAnnotList(CDLDoc* document, const CDPKObjectHandle& annots, int32_t state);
    ~CDLAnnotList() override;
    CDLAnnotList(const CDLAnnotList&) = delete;
    CDLAnnotList& operator=(const CDLAnnotList&) = delete;

    // 0 the list, 10 IDPKAnnotList, 29 IDPKAnnotListEditor (the editor
    // made on the first request); null otherwise.
    void* QueryInterface(int32_t interfaceNumber) override;
    CDLAnnotListEditor* GetEditor();
    int32_t GetCount() override { return static_cast<int32_t>(m_annotations.size()); }
    IDPKAnnotation* GetAt(int32_t index) override;
    int32_t IndexOf(IDPKAnnotation* annotation) override;

    CDLDoc* GetDocument() const { return m_document; }
    const CDPKObjectHandle& GetArray() const { return m_annots; }
    const std::vector<std::unique_ptr<CDLAnnotation>>& GetAnnotations() const { return m_annotations; }
    CDLAnnotation* GetAnnotation(int32_t index) const;
    // Set when an annotation's appearance uses a blend mode other than
    // Normal.
    bool UsesTransparency() const { return m_blended != 0; }
    // A list in state 0 or 3 becomes modified.
    void MarkModified();
    // Whether the list or an annotation has changes not in the file yet.
    bool HasUnsavedChanges() const;
    // A new annotation of the subtype (1 to 12, 17 to 21) over a new
    // indirect dictionary with a temporary number, holding Type /Annot,
    // appended to the array and the list in state kDLNew; null for any
    // other code or without an array.
    CDLAnnotation* AddAnnotation(int32_t subtype);
    // Removes the annotation at the index: found in the array as the same
    // object (a reference only by the numbers of an object that has its
    // own), recorded as deleted with an appearance of the file when it came
    // from the file, taken out of the array, its links from the others
    // cleared, destroyed. The count left, or -1 (nothing changed) for an
    // index out of range or a dictionary the array does not hold.
    int32_t RemoveAt(int32_t index);
    // Removes every annotation, the last first: each one that came from the
    // file and has its own object number is recorded as deleted; each is
    // taken out of the array and destroyed.
    void RemoveAll();
    // Commits every annotation, then records the list's own change: an
    // indirect array gets its own record; a direct one (written inside the
    // page dictionary) makes the answer 1, telling the page to write itself
    // again. 0 when the page need not.
    int32_t Commit();
    // After the document was saved: the list and its annotations are
    // unchanged.
    void ClearChanges();

private:
    // The list annotation whose dictionary is the object the handle holds
    // (the same object, never a number match), or null.
    CDLAnnotation* FindByDictionary(const CDPKObjectHandle& dict) const;
    void LinkAnnotations();
    // The index in the array of the annotation's dictionary, or -1.
    int32_t FindInArray(const CDLAnnotation* annotation) const;
    // Takes the annotation at the index out of the list, with the links
    // the others hold to it, and destroys it.
    void DropAnnotation(size_t index);

    std::unique_ptr<CDLAnnotListEditor> m_editor;
    CDLDoc* m_document;
    CDPKObjectHandle m_annots;
    std::vector<std::unique_ptr<CDLAnnotation>> m_annotations;
    uint8_t m_blended = 0;
};
