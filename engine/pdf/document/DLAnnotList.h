// CDLAnnotList, the annotation list of a PDF page over its "Annots" array,
// with its modification state. Until annotation objects are built, the list
// holds no annotations: it keeps the array, its state and its editing
// marks, which the page's annotation-list operations drive.
#pragma once

#include "pdf/document/DLObjectState.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

class CDLDoc;

class CDLAnnotList {
public:
    // Over the page's "Annots" array, in state kDLUnchanged or kDLNew.
    CDLAnnotList(CDLDoc* document, const CDPKObjectHandle& annots, int32_t state)
        : m_document(document), m_annots(annots), m_state(state) {}
    virtual ~CDLAnnotList() = default;
    CDLAnnotList(const CDLAnnotList&) = delete;
    CDLAnnotList& operator=(const CDLAnnotList&) = delete;

    CDLDoc* GetDocument() const { return m_document; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    const CDPKObjectHandle& GetArray() const { return m_annots; }
    // The number of annotations the list holds.
    int32_t GetCount() const { return 0; }
    // Set when an annotation needs transparency to be drawn.
    bool UsesTransparency() const { return m_transparency != 0; }
    // Whether an annotation of the list changed since it was read.
    bool HasChanges() const { return false; }
    // Removes every annotation, the last first.
    void RemoveAll() {}

private:
    CDLDoc* m_document;
    CDPKObjectHandle m_annots;
    int32_t m_state;
    uint8_t m_transparency = 0;
};
